/*
 * Converts between plain text and the content of JSON strings, in both directions.
 * AppendJSONEscapedUnit is the core of the escaping: EscapeJSONStringValue and
 * EscapeJSONStringInPlace feed it single code units and differ in what they recognise beforehand,
 * XML references in the one and existing escape sequences in the other. UnescapeJSONString goes
 * the other way. These three rewriting functions build their result in a second string and swap it
 * in at the end, so reading positions stay valid throughout.
 */
#include "foundation/JSONEscape.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "foundation/MarkupReferences.h"

namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// "\u" and the code unit as four lowercase hexadecimal digits.
void AppendUnicodeEscape(std::u16string& out, char16_t unit) {
  out += u"\\u";
  // Takes the four-bit groups from the highest down: 0x00E9 gives 0, 0, e, 9.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Decodes the XML reference at `at` (which holds "&") into `out`; false when
// there is no reference to decode there.
bool AppendDecodedXMLReference(std::u16string_view text, size_t& at, std::u16string& out) {
  char16_t decoded = 0;
  // A named entity is decoded and then escaped in its turn, since "&quot;" has to arrive as a
  // backslash and a quote.
  if (const size_t length = MarkupEntityAt(text, at, decoded)) {
    AppendJSONEscapedUnit(out, decoded);
    at += length;
    return true;
  }
  if (!text.substr(at).starts_with(u"&#")) return false;
  char32_t code = 0;
  size_t end = 0;
  if (!ReadNumericCharacterReference(text, at, code, end)) return false;
  AppendJSONUnicodeEscape(out, code);
  at = end;
  return true;
}

}  // namespace

template <typename String>
void AppendJSONEscapedUnit(String& out, typename String::value_type unit) {
  using Char = typename String::value_type;
  // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall into the branch for
  // units below 0x20.
  const auto c = static_cast<std::make_unsigned_t<Char>>(unit);
  char letter = 0;
  switch (c) {
    case '\\':
    case '"':
      letter = static_cast<char>(c);
      break;
    case '\b':
      letter = 'b';
      break;
    case '\f':
      letter = 'f';
      break;
    case '\n':
      letter = 'n';
      break;
    case '\r':
      letter = 'r';
      break;
    case '\t':
      letter = 't';
      break;
    default:
      break;
  }
  if (letter != 0) {
    out += Char('\\');
    out += Char(letter);
  } else if (c < 0x20) {
    // NUL included: a raw NUL would end the text for C readers and is not JSON.
    out.append({Char('\\'), Char('u'), Char('0'), Char('0')});
    // The unit is below 0x20 here, so the first digit is 0 or 1: 0x1F ends in "1f".
    out += Char(kHexDigits[c >> 4]);
    out += Char(kHexDigits[c & 0xF]);
  } else {
    out += unit;
  }
}

// The header only declares the template, so other files can link just these two instantiations; a
// further string type needs its own line here.
template void AppendJSONEscapedUnit(std::string& out, char unit);
template void AppendJSONEscapedUnit(std::u16string& out, char16_t unit);

// The longest distance from "&" to the ";" of a numeric character reference.
constexpr size_t kMaxReferenceSpan = 10;

bool ReadNumericCharacterReference(std::u16string_view text, size_t at, char32_t& code,
                                   size_t& end) {
  if (text.substr(at, 2) != u"&#") return false;
  size_t semicolon = text.find(u';', at + 2);
  // In "&#x10FFFF;" and "&#1114111;", the highest character in either form, the semicolon is 9
  // after the "&", so the span leaves room for one leading zero.
  if (semicolon == std::u16string_view::npos || semicolon - at > kMaxReferenceSpan) return false;
  std::u16string_view digits = text.substr(at + 2, semicolon - at - 2);
  bool hex = !digits.empty() && digits[0] == u'x';
  if (hex) digits.remove_prefix(1);
  // Refuses "&#;" and "&#x;", which would otherwise read as character 0.
  if (digits.empty()) return false;
  // At most 8 digits fit into the span, so the value cannot overflow 32 bits.
  std::uint32_t value = 0;
  for (char16_t c : digits) {
    int digit = hex ? HexValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  if (value > 0x10FFFF) return false;
  // The outputs are written only after the last check, so a refused reference leaves them
  // untouched.
  code = value;
  end = semicolon + 1;
  return true;
}

void AppendJSONUnicodeEscape(std::u16string& out, char32_t code) {
  if (code > 0xFFFF) {
    // For U+1F600, v is 0xF600: its upper bits 0x3D give D83D and its lower ten bits 0x200 give
    // DE00. A code above 0x10FFFF would leave the surrogate range, so callers have to keep within
    // it.
    char32_t v = code - 0x10000;
    AppendUnicodeEscape(out, static_cast<char16_t>(0xD800 + (v >> 10)));
    AppendUnicodeEscape(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  } else {
    AppendUnicodeEscape(out, static_cast<char16_t>(code));
  }
}

void EscapeJSONStringValue(std::u16string& text, LEscapeSource source) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  const std::u16string_view in(text);
  size_t i = 0;
  while (i < in.size()) {
    // A decoded reference moves i past its semicolon, so its result is not read again: "&amp;lt;"
    // moves i from 0 to 5, and "lt;" is then copied as it is.
    if (in[i] == u'&' && source == LEscapeSource::XMLEscapedText &&
        AppendDecodedXMLReference(in, i, out)) {
      continue;
    }
    AppendJSONEscapedUnit(out, in[i]);
    ++i;
  }
  text.swap(out);
}

void EscapeJSONStringInPlace(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\') {
      // A backslash at the very end sees 0 as its successor and is doubled; left single it would
      // escape the closing quote of the JSON string.
      char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
      switch (next) {
        case u'"':
        case u'\\':
        case u'b':
        case u'f':
        case u'n':
        case u'r':
        case u't':
        case u'u':
          // An escape sequence that is already there: keep both characters.
          out += c;
          out += next;
          // Skipping the second character keeps pairs aligned: after two backslashes, the second
          // must not be taken for the start of a new sequence.
          ++i;
          break;
        default:
          // Only the backslash is consumed; the next character gets its own turn and is escaped if
          // it has to be.
          out += u"\\\\";
          break;
      }
    } else {
      AppendJSONEscapedUnit(out, c);
    }
  }
  text.swap(out);
}

void UnescapeJSONString(std::u16string& text, int& count) {
  count = 0;
  if (text.find(u'\\') == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    char16_t next = text[i + 1];
    char16_t decoded = 0;
    bool known = true;
    switch (next) {
      case u'"':
      case u'\\':
      case u'/':
        decoded = next;
        break;
      case u'b':
        decoded = u'\b';
        break;
      case u'f':
        decoded = u'\f';
        break;
      case u'n':
        decoded = u'\n';
        break;
      case u'r':
        decoded = u'\r';
        break;
      case u't':
        decoded = u'\t';
        break;
      case u'u': {
        known = i + 6 <= text.size();
        unsigned value = 0;
        for (size_t k = i + 2; known && k < i + 6; ++k) {
          int digit = HexValue(text[k]);
          known = digit >= 0;
          // A bad digit adds -1 and spoils the value, but `known` is false by then, so the value
          // is not used.
          value = value * 16 + static_cast<unsigned>(digit);
        }
        if (known) {
          out += static_cast<char16_t>(value);
          ++count;
          // Six units are consumed here, so the shared step of 2 at the end of the loop has to be
          // bypassed.
          i += 6;
          continue;
        }
        break;
      }
      default:
        known = false;
        break;
    }
    if (known) {
      out += decoded;
      ++count;
    } else {
      out += c;
      out += next;
    }
    i += 2;
  }
  text.swap(out);
}
