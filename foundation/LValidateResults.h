#pragma once
// LValidateResults: the outcome of one check or task over one document, with
// its findings. Every validator, converter, task and signature run returns a
// (derived) result set; whoever receives one owns it and deletes it. A set
// that is handed on (to a document, a pane, a report, an explorer record) is
// frozen once its producer has ended: it is shared read-only as a
// std::shared_ptr<const LValidateResults> and never written again, and its
// findings are lent, never copied.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LValidateResult.h"

class LValidateFindingSink;

// Kinds of run, set by the engine's result class right after construction.
enum : std::int32_t {
  kValidateStatusValidation = 0,  // validation or well-formedness check
  kValidateStatusSignatureVerification = 1,
  kValidateStatusConversion = 2,  // XML to JSON, JSON to XML, XML pretty print
  kValidateStatusSigning = 3,
  kValidateStatusJSONToCSV = 4,
  kValidateStatusSchemaAnalysis = 5,
  kValidateStatusSchemaTestSuite = 6,
  kValidateStatusJSONPatch = 7,
};

using LValidateResultList = std::vector<std::unique_ptr<LValidateResult>>;
// Source-line texts by line number: narrow (UTF-8) text of the line.
using LSourceLineMap = std::map<std::uint32_t, std::string>;

class LValidateResults : public std::enable_shared_from_this<LValidateResults> {
public:
  LValidateResults() = default;
  LValidateResults& operator=(const LValidateResults&) = delete;
  virtual ~LValidateResults() = default;

  // The number of findings GetAt hands out; a view of other sets (the
  // Results pane's selection) counts its rows.
  virtual std::uint32_t GetCount() const { return static_cast<std::uint32_t>(findings.size()); }
  // Finding `index`, lent: it stays the set's and lives as long as the set.
  // An empty handle when the index is out of range.
  virtual LValidateResultRef GetAt(std::uint32_t index) const;
  // Appends the finding and takes it over; null is ignored. With a finding
  // sink the finding goes to the sink at once and is only counted here.
  virtual void Add(std::unique_ptr<LValidateResult> finding);
  // Add, and count the finding when it is an error.
  void AddFinding(std::unique_ptr<LValidateResult> finding);

  // Clears the flags, texts, error count and run number; path, schema path,
  // time, status, findings and source lines stay.
  void ResetState();
  // Deletes every finding and every source line; no finding counts as
  // streamed any more.
  void DeleteAll();
  // ResetState, then DeleteAll: ready for another run.
  void Reset();

  // Copies every field of `other` but its findings and source lines: a set
  // made of changed copies of another set's findings starts so.
  void CopyFieldsFrom(const LValidateResults& other);
  // Replaces this set's source lines with copies of `other`'s.
  void CopySourceLines(const LSourceLineMap& other);
  // Moves the findings and the source lines out into the caller's containers
  // (replacing what they held); this set keeps none.
  void TakeContents(LValidateResultList& outFindings, LSourceLineMap& outLines);
  // Moves `other`'s findings, in order, to the end of this set's; `other`'s
  // source lines are dropped.
  void AppendFrom(LValidateResults& other);

  void IncrementErrorCount() { ++errorCount; }
  std::int32_t GetErrorCount() const { return errorCount; }
  std::int32_t GetStatus() const { return status; }

  // Sets `out` to the path and, for validations and signature verifications,
  // the general message or a note on why the check did not run or found no
  // schema. Returns `out`.
  std::u16string& GetStatusMessage(std::u16string& out) const;

  bool schemaDtdRef = false;       // the document names a schema or DTD
  bool externalSchema = false;     // the run used a schema given by the caller
  std::u16string schemaPath;       // the schema or DTD used
  bool isSchema = false;           // the document itself is a schema
  bool ruleBased = false;          // Schematron rules: errors are shown as assertions
  bool wellFormedMode = false;     // a well-formedness check only
  bool done = false;               // the check ran to its end
  bool noSummary = false;          // no summary row for an output without findings
  bool couldNotRun = false;        // the check could not be started at all
  bool wellFormed = false;         // result of a well-formedness check
  bool valid = false;              // result of a validation (signature runs: signature valid)
  std::u16string path;             // document path or URL
  std::int64_t time = 0;           // time of the run, seconds since 1970
  std::u16string general;          // general message of the run
  std::u16string summary;          // summary text of the run
  std::u16string validatorOutput;  // raw output of an external validator
  LSourceLineMap sourceLines;
  std::int64_t runNumber = 0;  // the document's validation run that produced the set
  std::int32_t status = kValidateStatusValidation;
  LValidateResultList findings;  // in the order added
  std::int32_t errorCount = 0;
  // When set (lent), Add hands every finding to it instead of keeping it, so
  // that the set holds none however many a run makes; streamedFindings counts
  // them. Flags, texts and the error count are kept as without it.
  LValidateFindingSink* findingSink = nullptr;
  std::uint32_t streamedFindings = 0;

protected:
  // Copies every field and the source lines, not the findings: for views of
  // other sets.
  LValidateResults(const LValidateResults& other);
};

// Deletes finding `index` and closes the gap; nothing when out of range.
void RemoveResultAt(LValidateResultList& list, std::size_t index);
