/*
 * Pins down the text helpers behind the schema documentation with tables of inputs and exact
 * outputs: anchor ids and slugs made from JSON pointers, HTML and JSON escaping, pointer decoding,
 * and headings made from keywords. The id tests build on the slug tests, since an id is "schema-",
 * the slug and a hash joined together. Changing an expected id means that links to already
 * generated pages change too.
 */
#include "jsonschema/documentation/SchemaDocText.h"

#include <gtest/gtest.h>

#include <string>

#include "jsonschema/documentation/SchemaDocModel.h"

namespace {

TEST(SchemaDocText, AnchorIdsJoinSlugAndHashOfThePointerAsWritten) {
  struct Case {
    const char* pointer;
    const char* id;
  } cases[] = {
      {"", "schema-root-cbf29ce484222325"},
      {"/properties/name", "schema-properties-name-1690e429602968a7"},
      {"/definitions/Address", "schema-definitions-address-148489da460b4807"},
      {"/properties/a~1b", "schema-properties-a-b-4958d483904b28a4"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeAnchorId(c.pointer), c.id) << c.pointer;
  // Same slug, different locations: the hash keeps them apart.
  EXPECT_EQ(MakeAnchorSlug("/properties/a/b"), "properties-a-b");
  EXPECT_NE(MakeAnchorId("/properties/a/b"), MakeAnchorId("/properties/a~1b"));
  // No letter or digit at all: "location" stands in for the slug.
  const std::string id = MakeAnchorId("/%%");
  EXPECT_EQ(id.substr(0, 16), "schema-location-");
  // The prefix "schema-location-" takes 16 characters and the hash is written as 16 more.
  EXPECT_EQ(id.size(), 16u + 16u);
}

TEST(SchemaDocText, SlugsKeepLettersAndDigitsWithSingleHyphens) {
  struct Case {
    std::string pointer;
    std::string slug;
  } cases[] = {
      {"/properties/%25", "properties-25"},
      {"/%%", ""},
      {"/--A--b--", "a-b"},
      {"/caf\xC3\xA9/x", "caf-x"},  // non-ASCII bytes separate
      {"/a~0b", "a-b"},
      {"/" + std::string(60, 'q'), std::string(48, 'q')},
      // A hyphen that would be the 48th character is not kept at the end.
      {"/" + std::string(47, 'q') + "/zz", std::string(47, 'q')},
  };
  // Escapes are decoded before the slug is cut: "/a~0b" becomes a~b and then "a-b", where the raw
  // text would give "a-0b". Percent signs are not decoded, so "%25" leaves "25". The slug stops at
  // 48 characters.
  for (const Case& c : cases) EXPECT_EQ(MakeAnchorSlug(c.pointer), c.slug) << c.pointer;
}

TEST(SchemaDocText, HtmlEscapingByContext) {
  struct Case {
    std::string text;
    std::string asText;
    std::string asAttribute;
  } cases[] = {
      {"a\"b'c", "a\"b'c", "a&quot;b&#39;c"},
      {"</script><b>&amp;", "&lt;/script&gt;&lt;b&gt;&amp;amp;",
       "&lt;/script&gt;&lt;b&gt;&amp;amp;"},
      {"tab\there\nand\r", "tab\there\nand\r", "tab\there\nand\r"},
      {std::string("x\x01y\x7Fz", 5), "x\xEF\xBF\xBDy\xEF\xBF\xBDz", "x\xEF\xBF\xBDy\xEF\xBF\xBDz"},
      {std::string("nul\0", 4), "nul\xEF\xBF\xBD", "nul\xEF\xBF\xBD"},
      {"\xC3\xA9\xE2\x80\xBA", "\xC3\xA9\xE2\x80\xBA", "\xC3\xA9\xE2\x80\xBA"},
  };
  for (const Case& c : cases) {
    // Quotes stay as they are in text but are escaped in attributes. Control characters other than
    // tab, newline and carriage return become U+FFFD in both, including NUL, which is why that
    // input is built with an explicit length.
    EXPECT_EQ(EscapeHtmlText(c.text), c.asText);
    EXPECT_EQ(EscapeHtmlAttribute(c.text), c.asAttribute);
  }
}

TEST(SchemaDocText, PointerTokensAndItemNumbers) {
  EXPECT_EQ(UnescapeJsonPointer("/a~1b/c~0d/~2/~"), "/a/b/c~d/~2/~");
  EXPECT_EQ(UnescapeJsonPointer("~01"), "~1");  // decoded once, left to right

  struct Case {
    const char* pointer;
    const char* token;
    const char* number;
  } cases[] = {
      {"/items/12", "12", "13"}, {"/oneOf/0", "0", "1"},
      {"/items/x", "x", ""},     {"/items/", "", ""},
      {"noslash", "", ""},       {"/a/~01", "~1", ""},
      {"/a/1~1", "1/", ""},      {"/prefixItems/007", "007", "8"},
  };
  for (const Case& c : cases) {
    // The last token is split off before it is decoded: "/a/1~1" gives "1/", whereas decoding
    // first would leave an empty token after the new slash.
    EXPECT_EQ(LastPointerToken(c.pointer), c.token) << c.pointer;
    SchemaDocNode node;
    node.pointer = c.pointer;
    // The number counts from one and needs a token made of digits alone, so "007" gives "8" while
    // "x" and the empty token give no text.
    EXPECT_EQ(ItemNumberText(node), c.number) << c.pointer;
  }
}

TEST(SchemaDocText, KeywordHeadings) {
  struct Case {
    const char* keyword;
    const char* heading;
  } cases[] = {
      {"if", "If"},
      {"unevaluatedProperties", "Unevaluated properties"},
      {"propertyNames", "Property names"},
      {"contentSchema", "Content schema"},
      {"$defs", "$defs"},
      {"Not", "Not"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HumaniseKeywordHeading(c.keyword), c.heading);
}

TEST(SchemaDocText, JsonStringsAndMembers) {
  // The length of 10 covers the whole literal; the slash and the 0x7f byte come out unescaped.
  EXPECT_EQ(EscapeJsonString(std::string("\b\t\n\f\r\"\\/\x1f\x7f", 10)),
            "\\b\\t\\n\\f\\r\\\"\\\\/\\u001f\x7f");
  EXPECT_EQ(QuoteJsonString("a\"b"), "\"a\\\"b\"");

  std::string out = "{";
  // The writer appends to the caller's string and puts the comma between members; the braces are
  // the caller's job. Names are quoted and escaped, while values must already be JSON text.
  JsonMemberWriter members(out);
  members.Write("type", "\"string\"");
  members.Write("we\"ird", "1");
  out += "}";
  EXPECT_EQ(out, "{\"type\":\"string\",\"we\\\"ird\":1}");
}

}  // namespace
