/*
 * Lints one JSON Schema: loads its text, refuses what is not well-formed JSON or gives no schema,
 * then joins the findings of the meta-schema check and of the analysis in one result set. That set
 * gets its verdict first, then its text positions from another parse of the same text, and only
 * then goes to standard output or to a log. The positions fit only while the text stays as it was
 * loaded.
 */
#include "console/SchemaLintMode.h"

#include <cstdint>
#include <ctime>
#include <new>
#include <set>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/JSONSyntaxError.h"
#include "console/PrintResultLine.h"
#include "foundation/MemoryShortage.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/validator/JSONSchemaAnalyzer.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"

namespace {

constexpr int kExitSchemaNotLoadable = 101;

enum class LintOutput { Console, XML, JSON };

int NotLoadable(std::u16string_view reason) {
  PrintErr(u"The JSON Schema file can't be loaded. " + std::u16string(reason));
  return kExitSchemaNotLoadable;
}

// The node of the schema's text that a finding's pointer names. The
// analysis calls definitions "$defs" whatever the schema calls them.
const LJSONNode* NodeAtSchemaPointer(LJSONNode* root, std::u16string pointer) {
  // Drops the '#' of a fragment, so "#/$defs/a" is looked up as "/$defs/a".
  if (pointer.starts_with(u'#')) pointer.erase(0, 1);
  // The pointer as given goes first, so a schema that really uses "$defs" is found before any
  // renaming.
  if (const LJSONNode* node = FindJSONNodeByPointer(root, pointer)) return node;
  // Each search starts again at the replaced spot, because the slash that ends one match can begin
  // the next. "/$defs/a/$defs/b" becomes "/definitions/a/definitions/b". The loop ends since the
  // new text holds no "/$defs/".
  for (std::size_t at = pointer.find(u"/$defs/"); at != std::u16string::npos;
       at = pointer.find(u"/$defs/", at)) {
    pointer.replace(at, 7, u"/definitions/");
  }
  return FindJSONNodeByPointer(root, pointer);
}

// Gives each finding the line and column of the schema text it is about.
void PlaceFindings(std::u16string_view text, LValidateResults& results) {
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
  if (!document) return;
  for (const std::unique_ptr<LValidateResult>& finding : results.findings) {
    if (!finding || finding->line != 0) continue;
    // The instance pointer wins when there is one: for a meta-schema finding the linted schema is
    // the instance, while its schema pointer would lead into the meta-schema.
    const LJSONNode* node = NodeAtSchemaPointer(document.get(), finding->jsonpointerInstance.empty()
                                                                    ? finding->jsonpointerSchema
                                                                    : finding->jsonpointerInstance);
    if (!node) continue;
    finding->line = node->textLine;
    finding->column = node->textColumn;
  }
}

}  // namespace

int RunSchemaLint(int argc, const char16_t* const* argv, const LConsoleOptions& options) {
  LintOutput output = LintOutput::Console;
  std::u16string outputPath;
  std::u16string schemaPath;
  // argv[2] is read only when an output path and a schema path can follow it; with fewer arguments
  // the form is empty and the operand branch decides.
  const std::u16string_view form = argc >= 5 ? std::u16string_view(argv[2]) : u"";
  if (form == u"-ox" || form == u"-oj") {
    output = form == u"-ox" ? LintOutput::XML : LintOutput::JSON;
    outputPath = argv[3];
    schemaPath = argv[4];
  } else if (options.firstOperand < argc) {
    schemaPath = argv[options.firstOperand];
  }

  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(schemaPath, text, error)) return NotLoadable(error);
  {
    // The check's tree goes before the schema's is built from the text.
    const std::uint64_t shortages = MemoryShortageCount();
    bool wellFormed = false;
    std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
    // A missing tree after a new memory shortage says nothing about the text, so it leaves as
    // std::bad_alloc for the caller instead of being reported as bad JSON.
    if (!document && MemoryShortageCount() != shortages) throw std::bad_alloc();
    if (!document || !wellFormed) {
      const std::u16string place = FirstJSONSyntaxError(text);
      return NotLoadable(u"The text is not well-formed JSON." +
                         (place.empty() ? u"" : u"\n" + place));
    }
  }
  // JSON that is no schema ([1], "x", 1, null) is refused like a text that
  // cannot be read: there is nothing to lint.
  LJSONSchemaReferenceSets referenceSets;
  // The reference sets used for loading go on to the analysis below, so both must get the same
  // object.
  std::unique_ptr<LJSONSchemaNode> schema =
      LoadJSONSchemaFromText(text, schemaPath, referenceSets, error);
  if (!schema) return NotLoadable(error);

  LConsoleDocumentLoader loader;
  LJSONSchemaAnalyzer analyzer;
  std::set<LJSONSchemaNode*> activeSet;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LJSONSchemaIssueList issues;
  LJSONSchemaReferencePairs referencePairs;
  std::unique_ptr<LValidateResultsJSONSchemaAnalyzer> results =
      analyzer.AnalyzeUnusedDefinitions(schema.get(), activeSet, nullptr, loadedDocuments, &loader,
                                        issues, referenceSets, referencePairs);
  // What the draft's meta-schema rejects comes first, as errors.
  std::u16string metaError;
  const std::unique_ptr<LJSONValidatorResults> meta =
      CheckSchemaAgainstMetaSchema(text, schemaPath, metaError);
  // A meta-schema check that fails is only reported; the findings of the analysis are still
  // listed.
  if (!metaError.empty()) PrintErr(metaError);
  if (meta && !meta->findings.empty()) {
    auto merged = std::make_unique<LValidateResultsJSONSchemaAnalyzer>();
    for (std::unique_ptr<LValidateResult>& finding : meta->findings) {
      finding->file = schemaPath;
      merged->AddFinding(std::move(finding));
    }
    if (results) {
      for (std::unique_ptr<LValidateResult>& finding : results->findings)
        merged->Add(std::move(finding));
      // Carries the analysis's error count over to the merged set, whose own count decides the
      // verdict below.
      for (std::int32_t i = 0; i < results->GetErrorCount(); ++i) merged->IncrementErrorCount();
    }
    results = std::move(merged);
  }
  if (!results) return 0;
  results->done = true;
  results->isSchema = true;
  results->time = static_cast<std::int64_t>(std::time(nullptr));
  results->path = schemaPath;
  // Read after the merge, so that errors from the meta-schema count too.
  results->valid = results->GetErrorCount() == 0;
  // Has to come after the merge and before the output, so that findings from both sources are
  // shown with their line and column.
  PlaceFindings(text, *results);
  if (output == LintOutput::Console) {
    PrintResultLine(*results);
  } else {
    if (!WriteConsoleLog(*results, outputPath, output == LintOutput::XML))
      return kExitConsoleLogNotWritten;
  }
  return 0;
}
