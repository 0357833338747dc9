// The validator object: set-up, the run of a tree validation, the bookkeeping
// around every node evaluation (steps, walk contexts, validation path,
// history) and the result operations every keyword check reports through.

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/validator/DraftAdoptingLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SchemaRegexCache.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "platform/LargeStackRunner.h"

namespace {

// Room for kMaxEvaluationDepth nested evaluations, also with the sanitizers'
// larger frames; only the pages the walk touches are ever mapped.
constexpr size_t kValidationStackBytes = size_t{512} << 20;

// Reads the steady clock, so differences between two ticks do not jump when the system time is
// set. The value itself is no time of day; WriteHistoryRecord uses it for differences and start
// marks.
int64_t TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What reference resolution and evaluation recording read from a validation
// path entry; the rest of a context stays in the run's cache.
template <typename Entry, typename Source>
void FillPathEntry(Entry& entry, const Source& source) {
  // Used in two directions: EnterNode and EnterOuterScope copy a cached context into walkSteps,
  // and ScopePath copies a walkSteps entry into validationPath. A field that path readers come to
  // need must be added here and to the entry type, or ScopePath will hand it out with its default
  // value.
  entry.draft = source.draft;
  entry.typeSet = source.typeSet;
  entry.schemaNode = source.schemaNode;
  entry.stepNumber = source.stepNumber;
  entry.recursiveAnchor = source.recursiveAnchor;
  entry.hasUnevaluatedProperties = source.hasUnevaluatedProperties;
  entry.hasUnevaluatedItems = source.hasUnevaluatedItems;
}

// True for a schema with either unevaluated flag set. EnterNode and LeaveNode must both decide by
// this test on the same flags, or recordingScopes drifts away from the number of such scopes open
// on the path.
template <typename Entry>
bool AsksForEvaluations(const Entry& entry) {
  return entry.hasUnevaluatedProperties || entry.hasUnevaluatedItems;
}

// Characters of a finding's text that count as much as one node evaluation.
constexpr size_t kTextPerFindingWork = 64;

// Results in `list` and below them.
uint64_t CountResults(const LJSONSchemaSubSchemaResultList& list) {
  // Two results of which one has three nested results count as 2 + 3 = 5. ReportFinding charges
  // this number as work, because it copies the whole nested list.
  uint64_t count = list.size();
  for (const LJSONSchemaSubSchemaResult& result : list) count += CountResults(result.nested);
  return count;
}

// Values in the tree below `document` (members and items at every level).
uint64_t CountInstanceValues(const LJSONNode* document) {
  uint64_t count = 0;
  // An explicit stack takes the place of recursion, so a deeply nested document costs heap and not
  // call stack. The start node is counted too, and it must not be null.
  std::vector<const LJSONNode*> open{document};
  while (!open.empty()) {
    const LJSONNode* node = open.back();
    open.pop_back();
    ++count;
    for (size_t i = 0; i < node->GetChildCount(); ++i) open.push_back(node->GetChild(i));
  }
  return count;
}

// Whether a memo entry's outcome is small enough to keep for reuse: a few
// results without nested ones.
bool IsSpareOutcome(const LJSONSchemaSubSchemaResultList& output) {
  // The size is tested first, so a long list is turned down without looking at its results. An
  // empty list qualifies.
  if (output.size() > LJSONSchemaValidationRun::kSpareMemoResults) return false;
  for (const LJSONSchemaSubSchemaResult& result : output)
    if (!result.nested.empty()) return false;
  return true;
}

}  // namespace

// Loads through the inner loader and then, for drafts up to 07, writes the adopted draft into a
// document that does not name one, so that it is read under the same draft as the schema that
// refers to it. A failed load is passed on as it is.
bool LJSONSchemaDraftAdoptingLoader::LoadDocument(std::u16string_view location,
                                                  std::u16string& text, std::u16string& error,
                                                  bool openDocumentsOnly, int sizeLimitMB) {
  if (!inner->LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB)) return false;
  static const char16_t* const kURIs[] = {u"http://json-schema.org/draft-04/schema#",
                                          u"http://json-schema.org/draft-06/schema#",
                                          u"http://json-schema.org/draft-07/schema#"};
  // The draft number is the index into kURIs, so the order of that array must follow the draft
  // constants; this range check has to stay in front of the lookup. The search is textual: a
  // quoted $schema at any depth leaves the text as loaded.
  if (draft < 0 || draft > kSchemaDraft07 || text.find(u"\"$schema\"") != std::u16string::npos)
    return true;
  // Skips white space and a byte order mark. A document that does not start with a brace, such as
  // the boolean schema true, has no place for a member and stays unchanged.
  size_t open = text.find_first_not_of(u" \t\r\n\xFEFF");
  if (open == std::u16string::npos || text[open] != u'{') return true;
  size_t next = text.find_first_not_of(u" \t\r\n", open + 1);
  std::u16string member = u"\"$schema\": \"" + std::u16string(kURIs[draft]) + u"\"";
  // The comma depends on what follows the brace: {} becomes an object with the one new member and
  // no comma, while {"type": "object"} needs a comma before "type". The inserted text has no line
  // break, so line numbers in the loaded document stay the same.
  if (next != std::u16string::npos && text[next] != u'}') member += u",";
  text.insert(open + 1, member);
  return true;
}

// The generator is seeded with the wall clock in whole seconds, so two runs made within the same
// second start from the same seed. ValidateDocument replaces it when the validator has a
// randomSource.
LJSONSchemaValidationRun::LJSONSchemaValidationRun()
    : regexCache(std::make_unique<LSchemaRegexCache>()),
      clockRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count())) {}
// Defined here because destroying the unique_ptr member needs the complete type of
// LSchemaRegexCache.
LJSONSchemaValidationRun::~LJSONSchemaValidationRun() = default;

// Prepares a kept run for its next instance. What belongs to one instance is reset; plans, walk
// contexts, schema places and the dynamic anchor index belong to the schema and stay. A new
// per-instance field must be reset here, or its value leaks from one document into the next.
void LJSONSchemaValidationRun::BeginInstance() {
  stepCounter = 0;
  fixList = nullptr;
  activeReferences.clear();
  depth = 0;
  depthReported = false;
  evaluationLimit = kMaxEvaluationsBase;
  uncountedDocument = nullptr;
  // Custom formats are read as they stand when a run meets its first one;
  // compiled expressions stay, keyed by their text.
  customFormats.reset();
  // Drops a randomSource that an earlier call may have put in; ValidateDocument sets it again
  // after this call if there still is one.
  random = &clockRandom;
  scratchText.clear();
  longStringCodePoints = -1;
  // Moves map nodes to the spare list so that the next instance can fill its memo without
  // allocating them anew. A node whose outcome is too large is freed at the end of its turn. The
  // loop ends when the spare list is full, and clear() drops what is left.
  while (!memo.empty() && spareMemo.size() < kSpareMemoEntries) {
    MemoMap::node_type node = memo.extract(memo.begin());
    if (IsSpareOutcome(node.mapped().output)) spareMemo.push_back(std::move(node));
  }
  memo.clear();
  branchList = nullptr;
  branchSeen = 0;
  contextDependence = 0;
  deepest = 0;
}

// Finds the entry for a key or makes one, preferably from a spare node.
LJSONSchemaValidationRun::MemoEntry& LJSONSchemaValidationRun::MemoEntryOf(const MemoKey& key) {
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  if (spareMemo.empty()) return memo[key];
  MemoMap::node_type node = std::move(spareMemo.back());
  spareMemo.pop_back();
  // The key of an extracted node may be changed, which is not possible inside the map. The mapped
  // value is still the one from the node's earlier use, so a caller must not take it for a fresh
  // entry. The insert cannot meet a duplicate, since the lookup above found none.
  node.key() = key;
  return memo.insert(std::move(node)).position->second;
}

const LJSONSchemaValidationRun::SchemaPlace& LJSONSchemaValidationRun::PlaceOf(
    const LJSONSchemaNode* schema) {
  // One lookup serves both cases: try_emplace either finds the place or adds an empty one, which
  // is then filled. The pointer and document path are thus built once per schema node for the life
  // of the run.
  auto [it, made] = schemaPlaces.try_emplace(schema);
  if (made) {
    schema->BuildSchemaPointer(it->second.pointer);
    it->second.document = schema->GetRootSchemaPath();
  }
  return it->second;
}

LJSONSchemaValidatorDraft4::LJSONSchemaValidatorDraft4() = default;
LJSONSchemaValidatorDraft4::~LJSONSchemaValidatorDraft4() = default;

// Installs a schema and drops the path, history and notes of the earlier one. The kept run is not
// touched here; Validate notices the new root by comparing it with keptRoot.
void LJSONSchemaValidatorDraft4::SetRootSchema(LJSONSchemaNode* root, int32_t draftNumber,
                                               const LJSONSchemaReferenceSets& referenceSets) {
  rootSchema = root;
  registry = referenceSets;
  extraResults.clear();
  ClearValidationPath();
  pathStartTicks.clear();
  recordingScopes = 0;
  historyMap.clear();
  historySteps.clear();
  if (draftNumber == kSchemaDraftUnknown) {
    // With an unknown draft number the draft comes from the schema's single child. If there is no
    // root, or not exactly one child, the validator keeps the draft it had.
    if (root && root->GetChildCount() == 1) draft = root->GetChildren()[0]->GetDraft();
  } else {
    draft = draftNumber;
  }
}

// Switching on sets just the flag; the run itself is made by the next validation. Switching off
// releases the run before the documents, because the run holds pointers to their nodes.
void LJSONSchemaValidatorDraft4::KeepSchemaWork(bool keep) {
  keepSchemaWork = keep;
  if (keep) return;
  keptRun.reset();
  keptDocuments.clear();
  keptRoot = nullptr;
}

void LJSONSchemaValidatorDraft4::Validate(LJSONNode* document, LDocumentLoader* loader,
                                          LJSONSchemaSubSchemaResultList& results,
                                          bool fixGeneration, LValidationFixList& fixList) {
  if (!keepSchemaWork) {
    // These documents live for this one call. They are declared outside ValidateDocument, so they
    // outlive the fresh run made there.
    LJSONSchemaLoadedDocuments loadedDocuments;
    ValidateDocument(document, loader, results, fixGeneration, fixList, loadedDocuments);
    return;
  }
  // The kept run holds nodes of the kept documents: both go together.
  const bool history = (optionFlags & kValidatorOptionHistory) != 0 || evaluationRecorder;
  // Kept work is reused only while everything it was built from is the same. The history flag
  // belongs to the key because PlanOf passes it to FillSchemaKeywordContext: contexts filled under
  // one setting do not serve the other.
  if (!keptRun || keptRoot != rootSchema || keptLoader != loader || keptDraft != draft ||
      keptHistory != history) {
    keptRun.reset();
    keptDocuments.clear();
    keptRoot = rootSchema;
    keptLoader = loader;
    keptDraft = draft;
    keptHistory = history;
  }
  ValidateDocument(document, loader, results, fixGeneration, fixList, keptDocuments);
}

void LJSONSchemaValidatorDraft4::ValidateDocument(LJSONNode* document, LDocumentLoader* loader,
                                                  LJSONSchemaSubSchemaResultList& results,
                                                  bool fixGeneration, LValidationFixList& fixList,
                                                  LJSONSchemaLoadedDocuments& loadedDocuments) {
  // Input of the wrong shape returns without a finding and before any reset, so the state of the
  // previous validation still stands afterwards. A document may be empty, but it may not have more
  // than one root value.
  if (!rootSchema || !document || document->kind != kJSONNodeKindDocument ||
      document->GetChildCount() > 1 || rootSchema->GetKeywordGroup() != kSchemaGroupNone ||
      rootSchema->GetChildCount() != 1)
    return;
  ClearValidationPath();
  pathStartTicks.clear();
  recordingScopes = 0;
  extraResults.clear();
  historyMap.clear();
  historySteps.clear();
  // Entries are keyed by node identity: a new tree must not meet the nodes of
  // an earlier one that happen to live at the same addresses.
  evaluatedMap.clear();
  // Cleared before the walk, since ValidateNode returns at once while a stop is requested: the
  // stop of an earlier run would otherwise end this one at its first node.
  stopFlag.store(false);
  evaluationBoundPassed = false;
  findingWork = 0;
  hidingScopes = 0;
  unresolvedReported.clear();

  std::unique_ptr<LJSONSchemaValidationRun> freshRun;
  // The kept run may be used only together with the kept documents, hence the comparison of
  // addresses and not just of the flag.
  if (keepSchemaWork && &loadedDocuments == &keptDocuments) {
    if (!keptRun) keptRun = std::make_unique<LJSONSchemaValidationRun>();
    keptRun->BeginInstance();
  } else {
    freshRun = std::make_unique<LJSONSchemaValidationRun>();
  }
  LJSONSchemaValidationRun& run = freshRun ? *freshRun : *keptRun;
  // Counting every value is a pass over the whole tree: it is made only if
  // the walk comes that far. Until then the document, its root and the
  // root's members or items stand for the count.
  const LJSONNode* top = document->GetChild(0);
  // A root object with three members gives evaluationBase + evaluationsPerValue * 5: the document,
  // the root and its three members. An empty document counts as 1.
  run.evaluationLimit = evaluationBase + evaluationsPerValue * (top ? 2 + top->GetChildCount() : 1);
  run.uncountedDocument = document;
  LJSONSchemaDraftAdoptingLoader adopting(loader, draft);
  // The wrapper lives on this call's stack, while a kept run lives on. The loader must therefore
  // be set for every validation and not be used between them. Without a loader the run gets null,
  // not a wrapper around null.
  run.loader = loader && draft <= kSchemaDraft07 ? &adopting : loader;
  run.loadedDocuments = &loadedDocuments;
  run.fixList = &fixList;
  if (randomSource) run.random = randomSource;
  // Fix proposals, the history and a recorder see every evaluation as it
  // happens.
  run.memoise = !fixGeneration && !evaluationRecorder &&
                (optionFlags & (kValidatorOptionHistory | kValidatorOptionReportUnevaluated)) == 0;
  // The walk recurses once per nesting level and reference hop: it runs on a
  // thread whose stack holds the deepest walk the depth bound lets through
  // (one such thread, reused, for each thread that validates).
  // A failed allocation on the worker is handed over to this thread, whose
  // caller can report it; left on the worker it would end the process.
  std::exception_ptr failure;
  auto walk = [&] {
    try {
      ValidateNode(document->GetChild(0), document, rootSchema->GetChildren()[0], run, results,
                   fixGeneration);
    } catch (const std::bad_alloc&) {
      failure = std::current_exception();
    }
  };
  treeResults = treeFindingsTarget ? &results : nullptr;
  // If the large stack is not to be had, the walk runs on the calling thread's own stack. Either
  // way it has ended before the next line, so the locals captured by reference are still alive.
  if (!platform::RunOnLargeStack(walk, kValidationStackBytes)) walk();
  ClearValidationPath();
  recordingScopes = 0;
  // The path is already cleared at this point, so the validator can be used again after the
  // exception. Findings not yet handed to the target are left in the results list.
  if (failure) {
    treeResults = nullptr;
    std::rethrow_exception(failure);
  }
  PassTreeFindings();
  treeResults = nullptr;
}

// Hands the findings collected so far to the target and empties the list, so that no finding is
// delivered twice and the list does not grow over a long walk. Without a target, treeResults is
// null and this does nothing.
void LJSONSchemaValidatorDraft4::PassTreeFindings() {
  if (!treeResults || !treeFindingsTarget || treeResults->empty()) return;
  treeFindingsTarget->TakeStreamFindings(*treeResults);
  treeResults->clear();
}

void LJSONSchemaValidatorDraft4::ValidateNode(const LJSONNode* instance, const LJSONNode* parent,
                                              LJSONSchemaNode* schema,
                                              LJSONSchemaValidationRun& run,
                                              LJSONSchemaSubSchemaResultList& output,
                                              bool fixGeneration) {
  // Returning here adds no result. An empty output therefore does not by itself show that the
  // instance was checked against the schema.
  if (IsStopRequested() || !schema || IsBranchDecided(run)) return;
  if (run.depth >= kMaxEvaluationDepth) {
    // The flag holds the message to one per instance, although several open levels may run into
    // the bound before the stop takes effect.
    if (!run.depthReported) {
      run.depthReported = true;
      ReportFinding(false, kSubSchemaMessageError,
                    FormatText(u"Validation stopped: the schema is applied more than %d levels "
                               u"deep (a reference cycle or a too deeply nested document).",
                               kMaxEvaluationDepth),
                    instance, schema, nullptr, output);
    }
    RequestStop();
    return;
  }
  // Comes before the depth is raised: a refused evaluation returns here without the guard below,
  // so nothing may need undoing yet.
  if (!CountEvaluation(run, schema)) return;
  ++run.depth;
  if (run.depth > run.deepest) run.deepest = run.depth;

  LJSONSchemaNodePlan* plan = nullptr;
  // Sets plan, which is then not null. The guard is created after this call, since it takes back
  // the path entry that is pushed here.
  EnterNode(schema, instance, run, plan);
  // Left also when a failed allocation unwinds the walk: the path must not
  // keep entries of a run that is over.
  struct Leave {
    LJSONSchemaValidatorDraft4& validator;
    LJSONSchemaNode* schema;
    LJSONSchemaValidationRun& run;
    ~Leave() {
      validator.LeaveNode(schema);
      --run.depth;
    }
  } leave{*this, schema, run};
  EvaluateKeywords(instance, parent, schema, *plan, run, output, fixGeneration);
}

bool LJSONSchemaValidatorDraft4::CountEvaluation(LJSONSchemaValidationRun& run,
                                                 const LJSONSchemaNode* schema) {
  // The first limit is a cheap estimate. When it is reached, the whole tree is counted once and
  // the limit is set anew; clearing uncountedDocument prevents a second count. If evaluationBase
  // were 1000 and evaluationsPerValue 10, a root with three members would start at 1050, and a
  // tree of 305 values would raise that to 4050.
  if (run.stepCounter + findingWork >= run.evaluationLimit && run.uncountedDocument) {
    run.evaluationLimit =
        evaluationBase + evaluationsPerValue * CountInstanceValues(run.uncountedDocument);
    run.uncountedDocument = nullptr;
  }
  // Tested again because the full count may have raised the limit. Work spent on findings counts
  // like evaluations, so a schema that makes few steps but copies large results is bounded too.
  if (run.stepCounter + findingWork >= run.evaluationLimit) {
    if (!evaluationBoundPassed) {
      evaluationBoundPassed = true;
      // Goes to extraResults, the validator's own list, and not to the output of whatever branch
      // happens to be under evaluation. It names no instance, since the bound concerns the run as
      // a whole.
      ReportFinding(
          false, kSubSchemaMessageError,
          FormatText(u"Validation stopped: the schema was applied %d times, the bound for "
                     u"this instance (its references fan out, so the work grows "
                     u"exponentially); the instance is not valid.",
                     static_cast<long long>(run.evaluationLimit)),
          nullptr, schema, nullptr, extraResults);
    }
    RequestStop();
    return false;
  }
  ++run.stepCounter;
  return true;
}

// Looks in three places, from cheap to costly: the slot for recently used plans, the map of plans,
// and then the schema node itself, from which the plan is built once per run.
LJSONSchemaNodePlan& LJSONSchemaValidatorDraft4::PlanOf(LJSONSchemaNode* schema,
                                                        LJSONSchemaValidationRun& run) {
  // The slot is picked from the node's address, without the low four bits that aligned allocations
  // mostly share. With 64 slots, address 0x1230 gives 291 % 64 = 35. Two schemas may share a slot,
  // so the stored schema is compared before use. The slot points into run.plans, whose elements
  // must not move when others are added.
  LJSONSchemaValidationRun::RecentPlan& recent =
      run.recentPlans[(reinterpret_cast<uintptr_t>(schema) >> 4) % run.recentPlans.size()];
  if (recent.schema == schema) return *recent.plan;
  auto planned = run.plans.find(schema);
  if (planned != run.plans.end()) {
    recent = {schema, &planned->second};
    return planned->second;
  }
  auto it = run.walkContexts.find(schema);
  if (it == run.walkContexts.end()) {
    it = run.walkContexts.emplace(schema, LJSONSchemaWalkContext()).first;
    // The context is filled from the path as it stands before this schema is pushed, because
    // EnterNode asks for the plan first. It is then reused wherever the schema is met again in
    // this run.
    FillSchemaKeywordContext(schema, it->second, ScopePath(),
                             (optionFlags & kValidatorOptionHistory) != 0 || evaluationRecorder);
  }
  LJSONSchemaNodePlan plan;
  plan.context = &it->second;
  static_assert(kSchemaGroupLast < LJSONSchemaNodePlan::kGroupSlots);
  for (LJSONSchemaNode* child : schema->GetChildren()) {
    const int32_t group = child->GetKeywordGroup();
    plan.groups |= 1u << group;
    // The first child of a group takes the slot; later ones of the same group show only in the
    // groups bits.
    if (group >= 0 && group <= kSchemaGroupLast && !plan.groupNodes[group])
      plan.groupNodes[group] = child;
  }
  // Keywords are sorted, and those that start with "$" come first.
  for (const auto& [name, value] : schema->GetKeywords()) {
    if (name.empty() || name[0] != u'$') break;
    if (name == u"$ref") plan.hasRef = true;
    if (name == u"$recursiveRef" || name == u"$dynamicRef") plan.hasDynamicRef = true;
  }
  // Properties are keyed by their decoded names, so a name written with escapes in the schema
  // matches the same name written plainly. If two names decode to the same text, emplace keeps the
  // first.
  if (const LJSONSchemaNode* properties = plan.Group(kSchemaGroupProperties))
    for (LJSONSchemaNode* child : properties->GetChildren())
      plan.properties.emplace(DecodeJSONStringText(child->GetName()), child);
  LJSONSchemaNodePlan& made = run.plans.emplace(schema, std::move(plan)).first->second;
  recent = {schema, &made};
  return made;
}

// Pushes the schema onto the path and tells the observers. LeaveNode is its counterpart, and the
// two must stay paired, since several parallel stacks grow here.
void LJSONSchemaValidatorDraft4::EnterNode(LJSONSchemaNode* schema, const LJSONNode* instance,
                                           LJSONSchemaValidationRun& run,
                                           LJSONSchemaNodePlan*& plan) {
  const bool history = (optionFlags & kValidatorOptionHistory) != 0;
  plan = &PlanOf(schema, run);
  LJSONSchemaWalkContext& cached = *plan->context;
  // Counts evaluations whose outcome depends on more than schema and instance: dynamic references
  // look at the path, and unevaluated keywords at what was recorded. The counter only rises during
  // a walk; LeaveNode does not take it back.
  if (plan->hasDynamicRef || AsksForEvaluations(cached)) ++run.contextDependence;
  // Must come before the copy into walkSteps. The cached context is shared by every visit to this
  // schema, so a recursive visit overwrites its number, while the path entries keep the number of
  // their own visit.
  cached.stepNumber = static_cast<int64_t>(run.stepCounter);
  FillPathEntry(walkSteps.emplace_back(), cached);
  // With history on, the full context is pushed at once, because the record written below copies
  // it. Otherwise validationPath lags behind and ScopePath fills it on demand.
  if (history) validationPath.push_back(cached);
  if (AsksForEvaluations(cached)) ++recordingScopes;
  if (history) {
    // The tick is pushed first, since WriteHistoryRecord reads the last one.
    pathStartTicks.push_back(TickCount());
    WriteHistoryRecord(instance);
  }
  if (evaluationRecorder && instance) evaluationRecorder->OnEvaluation(instance, cached);
  if (notifySink) notifySink->OnValidatorProgress();
}

void LJSONSchemaValidatorDraft4::LeaveNode(LJSONSchemaNode*) {
  if (walkSteps.empty()) return;
  // Has to read the entry before it is popped.
  if (AsksForEvaluations(walkSteps.back())) --recordingScopes;
  walkSteps.pop_back();
  // validationPath may be shorter than walkSteps, so it loses an entry only if it reached this
  // level. With five steps and three path entries, four steps remain and the three entries stay
  // valid; with five entries, the last one goes.
  if (validationPath.size() > walkSteps.size()) validationPath.pop_back();
  if (pathStartTicks.size() > walkSteps.size()) pathStartTicks.pop_back();
}

// Adds a schema to the path without evaluating it: no step is counted, the depth stays and no
// observer is told. References resolved later then see it as an enclosing scope.
void LJSONSchemaValidatorDraft4::EnterOuterScope(LJSONSchemaNode* schema,
                                                 LJSONSchemaValidationRun& run) {
  LJSONSchemaWalkContext& cached = *PlanOf(schema, run).context;
  FillPathEntry(walkSteps.emplace_back(), cached);
  if (AsksForEvaluations(cached)) ++recordingScopes;
}

// Clears the path as a whole and not one entry, so a single call undoes any number of
// EnterOuterScope calls.
void LJSONSchemaValidatorDraft4::LeaveOuterScope() {
  ClearValidationPath();
  recordingScopes = 0;
}

const LJSONSchemaWalkStack& LJSONSchemaValidatorDraft4::ScopePath() const {
  // Appends just the entries that are not there yet. Those already present are right, because
  // LeaveNode shortens both stacks together. The entries added carry only the fields of
  // FillPathEntry, and the reference describes the path until the next enter or leave.
  for (size_t i = validationPath.size(); i < walkSteps.size(); ++i)
    FillPathEntry(validationPath.emplace_back(), walkSteps[i]);
  return validationPath;
}

void LJSONSchemaValidatorDraft4::WriteHistoryRecord(const LJSONNode* instance) {
  std::u16string pointer;
  if (instance) BuildJSONPointer(instance, pointer);
  LJSONSchemaHistoryRecord record;
  if (!validationPath.empty()) {
    const LJSONSchemaWalkContext& innermost = validationPath.back();
    record.context = innermost;
    const int64_t start = pathStartTicks.back();
    if (historyMap.empty()) {
      record.startTick = pathStartTicks.front();
      record.elapsedTicks = start - record.startTick;
    } else {
      record.startTick = start;
      record.elapsedTicks = start - std::prev(historyMap.end())->second.startTick;
    }
  }
  // The record enters the map before its path pointers are built, so they are carried by
  // historySteps alone.
  historyMap.emplace(pointer, record);
  // Only the newest step keeps its path pointers. Keeping them for every step would cost memory in
  // proportion to steps times depth.
  if (!historySteps.empty()) historySteps.back().second.pathPointers.clear();
  for (const LJSONSchemaWalkContext& entry : validationPath) {
    std::u16string schemaPointer;
    if (entry.schemaNode) entry.schemaNode->BuildSchemaPointer(schemaPointer);
    record.pathPointers.push_back(schemaPointer);
  }
  historySteps.emplace_back(pointer, std::move(record));
  if (notifySink) notifySink->OnValidatorStep();
}

void LJSONSchemaValidatorDraft4::RefreshDynamicAnchors(LJSONSchemaValidationRun& run) {
  const size_t documents = run.loadedDocuments ? run.loadedDocuments->size() : 0;
  // The number of loaded documents tells whether the index is current. When a reference brings in
  // a third document, 2 no longer equals 3 and the index is rebuilt from the registry and all
  // loaded documents. Replacing a document without changing the count would go unnoticed.
  if (run.indexedDocuments == documents) return;
  run.indexedDocuments = documents;
  run.dynamicAnchors.clear();
  AddDynamicAnchorsToIndex(registry, run.dynamicAnchors);
  if (run.loadedDocuments)
    for (const auto& [identity, document] : *run.loadedDocuments)
      AddDynamicAnchorsToIndex(document.sets, run.dynamicAnchors);
}

// Variant for callers that need just the texts. The scope list is local, so its strings can be
// moved out.
void LJSONSchemaValidatorDraft4::ResolveDynamicRefAtTop(std::vector<std::u16string>& candidates,
                                                        LJSONSchemaNode*& target, bool& found,
                                                        std::u16string& text) {
  std::vector<LJSONSchemaDynamicScopeRecord> scope;
  ResolveDynamicRefAtTop(scope, target, found, text);
  candidates.clear();
  for (LJSONSchemaDynamicScopeRecord& record : scope) candidates.push_back(std::move(record.text));
}

void LJSONSchemaValidatorDraft4::ResolveDynamicRefAtTop(
    std::vector<LJSONSchemaDynamicScopeRecord>& scope, LJSONSchemaNode*& target, bool& found,
    std::u16string& text) {
  // The outputs are reset before the draft and path are tested, so a caller sees null and false on
  // every early return. text is the exception: it is written only when a target was found.
  scope.clear();
  target = nullptr;
  found = false;
  const LJSONSchemaWalkStack& path = ScopePath();
  if (draft < kSchemaDraft2020 || path.empty() || !path.back().schemaNode) return;
  LJSONSchemaDynamicAnchorIndex index;
  AddDynamicAnchorsToIndex(registry, index);
  // Resolution works on a copy of the sets and on a local index, so asking for the target does not
  // alter the registry that the validation itself uses.
  LJSONSchemaReferenceSets sets = registry;
  LJSONSchemaNode* node = path.back().schemaNode;
  if (!ResolveRecursiveOrDynamicRef(node, path, target, draft, index, sets, schemaPool, scope))
    return;
  found = true;
  node->GetKeywordValue(u"$dynamicRef", text);
  for (LJSONSchemaDynamicScopeRecord& record : scope) {
    record.text.clear();
    if (record.anchor) record.anchor->BuildSchemaPointer(record.text);
  }
}

std::map<std::u16string, LJSONSchemaNode*> LJSONSchemaValidatorDraft4::DynamicAnchorsAt(
    size_t entry) const {
  std::map<std::u16string, LJSONSchemaNode*> anchors;
  const LJSONSchemaWalkStack& path = ScopePath();
  if (entry >= path.size()) return anchors;
  LJSONSchemaDynamicAnchorIndex index;
  AddDynamicAnchorsToIndex(registry, index);
  std::vector<const LJSONSchemaNode*> resources;
  // Walks from the outermost entry inwards, and emplace keeps the first anchor of a name: the
  // outermost resource wins, as dynamic scope demands. If the path runs through resources A, A and
  // B, and both define an anchor "node", A's is returned and the second A is skipped.
  for (size_t i = 0; i <= entry; ++i) {
    LJSONSchemaNode* resource =
        path[i].schemaNode ? FindSchemaResource(path[i].schemaNode) : nullptr;
    if (!resource || std::find(resources.begin(), resources.end(), resource) != resources.end())
      continue;
    resources.push_back(resource);
    for (const auto& [name, anchor] : index)
      if (anchor.resource == resource) anchors.emplace(name, anchor.anchor);
  }
  return anchors;
}

LJSONSchemaSubSchemaResult LJSONSchemaValidatorDraft4::MakeSubSchemaResult(
    bool valid, int32_t kind, const std::u16string& text, const LJSONNode* instance,
    const LJSONSchemaNode* schema, const std::u16string& keyword,
    const std::u16string& pathText) const {
  LJSONSchemaSubSchemaResult result;
  // The message text is stored right away; only the pointers can be put off, as
  // FillSubSchemaResult decides.
  result.messages.emplace_back(kind, text);
  FillSubSchemaResult(result, valid, instance, schema, keyword, pathText);
  return result;
}

void LJSONSchemaValidatorDraft4::FillSubSchemaResult(LJSONSchemaSubSchemaResult& result, bool valid,
                                                     const LJSONNode* instance,
                                                     const LJSONSchemaNode* schema,
                                                     const std::u16string& keyword,
                                                     const std::u16string& pathText) const {
  result.valid = valid;
  const bool defer = DefersPointers();
  // An instance node takes precedence; pathText is used only without one and is stored as given,
  // with no "#" put in front.
  if (instance) {
    result.SetInstancePlace(instance);
    if (defer) {
      // Only the node's address is kept, so the node must stay alive until MakePendingPointers has
      // turned it into text.
      result.pendingInstance = instance;
    } else {
      std::u16string pointer;
      BuildJSONPointer(instance, pointer);
      result.instancePointer = u"#" + pointer;
    }
  } else if (!pathText.empty()) {
    result.instancePointer = pathText;
  }
  if (schema) {
    if (defer) {
      result.pendingSchema = schema;
    } else {
      schema->BuildSchemaPointer(result.schemaPointer);
      result.schemaDocument = schema->GetRootSchemaPath();
    }
    result.keyword = keyword;
  }
}

bool LJSONSchemaValidatorDraft4::DefersPointers() const {
  // Pointers are costly to build, and many branch results are dropped again. Waiting is possible
  // only inside a branch and while neither a sink nor the history looks at every result as it is
  // added.
  return branchScopes > 0 && !notifySink && (optionFlags & kValidatorOptionHistory) == 0;
}

void LJSONSchemaValidatorDraft4::MakePendingPointers(LJSONSchemaSubSchemaResult& result) {
  // Nested results are visited through a list of addresses rather than by recursion. That holds
  // because no result list grows or shrinks during the walk.
  std::vector<LJSONSchemaSubSchemaResult*> pending{&result};
  // The branches of a group mostly name the same instance node and schema
  // document: each text is made once and copied.
  const LJSONNode* lastInstance = nullptr;
  std::u16string lastInstancePointer;
  const LJSONSchemaNode* lastRoot = nullptr;
  std::u16string lastDocument;
  while (!pending.empty()) {
    LJSONSchemaSubSchemaResult* at = pending.back();
    pending.pop_back();
    at->MakePendingText();
    if (at->pendingInstance) {
      if (at->pendingInstance != lastInstance) {
        lastInstance = at->pendingInstance;
        lastInstancePointer = u"#";
        std::u16string pointer;
        BuildJSONPointer(lastInstance, pointer);
        lastInstancePointer += pointer;
      }
      at->instancePointer = lastInstancePointer;
      // Clearing the node marks the text as made, so a second call on the same result does no work
      // and no longer touches the node.
      at->pendingInstance = nullptr;
    }
    if (at->pendingSchema) {
      at->pendingSchema->BuildSchemaPointer(at->schemaPointer);
      const LJSONSchemaNode* root = at->pendingSchema;
      while (root->GetParent()) root = root->GetParent();
      // The document path is the same for all nodes under one root, so comparing roots is enough
      // to reuse it, even when the schema nodes differ.
      if (root != lastRoot) {
        lastRoot = root;
        lastDocument = at->pendingSchema->GetRootSchemaPath();
      }
      at->schemaDocument = lastDocument;
      at->pendingSchema = nullptr;
    }
    for (LJSONSchemaSubSchemaResult& nested : at->nested) pending.push_back(&nested);
  }
}

// Copies the result and leaves the caller's own intact; the other overload moves it into the list.
void LJSONSchemaValidatorDraft4::AddSubSchemaResult(const LJSONSchemaSubSchemaResult& result,
                                                    LJSONSchemaSubSchemaResultList& list) {
  AddSubSchemaResult(LJSONSchemaSubSchemaResult(result), list);
}

void LJSONSchemaValidatorDraft4::AddSubSchemaResult(LJSONSchemaSubSchemaResult&& result,
                                                    LJSONSchemaSubSchemaResultList& list) {
  list.push_back(std::move(result));
  NoteAddedResult(list);
}

// Works on the last element, so it must be called directly after the result was added.
void LJSONSchemaValidatorDraft4::NoteAddedResult(LJSONSchemaSubSchemaResultList& list) {
  // The run's notes leave it as they are made.
  if (&list == &extraResults) MakePendingPointers(list.back());
  // Ties the result to the innermost evaluation on the path. A result made outside any evaluation
  // keeps its default step.
  if (!walkSteps.empty()) list.back().step = static_cast<uint64_t>(walkSteps.back().stepNumber);
  // Copying a result with its nested list is costly, so it is done only when the history or a sink
  // is active.
  if ((optionFlags & kValidatorOptionHistory) != 0 || notifySink) lastResult = list.back();
  if (notifySink) notifySink->OnValidatorResult();
}

void LJSONSchemaValidatorDraft4::ReportFinding(bool valid, int32_t kind, const std::u16string& text,
                                               const LJSONNode* instance,
                                               const LJSONSchemaNode* schema,
                                               const LJSONSchemaSubSchemaResultList* nested,
                                               LJSONSchemaSubSchemaResultList& output,
                                               const std::u16string& keyword,
                                               const std::u16string& pathText) {
  LJSONSchemaSubSchemaResult result =
      MakeSubSchemaResult(valid, kind, text, instance, schema, keyword, pathText);
  if (nested) {
    // The nested results are copied, and the copy is charged as work, so findings that wrap ever
    // larger lists reach the evaluation limit.
    findingWork += CountResults(*nested);
    result.nested = *nested;
    // Branch results kept by a finding outside every group get their texts.
    if (!DefersPointers()) MakePendingPointers(result);
  }
  // Whole units only: a text of 200 characters adds 3, and one of 60 adds nothing.
  findingWork += text.size() / kTextPerFindingWork;
  AddSubSchemaResult(std::move(result), output);
}

void LJSONSchemaValidatorDraft4::ReportPendingFinding(
    bool valid, int32_t kind, const LJSONSchemaSubSchemaResult::PendingText& pending, size_t length,
    const LJSONNode* instance, const LJSONSchemaNode* schema,
    LJSONSchemaSubSchemaResultList& output) {
  static const std::u16string kNone;
  // Made in its place: most such results are the failures of combinator
  // branches, made by the hundred.
  LJSONSchemaSubSchemaResult& result = output.emplace_back();
  // Called without keyword and path text: the keyword travels in the pending record instead, which
  // spares building strings for results that may be dropped.
  FillSubSchemaResult(result, valid, instance, schema, kNone, kNone);
  result.pendingText = pending;
  result.pendingKind = kind;
  // Made now unless the result's pointers wait too: a result made inside
  // the combinators leaves them only through MakePendingPointers.
  if (!DefersPointers()) result.MakePendingText();
  // The length is passed in because the text may not exist yet. It is charged even if the text is
  // never made.
  findingWork += length / kTextPerFindingWork;
  // Needs the result to be filled already, since it may copy it into lastResult and tell the sink.
  NoteAddedResult(output);
}

namespace {

void MakeFixedText(const LJSONSchemaSubSchemaResult::PendingText& pending, std::u16string& text) {
  // The text is read from the stored address when it is finally needed.
  text = static_cast<const char16_t*>(pending.data);
}

}  // namespace

void LJSONSchemaValidatorDraft4::ReportFixedFinding(bool valid, int32_t kind, const char16_t* text,
                                                    const LJSONNode* instance,
                                                    const LJSONSchemaNode* schema,
                                                    LJSONSchemaSubSchemaResultList& output,
                                                    const char16_t* keyword) {
  LJSONSchemaSubSchemaResult::PendingText pending;
  // Only the addresses of text and keyword are stored, so both must outlive the result; string
  // literals do. Nothing is allocated for the text until it is made.
  pending.make = MakeFixedText;
  pending.data = text;
  pending.keyword = schema ? keyword : nullptr;
  ReportPendingFinding(valid, kind, pending, std::char_traits<char16_t>::length(text), instance,
                       schema, output);
}

void LJSONSchemaValidatorDraft4::SplitSubSchemaResults(
    const LJSONSchemaSubSchemaResultList& all, LJSONSchemaSubSchemaResultList& validList,
    LJSONSchemaSubSchemaResultList& invalidList) {
  validList.clear();
  // Copies the results in their given order, so the source list stays complete.
  for (const LJSONSchemaSubSchemaResult& result : all)
    (result.valid ? validList : invalidList).push_back(result);
}

void LJSONSchemaValidatorDraft4::AppendSubSchemaFailure(std::u16string& text,
                                                        const LJSONSchemaSubSchemaResult& result) {
  // A result with neither a message nor a pending one adds nothing, not even its separator.
  if (result.messages.empty() && result.pendingKind == 0) return;
  text += u"\n\n";
  // The result is const here and stays pending: its pointer is built into a local string, and a
  // later MakePendingPointers still does its work. Pointers contain names from the schema, which
  // may hold characters such as < or &, hence the escaping.
  if (result.pendingSchema) {
    std::u16string pointer;
    result.pendingSchema->BuildSchemaPointer(pointer);
    text += EscapeHTMLText(pointer);
  } else {
    text += EscapeHTMLText(result.schemaPointer);
  }
  text += u"\n";
  // Only the first message is taken, whether already stored or still to be made from the pending
  // record.
  if (result.pendingText.make)
    text += result.FirstMessageText();
  else
    text += result.messages.front().second;
}
