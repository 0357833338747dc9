/*
 * Runs the schema analysis over a tree, adds an issue for each definition left unreferenced, and
 * converts the whole issue list into one results record. The walk comes first because it fills the
 * two sets, definitions and referenced nodes, whose difference gives the unused ones. The caller's
 * working sets are moved into the analysis records for the walk and moved back afterwards.
 */
#include "jsonschema/validator/JSONSchemaAnalyzer.h"

#include <algorithm>

#include "foundation/MarkupEscape.h"

int32_t SchemaIssueFindingKind(int32_t issueCode) {
  switch (issueCode) {
    case kSchemaIssueMissingType:
    case kSchemaIssueEmptyNot:
    case kSchemaIssueMaximumBelowMinimum:
      return kValidateResultWarning;
    case kSchemaIssueReservedError:
    case kSchemaIssueUnresolvedReference:
      return kValidateResultError;
    default:
      return kValidateResultMessage;
  }
}

std::unique_ptr<LValidateResultsJSONSchemaAnalyzer> LJSONSchemaAnalyzer::AnalyzeUnusedDefinitions(
    LJSONSchemaNode* root, std::set<LJSONSchemaNode*>& activeSet,
    const LJSONSchemaPoolLookupInterface* pool, LJSONSchemaLoadedDocuments& loadedDocuments,
    LDocumentLoader* loader, LJSONSchemaIssueList& issues,
    const LJSONSchemaReferenceSets& referenceSets, LJSONSchemaReferencePairs& referencePairs) {
  // Returns before anything is moved, so the caller's sets stay intact.
  if (!root) return nullptr;
  LJSONSchemaAnalysisRecords records;
  records.flag = true;
  records.activeSet = std::move(activeSet);
  records.pool = pool;
  records.loadedDocuments = std::move(loadedDocuments);
  records.loader = loader;
  records.referenceSets = referenceSets;
  records.referencePairs = std::move(referencePairs);
  LJSONSchemaIssueIndex index;
  AnalyzeSchemaNode(root, records, issues, index);

  // The definitions set is ordered by node address; report in pointer order
  // instead, so that runs over the same schema read alike.
  LJSONSchemaIssueList unused;
  // Collected in a list of their own, so that the sort below leaves the order of the walk's issues
  // alone.
  for (LJSONSchemaNode* definition : records.definitionsSet) {
    if (records.referencedSet.count(definition)) continue;
    AddSchemaIssue(definition, kSchemaIssueUnusedDefinition,
                   u"Definition never used in local schema.", nullptr, unused, index);
  }
  // Pointers compare as plain text, so "/definitions/a10" comes before "/definitions/a2".
  std::stable_sort(unused.begin(), unused.end(),
                   [](const auto& a, const auto& b) { return a.schemaPointer < b.schemaPointer; });
  issues.insert(issues.end(), unused.begin(), unused.end());

  // Handed back before the early return below, so the caller gets its sets even when there is
  // nothing to report.
  activeSet = std::move(records.activeSet);
  loadedDocuments = std::move(records.loadedDocuments);
  referencePairs = std::move(records.referencePairs);
  if (issues.empty()) return nullptr;

  auto results = std::make_unique<LValidateResultsJSONSchemaAnalyzer>();
  // Covers the full list, including issues the caller had put in before the call.
  for (const LJSONSchemaIssue& issue : issues) {
    auto finding = std::make_unique<LValidateResult>();
    finding->file = issue.schemaPath;
    finding->kind = SchemaIssueFindingKind(issue.code);
    finding->jsonpointerInstance = issue.schemaPointer;
    // Descriptions are HTML, and a message may quote schema text.
    finding->description = EscapeHTMLText(issue.message);
    results->AddFinding(std::move(finding));
  }
  return results;
}
