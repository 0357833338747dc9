/*
 * Checks the JSON node tree: creating nodes, reading and changing values, editing child lists,
 * looking members up and copying whole trees. Ownership runs through all of it: a parent deletes
 * its children with itself, a removed child belongs to whoever removed it, and a copy is
 * independent of its source. Callers set a child's parent pointer themselves, while DeepCopy sets
 * it inside the copy. Lookups by position and by name are compared with the list itself after
 * changes to it.
 */
#include "json/JSONNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct CountingBox : LGridBoxDataAccessorEvents {
  int changes = 0;
  void OnDataChanged() override { ++changes; }
};

TEST(JSONNodeTest, CreateJSONNodeMakesTheFourKindsAndNothingElse) {
  for (int kind = 1; kind <= 4; ++kind) {
    auto node = CreateJSONNode(kind);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetKind(), kind);
    EXPECT_EQ(node->OutputStart(), -1);
    EXPECT_EQ(node->OutputEnd(), -1);
  }
  EXPECT_EQ(CreateJSONNode(0), nullptr);
  EXPECT_EQ(CreateJSONNode(5), nullptr);
  EXPECT_EQ(CreateJSONNode(-1), nullptr);
}

TEST(JSONNodeTest, CreateJSONValueNodeSetsSubtypeAndName) {
  auto node = CreateJSONValueNode(2, u"n");
  EXPECT_EQ(node->GetValueSubtype(), 2);
  EXPECT_EQ(node->GetName(), u"n");
  EXPECT_FALSE(node->HasValue());
  // The subtype is stored as given, so even 77 stays, and a null name becomes an empty one.
  auto unnamed = CreateJSONValueNode(77, nullptr);
  EXPECT_EQ(unnamed->GetValueSubtype(), 77);
  EXPECT_EQ(unnamed->GetName(), u"");
}

TEST(JSONNodeTest, SubtypesAndTypeChoices) {
  auto node = CreateJSONValueNode(1, nullptr);
  // AssignValueSubtype turns 9 into 0 but takes 7, while SetValueSubtype stores the 9 unchecked.
  node->AssignValueSubtype(9);
  EXPECT_EQ(node->GetValueSubtype(), 0);
  node->AssignValueSubtype(7);
  EXPECT_EQ(node->GetValueSubtype(), 7);
  node->SetValueSubtype(9);
  EXPECT_EQ(node->GetValueSubtype(), 9);

  const struct {
    int subtype;
    const char16_t* letter;
  } letters[] = {{1, u"T"}, {2, u"#"}, {3, u"#"}, {4, u"B"}, {5, u"0"}, {0, u""}, {6, u""}};
  for (const auto& c : letters) {
    node->SetValueSubtype(c.subtype);
    EXPECT_EQ(node->GetTypeLetter(), c.letter) << c.subtype;
  }
  EXPECT_EQ(node->GetTypeChoiceCount(), 4);
  const int subtypes[] = {1, 2, 4, 5, 0};
  const char16_t* choiceLetters[] = {u"T", u"#", u"B", u"0", u""};
  // Runs one past the four choices: choice 4 falls back to subtype 0 with an empty letter.
  // Integers and decimals share the letter #, so choice 1 sets the integer subtype 2, and subtype
  // 3 has no choice of its own.
  for (int choice = 0; choice < 5; ++choice) {
    EXPECT_EQ(node->GetTypeChoiceLetter(choice), choiceLetters[choice]);
    EXPECT_EQ(node->SetSubtypeFromChoice(choice), subtypes[choice]);
    EXPECT_EQ(node->GetValueSubtype(), subtypes[choice]);
  }
}

TEST(JSONNodeTest, NumberReadingsInEitherOrderFollowTheText) {
  // Each reading comes first once, so that neither can leave behind a state that spoils the other.
  for (bool intFirst : {false, true}) {
    auto node = CreateJSONValueNode(2, nullptr);
    node->SetValueText(u"12");
    int64_t i = 0;
    double d = 0;
    if (intFirst) {
      EXPECT_TRUE(node->GetInt64(i));
    }
    EXPECT_TRUE(node->GetDouble(d));
    if (!intFirst) {
      EXPECT_TRUE(node->GetInt64(i));
    }
    EXPECT_EQ(i, 12);
    EXPECT_EQ(d, 12.0);
    // A new text reads afresh.
    node->SetValueText(u"7.5");
    // 7.5 is refused as an integer, not rounded; a reading kept from the old text 12 would still
    // succeed here.
    EXPECT_FALSE(node->GetInt64(i));
    EXPECT_TRUE(node->GetDouble(d));
    EXPECT_EQ(d, 7.5);
  }
}

TEST(JSONNodeTest, NumberReadingTable) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // The whole text must be a number: a leading blank, trailing letters, hex, inf and nan fail both
  // readings. Integers beyond 64 bits are clamped to the nearest limit and still succeed, so
  // 99999999999999999999 gives kMax. Doubles too large become infinity and too small ones 0, also
  // with success. 1e3 and 5. are doubles only, since an integer may have just a sign and digits.
  const struct {
    const char16_t* text;
    bool intOk;
    int64_t intValue;
    bool doubleOk;
    double doubleValue;
  } cases[] = {
      {u"", false, 0, false, 0},
      {u"12abc", false, 0, false, 0},
      {u"-0", true, 0, true, -0.0},
      {u"+5", true, 5, true, 5},
      {u"-9223372036854775808", true, kMin, true, -9223372036854775808.0},
      {u"99999999999999999999", true, kMax, true, 1e20},
      {u"-99999999999999999999", true, kMin, true, -1e20},
      {u"1e3", false, 0, true, 1000},
      {u".5", false, 0, true, 0.5},
      {u"5.", false, 0, true, 5},
      {u"1e", false, 0, false, 0},
      {u"inf", false, 0, false, 0},
      {u"nan", false, 0, false, 0},
      {u"0x10", false, 0, false, 0},
      {u" 1", false, 0, false, 0},
      {u"1e400", false, 0, true, HUGE_VAL},
      {u"-1e400", false, 0, true, -HUGE_VAL},
      {u"1e-400", false, 0, true, 0},
  };
  for (const auto& c : cases) {
    // Every row uses the decimal subtype 3, yet GetInt64 succeeds for +5: the reading goes by the
    // text, not by the subtype.
    auto node = CreateJSONValueNode(3, nullptr);
    node->SetValueText(c.text);
    int64_t i = -1;
    double d = -1;
    EXPECT_EQ(node->GetInt64(i), c.intOk) << testing::PrintToString(std::u16string(c.text));
    if (c.intOk) {
      EXPECT_EQ(i, c.intValue);
    }
    EXPECT_EQ(node->GetDouble(d), c.doubleOk);
    if (c.doubleOk) {
      EXPECT_EQ(d, c.doubleValue);
    }
  }
}

TEST(JSONNodeTest, SetValueTextNotifiesTheAttachedBoxAndNullGivesEmpty) {
  // Declared before the nodes and so destroyed after them, because object below still has it
  // attached when it goes.
  CountingBox box;
  auto node = CreateJSONNode(kJSONNodeKindValue);
  node->AttachBox(&box);
  node->SetValueText(u"x");
  EXPECT_TRUE(node->HasValue());
  node->SetValueText(nullptr);
  EXPECT_FALSE(node->HasValue());
  // Setting null empties the text and notifies as well, so two calls were counted.
  EXPECT_EQ(box.changes, 2);
  node->DetachBox();
  node->SetValueText(u"y");
  EXPECT_EQ(box.changes, 2);

  // Containers have no value text: the caller's text stays as it was.
  auto object = CreateJSONNode(kJSONNodeKindObject);
  object->AttachBox(&box);
  object->SetValueText(u"ignored");
  std::u16string text = u"unchanged";
  object->GetValueText(text);
  EXPECT_EQ(text, u"unchanged");
  EXPECT_FALSE(object->HasValue());
  EXPECT_EQ(box.changes, 2);
}

TEST(JSONNodeTest, ChildListOperations) {
  auto array = CreateJSONNode(kJSONNodeKindArray);
  // release() hands the nodes over to the array, which deletes the children it still holds when it
  // goes.
  auto* a = CreateJSONValueNode(1, u"a").release();
  auto* b = CreateJSONValueNode(1, u"b").release();
  auto* c = CreateJSONValueNode(1, u"c").release();
  array->AddChild(a);
  array->AddChild(nullptr);
  // Index 99 is past the end and so appends, giving a, c; the insertion at 1 then puts b between
  // them. Null children are ignored.
  array->InsertChildAt(c, 99);
  array->InsertChildAt(b, 1);
  array->InsertChildAt(nullptr, 0);
  ASSERT_EQ(array->GetChildCount(), 3u);
  EXPECT_EQ(array->GetChild(0), a);
  EXPECT_EQ(array->GetChild(1), b);
  EXPECT_EQ(array->GetChild(2), c);
  EXPECT_EQ(array->GetChild(3), nullptr);
  EXPECT_EQ(a->parent, nullptr);  // linking the parent is the caller's job
  EXPECT_EQ(array->FindChildByName(u"b"), b);
  EXPECT_EQ(array->FindChildByName(u"B"), nullptr);
  array->RemoveChild(b);
  EXPECT_EQ(array->GetChildCount(), 2u);
  EXPECT_EQ(std::distance(array->ChildrenBegin(), array->ChildrenEnd()), 2);
  // RemoveChild only unlinks, so b has to be deleted here.
  delete b;
}

// IndexOfChild answers from the position each child notes when it is linked;
// every way of changing the children must leave the answers right, also
// changes made directly on the list, which the methods never saw.
TEST(JSONNodeTest, IndexOfChildFollowsEveryChangeOfTheChildren) {
  auto array = CreateJSONNode(kJSONNodeKindArray);
  std::vector<LJSONNode*> nodes;
  for (int i = 0; i < 6; ++i) nodes.push_back(CreateJSONValueNode(2, nullptr).release());
  auto expectPositions = [&](const char* step) {
    SCOPED_TRACE(step);
    for (size_t i = 0; i < array->children.size(); ++i)
      EXPECT_EQ(array->IndexOfChild(array->children[i]), static_cast<int64_t>(i));
  };
  // By index into nodes the list runs 0 1 2 3, then 0 4 1 2 3, then 4 1 2 3, then 2 1 4 3 after
  // the swap, 5 2 1 4 3 after the insertion and 5 1 4 3 after the erasure.
  for (int i = 0; i < 4; ++i) array->AddChild(nodes[i]);
  expectPositions("appended");
  array->InsertChildAt(nodes[4], 1);
  expectPositions("inserted");
  array->RemoveChild(nodes[0]);
  expectPositions("removed");
  std::swap(array->children[0], array->children[2]);
  expectPositions("swapped on the list directly");
  array->children.insert(array->children.begin(), nodes[5]);
  expectPositions("inserted on the list directly");
  array->children.erase(array->children.begin() + 1);
  expectPositions("erased on the list directly");
  // A noted position alone is not enough for an answer: nodes[2] was erased without any method
  // being told.
  EXPECT_EQ(array->IndexOfChild(nodes[0]), -1);  // removed earlier
  EXPECT_EQ(array->IndexOfChild(nodes[2]), -1);  // erased on the list

  const auto copy = array->DeepCopy();
  for (size_t i = 0; i < copy->children.size(); ++i)
    EXPECT_EQ(copy->IndexOfChild(copy->children[i]), static_cast<int64_t>(i));
  // These two left the array and no longer go with it; the other four do.
  delete nodes[0];
  delete nodes[2];
}

// A big object's member index follows removals, so that emptying it member
// by member stays linear; lookups must answer as a scan of the list would.
TEST(JSONNodeTest, MemberLookupsFollowRemovalsFromBigObjects) {
  for (const bool repeated : {false, true}) {
    SCOPED_TRACE(repeated ? "a name held twice" : "every name once");
    auto object = CreateJSONNode(kJSONNodeKindObject);
    std::vector<std::u16string> names;
    for (int i = 0; i < 100; ++i) {
      // Some names are written with escapes: "k\u0031" is "k1".
      std::u16string name =
          i % 10 == 1 ? u"k\\u0031" + std::u16string(1, u'a' + i / 10)
                      : u"k" + std::u16string(1, u'a' + i % 26) + std::u16string(1, u'a' + i / 26);
      // Gives member 60 the name of member 5, kfa. Member 5 goes in round 15, the sixth removal
      // from the front, and the lookup must then find member 60.
      if (repeated && i == 60) name = names[5];
      names.push_back(name);
      auto child = CreateJSONValueNode(kJSONValueInteger, name.c_str());
      child->parent = object.get();
      object->AddChild(child.release());
    }
    auto scan = [&](std::u16string_view decoded) -> LJSONNode* {
      for (LJSONNode* child : object->children)
        if ((child->name.find(u'\\') == std::u16string::npos
                 ? child->name
                 : u"k1" + child->name.substr(7)) == decoded)
          return child;
      return nullptr;
    };
    auto decodedOf = [](const std::u16string& name) {
      return name.find(u'\\') == std::u16string::npos ? name : u"k1" + name.substr(7);
    };
    for (int round = 0; round < 60; ++round) {
      // Remove from the front, the back and the middle, then look every name up.
      const std::size_t at = round % 3 == 0   ? 0
                             : round % 3 == 1 ? object->children.size() - 1
                                              : object->children.size() / 2;
      LJSONNode* gone = object->children[at];
      object->RemoveChild(gone);
      delete gone;
      // All the names are asked for after each removal: one that no member holds any longer must
      // give null, and no lookup may return the node just deleted. Of the 100 members 40 are left
      // at the end.
      for (const std::u16string& name : names)
        ASSERT_EQ(object->FindMemberByDecodedName(decodedOf(name)), scan(decodedOf(name)))
            << "round " << round;
      for (std::size_t i = 0; i < object->children.size(); ++i)
        ASSERT_EQ(object->IndexOfChild(object->children[i]), static_cast<int64_t>(i));
    }
  }
}

TEST(JSONNodeTest, GetJSONStringValueOnlyForStrings) {
  std::u16string text;
  EXPECT_FALSE(GetJSONStringValue(nullptr, text));
  auto number = CreateJSONValueNode(2, nullptr);
  number->SetValueText(u"1");
  EXPECT_FALSE(GetJSONStringValue(number.get(), text));
  auto object = CreateJSONNode(kJSONNodeKindObject);
  EXPECT_FALSE(GetJSONStringValue(object.get(), text));
  auto str = CreateJSONValueNode(1, nullptr);
  str->SetValueText(u"a\\nb");
  EXPECT_TRUE(GetJSONStringValue(str.get(), text));
  // The text comes back as written, with its escape undecoded.
  EXPECT_EQ(text, u"a\\nb");
}

// document -> object -> { "a": [1, "x"], "b": {} }
std::unique_ptr<LJSONNode> SmallTree() {
  // The parent is set next to each AddChild because AddChild does not set it. The array's items
  // carry the array's own name, a.
  auto doc = CreateJSONNode(kJSONNodeKindDocument);
  auto* object = CreateJSONNode(kJSONNodeKindObject).release();
  object->parent = doc.get();
  doc->AddChild(object);
  auto* array = CreateJSONNode(kJSONNodeKindArray).release();
  array->name = u"a";
  array->parent = object;
  object->AddChild(array);
  auto* one = CreateJSONValueNode(2, u"a").release();
  one->valueText = u"1";
  one->parent = array;
  array->AddChild(one);
  auto* x = CreateJSONValueNode(1, u"a").release();
  x->valueText = u"x";
  x->parent = array;
  array->AddChild(x);
  auto* b = CreateJSONNode(kJSONNodeKindObject).release();
  b->name = u"b";
  b->parent = object;
  object->AddChild(b);
  return doc;
}

TEST(JSONNodeTest, DeepCopyIsEqualAndIndependent) {
  auto doc = SmallTree();
  CountingBox box;
  doc->AttachBox(&box);
  auto copy = doc->DeepCopy();
  ASSERT_NE(copy, nullptr);
  // The copy starts without a parent, and the box attached to doc is not taken over. Inside the
  // copy the parents are the copied nodes.
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(copy->AttachedBox(), nullptr);
  LJSONNode* object = copy->GetChild(0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->parent, copy.get());
  ASSERT_EQ(object->GetChildCount(), 2u);
  LJSONNode* array = object->GetChild(0);
  EXPECT_EQ(array->name, u"a");
  EXPECT_EQ(array->GetKind(), kJSONNodeKindArray);
  ASSERT_EQ(array->GetChildCount(), 2u);
  std::u16string text;
  array->GetChild(0)->GetValueText(text);
  EXPECT_EQ(text, u"1");
  EXPECT_EQ(array->GetChild(0)->GetValueSubtype(), 2);
  EXPECT_EQ(array->GetChild(1)->parent, array);
  EXPECT_TRUE(GetJSONStringValue(array->GetChild(1), text));
  EXPECT_EQ(text, u"x");
  EXPECT_EQ(object->GetChild(1)->name, u"b");

  // Changing the copy leaves the source alone, and the other way round.
  array->GetChild(0)->SetValueText(u"2");
  doc->GetChild(0)->GetChild(0)->name = u"changed";
  doc->GetChild(0)->GetChild(0)->GetChild(0)->GetValueText(text);
  EXPECT_EQ(text, u"1");
  EXPECT_EQ(array->name, u"a");
  doc.reset();  // the copy survives the source
  EXPECT_EQ(copy->GetChild(0)->GetChild(1)->name, u"b");
}

TEST(JSONNodeTest, DeepTreesCopyAndDeleteWithoutRecursion) {
  // Far deeper than any call stack would allow if copying or deleting recursed.
  constexpr int kDepth = 1000000;
  auto doc = CreateJSONNode(kJSONNodeKindDocument);
  LJSONNode* tip = doc.get();
  for (int i = 0; i < kDepth; ++i) {
    LJSONNode* array = new LJSONNodeArray;
    array->parent = tip;
    tip->AddChild(array);
    tip = array;
  }
  auto* leaf = CreateJSONValueNode(5, nullptr).release();
  leaf->valueText = u"null";
  leaf->parent = tip;
  tip->AddChild(leaf);

  auto copy = doc->DeepCopy();
  int depth = 0;
  const LJSONNode* node = copy.get();
  // Follows arrays only and stops at the null leaf. The document is not counted, so depth equals
  // the number of arrays.
  while (node->GetChildCount() == 1 && node->GetChild(0)->GetKind() == kJSONNodeKindArray) {
    node = node->GetChild(0);
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  ASSERT_EQ(node->GetChildCount(), 1u);
  EXPECT_EQ(node->GetChild(0)->GetValueSubtype(), 5);
  doc.reset();
  // release() gives up ownership first, since Release() deletes the node and the unique_ptr would
  // otherwise delete it again.
  copy.release()->Release();  // the accessor interface deletes too
}

}  // namespace
