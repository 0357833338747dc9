#include "app/ValidationCommands.h"

#include "editor/document/LQuorriDocument.h"

bool IsCheckWellFormedEnabled(const LQuorriDocument* active) {
  return active != nullptr;
}

bool IsValidateEnabled(const LQuorriDocument* active) {
  if (!active || active->ViewKind() == kViewLargeFile) return false;
  return active->Format() == kFormatJSON || active->Format() == kFormatXML;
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
