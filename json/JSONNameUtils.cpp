/*
 * Turns UTF-16 text into XML element names, wraps text into short lines and writes one scalar as
 * JSON, in free functions that keep no state between calls. Naming tests the whole text first and
 * filters it character by character only when that fails, with a second pass over prefixed text if
 * nothing is left. Wrapping cuts lines off the front of a shrinking view, and takes its break
 * points from the same two character tests as IsLineBreakCharacter.
 */
#include "json/JSONNameUtils.h"

#include <xercesc/util/XMLChar.hpp>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONNode.h"

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsValidXMLName(std::u16string_view name) {
  if (name.empty()) return false;
  const auto* chars = reinterpret_cast<const XMLCh*>(name.data());
  return xercesc::XMLChar1_1::isValidName(chars, name.size()) ||
         xercesc::XMLChar1_0::isValidName(chars, name.size());
}

// White space as the C library's wide classification sees it.
bool IsWideSpace(char16_t c) {
  // The no-break spaces U+00A0, U+2007 and U+202F are left out, so lines do not break at them.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x205F || c == 0x3000;
}

bool IsBreakSeparator(char16_t c) {
  return c == u'&' || c == u',' || c == u'/' || c == u';' || c == u'=' || c == u'?';
}

}  // namespace

std::u16string WriteIdentifierChars(std::u16string_view text) {
  std::u16string result;
  for (char16_t c : text) {
    // Each half of a surrogate pair is tested alone and never is a name character.
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    const XMLCh ch = c;
    // The stricter first-character test applies until something is kept, so "12ab" gives "ab".
    const bool fits =
        result.empty()
            ? (xercesc::XMLChar1_1::isFirstNameChar(ch) || xercesc::XMLChar1_0::isFirstNameChar(ch))
            : (xercesc::XMLChar1_1::isNameChar(ch) || xercesc::XMLChar1_0::isNameChar(ch));
    if (fits) result.push_back(c);
  }
  return result;
}

std::u16string MakeXMLElementName(const char16_t* text) {
  // A view must not be built from a null pointer.
  if (!text) return {};
  return MakeXMLElementName(std::u16string_view(text));
}

std::u16string MakeXMLElementName(std::u16string_view text) {
  if (IsValidXMLName(text)) return std::u16string(text);
  if (text.empty()) return u"tag";
  std::u16string name = WriteIdentifierChars(text);
  if (name.empty()) {
    // The prefix supplies a valid first character, so digits survive this time: "12" gives
    // "tag_12".
    std::u16string prefixed = u"tag_";
    prefixed.append(text);
    name = WriteIdentifierChars(prefixed);
  }
  return name;
}

bool IsLineBreakCharacter(char16_t c) {
  return IsWideSpace(c) || IsBreakSeparator(c);
}

std::vector<std::u16string> WrapTextToLines(std::u16string_view text, int width) {
  const size_t w = static_cast<size_t>(width < 8 ? 8 : width);
  std::vector<std::u16string> lines;
  if (text.empty()) {
    lines.emplace_back();
    return lines;
  }
  std::u16string_view rest = text;
  for (;;) {
    size_t lead = 0;
    while (lead < rest.size() && IsWideSpace(rest[lead])) ++lead;
    rest.remove_prefix(lead);
    if (rest.size() <= w) {
      lines.emplace_back(rest);
      break;
    }
    std::u16string_view line;
    size_t skip = 0;
    size_t k = w;
    // Starts at w, one past the line, because the white space itself is dropped; a full line of w
    // units may end there. Index 0 needs no test, as leading white space is already gone.
    for (; k >= 1; --k) {
      if (IsWideSpace(rest[k])) break;
    }
    if (k >= 1) {
      line = rest.substr(0, k);
      skip = k + 1;
    } else {
      // A separator stays on its line, so the search starts at w - 1. With width 8, "abc/defghij"
      // gives "abc/" and "defghij".
      for (k = w - 1; k >= 1; --k) {
        if (IsBreakSeparator(rest[k])) break;
      }
      if (k >= 1) {
        line = rest.substr(0, k + 1);
        skip = k + 1;
      } else {
        line = rest.substr(0, w);
        skip = w;
      }
    }
    while (!line.empty() && IsWideSpace(line.back())) line.remove_suffix(1);
    lines.emplace_back(line);
    rest.remove_prefix(skip);
    // Reached when the dropped white space was the last character; going on would add an empty
    // line.
    if (rest.empty()) break;
  }
  return lines;
}

void WriteJSONScalarValue(const LJSONSchemaNode*, std::u16string_view valueText, int valueSubtype,
                          LMemChunkBuffer& output) {
  switch (valueSubtype) {
    case kJSONValueString: {
      // The text must already be escaped, since only the quotes are added here.
      std::u16string quoted;
      quoted.reserve(valueText.size() + 2);
      quoted.push_back(u'"');
      quoted.append(valueText);
      quoted.push_back(u'"');
      output.AppendString(quoted);
      break;
    }
    case kJSONValueInteger:
    case kJSONValueDouble:
    case kJSONValueBoolean:
      output.AppendString(valueText);
      break;
    case kJSONValueNull:
      output.AppendString(u"null");
      break;
    default:
      break;
  }
}
