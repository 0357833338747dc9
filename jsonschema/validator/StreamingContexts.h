#pragma once
// The schema contexts of streaming validation and the engine that enters,
// feeds and closes them (StreamingContexts.cpp).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/JSONArrayItemContent.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/validator/FormatChecks.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingValidation.h"

// One value as the parse reported it.
struct LJSONSchemaStreamingValidation::Value {
  Value(const LJSONStreamPath& valuePath, const std::u16string& valueText)
      : path(valuePath), text(valueText) {}
  // The parse's own path of the value, which outlives the value's processing.
  const LJSONStreamPath& path;      // never null
  int32_t kind = kJSONValueNotSet;  // kJSONValueString ... kJSONValueArray
  const std::u16string& text;       // the parse's, which it keeps while the value is processed
  // A long string kept as its length in code points only (its text is then
  // empty); -1 for every other value.
  int64_t longStringCodePoints = -1;
  bool IsContainer() const { return kind == kJSONValueObject || kind == kJSONValueArray; }
  const LJSONStreamPathSegment* Parent() const { return path->parent.get(); }
};

// The member keywords of an object schema as a streaming run reads them,
// found once per schema node.
struct LJSONSchemaStreamMemberPlan {
  LJSONSchemaNode* properties = nullptr;
  LJSONSchemaNode* propertyNames = nullptr;  // draft-06 on
  LJSONSchemaNode* additional = nullptr;
  bool hasDependencies = false;
  // The entries of an object "patternProperties": the schema, its pattern
  // decoded and compiled.
  struct Pattern {
    LJSONSchemaNode* schema = nullptr;
    std::u16string text;
    const LSchemaPatternSearch* regex = nullptr;
  };
  std::vector<Pattern> patterns;
  // What a member name (decoded) stands for: its "properties" entry (the
  // first whose name stands for it) and its place in `required`, -1 for none.
  struct Member {
    LJSONSchemaNode* property = nullptr;
    int32_t required = -1;
  };
  std::unordered_map<std::u16string, Member> members;
  std::vector<std::u16string> required;  // decoded, in the order of their texts
};

// The copy of one value's subtree that a streaming run keeps while the parse
// is inside the value, for keywords that need the whole value; the tree walk
// checks it when the value ends. Every copy of a run draws on one budget of
// bytes: a copy that would pass it is dropped.
struct LJSONStreamSubtreeBuffer {
  // The copy's root from the value; false when the budget has no room.
  bool Start(const LJSONSchemaStreamingValidation::Value& value, size_t& budgetUsed, size_t budget);
  // Adds a value below the root, which the parse reports in document order;
  // false when the budget has no room for it.
  bool Add(const LJSONSchemaStreamingValidation::Value& value, size_t& budgetUsed, size_t budget);
  // Frees the copy and gives its bytes back; a copy dropped before its value
  // ended stays marked.
  void Drop(size_t& budgetUsed);

  std::unique_ptr<LJSONNode> root;
  // The open containers of the copy with the parse's segments, outermost
  // first.
  std::vector<std::pair<const LJSONStreamPathSegment*, LJSONNode*>> open;
  size_t bytes = 0;    // what the copy counts against the budget
  uint32_t depth = 0;  // deepest level below the root
  bool dropped = false;

private:
  bool Attach(const LJSONSchemaStreamingValidation::Value& value, LJSONNode* parent,
              size_t& budgetUsed, size_t budget);
};

// One schema node applied to one object or array while the parse is inside it.
class LJSONSchemaStreamContext {
public:
  // Back to the state of a new context, keeping the room of its lists for
  // the next value: a new field is reset here too.
  void Reset();

  LJSONSchemaNode* schema = nullptr;
  const LJSONSchemaWalkContext* keywords = nullptr;  // in the run's cache
  // The context whose keyword entered this schema (null for the root
  // schema): the chain up from here is the value's dynamic scope. It stays
  // open as long as this one.
  const LJSONSchemaStreamContext* scope = nullptr;
  // A schema whose "unevaluatedProperties" or "unevaluatedItems" applies to
  // the value: the copy of the value, which the tree walk checks at the
  // close; the schema itself is streamed in the one sub-stream, whose
  // findings count only when the copy was dropped.
  std::unique_ptr<LJSONStreamSubtreeBuffer> buffer;
  bool hidden = false;  // its stream hides its findings
  // Its schema is the target of a reference entered for the value.
  bool byReference = false;
  LJSONStreamPath path;             // of the value
  int32_t kind = kJSONValueNotSet;  // kJSONValueObject or kJSONValueArray
  // Only the sub-streams speak: a reference before 2019-09, or a type
  // mismatch (which hides every later keyword).
  bool referenceOnly = false;
  bool typeFailed = false;
  // "enum" or "const" decide alone, as in the tree walk.
  bool judgesEnum = false;
  bool judgesConst = false;

  int64_t propertyCount = 0;
  std::set<std::u16string> namesSeen;                    // for "dependencies"
  const LJSONSchemaStreamMemberPlan* members = nullptr;  // of an object's schema
  // The required names met, by their place in members->required.
  std::vector<bool> requiredFound;
  size_t requiredLeft = 0;
  bool additionalFound = false;  // a member "additionalProperties" false forbids
  int64_t lastItemIndex = -1;
  int64_t firstExtraItem = -1;  // first item beyond an "items" tuple
  LJSONStreamPlace firstExtraItemPlace;

  std::vector<std::unique_ptr<LJSONSchemaValidationPathStreamEntry>> subStreams;

  // "contains": the stream of the current item and the count of matches.
  bool countsContains = false;
  std::unique_ptr<LJSONSchemaValidationPathStreamEntry> containsItem;
  int64_t containsMatches = 0;

  // "uniqueItems": the current item's values and the digests of the earlier
  // items with their first index. The digests are kept as byte strings: GCC
  // 12 at -O3 warns about the memcmp of a map keyed by byte vectors.
  bool checksUnique = false;
  bool uniqueDecided = false;
  int64_t uniqueItemIndex = -1;
  LJSONStreamPlace uniqueItemPlace;
  std::unique_ptr<LJSONSchemaArrayItemsContentEntry> uniqueItem;  // when checksUnique
  std::map<std::string, int64_t> uniqueDigests;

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
  void ProcessEntry(const LJSONStreamPath& path, int32_t kind, const std::u16string& text,
                    int64_t longStringCodePoints);
  // Closes every context of a stream, innermost first.
  void CloseAll(LJSONSchemaValidationPathStreamEntry& stream);

private:
  using Stream = LJSONSchemaValidationPathStreamEntry;
  using Context = LJSONSchemaStreamContext;

  void Process(Stream& stream, const Value& value);
  void Align(Stream& stream, const LJSONStreamPathSegment& path);
  // `scope`: the context whose keyword applies the schema (null for the root).
  void EnterValue(Stream& stream, LJSONSchemaNode* schema, const Value& value,
                  const Context* scope);
  void EnterStreamedTwin(Stream& stream, LJSONSchemaNode* schema, const Value& value,
                         const Context* scope);
  void EnterKeywords(Stream& stream, Context& context, const Value& value);
  // Enters the target of a reference of the context's schema in a
  // sub-stream, unless it is being entered for this value already (a cycle).
  void EnterReference(Context& context, LJSONSchemaNode* target, const Value& value);
  // A reference of the context's schema that leads nowhere.
  void ReportUnresolved(Stream& stream, const Context& context, const std::u16string& failure,
                        const std::u16string& keyword);
  // A reference that leads nowhere, met in `stream`: the root stream makes
  // it an error of the run at once, the others keep it for their branch.
  void Note(Stream& stream, LJSONSchemaUnresolvedNote note);
  // The notes of a closed sub-stream whose branch the tree walk takes.
  void KeepNotes(Stream& stream, Stream& from);
  void EnterMember(Stream& stream, Context& context, const Value& value);
  void EnterItem(Stream& stream, Context& context, const Value& value);
  void StartSubStream(Context& context, LJSONSchemaNode* schema, int32_t group, const Value& value,
                      const std::u16string& name = {});
  void ValidateScalar(Stream& stream, LJSONSchemaNode* schema, const Value& value,
                      const Context* scope);
  // The tree walk of `instance`, standing for the value at `path` of
  // `stream`, against `schema` inside `scope`, whose schemas it takes as its
  // dynamic scope where the run has dynamic references.
  void WalkTree(Stream& stream, const LJSONNode* instance, const LJSONStreamPath& path,
                LJSONSchemaNode* schema, const Context* scope, bool hidden,
                LJSONSchemaSubSchemaResultList& output);
  bool NeedsDynamicScope();
  void CloseBuffered(Stream& stream, Context& context);

  // What a schema applied to scalar values needs for PassesAlone: whether it
  // holds only keywords a scalar can be seen to meet without the tree
  // evaluator, and those keywords in the form the test reads.
  struct ScalarPlan {
    bool decides = false;  // false: every value goes to the tree evaluator
    const LJSONSchemaWalkContext* keywords = nullptr;
    // The numeric bounds: a value passes one only when its nearest double
    // lies beyond `threshold`, one double past the limit, so that neither
    // the rounding of the value's text nor that of the limit's can decide.
    struct Bound {
      bool lower = true;
      double threshold = 0;
    };
    std::vector<Bound> bounds;
    bool checksLength = false;
    const LSchemaPatternSearch* pattern = nullptr;
    const std::u16string* formatText = nullptr;  // the "format" keyword's text
    // For a format that no custom format overrides: its built-in expression
    // (null for a format without a check), matched against strings only.
    bool builtInFormat = false;
    const LSchemaPatternSearch* formatExpression = nullptr;
  };
  const ScalarPlan& ScalarPlanOf(LJSONSchemaNode* schema);
  const LJSONSchemaStreamMemberPlan& MemberPlanOf(LJSONSchemaNode* schema);
  // True when `value` surely meets `schema` and the tree evaluator would
  // report nothing for it: then the value is counted as that evaluation
  // counts it, and nothing else is done. False leaves every value that a
  // keyword fails, notes or cannot judge at once to the tree evaluator, whose
  // findings are the run's.
  bool PassesAlone(LJSONSchemaNode* schema, const Value& value);
  void MatchCandidates(Context& context, const Value& value);
  void CollectUniqueItem(Stream& stream, Context& context, const Value& value);
  void FinishUniqueItem(Stream& stream, Context& context);
  void FinishContainsItem(Stream& stream, Context& context);
  // Closes the innermost context of a stream.
  void Close(Stream& stream);
  class CloseRun;
  const LJSONSchemaWalkContext& KeywordsOf(LJSONSchemaNode* schema);
  // `pointer` is the JSON Pointer of the value the finding is about,
  // `place` where that value stands in the text.
  void Report(Stream& stream, const std::u16string& text, const LJSONSchemaNode* schema,
              const std::u16string& pointer, const LJSONStreamPlace& place,
              const std::u16string& keyword = {},
              const LJSONSchemaSubSchemaResultList* nested = nullptr);
  void Add(Stream& stream, LJSONSchemaSubSchemaResult result, const LJSONStreamPlace& place);

  LJSONSchemaValidatorDraft4& validator;
  Stream& root;
  LJSONSchemaNode* rootSchema;
  // Whether a schema of the run holds "$recursiveRef" or "$dynamicRef", for
  // the loaded documents seen so far.
  bool dynamicScope = false;
  size_t scannedDocuments = 0;
  // The bytes all copies of values hold, and their budget.
  size_t bufferedBytes = 0;
  size_t bufferBound = 0;
  // Copies up to this depth are walked on the run's thread, deeper ones on
  // a thread with a stack as large as the tree walk's.
  static constexpr uint32_t kBufferedWalkDepthOnThisThread = 64;
  static constexpr size_t kBufferedWalkStackBytes = size_t{512} << 20;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LJSONSchemaValidationRun run;
  // (value, reference target) pairs being entered: entering one again while
  // it is still being entered is a cycle.
  std::set<std::pair<const LJSONStreamPathSegment*, const LJSONSchemaNode*>> activeReferences;
  // Contexts and streams of closed values, emptied, for the next ones: most
  // values then open them without an allocation.
  static constexpr size_t kSpareLimit = 64;
  std::unique_ptr<LJSONSchemaStreamContext> NewContext();
  void RecycleContext(std::unique_ptr<LJSONSchemaStreamContext> context);
  std::unique_ptr<LJSONSchemaValidationPathStreamEntry> NewStream();
  void RecycleStream(std::unique_ptr<LJSONSchemaValidationPathStreamEntry> stream);
  std::vector<std::unique_ptr<LJSONSchemaStreamContext>> spareContexts;
  std::vector<std::unique_ptr<LJSONSchemaValidationPathStreamEntry>> spareStreams;
  std::unordered_map<const LJSONSchemaNode*, ScalarPlan> scalarPlans;
  std::unordered_map<const LJSONSchemaNode*, LJSONSchemaStreamMemberPlan> memberPlans;
  // The shapes CheckNodeType sees for objects and arrays.
  LJSONNodeObject objectShape;
  LJSONNodeArray arrayShape;
  // The value PassesAlone classifies, and its decoded text; reused for every
  // value.
  LJSONNodeValue typedValue;
  std::u16string decodedText;
  std::vector<LFormatFinding> formatFindings;
  // What the tree walk of WalkTree notes, reused for every walk.
  std::vector<LJSONSchemaUnresolvedNote> walkNotes;
};
