/*
 * Decides when the checking commands are enabled, starts the matching check and maintains the
 * schema history and the step-limited view of results. The functions keep no state of their own:
 * they work on the document, list or results handed in, and the enabling rules accept a null
 * document.
 */
#include "app/ValidationCommands.h"

#include "app/SchemaFileLists.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/LValidateResults.h"
#include "frame/panes/ResultsPanePresenter.h"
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
  // Reading the file serves as a test; the info gathered is dropped.
  LXMLInfo info;
  if (!schemaPath.empty() && ReadXMLInfo(nullptr, schemaPath, info, nullptr, false))
    AddPathToHistory(schemaPath, history);
  // Runs even if nothing was added, so a list that came in with 23 entries loses its last three.
  if (history.size() > kValidationSchemaHistoryLength)
    history.resize(kValidationSchemaHistoryLength);
}

void RunDocumentCheck(LQuorriDocument& document, bool validate, LXMLCatalog* catalog) {
  // Any format other than JSON takes the XML branches.
  if (document.Format() == kFormatJSON) {
    document.ValidateJSONDocument(validate);
  } else if (validate) {
    document.ValidateXMLDocumentWithSchema(catalog, nullptr);
  } else {
    document.ValidateXMLDocument();
  }
}

std::shared_ptr<const LValidateResults> FindingsUpToValidationStep(
    std::shared_ptr<const LValidateResults> results, std::uint64_t stepLimit) {
  if (!results) return nullptr;
  auto kept = std::make_shared<LResultsSelection>(*results);
  // Counted afresh below from the rows that are kept.
  kept->errorCount = 0;
  for (std::uint32_t i = 0; i < results->GetCount(); ++i) {
    const LValidateResultRef finding = results->GetAt(i);
    // The limit is inclusive: with 3, a finding of step 3 stays and one of step 4 is skipped.
    if (!finding || finding->validationStep > stepLimit) continue;
    kept->AddRow(*results, i);
    if (finding->kind == kValidateResultError) kept->IncrementErrorCount();
  }
  // Must come last, as the move empties the pointer the loop reads from.
  kept->Hold(std::move(results));
  return kept;
}
