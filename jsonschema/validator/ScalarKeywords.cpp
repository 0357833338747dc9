// The keyword checks of one scalar value: the numeric bounds, "multipleOf",
// the string lengths, "pattern" and "format". Every check adds its finding to
// the value's result record; a keyword that does not apply to the value's
// type adds a note.

#include <cmath>
#include <limits>

#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONNumberValue.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/DecimalMultiple.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SchemaRegexCache.h"

namespace {

constexpr double kMultipleTolerance = 2.220446049250313e-16;
constexpr double kTwoPow63 = 9223372036854775808.0;

// Exact comparisons of a 64-bit integer with a double limit: -1, 0 or 1.
int CompareIntegerWithLimit(int64_t value, double limit) {
  if (std::isnan(limit)) return 0;
  if (limit >= kTwoPow63) return -1;
  if (limit < -kTwoPow63) return 1;
  const double floored = std::floor(limit);
  const int64_t whole = static_cast<int64_t>(floored);
  if (value < whole) return -1;
  if (value > whole) return 1;
  return floored == limit ? 0 : -1;  // value == floor(limit) < limit
}

// The limit as the integer messages print it: its fraction dropped.
int64_t LimitAsInteger(double limit) {
  if (limit >= kTwoPow63) return std::numeric_limits<int64_t>::max();
  if (limit < -kTwoPow63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(limit);
}

// Whether a number text is a plain decimal (no exponent) with at most 15
// significant digits and a short fraction. Such numbers read as distinct
// doubles, in their order (15 digits survive the round trip through a
// double), so two of them compare as their doubles do.
bool IsShortDecimal(std::u16string_view text) {
  size_t i = !text.empty() && text[0] == u'-' ? 1 : 0;
  size_t significant = 0, fraction = 0, digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'.') {
      if (point || digits == 0) return false;
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return false;
    ++digits;
    if (point) ++fraction;
    if (significant > 0 || c != u'0') ++significant;
  }
  return digits > 0 && text.back() != u'.' && significant <= 15 && fraction <= 20;
}

bool IsNumericKeyword(const LJSONSchemaNode* node, const char16_t* keyword) {
  auto it = node->GetKeywords().find(keyword);
  return it != node->GetKeywords().end() &&
         (it->second.kind == kJSONValueInteger || it->second.kind == kJSONValueDouble);
}

// Adds findings to a value's result record.
class ScalarFindings {
public:
  // `deferPointers`: note the schema node instead of its pointer text.
  ScalarFindings(LJSONSchemaSubSchemaResult& record, const LJSONSchemaNode* schema,
                 bool deferPointers, LJSONSchemaValidationRun& run)
      : record(record), schema(schema), deferPointers(deferPointers), run(run) {}

  void Failure(const std::u16string& text, const char16_t* keyword) {
    Add(kSubSchemaMessageError, text, keyword);
    record.valid = false;
  }
  void Note(const std::u16string& text, const char16_t* keyword) {
    Add(kSubSchemaMessageWarning, text, keyword);
  }
  // The note for a keyword that does not apply to the value's type.
  void NotApplied(const char16_t* prefix, uint32_t typeFlag, const char16_t* keyword) {
    Note(prefix + SchemaTypeFlagToName(typeFlag) + u"\"", keyword);
  }

private:
  void Add(int32_t kind, const std::u16string& text, const char16_t* keyword) {
    record.messages.emplace_back(kind, text);
    record.keyword = keyword ? keyword : u"";
    if (record.schemaPointer.empty() && !record.pendingSchema && schema) {
      if (deferPointers) {
        record.pendingSchema = schema;
        return;
      }
      const LJSONSchemaValidationRun::SchemaPlace& place = run.PlaceOf(schema);
      record.schemaPointer = place.pointer;
      record.schemaDocument = place.document;
    }
  }

  LJSONSchemaSubSchemaResult& record;
  const LJSONSchemaNode* schema;
  bool deferPointers;
  LJSONSchemaValidationRun& run;
};

// The keyword checks of one scalar value, a step per member, in the order
// the findings are reported: the bounds, "multipleOf", the lengths and
// "pattern". "format" follows in the validator, on the text as decoded here.
class ScalarKeywordsRun {
public:
  ScalarKeywordsRun(std::u16string& valueText, int64_t integerValue, double numberValue,
                    uint32_t typeFlag, const LJSONSchemaWalkContext& context,
                    LJSONSchemaSubSchemaResult& result, bool deferPointers,
                    LJSONSchemaValidationRun& run)
      : valueText(valueText),
        integerValue(integerValue),
        numberValue(numberValue),
        typeFlag(typeFlag),
        isInteger(typeFlag == kSchemaTypeInteger),
        isNumber(typeFlag == kSchemaTypeNumber),
        isString(typeFlag == kSchemaTypeString),
        // The texts of the value and the limit are shown when a 64-bit
        // integer or a double cannot show them.
        valuePrintable(isInteger ? integerValue != std::numeric_limits<int64_t>::max() &&
                                       integerValue != std::numeric_limits<int64_t>::min()
                                 : std::isfinite(numberValue)),
        shortValue((isInteger || isNumber) && IsShortDecimal(valueText)),
        context(context),
        schema(context.schemaNode),
        findings(result, schema, deferPointers, run),
        run(run) {}

  // The lower and upper bounds: the numeric exclusive forms (draft-06 on),
  // then "minimum" and "maximum", exclusive by the draft-04 boolean form.
  void Bounds(int32_t draft) {
    if (draft >= kSchemaDraft06 && context.exclusiveMinimumSet && schema &&
        IsNumericKeyword(schema, u"exclusiveMinimum"))
      Lower(context.exclusiveMinimum, context.exclusiveMinimumText, true, u"exclusiveMinimum",
            u"exclusiveMinimum constraint is not applied to value of type \"");
    if (draft >= kSchemaDraft06 && context.exclusiveMaximumSet && schema &&
        IsNumericKeyword(schema, u"exclusiveMaximum"))
      Upper(context.exclusiveMaximum, context.exclusiveMaximumText, true, u"exclusiveMaximum",
            u"exclusiveMaximum constraint is not applied to value of type \"");
    if (context.minimumSet)
      Lower(context.minimum, context.minimumText, context.exclusiveMinimumFlag, u"minimum",
            u"minimum constraint is not applied to value of type \"");
    if (context.maximumSet)
      Upper(context.maximum, context.maximumText, context.exclusiveMaximumFlag, u"maximum",
            u"maximum constraint is not applied to value of type \"");
  }

  void MultipleOf() {
    if (!context.multipleOfSet || context.multipleOf == 0) return;
    if (isInteger)
      IntegerMultipleOf();
    else if (isNumber)
      NumberMultipleOf();
    else
      findings.NotApplied(u"multipleOf constraint is not applied to value of type \"", typeFlag,
                          u"multipleOf");
  }

  // "minLength" and "maxLength" in code points.
  void Lengths() {
    if (context.minLength < 0 && context.maxLength < 0) return;
    if (!isString) {
      findings.NotApplied(
          u"minLength or maxLength constraints are not applied to values of type \"", typeFlag,
          nullptr);
      return;
    }
    Decode();
    const int64_t length = run.longStringCodePoints >= 0
                               ? run.longStringCodePoints
                               : static_cast<int64_t>(CountCodePoints(valueText));
    if (context.minLength >= 0 && length < context.minLength)
      findings.Failure(
          FormatText(u"Length of %d is less than minLength of %d", length, context.minLength),
          u"minLength");
    if (context.maxLength >= 0 && length > context.maxLength)
      findings.Failure(
          FormatText(u"Length of %d is more than maxLength of %d", length, context.maxLength),
          u"maxLength");
  }

  // "pattern", searched anywhere in the decoded value.
  void Pattern() {
    if (!context.patternSet) return;
    if (!isString) {
      findings.NotApplied(u"pattern constraint is not applied to values of type \"", typeFlag,
                          u"pattern");
      return;
    }
    Decode();
    const LSchemaPatternSearch& regex = run.regexCache->GetEscaped(context.pattern);
    std::u16string pattern = context.pattern;
    auto decodePattern = [&pattern] {
      int count = 0;
      UnescapeJSONString(pattern, count);
      return pattern;
    };
    if (!regex.IsValid()) {
      findings.Failure(FormatText(u"Error on evaluating pattern \"%s\" for value \"%s\"\n%s",
                                  EscapeHTMLText(decodePattern()), EscapeHTMLText(valueText),
                                  u"The regular expression does not compile."),
                       u"pattern");
      return;
    }
    switch (SearchSchemaRegex(regex, valueText)) {
      case LRegexOutcome::Found:
        break;
      case LRegexOutcome::NotFound:
        findings.Failure(FormatText(u"pattern \"%s\" is not matched for value \"%s\"",
                                    EscapeHTMLText(decodePattern()), EscapeHTMLText(valueText)),
                         u"pattern");
        break;
      case LRegexOutcome::TooComplex:
        // Not a verdict: the value is neither passed nor failed by it.
        findings.Note(FormatText(u"pattern \"%s\" too complex to evaluate for value \"%s\"",
                                 EscapeHTMLText(decodePattern()), EscapeHTMLText(valueText)),
                      u"pattern");
        break;
      case LRegexOutcome::Failed:
        findings.Failure(FormatText(u"Internal error on evaluating pattern \"%s\" for value "
                                    u"\"%s\"",
                                    EscapeHTMLText(decodePattern()), EscapeHTMLText(valueText)),
                         nullptr);
        break;
    }
  }

  // Whether the steps so far decoded the value's JSON escapes.
  bool& Decoded() { return decoded; }

private:
  // The value compared with a limit, by exact decimal value: 1e309 is above
  // every double and 99999999999999999999 above every 64-bit integer.
  int Compare(double limit, const std::u16string& limitText) const {
    if (shortValue && IsShortDecimal(limitText)) {
      const double value = isInteger ? static_cast<double>(integerValue) : numberValue;
      return value < limit ? -1 : (value > limit ? 1 : 0);
    }
    if (std::optional<int> exact = CompareJSONNumberTexts(valueText, limitText)) return *exact;
    if (isInteger) return CompareIntegerWithLimit(integerValue, limit);
    return numberValue < limit ? -1 : (numberValue > limit ? 1 : 0);
  }

  bool Printable(double limit) const {
    return valuePrintable && std::isfinite(limit) && !(isInteger && std::fabs(limit) >= kTwoPow63);
  }

  void FailBound(const char16_t* integerText, const char16_t* numberText, const char16_t* plainText,
                 double limit, const std::u16string& limitText, const char16_t* keyword) {
    if (!Printable(limit))
      findings.Failure(FormatText(plainText, EscapeHTMLText(valueText), EscapeHTMLText(limitText)),
                       keyword);
    else if (isInteger)
      findings.Failure(FormatText(integerText, integerValue, LimitAsInteger(limit)), keyword);
    else
      findings.Failure(FormatText(numberText, numberValue, limit), keyword);
  }

  // `exclusive` fails on equality too.
  void Lower(double limit, const std::u16string& limitText, bool exclusive, const char16_t* keyword,
             const char16_t* notApplied) {
    if (!isInteger && !isNumber) {
      findings.NotApplied(notApplied, typeFlag, keyword);
      return;
    }
    const int c = Compare(limit, limitText);
    if (!(exclusive ? c <= 0 : c < 0)) return;
    if (exclusive)
      FailBound(u"Value of %d is less than or equal to exclusive minimum value of %d",
                u"Value of %f is less than or equal to exclusive minimum value of %f",
                u"Value of %s is less than or equal to exclusive minimum value of %s", limit,
                limitText, keyword);
    else
      FailBound(u"Value of %d is less than minimum value of %d",
                u"Value of %f is less than minimum value of %f",
                u"Value of %s is less than minimum value of %s", limit, limitText, keyword);
  }

  void Upper(double limit, const std::u16string& limitText, bool exclusive, const char16_t* keyword,
             const char16_t* notApplied) {
    if (!isInteger && !isNumber) {
      findings.NotApplied(notApplied, typeFlag, keyword);
      return;
    }
    const int c = Compare(limit, limitText);
    if (!(exclusive ? c >= 0 : c > 0)) return;
    if (exclusive)
      FailBound(u"Value of %d is larger or equal than exclusive maximum value of %d",
                u"Value of %f is larger or equal than exclusive maximum value of %f",
                u"Value of %s is larger or equal than exclusive maximum value of %s", limit,
                limitText, keyword);
    else
      FailBound(u"Value of %d is larger than maximum value of %d",
                u"Value of %f is larger than maximum value of %f",
                u"Value of %s is larger than maximum value of %s", limit, limitText, keyword);
  }

  std::u16string DivisorText() const {
    std::u16string divisorText;
    if (schema) schema->GetKeywordValue(u"multipleOf", divisorText);
    return divisorText;
  }

  void IntegerMultipleOf() {
    if (integerValue == 0) return;
    const double divisor = context.multipleOf;
    const std::u16string divisorText = DivisorText();
    const std::optional<bool> exact = IsDecimalMultiple(valueText, divisorText);
    if (divisor != std::trunc(divisor)) {
      // 4 is a multiple of 0.5: an integer meets a fractional divisor by the
      // same exact decimal test as any number. Only a divisor whose text
      // cannot be read keeps the old refusal.
      if (!exact)
        findings.Failure(u"multipleOf with fractional part is not applied to integer values",
                         u"multipleOf");
      else if (!*exact)
        findings.Failure(FormatText(u"Value of %d is not a multiple of %f", integerValue, divisor),
                         u"multipleOf");
      return;
    }
    // Decided on the texts first: an integer beyond 64 bits keeps every digit
    // there. A divisor of 2^63 or more divides no 64-bit value but 0.
    const double magnitude = std::fabs(divisor);
    const bool multiple =
        exact ? *exact
              : magnitude < kTwoPow63 && integerValue % static_cast<int64_t>(magnitude) == 0;
    if (!multiple)
      findings.Failure(
          valuePrintable && std::isfinite(divisor)
              ? FormatText(u"Value of %d is not a multiple of %f", integerValue, divisor)
              : FormatText(u"Value of %s is not a multiple of %s", EscapeHTMLText(valueText),
                           EscapeHTMLText(divisorText)),
          u"multipleOf");
  }

  void NumberMultipleOf() {
    if (numberValue == 0) return;
    const double divisor = context.multipleOf;
    const std::u16string divisorText = DivisorText();
    const std::optional<bool> exact = IsDecimalMultiple(valueText, divisorText);
    bool multiple;
    if (exact) {
      multiple = *exact;
    } else {
      const double r = std::fmod(numberValue, divisor);
      multiple = !(r > kMultipleTolerance || r < -kMultipleTolerance);
    }
    if (!multiple)
      findings.Failure(
          valuePrintable && std::isfinite(divisor)
              ? FormatText(u"Value of %f is not a multiple of %f", numberValue, divisor)
              : FormatText(u"Value of %s is not a multiple of %s", EscapeHTMLText(valueText),
                           EscapeHTMLText(divisorText)),
          u"multipleOf");
  }

  // The value's JSON escapes decoded, once, before the first step that reads
  // its characters.
  void Decode() {
    if (decoded) return;
    decoded = true;
    int count = 0;
    if (valueText.find(u'\\') != std::u16string::npos) UnescapeJSONString(valueText, count);
  }

  std::u16string& valueText;
  const int64_t integerValue;
  const double numberValue;
  const uint32_t typeFlag;
  const bool isInteger;
  const bool isNumber;
  const bool isString;
  const bool valuePrintable;
  const bool shortValue;
  const LJSONSchemaWalkContext& context;
  const LJSONSchemaNode* schema;
  ScalarFindings findings;
  LJSONSchemaValidationRun& run;
  bool decoded = false;
};

}  // namespace

bool LJSONSchemaValidatorDraft4::ValidateScalarKeywords(
    std::u16string& valueText, int64_t integerValue, double numberValue, uint32_t typeFlag,
    const LJSONSchemaWalkContext& context, LJSONSchemaSubSchemaResult& result,
    const LJSONNode* instance, const std::u16string& instancePath, LJSONSchemaValidationRun& run) {
  (void)instance;
  (void)instancePath;
  ScalarKeywordsRun keywords(valueText, integerValue, numberValue, typeFlag, context, result,
                             DefersPointers(), run);
  keywords.Bounds(draft);
  keywords.MultipleOf();
  keywords.Lengths();
  keywords.Pattern();
  ValidateFormatKeyword(valueText, keywords.Decoded(), typeFlag, context, result, run);
  return true;
}
