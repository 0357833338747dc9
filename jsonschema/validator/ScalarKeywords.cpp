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

}  // namespace

bool LJSONSchemaValidatorDraft4::ValidateScalarKeywords(
    std::u16string& valueText, int64_t integerValue, double numberValue, uint32_t typeFlag,
    const LJSONSchemaWalkContext& context, LJSONSchemaSubSchemaResult& result,
    const LJSONNode* instance, const std::u16string& instancePath, LJSONSchemaValidationRun& run) {
  (void)instance;
  (void)instancePath;
  const LJSONSchemaNode* schema = context.schemaNode;
  ScalarFindings findings(result, schema, DefersPointers(), run);
  const bool isInteger = typeFlag == kSchemaTypeInteger;
  const bool isNumber = typeFlag == kSchemaTypeNumber;

  // Lower and upper bounds, compared by exact decimal value: 1e309 is above
  // every double and 99999999999999999999 above every 64-bit integer. `c` is
  // the value compared with the limit; `exclusive` fails on equality too.
  const bool shortValue = (isInteger || isNumber) && IsShortDecimal(valueText);
  auto compare = [&](double limit, const std::u16string& limitText) {
    if (shortValue && IsShortDecimal(limitText)) {
      const double value = isInteger ? static_cast<double>(integerValue) : numberValue;
      return value < limit ? -1 : (value > limit ? 1 : 0);
    }
    if (std::optional<int> exact = CompareJSONNumberTexts(valueText, limitText)) return *exact;
    if (isInteger) return CompareIntegerWithLimit(integerValue, limit);
    return numberValue < limit ? -1 : (numberValue > limit ? 1 : 0);
  };
  // The texts of the value and the limit when a 64-bit integer or a double
  // cannot show them.
  const bool valuePrintable = isInteger ? integerValue != std::numeric_limits<int64_t>::max() &&
                                              integerValue != std::numeric_limits<int64_t>::min()
                                        : std::isfinite(numberValue);
  auto printable = [&](double limit) {
    return valuePrintable && std::isfinite(limit) && !(isInteger && std::fabs(limit) >= kTwoPow63);
  };
  auto failBound = [&](const char16_t* integerText, const char16_t* numberText,
                       const char16_t* plainText, double limit, const std::u16string& limitText,
                       const char16_t* keyword) {
    if (!printable(limit))
      findings.Failure(FormatText(plainText, EscapeHTMLText(valueText), EscapeHTMLText(limitText)),
                       keyword);
    else if (isInteger)
      findings.Failure(FormatText(integerText, integerValue, LimitAsInteger(limit)), keyword);
    else
      findings.Failure(FormatText(numberText, numberValue, limit), keyword);
  };
  auto lower = [&](double limit, const std::u16string& limitText, bool exclusive,
                   const char16_t* keyword, const char16_t* notApplied) {
    if (!isInteger && !isNumber) {
      findings.NotApplied(notApplied, typeFlag, keyword);
      return;
    }
    const int c = compare(limit, limitText);
    if (exclusive ? c <= 0 : c < 0) {
      if (exclusive)
        failBound(u"Value of %d is less than or equal to exclusive minimum value of %d",
                  u"Value of %f is less than or equal to exclusive minimum value of %f",
                  u"Value of %s is less than or equal to exclusive minimum value of %s", limit,
                  limitText, keyword);
      else
        failBound(u"Value of %d is less than minimum value of %d",
                  u"Value of %f is less than minimum value of %f",
                  u"Value of %s is less than minimum value of %s", limit, limitText, keyword);
    }
  };
  auto upper = [&](double limit, const std::u16string& limitText, bool exclusive,
                   const char16_t* keyword, const char16_t* notApplied) {
    if (!isInteger && !isNumber) {
      findings.NotApplied(notApplied, typeFlag, keyword);
      return;
    }
    const int c = compare(limit, limitText);
    if (exclusive ? c >= 0 : c > 0) {
      if (exclusive)
        failBound(u"Value of %d is larger or equal than exclusive maximum value of %d",
                  u"Value of %f is larger or equal than exclusive maximum value of %f",
                  u"Value of %s is larger or equal than exclusive maximum value of %s", limit,
                  limitText, keyword);
      else
        failBound(u"Value of %d is larger than maximum value of %d",
                  u"Value of %f is larger than maximum value of %f",
                  u"Value of %s is larger than maximum value of %s", limit, limitText, keyword);
    }
  };

  // 1-2. The numeric forms of the exclusive bounds (draft-06 on).
  if (draft >= kSchemaDraft06 && context.exclusiveMinimumSet && schema &&
      IsNumericKeyword(schema, u"exclusiveMinimum"))
    lower(context.exclusiveMinimum, context.exclusiveMinimumText, true, u"exclusiveMinimum",
          u"exclusiveMinimum constraint is not applied to value of type \"");
  if (draft >= kSchemaDraft06 && context.exclusiveMaximumSet && schema &&
      IsNumericKeyword(schema, u"exclusiveMaximum"))
    upper(context.exclusiveMaximum, context.exclusiveMaximumText, true, u"exclusiveMaximum",
          u"exclusiveMaximum constraint is not applied to value of type \"");
  // 3-4. "minimum" and "maximum", exclusive by the draft-04 boolean form.
  if (context.minimumSet)
    lower(context.minimum, context.minimumText, context.exclusiveMinimumFlag, u"minimum",
          u"minimum constraint is not applied to value of type \"");
  if (context.maximumSet)
    upper(context.maximum, context.maximumText, context.exclusiveMaximumFlag, u"maximum",
          u"maximum constraint is not applied to value of type \"");

  // 5. "multipleOf".
  if (context.multipleOfSet && context.multipleOf != 0) {
    const double divisor = context.multipleOf;
    if (isInteger) {
      if (integerValue != 0) {
        if (divisor != std::trunc(divisor)) {
          // 4 is a multiple of 0.5: an integer meets a fractional divisor by
          // the same exact decimal test as any number. Only a divisor whose
          // text cannot be read keeps the old refusal.
          std::u16string divisorText;
          if (schema) schema->GetKeywordValue(u"multipleOf", divisorText);
          const std::optional<bool> exact = IsDecimalMultiple(valueText, divisorText);
          if (!exact) {
            findings.Failure(u"multipleOf with fractional part is not applied to integer values",
                             u"multipleOf");
          } else if (!*exact) {
            findings.Failure(
                FormatText(u"Value of %d is not a multiple of %f", integerValue, divisor),
                u"multipleOf");
          }
        } else {
          // Decided on the texts first: an integer beyond 64 bits keeps
          // every digit there. A divisor of 2^63 or more divides no 64-bit
          // value but 0.
          std::u16string divisorText;
          if (schema) schema->GetKeywordValue(u"multipleOf", divisorText);
          const std::optional<bool> exact = IsDecimalMultiple(valueText, divisorText);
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
      }
    } else if (isNumber) {
      if (numberValue != 0) {
        std::u16string divisorText;
        if (schema) schema->GetKeywordValue(u"multipleOf", divisorText);
        std::optional<bool> exact = IsDecimalMultiple(valueText, divisorText);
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
    } else {
      findings.NotApplied(u"multipleOf constraint is not applied to value of type \"", typeFlag,
                          u"multipleOf");
    }
  }

  const bool isString = typeFlag == kSchemaTypeString;
  bool decoded = false;
  auto decode = [&]() {
    if (decoded) return;
    decoded = true;
    int count = 0;
    if (valueText.find(u'\\') != std::u16string::npos) UnescapeJSONString(valueText, count);
  };

  // 6. "minLength" and "maxLength" in code points.
  if (context.minLength >= 0 || context.maxLength >= 0) {
    if (isString) {
      decode();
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
    } else {
      findings.NotApplied(
          u"minLength or maxLength constraints are not applied to values of type \"", typeFlag,
          nullptr);
    }
  }

  // 7. "pattern", searched anywhere in the decoded value.
  if (context.patternSet) {
    if (isString) {
      decode();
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
      } else {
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
    } else {
      findings.NotApplied(u"pattern constraint is not applied to values of type \"", typeFlag,
                          u"pattern");
    }
  }

  // 8. "format".
  ValidateFormatKeyword(valueText, decoded, typeFlag, context, result, run);
  return true;
}
