/*
 * Scans the raw bytes of a schema with plain string searches and a few small regular expressions,
 * without parsing the XML. CheckSchemaText makes two passes over the same untouched bytes, first
 * for occurrence counts and then for pattern facets. Replacements collect in a separate string,
 * which takes the place of the caller's text only after both passes end without a refusal. LineAt
 * and TagAround turn a byte offset into the place a message names, so they depend on offsets into
 * the original text.
 */
#include "xml/validators/SchemaTextBounds.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <memory>
#include <string_view>

#include "foundation/MarkupEscape.h"
#include "foundation/MarkupReferences.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// A regular expression over the schema's bytes, compiled once. As in
// ECMAScript, "." matches no line break and "$" only the end of the text.
class LBytePattern {
public:
  // A pattern that does not compile leaves code_ null, and Search then reports no match.
  explicit LBytePattern(const char* pattern) {
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_DOLLAR_ENDONLY, &error, &offset, context.get()));
  }
  // The first match in `text`: true with its start and length. A search that
  // runs into the library's limits finds nothing.
  bool Search(std::string_view text, std::size_t& start, std::size_t& length) const {
    if (!code_) return false;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr), &pcre2_match_data_free);
    if (!match || pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                              0, 0, match.get(), nullptr) < 0)
      return false;
    // The first pair of the vector holds the start and end of the whole match; the capture groups
    // are not used.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    start = ovector[0];
    length = ovector[1] - ovector[0];
    return true;
  }

private:
  struct Free {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
  };
  std::unique_ptr<pcre2_code, Free> code_;
};

long long LineAt(const std::string& bytes, std::size_t offset) {
  long long line = 1;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) line += bytes[i] == '\n';
  return line;
}

// The start tag around `offset`, as "<xs:element name='x'", for messages.
std::u16string TagAround(const std::string& bytes, std::size_t offset) {
  const std::size_t start = bytes.rfind('<', offset);
  if (start == std::string::npos) return {};
  std::size_t end = bytes.find_first_of(" \t\r\n/>", start + 1);
  if (end == std::string::npos) end = bytes.size();
  std::string tag = bytes.substr(start, end - start);
  static const LBytePattern kName(R"re(\b(name|ref)\s*=\s*("[^"]*"|'[^']*'))re");
  // The search is cut at the first '>' after the tag's start, so that the name of a following
  // element is not taken for this one's. For <xs:element ref="a" maxOccurs="9000"> the result is
  // <xs:element ref="a">.
  const std::size_t close = bytes.find('>', start);
  const std::string_view attributes = std::string_view(bytes).substr(
      start, (close == std::string::npos ? bytes.size() : close) - start);
  std::size_t nameStart = 0, nameLength = 0;
  if (kName.Search(attributes, nameStart, nameLength))
    tag += " " + std::string(attributes.substr(nameStart, nameLength));
  return Utf8ToUtf16(tag + ">");
}

// The first group of `pattern` that is repeated and whose whole body is one
// repeated atom, as "(a+)+"; empty when there is none.
std::string RepeatedRepetition(const std::string& pattern) {
  // The atom is a class, an escape, a bracketed group or one plain character, and the anchors make
  // it and its quantifier fill the whole body. "a+" and "[0-9]{1,}" match; "ab+" does not, and
  // neither do "a?" and "a{2}", since '?' and an exact count are not taken as repetition.
  static const LBytePattern kRepeatedAtom(
      R"re(^(\[(\\.|[^\]\\])*\]|\\.|\(.*\)|[^()\[\]\\|*+?{}])([*+]|\{[0-9]+,[0-9]*\})$)re");
  // Positions of the groups still open, innermost last, so an inner group is tested before the one
  // around it.
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      // The escaped character is stepped over, so "\(" opens no group and "\)" closes none.
      ++i;
    } else if (c == '[') {
      // Skip the class; an escaped ']' does not end it.
      for (++i; i < pattern.size() && pattern[i] != ']'; ++i)
        if (pattern[i] == '\\') ++i;
    } else if (c == '(') {
      open.push_back(i);
    } else if (c == ')' && !open.empty()) {
      const std::size_t start = open.back();
      open.pop_back();
      const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
      // A brace counts only with a comma before it closes: "{2,5}" and "{2,}" repeat, "{3}" does
      // not. Without a comma the search gives npos, which is below no position.
      const bool repeated = next == '*' || next == '+' ||
                            (next == '{' && pattern.find(',', i) < pattern.find('}', i));
      if (!repeated) continue;
      // In "x(a+)+" the group runs from 1 to 4, so the body is the two characters "a+" and the
      // text returned is "(a+)+", with the first character of the outer quantifier.
      const std::string body = pattern.substr(start + 1, i - start - 1);
      std::size_t matchStart = 0, matchLength = 0;
      if (kRepeatedAtom.Search(body, matchStart, matchLength))
        return pattern.substr(start, i + 2 - start);
    }
  }
  return {};
}

// The quoted value of the attribute whose name ends at `end` ("name  =  'v'"):
// its first character and its length, or false.
bool AttributeValueAfter(const std::string& bytes, std::size_t end, std::size_t& value,
                         std::size_t& length, std::size_t& close) {
  // The quote that opens the value must also close it, so the other kind may stand inside. For
  // "='12'" with `end` 0, value is 2, length 2 and close 4. The three results count only when true
  // is returned.
  std::size_t i = bytes.find_first_not_of(" \t\r\n", end);
  if (i == std::string::npos || bytes[i] != '=') return false;
  i = bytes.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string::npos || (bytes[i] != '"' && bytes[i] != '\'')) return false;
  close = bytes.find(bytes[i], i + 1);
  if (close == std::string::npos) return false;
  value = i + 1;
  length = close - value;
  return true;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
         c == ':';
}

}  // namespace

// Both refusals return before `bytes` is assigned, so a refused schema keeps its text even when
// notes were already gathered.
LSchemaTextCheck CheckSchemaText(std::string& bytes) {
  LSchemaTextCheck check;
  // UTF-16 and UCS-4 texts hold NUL bytes; they are not looked at.
  if (bytes.find('\0') != std::string::npos) return check;

  std::string rewritten;
  // Everything before this offset has already gone into `rewritten`, or been replaced there.
  std::size_t copied = 0;
  for (std::size_t at = bytes.find("Occurs"); at != std::string::npos;
       at = bytes.find("Occurs", at + 6)) {
    // Three characters must precede "Occurs" for the nine-character name to be cut out below.
    if (at < 3) continue;
    const std::string name = bytes.substr(at - 3, 9);
    // A name character in front means a longer or prefixed name, such as "x:minOccurs", which is a
    // different attribute.
    if ((name != "minOccurs" && name != "maxOccurs") || (at > 3 && IsNameChar(bytes[at - 4])))
      continue;
    std::size_t value = 0, length = 0, close = 0;
    if (!AttributeValueAfter(bytes, at + 6, value, length, close)) continue;
    std::string digits = bytes.substr(value, length);
    // For a value of blanks only, the first erase gets npos and clears the string, and the second
    // then starts at 0, so no case is out of range.
    digits.erase(0, digits.find_first_not_of(" \t\r\n"));
    digits.erase(digits.find_last_not_of(" \t\r\n") + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // Leading zeros do not count towards the size: "0005000" is 5000 and passes, 5001 is large.
    // More than 18 significant digits are large without conversion, which keeps std::stoull from
    // overflowing and throwing. All zeros give npos and are not large.
    const std::size_t significant = digits.find_first_not_of('0');
    const bool large = significant != std::string::npos &&
                       (digits.size() - significant > 18 ||
                        std::stoull(digits.substr(significant)) > kXMLSchemaOccursLimit);
    if (!large) continue;
    const std::u16string where =
        FormatText(u"%s (line %d)", EscapeHTMLText(TagAround(bytes, at)), LineAt(bytes, at));
    // "unbounded" is no legal minOccurs, so there is nothing to rewrite the count to.
    if (name == "minOccurs") {
      check.refusal =
          FormatText(u"minOccurs='%s' of the particle %s is above %d: the schema is not read.",
                     Utf8ToUtf16(digits), where, kXMLSchemaOccursLimit);
      return check;
    }
    check.notes.push_back(
        FormatText(u"maxOccurs='%s' of the particle %s is above %d and is read as unbounded.",
                   Utf8ToUtf16(digits), where, kXMLSchemaOccursLimit));
    // The copy runs up to and including the opening quote and resumes at the closing one, so
    // maxOccurs='9000' becomes maxOccurs='unbounded' with its own quotes.
    rewritten.append(bytes, copied, value - copied);
    rewritten += "unbounded";
    copied = close;
  }

  for (std::size_t at = bytes.find("pattern"); at != std::string::npos;
       at = bytes.find("pattern", at + 7)) {
    // An element "pattern", with or without a prefix.
    const bool element = at > 0 && (bytes[at - 1] == '<' || bytes[at - 1] == ':') &&
                         at + 7 < bytes.size() && !IsNameChar(bytes[at + 7]);
    if (!element) continue;
    const std::size_t tagEnd = bytes.find('>', at);
    // The attribute name must start before the tag's first '>'; a '>' within the value itself does
    // not matter. An end tag such as "</xs:pattern>" gets this far, but has no value and is
    // skipped here.
    const std::size_t valueName = bytes.find("value", at);
    if (valueName == std::string::npos || valueName > tagEnd || IsNameChar(bytes[valueName - 1]))
      continue;
    std::size_t value = 0, length = 0, close = 0;
    if (!AttributeValueAfter(bytes, valueName + 5, value, length, close)) continue;
    const std::string pattern =
        DecodeMarkupEntitiesUTF8(std::string_view(bytes).substr(value, length));
    const std::string repeated = RepeatedRepetition(pattern);
    if (repeated.empty()) continue;
    check.refusal = FormatText(
        u"The pattern facet '%s' (line %d) repeats a repetition ('%s'): checking a value "
        u"against it can take exponential time, so the schema is not read.",
        EscapeHTMLText(Utf8ToUtf16(pattern)), LineAt(bytes, at),
        EscapeHTMLText(Utf8ToUtf16(repeated)));
    return check;
  }

  // A note is added with every replacement, so notes stand for pending changes. The rest of the
  // text after the last replaced count has to be appended before the swap.
  if (!check.notes.empty()) {
    rewritten.append(bytes, copied, std::string::npos);
    bytes = std::move(rewritten);
    check.changed = true;
  }
  return check;
}
