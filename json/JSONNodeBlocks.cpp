#include "json/JSONNodeBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "json/JSONNode.h"
#include "platform/LargeBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The rooms of a block are poisoned until given out and again once released,
// so that AddressSanitizer reports a use of a deleted node as it does for
// nodes on the heap.
#define TESLOOM_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TESLOOM_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TESLOOM_POISON(address, size) ((void)(address), (void)(size))
#define TESLOOM_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

struct LJSONNodeBlocks::Block {
  // Rooms given out and not yet released, plus one while the block is being cut.
  std::atomic<size_t> holds{1};
};

namespace {

constexpr size_t kAlignment = LJSONNodeBlocks::kRoomAlignment;
constexpr size_t kHeaderBytes =
    (sizeof(std::atomic<size_t>) + kAlignment - 1) / kAlignment * kAlignment;

size_t RoundUp(size_t bytes) {
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// A few emptied blocks are kept for the next trees: programs that parse many
// small documents (a document re-parsed while the user types, a test suite)
// would otherwise map and fault a fresh block for each one.
constexpr size_t kKeptBlocks = 8;

// Blocks are cut from chunks of eight, which are asked for huge pages and
// mapped at once (platform::PrepareLargeBuffer): a big tree is mostly nodes,
// and touching its blocks page by page took a good part of a parse. A chunk
// is freed once all its blocks came back.
constexpr size_t kChunkBytes = LJSONNodeBlocks::kBlockBytes * 8;

struct LKeptBlocks {
  std::mutex mutex;
  std::vector<void*> blocks;
  char* freshChunk = nullptr;  // the chunk blocks are cut from
  size_t freshCut = 0;         // blocks of it cut so far
  // Blocks of each chunk that are cut and not yet back (kept ones count).
  std::unordered_map<std::uintptr_t, size_t> blocksOut;
};

std::uintptr_t ChunkOf(void* block) {
  return reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kChunkBytes} - 1);
}

LKeptBlocks& KeptBlocks() {
  // Never destroyed: trees may be freed by static destructors after it.
  static LKeptBlocks* const kept = new LKeptBlocks;
  return *kept;
}

void* TakeBlock() {
  LKeptBlocks& kept = KeptBlocks();
  std::lock_guard<std::mutex> lock(kept.mutex);
  if (!kept.blocks.empty()) {
    void* block = kept.blocks.back();
    kept.blocks.pop_back();
    return block;
  }
  if (!kept.freshChunk || kept.freshCut == kChunkBytes / LJSONNodeBlocks::kBlockBytes) {
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!chunk) return nullptr;
    try {
      kept.blocksOut.emplace(reinterpret_cast<std::uintptr_t>(chunk), 0);
    } catch (const std::bad_alloc&) {
      std::free(chunk);
      return nullptr;
    }
    platform::PrepareLargeBuffer(chunk, kChunkBytes);
    kept.freshChunk = static_cast<char*>(chunk);
    kept.freshCut = 0;
  }
  void* block = kept.freshChunk + kept.freshCut * LJSONNodeBlocks::kBlockBytes;
  ++kept.freshCut;
  ++kept.blocksOut[ChunkOf(block)];
  return block;
}

void GiveBackBlock(void* block) {
  LKeptBlocks& kept = KeptBlocks();
  std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.blocks.size() < kKeptBlocks) {
    TESLOOM_POISON(block, LJSONNodeBlocks::kBlockBytes);
    kept.blocks.push_back(block);
    return;
  }
  // The block stays poisoned until its whole chunk goes, so that a use of a
  // node in it is still reported.
  TESLOOM_POISON(block, LJSONNodeBlocks::kBlockBytes);
  const auto out = kept.blocksOut.find(ChunkOf(block));
  if (out == kept.blocksOut.end() || --out->second > 0) return;
  void* chunk = reinterpret_cast<void*>(out->first);
  kept.blocksOut.erase(out);
  if (chunk == kept.freshChunk) kept.freshChunk = nullptr;
  TESLOOM_UNPOISON(chunk, kChunkBytes);
  std::free(chunk);
}

}  // namespace

void LJSONNodeBlocks::DropHold(Block* block) {
  if (block->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  TESLOOM_UNPOISON(block, kBlockBytes);
  block->~Block();
  GiveBackBlock(block);
}

LJSONNodeBlocks::~LJSONNodeBlocks() {
  if (current_) DropHold(current_);
}

void* LJSONNodeBlocks::Allocate(size_t bytes) {
  bytes = RoundUp(bytes);
  if (bytes > kBlockBytes - kHeaderBytes) return nullptr;
  if (!current_ || used_ + bytes > kBlockBytes) {
    void* memory = TakeBlock();
    if (!memory) return nullptr;
    if (current_) DropHold(current_);
    TESLOOM_UNPOISON(memory, sizeof(Block));
    current_ = new (memory) Block;
    used_ = kHeaderBytes;
    TESLOOM_POISON(static_cast<char*>(memory) + kHeaderBytes, kBlockBytes - kHeaderBytes);
  }
  char* room = reinterpret_cast<char*>(current_) + used_;
  used_ += bytes;
  current_->holds.fetch_add(1, std::memory_order_relaxed);
  TESLOOM_UNPOISON(room, bytes);
  return room;
}

size_t LJSONNodeBlocks::ChunksHeld() {
  LKeptBlocks& kept = KeptBlocks();
  std::lock_guard<std::mutex> lock(kept.mutex);
  return kept.blocksOut.size();
}

void LJSONNodeBlocks::Release(void* room, size_t bytes) {
  const auto address = reinterpret_cast<std::uintptr_t>(room);
  TESLOOM_POISON(room, RoundUp(bytes));
  DropHold(reinterpret_cast<Block*>(address & ~(std::uintptr_t{kBlockBytes} - 1)));
}

// Longer texts go to the heap: a room that does not fit the rest of the block
// leaves that rest unused, which for short rooms is little.
constexpr size_t kMaxTextUnitsInBlock = 4096;

LJSONNodeValue* LJSONNodeBlocks::MakeValue(std::u16string_view text) {
  static_assert(alignof(LJSONNodeValue) <= kRoomAlignment);
  constexpr size_t kNodeBytes = sizeof(LJSONNodeValue);
  constexpr size_t kCountUnits = LJSONValueText::kCountUnits;
  // The characters after the count start at a multiple of four bytes, as
  // the text's storage bits need.
  static_assert((kNodeBytes + kCountUnits * sizeof(char16_t)) % 4 == 0);
  if (LJSONValueText::IsConstant(text) || text.size() > kMaxTextUnitsInBlock) {
    LJSONNodeValue* node = Make<LJSONNodeValue>();
    node->valueText = text;
    return node;
  }
  const size_t textBytes = (kCountUnits + text.size() + 1) * sizeof(char16_t);
  void* room = Allocate(kNodeBytes + textBytes);
  if (!room) throw std::bad_alloc();
  auto* node = new (room) LJSONNodeValue;
  node->MarkInBlock();
  auto* units = reinterpret_cast<char16_t*>(static_cast<char*>(room) + kNodeBytes) + kCountUnits;
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = 0;
  node->valueText.SetBlockText(units, text.size());
  return node;
}

void LJSONNodeBlocks::ReleaseText(const char16_t* text, size_t units) {
  TESLOOM_POISON(text, units * sizeof(char16_t));
}

// Longer lists stay on the heap, for the same reason as long texts.
constexpr size_t kMaxChildrenInBlock = 1024;

void LJSONNodeBlocks::PlaceChildren(LJSONChildList& list) {
  if (list.empty() || list.size() > kMaxChildrenInBlock || list.head_->inBlock) return;
  void* room = Allocate(LJSONChildList::RoomBytes(list.size()));
  if (!room) return;  // the list stays on the heap
  list.MoveInto(room);
}
