// The "type" keyword: classifying an instance value into one schema type flag
// and matching it against the schema's flags, with the fixes that change a
// value's type; and the preparation of scalar values for their keyword checks.

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONNumberValue.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaInstanceLookup.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;

std::u16string ExpectedTypesText(uint32_t flags) {
  std::vector<std::u16string> names;
  SchemaTypeFlagsToNames(flags, names);
  std::u16string text = u"[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += u", ";
    text += names[i];
  }
  return text + u"]";
}

void MakeTypeMismatchText(uint32_t detected, uint32_t flags, std::u16string& text) {
  text = u"The node type \"" + SchemaTypeFlagToName(detected) +
         u"\" doesn't match one of the schema type(s): " + ExpectedTypesText(flags);
}

// The same from what a result inside combinator branches noted: the detected
// type in the low half of the value, the schema's types in the high one.
void MakeTypeMismatchText(const LJSONSchemaSubSchemaResult::PendingText& pending,
                          std::u16string& text) {
  MakeTypeMismatchText(static_cast<uint32_t>(pending.value),
                       static_cast<uint32_t>(pending.value >> 32), text);
}

// Whole text as a base-10 signed 64-bit integer (leading blanks and a sign).
bool ReadsAsInteger(const std::u16string& text) {
  std::string ascii = Utf16ToUtf8(text);
  size_t i = 0;
  while (i < ascii.size() && (ascii[i] == ' ' || ascii[i] == '\t')) ++i;
  if (i < ascii.size() && ascii[i] == '+') ++i;
  if (i >= ascii.size()) return false;
  int64_t value = 0;
  auto [end, error] = std::from_chars(ascii.data() + i, ascii.data() + ascii.size(), value);
  return error == std::errc() && end == ascii.data() + ascii.size();
}

bool ReadsAsNumber(const std::u16string& text) {
  std::string ascii = Utf16ToUtf8(text);
  size_t i = 0;
  while (i < ascii.size() && (ascii[i] == ' ' || ascii[i] == '\t')) ++i;
  if (i < ascii.size() && ascii[i] == '+') ++i;
  if (i >= ascii.size()) return false;
  double value = 0;
  auto [end, error] = std::from_chars(ascii.data() + i, ascii.data() + ascii.size(), value);
  return error == std::errc() && end == ascii.data() + ascii.size();
}

const LJSONValueText& ValueTextOf(const LJSONNode* node) {
  return static_cast<const LJSONNodeValue*>(node)->valueText;
}

}  // namespace

uint32_t LJSONSchemaValidatorDraft4::DetectNodeType(const LJSONNode* node, int64_t* wholeValue,
                                                    bool* wholeValueSet) {
  if (wholeValueSet) *wholeValueSet = false;
  if (!node) return kSchemaTypeAny;
  if (node->kind == kJSONNodeKindObject) return kSchemaTypeObject;
  if (node->kind == kJSONNodeKindArray) return kSchemaTypeArray;
  if (node->kind != kJSONNodeKindValue) return kSchemaTypeAny;
  const uint32_t flag = ValueSubtypeToSchemaTypeFlag(node->valueSubtype);
  if (flag != kSchemaTypeNumber) return flag;
  double value = 0;
  const auto* valueNode = static_cast<const LJSONNodeValue*>(node);
  if (!valueNode->GetDouble(value))
    return IsWholeJSONNumberText(valueNode->valueText) ? kSchemaTypeInteger : flag;
  // A finite double with a fraction reads from a text with a fraction: every
  // whole number reads as a whole double.
  if (std::isfinite(value) && value != std::trunc(value)) return flag;
  if (!std::isfinite(value) || value >= kTwoPow63 || value < -kTwoPow63)
    // A whole number beyond 64 bits (or beyond the double range) is still an
    // integer; it has no 64-bit value.
    return IsWholeJSONNumberText(valueNode->valueText) ? kSchemaTypeInteger : flag;
  // Doubles round: 1.5e-400 reads as 0 and 2^53 + 0.5 as a whole number.
  // The text decides then.
  if ((value == 0 || std::fabs(value) >= 9007199254740992.0) &&
      !IsWholeJSONNumberText(valueNode->valueText))
    return flag;
  if (wholeValue)
    *wholeValue =
        value < -kTwoPow63 ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(value);
  if (wholeValueSet) *wholeValueSet = true;
  return kSchemaTypeInteger;
}

bool LJSONSchemaValidatorDraft4::DetectedTypeFits(uint32_t detected, uint32_t typeSet) {
  if (typeSet & kSchemaTypeAny) return true;
  return detected != 0 && detected != kSchemaTypeAny &&
         ((typeSet & detected) ||
          (detected == kSchemaTypeInteger && (typeSet & kSchemaTypeNumber)));
}

bool LJSONSchemaValidatorDraft4::CheckNodeType(const LJSONNode* instance, const LJSONNode* parent,
                                               const LJSONSchemaWalkContext& context,
                                               LJSONSchemaSubSchemaResult& result,
                                               bool fixGeneration, LJSONSchemaValidationRun& run) {
  if (context.typeSet & kSchemaTypeAny) return true;
  return CheckDetectedType(instance, DetectNodeType(instance), parent, context, result,
                           fixGeneration, run);
}

bool LJSONSchemaValidatorDraft4::CheckDetectedType(const LJSONNode* instance, uint32_t detected,
                                                   const LJSONNode* parent,
                                                   const LJSONSchemaWalkContext& context,
                                                   LJSONSchemaSubSchemaResult& result,
                                                   bool fixGeneration,
                                                   LJSONSchemaValidationRun& run) {
  const uint32_t flags = context.typeSet;
  if (DetectedTypeFits(detected, flags)) return true;
  const bool suppressed = !run.fixList || run.fixList->suppress;

  if (detected == 0 || detected == kSchemaTypeAny) {
    const std::u16string expected = ExpectedTypesText(flags);
    if (instance) {
      const std::u16string text =
          instance->kind == kJSONNodeKindValue ? ValueTextOf(instance) : std::u16string();
      result = MakeSubSchemaResult(false, kSubSchemaMessageError,
                                   u"Type detection failed for value: \"" + EscapeHTMLText(text) +
                                       u"\". Expected type(s): " + expected,
                                   instance, context.schemaNode, u"type");
    } else {
      result =
          MakeSubSchemaResult(false, kSubSchemaMessageError,
                              u"No input data for type detection. Expected type(s): " + expected,
                              nullptr, context.schemaNode, u"type");
      if (fixGeneration && parent && !suppressed)
        AddFixOperation(kFixAddRootValue, nullptr, context, {}, run);
    }
    return false;
  }
  if (DefersPointers()) {
    static const std::u16string kNone;
    result = MakeSubSchemaResult(false, kSubSchemaMessageError, kNone, instance, context.schemaNode,
                                 u"type");
    result.pendingText.make = MakeTypeMismatchText;
    result.pendingText.value = uint64_t{detected} | uint64_t{flags} << 32;
  } else {
    std::u16string text;
    MakeTypeMismatchText(detected, flags, text);
    result = MakeSubSchemaResult(false, kSubSchemaMessageError, text, instance, context.schemaNode,
                                 u"type");
  }
  if (!fixGeneration || suppressed || detected == kSchemaTypeObject || detected == kSchemaTypeArray)
    return false;
  const bool samples = run.fixList->addOptional && run.fixList->sampleValues;
  if (flags & kSchemaTypeObject) {
    if (samples) AddFixOperation(kFixToObject, instance, context, {}, run);
  } else if (flags & kSchemaTypeArray) {
    if (samples) AddFixOperation(kFixToArray, instance, context, {}, run);
  } else if (flags & kSchemaTypeString) {
    AddFixOperation(kFixToString, instance, context, {}, run);
  } else if (flags & kSchemaTypeInteger) {
    if ((detected == kSchemaTypeString || detected == kSchemaTypeNumber) &&
        ReadsAsInteger(ValueTextOf(instance)))
      AddFixOperation(kFixToInteger, instance, context, {}, run);
  } else if (flags & kSchemaTypeNumber) {
    if (detected == kSchemaTypeString && ReadsAsNumber(ValueTextOf(instance)))
      AddFixOperation(kFixToNumber, instance, context, {}, run);
  }
  return false;
}

bool LJSONSchemaValidatorDraft4::ValidateScalarValue(const LJSONNode* value,
                                                     const LJSONNode* /*parent*/,
                                                     const LJSONSchemaWalkContext& context,
                                                     LJSONSchemaSubSchemaResult& result,
                                                     LJSONSchemaValidationRun& run) {
  if (!value || value->kind != kJSONNodeKindValue || !context.schemaNode) return false;
  Detection detection;
  detection.type = DetectNodeType(value, &detection.whole, &detection.wholeSet);
  return ValidateDetectedScalar(value, detection, context, result, run);
}

bool LJSONSchemaValidatorDraft4::ValidateDetectedScalar(const LJSONNode* value,
                                                        const Detection& detection,
                                                        const LJSONSchemaWalkContext& context,
                                                        LJSONSchemaSubSchemaResult& result,
                                                        LJSONSchemaValidationRun& run) {
  if (!value || value->kind != kJSONNodeKindValue || !context.schemaNode) return false;
  // The pointer of an item costs a search of its array: it is set once the
  // record has something to report.
  struct PointerOnReport {
    const LJSONNode* value;
    LJSONSchemaSubSchemaResult& result;
    bool defer;
    ~PointerOnReport() {
      if (result.messages.empty()) return;
      result.SetInstancePlace(value);
      if (defer) {
        result.pendingInstance = value;
        return;
      }
      std::u16string pointer;
      BuildJSONPointer(value, pointer);
      result.instancePointer = u"#" + pointer;
    }
  } pointerOnReport{value, result, DefersPointers()};
  // The checks may decode the text in place: they get a copy, in storage
  // the run reuses for every value.
  std::u16string& text = run.scratchText;
  text.assign(ValueTextOf(value));
  const int64_t whole = detection.whole;
  const bool wholeSet = detection.wholeSet;
  const uint32_t detected = detection.type;
  const auto* valueNode = static_cast<const LJSONNodeValue*>(value);
  int64_t integerValue = 0;
  double numberValue = 0;
  // Values beyond the 64-bit or double range are compared by their texts
  // (ScalarKeywords.cpp); the saturated numbers only feed the messages.
  if (detected == kSchemaTypeInteger) {
    if (wholeSet)
      integerValue = whole;
    else if (!valueNode->GetInt64(integerValue))
      integerValue = !text.empty() && text[0] == u'-' ? std::numeric_limits<int64_t>::min()
                                                      : std::numeric_limits<int64_t>::max();
  } else if (detected == kSchemaTypeNumber) {
    valueNode->GetDouble(numberValue);
  }
  return ValidateScalarKeywords(text, integerValue, numberValue, detected, context, result, value,
                                {}, run);
}
