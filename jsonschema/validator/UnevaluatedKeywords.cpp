// "unevaluatedProperties" and "unevaluatedItems": which members and items
// other keywords of a schema evaluated successfully, kept in the evaluated
// map while the walk runs, and the two checks that read it.

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

bool IsTrueText(const std::u16string& text) {
  return text.size() == 4 && (text[0] == u't' || text[0] == u'T') &&
         (text[1] == u'r' || text[1] == u'R') && (text[2] == u'u' || text[2] == u'U') &&
         (text[3] == u'e' || text[3] == u'E');
}

bool IsSchemaObject(const LJSONSchemaNode* node) {
  return node->GetJSONKind() == kJSONNodeKindObject;
}

}  // namespace

bool LJSONSchemaValidatorDraft4::IsRecordingEvaluations() const {
  return recordingScopes > 0 || (optionFlags & kValidatorOptionReportUnevaluated) != 0;
}

void LJSONSchemaValidatorDraft4::RecordEvaluatedChild(
    const LJSONNode* container, const LJSONNode* child,
    const LJSONSchemaSubSchemaResultList& childResults, LEvaluatedMap& snapshot, int32_t group) {
  RecordEvaluatedChild(container, child, HasErrorResult(childResults), snapshot, group);
}

void LJSONSchemaValidatorDraft4::RecordEvaluatedChild(const LJSONNode* container,
                                                      const LJSONNode* child, bool childFailed,
                                                      LEvaluatedMap& snapshot, int32_t group) {
  if (childFailed) {
    evaluatedMap.swap(snapshot);
    return;
  }
  if (!IsRecordingEvaluations()) return;
  for (auto it = walkSteps.rbegin(); it != walkSteps.rend(); ++it) {
    const bool asks = group == kSchemaGroupUnevaluatedItems ? it->hasUnevaluatedItems
                                                            : it->hasUnevaluatedProperties;
    if (asks && it->schemaNode) {
      evaluatedMap[container].emplace(child, it->schemaNode);
      return;
    }
  }
  // The report of unevaluated members asks at every schema: the schema that
  // evaluated the member, and those around it, count it.
  if (group == kSchemaGroupUnevaluatedProperties &&
      (optionFlags & kValidatorOptionReportUnevaluated) != 0 && !walkSteps.empty() &&
      walkSteps.back().schemaNode)
    evaluatedMap[container].emplace(child, walkSteps.back().schemaNode);
}

bool LJSONSchemaValidatorDraft4::IsChildEvaluated(const LJSONNode* container,
                                                  const LJSONNode* child,
                                                  const LJSONSchemaNode* schema) const {
  auto own = evaluatedMap.find(container);
  if (own == evaluatedMap.end()) return false;
  auto range = own->second.equal_range(child);
  for (auto it = range.first; it != range.second; ++it)
    for (const LJSONSchemaNode* scope = it->second; scope; scope = scope->GetParent())
      if (scope == schema) return true;
  return false;
}

void LJSONSchemaValidatorDraft4::ValidateUnevaluated(const LJSONNode* instance,
                                                     LJSONSchemaNode* schema,
                                                     LJSONSchemaValidationRun& run,
                                                     LJSONSchemaSubSchemaResultList& output,
                                                     bool fixGeneration) {
  const bool isObject = instance->kind == kJSONNodeKindObject;
  LJSONSchemaNode* keyword = schema->FindGroup(isObject ? kSchemaGroupUnevaluatedProperties
                                                        : kSchemaGroupUnevaluatedItems);
  const bool report = isObject && (optionFlags & kValidatorOptionReportUnevaluated) != 0;
  if (!keyword && !report) return;
  const int32_t group = isObject ? kSchemaGroupUnevaluatedProperties : kSchemaGroupUnevaluatedItems;

  for (const LJSONNode* child : instance->children) {
    if (IsStopRequested()) return;
    if (IsChildEvaluated(instance, child, schema)) continue;
    if (keyword && IsSchemaObject(keyword)) {
      ValidateChild(instance, child, keyword, group, run, output, fixGeneration);
    } else if (keyword && keyword->GetValueSubtype() == kJSONValueBoolean &&
               !IsTrueText(keyword->GetValueText())) {
      ReportFinding(false, kSubSchemaMessageError,
                    isObject ? u"unevaluatedProperties is false constraint violated. The JSON "
                               u"node was not validated at this schema."
                             : u"unevaluatedItems is false constraint violated. The JSON node was "
                               u"not validated at this schema.",
                    child, keyword, nullptr, output);
    } else if (report) {
      std::u16string schemaPointer;
      schema->BuildSchemaPointer(schemaPointer);
      // Appended, not assigned: GCC 12 at -O2 takes assigning a literal here
      // for a copy onto itself (-Wrestrict).
      if (schemaPointer.empty()) schemaPointer.push_back(u'#');
      LJSONSchemaSubSchemaResult warning = MakeSubSchemaResult(
          true, kSubSchemaMessageWarning,
          FormatText(u"JSON node <strong>%s</strong> not evaluated or successfully validated at "
                     u"schema level %s. Validation mode report.",
                     EscapeHTMLText(child->name), EscapeHTMLText(schemaPointer)),
          child, nullptr, {});
      MakePendingPointers(warning);
      extraResults.push_back(std::move(warning));
    } else if (keyword) {
      evaluatedMap[instance].emplace(child, keyword);
    }
  }
}
