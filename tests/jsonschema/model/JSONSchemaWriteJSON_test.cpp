/*
 * Compares the text that WriteJSON produces for loaded schemas with exact strings, down to tabs,
 * blank lines and key order. The schemas are loaded from JSON literals, and Written collects the
 * output of one node in a chunk buffer. The layout is the writer's own, so the expected text
 * differs from the source in order and spacing.
 */
#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "foundation/LMemChunkBuffer.h"
#include "jsonschema/model/JSONSchemaNode.h"

using namespace schema_test;

namespace {

std::string Written(LJSONSchemaNode* node, int depth = 0) {
  LMemChunkBuffer buffer;
  node->WriteJSON(buffer, depth);
  std::u16string text;
  buffer.ToString(text, true);
  return A(text);
}

}  // namespace

TEST(SchemaWriteJSONTest, LayoutOfKeyedObjectsArraysAndValues) {
  auto s = Load(R"({"type": ["null", "string"], "title": "t", "$id": "x",
    "properties": {"a": {"type": "integer"}, "e": {}},
    "enum": [1, "x", [true]], "additionalProperties": false, "type2": "foo"})");
  // The order is not that of the source: string comes before null, and $id before title. An empty
  // object still gets a blank line between its braces, and an array inside an array is preceded by
  // one.
  EXPECT_EQ(Written(s.top()),
            "{\n"
            "\t\"type\": [ \"string\", \"null\" ],\n"
            "\t\"$id\": \"x\",\n"
            "\t\"title\": \"t\",\n"
            "\t\"properties\":\n"
            "\t{\n"
            "\t\t\"a\":\n"
            "\t\t{\n"
            "\t\t\t\"type\": \"integer\"\n"
            "\t\t},\n"
            "\t\t\"e\":\n"
            "\t\t{\n"
            "\n"
            "\t\t}\n"
            "\t},\n"
            "\t\"enum\":\n"
            "\t[\n"
            "\t\t1,\n"
            "\t\t\"x\",\n"
            "\n"
            "\t\t[\n"
            "\t\t\ttrue\n"
            "\t\t]\n"
            "\t],\n"
            "\t\"additionalProperties\": false,\n"
            "\t\"type2\": \"foo\"\n"
            "}");
}

TEST(SchemaWriteJSONTest, RequiredMarksUnknownTypesAndEscapes) {
  auto marks = Load(R"({"type": "foo", "description": "a\nb",
                       "properties": {"a": {}, "b": {}}, "required": ["b", "a"]})",
                    {}, false);
  // The unknown type foo is dropped, and required comes out as a, b although the source lists b,
  // a.
  EXPECT_EQ(Written(marks.top()),
            "{\n"
            "\t\"description\": \"a\\nb\",\n"
            "\t\"required\": [ \"a\", \"b\" ],\n"
            "\t\"properties\":\n"
            "\t{\n"
            "\t\t\"a\":\n"
            "\t\t{\n"
            "\n"
            "\t\t},\n"
            "\t\t\"b\":\n"
            "\t\t{\n"
            "\n"
            "\t\t}\n"
            "\t}\n"
            "}");
  auto group = Load(R"({"required": ["a"]})");
  // With no properties beside it, required is written as an ordinary array, one item per line,
  // instead of the single-line list above.
  EXPECT_EQ(Written(group.top()), "{\n\t\"required\":\n\t[\n\t\t\"a\"\n\t]\n}");
  // The document root node writes its child one level deeper.
  auto empty = Load("{}");
  EXPECT_EQ(Written(empty.root.get()), "\t{\n\n\t}");
}
