#include "app/ValidationCommands.h"

#include <algorithm>

#include "app/SchemaFileLists.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/LValidateResults.h"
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

std::unique_ptr<LValidateResults> FindingsUpToValidationStep(const LValidateResults& results,
                                                             std::uint64_t stepLimit) {
  std::unique_ptr<LValidateResults> kept = results.Clone(-1);
  LValidateResultList& findings = kept->findings;
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [stepLimit](const std::unique_ptr<LValidateResult>& finding) {
                                  return finding && finding->validationStep > stepLimit;
                                }),
                 findings.end());
  kept->errorCount = 0;
  for (const auto& finding : findings)
    if (finding && finding->kind == kValidateResultError) kept->IncrementErrorCount();
  return kept;
}
