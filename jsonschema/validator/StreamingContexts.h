#pragma once
// The schema contexts of streaming validation and the engine that enters,
// feeds and closes them (StreamingContexts.cpp).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json/JSONArrayItemContent.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingValidation.h"

// One value as the parse reported it.
struct LJSONSchemaStreamingValidation::Value {
  LJSONStreamPath path;             // never null
  int32_t kind = kJSONValueNotSet;  // kJSONValueString ... kJSONValueArray
  std::u16string text;
  // A long string kept as its length in code points only (its text is then
  // empty); -1 for every other value.
  int64_t longStringCodePoints = -1;
  bool IsContainer() const { return kind == kJSONValueObject || kind == kJSONValueArray; }
  const LJSONStreamPathSegment* Parent() const { return path->parent.get(); }
};

// One schema node applied to one object or array while the parse is inside it.
class LJSONSchemaStreamContext {
public:
  LJSONSchemaNode* schema = nullptr;
  const LJSONSchemaWalkContext* keywords = nullptr;  // in the run's cache
  LJSONStreamPath path;                              // of the value
  int32_t kind = kJSONValueNotSet;                   // kJSONValueObject or kJSONValueArray
  // Only the sub-streams speak: a reference before 2019-09, or a type
  // mismatch (which hides every later keyword).
  bool referenceOnly = false;
  bool typeFailed = false;
  // "enum" or "const" decide alone, as in the tree walk.
  bool judgesEnum = false;
  bool judgesConst = false;

  int64_t propertyCount = 0;
  std::set<std::u16string> namesSeen;  // for "dependencies"
  std::set<std::u16string> requiredMissing;
  bool additionalFound = false;  // a member "additionalProperties" false forbids
  int64_t lastItemIndex = -1;
  int64_t firstExtraItem = -1;  // first item beyond an "items" tuple

  std::vector<std::unique_ptr<LJSONSchemaValidationPathStreamEntry>> subStreams;

  // "contains": the stream of the current item and the count of matches.
  bool countsContains = false;
  std::unique_ptr<LJSONSchemaValidationPathStreamEntry> containsItem;
  int64_t containsMatches = 0;

  // "uniqueItems": the current item's values and the digests of the earlier
  // items with their first index.
  bool checksUnique = false;
  bool uniqueDecided = false;
  int64_t uniqueItemIndex = -1;
  LJSONSchemaArrayItemsContentEntry uniqueItem;
  std::map<std::vector<uint8_t>, int64_t> uniqueDigests;

  // "enum" items and "const", flattened into the canonical entries still
  // expected below this value.
  struct Candidate {
    std::set<std::u16string> expected;
    bool mismatch = false;
  };
  std::vector<Candidate> enumCandidates;
  Candidate constExpectation;
};

struct LJSONSchemaStreamingValidation::Impl {
  Impl(LJSONSchemaValidatorDraft4& validator, LJSONSchemaValidationPathStreamEntry& rootStream,
       LJSONSchemaNode* rootSchema, LDocumentLoader* loader);

  // One value of the parse; `longStringCodePoints` as in Value.
  void ProcessEntry(const LJSONStreamPath& path, int32_t kind, std::u16string text,
                    int64_t longStringCodePoints);
  // Closes every context of a stream, innermost first.
  void CloseAll(LJSONSchemaValidationPathStreamEntry& stream);

private:
  using Stream = LJSONSchemaValidationPathStreamEntry;
  using Context = LJSONSchemaStreamContext;

  void Process(Stream& stream, const Value& value);
  void Align(Stream& stream, const LJSONStreamPathSegment& path);
  void EnterValue(Stream& stream, LJSONSchemaNode* schema, const Value& value);
  void EnterMember(Stream& stream, Context& context, const Value& value);
  void EnterItem(Stream& stream, Context& context, const Value& value);
  void StartSubStream(Context& context, LJSONSchemaNode* schema, int32_t group, const Value& value,
                      const std::u16string& name = {});
  void ValidateScalar(Stream& stream, LJSONSchemaNode* schema, const Value& value);
  void MatchCandidates(Context& context, const Value& value);
  void CollectUniqueItem(Stream& stream, Context& context, const Value& value);
  void FinishUniqueItem(Stream& stream, Context& context);
  void FinishContainsItem(Context& context);
  void Close(Stream& stream);
  const LJSONSchemaWalkContext& KeywordsOf(LJSONSchemaNode* schema);
  // `pointer` is the JSON Pointer of the value the finding is about.
  void Report(Stream& stream, const std::u16string& text, const LJSONSchemaNode* schema,
              const std::u16string& pointer, const std::u16string& keyword = {},
              const LJSONSchemaSubSchemaResultList* nested = nullptr);
  void Add(Stream& stream, LJSONSchemaSubSchemaResult result);

  LJSONSchemaValidatorDraft4& validator;
  Stream& root;
  LJSONSchemaNode* rootSchema;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LJSONSchemaValidationRun run;
  // (value, reference target) pairs being entered: entering one again while
  // it is still being entered is a cycle.
  std::set<std::pair<const LJSONStreamPathSegment*, const LJSONSchemaNode*>> activeReferences;
};
