#pragma once
// Large buffers filled right after they are made (a file read whole, its
// text decoded, the blocks of a node tree): the system is asked to back them
// with huge pages and to map them at once. Filled page by page, such a buffer
// costs one page fault per 4 KB, which on some machines is most of the time
// of reading a big document.

#include <cstddef>

namespace platform {

// Buffers smaller than this are left alone.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{2} << 20;

// Advises the whole pages inside [data, data + bytes) for huge pages and maps
// them. Only advice: nothing happens for small buffers or where the system
// declines; the content is never changed.
void PrepareLargeBuffer(void* data, std::size_t bytes);

// From now on memory the process frees stays with it for later allocations
// (blocks up to 32 MB come from the heap, which is never trimmed) instead of
// going back to the system. For a program that fills and frees tens of
// megabytes in rounds, as the printers do with their pending output: each
// round then reuses the pages of the one before rather than faulting in new
// ones. The peak memory stays the same; the process just keeps it.
void KeepFreedMemoryForReuse();

// Gives the pages of freed memory back to the system, from every heap of the
// process. The allocator keeps freed blocks inside its heaps (a block
// between two live ones cannot be trimmed off a heap's end), so a program
// that freed a large amount at once (a document closed, a large check ended)
// would otherwise keep its peak.
void ReturnFreedMemory();

}  // namespace platform
