#include "platform/LargeBuffer.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Linux 5.14; older headers lack the name, older kernels refuse the advice.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

void PrepareLargeBuffer(void* data, std::size_t bytes) {
  if (!data || bytes < kLargeBufferBytes) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last <= first) return;
  void* start = reinterpret_cast<void*>(first);
  const std::size_t length = last - first;
  // Huge pages first, so that the mapping below takes them where it can.
  ::madvise(start, length, MADV_HUGEPAGE);
  ::madvise(start, length, MADV_POPULATE_WRITE);
}

void KeepFreedMemoryForReuse() {
  // Setting these ends the allocator's own adjustment of both, so both are set.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void ReturnFreedMemory() {
  ::malloc_trim(0);
}

}  // namespace platform
