#include "foundation/MarkupEscape.h"

namespace {

// The entities of the five markup characters in both widths, and the HTML
// form of the apostrophe.
struct MarkupEntityRow {
  std::u16string_view entity;
  std::string_view entityUTF8;
};

constexpr MarkupEntityRow kMarkupEntities[] = {
    {u"&quot;", "&quot;"}, {u"&amp;", "&amp;"}, {u"&apos;", "&apos;"},
    {u"&lt;", "&lt;"},     {u"&gt;", "&gt;"},   {u"&#39;", "&#39;"},
};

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

}  // namespace

std::u16string_view MarkupEntity(char32_t c, MarkupDialect dialect) {
  const int row = MarkupEntityRowOf(c, dialect);
  return row < 0 ? std::u16string_view() : kMarkupEntities[row].entity;
}

std::string_view MarkupEntityUTF8(char32_t c, MarkupDialect dialect) {
  const int row = MarkupEntityRowOf(c, dialect);
  return row < 0 ? std::string_view() : kMarkupEntities[row].entityUTF8;
}

void EscapeXMLText(std::u16string& text) {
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

std::u16string ReplaceNonXMLCharacters(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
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
