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

}  // namespace platform
