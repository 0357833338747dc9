#include "foundation/PlainText.h"

#include "foundation/MarkupReferences.h"
#include "foundation/StringConvert.h"

namespace {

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

// The length of the character reference starting at `start` (a '&'), 0 when
// none of the kinds descriptions use starts there; its character in `c`.
std::size_t CharacterReferenceLength(std::u16string_view text, std::size_t start, char32_t& c) {
  const std::size_t end = text.find(u';', start);
  if (end == std::u16string_view::npos || end - start > 10) return 0;
  const std::u16string_view name = text.substr(start + 1, end - start - 1);
  c = name == u"nbsp" ? U'\u00A0' : MarkupReferenceCharacter(name);
  return c ? end + 1 - start : 0;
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
