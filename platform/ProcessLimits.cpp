/*
 * Reads the address space limit through getrlimit and the current use from /proc, both giving 0
 * when there is no figure to report, and caps the number of allocator arenas.
 */
#include "platform/ProcessLimits.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

std::uint64_t AddressSpaceLimitBytes() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t AddressSpaceInUseBytes() {
  // The first figure of statm is the size of the whole mapping, in pages.
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (!read || pageSize <= 0) return 0;
  // With pages of 4096 bytes, 25600 pages give 104857600 bytes.
  return pages * static_cast<std::uint64_t>(pageSize);
}

void UseFewAllocatorArenas() {
  constexpr int kArenas = 2;
  mallopt(M_ARENA_MAX, kArenas);
}

}  // namespace platform
