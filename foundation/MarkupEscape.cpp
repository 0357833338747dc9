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
