/*
 * Checks the factory that creates a node under a parent and the lookups that read typed members
 * back from an object. Together they show the round trip of a string: escaped when the factory
 * stores it, decoded when the lookup returns it. Failed calls must change neither the tree nor the
 * caller's variable.
 */
#include "json/JSONValueNodes.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"

namespace {

// GetValueText is called on a non-const node, so the const is cast away here once for the callers.
std::u16string TextOf(const LJSONNode* node) {
  std::u16string text;
  const_cast<LJSONNode*>(node)->GetValueText(text);
  return text;
}

TEST(CreateJSONNodeWithValue, MakesNamedChildrenOfTheParent) {
  auto root = CreateJSONNode(kJSONNodeKindObject);
  struct Case {
    int kind;
    const char16_t* name;
    const char16_t* value;
    int subtype;
    const char* storedText;
  };
  // The string row shows that quotes and the tab are escaped on the way in while &amp; passes
  // through unchanged. A null value is stored as an empty text, and an object ignores the value it
  // is given.
  const Case cases[] = {
      {kJSONNodeKindValue, u"n", u"42", kJSONValueInteger, "42"},
      {kJSONNodeKindValue, u"s", u"say \"hi\"\t&amp;", kJSONValueString, R"(say \"hi\"\t&amp;)"},
      {kJSONNodeKindValue, u"b", u"true", kJSONValueBoolean, "true"},
      {kJSONNodeKindValue, u"z", nullptr, kJSONValueNull, ""},
      {kJSONNodeKindObject, u"o", u"ignored", 0, ""},
      {kJSONNodeKindArray, nullptr, nullptr, 0, ""},
  };
  size_t index = 0;
  for (const auto& c : cases) {
    LJSONNode* node = CreateJSONNodeWithValue(root.get(), c.kind, c.name, c.value, c.subtype);
    ASSERT_NE(node, nullptr);
    // Children are appended in creation order, so the running index finds the new node and ends up
    // as the expected child count.
    EXPECT_EQ(root->GetChild(index++), node);
    EXPECT_EQ(node->parent, root.get());
    EXPECT_EQ(node->kind, c.kind);
    EXPECT_EQ(node->name, c.name ? c.name : u"");
    if (c.kind == kJSONNodeKindValue) {
      EXPECT_EQ(node->valueSubtype, c.subtype);
      EXPECT_EQ(Utf16ToUtf8(TextOf(node)), c.storedText);
    }
  }
  // An unknown kind or a missing parent yields null; the count below shows that nothing was added
  // to the root.
  EXPECT_EQ(CreateJSONNodeWithValue(root.get(), 9, u"x", nullptr, 0), nullptr);
  EXPECT_EQ(CreateJSONNodeWithValue(nullptr, kJSONNodeKindObject, u"x", nullptr, 0), nullptr);
  EXPECT_EQ(root->GetChildCount(), index);
}

TEST(LJSONNode, GetBooleanAndStringMembers) {
  auto root = CreateJSONNode(kJSONNodeKindObject);
  CreateJSONNodeWithValue(root.get(), kJSONNodeKindValue, u"on", u"true", kJSONValueBoolean);
  CreateJSONNodeWithValue(root.get(), kJSONNodeKindValue, u"off", u"false", kJSONValueBoolean);
  CreateJSONNodeWithValue(root.get(), kJSONNodeKindValue, u"text", u"a\"b\\c\n", kJSONValueString);
  CreateJSONNodeWithValue(root.get(), kJSONNodeKindValue, u"num", u"1", kJSONValueInteger);
  // A second member named on with the opposite value, to show which of two duplicates a lookup
  // picks.
  CreateJSONNodeWithValue(root.get(), kJSONNodeKindValue, u"on", u"false", kJSONValueBoolean);

  bool flag = false;
  LJSONNode* on = root->GetBooleanMember(u"on", flag);
  EXPECT_EQ(on, root->GetChild(0));  // the first member of that name
  EXPECT_TRUE(flag);
  // The flag is still true from the lookup before, so the false below must have been written by
  // this call.
  EXPECT_NE(root->GetBooleanMember(u"off", flag), nullptr);
  EXPECT_FALSE(flag);
  // Missing or of another type: null, and the caller's value stays.
  flag = true;
  EXPECT_EQ(root->GetBooleanMember(u"num", flag), nullptr);
  EXPECT_EQ(root->GetBooleanMember(u"missing", flag), nullptr);
  EXPECT_EQ(root->GetBooleanMember(u"text", flag), nullptr);
  EXPECT_TRUE(flag);

  std::u16string text = u"default";
  EXPECT_NE(root->GetStringMember(u"text", text), nullptr);
  EXPECT_EQ(text, u"a\"b\\c\n");  // decoded again
  text = u"default";
  EXPECT_EQ(root->GetStringMember(u"on", text), nullptr);
  // Member names are matched with their case, so ON does not find on.
  EXPECT_EQ(root->GetStringMember(u"ON", text), nullptr);
  EXPECT_EQ(text, u"default");
}

}  // namespace
