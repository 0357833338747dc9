// A parsed tree keeps its value texts and short child lists in its node
// blocks. These tests read, copy, edit and move such texts and lists, also
// after their tree is gone, so that the sanitizer build sees every text and
// list read only while its room lives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "json/JSONChildList.h"
#include "json/JSONNode.h"
#include "json/JSONNodeBlocks.h"
#include "json/JSONParser.h"
#include "json/JSONValueText.h"
#include "json/SerializeJSONNode.h"

namespace {

std::unique_ptr<LJSONNodeDoc> Parse(const std::u16string& text) {
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed);
  return doc;
}

LJSONNodeValue* ValueAt(LJSONNode* node, size_t index) {
  LJSONNode* child = node->GetChild(index);
  EXPECT_TRUE(child && child->kind == kJSONNodeKindValue);
  return static_cast<LJSONNodeValue*>(child);
}

struct ValueCase {
  const char* label;
  std::u16string written;  // the value as it stands in the array
  std::u16string text;     // its value text: escapes kept, no quotes
  int subtype;
};

std::vector<ValueCase> ValueCases() {
  const std::u16string longText(5000, u'x');  // beyond what goes into a block
  return {
      {"plain string", u"\"abc def\"", u"abc def", kJSONValueString},
      {"empty string", u"\"\"", u"", kJSONValueString},
      {"escapes kept", u"\"a\\\"b\\\\c\\u00e9\\n\"", u"a\\\"b\\\\c\\u00e9\\n", kJSONValueString},
      {"outside the BMP", u"\"\U0001F600 x\"", u"\U0001F600 x", kJSONValueString},
      {"integer", u"-12345678901234", u"-12345678901234", kJSONValueInteger},
      {"double", u"6.02e23", u"6.02e23", kJSONValueDouble},
      {"true", u"true", u"true", kJSONValueBoolean},
      {"false", u"false", u"false", kJSONValueBoolean},
      {"null", u"null", u"null", kJSONValueNull},
      {"string that reads like a literal", u"\"null\"", u"null", kJSONValueString},
      {"long string", u"\"" + longText + u"\"", longText, kJSONValueString},
  };
}

// Every value reads as written, zero-terminated, in arrays and as members,
// and a second tree of the same values reads the same after the first went.
TEST(JSONCompactTree, ValueTextsReadAsWritten) {
  const std::vector<ValueCase> cases = ValueCases();
  std::u16string array = u"[", object = u"{";
  for (size_t i = 0; i < cases.size(); ++i) {
    array += (i ? u"," : u"") + cases[i].written;
    object += (i ? u",\"m" : u"\"m") + std::u16string(1, u'a' + i) + u"\": " + cases[i].written;
  }
  auto expectCases = [&cases](LJSONNode* container) {
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      LJSONNodeValue* value = ValueAt(container, i);
      EXPECT_EQ(value->valueSubtype, cases[i].subtype);
      EXPECT_TRUE(value->valueText == cases[i].text);
      EXPECT_EQ(value->valueText.size(), cases[i].text.size());
      EXPECT_EQ(value->valueText.c_str()[value->valueText.size()], u'\0');
      std::u16string got;
      value->GetValueText(got);
      EXPECT_EQ(got, cases[i].text);
    }
  };
  auto first = Parse(array + u"]");
  expectCases(first->GetChild(0));
  auto second = Parse(object + u"}");
  first.reset();
  expectCases(second->GetChild(0));
  // The plain texts live in the blocks, not one heap string each.
  EXPECT_TRUE(ValueAt(second->GetChild(0), 0)->valueText.InBlock());
}

// Texts taken out of a parsed tree in every way a caller can stay right
// after the tree and its blocks are gone.
TEST(JSONCompactTree, TextsTakenFromATreeOutliveIt) {
  auto doc = Parse(u"[\"first text\", \"second text\", \"third text\", 17, \"fifth\"]");
  LJSONNode* array = doc->GetChild(0);
  LJSONValueText copied = ValueAt(array, 0)->valueText;
  LJSONValueText moved(std::move(ValueAt(array, 1)->valueText));
  std::u16string asString = ValueAt(array, 2)->valueText;
  LJSONValueText assigned;
  assigned = ValueAt(array, 4)->valueText;
  auto heapNode = CreateJSONValueNode(kJSONValueString, nullptr);
  heapNode->valueText = std::move(ValueAt(array, 2)->valueText);
  // A node moved out of the tree keeps its text in its block.
  LJSONNode* kept = array->GetChild(3);
  array->RemoveChild(kept);
  std::unique_ptr<LJSONNode> keptNode(kept);
  doc.reset();
  EXPECT_TRUE(copied == u"first text");
  EXPECT_TRUE(moved == u"second text");
  EXPECT_EQ(asString, u"third text");
  EXPECT_TRUE(assigned == u"fifth");
  EXPECT_TRUE(heapNode->valueText == u"third text");
  int64_t number = 0;
  EXPECT_TRUE(static_cast<LJSONNodeValue*>(keptNode.get())->GetInt64(number));
  EXPECT_EQ(number, 17);
}

// Editing a parsed value replaces its block text; numbers read from it
// follow every change of the text.
TEST(JSONCompactTree, EditedValuesAndTheirNumbers) {
  auto doc = Parse(u"[12, \"name\", 2.5]");
  LJSONNode* array = doc->GetChild(0);
  LJSONNodeValue* number = ValueAt(array, 0);
  int64_t integer = 0;
  double real = 0;
  ASSERT_TRUE(number->GetInt64(integer));
  ASSERT_TRUE(number->GetDouble(real));
  EXPECT_EQ(real, 12.0);
  ASSERT_TRUE(number->GetInt64(integer));
  EXPECT_EQ(integer, 12);
  number->SetValueText(u"-7");
  ASSERT_TRUE(number->GetInt64(integer));
  EXPECT_EQ(integer, -7);
  ASSERT_TRUE(number->GetDouble(real));
  EXPECT_EQ(real, -7.0);
  number->SetValueText(std::u16string(u"0.25"));
  EXPECT_FALSE(number->GetInt64(integer));
  ASSERT_TRUE(number->GetDouble(real));
  EXPECT_EQ(real, 0.25);

  LJSONNodeValue* name = ValueAt(array, 1);
  name->SetValueText(name->valueText.c_str());  // a text set from itself
  EXPECT_TRUE(name->valueText == u"name");
  name->valueText = name->valueText.view().substr(1);
  EXPECT_TRUE(name->valueText == u"ame");
  EXPECT_FALSE(name->valueText.InBlock());
  ValueAt(array, 2)->valueText = name->valueText;
  doc->GetChild(0)->name = u"renamed";
  const auto copy = doc->DeepCopy();
  doc.reset();
  EXPECT_TRUE(ValueAt(copy->GetChild(0), 2)->valueText == u"ame");
  EXPECT_EQ(copy->GetChild(0)->name, u"renamed");
}

struct CountingBox : LGridBoxDataAccessorEvents {
  int changes = 0;
  void OnDataChanged() override { ++changes; }
};

// A node keeps its grid box, its output range and its index of member names
// (held apart from the node's fields, made on first use) through the edits of
// the window: moved to another document, cut and pasted, held detached for an
// undo while its document changes. A copy starts without box and range, as
// a fresh node does, and finds its members all the same.
TEST(JSONCompactTree, BoxRangeAndNameIndexFollowTheNode) {
  struct Move {
    const char* label;
    // Takes `node` out of `first` and gives back where it lives now; may
    // free `first` and use `second`.
    std::function<LJSONNode*(std::unique_ptr<LJSONNodeDoc>& first, LJSONNodeDoc& second,
                             LJSONNode* node)>
        apply;
    bool keepsBoxAndRange;
  };
  const auto detach = [](LJSONNode* node) {
    node->parent->RemoveChild(node);
    node->parent = nullptr;
    return node;
  };
  const auto attach = [](LJSONNode* parent, LJSONNode* node, size_t position) {
    node->parent = parent;
    parent->InsertChildAt(node, position);
    return node;
  };
  const Move moves[] = {
      {"moved to another document, the first freed",
       [&](std::unique_ptr<LJSONNodeDoc>& first, LJSONNodeDoc& second, LJSONNode* node) {
         attach(second.GetChild(0), detach(node), 0);
         first.reset();
         return node;
       },
       true},
      {"cut and pasted in front of its place",
       [&](std::unique_ptr<LJSONNodeDoc>& first, LJSONNodeDoc&, LJSONNode* node) {
         return attach(first->GetChild(0), detach(node), 0);
       },
       true},
      {"held for an undo while its document changes",
       [&](std::unique_ptr<LJSONNodeDoc>& first, LJSONNodeDoc&, LJSONNode* node) {
         std::unique_ptr<LJSONNode> held(detach(node));
         LJSONNode* root = first->GetChild(0);
         delete detach(root->GetChild(0));
         attach(root, CreateJSONValueNode(kJSONValueNull, u"added").release(), 1);
         return attach(root, held.release(), 1);
       },
       true},
      {"copied, the original freed",
       [&](std::unique_ptr<LJSONNodeDoc>& first, LJSONNodeDoc& second, LJSONNode* node) {
         LJSONNode* copy = node->DeepCopy().release();
         attach(second.GetChild(0), copy, 0);
         first.reset();
         return copy;
       },
       false},
  };
  std::u16string members;
  for (int i = 0; i < 40; ++i)
    members += (i ? u", \"" : u"\"") + std::u16string(1, u'0' + i % 10) +
               std::u16string(1, u'a' + i / 10) + u"\": " + std::u16string(1, u'0' + i % 10);
  const std::u16string firstText = u"{\"before\": 1, \"big\": {" + members + u"}, \"after\": 2}";
  for (const Move& move : moves) {
    SCOPED_TRACE(move.label);
    auto first = Parse(firstText);
    auto second = Parse(u"[true]");
    LJSONNode* node = first->GetChild(0)->FindChildByName(u"big");
    ASSERT_NE(node, nullptr);
    std::u16string out;
    SerializeJSONNode(first.get(), out, 0, u" ", true);
    const int32_t start = node->OutputStart();
    const int32_t end = node->OutputEnd();
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    CountingBox box;
    node->AttachBox(&box);
    ASSERT_NE(node->FindMemberByDecodedName(u"7a"), nullptr);  // builds the index

    LJSONNode* now = move.apply(first, *second, node);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->AttachedBox(), move.keepsBoxAndRange ? &box : nullptr);
    EXPECT_EQ(now->OutputStart(), move.keepsBoxAndRange ? start : -1);
    EXPECT_EQ(now->OutputEnd(), move.keepsBoxAndRange ? end : -1);
    for (const char16_t* name : {u"0a", u"7a", u"9d"}) {
      LJSONNode* member = now->FindMemberByDecodedName(name);
      ASSERT_NE(member, nullptr) << testing::PrintToString(std::u16string(name));
      EXPECT_EQ(member->parent, now);
      EXPECT_TRUE(static_cast<LJSONNodeValue*>(member)->valueText == std::u16string(1, name[0]));
    }
    EXPECT_EQ(now->FindMemberByDecodedName(u"before"), nullptr);
    now->DetachBox();
    EXPECT_EQ(now->AttachedBox(), nullptr);
  }
}

// The child list against std::vector under random edits, starting from an
// empty list and from one that the tree builder placed in a block.
TEST(JSONCompactTree, ChildListFollowsAVector) {
  std::vector<LJSONNode*> tokens;
  for (int i = 0; i < 64; ++i) tokens.push_back(reinterpret_cast<LJSONNode*>(uintptr_t(i + 1) * 8));
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed in a block" : "on the heap");
    std::mt19937 random(placed ? 7 : 3);
    LJSONNodeBlocks blocks;
    LJSONChildList list;
    std::vector<LJSONNode*> model;
    for (int i = 0; i < 5; ++i) {
      list.push_back(tokens[i]);
      model.push_back(tokens[i]);
    }
    if (placed) blocks.PlaceChildren(list);
    for (int step = 0; step < 2000; ++step) {
      LJSONNode* token = tokens[random() % tokens.size()];
      const size_t at = model.empty() ? 0 : random() % (model.size() + 1);
      switch (random() % 7) {
        case 0:
        case 1:
          list.push_back(token);
          model.push_back(token);
          break;
        case 2:
          list.insert(list.begin() + at, token);
          model.insert(model.begin() + at, token);
          break;
        case 3:
          if (at < model.size()) {
            list.erase(list.begin() + at);
            model.erase(model.begin() + at);
          }
          break;
        case 4:
          if (!model.empty()) {
            list.pop_back();
            model.pop_back();
          }
          break;
        case 5:
          if (at < model.size()) {
            const size_t end = at + random() % (model.size() - at + 1);
            list.erase(list.begin() + at, list.begin() + end);
            model.erase(model.begin() + at, model.begin() + end);
          }
          break;
        case 6:
          if (step % 50 == 0) {
            LJSONChildList copy = list;
            list = std::move(copy);
            blocks.PlaceChildren(list);
          }
          break;
      }
      ASSERT_EQ(list.size(), model.size()) << "step " << step;
      ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()))
          << "step " << step;
    }
    list.clear();
    EXPECT_TRUE(list.empty());
  }
}

// Containers of a parsed tree whose lists sit in blocks are edited as the
// window does: items inserted, removed and moved between trees.
TEST(JSONCompactTree, PlacedChildListsTakeEdits) {
  auto first = Parse(u"[{\"a\": 1, \"b\": [1, 2, 3]}, {\"c\": true}]");
  auto second = Parse(u"{\"list\": [\"x\"]}");
  LJSONNode* inner = first->GetChild(0)->GetChild(0)->GetChild(1);  // [1, 2, 3]
  LJSONNode* target = second->GetChild(0)->GetChild(0);             // ["x"]
  for (int i = 0; i < 20; ++i) {
    auto item = CreateJSONValueNode(kJSONValueInteger, nullptr);
    item->valueText = u"100";
    item->parent = inner;
    inner->InsertChildAt(item.release(), 1);
  }
  ASSERT_EQ(inner->GetChildCount(), 23u);
  LJSONNode* moving = inner->GetChild(0);
  inner->RemoveChild(moving);
  moving->parent = target;
  target->InsertChildAt(moving, 0);
  LJSONNode* object = first->GetChild(0)->GetChild(1);
  first->GetChild(0)->RemoveChild(object);
  object->parent = target;
  target->AddChild(object);
  first.reset();
  ASSERT_EQ(target->GetChildCount(), 3u);
  EXPECT_EQ(target->IndexOfChild(object), 2);
  EXPECT_TRUE(ValueAt(target, 0)->valueText == u"1");
  EXPECT_TRUE(ValueAt(target, 1)->valueText == u"x");
  EXPECT_EQ(object->GetChild(0)->name, u"c");
  std::u16string pointer;
  BuildJSONPointer(object->GetChild(0), pointer);
  EXPECT_EQ(pointer, u"/list/2/c");
}

#if defined(__SANITIZE_ADDRESS__)
TEST(JSONCompactTreeDeathTest, AReplacedBlockTextIsReportedWhenRead) {
  auto doc = Parse(u"[\"a text in the block\"]");
  LJSONNodeValue* value = ValueAt(doc->GetChild(0), 0);
  ASSERT_TRUE(value->valueText.InBlock());
  const char16_t* old = value->valueText.data();
  value->SetValueText(u"new");
  EXPECT_DEATH(
      {
        volatile char16_t c = old[2];
        (void)c;
      },
      "use-after-poison");
}
#endif

}  // namespace
