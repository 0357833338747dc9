#include "json/JSONNodeBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "json/JSONNode.h"
#include "json/JSONParser.h"

// Parsed trees cut their nodes from blocks; these tests edit such trees the
// way the window and JSON Patch do, so that the sanitizer build sees every
// room given back once, no block kept after its last node (LeakSanitizer)
// and no node used after its block went (AddressSanitizer).

namespace {

std::unique_ptr<LJSONNodeDoc> Parse(const std::u16string& text) {
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed);
  return doc;
}

// An array of `count` small objects: many blocks' worth of nodes.
std::u16string Records(int count) {
  std::u16string text = u"[";
  for (int i = 0; i < count; ++i) {
    if (i) text += u",";
    text += u"{\"id\": " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
            u", \"name\": \"a name longer than the short-string room\", \"tags\": [1, 2]}";
  }
  return text + u"]";
}

TEST(JSONNodeBlocks, EditedTreesGiveEveryNodeBackOnce) {
  auto first = Parse(Records(3000));
  auto second = Parse(u"{\"list\": [true, null], \"keep\": \"x\"}");
  LJSONNode* array = first->children[0];
  LJSONNode* list = second->children[0]->children[0];

  // Removed and deleted, as an undone insertion does.
  LJSONNode* removed = array->children[10];
  array->RemoveChild(removed);
  delete removed;
  // Moved into the other tree, which then outlives the first.
  LJSONNode* moved = array->children[20];
  array->RemoveChild(moved);
  moved->parent = list;
  list->AddChild(moved);
  // A node from the heap among nodes from blocks.
  auto added = CreateJSONValueNode(kJSONValueString, u"added");
  added->valueText = u"new";
  added->parent = array;
  array->InsertChildAt(added.release(), 0);
  // A copy is made from the heap and is independent of its source.
  std::unique_ptr<LJSONNode> copy = array->children[5]->DeepCopy();

  first.reset();
  ASSERT_EQ(list->GetChildCount(), 3u);
  EXPECT_EQ(list->IndexOfChild(moved), 2);
  std::u16string pointer;
  BuildJSONPointer(moved->children[1], pointer);
  EXPECT_EQ(pointer, u"/list/2/name");
  EXPECT_EQ(static_cast<LJSONNodeValue*>(moved->children[1])->valueText,
            u"a name longer than the short-string room");
  EXPECT_EQ(copy->GetChildCount(), 3u);
  second.reset();
  EXPECT_EQ(copy->children[2]->GetChildCount(), 2u);
}

// Freed trees give their chunks back to the system: only the few kept
// blocks may still hold one each. Trees freed in the opposite order of
// their building, and one that outlives a later one, leave none behind.
TEST(JSONNodeBlocks, FreedTreesGiveTheirChunksBack) {
  const size_t before = LJSONNodeBlocks::ChunksHeld();
  auto first = Parse(Records(20000));
  auto second = Parse(Records(20000));
  const size_t held = LJSONNodeBlocks::ChunksHeld();
  EXPECT_GE(held, before + 8);
  first.reset();
  auto third = Parse(Records(5000));
  second.reset();
  third.reset();
  EXPECT_LE(LJSONNodeBlocks::ChunksHeld(), before + 8);
  EXPECT_LT(LJSONNodeBlocks::ChunksHeld(), held);
}

TEST(JSONNodeBlocks, ATreeBuiltOnOneThreadIsDeletedOnAnother) {
  std::unique_ptr<LJSONNodeDoc> doc;
  std::thread builder([&doc] { doc = Parse(Records(2000)); });
  builder.join();
  ASSERT_TRUE(doc);
  LJSONNode* last = doc->children[0]->children.back();
  // Half the nodes go on this thread, the rest with the tree on another.
  for (size_t i = 0; i < 1000; ++i) {
    LJSONNode* item = doc->children[0]->children[0];
    doc->children[0]->RemoveChild(item);
    delete item;
  }
  EXPECT_EQ(doc->children[0]->IndexOfChild(last), 999);
  std::thread deleter([&doc] { doc.reset(); });
  deleter.join();
}

TEST(JSONNodeBlocks, RoomsAreCutAlignedAndRefusedBeyondABlock) {
  LJSONNodeBlocks blocks;
  void* a = blocks.Allocate(1);
  void* b = blocks.Allocate(1);
  ASSERT_TRUE(a && b);
  constexpr size_t kAlign = LJSONNodeBlocks::kRoomAlignment;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % kAlign, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % kAlign, 0u);
  // Rooms follow each other without more padding than the alignment asks.
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<std::ptrdiff_t>(kAlign));
  EXPECT_EQ(blocks.Allocate(LJSONNodeBlocks::kBlockBytes), nullptr);
  LJSONNodeBlocks::Release(a, 1);
  LJSONNodeBlocks::Release(b, 1);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(JSONNodeBlocksDeathTest, AUseOfADeletedNodeIsReported) {
  auto doc = Parse(Records(10));
  LJSONNode* item = doc->children[0]->children[3];
  doc->children[0]->RemoveChild(item);
  delete item;
  EXPECT_DEATH(
      {
        volatile int32_t kind = item->kind;
        (void)kind;
      },
      "use-after-poison");
}
#endif

}  // namespace
