/*
 * Matches one value against the expression its format calls for and turns the outcome into
 * ready-made HTML messages. CheckFormatValue picks the expression, takes its compiled form from
 * the run's cache, and MatchWhole reduces the search result to three outcomes: a match adds
 * nothing, while a mismatch and an undecided search each add a finding. The table of built-in
 * formats drives the second half of the step, so a code without a row passes silently. Validity is
 * not judged here; the caller applies FormatFindingsAreFailures to what was appended.
 */
#include "jsonschema/validator/FormatChecks.h"

#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"
#include "jsonschema/model/SchemaPatternSearch.h"

namespace {

struct BuiltInFormat {
  int32_t code;
  std::u16string_view expression;
  // Holds one %s, which CheckFormatValue fills with the HTML-escaped value.
  const char16_t* message;
};

// clang-format off
constexpr BuiltInFormat kBuiltInFormats[] = {
  {kSchemaFormatDateTime,
   uR"(^([0-9]{4})-([0-9]{2})-([0-9]{2})([Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})(\.[0-9]+)?)?([Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})(\.[0-9]+)?)?(([Zz]|([+-])([0-9]{2}):([0-9]{2})))?)",
   u"date-time format is not matched for value \"%s\""},
  {kSchemaFormatEmail,
   uR"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)",
   u"email format is not matched for value \"%s\""},
  {kSchemaFormatIPv4,
   uR"(^(?:(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])(\.(?!$)|$)){4}$)",
   u"IPv4 format is not matched for value \"%s\""},
  {kSchemaFormatIPv6,
   uR"(^\s*((([0-9A-Fa-f]{1,4}:){7}([0-9A-Fa-f]{1,4}|:))|(([0-9A-Fa-f]{1,4}:){6}(:[0-9A-Fa-f]{1,4}|((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3})|:))|(([0-9A-Fa-f]{1,4}:){5}(((:[0-9A-Fa-f]{1,4}){1,2})|:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3})|:))|(([0-9A-Fa-f]{1,4}:){4}(((:[0-9A-Fa-f]{1,4}){1,3})|((:[0-9A-Fa-f]{1,4})?:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}))|:))|(([0-9A-Fa-f]{1,4}:){3}(((:[0-9A-Fa-f]{1,4}){1,4})|((:[0-9A-Fa-f]{1,4}){0,2}:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}))|:))|(([0-9A-Fa-f]{1,4}:){2}(((:[0-9A-Fa-f]{1,4}){1,5})|((:[0-9A-Fa-f]{1,4}){0,3}:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}))|:))|(([0-9A-Fa-f]{1,4}:){1}(((:[0-9A-Fa-f]{1,4}){1,6})|((:[0-9A-Fa-f]{1,4}){0,4}:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}))|:))|(:(((:[0-9A-Fa-f]{1,4}){1,7})|((:[0-9A-Fa-f]{1,4}){0,5}:((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}))|:)))(%.+)?\s*$)",
   u"IPv6 format is not matched for value \"%s\""},
  // Any number of reference tokens, none included: "" and "/a/b" are pointers.
  {kSchemaFormatJSONPointer,
   uR"(^((\/(([^/~])|(~[01]))*)*)$)",
   u"JSON pointer format is not matched for value \"%s\""},
  {kSchemaFormatRelativeJSONPointer,
   uR"(^(([0-9])+)($|#|(\/((([^/~])|(~[01]))*))+)$)",
   u"Relative JSON pointer format is not matched for value \"%s\""},
  {kSchemaFormatDate,
   uR"(^([0-9]+)-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])$)",
   u"Date format is not matched for value \"%s\""},
  {kSchemaFormatTime,
   uR"(^([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9]|60)(\.[0-9]+)?(([Zz])|([\+|\-]([01][0-9]|2[0-3]):[0-5][0-9]))$)",
   u"Time format is not matched for value \"%s\""},
  {kSchemaFormatUUID,
   uR"(^[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}$)",
   u"UUID format is not matched for value \"%s\""},
};
// clang-format on

const BuiltInFormat* FindBuiltInFormat(int32_t code) {
  for (const BuiltInFormat& format : kBuiltInFormats)
    if (format.code == code) return &format;
  // Null is an ordinary answer: both callers take it as a format without a check.
  return nullptr;
}

// Takes its text by value because UnescapeJSONString rewrites the string it is given, and the
// custom formats table must stay as it is. The count is needed for the call only.
std::u16string Decoded(std::u16string text) {
  int count = 0;
  UnescapeJSONString(text, count);
  return text;
}

// Quotes the expression rather than the value, since it is the expression that gave no verdict.
void AddInternalError(const std::u16string& expression, std::vector<LFormatFinding>& findings) {
  findings.push_back({FormatText(u"Internal error on evaluating regular-expression \"%s\"",
                                 EscapeHTMLText(expression)),
                      false});
}

// Undecided: the expression did not compile, or a limit ended the match.
enum class WholeMatch { Yes, No, Undecided };

// Whole-value matching comes from how the cache compiled the expression, so the start and length
// found here are dropped.
WholeMatch MatchWhole(const LSchemaPatternSearch& search, std::u16string_view value) {
  size_t start = 0, length = 0;
  switch (search.Find(value, true, start, length)) {
    case LPatternSearchResult::Found:
      return WholeMatch::Yes;
    case LPatternSearchResult::NotFound:
      return WholeMatch::No;
    // Any other search result counts as undecided, so that a search that was cut short is not
    // reported as a mismatch.
    default:
      return WholeMatch::Undecided;
  }
}

}  // namespace

// Defined here, where LSchemaPatternSearch is complete: the header only declares it, and
// destroying the unique_ptr entries needs the full type.
LFormatExpressionCache::LFormatExpressionCache() = default;
LFormatExpressionCache::~LFormatExpressionCache() = default;

// An expression that failed to compile is stored too, so it is not compiled again for the next
// value. The reference stays good for the life of the cache, because entries are not erased and
// the searches live on the heap.
const LSchemaPatternSearch& LFormatExpressionCache::Get(const std::u16string& expression) {
  auto found = compiled.find(expression);
  if (found == compiled.end())
    found = compiled
                .emplace(expression, std::make_unique<LSchemaPatternSearch>(
                                         expression, false, LPatternAnchoring::WholeText))
                .first;
  return *found->second;
}

// Keeps borrowed pointers to searches that `compiled` owns. The expression is read only on the
// first call for a code; a later call with the same code and another text would still get the
// first search.
const LSchemaPatternSearch& LFormatExpressionCache::GetBuiltIn(int32_t formatCode,
                                                               std::u16string_view expression) {
  auto found = builtIn.find(formatCode);
  if (found == builtIn.end())
    found = builtIn.emplace(formatCode, &Get(std::u16string(expression))).first;
  return *found->second;
}

bool FormatFindingsAreFailures(int32_t draft) {
  return draft == kSchemaDraft04 || draft == kSchemaDraft06 || draft == kSchemaDraft07;
}

std::u16string_view BuiltInFormatExpression(int32_t formatCode) {
  const BuiltInFormat* format = FindBuiltInFormat(formatCode);
  return format ? format->expression : std::u16string_view();
}

void CheckFormatValue(const LCustomFormatTable& customFormats, const LFormatCheckInput& input,
                      LFormatExpressionCache& cache, std::vector<LFormatFinding>& findings) {
  if (!customFormats.empty() && input.formatText) {
    // The table is searched with the name as the schema tree holds it, escapes included; the name
    // is decoded only for the message.
    auto custom = customFormats.find(*input.formatText);
    if (custom != customFormats.end()) {
      const std::u16string expression = Decoded(custom->second);
      // This runs before the string test below, so a custom format also judges numbers and
      // literals by their text: the number 12 is matched as "12".
      const WholeMatch match = MatchWhole(cache.Get(expression), input.decodedValue);
      if (match == WholeMatch::Yes) return;
      if (match == WholeMatch::No) {
        findings.push_back(
            {FormatText(u"\"%s\" format is not matched for value \"%s\"",
                        EscapeHTMLText(Decoded(custom->first)), EscapeHTMLText(input.decodedValue)),
             true});
        return;
      }
      // There is no return here, so a string whose code has a built-in row can collect a second
      // finding after this one.
      AddInternalError(expression, findings);
    }
  }
  if (!input.isString) return;
  const BuiltInFormat* format = FindBuiltInFormat(input.formatCode);
  if (!format) return;
  const WholeMatch match =
      MatchWhole(cache.GetBuiltIn(format->code, format->expression), input.decodedValue);
  if (match == WholeMatch::Yes) return;
  if (match == WholeMatch::No)
    findings.push_back({FormatText(format->message, EscapeHTMLText(input.decodedValue)), true});
  else
    AddInternalError(std::u16string(format->expression), findings);
}
