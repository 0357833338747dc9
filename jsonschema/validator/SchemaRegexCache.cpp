/*
 * Translates, compiles and searches the regular expressions of a schema. GetEscaped decodes the
 * JSON escapes and hands the result to Get, which translates and compiles a pattern on its first
 * use and finds it in the map afterwards. The map owns the compiled objects through pointers, so
 * the references given out stay valid while it grows.
 */
#include "jsonschema/validator/SchemaRegexCache.h"

#include "foundation/JSONEscape.h"

namespace {

// ECMAScript's white space and line terminators, as class items.
constexpr char16_t kSpaceItems[] =
    u"\\t\\n\\u000b\\f\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f"
    u"\\u3000\\ufeff";

struct PropertyName {
  const char16_t* longName;
  const char16_t* shortName;
};
// General categories by their long names (the engine knows the short ones).
constexpr PropertyName kCategories[] = {
    {u"Letter", u"L"},
    {u"Cased_Letter", u"L&"},
    {u"Uppercase_Letter", u"Lu"},
    {u"Lowercase_Letter", u"Ll"},
    {u"Titlecase_Letter", u"Lt"},
    {u"Modifier_Letter", u"Lm"},
    {u"Other_Letter", u"Lo"},
    {u"Mark", u"M"},
    {u"Combining_Mark", u"M"},
    {u"Nonspacing_Mark", u"Mn"},
    {u"Spacing_Mark", u"Mc"},
    {u"Enclosing_Mark", u"Me"},
    {u"Number", u"N"},
    {u"Decimal_Number", u"Nd"},
    {u"digit", u"Nd"},
    {u"Letter_Number", u"Nl"},
    {u"Other_Number", u"No"},
    {u"Punctuation", u"P"},
    {u"punct", u"P"},
    {u"Connector_Punctuation", u"Pc"},
    {u"Dash_Punctuation", u"Pd"},
    {u"Open_Punctuation", u"Ps"},
    {u"Close_Punctuation", u"Pe"},
    {u"Initial_Punctuation", u"Pi"},
    {u"Final_Punctuation", u"Pf"},
    {u"Other_Punctuation", u"Po"},
    {u"Symbol", u"S"},
    {u"Math_Symbol", u"Sm"},
    {u"Currency_Symbol", u"Sc"},
    {u"Modifier_Symbol", u"Sk"},
    {u"Other_Symbol", u"So"},
    {u"Separator", u"Z"},
    {u"Space_Separator", u"Zs"},
    {u"Line_Separator", u"Zl"},
    {u"Paragraph_Separator", u"Zp"},
    {u"Other", u"C"},
    {u"Control", u"Cc"},
    {u"cntrl", u"Cc"},
    {u"Format", u"Cf"},
    {u"Surrogate", u"Cs"},
    {u"Private_Use", u"Co"},
    {u"Unassigned", u"Cn"},
};

// Turns "gc=Uppercase_Letter" into "Lu". A name that is not in the table, such as a script or a
// name already short, comes back as it is, less the prefix.
std::u16string_view ShortPropertyName(std::u16string_view name) {
  for (const char16_t* prefix : {u"General_Category=", u"gc="}) {
    const std::u16string_view p(prefix);
    if (name.substr(0, p.size()) == p) name.remove_prefix(p.size());
  }
  for (const PropertyName& category : kCategories)
    if (name == category.longName) return category.shortName;
  return name;
}

}  // namespace

std::u16string TranslateECMAScriptPattern(std::u16string_view pattern) {
  std::u16string out;
  out.reserve(pattern.size());
  bool inClass = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'\\' || i + 1 >= pattern.size()) {
      if (c == u'[' && !inClass)
        inClass = true;
      else if (c == u']' && inClass)
        inClass = false;
      out.push_back(c);
      continue;
    }
    const char16_t next = pattern[i + 1];
    if ((next == u'p' || next == u'P') && i + 2 < pattern.size() && pattern[i + 2] == u'{') {
      const size_t close = pattern.find(u'}', i + 3);
      if (close != std::u16string_view::npos) {
        out += u'\\';
        out += next;
        out += u'{';
        out += ShortPropertyName(pattern.substr(i + 3, close - i - 3));
        out += u'}';
        i = close;
        continue;
      }
    }
    // Inside a class the items are spliced in without brackets of their own, so "[\s,]" stays one
    // class. A negated set cannot be written as items, which is why "\S" in a class is passed on
    // unchanged.
    if (next == u's' || (next == u'S' && !inClass)) {
      if (inClass) {
        out += kSpaceItems;
      } else {
        out += next == u's' ? u"[" : u"[^";
        out += kSpaceItems;
        out += u']';
      }
      ++i;
      continue;
    }
    // Both characters of an escape are consumed together: "\[" must not open a class, and in "\\s"
    // the "s" must not be read as the start of white space.
    out.push_back(c);
    out.push_back(next);
    ++i;
  }
  return out;
}

const LSchemaPatternSearch& LSchemaRegexCache::Get(const std::u16string& pattern) {
  auto it = compiled.find(pattern);
  // An expression that does not compile is kept too, so it is tried once; the caller learns of it
  // from IsValid.
  if (it == compiled.end())
    it = compiled
             .emplace(pattern,
                      std::make_unique<LSchemaPatternSearch>(TranslateECMAScriptPattern(pattern)))
             .first;
  return *it->second;
}

LRegexOutcome SearchSchemaRegex(const LSchemaPatternSearch& regex, std::u16string_view text) {
  size_t start = 0, length = 0;
  switch (regex.Find(text, false, start, length)) {
    case LPatternSearchResult::Found:
      return LRegexOutcome::Found;
    case LPatternSearchResult::NotFound:
      return LRegexOutcome::NotFound;
    case LPatternSearchResult::LimitHit:
      return LRegexOutcome::TooComplex;
    default:
      return LRegexOutcome::Failed;
  }
}

const LSchemaPatternSearch& LSchemaRegexCache::GetEscaped(const std::u16string& escaped) {
  auto it = byEscapedText.find(escaped);
  if (it != byEscapedText.end()) return *it->second;
  std::u16string decoded(escaped);
  int count = 0;
  UnescapeJSONString(decoded, count);
  const LSchemaPatternSearch& regex = Get(decoded);
  // This map does not own the object. Two spellings of one pattern decode to the same text and
  // share one entry in `compiled`.
  byEscapedText.emplace(escaped, &regex);
  return regex;
}
