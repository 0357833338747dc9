/*
 * Keeps one process-wide atomic count; relaxed order is enough, since only the number itself is
 * shared.
 */
#include "foundation/MemoryShortage.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> gShortages{0};

}  // namespace

void NoteMemoryShortage() noexcept {
  gShortages.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t MemoryShortageCount() noexcept {
  return gShortages.load(std::memory_order_relaxed);
}
