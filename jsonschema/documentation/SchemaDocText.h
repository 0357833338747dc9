#pragma once
// Text functions of the schema documentation page. They work on UTF-8 text
// byte by byte and never change bytes of 0x80 and above, so multi-byte
// characters pass through whole.

#include <string>
#include <string_view>

struct SchemaDocNode;

enum class HtmlEscapeMode {
  Text,       // element content: quotes stay
  Attribute,  // a quoted attribute value: quotes become entities too
};

// & < > become entities (and " ' in attribute mode); control characters other
// than tab, line feed and carriage return, and DEL, become U+FFFD, which no
// HTML parser reads as markup.
std::string EscapeHtml(std::string_view text, HtmlEscapeMode mode);
std::string EscapeHtmlText(std::string_view text);
std::string EscapeHtmlAttribute(std::string_view text);

// The element id of a documented location: "schema-", a slug of its decoded
// pointer ("root" for the empty pointer, "location" when the slug is empty),
// "-" and the 64-bit FNV-1a hash of the pointer as written, in 16 hexadecimal
// digits. The hash keeps /a~1b and /a/b apart although their slugs agree.
std::string MakeAnchorId(std::string_view pointer);
// The letters and digits of the decoded pointer in lower case, runs of other
// bytes as one "-", at most 48 characters; may be empty.
std::string MakeAnchorSlug(std::string_view pointer);

// "~0" gives "~" and "~1" gives "/"; any other "~" stays.
std::string UnescapeJsonPointer(std::string_view pointer);
// The decoded token after the last "/", empty when there is none or it is
// the last byte.
std::string LastPointerToken(std::string_view pointer);

// The 1-based number of an array item from its pointer ("2" for /oneOf/1);
// empty when the last token is no decimal number.
std::string ItemNumberText(const SchemaDocNode& node);

// A keyword as a heading: "unevaluatedProperties" gives "Unevaluated properties".
std::string HumaniseKeywordHeading(std::string_view keyword);

// The content of a JSON string (without quotes) holding `text`.
std::string EscapeJsonString(std::string_view text);
// `text` as a JSON string literal.
std::string QuoteJsonString(std::string_view text);

// Writes the members of a JSON object one call at a time, commas between
// them, no blanks; `value` is already a JSON literal.
class JsonMemberWriter {
public:
  explicit JsonMemberWriter(std::string& output) : output_(output) {}
  void Write(std::string_view name, std::string_view value);

private:
  std::string& output_;
  bool first_ = true;
};
