#include "json/JSONNodeBlocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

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

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kHeaderBytes =
    (sizeof(std::atomic<size_t>) + kAlignment - 1) / kAlignment * kAlignment;

size_t RoundUp(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

// A few emptied blocks are kept for the next trees: programs that parse many
// small documents (a document re-parsed while the user types, a test suite)
// would otherwise map and fault a fresh block for each one.
constexpr size_t kKeptBlocks = 8;

struct LKeptBlocks {
  std::mutex mutex;
  std::vector<void*> blocks;
};

LKeptBlocks& KeptBlocks() {
  // Never destroyed: trees may be freed by static destructors after it.
  static LKeptBlocks* const kept = new LKeptBlocks;
  return *kept;
}

void* TakeBlock() {
  {
    LKeptBlocks& kept = KeptBlocks();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (!kept.blocks.empty()) {
      void* block = kept.blocks.back();
      kept.blocks.pop_back();
      return block;
    }
  }
  return std::aligned_alloc(LJSONNodeBlocks::kBlockBytes, LJSONNodeBlocks::kBlockBytes);
}

void GiveBackBlock(void* block) {
  {
    LKeptBlocks& kept = KeptBlocks();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.blocks.size() < kKeptBlocks) {
      TESLOOM_POISON(block, LJSONNodeBlocks::kBlockBytes);
      kept.blocks.push_back(block);
      return;
    }
  }
  std::free(block);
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

void LJSONNodeBlocks::Release(void* room, size_t bytes) {
  const auto address = reinterpret_cast<std::uintptr_t>(room);
  TESLOOM_POISON(room, RoundUp(bytes));
  DropHold(reinterpret_cast<Block*>(address & ~(std::uintptr_t{kBlockBytes} - 1)));
}
