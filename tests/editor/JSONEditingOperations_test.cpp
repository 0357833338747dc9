/*
 * Checks two operations on JSON text: moving the subschema named by a pointer into "definitions",
 * with a $ref left in its place, and selecting and unescaping the string token at the caret. The
 * conversion tests share one helper, which checks the outcome and hands back the rewritten text
 * and the pointer to the new $ref in UTF-8. The token test runs on a lexed text and checks the
 * selected range as well as the unescaped characters.
 */
#include "editor/document/JSONEditingOperations.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"
#include "tests/editor/LexedText.h"

namespace {

// Converts with one blank of indent per level, which the expected texts below rely on. `converted`
// starts with a marker instead of empty, and a null `reference` means the caller does not need the
// new pointer.
std::string Convert(const char* schema, const char* pointer, LConvertToRefOutcome expected,
                    std::string* reference = nullptr) {
  std::u16string converted = u"untouched", ref;
  EXPECT_EQ(
      ConvertSubschemaToRefInText(Utf8ToUtf16(schema), Utf8ToUtf16(pointer), u" ", converted, ref),
      expected)
      << pointer;
  if (reference) *reference = Utf16ToUtf8(ref);
  return Utf16ToUtf8(converted);
}

TEST(ConvertSubschemaToRef, MovesThePropertyIntoDefinitions) {
  std::string reference;
  const std::string text =
      Convert(R"({"definitions": {"x": {}}, "properties": {"address": {"type": "object"}}})",
              "/properties/address", LConvertToRefOutcome::kConverted, &reference);
  EXPECT_EQ(reference, "/properties/address/$ref");
  // One piece spans the moved schema, the end of "definitions" and the $ref left behind, so their
  // order is checked too.
  EXPECT_NE(text.find("\n  \"address\": {\n   \"type\": \"object\"\n  }\n },\n \"properties\": "
                      "{\n  \"address\": {\n   \"$ref\": \"#/definitions/address\"\n  }\n }\n}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"x\""), std::string::npos);
}

TEST(ConvertSubschemaToRef, TheDeepestKeywordNamesTheDefinition) {
  std::string reference;
  // The pointer holds "properties" twice and ends inside the subschema. The last one counts: its
  // member "b" moves and names the definition, and $ref takes the place of the trailing "type".
  const std::string text = Convert(
      R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
          "properties": {"a": {"properties": {"b": {"type": "string"}}}}})",
      "/properties/a/properties/b/type", LConvertToRefOutcome::kConverted, &reference);
  EXPECT_EQ(reference, "/properties/a/properties/b/$ref");
  // Made when missing, and "definitions" even for 2020-12.
  EXPECT_NE(text.find("\"definitions\": {\n  \"b\": {\n   \"type\": \"string\""), std::string::npos)
      << text;
  EXPECT_EQ(text.find("$defs"), std::string::npos);
}

TEST(ConvertSubschemaToRef, ChangesNothingWhereNoSubschemaIsNamed) {
  const char* schema =
      R"({"definitions": {"b": {}}, "items": {"type": "string"},
          "properties": {"a": {"not": {"type": "string"}, "additionalProperties": {"type": "x"}},
                         "b": {"type": "integer"}}})";
  // The pointer ends at the keyword and names no member after it; the next one holds no such
  // keyword at all.
  Convert(schema, "/properties", LConvertToRefOutcome::kNoSubschemaKeyword);
  Convert(schema, "/type", LConvertToRefOutcome::kNoSubschemaKeyword);
  // Single-schema keywords hold a schema, not a member that could move.
  Convert(schema, "/properties/a/not/type", LConvertToRefOutcome::kSingleSchemaKeyword);
  Convert(schema, "/properties/a/additionalProperties/type",
          LConvertToRefOutcome::kSingleSchemaKeyword);
  // "items" is a single schema here; in its array form an index names a member, which the next
  // test converts.
  Convert(schema, "/items/type", LConvertToRefOutcome::kSingleSchemaKeyword);
  // An existing definition is never replaced.
  Convert(schema, "/properties/b", LConvertToRefOutcome::kDefinitionExists);
  Convert(schema, "/properties/missing", LConvertToRefOutcome::kPatchFailed);
  Convert("{\"properties\": ", "/properties/a", LConvertToRefOutcome::kNotWellFormed);
  // "definitions" of another kind is not overwritten.
  Convert(R"({"definitions": [1], "properties": {"a": {}}})", "/properties/a",
          LConvertToRefOutcome::kPatchFailed);
}

TEST(ConvertSubschemaToRef, ArrayFormItemsAndEscapedNames) {
  std::string reference;
  const std::string text =
      Convert(R"({"items": [{"type": "string"}], "properties": {"a/\"b": {}}})", "/items/0/type",
              LConvertToRefOutcome::kConverted, &reference);
  EXPECT_EQ(reference, "/items/0/$ref");
  EXPECT_NE(text.find("\"#/definitions/0\""), std::string::npos);
  // In a JSON pointer ~1 stands for a slash, so this names the member a/"b. The returned pointer
  // keeps the escape.
  Convert(R"({"properties": {"a/\"b": {"type": "string"}}})", "/properties/a~1\"b",
          LConvertToRefOutcome::kConverted, &reference);
  EXPECT_EQ(reference, "/properties/a~1\"b/$ref");
}

TEST(UnescapeJSONText, SelectsTheStringTokenAtTheCaret) {
  const LexedText text("{\"a\": \"x\\ty\", \"b\": 12}\n");
  std::int64_t start = 0, end = 0;
  ASSERT_TRUE(FindUnescapeTokenRange(text, text.Find("x"), start, end));
  // The string's characters with the one before them (its opening quote).
  EXPECT_EQ(text.Text().substr(start, end - start), "\"x\\ty");
  // Backslash and t become one tab; the opening quote passes through.
  EXPECT_EQ(Utf16ToUtf8(UnescapeJSONTextForEditor(u"\"x\\ty")), "\"x\ty");
  // On a number nothing is selected.
  EXPECT_FALSE(FindUnescapeTokenRange(text, text.Find("12"), start, end));
  // A token that runs to the text's end is left alone.
  const LexedText last("[\"x\\ty\"");
  EXPECT_FALSE(FindUnescapeTokenRange(last, last.Find("x"), start, end));
  EXPECT_FALSE(FindUnescapeTokenRange(text, -1, start, end));
}

}  // namespace
