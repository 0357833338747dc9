#pragma once
// LJSONSchemaValidatorDraft4: the JSON Schema validator of drafts 04, 06, 07,
// 2019-09 and 2020-12 (the name is historical). One object serves one run at
// a time: the caller sets the root schema tree and its identifier registry,
// optionally a pool, a notification sink and option flags, validates an
// instance tree and reads the results it passed in.
//
// The draft of a run decides every draft test; a schema without a recognised
// "$schema" (draft 5) follows the rules of the newest draft.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/validator/FormatChecks.h"
#include "jsonschema/validator/JSONSchemaSubSchemaResult.h"
#include "jsonschema/validator/SchemaRegexCache.h"
#include "jsonschema/validator/ValidationFix.h"

class LDocumentLoader;
class LJSONNode;
class LJSONSchemaNode;
class LSchemaPatternSearch;
class LSchemaRegexCache;
class LJSONSchemaStreamingValidation;
class LJSONSchemaStreamingFindingsTarget;
class LJSONSchemaValidationPathStreamEntry;
struct LJSONSchemaStreamParseState;
struct LJSONSchemaUnresolvedNote;
struct LJSONSchemaStreamingResult;

// Option flags of a run.
enum : uint32_t {
  // Members that nothing evaluated become warnings in the extra results.
  kValidatorOptionReportUnevaluated = 1,
  // Per-node history records, step notifications, display texts.
  kValidatorOptionHistory = 2,
};

// Nesting of node evaluations (instance levels plus reference hops) beyond
// which a run ends with one finding instead of exhausting the stack.
inline constexpr int32_t kMaxEvaluationDepth = 4000;

// Node evaluations one run may make: kMaxEvaluationsBase and
// kMaxEvaluationsPerValue for each value of the instance. References that
// fan out (each level an allOf of two references to the level below) make
// the work exponential in the size of the schema; past the bound the run
// ends with one finding and the instance is not valid.
inline constexpr uint64_t kMaxEvaluationsBase = 1000000;
inline constexpr uint64_t kMaxEvaluationsPerValue = 10000;

// The bytes a streaming run may hold by default in copies of values that a
// keyword needs whole (StreamingValidation.h).
inline constexpr size_t kStreamingCopyBytes = size_t{32} << 20;

// Told of the progress of a run, on the validating thread.
class LJSONSchemaValidatorHistoryNotify {
public:
  virtual ~LJSONSchemaValidatorHistoryNotify() = default;
  // History mode: a history record was added.
  virtual bool OnValidatorStep() = 0;
  // At the start of every node evaluation.
  virtual bool OnValidatorProgress() = 0;
  // After every result added to an output list.
  virtual bool OnValidatorResult() = 0;
  virtual void SetText(const std::u16string& text) = 0;
};

// Told of every node evaluation of a tree run, on the validating thread:
// the instance node and the walk context of the schema node applied to it,
// with its display texts filled. The context stands for the schema node for
// the rest of the run (its display texts do not change), so a recorder can
// share what it takes from it among the visits; unlike the history nothing
// is copied per visit.
class LJSONSchemaEvaluationRecorder {
public:
  virtual ~LJSONSchemaEvaluationRecorder() = default;
  virtual void OnEvaluation(const LJSONNode* instance, const LJSONSchemaWalkContext& context) = 0;
};

// What one history record keeps of a visit of an instance node.
struct LJSONSchemaHistoryRecord {
  LJSONSchemaWalkContext context;  // the display data of the schema position
  int64_t startTick = 0;
  int64_t elapsedTicks = 0;
  std::vector<std::u16string> pathPointers;  // filled for the newest step only
};

// The evaluated map: for each container, the (child, scope schema) pairs of
// members and items that were evaluated successfully.
using LEvaluatedChildren = std::multimap<const LJSONNode*, const LJSONSchemaNode*>;
using LEvaluatedMap = std::map<const LJSONNode*, LEvaluatedChildren>;

// Hashes texts and their views alike, so that maps keyed by text are
// searched with a view.
struct LJSONSchemaTextHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const {
    return std::hash<std::u16string_view>{}(text);
  }
};

// What a run works out once about a schema node, so that its visits search
// neither its children nor its keywords again.
struct LJSONSchemaNodePlan {
  // Slots of groupNodes: every keyword group number is below it.
  static constexpr size_t kGroupSlots = 32;
  LJSONSchemaWalkContext* context = nullptr;  // the run's walk context of the node
  uint32_t groups = 0;                        // 1 << group for each keyword group present
  bool hasRef = false;                        // "$ref"
  bool hasDynamicRef = false;                 // "$recursiveRef" or "$dynamicRef"
  // The first child of each keyword group (LJSONSchemaNode::FindGroup).
  std::array<LJSONSchemaNode*, kGroupSlots> groupNodes{};
  // "properties": the first child for each member name, by its decoded text.
  std::unordered_map<std::u16string, LJSONSchemaNode*, LJSONSchemaTextHash, std::equal_to<>>
      properties;
  // "patternProperties": each child with its decoded pattern and compiled
  // search, made when the first member is checked.
  struct Pattern {
    LJSONSchemaNode* schema = nullptr;
    std::u16string pattern;
    const LSchemaPatternSearch* search = nullptr;
  };
  std::vector<Pattern> patterns;
  bool patternsMade = false;
  // What the searches of `patterns` found in each member name met so far,
  // one outcome per pattern from the name's offset in patternOutcomes:
  // objects repeat their names, and a look-up costs less than the searches.
  // Names past kRememberedNames are searched each time.
  static constexpr size_t kRememberedNames = 4096;
  std::unordered_map<std::u16string, size_t, LJSONSchemaTextHash, std::equal_to<>> namesSearched;
  std::vector<LRegexOutcome> patternOutcomes;

  LJSONSchemaNode* Group(int32_t group) const {
    return group >= 0 && static_cast<size_t>(group) < kGroupSlots ? groupNodes[group] : nullptr;
  }
  // The child of "properties" whose name stands for the member `name`
  // (escaped as in the source text), as FindChildByMemberName finds it.
  LJSONSchemaNode* PropertyFor(std::u16string_view name) const;
};

// What every node evaluation of one run shares.
struct LJSONSchemaValidationRun {
  LDocumentLoader* loader = nullptr;
  uint64_t stepCounter = 0;
  LJSONSchemaLoadedDocuments* loadedDocuments = nullptr;
  std::unordered_map<const LJSONSchemaNode*, LJSONSchemaWalkContext> walkContexts;
  // The plan of each schema node the walk entered; its context lies in
  // walkContexts.
  std::unordered_map<const LJSONSchemaNode*, LJSONSchemaNodePlan> plans;
  // The plans met last, by a hash of the node's address: most visits find
  // theirs here, also those of the hundreds of branches of a large
  // combinator. Plans stay where they are for the whole run.
  struct RecentPlan {
    const LJSONSchemaNode* schema = nullptr;
    LJSONSchemaNodePlan* plan = nullptr;
  };
  std::array<RecentPlan, 1024> recentPlans{};
  // (fragment, reference target) -> node the fragment leads to.
  std::map<std::pair<std::u16string, const LJSONSchemaNode*>, LJSONSchemaNode*> pointerCache;
  // Schema node holding "$ref" -> the node it leads to, or null and why not.
  struct ReferenceOutcome {
    LJSONSchemaNode* target = nullptr;
    std::u16string failure;  // "Unable to resolve reference <uri>: <why>"
  };
  std::unordered_map<const LJSONSchemaNode*, ReferenceOutcome> referenceTargets;
  LValidationFixList* fixList = nullptr;
  // (instance, schema) pairs entered through a reference and still being
  // evaluated: entering one again would never end.
  std::vector<std::pair<const LJSONNode*, const LJSONSchemaNode*>> activeReferences;
  int32_t depth = 0;
  bool depthReported = false;
  // Node evaluations the run may reach (the validator's bound: a base and
  // more for each instance value); stepCounter counts them.
  uint64_t evaluationLimit = kMaxEvaluationsBase;
  // While set, evaluationLimit counts only some values of this document (a
  // lower bound); the walk counts them all once it reaches that limit.
  const LJSONNode* uncountedDocument = nullptr;
  // Dynamic anchors of the registry, the pool and the loaded documents.
  LJSONSchemaDynamicAnchorIndex dynamicAnchors;
  size_t indexedDocuments = static_cast<size_t>(-1);
  std::unique_ptr<LSchemaRegexCache> regexCache;
  // The custom formats as they stood when the run met its first format.
  std::shared_ptr<const LCustomFormatTable> customFormats;
  LFormatExpressionCache formatCache;
  // Picks sample values and enum entries for fixes: the validator's random
  // source when it has one, else a generator seeded from the clock.
  LSampleRandom clockRandom;
  LSampleRandom* random = &clockRandom;
  // The pointer text and schema document of each schema node that named a
  // finding of a scalar value: the same few nodes name most of them.
  struct SchemaPlace {
    std::u16string pointer;
    std::u16string document;
  };
  std::unordered_map<const LJSONSchemaNode*, SchemaPlace> schemaPlaces;
  const SchemaPlace& PlaceOf(const LJSONSchemaNode* schema);
  std::u16string scratchText;  // the text of the scalar value being checked
  // The length in code points of the string value being checked when a
  // streaming run kept only its length (a long string, whose text is then
  // empty); -1 otherwise.
  int64_t longStringCodePoints = -1;

  LJSONSchemaValidationRun();
  ~LJSONSchemaValidationRun();
  // Forgets what belonged to the last instance; what was worked out about
  // the schema's nodes stays.
  void BeginInstance();

  // The outcomes of references applied inside combinator branches, by
  // instance node, target and whether the branch defers pointer texts: the
  // branches of "oneOf" and "anyOf" over recursive references meet the same
  // pairs again and again, and without this the work grows exponentially
  // with the nesting. Only tree runs keep them (memoise), and only outcomes
  // that do not depend on the way there.
  struct MemoKey {
    const LJSONNode* instance = nullptr;
    const LJSONSchemaNode* target = nullptr;
    bool deferred = false;
    bool operator==(const MemoKey&) const = default;
  };
  struct MemoKeyHash {
    size_t operator()(const MemoKey& key) const {
      return std::hash<const void*>{}(key.instance) * 31 + std::hash<const void*>{}(key.target) +
             (key.deferred ? 1 : 0);
    }
  };
  struct MemoEntry {
    LJSONSchemaSubSchemaResultList output;  // what the evaluation appended
    int32_t depthSpan = 0;                  // the levels it went below its own
  };
  static constexpr size_t kMemoEntries = size_t{1} << 18;
  bool memoise = false;
  using MemoMap = std::unordered_map<MemoKey, MemoEntry, MemoKeyHash>;
  MemoMap memo;
  // Entries of earlier instances, kept with their lists: an outcome stored
  // into one is copied over the results it held, so that a run over many
  // instances allocates them once. Only small outcomes are kept, and at most
  // kSpareMemoEntries of them.
  std::vector<MemoMap::node_type> spareMemo;
  static constexpr size_t kSpareMemoEntries = 4096;
  static constexpr size_t kSpareMemoResults = 4;
  // The entry of `key`, made (from a spare one where it can) if it is new.
  MemoEntry& MemoEntryOf(const MemoKey& key);
  // Counts what makes an outcome depend on the way there: nodes entered with
  // a dynamic reference or asking for evaluations, cycles cut, references
  // that lead nowhere.
  uint64_t contextDependence = 0;
  int32_t deepest = 0;  // the deepest level the walk reached

  // Branches whose outcome is decided stop early. Of a branch of a
  // combinator, and of what "not" and "if" evaluate, only the first failure
  // counts (it decides the branch and is the one a finding keeps): while
  // `branchList` is set, the walk stops adding to it once it holds one.
  // `branchSeen` is how far it was searched. An outcome cut short this way
  // still holds the first failure of what was cut, so it may be memoised.
  LJSONSchemaSubSchemaResultList* branchList = nullptr;
  size_t branchSeen = 0;
  // Whether a schema node may stop early: nothing it reaches (through its
  // subschemas and references) asks for evaluations, has a dynamic
  // reference or a reference that leads nowhere, whose finding stopping
  // early could skip.
  std::unordered_map<const LJSONSchemaNode*, bool> closedSchemas;
  // The same for each branch of a combinator group, by group: 1 closed, 0
  // not, -1 not asked yet. A group of hundreds of branches then costs one
  // lookup.
  std::unordered_map<const LJSONSchemaNode*, std::vector<int8_t>> closedBranches;
  LJSONSchemaValidationRun(const LJSONSchemaValidationRun&) = delete;
  LJSONSchemaValidationRun& operator=(const LJSONSchemaValidationRun&) = delete;
};

class LJSONSchemaValidatorDraft4 {
public:
  LJSONSchemaValidatorDraft4();
  virtual ~LJSONSchemaValidatorDraft4();
  LJSONSchemaValidatorDraft4(const LJSONSchemaValidatorDraft4&) = delete;
  LJSONSchemaValidatorDraft4& operator=(const LJSONSchemaValidatorDraft4&) = delete;

  // Set-up. `root` is the document root node of a schema tree (not owned);
  // draft 5 takes the draft from the schema.
  void SetRootSchema(LJSONSchemaNode* root, int32_t draftNumber,
                     const LJSONSchemaReferenceSets& referenceSets);
  // The pool whose schemas take part in reference resolution (lent).
  void SetSchemaPool(const LJSONSchemaPoolLookupInterface* pool) { schemaPool = pool; }
  void SetNotifySink(LJSONSchemaValidatorHistoryNotify* sink) { notifySink = sink; }
  // The following runs tell `recorder` (lent; null: nobody) of every node
  // evaluation. Their walk contexts carry the display texts, as in history
  // mode, and the findings are those of a run without it.
  void SetEvaluationRecorder(LJSONSchemaEvaluationRecorder* recorder) {
    evaluationRecorder = recorder;
  }
  // Tree runs: the findings of the top level go to `target` (lent; null:
  // none) as the walk makes them, after each member or item of the root
  // container and at the end, instead of staying in the results list.
  void SetTreeFindingsTarget(LJSONSchemaStreamingFindingsTarget* target) {
    treeFindingsTarget = target;
  }
  void SetOptionFlags(uint32_t flags) { optionFlags = flags; }
  // The bound on node evaluations of the following runs: `base` and
  // `perValue` for each value of the instance (kMaxEvaluationsBase and
  // kMaxEvaluationsPerValue unless set).
  void SetEvaluationBound(uint64_t base, uint64_t perValue) {
    evaluationBase = base;
    evaluationsPerValue = perValue;
  }
  // The bytes a streaming run may hold in copies of values for the keywords
  // that need a whole value (StreamingValidation.h).
  void SetStreamingCopyBound(size_t bytes) { streamingCopyBound = bytes; }
  size_t GetStreamingCopyBound() const { return streamingCopyBound; }
  uint64_t GetEvaluationsPerValue() const { return evaluationsPerValue; }
  uint64_t GetEvaluationBase() const { return evaluationBase; }
  // The generator of sample values and enum choices for the following runs
  // (lent; null: each run seeds its own from the clock).
  void SetRandomSource(LSampleRandom* random) { randomSource = random; }
  int32_t GetDraft() const { return draft; }

  // With `keep` set, Validate keeps what the walk works out about the
  // schema's nodes (plans, walk contexts, resolved references, the
  // documents references loaded, compiled patterns) for the next Validate
  // with the same root schema, draft and loader: a schema validated against
  // many instances is planned once (and again when the history option
  // changes). The schema tree and what the loader reads must not change
  // meanwhile (LJSONSchemaCache sees to that).
  void KeepSchemaWork(bool keep);

  // Runs. `document` is a document node; results are appended to `results`.
  void Validate(LJSONNode* document, LDocumentLoader* loader,
                LJSONSchemaSubSchemaResultList& results, bool fixGeneration,
                LValidationFixList& fixList);
  void ValidateDocument(LJSONNode* document, LDocumentLoader* loader,
                        LJSONSchemaSubSchemaResultList& results, bool fixGeneration,
                        LValidationFixList& fixList, LJSONSchemaLoadedDocuments& loadedDocuments);
  // One instance node against one schema node.
  void ValidateNode(const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* schema,
                    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output,
                    bool fixGeneration);
  // Streaming run over a text (isFile false) or the file at a path, of any
  // size (StreamingValidation.h). During the run GetStreamParser() shows the
  // path the parse has reached. With a findings target the findings go to it
  // as they are made instead of into the result.
  LJSONSchemaStreamingResult ValidateLargeInstance(
      const std::u16string& textOrPath, bool isFile, LDocumentLoader* loader,
      LJSONSchemaStreamingFindingsTarget* findingsTarget = nullptr);
  const LJSONSchemaStreamParseState& GetStreamParser() const;
  const LJSONSchemaValidationPathStreamEntry& GetStreamEntryState() const;

  // Safe from any thread and from inside a notification.
  void RequestStop() { stopFlag.store(true); }
  bool IsStopRequested() const { return stopFlag.load(std::memory_order_relaxed); }
  // Whether the last run ended at the bound of node evaluations; its finding
  // is among the extra results.
  bool PassedEvaluationBound() const { return evaluationBoundPassed; }
  // Counts one node evaluation of `run`; false, once the finding is in the
  // extra results and a stop is requested, when the bound is passed.
  bool CountEvaluation(LJSONSchemaValidationRun& run, const LJSONSchemaNode* schema);

  // Accessors.
  const LJSONSchemaSubSchemaResultList& GetExtraResults() const { return extraResults; }
  std::multimap<std::u16string, LJSONSchemaHistoryRecord>& GetInstanceSchemaMap() {
    return historyMap;
  }
  const std::vector<std::pair<std::u16string, LJSONSchemaHistoryRecord>>& GetHistorySteps() const {
    return historySteps;
  }
  const LJSONSchemaWalkStack& GetValidationPath() const { return ScopePath(); }
  const LJSONSchemaSubSchemaResult& GetCurrentSubSchemaResult() const { return lastResult; }
  LJSONSchemaNode* DetachRootSchema() {
    LJSONSchemaNode* root = rootSchema;
    rootSchema = nullptr;
    return root;
  }
  // For the debugger (2020-12): resolves the "$dynamicRef" of the innermost
  // schema of the validation path.
  void ResolveDynamicRefAtTop(std::vector<std::u16string>& candidates, LJSONSchemaNode*& target,
                              bool& found, std::u16string& text);
  // The same, with the records of the dynamic scope the resolution went
  // through, in its order; each record's text is its anchor's schema pointer.
  void ResolveDynamicRefAtTop(std::vector<LJSONSchemaDynamicScopeRecord>& scope,
                              LJSONSchemaNode*& target, bool& found, std::u16string& text);
  // The dynamic anchors known at entry `entry` of the validation path: those
  // of the schema resources of the entries up to it, by name; the outermost
  // declaration of a name wins, as dynamic resolution takes it.
  std::map<std::u16string, LJSONSchemaNode*> DynamicAnchorsAt(size_t entry) const;

  // Result operations.
  LJSONSchemaSubSchemaResult MakeSubSchemaResult(bool valid, int32_t kind,
                                                 const std::u16string& text,
                                                 const LJSONNode* instance,
                                                 const LJSONSchemaNode* schema,
                                                 const std::u16string& keyword,
                                                 const std::u16string& pathText = {}) const;
  void AddSubSchemaResult(const LJSONSchemaSubSchemaResult& result,
                          LJSONSchemaSubSchemaResultList& list);
  void AddSubSchemaResult(LJSONSchemaSubSchemaResult&& result,
                          LJSONSchemaSubSchemaResultList& list);
  void ReportFinding(bool valid, int32_t kind, const std::u16string& text,
                     const LJSONNode* instance, const LJSONSchemaNode* schema,
                     const LJSONSchemaSubSchemaResultList* nested,
                     LJSONSchemaSubSchemaResultList& output, const std::u16string& keyword = {},
                     const std::u16string& pathText = {});
  // ReportFinding for a finding without nested results whose text (of
  // `length` code units) `pending` makes: inside combinator branches, where
  // most findings are dropped, only when the finding is kept.
  void ReportPendingFinding(bool valid, int32_t kind,
                            const LJSONSchemaSubSchemaResult::PendingText& pending, size_t length,
                            const LJSONNode* instance, const LJSONSchemaNode* schema,
                            LJSONSchemaSubSchemaResultList& output);
  // The same for a fixed text.
  void ReportFixedFinding(bool valid, int32_t kind, const char16_t* text, const LJSONNode* instance,
                          const LJSONSchemaNode* schema, LJSONSchemaSubSchemaResultList& output,
                          const char16_t* keyword = nullptr);
  static void SplitSubSchemaResults(const LJSONSchemaSubSchemaResultList& all,
                                    LJSONSchemaSubSchemaResultList& validList,
                                    LJSONSchemaSubSchemaResultList& invalidList);
  static void AppendSubSchemaFailure(std::u16string& text,
                                     const LJSONSchemaSubSchemaResult& result);
  // Whether results made now note their nodes instead of pointer texts:
  // inside combinator branches, unless history or a notification sink looks
  // at every result as it is made.
  bool DefersPointers() const;
  // Makes the pointer texts and message texts a result (and its nested
  // results) still owes.
  static void MakePendingPointers(LJSONSchemaSubSchemaResult& result);

  // Keyword families, called from ValidateNode.
  void ValidateReferenceTarget(const LJSONNode* instance, const LJSONNode* parent,
                               LJSONSchemaNode* target, LJSONSchemaValidationRun& run,
                               LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  bool ValidateSubSchemaGroup(const LJSONNode* instance, const LJSONNode* parent,
                              LJSONSchemaNode* group, LJSONSchemaValidationRun& run,
                              LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateObjectKeywords(const LJSONNode* object, const LJSONNode* parent,
                              LJSONSchemaNode* schema, const LJSONSchemaWalkContext& context,
                              LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output,
                              bool fixGeneration);
  void ValidateDependencies(LJSONSchemaNode* group,
                            const std::map<std::u16string, const LJSONNode*>& members,
                            const LJSONSchemaWalkContext& context, const LJSONNode* object,
                            const LJSONNode* parent, LJSONSchemaValidationRun& run,
                            LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateArrayKeywords(const LJSONNode* array, LJSONSchemaNode* schema,
                             const LJSONSchemaWalkContext& context, LJSONSchemaValidationRun& run,
                             LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateUnevaluated(const LJSONNode* instance, LJSONSchemaNode* schema,
                           LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output,
                           bool fixGeneration);

  // Evaluated members and items.
  void RecordEvaluatedChild(const LJSONNode* container, const LJSONNode* child,
                            const LJSONSchemaSubSchemaResultList& childResults,
                            LEvaluatedMap& snapshot, int32_t group);
  // The same for a child whose results told whether it failed.
  void RecordEvaluatedChild(const LJSONNode* container, const LJSONNode* child, bool childFailed,
                            LEvaluatedMap& snapshot, int32_t group);
  bool IsChildEvaluated(const LJSONNode* container, const LJSONNode* child,
                        const LJSONSchemaNode* schema) const;
  // Whether some schema on the validation path asks for the evaluations.
  bool IsRecordingEvaluations() const;

  // Types and scalar values.
  static uint32_t DetectNodeType(const LJSONNode* node, int64_t* wholeValue = nullptr,
                                 bool* wholeValueSet = nullptr);
  bool CheckNodeType(const LJSONNode* instance, const LJSONNode* parent,
                     const LJSONSchemaWalkContext& context, LJSONSchemaSubSchemaResult& result,
                     bool fixGeneration, LJSONSchemaValidationRun& run);
  bool ValidateScalarValue(const LJSONNode* value, const LJSONNode* parent,
                           const LJSONSchemaWalkContext& context,
                           LJSONSchemaSubSchemaResult& result, LJSONSchemaValidationRun& run);
  bool ValidateScalarKeywords(std::u16string& valueText, int64_t integerValue, double numberValue,
                              uint32_t typeFlag, const LJSONSchemaWalkContext& context,
                              LJSONSchemaSubSchemaResult& result, const LJSONNode* instance,
                              const std::u16string& instancePath, LJSONSchemaValidationRun& run);

  // The "format" step of ValidateScalarKeywords; `decoded` tells whether
  // `valueText` is already decoded from its JSON escapes.
  void ValidateFormatKeyword(std::u16string& valueText, bool& decoded, uint32_t typeFlag,
                             const LJSONSchemaWalkContext& context,
                             LJSONSchemaSubSchemaResult& result, LJSONSchemaValidationRun& run);

  // Proposes one fix of `fixType` for `instance` into the run's fix list.
  void AddFixOperation(int32_t fixType, const LJSONNode* instance,
                       const LJSONSchemaWalkContext& context, const std::u16string& propertyName,
                       LJSONSchemaValidationRun& run);

  // The JSON text of a value that `schemaNode` accepts, built from the end of
  // its chain of references: a placeholder, or a sample when the run's fix
  // list asks for samples.
  void BuildSampleValueText(LJSONSchemaNode* schemaNode, std::u16string& text,
                            LJSONSchemaValidationRun& run);
  // The node a chain of "$ref"s from `schemaNode` ends at: the node itself
  // without a resolvable "$ref", the last node reached when a target cannot
  // be found, or the first target reached twice.
  LJSONSchemaNode* ResolveReferenceChain(LJSONSchemaNode* schemaNode,
                                         LJSONSchemaValidationRun& run);
  bool BuildTypedSampleText(const LJSONSchemaNode* schemaNode, std::u16string& text,
                            const LJSONSchemaWalkContext& context,
                            const LValidationFixList& fixList, LSampleRandom& random);

private:
  friend class LJSONSchemaStreamingValidation;
  struct NodeEntry;
  // What MakeSubSchemaResult sets but the message, into a result in place,
  // and what AddSubSchemaResult does once the result is the last of `list`.
  void FillSubSchemaResult(LJSONSchemaSubSchemaResult& result, bool valid,
                           const LJSONNode* instance, const LJSONSchemaNode* schema,
                           const std::u16string& keyword, const std::u16string& pathText) const;
  void NoteAddedResult(LJSONSchemaSubSchemaResultList& list);
  // Whether the branch being evaluated already failed (see
  // LJSONSchemaValidationRun::branchList): what is left of it changes
  // nothing.
  static bool IsBranchDecided(LJSONSchemaValidationRun& run) {
    const LJSONSchemaSubSchemaResultList* list = run.branchList;
    if (!list) return false;
    for (; run.branchSeen < list->size(); ++run.branchSeen)
      if (!(*list)[run.branchSeen].valid) return true;
    return false;
  }
  // The type of an instance value as DetectNodeType gives it, worked out once
  // per node evaluation for the type check and the scalar keywords.
  struct Detection {
    uint32_t type = 0;
    int64_t whole = 0;
    bool wholeSet = false;
  };
  // Whether a value of the `detected` type meets "type" as `typeSet` holds
  // it (an integer is a number too).
  static bool DetectedTypeFits(uint32_t detected, uint32_t typeSet);
  bool CheckDetectedType(const LJSONNode* instance, uint32_t detected, const LJSONNode* parent,
                         const LJSONSchemaWalkContext& context, LJSONSchemaSubSchemaResult& result,
                         bool fixGeneration, LJSONSchemaValidationRun& run);
  bool ValidateDetectedScalar(const LJSONNode* value, const Detection& detection,
                              const LJSONSchemaWalkContext& context,
                              LJSONSchemaSubSchemaResult& result, LJSONSchemaValidationRun& run);
  void EnterNode(LJSONSchemaNode* schema, const LJSONNode* instance, LJSONSchemaValidationRun& run,
                 LJSONSchemaNodePlan*& plan);
  // The node's plan in `run`, made (with its walk context) at the first call.
  LJSONSchemaNodePlan& PlanOf(LJSONSchemaNode* schema, LJSONSchemaValidationRun& run);
  // The pattern list of a plan whose node has "patternProperties".
  const std::vector<LJSONSchemaNodePlan::Pattern>& PatternsOf(LJSONSchemaNodePlan& plan,
                                                              LJSONSchemaValidationRun& run);
  void LeaveNode(LJSONSchemaNode* schema);
  void WriteHistoryRecord(const LJSONNode* instance);
  void EvaluateKeywords(const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* schema,
                        LJSONSchemaNodePlan& plan, LJSONSchemaValidationRun& run,
                        LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  // What the schema's "$ref" leads to, resolved once per run; the tree walk
  // and streaming runs share it. A null target comes with the finding's text.
  const LJSONSchemaValidationRun::ReferenceOutcome& ReferenceTargetOf(
      LJSONSchemaNode* schema, LJSONSchemaValidationRun& run);
  void ValidateReference(const LJSONNode* instance, const LJSONNode* parent,
                         LJSONSchemaNode* schema, LJSONSchemaValidationRun& run,
                         LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateDynamicReference(const LJSONNode* instance, const LJSONNode* parent,
                                LJSONSchemaNode* schema, LJSONSchemaValidationRun& run,
                                LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  // Reports a reference that leads nowhere into `output`, and as an error of
  // the run too where its failure may be hidden.
  void ReportUnresolvedReference(const std::u16string& failure, const LJSONNode* instance,
                                 const LJSONSchemaNode* schema, const std::u16string& keyword,
                                 LJSONSchemaSubSchemaResultList& output);
  // What the schema's "$recursiveRef" or "$dynamicRef" leads to from the
  // dynamic scope of the validation path (the schema being its innermost
  // entry); null with the finding's text, or with none when the schema holds
  // no reference keyword of the run's draft.
  LJSONSchemaNode* DynamicReferenceTargetOf(LJSONSchemaNode* schema, LJSONSchemaValidationRun& run,
                                            std::u16string& failure);
  // A streaming run lends the tree walk the schemas open around a value, so
  // that the dynamic scope of what the walk checks there is that of the
  // whole document: EnterOuterScope appends one schema (outermost first),
  // LeaveOuterScope empties the path again.
  void EnterOuterScope(LJSONSchemaNode* schema, LJSONSchemaValidationRun& run);
  void LeaveOuterScope();
  void ValidateCombinators(const LJSONNode* instance, const LJSONNode* parent,
                           const LJSONSchemaNodePlan& plan, LJSONSchemaValidationRun& run,
                           LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateValueKeywords(const LJSONNode* instance, const LJSONNode* parent,
                             LJSONSchemaNode* schema, LJSONSchemaNodePlan& plan,
                             const Detection& detection, LJSONSchemaValidationRun& run,
                             LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateObjectKeywords(const LJSONNode* object, const LJSONNode* parent,
                              LJSONSchemaNode* schema, LJSONSchemaNodePlan& plan,
                              const LJSONSchemaWalkContext& context, LJSONSchemaValidationRun& run,
                              LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void ValidateArrayKeywords(const LJSONNode* array, LJSONSchemaNode* schema,
                             const LJSONSchemaNodePlan& plan, const LJSONSchemaWalkContext& context,
                             LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output,
                             bool fixGeneration);
  // Checks a member or item against `schema` into `output`, recording it as
  // evaluated for `group` when it passes.
  void ValidateChild(const LJSONNode* container, const LJSONNode* child, LJSONSchemaNode* schema,
                     int32_t group, LJSONSchemaValidationRun& run,
                     LJSONSchemaSubSchemaResultList& output, bool fixGeneration);
  void RefreshDynamicAnchors(LJSONSchemaValidationRun& run);
  // Whether the evaluation of `schema` into a list of its own may stop at
  // its first failure (LJSONSchemaValidationRun::branchList): only the
  // first failure is read, and neither evaluations, fixes nor history are
  // asked for.
  bool MayStopAtFirstFailure(LJSONSchemaNode* schema, LJSONSchemaValidationRun& run,
                             bool fixGeneration);
  bool IsClosedSchema(LJSONSchemaNode* schema, LJSONSchemaValidationRun& run);
  // Hands the top-level results made so far to the tree findings target.
  void PassTreeFindings();

  LJSONSchemaNode* rootSchema = nullptr;  // not owned
  int32_t draft = 0;
  uint32_t optionFlags = 0;
  const LJSONSchemaPoolLookupInterface* schemaPool = nullptr;  // lent
  LJSONSchemaSubSchemaResult lastResult;
  LJSONSchemaSubSchemaResultList extraResults;
  // One entry per schema node being evaluated, outermost first: what the
  // walk itself reads of each (evaluation records, the step of a result).
  struct PathStep {
    LJSONSchemaNode* schemaNode = nullptr;  // not owned
    int64_t stepNumber = 0;
    int32_t draft = 5;
    uint32_t typeSet = 1;
    bool recursiveAnchor = false;
    bool hasUnevaluatedProperties = false;
    bool hasUnevaluatedItems = false;
  };
  std::vector<PathStep> walkSteps;
  // The same path as walk contexts, for reference resolution and the
  // debugger. In history mode every entry is the full context, pushed as it
  // is entered; otherwise the entries carry what reference resolution reads
  // (schema node, step, anchors) and are made from walkSteps only when
  // something reads the path (ScopePath), since most node evaluations never
  // do. It is never longer than walkSteps: leaving a node drops its entry.
  mutable LJSONSchemaWalkStack validationPath;
  // validationPath with an entry for every step of walkSteps.
  const LJSONSchemaWalkStack& ScopePath() const;
  void ClearValidationPath() {
    walkSteps.clear();
    validationPath.clear();
  }
  std::vector<int64_t> pathStartTicks;  // history mode: start tick of each path entry
  LJSONSchemaReferenceSets registry;
  LEvaluatedMap evaluatedMap;
  // How many entries of the validation path ask for evaluations.
  int32_t recordingScopes = 0;
  // Combinator branch groups being evaluated (DefersPointers).
  int32_t branchScopes = 0;
  // Keywords being evaluated whose failures may not reach the findings
  // ("not", "if", the branches of "anyOf" and "oneOf", "contains"): a
  // reference that cannot be resolved there is also an error of the run.
  int32_t hidingScopes = 0;
  std::set<const LJSONSchemaNode*> unresolvedReported;
  // Notes the failure of a reference that leads nowhere among the extra
  // results, once per reference, when it is made where it may be hidden;
  // into `unresolvedNotes` instead while a streaming run lends it.
  void NoteUnresolvedReference(const LJSONSchemaUnresolvedNote& note);
  // A streaming run's tree walks note here: the run keeps the notes of the
  // branches the tree walk takes.
  std::vector<LJSONSchemaUnresolvedNote>* unresolvedNotes = nullptr;
  std::multimap<std::u16string, LJSONSchemaHistoryRecord> historyMap;
  LJSONSchemaValidatorHistoryNotify* notifySink = nullptr;      // lent
  LJSONSchemaEvaluationRecorder* evaluationRecorder = nullptr;  // lent
  LSampleRandom* randomSource = nullptr;                        // lent
  std::vector<std::pair<std::u16string, LJSONSchemaHistoryRecord>> historySteps;
  std::atomic<bool> stopFlag{false};
  bool evaluationBoundPassed = false;
  // Results and text the run's findings copied from the branches below them:
  // counted with the node evaluations, as composing the findings of a
  // fanned-out schema costs as much as evaluating it.
  uint64_t findingWork = 0;
  uint64_t evaluationBase = kMaxEvaluationsBase;
  uint64_t evaluationsPerValue = kMaxEvaluationsPerValue;
  size_t streamingCopyBound = kStreamingCopyBytes;
  // The state of streaming runs, made by the first one.
  std::shared_ptr<LJSONSchemaStreamingValidation> streaming;
  // What KeepSchemaWork keeps: the run of the last Validate, the documents
  // its references loaded, and what it was made for.
  bool keepSchemaWork = false;
  std::unique_ptr<LJSONSchemaValidationRun> keptRun;
  LJSONSchemaLoadedDocuments keptDocuments;
  const LJSONSchemaNode* keptRoot = nullptr;
  const LDocumentLoader* keptLoader = nullptr;
  int32_t keptDraft = 0;
  // Walk contexts hold the display texts only in history mode or for a
  // recorder.
  bool keptHistory = false;
  // Lent: takes the findings of tree runs as they are made.
  LJSONSchemaStreamingFindingsTarget* treeFindingsTarget = nullptr;
  // The results list of the running tree walk's top level while a target
  // takes its findings; they are final once made there.
  LJSONSchemaSubSchemaResultList* treeResults = nullptr;
};
