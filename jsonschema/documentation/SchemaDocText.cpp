/*
 * Turns schema text and JSON pointers into pieces of the page: escaped HTML, element ids,
 * headings, item numbers and JSON literals. The pointer functions build on each other: an anchor
 * id contains a slug, the slug is cut from the decoded pointer, and an item number is read from
 * the last decoded token. All but JsonMemberWriter are stateless; the writer remembers whether a
 * member has been written, so one instance serves exactly one object.
 */
#include "jsonschema/documentation/SchemaDocText.h"

#include <cstdint>

#include "foundation/MarkupEscape.h"
#include "foundation/SettingsText.h"
#include "jsonschema/documentation/SchemaDocModel.h"

namespace {

// Plain ranges keep the result independent of the locale; bytes of 0x80 and above fail, so they
// act as separators in a slug.
bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string EscapeHtml(std::string_view text, HtmlEscapeMode mode) {
  const bool attribute = mode == HtmlEscapeMode::Attribute;
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes would be negative and the test for c < 32 below would
    // replace them.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
        out += ch;
        break;
      case '"':
      case '\'':
        // Quotes need no entity in element content.
        if (attribute)
          out += MarkupEntityUTF8(c, MarkupDialect::HTML);
        else
          out += ch;
        break;
      case '&':
      case '<':
      case '>':
        out += MarkupEntityUTF8(c, MarkupDialect::HTML);
        break;
      default:
        if (c < 32 || c == 127)
          out += "\xEF\xBF\xBD";
        else
          out += ch;
        break;
    }
  }
  return out;
}

std::string EscapeHtmlText(std::string_view text) {
  return EscapeHtml(text, HtmlEscapeMode::Text);
}

std::string EscapeHtmlAttribute(std::string_view text) {
  return EscapeHtml(text, HtmlEscapeMode::Attribute);
}

std::string MakeAnchorId(std::string_view pointer) {
  std::string slug = pointer.empty() ? std::string("root") : MakeAnchorSlug(pointer);
  if (slug.empty()) slug = "location";
  // The constants and the order, xor before multiply, are those of FNV-1a; the product wraps
  // modulo 2^64. Any change here changes every id, and with it links saved to the page.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : pointer) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Fills from the right, lowest four bits first, so a hash of 0x1f ends in "1f" after fourteen
  // zeros and the length stays 16.
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<size_t>(i)] = kDigits[hash & 0xF];
  return "schema-" + slug + "-" + hex;
}

std::string MakeAnchorSlug(std::string_view pointer) {
  constexpr size_t kMaxSlug = 48;
  const std::string decoded = UnescapeJsonPointer(pointer);
  std::string out;
  // A separator is only remembered here and written before the next letter or digit, so
  // "/properties/First Name" gives "properties-first-name" with no leading dash.
  bool separated = false;
  for (char ch : decoded) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsAsciiLetterOrDigit(c)) {
      separated = true;
      continue;
    }
    if (separated && !out.empty()) {
      if (out.size() >= kMaxSlug) break;
      out += '-';
    }
    // Tested again because the dash may have used the last place: 47 characters plus "-" make 48,
    // the loop ends, and the trailing dash is removed below.
    if (out.size() >= kMaxSlug) break;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : ch;
    separated = false;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::string UnescapeJsonPointer(std::string_view pointer) {
  std::string out;
  out.reserve(pointer.size());
  for (size_t i = 0; i < pointer.size(); ++i) {
    // One pass decodes each escape once, so "~01" gives "~1" and not "/".
    if (pointer[i] == '~' && i + 1 < pointer.size() &&
        (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
      out += pointer[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += pointer[i];
    }
  }
  return out;
}

std::string LastPointerToken(std::string_view pointer) {
  const size_t slash = pointer.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == pointer.size()) return {};
  // Decoding follows the split; done earlier, the token "a~1b" would be cut at its own slash and
  // give "b".
  return UnescapeJsonPointer(pointer.substr(slash + 1));
}

std::string ItemNumberText(const SchemaDocNode& node) {
  const std::string token = LastPointerToken(node.pointer);
  if (token.empty()) return {};
  uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return {};
    // Item positions of a schema in memory never come near the limit; a
    // longer digit run is kept as it stands rather than wrapped.
    if (value > (UINT64_MAX - 9) / 10) return token;
    // The limit tested above leaves room for the largest digit and for the 1 added at the end.
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return std::to_string(value + 1);
}

std::string HumaniseKeywordHeading(std::string_view keyword) {
  std::string out;
  out.reserve(keyword.size() + 4);
  for (char c : keyword) {
    // A capital in first place gets no blank before it; each later one does, so "minLength" gives
    // "Min length".
    if (c >= 'A' && c <= 'Z' && !out.empty()) {
      out += ' ';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string EscapeJsonString(std::string_view text) {
  // The settings files escape UTF-8 JSON strings by the same rules.
  return EscapeJSONString(text);
}

std::string QuoteJsonString(std::string_view text) {
  return "\"" + EscapeJsonString(text) + "\"";
}

// The name is escaped here but the value is appended as it stands, so strings have to come through
// QuoteJsonString; the braces are the caller's.
void JsonMemberWriter::Write(std::string_view name, std::string_view value) {
  if (!first_) output_ += ',';
  first_ = false;
  output_ += '"';
  output_ += EscapeJsonString(name);
  output_ += "\":";
  output_ += value;
}
