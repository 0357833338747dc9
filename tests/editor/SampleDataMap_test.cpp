#include "editor/document/SampleDataMap.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/StringConvert.h"
#include "json/JSONNode.h"

namespace {

constexpr char16_t kPersonSchema[] =
    uR"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "object",
  "required": ["name", "age", "tags"],
  "properties": {
    "name": {"type": "string", "enum": ["Ada"]},
    "age": {"type": "integer", "enum": [36]},
    "tags": {"type": "array", "minItems": 1, "items": {"type": "string", "enum": ["x"]}},
    "unused": {"type": "string"}
  },
  "definitions": {"other": {"type": "string"}}
})";

// The sample text the schema pointer's value covers; "-" for none.
std::string SampleAt(const LJSONDocumentState& state, std::u16string_view pointer) {
  const LJSONNode* node = FindSampleNodeForSchemaPointer(state, pointer);
  if (node == nullptr) return "-";
  if (node->OutputStart() < 0 || node->OutputEnd() < node->OutputStart()) return "no position";
  return Utf16ToUtf8(
      state.text.substr(node->OutputStart(), node->OutputEnd() - node->OutputStart()));
}

TEST(SampleDataMap, EachSchemaPointerFindsItsSampleValue) {
  LJSONDocumentState state;
  BuildSchemaSampleData(kPersonSchema, u"person.schema.json", nullptr, 2, state);
  ASSERT_TRUE(state.schemaTree);
  ASSERT_TRUE(state.documentTree);
  ASSERT_NE(state.text.find(u"\"age\": 36"), std::u16string::npos) << Utf16ToUtf8(state.text);

  const struct {
    std::u16string_view pointer;
    std::string sample;
  } cases[] = {
      {u"/properties/name", "  \"name\": \"Ada\""},
      {u"/properties/age", "  \"age\": 36"},
      // A keyword of the schema stands for its schema.
      {u"/properties/age/type", "  \"age\": 36"},
      {u"/properties/tags/items", "    \"x\""},
      // Optional properties get values too.
      {u"/properties/unused", "  \"unused\": \"lorem ipsum lo\""},
      // A schema the sample does not use, and a pointer into nothing.
      {u"/definitions/other", "-"},
      {u"/properties/nothing", "-"},
      // A group of sub-schemas is not a schema and has no value.
      {u"/properties", "-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SampleAt(state, c.pointer), c.sample) << Utf16ToUtf8(c.pointer);
  // The root schema's value is the whole sample.
  EXPECT_EQ(SampleAt(state, u""), Utf16ToUtf8(state.text));
}

TEST(SampleDataMap, TextThatIsNoSchemaLeavesTheStateAlone) {
  for (std::u16string_view text : {std::u16string_view(u"{\"type\": "), std::u16string_view(u"")}) {
    LJSONDocumentState state;
    state.text = u"before";
    BuildSchemaSampleData(text, u"", nullptr, -1, state);
    EXPECT_FALSE(state.documentTree);
    EXPECT_TRUE(state.schemaToDataNodes.empty());
    EXPECT_EQ(state.text, u"before");
    EXPECT_EQ(FindSampleNodeForSchemaPointer(state, u"/properties/a"), nullptr);
  }
}

}  // namespace
