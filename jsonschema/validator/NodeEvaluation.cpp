// Checking one instance node against one schema node: the order of the
// keywords, the draft differences, references, the combinators, "not",
// "enum", "const" and "if"/"then"/"else".

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SchemaNodeText.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "jsonschema/validator/ValidatorMessages.h"

namespace {

bool IsFalseText(const std::u16string& text) {
  return text.size() == 5 && (text[0] == u'f' || text[0] == u'F') &&
         (text[1] == u'a' || text[1] == u'A') && (text[2] == u'l' || text[2] == u'L') &&
         (text[3] == u's' || text[3] == u'S') && (text[4] == u'e' || text[4] == u'E');
}

// Counts a keyword whose failures may be hidden while it is evaluated.
struct LHidingScope {
  explicit LHidingScope(int32_t& scopes) : scopes(scopes) { ++scopes; }
  ~LHidingScope() { --scopes; }
  LHidingScope(const LHidingScope&) = delete;
  LHidingScope& operator=(const LHidingScope&) = delete;
  int32_t& scopes;
};

// Points the run's early exit (LJSONSchemaValidationRun::branchList) at the
// list a branch is evaluated into, or at none, and back at the enclosing
// branch's list once the branch is done.
struct LBranchWatch {
  LBranchWatch(LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList* list)
      : run(run), list(run.branchList), seen(run.branchSeen) {
    run.branchList = list;
    run.branchSeen = list ? list->size() : 0;
  }
  ~LBranchWatch() {
    run.branchList = list;
    run.branchSeen = seen;
  }
  LBranchWatch(const LBranchWatch&) = delete;
  LBranchWatch& operator=(const LBranchWatch&) = delete;
  LJSONSchemaValidationRun& run;
  LJSONSchemaSubSchemaResultList* list;
  size_t seen;
};

constexpr uint32_t Bit(int32_t group) {
  return 1u << group;
}

size_t CountValidResults(const LJSONSchemaSubSchemaResultList& results) {
  size_t valid = 0;
  for (const LJSONSchemaSubSchemaResult& result : results) valid += result.valid ? 1 : 0;
  return valid;
}

bool IsContainer(const LJSONNode* node) {
  return node && (node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindArray);
}

// The reference sets of the document a schema node lies in: those of a
// document loaded for a reference, else the run's registry.
const LJSONSchemaReferenceSets* DocumentSetsOf(const LJSONSchemaNode* node,
                                               const LJSONSchemaLoadedDocuments* documents) {
  if (!documents || documents->empty()) return nullptr;
  const LJSONSchemaNode* top = node;
  while (top->GetParent()) top = top->GetParent();
  auto it = documents->find(top);
  return it == documents->end() ? nullptr : &it->second.sets;
}

}  // namespace

void LJSONSchemaValidatorDraft4::EvaluateKeywords(const LJSONNode* instance,
                                                  const LJSONNode* parent, LJSONSchemaNode* schema,
                                                  LJSONSchemaNodePlan& plan,
                                                  LJSONSchemaValidationRun& run,
                                                  LJSONSchemaSubSchemaResultList& output,
                                                  bool fixGeneration) {
  const LJSONSchemaWalkContext& context = *plan.context;
  // 1. Boolean schemas (and other literals standing as a schema).
  if (draft != kSchemaDraft04 && (schema->GetJSONKind() == kJSONNodeKindValue ||
                                  schema->GetValueSubtype() == kJSONValueBoolean)) {
    if (schema->GetValueSubtype() == kJSONValueBoolean && IsFalseText(schema->GetValueText()))
      ReportFixedFinding(false, kSubSchemaMessageError, validator_messages::kFalseSchema, instance,
                         schema, output);
    return;
  }

  const uint32_t groups = plan.groups;

  // 2. "$ref"; before 2019-09 its siblings are ignored.
  if (plan.hasRef) {
    ValidateReference(instance, parent, schema, run, output, fixGeneration);
    if (draft < kSchemaDraft2019) return;
  }
  // 3. "$recursiveRef" and "$dynamicRef".
  if (draft >= kSchemaDraft2019 && plan.hasDynamicRef)
    ValidateDynamicReference(instance, parent, schema, run, output, fixGeneration);
  if (IsBranchDecided(run)) return;

  // 4. "not". Its evaluations never count for the unevaluated keywords.
  if (LJSONSchemaNode* notGroup = plan.Group(kSchemaGroupNot)) {
    LEvaluatedMap saved;
    const bool keep = !evaluatedMap.empty();
    if (keep) saved = evaluatedMap;
    LJSONSchemaSubSchemaResultList local;
    {
      LHidingScope hiding(hidingScopes);
      LBranchWatch watch(run,
                         MayStopAtFirstFailure(notGroup, run, fixGeneration) ? &local : nullptr);
      ValidateNode(instance, parent, notGroup, run, local, fixGeneration);
    }
    if (!HasErrorResult(local))
      ReportFixedFinding(false, kSubSchemaMessageError, validator_messages::kNotViolated, instance,
                         notGroup, output);
    if (keep)
      evaluatedMap.swap(saved);
    else
      evaluatedMap.clear();
    if (IsBranchDecided(run)) return;
  }
  // 5. "type": a mismatch hides every later keyword of this schema.
  Detection detection;
  detection.type = DetectNodeType(instance, &detection.whole, &detection.wholeSet);
  if (!DetectedTypeFits(detection.type, context.typeSet)) {
    LJSONSchemaSubSchemaResult typeResult;
    if (!CheckDetectedType(instance, detection.type, parent, context, typeResult, fixGeneration,
                           run)) {
      AddSubSchemaResult(std::move(typeResult), output);
      return;
    }
  }

  // 6-8. "oneOf", "anyOf", "allOf".
  if (groups & (Bit(kSchemaGroupOneOf) | Bit(kSchemaGroupAnyOf) | Bit(kSchemaGroupAllOf)))
    ValidateCombinators(instance, parent, plan, run, output, fixGeneration);
  if (IsBranchDecided(run)) return;

  // 9. "enum", "const" or the keywords of the instance's type.
  ValidateValueKeywords(instance, parent, schema, plan, detection, run, output, fixGeneration);
  if (IsBranchDecided(run)) return;

  // 11. "if", "then", "else". A failing "if" leaves no evaluations behind.
  if (LJSONSchemaNode* ifGroup = plan.Group(kSchemaGroupIf)) {
    LEvaluatedMap saved;
    const bool keep = !evaluatedMap.empty();
    if (keep) saved = evaluatedMap;
    LJSONSchemaSubSchemaResultList local;
    {
      LHidingScope hiding(hidingScopes);
      LBranchWatch watch(run,
                         MayStopAtFirstFailure(ifGroup, run, fixGeneration) ? &local : nullptr);
      ValidateNode(instance, parent, ifGroup, run, local, fixGeneration);
    }
    const bool passed = !HasErrorResult(local);
    if (!passed) {
      if (keep)
        evaluatedMap.swap(saved);
      else
        evaluatedMap.clear();
    }
    LJSONSchemaNode* branch = plan.Group(passed ? kSchemaGroupThen : kSchemaGroupElse);
    if (branch) ValidateNode(instance, parent, branch, run, output, fixGeneration);
  }

  // 12. "unevaluatedProperties" and "unevaluatedItems".
  if (draft >= kSchemaDraft2019 && IsContainer(instance) &&
      ((groups & (Bit(kSchemaGroupUnevaluatedProperties) | Bit(kSchemaGroupUnevaluatedItems))) ||
       (optionFlags & kValidatorOptionReportUnevaluated)))
    ValidateUnevaluated(instance, schema, run, output, fixGeneration);
}

const LJSONSchemaValidationRun::ReferenceOutcome& LJSONSchemaValidatorDraft4::ReferenceTargetOf(
    LJSONSchemaNode* schema, LJSONSchemaValidationRun& run) {
  // A reference leads to the same node every time it is met in a run.
  auto cached = run.referenceTargets.find(schema);
  if (cached != run.referenceTargets.end()) return cached->second;
  LJSONSchemaValidationRun::ReferenceOutcome outcome;
  const LJSONSchemaReferenceSets* documentSets = DocumentSetsOf(schema, run.loadedDocuments);
  LJSONSchemaReferenceSets sets = documentSets ? *documentSets : registry;
  LJSONSchemaLoadedDocuments none;
  LJSONSchemaReferenceResolution resolution;
  if (ResolveSchemaReferenceUri(schema, u"$ref", ScopePath(), schemaPool,
                                run.loadedDocuments ? *run.loadedDocuments : none, run.loader, sets,
                                resolution)) {
    if (resolution.target && resolution.found && resolution.fragment.empty()) {
      outcome.target = resolution.target;
    } else if (resolution.target) {
      const auto key = std::make_pair(resolution.fragment,
                                      static_cast<const LJSONSchemaNode*>(resolution.target));
      auto hit = run.pointerCache.find(key);
      if (hit != run.pointerCache.end()) {
        outcome.target = hit->second;
      } else {
        outcome.target = FindSchemaNodeByPointer(resolution.target, resolution.fragment);
        if (outcome.target) run.pointerCache.emplace(key, outcome.target);
      }
    }
    if (!outcome.target) {
      std::u16string why;
      if (!resolution.error.empty())
        why = resolution.error;
      else if (resolution.target)
        why = u"nothing in the schema at " + DecodedSchemaText(resolution.fragment);
      else
        why = u"no schema has this identifier";
      outcome.failure = FormatText(validator_messages::kUnresolvableReference,
                                   EscapeHTMLText(DecodedSchemaText(resolution.referenceText)),
                                   EscapeHTMLText(why));
    }
  }
  return run.referenceTargets.emplace(schema, std::move(outcome)).first->second;
}

void LJSONSchemaValidatorDraft4::ValidateReference(const LJSONNode* instance,
                                                   const LJSONNode* parent, LJSONSchemaNode* schema,
                                                   LJSONSchemaValidationRun& run,
                                                   LJSONSchemaSubSchemaResultList& output,
                                                   bool fixGeneration) {
  const LJSONSchemaValidationRun::ReferenceOutcome& outcome = ReferenceTargetOf(schema, run);
  if (outcome.target) {
    ValidateReferenceTarget(instance, parent, outcome.target, run, output, fixGeneration);
  } else if (!outcome.failure.empty()) {
    ++run.contextDependence;  // noted once per run, where it may be hidden
    ReportUnresolvedReference(outcome.failure, instance, schema, u"$ref", output);
  }
}

void LJSONSchemaValidatorDraft4::ReportUnresolvedReference(const std::u16string& failure,
                                                           const LJSONNode* instance,
                                                           const LJSONSchemaNode* schema,
                                                           const std::u16string& keyword,
                                                           LJSONSchemaSubSchemaResultList& output) {
  // A reference that leads nowhere checked nothing: never a pass, also where
  // a "not" or a combinator would turn its failure into one.
  ReportFinding(false, kSubSchemaMessageError, failure, instance, schema, nullptr, output, keyword);
  if (hidingScopes == 0) return;
  LJSONSchemaUnresolvedNote note{failure, schema, keyword, {}, {}};
  if (instance) {
    BuildJSONPointer(instance, note.pointer);
    note.place = {instance->textLine, instance->textColumn,
                  instance->textLine ? instance->TextLength() : 0};
  }
  NoteUnresolvedReference(note);
}

void LJSONSchemaValidatorDraft4::NoteUnresolvedReference(const LJSONSchemaUnresolvedNote& note) {
  if (unresolvedReported.count(note.schema)) return;
  if (unresolvedNotes) {
    for (const LJSONSchemaUnresolvedNote& kept : *unresolvedNotes)
      if (kept.schema == note.schema) return;
    unresolvedNotes->push_back(note);
    return;
  }
  unresolvedReported.insert(note.schema);
  const int32_t branches = branchScopes;
  branchScopes = 0;  // made at once, outside every branch
  ReportFinding(false, kSubSchemaMessageError, note.failure, nullptr, note.schema, nullptr,
                extraResults, note.keyword, u"#" + note.pointer);
  branchScopes = branches;
  LJSONSchemaSubSchemaResult& made = extraResults.back();
  made.instanceLine = static_cast<uint32_t>(std::min<int64_t>(note.place.line, UINT32_MAX));
  made.instanceColumn = static_cast<uint32_t>(std::min<int64_t>(note.place.column, UINT32_MAX));
  made.instanceLength = note.place.length;
}

LJSONSchemaNode* LJSONSchemaValidatorDraft4::DynamicReferenceTargetOf(LJSONSchemaNode* schema,
                                                                      LJSONSchemaValidationRun& run,
                                                                      std::u16string& failure) {
  failure.clear();
  RefreshDynamicAnchors(run);
  const LJSONSchemaReferenceSets* documentSets = DocumentSetsOf(schema, run.loadedDocuments);
  LJSONSchemaReferenceSets sets = documentSets ? *documentSets : registry;
  LJSONSchemaNode* target = nullptr;
  std::vector<LJSONSchemaDynamicScopeRecord> records;
  if (ResolveRecursiveOrDynamicRef(schema, ScopePath(), target, draft, run.dynamicAnchors, sets,
                                   schemaPool, records) &&
      target)
    return target;
  // Only the keyword of the run's draft is a reference.
  const char16_t* keyword = draft == kSchemaDraft2019 ? u"$recursiveRef" : u"$dynamicRef";
  std::u16string text;
  if (!schema->GetKeywordValue(keyword, text)) return nullptr;
  failure = FormatText(validator_messages::kUnresolvableReference,
                       EscapeHTMLText(DecodedSchemaText(text)),
                       u"no schema in the dynamic scope or the registry matches it");
  return nullptr;
}

void LJSONSchemaValidatorDraft4::ValidateDynamicReference(
    const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* schema,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  std::u16string failure;
  if (LJSONSchemaNode* target = DynamicReferenceTargetOf(schema, run, failure)) {
    ValidateReferenceTarget(instance, parent, target, run, output, fixGeneration);
    return;
  }
  if (failure.empty()) return;
  ReportUnresolvedReference(failure, instance, schema,
                            draft == kSchemaDraft2019 ? u"$recursiveRef" : u"$dynamicRef", output);
}

void LJSONSchemaValidatorDraft4::ValidateReferenceTarget(
    const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* target,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  // Nothing is memoised of a branch already decided: its evaluation stops
  // at once.
  if (!target || IsBranchDecided(run)) return;
  // Entering the same schema for the same instance again anywhere on the
  // active path is a cycle: it would repeat itself without end.
  const auto key = std::make_pair(instance, static_cast<const LJSONSchemaNode*>(target));
  for (const auto& active : run.activeReferences)
    if (active == key) {
      ++run.contextDependence;
      return;
    }
  // The top level's findings may leave the output list while the walk goes
  // on (SetTreeFindingsTarget): no outcome is taken from it.
  const bool memoised = run.memoise && branchScopes > 0 && &output != treeResults;
  const LJSONSchemaValidationRun::MemoKey memoKey{instance, target, DefersPointers()};
  if (memoised) {
    auto hit = run.memo.find(memoKey);
    // The outcome stands unless the walk would now pass its depth bound.
    if (hit != run.memo.end() && run.depth + hit->second.depthSpan < kMaxEvaluationDepth) {
      output.insert(output.end(), hit->second.output.begin(), hit->second.output.end());
      return;
    }
  }
  const size_t first = output.size();
  const uint64_t dependence = run.contextDependence;
  const int32_t deepest = run.deepest;
  run.deepest = run.depth;
  run.activeReferences.push_back(key);
  ValidateNode(instance, parent, target, run, output, fixGeneration);
  run.activeReferences.pop_back();
  const int32_t span = run.deepest - run.depth;
  run.deepest = std::max(deepest, run.deepest);
  if (memoised && run.contextDependence == dependence && !IsStopRequested() &&
      run.memo.size() < LJSONSchemaValidationRun::kMemoEntries && output.size() >= first) {
    LJSONSchemaValidationRun::MemoEntry& entry = run.MemoEntryOf(memoKey);
    entry.output.assign(output.begin() + static_cast<std::ptrdiff_t>(first), output.end());
    entry.depthSpan = span;
  }
}

bool LJSONSchemaValidatorDraft4::ValidateSubSchemaGroup(
    const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* group,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  const bool container = IsContainer(instance);
  // The summary of a passing branch is never reported: it goes without the
  // instance pointer, whose making searches every array on the way up.
  bool fixes = fixGeneration;
  // Most findings of the branches are dropped once the group is decided:
  // their pointer texts are made only for those a finding keeps
  // (ReportFinding, outside every group).
  ++branchScopes;
  struct LeaveBranches {
    int32_t& scopes;
    ~LeaveBranches() { --scopes; }
  } leave{branchScopes};
  // "allOf" keeps the failures of its branches; the others may drop them.
  const bool hides = group->GetKeywordGroup() != kSchemaGroupAllOf;
  if (hides) ++hidingScopes;
  struct LeaveHiding {
    int32_t& scopes;
    bool hides;
    ~LeaveHiding() {
      if (hides) --scopes;
    }
  } leaveHiding{hidingScopes, hides};
  // MayStopAtFirstFailure for each branch, asked of the schema only once.
  const auto& subs = group->GetChildren();
  // Each branch leaves one result: a branch is evaluated into `output`
  // itself, and what it added is cut back to its first failure, or to an
  // empty result when it passed.
  output.reserve(output.size() + subs.size());
  std::vector<int8_t>& closed = run.closedBranches[group];
  closed.resize(subs.size(), -1);
  auto mayStop = [&](size_t index) {
    if (!run.memoise || fixes || recordingScopes != 0) return false;
    if (closed[index] < 0) closed[index] = IsClosedSchema(subs[index], run) ? 1 : 0;
    return closed[index] == 1;
  };
  for (size_t index = 0; index < subs.size(); ++index) {
    LJSONSchemaNode* sub = subs[index];
    if (IsStopRequested()) break;
    LEvaluatedChildren before;
    if (container) {
      auto own = evaluatedMap.find(instance);
      if (own != evaluatedMap.end()) before.swap(own->second);
    }
    const size_t first = output.size();
    {
      LBranchWatch watch(run, mayStop(index) ? &output : nullptr);
      ValidateNode(instance, parent, sub, run, output, fixes);
    }
    size_t failure = first;
    while (failure < output.size() && output[failure].valid) ++failure;
    const bool passed = failure == output.size();
    if (passed) {
      output.erase(output.begin() + static_cast<std::ptrdiff_t>(first), output.end());
      output.emplace_back();
    } else {
      if (failure != first) output[first] = std::move(output[failure]);
      output.erase(output.begin() + static_cast<std::ptrdiff_t>(first + 1), output.end());
    }
    if (container) {
      auto own = evaluatedMap.find(instance);
      if (!passed && own != evaluatedMap.end()) own->second.clear();
      if (!before.empty()) {
        LEvaluatedChildren& entries = evaluatedMap[instance];
        entries.insert(before.begin(), before.end());
      } else if (own != evaluatedMap.end() && own->second.empty()) {
        evaluatedMap.erase(own);
      }
    }
    // Once a branch of "anyOf" passes, the others only add evaluations
    // (2019-09 and later), fixes and the history.
    if (passed && group->GetKeywordGroup() == kSchemaGroupAnyOf &&
        (draft < kSchemaDraft2019 || MayStopAtFirstFailure(group, run, fixGeneration)))
      break;
    if (group->GetKeywordGroup() == kSchemaGroupOneOf) fixes = false;
  }
  return true;
}

void LJSONSchemaValidatorDraft4::ValidateCombinators(
    const LJSONNode* instance, const LJSONNode* parent, const LJSONSchemaNodePlan& plan,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  if (IsBranchDecided(run)) return;
  LValidationFixList* realFixes = run.fixList;
  // oneOf and anyOf collect their fixes aside: only a failing group (or a
  // caller that wants optional structure) passes them on.
  auto runAside = [&](LJSONSchemaNode* group, LJSONSchemaSubSchemaResultList& local, bool& failed,
                      auto decide) {
    LValidationFixList aside = realFixes ? realFixes->EmptyCopy() : LValidationFixList();
    run.fixList = &aside;
    ValidateSubSchemaGroup(instance, parent, group, run, local, fixGeneration);
    run.fixList = realFixes;
    failed = decide(local);
    if (realFixes && fixGeneration && (failed || realFixes->addOptional))
      realFixes->fixes.insert(realFixes->fixes.end(), aside.fixes.begin(), aside.fixes.end());
  };

  if (LJSONSchemaNode* oneOf = plan.Group(kSchemaGroupOneOf)) {
    LJSONSchemaSubSchemaResultList local;
    bool failed = false;
    runAside(oneOf, local, failed, [&](const LJSONSchemaSubSchemaResultList& all) {
      if (IsStopRequested()) return false;
      // Most groups hold: their branch results are split only for a finding.
      if (validator_messages::OneOfHolds(CountValidResults(all))) return false;
      LJSONSchemaSubSchemaResultList valid, invalid;
      SplitSubSchemaResults(all, valid, invalid);
      ReportFinding(false, kSubSchemaMessageError,
                    FormatText(validator_messages::kOneOfCount, static_cast<int64_t>(valid.size()),
                               static_cast<int64_t>(all.size())),
                    instance, oneOf, valid.empty() ? &invalid : nullptr, output);
      return true;
    });
  }
  if (IsBranchDecided(run)) return;
  if (LJSONSchemaNode* anyOf = plan.Group(kSchemaGroupAnyOf)) {
    LJSONSchemaSubSchemaResultList local;
    bool failed = false;
    runAside(anyOf, local, failed, [&](const LJSONSchemaSubSchemaResultList& all) {
      if (IsStopRequested()) return false;
      if (validator_messages::AnyOfHolds(CountValidResults(all))) return false;
      LJSONSchemaSubSchemaResultList valid, invalid;
      SplitSubSchemaResults(all, valid, invalid);
      std::u16string text =
          FormatText(validator_messages::kAnyOfNone, static_cast<int64_t>(all.size()));
      for (const LJSONSchemaSubSchemaResult& result : invalid) AppendSubSchemaFailure(text, result);
      ReportFinding(false, kSubSchemaMessageError, text, instance, anyOf, &invalid, output);
      return true;
    });
  }
  if (IsBranchDecided(run)) return;
  if (LJSONSchemaNode* allOf = plan.Group(kSchemaGroupAllOf)) {
    LJSONSchemaSubSchemaResultList local;
    ValidateSubSchemaGroup(instance, parent, allOf, run, local, fixGeneration);
    // A stopped run composes no findings from the branches it left unfinished.
    if (IsStopRequested()) return;
    if (!validator_messages::AllOfHolds(CountValidResults(local), local.size())) {
      LJSONSchemaSubSchemaResultList valid, invalid;
      SplitSubSchemaResults(local, valid, invalid);
      std::u16string text =
          FormatText(validator_messages::kAllOfCount, static_cast<int64_t>(valid.size()),
                     static_cast<int64_t>(local.size()));
      for (const LJSONSchemaSubSchemaResult& result : invalid) AppendSubSchemaFailure(text, result);
      ReportFinding(false, kSubSchemaMessageError, text, instance, allOf, &invalid, output);
    }
  }
}

void LJSONSchemaValidatorDraft4::ValidateValueKeywords(
    const LJSONNode* instance, const LJSONNode* parent, LJSONSchemaNode* schema,
    LJSONSchemaNodePlan& plan, const Detection& detection, LJSONSchemaValidationRun& run,
    LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  const LJSONSchemaWalkContext& context = *plan.context;
  const bool proposeFix = fixGeneration && instance && run.fixList && !run.fixList->suppress;
  if (LJSONSchemaNode* enumGroup = plan.Group(kSchemaGroupEnum)) {
    bool found = false;
    if (instance)
      for (const LJSONSchemaNode* item : enumGroup->GetChildren())
        if (item->MatchesInstanceNode(instance, LJSONSchemaNode::kIgnoreNames,
                                      LJSONSchemaNode::kAcceptGroups)) {
          found = true;
          break;
        }
    if (!found) {
      ReportFixedFinding(false, kSubSchemaMessageError, u"Value not found in enum array", instance,
                         enumGroup, output);
      if (proposeFix) AddFixOperation(kFixEnumValue, instance, context, {}, run);
    }
    return;
  }
  if (draft != kSchemaDraft04) {
    if (LJSONSchemaNode* constGroup = plan.Group(kSchemaGroupConst)) {
      if (!constGroup->MatchesInstanceNode(instance, LJSONSchemaNode::kIgnoreNames,
                                           LJSONSchemaNode::kAcceptGroups)) {
        ReportFixedFinding(false, kSubSchemaMessageError, validator_messages::kConstMismatch,
                           instance, constGroup, output);
        if (proposeFix) AddFixOperation(kFixConstValue, instance, context, {}, run);
      }
      return;
    }
  }
  if (!instance) return;
  switch (instance->kind) {
    case kJSONNodeKindValue: {
      LJSONSchemaSubSchemaResult result;
      if (ValidateDetectedScalar(instance, detection, context, result, run) &&
          !result.messages.empty())
        AddSubSchemaResult(std::move(result), output);
      break;
    }
    case kJSONNodeKindObject:
      ValidateObjectKeywords(instance, parent, schema, plan, context, run, output, fixGeneration);
      break;
    case kJSONNodeKindArray:
      ValidateArrayKeywords(instance, schema, plan, context, run, output, fixGeneration);
      break;
    default:
      break;
  }
}

void LJSONSchemaValidatorDraft4::ValidateChild(const LJSONNode* container, const LJSONNode* child,
                                               LJSONSchemaNode* schema, int32_t group,
                                               LJSONSchemaValidationRun& run,
                                               LJSONSchemaSubSchemaResultList& output,
                                               bool fixGeneration) {
  // Schemas inside the child may record evaluations too, so a snapshot is
  // needed whenever the map holds anything to roll back to.
  LEvaluatedMap snapshot;
  if (!evaluatedMap.empty()) snapshot = evaluatedMap;
  if (&output == treeResults) {
    // A member or item of the root container: its results are handed on
    // once it is done.
    LJSONSchemaSubSchemaResultList local;
    ValidateNode(child, container, schema, run, local, fixGeneration);
    RecordEvaluatedChild(container, child, local, snapshot, group);
    output.insert(output.end(), std::make_move_iterator(local.begin()),
                  std::make_move_iterator(local.end()));
    PassTreeFindings();
    return;
  }
  // Below it the child's results go straight to the output; those after
  // `first` are the child's.
  const size_t first = output.size();
  ValidateNode(child, container, schema, run, output, fixGeneration);
  bool failed = false;
  for (size_t i = first; i < output.size() && !failed; ++i) failed = !output[i].valid;
  RecordEvaluatedChild(container, child, failed, snapshot, group);
}

bool LJSONSchemaValidatorDraft4::MayStopAtFirstFailure(LJSONSchemaNode* schema,
                                                       LJSONSchemaValidationRun& run,
                                                       bool fixGeneration) {
  // run.memoise stands for a run without fixes, history or the report of
  // unevaluated members; recordingScopes for an enclosing schema that needs
  // the evaluations of this one.
  return run.memoise && !fixGeneration && recordingScopes == 0 && IsClosedSchema(schema, run);
}

bool LJSONSchemaValidatorDraft4::IsClosedSchema(LJSONSchemaNode* schema,
                                                LJSONSchemaValidationRun& run) {
  auto known = run.closedSchemas.find(schema);
  if (known != run.closedSchemas.end()) return known->second;
  // Everything the schema reaches, through its subschemas and the targets
  // of its references: what the walk would have met after a stop.
  bool closed = true;
  std::unordered_set<const LJSONSchemaNode*> seen{schema};
  std::vector<LJSONSchemaNode*> open{schema};
  auto reach = [&](LJSONSchemaNode* node) {
    if (seen.insert(node).second) open.push_back(node);
  };
  while (closed && !open.empty()) {
    LJSONSchemaNode* node = open.back();
    open.pop_back();
    if (node != schema) {
      auto decided = run.closedSchemas.find(node);
      if (decided != run.closedSchemas.end()) {
        closed = decided->second;
        continue;
      }
    }
    if (node->HasKeyword(u"$recursiveRef") || node->HasKeyword(u"$dynamicRef")) {
      closed = false;
      break;
    }
    if (node->HasKeyword(u"$ref")) {
      const LJSONSchemaValidationRun::ReferenceOutcome& outcome = ReferenceTargetOf(node, run);
      if (outcome.target)
        reach(outcome.target);
      else if (!outcome.failure.empty())
        closed = false;
    }
    for (LJSONSchemaNode* child : node->GetChildren()) {
      switch (child->GetKeywordGroup()) {
        case kSchemaGroupUnevaluatedItems:
        case kSchemaGroupUnevaluatedProperties:
          closed = false;
          break;
        // Values, not schemas; definitions are reached through references.
        case kSchemaGroupEnum:
        case kSchemaGroupConst:
        case kSchemaGroupDefault:
        case kSchemaGroupExamples:
        case kSchemaGroupRequired:
        case kSchemaGroupDefinitions:
        case kSchemaGroupVocabulary:
        case kSchemaGroupDependentRequired:
          break;
        default:
          reach(child);
          break;
      }
    }
  }
  run.closedSchemas.emplace(schema, closed);
  return closed;
}
