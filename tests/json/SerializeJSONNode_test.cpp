/*
 * Checks the writer that turns a node tree into indented text, and the output range it can note on
 * the nodes. A small sample tree is written with several indent units, then sliced by the recorded
 * offsets to see which characters belong to which node. Other cases start from existing text, a
 * subtree, a single value or a very deep tree. Ranges are recorded only when the last argument
 * asks for them, and offsets count UTF-16 units from the start of the output string.
 */
#include "json/SerializeJSONNode.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"
#include "json/JSONValueNodes.h"

namespace {

// Creates the node with no value and sets the text afterwards, which bypasses the escaping the
// factory applies to strings. The cast is valid because the kind passed is the value kind.
LJSONNode* Value(LJSONNode* parent, const char16_t* name, const char16_t* text, int subtype) {
  LJSONNode* node = CreateJSONNodeWithValue(parent, kJSONNodeKindValue, name, nullptr, subtype);
  static_cast<LJSONNodeValue*>(node)->SetValueText(text);  // stored as given, no escaping
  return node;
}

// {"a": 1, "list": ["x\ny", true, {}], "n": null} under a document node.
std::unique_ptr<LJSONNode> SampleTree() {
  auto doc = CreateJSONNode(kJSONNodeKindDocument);
  LJSONNode* root = CreateJSONNodeWithValue(doc.get(), kJSONNodeKindObject, u"", nullptr, 0);
  Value(root, u"a", u"1", kJSONValueInteger);
  LJSONNode* list = CreateJSONNodeWithValue(root, kJSONNodeKindArray, u"list", nullptr, 0);
  Value(list, u"", u"x\\ny", kJSONValueString);
  Value(list, u"", u"true", kJSONValueBoolean);
  CreateJSONNodeWithValue(list, kJSONNodeKindObject, u"", nullptr, 0);
  Value(root, u"n", u"null", kJSONValueNull);
  return doc;
}

// Cuts a node's recorded range out of the text; the end is exclusive. A node without a range
// reports -1, so the first check catches a missing recording before the offset is used.
std::string Slice(const std::u16string& text, const LJSONNode* node) {
  EXPECT_GE(node->OutputStart(), 0);
  EXPECT_LE(node->OutputStart(), node->OutputEnd());
  return Utf16ToUtf8(text.substr(node->OutputStart(), node->OutputEnd() - node->OutputStart()));
}

TEST(SerializeJSONNode, WritesIndentedTextWithEscapesKept) {
  struct Case {
    const char* name;
    std::u16string unit;
    const char* expected;
  };
  const Case cases[] = {
      {"two blanks", u"  ",
       "{\n  \"a\": 1,\n  \"list\": [\n    \"x\\ny\",\n    true,\n    {}\n  ],\n"
       "  \"n\": null\n}"},
      {"tab", u"\t",
       "{\n\t\"a\": 1,\n\t\"list\": [\n\t\t\"x\\ny\",\n\t\ttrue,\n\t\t{}\n\t],\n"
       "\t\"n\": null\n}"},
      {"no indent", u"", "{\n\"a\": 1,\n\"list\": [\n\"x\\ny\",\ntrue,\n{}\n],\n\"n\": null\n}"},
  };
  for (const auto& c : cases) {
    auto doc = SampleTree();
    std::u16string out;
    SerializeJSONNode(doc.get(), out, 0, c.unit);
    EXPECT_EQ(Utf16ToUtf8(out), c.expected) << c.name;
    // Unless asked, the nodes note no ranges.
    EXPECT_EQ(doc->GetChild(0)->GetChild(1)->OutputStart(), -1) << c.name;
  }
}

// A range takes in the indent and the key but not the comma or line break after the value. For the
// member a it starts at 2, behind the brace and line break, and ends at 10 after eight characters.
TEST(SerializeJSONNode, RecordsEachNodesOutputOffsets) {
  auto doc = SampleTree();
  LJSONNode* root = doc->GetChild(0);
  LJSONNode* list = root->GetChild(1);
  std::u16string out;
  SerializeJSONNode(doc.get(), out, 0, u"  ", true);
  EXPECT_EQ(doc->OutputStart(), 0);
  EXPECT_EQ(doc->OutputEnd(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(Slice(out, root), Utf16ToUtf8(out));
  EXPECT_EQ(Slice(out, root->GetChild(0)), "  \"a\": 1");
  EXPECT_EQ(Slice(out, list), "  \"list\": [\n    \"x\\ny\",\n    true,\n    {}\n  ]");
  EXPECT_EQ(Slice(out, list->GetChild(0)), "    \"x\\ny\"");
  EXPECT_EQ(Slice(out, list->GetChild(1)), "    true");
  EXPECT_EQ(Slice(out, list->GetChild(2)), "    {}");
  EXPECT_EQ(Slice(out, root->GetChild(2)), "  \"n\": null");
}

// The text already holds eight characters, so the list starts at 8, not 0. Level 1 puts one indent
// unit before the key.
TEST(SerializeJSONNode, OffsetsCountFromTheStartOfAnExistingText) {
  auto doc = SampleTree();
  LJSONNode* list = doc->GetChild(0)->GetChild(1);
  std::u16string out = u"prefix: ";
  // A subtree on its own: its key is written because its parent is an object.
  SerializeJSONNode(list, out, 1, u"  ", true);
  EXPECT_EQ(list->OutputStart(), 8);
  EXPECT_EQ(list->OutputEnd(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(Slice(out, list->GetChild(1)), "    true");
  // The first 20 characters are 8 for the prefix, 2 for the indent, 6 for the quoted key, 2 for
  // the colon and blank, and 2 for the bracket and line break.
  EXPECT_EQ(Utf16ToUtf8(out.substr(0, 20)), "prefix:   \"list\": [\n");
}

TEST(SerializeJSONNode, EmptyContainersAndBareValues) {
  const struct {
    int kind;
    const char* expected;
  } empties[] = {{kJSONNodeKindArray, "[]"}, {kJSONNodeKindObject, "{}"}};
  std::u16string out;
  for (const auto& empty : empties) {
    auto doc = CreateJSONNode(kJSONNodeKindDocument);
    LJSONNode* node = CreateJSONNodeWithValue(doc.get(), empty.kind, u"", nullptr, 0);
    // The string is reused and the writer appends, so it must be cleared for the offsets to start
    // at 0 again.
    out.clear();
    SerializeJSONNode(doc.get(), out, 0, u"  ", true);
    EXPECT_EQ(Utf16ToUtf8(out), empty.expected);
    EXPECT_EQ(node->OutputStart(), 0);
    EXPECT_EQ(node->OutputEnd(), 2);
  }

  // A value without a parent is written without a key. Level 2 with a one-blank unit gives two
  // blanks, and the stored a\"b is four characters plus two quotes, so the range ends at 8.
  auto value = CreateJSONValueNode(kJSONValueString, u"ignored");
  value->SetValueText(u"a\\\"b");
  out.clear();
  SerializeJSONNode(value.get(), out, 2, u" ", true);
  EXPECT_EQ(Utf16ToUtf8(out), "  \"a\\\"b\"");
  EXPECT_EQ(value->OutputStart(), 0);
  EXPECT_EQ(value->OutputEnd(), 8);
}

TEST(SerializeJSONNode, DeepTreesNeedNoRecursion) {
  auto doc = CreateJSONNode(kJSONNodeKindDocument);
  LJSONNode* node = doc.get();
  const int depth = 100000;
  for (int i = 0; i < depth; ++i)
    node = CreateJSONNodeWithValue(node, kJSONNodeKindArray, u"", nullptr, 0);
  std::u16string out;
  SerializeJSONNode(doc.get(), out, 0, u"", true);
  // Each array writes "[" LF at the start and LF "]" at the end, the
  // innermost (empty) one "[]".
  EXPECT_EQ(out.size(), static_cast<size_t>(depth) * 4 - 2);
  // Before the innermost array stand 99999 opening brackets, each with its line break, so it
  // starts at 199998.
  EXPECT_EQ(node->OutputStart(), (depth - 1) * 2);
}

}  // namespace
