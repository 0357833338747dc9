#include "foundation/MarkupEscape.h"

void EscapeXMLText(std::u16string& text) {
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
        out += u"&apos;";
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
  text.swap(out);
}

std::u16string EscapeHTMLText(std::u16string_view text) {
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
        // HTML 4 renderers do not know "&apos;".
        out += u"&#39;";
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
