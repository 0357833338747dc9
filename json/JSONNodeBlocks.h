#pragma once
// Memory for the nodes of a tree that is built in one go (the parser's tree
// sink): nodes are cut one after another from large blocks instead of being
// allocated one by one, which makes building a big tree several times faster
// and keeps its nodes together.
//
// A block belongs to no tree and no thread: it counts the nodes still living
// in it (plus one while its builder still cuts from it) and goes back to the
// system when the count drops to zero, whoever deletes the last node. A
// deleted node's room is not reused; a tree that is edited node by node
// keeps its blocks until the last of their nodes goes. A node finds its
// block from its address (blocks are aligned to their size), so nodes need
// no pointer to it. Up to eight emptied blocks are kept for later trees
// (2 MB); the rest go back to their chunk: blocks are cut from chunks of
// eight, mapped at once, and a chunk goes back to the system with the last of
// its blocks. Nodes made by `new` (CreateJSONNode) live on the heap as
// before; LJSONNode's deletion tells the two apart.

#include <cstddef>
#include <new>
#include <string_view>

class LJSONChildList;
class LJSONNodeValue;

class LJSONNodeBlocks {
public:
  // Bytes of one block, also its alignment.
  static constexpr size_t kBlockBytes = size_t{1} << 18;
  // Alignment of every room: that of a pointer, all a node or a child list
  // needs (the wider alignment of any type would pad most nodes).
  static constexpr size_t kRoomAlignment = alignof(void*);

  LJSONNodeBlocks() = default;
  // Gives up the hold on the block being cut; its nodes keep it alive.
  ~LJSONNodeBlocks();
  LJSONNodeBlocks(const LJSONNodeBlocks&) = delete;
  LJSONNodeBlocks& operator=(const LJSONNodeBlocks&) = delete;

  // A new node of type T in a block, marked as living there. Throws
  // std::bad_alloc when memory runs out, like any other allocation of the
  // tree: a node left out would give a tree that lacks part of its text.
  template <class T>
  T* Make() {
    static_assert(alignof(T) <= kRoomAlignment);
    void* room = Allocate(sizeof(T));
    if (!room) throw std::bad_alloc();
    T* node = new (room) T;
    node->MarkInBlock();
    return node;
  }

  // A new value node with `text` as its value text. The characters go into
  // the node's own room, right behind it, and so live and go with it; the
  // literals and texts too long for a block get the text's usual storage.
  // Throws std::bad_alloc like Make.
  LJSONNodeValue* MakeValue(std::u16string_view text);

  // Moves a finished child list from the heap into a block at its exact
  // size (short lists only; the others stay where they are). The list works
  // on as before: growing moves it back to the heap.
  void PlaceChildren(LJSONChildList& list);

  // Room for `bytes` (at most what a block holds beside its header), aligned
  // to kRoomAlignment; null when memory runs out.
  void* Allocate(size_t bytes);
  // Called once for each room that Allocate gave, after its node is
  // destroyed, with the size asked for; frees the block with its last room.
  static void Release(void* room, size_t bytes);
  // Called when a value text placed by MakeValue is dropped (its `units`
  // include the count in front and the closing zero): under AddressSanitizer
  // a later use of them is reported.
  static void ReleaseText(const char16_t* text, size_t units);
  // The chunks held from the system now (for tests: freed trees give theirs
  // back).
  static size_t ChunksHeld();

private:
  struct Block;
  static void DropHold(Block* block);
  Block* current_ = nullptr;
  size_t used_ = 0;  // bytes of the current block given out, header included
};
