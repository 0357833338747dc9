#pragma once
// The front door of JSON Schema validation. Every caller that validates a
// JSON text against a schema (the console program, the window's validation
// run, batch runs, test runs) goes through one of these calls, so that they
// all give the same verdict for the same input:
//
//   - ValidateJSONTree: the syntax check, the instance tree, the walk,
//     the findings and the flags of an LJSONValidatorResults;
//   - ValidateJSONStream: its twin for a text or file of any size, checked
//     while it is parsed;
//   - LoadJSONSchemaFromLocation / LoadCheckedJSONSchemaFromText: a schema by
//     its location (meta-schemas from the installation) or from its text,
//     checked against its meta-schema.
//
// Both validations add the schema's faults first, what its meta-schema
// rejects in its text (LJSONSchemaNode::GetSchemaFaults): a keyword value
// that cannot be applied ("maxLength": 1.5) is an error of the run, not a
// silent pass. A text that is not well-formed is never valid, and a
// reference that cannot be resolved is an error finding.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateFindingSink.h"
#include "foundation/LValidateResults.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/validator/JSONSchemaSubSchemaResult.h"

class LDocumentLoader;
namespace platform {
class InputFile;
}
class LJSONNodeDoc;
class LJSONSchemaNode;
class LJSONSchemaValidatorDraft4;
class LJSONSchemaValidatorHistoryNotify;
class LJSONValidatorResults;
struct LValidationFixList;

// What a validation runs with. Everything is lent except the schema root,
// which the setup shares.
struct LJSONValidationSetup {
  std::shared_ptr<LJSONSchemaNode> schema;  // document root of the schema tree
  LJSONSchemaReferenceSets sets;            // its identifiers and anchors
  const LJSONSchemaPoolLookupInterface* pool = nullptr;
  LDocumentLoader* loader = nullptr;  // for referenced schemas (null: meta-schemas only)
  LJSONSchemaValidatorHistoryNotify* notify = nullptr;
  uint32_t optionFlags = 0;
  int32_t draft = kSchemaDraftUnknown;  // the draft of the run; unknown: the schema's
  bool generateFixes = false;
  LValidationFixList* fixes = nullptr;  // receives the proposed fixes
  std::u16string documentPath;          // the results' path
  // Each finding about an instance value gets the value's line, column and
  // token length in the text (a member's: its name's).
  bool findingPlaces = false;
  // ValidateJSONTree: a text that is not well-formed gets the syntax check's
  // results alone (done, not valid), without the schema's findings about the
  // part of it that was read.
  bool syntaxOnlyWhenBroken = false;
};

// Loads the schema at `location` through `loader` (a meta-schema of the
// drafts from the installation first) and builds its tree; a schema that is
// no meta-schema of the installation is checked against its meta-schema as
// LoadCheckedJSONSchemaFromText does. Null with `error` naming the location
// and the reason.
std::shared_ptr<LJSONSchemaNode> LoadJSONSchemaFromLocation(
    std::u16string_view location, LDocumentLoader* loader, LJSONSchemaReferenceSets& sets,
    std::u16string& error, std::unique_ptr<LJSONValidatorResults>* metaCheck = nullptr);

// LoadJSONSchemaFromText, and the text checked against its meta-schema
// (CheckSchemaAgainstMetaSchema) in the same parse: the tree's document root
// carries what the meta-schema rejects as its faults. `metaCheck`, when
// given, receives the check's results (null when there was no meta-schema to
// check against).
std::shared_ptr<LJSONSchemaNode> LoadCheckedJSONSchemaFromText(
    std::u16string_view text, std::u16string_view location, LJSONSchemaReferenceSets& sets,
    std::u16string& error, std::unique_ptr<LJSONValidatorResults>* metaCheck = nullptr);

// Receives the findings of a validation while it runs: the sink of every
// check, under the name the JSON validation's callers know.
using LJSONStreamFindingSink = LValidateFindingSink;

// Validates the JSON text against the setup's schema with `validator` (set
// up here; the caller may read its history afterwards). The results are
// done once the walk ran; valid when the text is well-formed and no error
// finding was made. Cancelled runs (the validator's stop flag) end with
// done false. With a sink, the walk's findings and the notes of the run go
// to it as they are made (a cancelled run may have passed some), so their
// number costs no memory; the results then hold only the syntax findings and
// the schema's own findings, which come before them. Done, valid and
// well-formed are the same either way.
std::unique_ptr<LJSONValidatorResults> ValidateJSONTree(LJSONSchemaValidatorDraft4& validator,
                                                        std::u16string_view text,
                                                        const LJSONValidationSetup& setup,
                                                        LJSONStreamFindingSink* sink = nullptr);

// ValidateJSONTree of the local UTF-8 file `file` (open at its start; the
// results' path is the setup's), whose text is read and parsed block by
// block and so never held whole. Null, with nothing validated, when the
// text must be read whole instead: the file is not UTF-8, grows past
// `limitBytes` (0: no limit) or holds bytes not valid in UTF-8 (what the
// document loaders report), or the text is not well-formed or holds a raw
// control character inside a string (what the syntax check of the whole
// text reports). `location` names the file in such reasons.
std::unique_ptr<LJSONValidatorResults> ValidateJSONFileTree(LJSONSchemaValidatorDraft4& validator,
                                                            platform::InputFile& file,
                                                            std::u16string_view location,
                                                            std::uint64_t limitBytes,
                                                            const LJSONValidationSetup& setup,
                                                            LJSONStreamFindingSink* sink = nullptr);

// The instance tree of `text` as ValidateJSONTree parses it (strict
// numbers), with `wellFormed` as the parse found it and `rawControl` telling
// of a raw control character inside a string, which the tree takes and only
// the syntax check reports. Null when nothing could be parsed.
std::unique_ptr<LJSONNodeDoc> ParseJSONInstanceText(std::u16string_view text, bool& wellFormed,
                                                    bool& rawControl);

// The same for an instance parsed already into `tree`: well-formed, without
// raw control characters inside strings (the syntax check is not run).
std::unique_ptr<LJSONValidatorResults> ValidateJSONDocument(LJSONSchemaValidatorDraft4& validator,
                                                            LJSONNodeDoc& tree,
                                                            const LJSONValidationSetup& setup,
                                                            LJSONStreamFindingSink* sink = nullptr);

// The same for the text (isFile false) or the file at `textOrPath`, in one
// parse without a tree. With a sink, the findings of the instance and the
// notes of the run go to it as they are made, so their number costs no
// memory; the results then hold only the parse error and the schema's own
// findings, which come before them. Done, valid and well-formed are the same
// either way.
std::unique_ptr<LJSONValidatorResults> ValidateJSONStream(LJSONSchemaValidatorDraft4& validator,
                                                          const std::u16string& textOrPath,
                                                          bool isFile,
                                                          const LJSONValidationSetup& setup,
                                                          LJSONStreamFindingSink* sink = nullptr);
