#pragma once
// The schema analysis: checks a JSON Schema for authoring problems that a
// validator would silently accept (keywords that are no keywords, constraints
// that contradict each other, branches that declare a field twice, required
// names that nothing declares, schema levels without a type, empty "not" and
// "pattern", keywords the draft ignores). It walks the schema tree depth first
// with a walk stack and records each finding once per (node, code).

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jsonschema/model/SchemaReferenceChecks.h"

class LJSONSchemaNode;

// Issue codes. The analyzer front end reports 4 and 5 as errors, 0, 9 and 12
// as warnings and every other code as a message (SchemaIssueFindingKind).
enum : int32_t {
  kSchemaIssueMissingType = 0,     // no type and no "enum" at a schema level
  kSchemaIssueUnknownType = 1,     // "type" names that are no JSON type
  kSchemaIssueUnknownKeyword = 2,  // a member that is no keyword of the draft
  // 3, 5, 6, 17 and 24 are recorded by the reference checks.
  kSchemaIssueReservedError = 4,         // recorded by no check; an error should one ever use it
  kSchemaIssueEmptyRequired = 7,         // draft-04 "required": []
  kSchemaIssueRequiredNotDeclared = 8,   // required names that no property declares
  kSchemaIssueEmptyNot = 9,              // "not": {} never validates
  kSchemaIssueEmptyPattern = 10,         // "pattern": "" allows only empty strings
  kSchemaIssueMultipleDefinitions = 11,  // a constraint set both in a branch and around it
  kSchemaIssueMaximumBelowMinimum = 12,
  kSchemaIssueMaxLengthBelowMinLength = 13,
  kSchemaIssueArrayFieldsWithoutArrayType = 14,
  kSchemaIssueUnusedDefinition = 15,   // recorded by the analyzer front end
  kSchemaIssueDuplicateProperty = 16,  // a property declared by two branches
  kSchemaIssueIfWithoutThenElse = 18,
  kSchemaIssueMaxItemsBelowMinItems = 19,
  kSchemaIssueMaxContainsBelowMinContains = 20,
  kSchemaIssueBadDependentSchema = 21,    // a dependentSchemas member that is no schema
  kSchemaIssueBadDependentRequired = 22,  // a dependentRequired member that is no array
  kSchemaIssueRecursiveRefNotHash = 23,   // "$recursiveRef" other than "#"
};

// One finding.
struct LJSONSchemaIssue {
  int32_t code = 0;
  std::u16string message;
  std::u16string schemaPath;     // the document's "schema-path", empty when none
  std::u16string schemaPointer;  // the node's pointer, "/keyword" appended when one is named
};
using LJSONSchemaIssueList = std::vector<LJSONSchemaIssue>;
// The (node, code) pairs recorded so far: each is recorded once.
using LJSONSchemaIssueIndex = std::set<std::pair<const LJSONSchemaNode*, int32_t>>;

// Records an issue unless (node, code) was recorded before. `keyword`, when
// given and not empty, is appended to the pointer; an empty pointer becomes "/".
void AddSchemaIssue(const LJSONSchemaNode* node, int32_t code, const std::u16string& message,
                    const char16_t* keyword, LJSONSchemaIssueList& issues,
                    LJSONSchemaIssueIndex& index);
bool IsSchemaNodeVisited(const LJSONSchemaNode* node, int32_t code,
                         const LJSONSchemaIssueIndex& index);

// Analyses `node` and everything below it and reached through its references.
// The front end calls it once for the root schema with an empty walk stack;
// the walk stack is left as it was found. The records' callbacks are set for
// the duration of the call.
void AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                       LJSONSchemaIssueList& issues, LJSONSchemaIssueIndex& index);
