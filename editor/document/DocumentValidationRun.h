#pragma once
// What a document's validation worker does with a copy of the text: the JSON
// Schema validation of the text against the document's schema source, and
// the rule that decides whether its results still belong to the document
// when they come back. Window-free: the worker runs it and posts the run to
// the user-interface thread, whose handler applies it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/document/SchemaSuggestionLists.h"
#include "foundation/LValidateResults.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/ValidationFix.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"

class LDocumentLoader;

// Distinct JSON Pointers of findings without a place of their own that are
// looked up in the text; findings beyond it keep only their pointers. The
// findings about instance nodes come with their node's place and need no
// look-up.
inline constexpr std::size_t kMaxLocatedFindingPointers = 500;

// One validation of one text snapshot: filled by the starter, run on the
// worker, read by the receiver.
struct LDocumentValidationRun {
  // Set by the starter.
  LJSONSchemaSource schemaSource;  // a copy of the document's
  std::u16string documentPath;     // base of relative schema locations; the results' path
  std::u16string text;             // the snapshot's text
  std::int64_t runNumber = 0;      // the content version the text belongs to
  bool interactive = false;        // asked for by a command: applied even when stale
  std::uint64_t loadVersion = 0;   // the document's LoadVersion: dropped after a reload
  bool generateFixes = true;       // the validator proposes fixes
  bool unevaluatedProperties = false;
  bool evaluation = false;  // keep the history of every node evaluation (the profiler's)
  // Note what the schema says at every instance location (`evaluations`):
  // the findings stay those of a run without it.
  bool recordEvaluations = false;
  LDocumentLoader* loader = nullptr;  // lent; open documents first, then files
  // The text is a schema document: it is checked against the meta-schema its
  // "$schema" names (draft-07 when it names none) from the installation, as
  // Quorri checks a schema; the source serves only a "$schema" that names
  // no draft.
  bool schemaDocument = false;
  // The compiled schemas the document's runs share (null: each run builds
  // its schema anew). A schema read from a location alone, without a pool,
  // comes from it: built and planned once until one of its texts changes.
  std::shared_ptr<LJSONSharedSchemaCache> schemaCache;

  // Filled by the run.
  std::unique_ptr<LValidateResults> results;  // null: no schema or no instance tree
  LValidationFixList fixes;
  std::int64_t schemaLoadMilliseconds = 0;
  std::atomic<std::uint64_t> steps{0};  // node evaluations so far
  // The history's records (with `evaluation`).
  std::multimap<std::u16string, LJSONSchemaHistoryRecord> evaluationMap;
  // What the schema says at each location (with recordEvaluations).
  LSchemaEvaluationMap evaluations;
};

// How often (in node evaluations) a run tells of its progress.
inline constexpr std::uint64_t kValidationProgressSteps = 1000;

// Runs the validation. `progress` (may be empty) is called on the worker
// every kValidationProgressSteps steps with the count; `cancel` (may be null)
// ends the run early, leaving no results. Findings get the line, column and
// token length of their instance node in the text (from the tree the
// validator walked), the rest those of their pointer or, for syntax errors,
// of the error.
void RunDocumentJSONValidation(LDocumentValidationRun& run,
                               const std::function<void(std::uint64_t steps)>& progress = {},
                               const std::atomic<bool>* cancel = nullptr);

// Whether results of the content version `runNumber` are applied to a
// document now at `contentVersion`: always for an interactive run, else only
// when the content did not change since the run started.
inline bool IsValidationResultCurrent(std::int64_t runNumber, std::uint64_t contentVersion,
                                      bool interactive) {
  return interactive || static_cast<std::uint64_t>(runNumber) == contentVersion;
}

// The fix suggestions of a run: one finding per proposed fix, stamped with
// the run's number (JSON Patch fixes too). Empty when the run was valid.
std::unique_ptr<LValidateResults> BuildFixSuggestions(const LDocumentValidationRun& run);

// Gives every finding with an instance pointer and no line the line, column
// (1-based) and token length where the pointer leads in `text`, and fills
// `lengths` (by finding index) with the known token lengths of all findings.
// At most kMaxLocatedFindingPointers distinct pointers are looked up.
void LocateFindingsInText(LValidateResults& results, std::u16string_view text,
                          std::map<std::uint32_t, std::int32_t>* lengths = nullptr);
