#include "foundation/MarkupEscape.h"

namespace {

// The five markup characters as entities; only the apostrophe differs between
// XML and HTML.
std::u16string EscapeMarkup(std::u16string_view text, std::u16string_view apostrophe) {
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    switch (c) {
      case u'"':
        out += u"&quot;";
        break;
      case u'&':
        out += u"&amp;";
        break;
      case u'\'':
        out += apostrophe;
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

}  // namespace

void EscapeXMLText(std::u16string& text) {
  text = EscapeMarkup(text, u"&apos;");
}

// HTML 4 renderers do not know "&apos;".
std::u16string EscapeHTMLText(std::u16string_view text) {
  return EscapeMarkup(text, u"&#39;");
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
