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

constexpr std::u16string_view kDescriptionTags[] = {u"strong", u"b",    u"i", u"em", u"code",
                                                    u"font",   u"span", u"u", u"tt", u"br"};

bool IsASCIILetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t LowerASCII(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The length of the description tag starting at `start` (a '<'), 0 when none
// starts there; `lineBreak` tells a br tag.
std::size_t DescriptionTagLength(std::u16string_view text, std::size_t start, bool& lineBreak) {
  std::size_t i = start + 1;
  if (i < text.size() && text[i] == u'/') ++i;
  const std::size_t nameStart = i;
  while (i < text.size() && IsASCIILetter(text[i])) ++i;
  std::u16string name;
  for (std::size_t k = nameStart; k < i; ++k) name += LowerASCII(text[k]);
  bool known = false;
  for (std::u16string_view tag : kDescriptionTags) known = known || tag == name;
  if (!known || i >= text.size()) return 0;
  if (text[i] != u'>' && text[i] != u'/' && text[i] != u' ' && text[i] != u'\t') return 0;
  // Attribute values are quoted; a '>' inside quotes does not end the tag.
  char16_t quote = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      lineBreak = name == u"br";
      return i + 1 - start;
    }
  }
  return 0;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// The length of the character reference starting at `start` (a '&'), 0 when
// none of the kinds descriptions use starts there; its character in `c`.
std::size_t CharacterReferenceLength(std::u16string_view text, std::size_t start, char32_t& c) {
  const std::size_t end = text.find(u';', start);
  if (end == std::u16string_view::npos || end - start > 10) return 0;
  const std::u16string_view name = text.substr(start + 1, end - start - 1);
  static constexpr struct {
    std::u16string_view name;
    char32_t c;
  } kNamed[] = {{u"quot", u'"'}, {u"amp", u'&'},  {u"apos", u'\''},
                {u"lt", u'<'},   {u"gt", u'>'},   {u"nbsp", 0xA0}};
  for (const auto& entry : kNamed) {
    if (entry.name == name) {
      c = entry.c;
      return end + 1 - start;
    }
  }
  if (name.size() < 2 || name[0] != u'#') return 0;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  const std::u16string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (char16_t d : digits) {
    int digit = -1;
    if (d >= u'0' && d <= u'9') digit = d - u'0';
    if (hex && d >= u'a' && d <= u'f') digit = d - u'a' + 10;
    if (hex && d >= u'A' && d <= u'F') digit = d - u'A' + 10;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (value > 0x10FFFF) return 0;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  c = value;
  return end + 1 - start;
}

}  // namespace

std::u16string HTMLToPlainText(std::u16string_view html) {
  std::u16string out;
  out.reserve(html.size());
  for (std::size_t i = 0; i < html.size();) {
    const char16_t c = html[i];
    if (c == u'<') {
      bool lineBreak = false;
      if (const std::size_t length = DescriptionTagLength(html, i, lineBreak)) {
        if (lineBreak) out += u'\n';
        i += length;
        continue;
      }
    } else if (c == u'&') {
      char32_t decoded = 0;
      if (const std::size_t length = CharacterReferenceLength(html, i, decoded)) {
        AppendCodePoint(out, decoded);
        i += length;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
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
