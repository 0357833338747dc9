#pragma once
// What the process may still take of its address space: the limit set on it
// (ulimit -v, prlimit --as) and what it uses now. Code that reserves large
// ranges up front, such as the Java virtual machine, sizes them from these.

#include <cstdint>

namespace platform {

// The soft limit on the process's address space in bytes; 0 when there is none.
std::uint64_t AddressSpaceLimitBytes();

// The address space the process uses now, in bytes; 0 when it cannot be read.
std::uint64_t AddressSpaceInUseBytes();

// Keeps the allocator to a few memory arenas from now on. Each thread that
// allocates may otherwise get an arena of its own, which reserves 64 MB of
// address space; under a limit, a program with many threads (such as one
// that runs a Java machine) runs out of address space long before memory.
void UseFewAllocatorArenas();

}  // namespace platform
