#include "jsonschema/validator/ValidationFixOperations.h"

#include <vector>

#include "foundation/JSONEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SampleValues.h"

namespace {

// A stored (JSON-escaped) name as a JSON Pointer reference token.
std::u16string ReferenceToken(const std::u16string& storedName) {
  std::u16string name = storedName;
  int count = 0;
  UnescapeJSONString(name, count);
  return EscapeJSONPointerToken(name);
}

// A pointer as the content of a JSON string.
std::u16string Quoted(std::u16string pointer) {
  EscapeJSONStringValue(pointer);
  return u"\"" + pointer + u"\"";
}

std::u16string AddText(const std::u16string& path, const std::u16string& value) {
  return u"{ \"op\": \"add\", \"path\": " + Quoted(path) + u", \"value\": " + value + u" }";
}
std::u16string ReplaceText(const std::u16string& path, const std::u16string& value) {
  return u"{ \"op\": \"replace\", \"path\": " + Quoted(path) + u", \"value\": " + value + u" }";
}
std::u16string RemoveText(const std::u16string& path) {
  return u"{ \"op\": \"remove\", \"path\": " + Quoted(path) + u" }";
}

// Whether a child in `group` holds a sub-schema (or a group of them) rather
// than a value: "default", "examples", "const", "enum", "required" and the
// "definitions"/"$defs" store describe no item, nor does an unknown member.
bool HoldsSubSchema(int32_t group) {
  switch (group) {
    case kSchemaGroupNone:
    case kSchemaGroupEnum:
    case kSchemaGroupRequired:
    case kSchemaGroupDefinitions:
    case kSchemaGroupDefault:
    case kSchemaGroupExamples:
    case kSchemaGroupConst:
    case kSchemaGroupVocabulary:
    case kSchemaGroupDependentRequired:
      return false;
    default:
      return true;
  }
}

// The only sub-schema child of `node`, or null when it has none or several.
LJSONSchemaNode* OnlySubSchemaChild(const LJSONSchemaNode* node) {
  LJSONSchemaNode* only = nullptr;
  for (LJSONSchemaNode* child : node->GetChildren()) {
    if (!HoldsSubSchema(child->GetKeywordGroup())) continue;
    if (only) return nullptr;
    only = child;
  }
  return only;
}

// A scalar literal: strings in quotes, everything else as written.
std::u16string ScalarLiteralText(const LJSONSchemaNode* literal) {
  if (literal->GetValueSubtype() == kJSONValueString)
    return u"\"" + literal->GetValueText() + u"\"";
  return literal->GetValueText();
}

// An entry of "enum": the scalars are visited in order and each one stops the
// visit with even odds, so earlier entries are favoured but all can be chosen.
std::u16string ChooseEnumValueText(const LJSONSchemaNode* enumGroup, LSampleRandom& random) {
  std::u16string chosen = u"\"\"";
  for (const LJSONSchemaNode* entry : enumGroup->GetChildren()) {
    if (entry->GetJSONKind() != kJSONNodeKindValue) continue;
    chosen = ScalarLiteralText(entry);
    if (random.Next() % 2 == 0) break;
  }
  return chosen;
}

}  // namespace

std::u16string BuildPatchPointer(const LJSONNode* node) {
  std::vector<std::u16string> tokens;
  for (const LJSONNode* n = node; n; n = n->parent) {
    const LJSONNode* p = n->parent;
    if (p && p->kind == kJSONNodeKindArray)
      tokens.push_back(FormatText(u"%d", static_cast<long long>(p->IndexOfChild(n))));
    else if (n->kind != kJSONNodeKindDocument && p && p->kind != kJSONNodeKindDocument)
      tokens.push_back(ReferenceToken(n->name));
  }
  std::u16string pointer;
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) pointer += u"/" + *it;
  return pointer;
}

bool WriteSchemaLiteralJSON(const LJSONSchemaNode* literal, std::u16string& text, size_t limit) {
  // Iterative, so that deeply nested literals are safe: each entry is a node
  // to write or, with a null node, a closing text.
  struct Step {
    const LJSONSchemaNode* node;
    const char16_t* closing;
    bool named;
    bool comma;
  };
  std::vector<Step> steps{{literal, nullptr, false, false}};
  while (!steps.empty()) {
    if (text.size() >= limit) return false;
    const Step step = steps.back();
    steps.pop_back();
    if (step.comma) text += u", ";
    if (!step.node) {
      text += step.closing;
      continue;
    }
    if (step.named) text += u"\"" + step.node->GetName() + u"\": ";
    const int32_t kind = step.node->GetJSONKind();
    if (kind != kJSONNodeKindObject && kind != kJSONNodeKindArray) {
      text += ScalarLiteralText(step.node);
      continue;
    }
    const bool object = kind == kJSONNodeKindObject;
    text += object ? u"{ " : u"[ ";
    steps.push_back({nullptr, object ? u" }" : u" ]", false, false});
    const auto& children = step.node->GetChildren();
    for (size_t i = children.size(); i-- > 0;)
      steps.push_back({children[i], nullptr, object, i > 0});
  }
  return text.size() < limit;
}

bool BuildFixOperations(int32_t fixType, const LJSONNode* instance, LJSONSchemaNode* schemaNode,
                        const std::u16string& propertyName, LFixValueSource& values,
                        LValidationFixOperation& fix) {
  if (!schemaNode) return false;
  fix = LValidationFixOperation();
  fix.fixType = fixType;
  fix.propertyName = propertyName;
  schemaNode->BuildSchemaPointer(fix.schemaPointer);
  fix.buildsStructure =
      fixType == kFixAddOptional || fixType == kFixAddRootValue || fixType == kFixAppendItem ? 1
                                                                                             : 0;
  if (instance) BuildJSONPointer(instance, fix.instancePointer);
  const std::u16string path = instance ? BuildPatchPointer(instance) : std::u16string();

  switch (fixType) {
    case kFixAddRequired:
    case kFixAddDependency:
    case kFixAddOptional: {
      LJSONSchemaNode* properties = schemaNode->GetPropertiesGroup();
      if (!properties || !instance) return false;
      size_t position = 0;
      LJSONSchemaNode* property = properties->FindChildByName(propertyName, position);
      if (!property) return false;
      fix.targetPointer = fix.instancePointer + u"/" + propertyName;
      std::u16string value;
      values.BuildSampleValueText(property, value);
      fix.operations.push_back(AddText(path + u"/" + ReferenceToken(propertyName), value));
      return true;
    }
    case kFixAppendItem: {
      LJSONSchemaNode* itemSchema = OnlySubSchemaChild(schemaNode);
      if (!instance || !itemSchema) return false;
      fix.targetPointer = fix.instancePointer + u"/" +
                          FormatText(u"%d", static_cast<long long>(instance->GetChildCount()));
      std::u16string value;
      values.BuildSampleValueText(itemSchema, value);
      fix.operations.push_back(AddText(path + u"/-", value));
      return true;
    }
    case kFixRemoveAdditional:
      if (!instance) return false;
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(RemoveText(path + u"/" + ReferenceToken(propertyName)));
      return true;
    case kFixEnumValue: {
      const LJSONSchemaNode* enumGroup = schemaNode->GetEnumGroup();
      if (!enumGroup || !instance) return false;
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(
          ReplaceText(path, ChooseEnumValueText(enumGroup, values.GetRandom())));
      return true;
    }
    case kFixToString: {
      if (!instance || instance->kind != kJSONNodeKindValue) return false;
      std::u16string text = static_cast<const LJSONNodeValue*>(instance)->valueText;
      EscapeJSONStringValue(text);
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(ReplaceText(path, u"\"" + text + u"\""));
      return true;
    }
    case kFixToInteger:
    case kFixToNumber: {
      if (!instance || instance->kind != kJSONNodeKindValue) return false;
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(
          ReplaceText(path, static_cast<const LJSONNodeValue*>(instance)->valueText));
      return true;
    }
    case kFixToObject:
    case kFixToArray:
      if (!instance) return false;
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(ReplaceText(path, fixType == kFixToObject ? u"{ }" : u"[ ]"));
      return true;
    case kFixConstValue: {
      const LJSONSchemaNode* constGroup = schemaNode->GetConstGroup();
      if (!constGroup || !instance) return false;
      std::u16string value;
      if (!WriteSchemaLiteralJSON(constGroup, value, kMaxConstFixBytes / sizeof(char16_t)))
        return false;
      fix.targetPointer = fix.instancePointer;
      fix.operations.push_back(ReplaceText(path, value));
      return true;
    }
    case kFixAddRootValue: {
      fix.instancePointer.clear();
      const uint32_t flags = schemaNode->GetTypeFlags();
      if (flags & kSchemaTypeObject)
        fix.operations.push_back(AddText(u"", u"{ }"));
      else if (flags & kSchemaTypeArray)
        fix.operations.push_back(AddText(u"", u"[ ]"));
      return true;
    }
    default:
      return false;
  }
}
