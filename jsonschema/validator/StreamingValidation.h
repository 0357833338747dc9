#pragma once
// Streaming validation: a JSON text or file of any size is checked against the
// validator's root schema in one parse, without building the instance tree.
// The values arrive one by one in document order, each with its JSON Pointer;
// the schema contexts that apply along the current instance path stay open
// and are judged when the parse leaves their value, so memory follows the
// nesting depth, not the size, of the document.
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
// arrays are judged by their contexts. Not evaluated on objects and arrays:
// "unevaluatedItems", "unevaluatedProperties", "dependentSchemas",
// "dependentRequired", "$recursiveRef" and "$dynamicRef".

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

// What the parse of the last streaming run left.
struct LJSONSchemaStreamParseState {
  std::u16string fileName;  // the instance's file name during a file run
  bool stopMessageShown = false;
  bool parseError = false;        // the instance is not well-formed
  LJSONParsePosition errorStart;  // the first parse error (line and column)
  LJSONParsePosition errorEnd;
  // The entries being validated during a run; what the sink still held at the end.
  LJSONInstancePathMap leftoverEntries;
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
  bool wellFormed = true;                  // no parse error, no raw control character in a string
  LJSONParsePosition errorPosition;        // of the first such error
  // The findings, in document order; none when the run handed them to a
  // findings target.
  LJSONSchemaSubSchemaResultList results;
  LJSONSchemaSubSchemaResultList extraResults;  // notes of the validation-mode report
  bool stopped = false;                         // the run was stopped before its end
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
  std::vector<std::unique_ptr<LJSONSchemaStreamContext>> contexts;  // outermost first
  LJSONSchemaSubSchemaResultList results;
};

// Drives one streaming run for a validator; the validator owns it.
class LJSONSchemaStreamingValidation : public LJSON_ANTLR_InterfaceImplInstanceDataCallback {
public:
  explicit LJSONSchemaStreamingValidation(LJSONSchemaValidatorDraft4& validator);
  ~LJSONSchemaStreamingValidation();
  LJSONSchemaStreamingValidation(const LJSONSchemaStreamingValidation&) = delete;
  LJSONSchemaStreamingValidation& operator=(const LJSONSchemaStreamingValidation&) = delete;

  LJSONSchemaStreamingResult Run(const std::u16string& textOrPath, bool isFile,
                                 class LDocumentLoader* loader,
                                 LJSONSchemaStreamingFindingsTarget* findingsTarget);
  void OnInstanceData() override;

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
  LJSON_ANTLR_InterfaceImpl* sink = nullptr;  // of the running parse
};
