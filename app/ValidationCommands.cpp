#include "app/ValidationCommands.h"

#include "app/SchemaFileLists.h"
#include "editor/document/LQuorriDocument.h"
#include "xml/parsers/LXMLInfo.h"

bool IsCheckWellFormedEnabled(const LQuorriDocument* active) {
  return active != nullptr;
}

bool IsValidateEnabled(const LQuorriDocument* active) {
  if (!active || active->ViewKind() == kViewLargeFile) return false;
  return active->Format() == kFormatJSON || active->Format() == kFormatXML;
}

bool IsValidateWithSchemaEnabled(const LQuorriDocument* active) {
  return active != nullptr && active->ViewKind() != kViewLargeFile &&
         active->Format() == kFormatXML;
}

void KeepValidationSchemaInHistory(const std::u16string& schemaPath,
                                   std::vector<std::u16string>& history) {
  LXMLInfo info;
  if (!schemaPath.empty() && ReadXMLInfo(nullptr, schemaPath, info, nullptr, false))
    AddPathToHistory(schemaPath, history);
  if (history.size() > kValidationSchemaHistoryLength)
    history.resize(kValidationSchemaHistoryLength);
}

void RunDocumentCheck(LQuorriDocument& document, bool validate, LXMLCatalog* catalog) {
  if (document.Format() == kFormatJSON) {
    document.ValidateJSONDocument(validate);
  } else if (validate) {
    document.ValidateXMLDocumentWithSchema(catalog, nullptr);
  } else {
    document.ValidateXMLDocument();
  }
}
