#include "json/JSONToXMLText.h"

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsHigh(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Code unit of "\uXXXX" at i, or -1; `digits` receives the four as written.
int32_t EscapeAt(std::u16string_view text, size_t i, std::u16string_view& digits) {
  // The length test comes first, so a start at or past the end of the text is allowed and simply
  // yields -1. On failure `digits` is left as it was.
  if (i + 6 > text.size() || text[i] != u'\\' || text[i + 1] != u'u') return -1;
  int32_t value = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int d = HexValue(text[i + k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  digits = text.substr(i + 2, 4);
  return value;
}

void AppendCharacter(std::u16string& out, char32_t c) {
  if (!IsXMLCharacter(c)) {
    out.push_back(kReplacement);
    return;
  }
  if (const std::u16string_view entity = MarkupEntity(c, MarkupDialect::XML); !entity.empty()) {
    out += entity;
    return;
  }
  switch (c) {
    case 0x9:
    case 0xA:
    case 0xD:
      out += FormatText(u"&#%04d;", static_cast<int>(c));
      return;
    default:
      break;
  }
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

void AppendXMLTextFromJSONString(std::u16string& out, std::u16string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c != u'\\') {
      // A raw character; a raw surrogate pair is one character.
      if (IsHigh(c) && i + 1 < n && IsLow(text[i + 1])) {
        out.push_back(c);
        out.push_back(text[i + 1]);
        i += 2;
      } else {
        AppendCharacter(out, c);
        ++i;
      }
      continue;
    }
    if (i + 1 >= n) {  // a lone backslash at the end stays
      out.push_back(u'\\');
      ++i;
      continue;
    }
    std::u16string_view digits;
    const int32_t unit = EscapeAt(text, i, digits);
    if (unit >= 0) {
      std::u16string_view lowDigits;
      const int32_t low =
          IsHigh(static_cast<char32_t>(unit)) ? EscapeAt(text, i + 6, lowDigits) : -1;
      if (low >= 0 && IsLow(static_cast<char32_t>(low))) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(low) - 0xDC00);
        out += FormatText(u"&#x%04X;", static_cast<unsigned>(cp));
        i += 12;
      } else if (IsXMLCharacter(static_cast<char32_t>(unit))) {
        out += u"&#x";
        out += digits;
        out.push_back(u';');
        i += 6;
      } else {
        out.push_back(kReplacement);
        i += 6;
      }
      continue;
    }
    char32_t decoded = 0;
    bool known = true;
    switch (text[i + 1]) {
      case u'"':
        decoded = u'"';
        break;
      case u'\\':
        decoded = u'\\';
        break;
      case u'/':
        decoded = u'/';
        break;
      case u'b':
        decoded = 0x8;
        break;
      case u'f':
        decoded = 0xC;
        break;
      case u'n':
        decoded = 0xA;
        break;
      case u'r':
        decoded = 0xD;
        break;
      case u't':
        decoded = 0x9;
        break;
      default:
        known = false;
        break;
    }
    if (known) {
      AppendCharacter(out, decoded);
      i += 2;
    } else {
      // Not an escape (the parser never lets one through): the backslash stays.
      out.push_back(u'\\');
      // Steps over the backslash alone; the next character takes the raw path and is still escaped
      // if it is markup.
      ++i;
    }
  }
}
