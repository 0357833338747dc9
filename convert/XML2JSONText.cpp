#include "convert/XML2JSONText.h"

#include <cstddef>

#include "foundation/JSONEscape.h"
#include "foundation/MarkupReferences.h"

namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool MatchesJSONNumber(std::u16string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == u'-') ++i;
  if (i >= t.size() || !IsDigit(t[i])) return false;
  if (t[i] == u'0') {
    ++i;
  } else {
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  if (i < t.size() && t[i] == u'.') {
    ++i;
    if (i >= t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    if (i >= t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  return i == t.size();
}

}  // namespace

bool IsXML2JSONNumber(std::u16string_view text) {
  if (!MatchesJSONNumber(text)) return false;
  // Within the JSON grammar the integer rule only keeps "0" a string (it may
  // not begin with "0"); the decimal rule takes every text with a fraction or
  // an exponent, as none of them ends with "." and each parses whole.
  if (text.find_first_of(u".eE") == std::u16string_view::npos) return text[0] != u'0';
  return true;
}

std::u16string EscapeXML2JSONText(std::u16string_view text) {
  std::u16string out;
  AppendEscapedXML2JSONText(out, text);
  return out;
}

void AppendEscapedXML2JSONText(std::u16string& out, std::u16string_view text) {
  // What comes before the first character that needs any of it is copied
  // as it is; the rest is written into `out` directly.
  std::size_t plain = 0;
  while (plain < text.size()) {
    const char16_t c = text[plain];
    if (c < 0x20 || c == u'\\' || c == u'"' || c == u'&') break;
    ++plain;
  }
  out.append(text.substr(0, plain));
  if (plain == text.size()) return;
  std::u16string_view source = text.substr(plain);
  // The parser decoded references once; what it left is decoded again, in
  // a buffer that keeps its room from one text to the next.
  thread_local std::u16string decoded;
  if (source.find(u'&') != std::u16string_view::npos) {
    decoded.clear();
    for (std::size_t i = 0; i < source.size();) {
      char16_t c = 0;
      if (const std::size_t length = MarkupEntityAt(source, i, c)) {
        decoded += c;
        i += length;
      } else {
        decoded += source[i++];
      }
    }
    source = decoded;
  }
  // A numeric reference holds no backslash or quote, so it reads the same
  // before and after they are escaped.
  for (std::size_t i = 0; i < source.size();) {
    char32_t code = 0;
    std::size_t end = 0;
    const char16_t c = source[i];
    if (c == u'&' && ReadNumericCharacterReference(source, i, code, end)) {
      AppendJSONUnicodeEscape(out, code);
      i = end;
      continue;
    }
    AppendJSONEscapedUnit(out, c);
    ++i;
  }
}
