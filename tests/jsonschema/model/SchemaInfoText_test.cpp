/*
 * Checks the readable descriptions built for schemas, character by character. The same kind of
 * text is made from two sources, a loaded schema node and a plain JSON node, and the tests fix
 * where the two differ. A lookup result then joins the texts of several candidate nodes into one
 * hover text with a pointer. The JSON nodes belong to the parsed document, which has to stay alive
 * while they are used.
 */
#include "jsonschema/model/SchemaInfoText.h"

#include <gtest/gtest.h>

#include <string>

#include "SchemaTestHelpers.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

LJSONSchemaNode* Property(LJSONSchemaNode* schema, std::u16string_view name) {
  size_t position = 0;
  return schema->GetPropertiesGroup()->FindChildByName(name, position);
}

// The text parameter is the content already present before the call; GetInfoText adds to it, which
// the separator check below relies on.
std::u16string InfoText(const LJSONSchemaNode* node, bool withPath, bool spaced,
                        std::u16string text = u"") {
  node->GetInfoText(text, withPath, spaced);
  return text;
}

TEST(SchemaInfoText, SchemaNodeTextsAreExactWithAndWithoutSpacing) {
  // Spacing puts an empty line after each section and moves the value to its own line, except
  // after Type and Items. In pick, the empty string and the object are left out of the
  // enumeration, and "c, " loses its ending, which leaves a, b, c.
  auto root = LoadTestSchema(
      uR"({"properties": {
             "mail": {"type": "string", "format": "email", "description": "Contact"},
             "list": {"type": ["array", "null"], "items": {"type": ["number", "string"]},
                      "pattern": "^[a-z]+$"},
             "refs": {"items": {"$ref": "#/definitions/x"}},
             "pick": {"enum": ["a", "", "b", {"o": 1}, "c, "]},
             "none": {}}})");
  LJSONSchemaNode* top = TopSchema(root);
  struct Case {
    const char16_t* property;
    bool withPath;
    bool spaced;
    std::u16string expected;
  } cases[] = {
      {u"mail", true, false,
       u"Type: string\nFormat: email\nDescription: Contact\n"
       u"Schema path: /properties/mail"},
      {u"mail", true, true,
       u"Type: string\n\nFormat: \nemail\n\nDescription: \nContact\n\n"
       u"Schema path: \n/properties/mail"},
      {u"mail", false, false, u"Type: string\nFormat: email\nDescription: Contact\n"},
      {u"list", false, false, u"Type: array, null\nItems:\nstring number \nPattern: ^[a-z]+$\n"},
      {u"list", false, true,
       u"Type: array, null\n\nItems:\nstring number \n\nPattern: \n^[a-z]+$\n\n"},
      {u"refs", false, false, u"Items:\n$ref: #/definitions/x\n"},
      // The last value's own trailing blank and comma go with the separator.
      {u"pick", false, false, u"Enumeration: a, b, c\n"},
      {u"none", true, false, u"Schema path: /properties/none"},
      {u"none", false, true, u""},
  };
  for (const Case& c : cases) {
    // Copies the UTF-16 units one by one into a narrow string, which is enough for the ASCII names
    // in this table.
    SCOPED_TRACE(
        std::string(c.property, c.property + std::char_traits<char16_t>::length(c.property)));
    EXPECT_EQ(InfoText(Property(top, c.property), c.withPath, c.spaced), c.expected);
  }
  // With a path, text already present is separated by one line break.
  EXPECT_EQ(InfoText(Property(top, u"mail"), true, false, u"x").substr(0, 8), u"x\nType: ");
  // The top schema has an empty pointer, so the label stands alone.
  EXPECT_EQ(InfoText(top, true, false), u"Schema path: ");
}

// The JSON node of the member `name` of the top value's "properties".
const LJSONNode* SchemaMember(const LJSONNodeDoc& document, std::u16string_view name) {
  // The steps are not checked, so the document must have a top value with properties that contain
  // the name.
  return document.GetChild(0)->FindChildByName(u"properties")->FindChildByName(name);
}

TEST(SchemaInfoText, JSONNodeTextsDifferFromSchemaNodeTexts) {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(
      uR"({"properties": {
             "kinds": {"type": ["string", "null"], "description": "Two"},
             "pick": {"type": "string", "enum": ["a", "", "b"], "pattern": "^x"},
             "list": {"items": {"type": "integer"}},
             "refs": {"items": {"$ref": "#/definitions/x"}, "format": "date"}},
           "oneOf": [{"type": "object"}]})",
      true, wellFormed);
  ASSERT_TRUE(wellFormed);
  // Compared with the schema node texts, a list of types is not shown, so kinds starts with its
  // description. An empty enum value is kept, as in "a, , b", and the pattern of pick does not
  // appear.
  struct Case {
    const LJSONNode* node;
    bool withPath;
    bool spaced;
    std::u16string expected;
  } cases[] = {
      {SchemaMember(*document, u"kinds"), false, false, u"Description: Two\n"},
      {SchemaMember(*document, u"pick"), true, false,
       u"Type: string\nEnumeration: a, , b\nSchema path: /properties/pick"},
      {SchemaMember(*document, u"pick"), true, true,
       u"Type: string\n\nEnumeration: \na, , b\n\nSchema path: \n/properties/pick"},
      // The items section always ends with an empty line.
      {SchemaMember(*document, u"list"), false, false, u"Items:\ninteger \n\n"},
      {SchemaMember(*document, u"refs"), false, false,
       u"Items:\n$ref: #/definitions/x\n\nFormat: date\n"},
      {document->GetChild(0)->FindChildByName(u"oneOf")->GetChild(0), true, false,
       u"Type: object\nSchema path: /oneOf/0"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    BuildSchemaInfoTextFromJSON(c.node, text, c.withPath, c.spaced);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(SchemaInfoText, AssignedSchemaInfoCombinesCandidates) {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(
      uR"({"properties": {"a": {"type": "string"}, "b": {"type": "integer"},
                          "c": {"type": "boolean"}}})",
      true, wellFormed);
  ASSERT_TRUE(wellFormed);
  LSchemaDefinitionLookupResult lookup;
  std::u16string hover = u"unchanged", pointer = u"unchanged";
  // A lookup that is not completed has nothing to say, so both texts must stay as the caller left
  // them.
  EXPECT_FALSE(lookup.FormatAssignedSchemaInfo(hover, pointer, false));
  EXPECT_EQ(hover, u"unchanged");
  EXPECT_EQ(pointer, u"unchanged");

  lookup.completed = true;
  // The result is still false, but now both outputs are written: the message replaces the old
  // hover text and the pointer is emptied. Callers cannot take false to mean that nothing changed.
  EXPECT_FALSE(lookup.FormatAssignedSchemaInfo(hover, pointer, false));
  EXPECT_EQ(hover, u"Unable to resolve in assigned schema.");
  EXPECT_EQ(pointer, u"");
  lookup.stopText = u"/x";
  EXPECT_FALSE(lookup.FormatAssignedSchemaInfo(hover, pointer, false));
  EXPECT_EQ(hover, u"Unable to resolve in assigned schema.\n\nStopped schema parsing at:\n/x");

  // The candidate in the middle is marked as skipped, so its integer type must not show up in the
  // text.
  lookup.candidates = {
      {0, {SchemaMember(*document, u"a")}},
      {LSchemaDefinitionLookupResult::kSchemaDefinitionSkipped, {SchemaMember(*document, u"b")}},
      {0, {SchemaMember(*document, u"c")}}};
  // The hover text still holds the message from above; emptying it makes the exact comparison
  // cover this call alone.
  hover.clear();
  EXPECT_TRUE(lookup.FormatAssignedSchemaInfo(hover, pointer, false));
  // The separator follows the first path directly, because a text with a path ends without a line
  // break. The pointer comes from the first candidate only.
  EXPECT_EQ(hover,
            u"Multiple definitions found. Could be:\n\nType: string\nSchema path: /properties/a"
            u"--- or ---\nType: boolean\nSchema path: /properties/c");
  EXPECT_EQ(pointer, u"/properties/a");
}

TEST(SchemaInfoText, CharacterCellsBecomeTextInReadingOrder) {
  // "aé€" read backwards; a four-byte character is skipped.
  const std::vector<uint32_t> cells = {0xAC82E2u, 0x8F9F98F0u, 0xA9C3u, 0x61u, 0u};
  std::u16string text = u">";
  // The text is appended to, so the ">" already present stays in front.
  Utf8CharVectorToWide(cells, text);
  EXPECT_EQ(text, u">a\u00e9\u20ac");
}

}  // namespace
