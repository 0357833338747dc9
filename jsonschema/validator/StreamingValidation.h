#pragma once
// Streaming validation: a JSON text or file of any size is checked against the
// validator's root schema in one parse, without building the instance tree.
// The values arrive one by one in document order, each with its instance path
// (LJSONStreamPathSegment); the schema contexts that apply along the current
// instance path stay open and are judged when the parse leaves their value, so
// memory follows the nesting depth, not the size, of the document.
//
//   validator.SetRootSchema(root, draft, sets);     // as for a tree run
//   validator.SetNotifySink(&sink);                 // optional; may RequestStop
//   validator.SetOptionFlags(0);
//   LJSONSchemaStreamingResult result =
//       validator.ValidateLargeInstance(path, true, loader);   // or (text, false, loader)
//   result.wellFormed;                               // not well-formed: never valid
//   result.results;                                  // the findings
//
// Callers normally go through ValidateJSONStream (JSONValidation.h).
//
// A scalar value is judged at once by the tree evaluator against every schema
// that applies to it, so both modes give the same findings for it; objects and
// arrays are judged by their contexts. "$recursiveRef" and "$dynamicRef"
// resolve through the schemas open around the value, which the tree evaluator
// also takes as its dynamic scope. A schema whose "unevaluatedProperties" or
// "unevaluatedItems" applies to an object or array needs the whole value: the
// run keeps a copy of it (all copies together up to the validator's
// SetStreamingCopyBound, kStreamingCopyBytes unless set) and the tree walk
// judges the schema on it at its end; a value beyond that room gets the
// finding "... not checked in streaming mode" for the keyword instead, and
// the schema's other keywords are still streamed.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "json/JSONArrayItemContent.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseEvents.h"
#include "jsonschema/validator/JSONSchemaSubSchemaResult.h"

class LJSONSchemaNode;
class LJSONSchemaStreamContext;
class LJSONSchemaValidatorDraft4;

// Where a value stands in the text, as a tree node made by the parse notes
// it (LJSONNode::textLine): for a member of an object its name, for any other
// value its first token; line and column from 1 as the parse counts them, 0
// when not known. The length is that of the token in UTF-16 code units
// (LJSONNode::TextLength).
struct LJSONStreamPlace {
  int64_t line = 0;
  int64_t column = 0;
  int32_t length = 0;
};

// The last step of a value's instance path in a streaming run: a member name
// or an item index below the enclosing value, which the segment points to.
// Segments never change and are shared by every value below them, so a path
// costs one segment per value however deep it lies and however long its names
// are; its JSON Pointer text is made only where a finding or a progress text
// names it.
struct LJSONStreamPathSegment {
  std::shared_ptr<const LJSONStreamPathSegment> parent;  // null for the root value
  std::u16string name;  // the member name as written (JSON escapes kept)
  int64_t index = -1;   // the item index below an array; -1 for a member and the root
  uint32_t depth = 0;   // 0 for the root value
  LJSONStreamPlace place;

  // The JSON Pointer of the value, "" for the root: member names as written,
  // pointer-escaped.
  std::u16string Pointer() const;
  // The pointer of the value relative to `base`, one of the values that
  // enclose it (or the value itself: ""); null for the root: the whole pointer.
  std::u16string PointerBelow(const LJSONStreamPathSegment* base) const;
  // The value enclosing this one at `depth` (at most this one's depth).
  const LJSONStreamPathSegment* AncestorAt(uint32_t depth) const;
};
using LJSONStreamPath = std::shared_ptr<const LJSONStreamPathSegment>;

// What the parse of the last streaming run left.
struct LJSONSchemaStreamParseState {
  std::u16string fileName;  // the instance's file name during a file run
  bool stopMessageShown = false;
  bool parseError = false;        // the instance is not well-formed
  LJSONParsePosition errorStart;  // the first parse error (line and column)
  LJSONParsePosition errorEnd;
  // The value being validated while the run is in it; null between values
  // and after the run. The segment lives while the run is in the value.
  const LJSONStreamPathSegment* reached = nullptr;
};

// Takes the findings of a streaming run while it goes on, so that a document
// with any number of findings is checked in bounded memory.
class LJSONSchemaStreamingFindingsTarget {
public:
  // The run's next findings, in document order; the target may move them out.
  virtual void TakeStreamFindings(LJSONSchemaSubSchemaResultList& findings) = 0;

protected:
  ~LJSONSchemaStreamingFindingsTarget() = default;
};

// What a streaming run hands back.
struct LJSONSchemaStreamingResult {
  bool wellFormed = true;            // no parse error, no raw control character in a string
  LJSONParsePosition errorPosition;  // of the first such error
  // The findings, in document order; none when the run handed them to a
  // findings target.
  LJSONSchemaSubSchemaResultList results;
  LJSONSchemaSubSchemaResultList extraResults;  // notes of the validation-mode report
  bool stopped = false;                         // the run was stopped before its end
};

// A reference that leads nowhere, met where its failure may be hidden: it is
// an error of the run once the branch it was met in is known to be one the
// tree walk evaluates.
struct LJSONSchemaUnresolvedNote {
  std::u16string failure;
  const LJSONSchemaNode* schema = nullptr;  // the schema holding the reference
  std::u16string keyword;
  std::u16string pointer;  // of the value it was met at
  LJSONStreamPlace place;  // of that value
};

// One path stream: the root stream of a run, or a sub-stream that sees the
// same values for one branch ("$ref" target, "not", a combinator branch,
// "if"/"then"/"else", a "dependencies" member, one "contains" item).
class LJSONSchemaValidationPathStreamEntry {
public:
  LJSONSchemaValidationPathStreamEntry();
  virtual ~LJSONSchemaValidationPathStreamEntry();
  LJSONSchemaValidationPathStreamEntry(const LJSONSchemaValidationPathStreamEntry&) = delete;
  LJSONSchemaValidationPathStreamEntry& operator=(const LJSONSchemaValidationPathStreamEntry&) =
      delete;

  int32_t group = 0;    // keyword group of the branch; 0 for the root stream
  std::u16string name;  // the "dependencies" member of a dependency stream
  // Its findings may never be reported ("not", "if", the branches of "anyOf"
  // and "oneOf", "contains" items, and every stream inside them).
  bool hides = false;
  // Whose first failure decides it ("not", "if", a branch of a combinator)
  // and that may stop there: no further value is fed to it once its results
  // hold a failure; `resultsSeen` is how far they were searched.
  bool stopsAtFirstFailure = false;
  size_t resultsSeen = 0;
  std::vector<std::unique_ptr<LJSONSchemaStreamContext>> contexts;  // outermost first
  LJSONSchemaSubSchemaResultList results;
  // The references met in this stream that lead nowhere, once per schema:
  // the stream's branch may turn out to be one the tree walk never takes
  // (the "then" of a failing "if", the "anyOf" branches after a passing one
  // before 2019-09, a dependency whose member is absent), and then they go
  // with it.
  std::vector<LJSONSchemaUnresolvedNote> unresolved;
};

// Drives one streaming run for a validator; the validator owns it.
class LJSONSchemaStreamingValidation {
public:
  explicit LJSONSchemaStreamingValidation(LJSONSchemaValidatorDraft4& validator);
  ~LJSONSchemaStreamingValidation();
  LJSONSchemaStreamingValidation(const LJSONSchemaStreamingValidation&) = delete;
  LJSONSchemaStreamingValidation& operator=(const LJSONSchemaStreamingValidation&) = delete;

  LJSONSchemaStreamingResult Run(const std::u16string& textOrPath, bool isFile,
                                 class LDocumentLoader* loader,
                                 LJSONSchemaStreamingFindingsTarget* findingsTarget);
  // The next value of the parse, with its path; the text as in
  // LJSONInstanceValueInfo; `longStringCodePoints` the length of a long string
  // kept as its length only (its text then empty), -1 otherwise.
  void TakeValue(const LJSONStreamPath& path, int32_t kind, const std::u16string& text,
                 int64_t longStringCodePoints);

  LJSONSchemaStreamParseState parseState;
  LJSONSchemaValidationPathStreamEntry rootStream;

  struct Value;
  struct Impl;

private:
  // Hands the root stream's findings so far to the findings target, if any.
  void PassFindings();

  LJSONSchemaValidatorDraft4& validator;
  LJSONSchemaStreamingFindingsTarget* findingsTarget = nullptr;  // of the running parse
  std::unique_ptr<Impl> impl;
  bool parsing = false;  // a parse is running
};
