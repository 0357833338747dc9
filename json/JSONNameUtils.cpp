#include "json/JSONNameUtils.h"

#include <xercesc/util/XMLChar.hpp>

#include "foundation/LMemChunkBuffer.h"

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at `i`, or -1 when there is none.
int32_t UnicodeEscapeAt(const std::u16string& text, size_t i) {
  if (i + 6 > text.size() || text[i] != u'\\' || text[i + 1] != u'u') return -1;
  int32_t value = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int digit = HexValue(text[i + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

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
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x205F || c == 0x3000;
}

bool IsBreakSeparator(char16_t c) {
  return c == u'&' || c == u',' || c == u'/' || c == u';' || c == u'=' || c == u'?';
}

}  // namespace

void UnescapeJSONString(std::u16string& text, int32_t& surrogatePairs) {
  surrogatePairs = 0;
  if (text.find(u'\\') == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= n) {
      out.push_back(c);
      ++i;
      continue;
    }
    const char16_t next = text[i + 1];
    char16_t decoded = 0;
    switch (next) {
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
        decoded = 0x08;
        break;
      case u'f':
        decoded = 0x0C;
        break;
      case u'n':
        decoded = 0x0A;
        break;
      case u'r':
        decoded = 0x0D;
        break;
      case u't':
        decoded = 0x09;
        break;
      case u'u': {
        // A run of "\u" sequences gives one code unit each, in order.
        int32_t unit = UnicodeEscapeAt(text, i);
        if (unit < 0) break;
        char16_t previous = 0;
        bool first = true;
        while (unit >= 0) {
          const auto u = static_cast<char16_t>(unit);
          if (!first && IsHighSurrogate(previous) && IsLowSurrogate(u)) ++surrogatePairs;
          out.push_back(u);
          previous = u;
          first = false;
          i += 6;
          unit = UnicodeEscapeAt(text, i);
        }
        continue;
      }
      default:
        break;
    }
    if (decoded != 0) {
      out.push_back(decoded);
      i += 2;
    } else {
      // A sequence that is no escape stays; scanning goes on after the backslash.
      out.push_back(c);
      ++i;
    }
  }
  text = std::move(out);
}

std::u16string WriteIdentifierChars(std::u16string_view text) {
  std::u16string result;
  for (char16_t c : text) {
    // Each half of a surrogate pair is tested alone and never is a name character.
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    const XMLCh ch = c;
    const bool fits =
        result.empty()
            ? (xercesc::XMLChar1_1::isFirstNameChar(ch) || xercesc::XMLChar1_0::isFirstNameChar(ch))
            : (xercesc::XMLChar1_1::isNameChar(ch) || xercesc::XMLChar1_0::isNameChar(ch));
    if (fits) result.push_back(c);
  }
  return result;
}

std::u16string MakeXMLElementName(const char16_t* text) {
  if (!text) return {};
  return MakeXMLElementName(std::u16string_view(text));
}

std::u16string MakeXMLElementName(std::u16string_view text) {
  if (IsValidXMLName(text)) return std::u16string(text);
  if (text.empty()) return u"tag";
  std::u16string name = WriteIdentifierChars(text);
  if (name.empty()) {
    std::u16string prefixed = u"tag_";
    prefixed.append(text);
    name = WriteIdentifierChars(prefixed);
  }
  return name;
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
    for (; k >= 1; --k) {
      if (IsWideSpace(rest[k])) break;
    }
    if (k >= 1) {
      line = rest.substr(0, k);
      skip = k + 1;
    } else {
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
    if (rest.empty()) break;
  }
  return lines;
}

void WriteJSONScalarValue(const LJSONSchemaNode*, std::u16string_view valueText, int valueSubtype,
                          LMemChunkBuffer& output) {
  switch (valueSubtype) {
    case 1: {
      std::u16string quoted;
      quoted.reserve(valueText.size() + 2);
      quoted.push_back(u'"');
      quoted.append(valueText);
      quoted.push_back(u'"');
      output.AppendString(quoted);
      break;
    }
    case 2:
    case 3:
    case 4:
      output.AppendString(valueText);
      break;
    case 5:
      output.AppendString(u"null");
      break;
    default:
      break;
  }
}
