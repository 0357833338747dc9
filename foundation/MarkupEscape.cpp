/*
 * Converts between markup characters and their entities, with one table serving both directions.
 * Escapers pick a row by character through MarkupEntityRowOf, while decoders compare the text with
 * the named rows. MarkupReferenceCharacter also reads numeric references. Apart from the table,
 * IsXMLCharacter and ReplaceNonXMLCharacters deal with characters that XML does not allow at all.
 */
#include "foundation/MarkupEscape.h"

#include "foundation/MarkupReferences.h"

namespace {

// The entities of the five markup characters in both widths, with their
// characters, and the HTML form of the apostrophe.
struct MarkupEntityRow {
  char16_t character;
  std::u16string_view entity;
  std::string_view entityUTF8;
};

// The order is fixed: MarkupEntityRowOf returns these positions as numbers, and the first five
// rows must be the named entities. The HTML apostrophe comes last so that the decoders leave
// "&#39;" alone.
constexpr MarkupEntityRow kMarkupEntities[] = {
    {u'"', u"&quot;", "&quot;"}, {u'&', u"&amp;", "&amp;"}, {u'\'', u"&apos;", "&apos;"},
    {u'<', u"&lt;", "&lt;"},     {u'>', u"&gt;", "&gt;"},   {u'\'', u"&#39;", "&#39;"},
};
// The rows of the five named entities, which the decoders read.
constexpr int kNamedEntityRows = 5;

// The row of a character's entity, or -1 for a character that needs none.
int MarkupEntityRowOf(char32_t c, MarkupDialect dialect) {
  switch (c) {
    case u'"':
      return 0;
    case u'&':
      return 1;
    case u'\'':
      return dialect == MarkupDialect::HTML ? 5 : 2;
    case u'<':
      return 3;
    case u'>':
      return 4;
    default:
      return -1;
  }
}

// Works on single UTF-16 units. Halves of a surrogate pair have no entity and are copied
// unchanged, so pairs stay whole.
std::u16string EscapeMarkup(std::u16string_view text, MarkupDialect dialect) {
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    const std::u16string_view entity = MarkupEntity(c, dialect);
    if (entity.empty())
      out += c;
    else
      out += entity;
  }
  return out;
}

// The unnamed second parameter only selects the overload, so that NamedEntityAt can ask for the
// text in its own character width.
std::u16string_view EntityText(const MarkupEntityRow& row, char16_t) {
  return row.entity;
}
std::string_view EntityText(const MarkupEntityRow& row, char) {
  return row.entityUTF8;
}

// The length of the named entity at `at` of `text`, its character in `c`; 0
// when none starts there.
template <class Char>
std::size_t NamedEntityAt(std::basic_string_view<Char> text, std::size_t at, Char& c) {
  if (at >= text.size() || text[at] != Char('&')) return 0;
  const std::basic_string_view<Char> rest = text.substr(at);
  for (int row = 0; row < kNamedEntityRows; ++row) {
    const auto entity = EntityText(kMarkupEntities[row], Char());
    // The entity includes its ";", so "&amp" without one does not match and stays as text.
    if (rest.starts_with(entity)) {
      c = static_cast<Char>(kMarkupEntities[row].character);
      return entity.size();
    }
  }
  return 0;
}

// After a match the scan goes on behind the whole entity, and decoded characters go only to `out`,
// so they are never read as the start of another entity.
template <class Char>
std::basic_string<Char> DecodeNamedEntities(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    Char c = 0;
    if (const std::size_t length = NamedEntityAt(text, i, c)) {
      out += c;
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::size_t MarkupEntityAt(std::u16string_view text, std::size_t at, char16_t& c) {
  return NamedEntityAt(text, at, c);
}

std::u16string DecodeMarkupEntities(std::u16string_view text) {
  return DecodeNamedEntities(text);
}

std::string DecodeMarkupEntitiesUTF8(std::string_view text) {
  return DecodeNamedEntities(text);
}

char32_t MarkupReferenceCharacter(std::u16string_view name) {
  for (int row = 0; row < kNamedEntityRows; ++row) {
    const std::u16string_view entity = kMarkupEntities[row].entity;
    // Drops the "&" and the ";" of the table entry: "&amp;" has 5 units, and 3 from position 1
    // give "amp".
    if (name == entity.substr(1, entity.size() - 2)) return kMarkupEntities[row].character;
  }
  if (name.size() < 2 || name[0] != u'#') return 0;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  const std::u16string_view digits = name.substr(hex ? 2 : 1);
  // Eight digits are the most that surely fit: FFFFFFFF just fills the 32 bits of `value`, so the
  // loop below cannot overflow.
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (char16_t d : digits) {
    const int digit = hex ? HexDigitValue(d) : (d >= u'0' && d <= u'9' ? d - u'0' : -1);
    if (digit < 0) return 0;
    // "#x3C" gives 3, then 3 * 16 + 12 = 60, the character "<".
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  // No NUL, no lone surrogate, nothing beyond Unicode.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  return value;
}

std::u16string_view MarkupEntity(char32_t c, MarkupDialect dialect) {
  const int row = MarkupEntityRowOf(c, dialect);
  return row < 0 ? std::u16string_view() : kMarkupEntities[row].entity;
}

std::string_view MarkupEntityUTF8(char32_t c, MarkupDialect dialect) {
  const int row = MarkupEntityRowOf(c, dialect);
  return row < 0 ? std::string_view() : kMarkupEntities[row].entityUTF8;
}

void EscapeXMLText(std::u16string& text) {
  // The result is complete before it is assigned, so reading from `text` while building it does no
  // harm.
  text = EscapeMarkup(text, MarkupDialect::XML);
}

std::u16string EscapeHTMLText(std::u16string_view text) {
  return EscapeMarkup(text, MarkupDialect::HTML);
}

bool IsXMLCharacter(char32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  if (c < 0x20) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

// The result has as many units as the input, since each forbidden unit is replaced by exactly one.
std::u16string ReplaceNonXMLCharacters(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A valid pair is copied as a whole, because IsXMLCharacter would reject each half by itself.
    // A half without its partner falls through and becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out += c;
      out += text[++i];
      continue;
    }
    out += IsXMLCharacter(c) ? c : static_cast<char16_t>(0xFFFD);
  }
  return out;
}
