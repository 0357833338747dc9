#include "convert/ChunkTextMove.h"

#include <cstdint>

namespace {

// Texts up to this size are copied rather than moved.
constexpr std::uint64_t kCopyLimitBytes = 4096;

}  // namespace

void MoveChunkText(LMemChunkBuffer& to, LMemChunkBuffer& from) {
  if (from.GetTotalSize() == 0) {
    from.ClearKeepingRoom(kCopyLimitBytes);
    return;
  }
  if (from.GetTotalSize() > kCopyLimitBytes) {
    to.AppendChunksFrom(from, false);
    return;
  }
  for (const auto& chunk : from.GetChunks()) {
    if (chunk && chunk->data && chunk->used > 0) to.Append(chunk->data.get(), chunk->used);
  }
  // A copied text's buffer is usually filled again soon.
  from.ClearKeepingRoom(kCopyLimitBytes);
}
