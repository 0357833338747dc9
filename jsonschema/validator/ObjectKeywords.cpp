// The object keywords: "properties", "patternProperties", "propertyNames",
// "additionalProperties", "required", "minProperties", "maxProperties" and the
// dependency keywords of each draft.

#include <map>

#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SchemaNodeText.h"
#include "jsonschema/validator/SchemaRegexCache.h"
#include "jsonschema/validator/ValidatorMessages.h"

namespace {

// Looks the name up as written first, then compares it with each member through SameMemberName, so
// a required name still counts as present when the schema and the document escape it differently.
// The scan runs only when the direct lookup finds nothing.
bool HasRequiredMember(const LJSONNode* object, const std::u16string& name) {
  if (object->FindChildByName(name)) return true;
  for (const LJSONNode* member : object->children)
    if (SameMemberName(member->name, name)) return true;
  return false;
}

// The length of a required name as its finding shows it (decoded, HTML
// escaped), worked out without making it for names without escapes.
size_t EscapedNameLength(const std::u16string& name) {
  // With a backslash, decoding can change the length, so the text is really made here, the same
  // way MakeRequiredText makes it. The result has to equal the size of that text, because
  // ValidateObjectKeywords reports the length before the text exists.
  if (name.find(u'\\') != std::u16string::npos)
    return EscapeHTMLText(DecodedSchemaText(name)).size();
  size_t length = 0;
  for (char16_t c : name) {
    const std::u16string_view entity = MarkupEntity(c, MarkupDialect::HTML);
    // A character without an entity counts 1, one with an entity counts the entity's full length:
    // a&b gives 1 + 5 + 1 = 7.
    length += entity.empty() ? 1 : entity.size();
  }
  return length;
}

// Whether the shown name ends in something other than a blank or a comma
// (the list's trailing ", " is cut back over those).
bool EndsPlain(const std::u16string& name) {
  // Answering false for empty and escaped names costs the caller only the deferral: it then makes
  // the text at once.
  if (name.empty() || name.find(u'\\') != std::u16string::npos) return false;
  // A final blank or comma that has an entity is shown as that entity, so the cut does not reach
  // it.
  return (name.back() != u' ' && name.back() != u',') ||
         !MarkupEntity(name.back(), MarkupDialect::HTML).empty();
}

// The text of the "required" finding: the names of the context's
// "required" that the object lacks.
void MakeRequiredText(const LJSONSchemaSubSchemaResult::PendingText& pending,
                      std::u16string& text) {
  // The casts check nothing: pending.data has to be the walk context and pending.node the object,
  // as ValidateObjectKeywords sets them, and both must still exist when this runs.
  const auto& context = *static_cast<const LJSONSchemaWalkContext*>(pending.data);
  const auto* object = static_cast<const LJSONNode*>(pending.node);
  std::u16string list = u"[";
  for (const std::u16string& name : context.requiredNames) {
    // The same test as in the counting loop of ValidateObjectKeywords, so the names listed here
    // are those whose lengths were added up there. The two have to stay in step.
    if (HasRequiredMember(object, name)) continue;
    list += EscapeHTMLText(DecodedSchemaText(name));
    list += u", ";
  }
  while (!list.empty() && (list.back() == u' ' || list.back() == u',')) list.pop_back();
  // With "id" and "name" lacking, the list grows to "[id, name, ", is cut back to "[id, name" and
  // closes as "[id, name]".
  list += u"]";
  text = validator_messages::kRequiredMissing + list;
}

// The largest size_t, a value that no offset into patternOutcomes reaches.
constexpr size_t kNotRemembered = static_cast<size_t>(-1);

// What each of the plan's patterns finds in the member name `name`: the
// offset of the outcomes in plan.patternOutcomes, or kNotRemembered with
// them in `unremembered` once the plan holds as many names as it keeps.
size_t SearchPatterns(LJSONSchemaNodePlan& plan, std::u16string_view name,
                      std::vector<LRegexOutcome>& unremembered) {
  // plan.patterns has to be filled before this call: a name recorded against an empty list would
  // keep an offset with no outcomes behind it. The caller runs PatternsOf first for that reason.
  auto known = plan.namesSearched.find(name);
  if (known != plan.namesSearched.end()) return known->second;
  const bool remember = plan.namesSearched.size() < LJSONSchemaNodePlan::kRememberedNames;
  std::vector<LRegexOutcome>& outcomes = remember ? plan.patternOutcomes : unremembered;
  // The outcomes of one name lie together in pattern order. With 3 patterns, the third remembered
  // name starts at 6 and the outcome of its second pattern is at 7.
  const size_t first = outcomes.size();
  for (const LJSONSchemaNodePlan::Pattern& entry : plan.patterns)
    outcomes.push_back(SearchSchemaRegex(*entry.search, name));
  if (!remember) return kNotRemembered;
  plan.namesSearched.emplace(std::u16string(name), first);
  return first;
}

}  // namespace

LJSONSchemaNode* LJSONSchemaNodePlan::PropertyFor(std::u16string_view name) const {
  if (properties.empty()) return nullptr;
  auto found = name.find(u'\\') == std::u16string_view::npos
                   ? properties.find(name)
                   : properties.find(DecodeJSONStringText(name));
  return found == properties.end() ? nullptr : found->second;
}

// Makes the list at the first call for a plan and returns the same list afterwards. Its order is
// that of the group's children, and the outcomes stored by SearchPatterns depend on that order
// staying fixed.
const std::vector<LJSONSchemaNodePlan::Pattern>& LJSONSchemaValidatorDraft4::PatternsOf(
    LJSONSchemaNodePlan& plan, LJSONSchemaValidationRun& run) {
  if (!plan.patternsMade) {
    // Set whether or not the group exists, so a schema without patterns is not looked at again.
    plan.patternsMade = true;
    if (const LJSONSchemaNode* group = plan.Group(kSchemaGroupPatternProperties))
      for (LJSONSchemaNode* sub : group->GetChildren()) {
        LJSONSchemaNodePlan::Pattern entry;
        entry.schema = sub;
        entry.pattern = DecodedSchemaText(sub->GetName());
        // Keeps the address of the cache's entry, so the cache must leave its entries in place
        // while the plan is in use.
        entry.search = &run.regexCache->Get(entry.pattern);
        plan.patterns.push_back(std::move(entry));
      }
  }
  return plan.patterns;
}

// For callers without a plan at hand: fetches the one of `schema` and passes everything on to the
// overload below.
void LJSONSchemaValidatorDraft4::ValidateObjectKeywords(
    const LJSONNode* object, const LJSONNode* parent, LJSONSchemaNode* schema,
    const LJSONSchemaWalkContext& context, LJSONSchemaValidationRun& run,
    LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  ValidateObjectKeywords(object, parent, schema, PlanOf(schema, run), context, run, output,
                         fixGeneration);
}

// Goes over the members once, applying properties, patternProperties and propertyNames to each and
// collecting those that no property or pattern matched. Checks on the whole object follow:
// optional fixes, dependencies, counts and required names. The additional members come last, since
// they need the complete list. A stop request seen in a member loop, or a decided branch, ends the
// work early and leaves the remaining keywords unchecked.
void LJSONSchemaValidatorDraft4::ValidateObjectKeywords(
    const LJSONNode* object, const LJSONNode* parent, LJSONSchemaNode* schema,
    LJSONSchemaNodePlan& plan, const LJSONSchemaWalkContext& context, LJSONSchemaValidationRun& run,
    LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  LJSONSchemaNode* properties = plan.Group(kSchemaGroupProperties);
  LJSONSchemaNode* patterns = plan.Group(kSchemaGroupPatternProperties);
  // A group that is not an object is treated as absent, so its members cannot match by pattern and
  // may end up as additional.
  if (patterns && patterns->GetJSONKind() != kJSONNodeKindObject) patterns = nullptr;
  LJSONSchemaNode* propertyNames =
      draft >= kSchemaDraft06 ? plan.Group(kSchemaGroupPropertyNames) : nullptr;
  const bool proposeFix = fixGeneration && run.fixList && !run.fixList->suppress;

  // The member map serves the dependency keywords and the optional fixes
  // only; "required" looks names up in the object.
  const bool dependencies =
      draft < kSchemaDraft2019
          ? plan.Group(kSchemaGroupDependencies) != nullptr
          : plan.Group(kSchemaGroupDependentSchemas) || plan.Group(kSchemaGroupDependentRequired);
  const bool optionalFixes =
      fixGeneration && run.fixList && run.fixList->addOptional && !run.fixList->suppress;
  // Filled only when `dependencies` or `optionalFixes` is set; a reader not covered by one of
  // these would find every name absent. Of two members with equal decoded names, emplace keeps the
  // first.
  std::map<std::u16string, const LJSONNode*> members;
  std::vector<const LJSONNode*> additional;

  for (const LJSONNode* member : object->children) {
    if (IsStopRequested() || IsBranchDecided(run)) return;
    // Keyed by the decoded name: schemas and documents may escape a name
    // differently.
    if (dependencies || optionalFixes) members.emplace(DecodeJSONStringText(member->name), member);
    // Records that a property or pattern applies, not that its schema accepts the member: one that
    // fails its own schema is not reported as additional as well.
    bool matched = false;
    if (properties) {
      if (LJSONSchemaNode* sub = plan.PropertyFor(member->name)) {
        matched = true;
        ValidateChild(object, member, sub, kSchemaGroupUnevaluatedProperties, run, output,
                      fixGeneration);
      }
    }
    if (patterns) {
      std::u16string decodedName;
      std::u16string_view name = member->name;
      if (name.find(u'\\') != std::u16string_view::npos) {
        // `name` becomes a view of decodedName, which is therefore declared outside this block, so
        // that it lives as long as the searches and messages that use the view.
        decodedName = DecodedSchemaText(member->name);
        name = decodedName;
      }
      const std::vector<LJSONSchemaNodePlan::Pattern>& list = PatternsOf(plan, run);
      // The checks of the member may add names to the plan: its outcomes
      // are read by offset.
      std::vector<LRegexOutcome> unremembered;
      const size_t at = SearchPatterns(plan, name, unremembered);
      const bool remembered = at != kNotRemembered;
      const std::vector<LRegexOutcome>& outcomes = remembered ? plan.patternOutcomes : unremembered;
      // An unremembered name has a vector to itself, so its outcomes start at 0.
      const size_t first = remembered ? at : 0;
      for (size_t i = 0; i < list.size(); ++i) {
        const LJSONSchemaNodePlan::Pattern& entry = list[i];
        LJSONSchemaNode* sub = entry.schema;
        const std::u16string& pattern = entry.pattern;
        const LRegexOutcome found = outcomes[first + i];
        // The loop goes on after a match, because the member has to satisfy the schema of every
        // pattern that finds it, besides its entry in properties.
        if (found == LRegexOutcome::Found) {
          matched = true;
          ValidateChild(object, member, sub, kSchemaGroupUnevaluatedProperties, run, output,
                        fixGeneration);
        } else if (found == LRegexOutcome::Failed) {
          ReportFinding(false, kSubSchemaMessageError,
                        FormatText(validator_messages::kPatternPropertiesFailed,
                                   EscapeHTMLText(pattern), EscapeHTMLText(name)),
                        member, sub, nullptr, output);
        } else if (found == LRegexOutcome::TooComplex) {
          // Reported with true and a warning, where a failed search gives false and an error.
          // Neither sets `matched`, so the member can still land among the additional ones.
          ReportFinding(true, kSubSchemaMessageWarning,
                        FormatText(validator_messages::kPatternPropertiesTooComplex,
                                   EscapeHTMLText(pattern), EscapeHTMLText(name)),
                        member, sub, nullptr, output, u"patternProperties");
        }
      }
    }
    if (propertyNames) {
      // The name checked as a string value that stands nowhere in the tree.
      auto nameNode = CreateJSONValueNode(kJSONValueString, nullptr);
      nameNode->valueText = member->name;
      // The findings about the name go to a list of their own, because only the first invalid one
      // is passed on to `output`; the rest are dropped with the list.
      LJSONSchemaSubSchemaResultList local;
      ValidateNode(nameNode.get(), nullptr, propertyNames, run, local, fixGeneration);
      for (LJSONSchemaSubSchemaResult& result : local) {
        if (!result.valid) {
          // The name node ends with this member: inside a combinator branch
          // the result would keep it to make its pointers later.
          MakePendingPointers(result);
          AddSubSchemaResult(std::move(result), output);
          break;
        }
      }
    }
    if (!matched) additional.push_back(member);
  }
  if (IsBranchDecided(run)) return;

  // The map is filled whenever optionalFixes is set, so a name not found in it is really absent
  // from the object. Both sides are decoded before they are compared.
  if (optionalFixes)
    for (const std::u16string& name : context.propertyNames)
      if (members.find(DecodeJSONStringText(name)) == members.end())
        AddFixOperation(kFixAddOptional, object, context, name, run);

  if (draft < kSchemaDraft2019) {
    if (LJSONSchemaNode* dependencies = plan.Group(kSchemaGroupDependencies))
      if (dependencies->GetJSONKind() == kJSONNodeKindObject)
        ValidateDependencies(dependencies, members, context, object, parent, run, output,
                             fixGeneration);
  } else {
    // From draft 2019-09 on, schemas and required names have a keyword each, and either may be
    // absent, so each group is looked up and checked by itself.
    for (int32_t group : {kSchemaGroupDependentSchemas, kSchemaGroupDependentRequired}) {
      LJSONSchemaNode* node = plan.Group(group);
      if (node && node->GetJSONKind() == kJSONNodeKindObject)
        ValidateDependencies(node, members, context, object, parent, run, output, fixGeneration);
    }
  }

  const int64_t count = static_cast<int64_t>(object->GetChildCount());
  // A minimum of 0 or less cannot be missed and is not tested. A maximum of 0 is tested, so a
  // single member breaks it; a negative maximum sets no limit.
  if (context.minProperties > 0 && count < context.minProperties)
    ReportFinding(false, kSubSchemaMessageError,
                  FormatText(validator_messages::kMinProperties, count, context.minProperties),
                  object, schema, nullptr, output, u"minProperties");
  if (context.maxProperties >= 0 && count > context.maxProperties)
    ReportFinding(false, kSubSchemaMessageError,
                  FormatText(validator_messages::kMaxProperties, count, context.maxProperties),
                  object, schema, nullptr, output, u"maxProperties");

  size_t missing = 0;
  size_t length = 0;  // of the finding's text, when its end is plain
  bool plainEnd = true;
  for (const std::u16string& name : context.requiredNames) {
    if (HasRequiredMember(object, name)) continue;
    ++missing;
    length += EscapedNameLength(name);
    // Overwritten for each missing name, so after the loop it describes the last one, which stands
    // at the end of the list where the cut works.
    plainEnd = EndsPlain(name);
    if (proposeFix) AddFixOperation(kFixAddRequired, object, context, name, run);
  }
  if (missing > 0) {
    LJSONSchemaSubSchemaResult::PendingText pending;
    pending.make = MakeRequiredText;
    // Only addresses are kept here: the context and the object have to outlive the finding until
    // its text is made.
    pending.data = &context;
    pending.node = object;
    pending.keyword = u"required";
    // The text can wait only when its exact length is known now. Otherwise it is made at once and
    // reported in full.
    if (plainEnd && DefersPointers()) {
      // "[", the names with ", " between them, "]".
      length += std::char_traits<char16_t>::length(validator_messages::kRequiredMissing) + 2 +
                2 * (missing - 1);
      // For "id" and "name" the lengths add up to 6, the brackets give 2 and one separator 2: 10,
      // the size of "[id, name]", to which the message's own length is added.
      ReportPendingFinding(false, kSubSchemaMessageError, pending, length, object, schema, output);
    } else {
      std::u16string text;
      MakeRequiredText(pending, text);
      ReportFinding(false, kSubSchemaMessageError, text, object, schema, nullptr, output,
                    u"required");
    }
  }

  if (LJSONSchemaNode* additionalGroup = plan.Group(kSchemaGroupAdditionalProperties)) {
    if (additionalGroup->GetJSONKind() == kJSONNodeKindValue &&
        additionalGroup->GetValueSubtype() == kJSONValueBoolean) {
      // However many members are additional, the object gets one finding, while the fixes below
      // remove them one by one.
      if (!additional.empty() && EqualsNoCase(additionalGroup->GetValueText(), u"false")) {
        ReportFixedFinding(false, kSubSchemaMessageError,
                           validator_messages::kAdditionalPropertiesFalse, object, additionalGroup,
                           output);
        if (proposeFix)
          for (const LJSONNode* member : additional)
            AddFixOperation(kFixRemoveAdditional, object, context, member->name, run);
      } else if (EqualsNoCase(additionalGroup->GetValueText(), u"true") &&
                 IsRecordingEvaluations()) {
        // With true, ValidateChild is not called for these members, so they are entered here as
        // evaluated by this group.
        for (const LJSONNode* member : additional)
          evaluatedMap[object].emplace(member, additionalGroup);
      }
    } else if (draft != kSchemaDraft04 || additionalGroup->GetJSONKind() == kJSONNodeKindObject) {
      // Draft 4 gets here only with an object as the group, later drafts with whatever is not a
      // boolean value. The group is then the schema of each additional member.
      for (const LJSONNode* member : additional) {
        if (IsStopRequested() || IsBranchDecided(run)) return;
        ValidateChild(object, member, additionalGroup, kSchemaGroupUnevaluatedProperties, run,
                      output, fixGeneration);
      }
    }
  }
}

// An entry counts only when the object has a member of its name. An array then demands further
// members, and a schema is applied to the object. The group's keyword and the draft decide which
// forms are accepted; an entry of another form is passed over without a finding.
void LJSONSchemaValidatorDraft4::ValidateDependencies(
    LJSONSchemaNode* group, const std::map<std::u16string, const LJSONNode*>& members,
    const LJSONSchemaWalkContext& context, const LJSONNode* object, const LJSONNode* parent,
    LJSONSchemaValidationRun& run, LJSONSchemaSubSchemaResultList& output, bool fixGeneration) {
  const int32_t kind = group->GetKeywordGroup();
  const bool namesAllowed = kind == kSchemaGroupDependentRequired ||
                            (kind == kSchemaGroupDependencies && draft < kSchemaDraft2019);
  const bool schemasAllowed = kind == kSchemaGroupDependentSchemas ||
                              (kind == kSchemaGroupDependencies && draft < kSchemaDraft2019);
  // Boolean schemas came with draft 6, so under draft 4 a boolean entry of the older keyword is
  // passed over.
  const bool booleansAllowed =
      kind == kSchemaGroupDependentSchemas ||
      (kind == kSchemaGroupDependencies && (draft == kSchemaDraft06 || draft == kSchemaDraft07));
  const bool proposeFix = fixGeneration && object && run.fixList && !run.fixList->suppress;

  for (LJSONSchemaNode* entry : group->GetChildren()) {
    if (IsStopRequested() || IsBranchDecided(run)) return;
    // Given an entry "card" that lists "address", an object without "card" is asked for nothing,
    // while one with "card" but no "address" gets one finding.
    if (members.find(DecodeJSONStringText(entry->GetName())) == members.end()) continue;
    if (entry->GetJSONKind() == kJSONNodeKindArray) {
      if (!namesAllowed) continue;
      for (const LJSONSchemaNode* item : entry->GetChildren()) {
        const std::u16string& name = item->GetValueText();
        if (members.find(DecodeJSONStringText(name)) != members.end()) continue;
        ReportFinding(false, kSubSchemaMessageError,
                      FormatText(validator_messages::kDependencyMissing,
                                 EscapeHTMLText(DecodedSchemaText(name))),
                      object, group, nullptr, output);
        if (proposeFix) AddFixOperation(kFixAddDependency, object, context, name, run);
      }
    } else if ((entry->GetJSONKind() == kJSONNodeKindObject && schemasAllowed) ||
               (IsBooleanSchema(entry) && booleansAllowed)) {
      // The schema applies to the whole object, not to the member that triggered it, so the object
      // goes in with its own parent.
      ValidateNode(object, parent, entry, run, output, fixGeneration);
    }
  }
}
