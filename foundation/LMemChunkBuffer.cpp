/*
 * Stores written bytes in an ordered list of chunks, filling the last one and adding another when
 * a block does not fit. Append takes in new bytes, AddChunk picks a capacity and NewChunk
 * allocates it without throwing. total_ must equal the sum of the chunks' used counts, because
 * AddChunk grows by it and ToBytes sizes its block by it, so code that changes the list or a used
 * count has to keep it right. Readers copy the chunks in list order; the releasing ones free each
 * chunk after its copy and finish with Clear.
 */
#include "foundation/LMemChunkBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "foundation/MemoryShortage.h"
#include "platform/LargeBuffer.h"
#include "platform/WorkerThread.h"

namespace {

// The free worker only deletes memory; it needs hardly any stack of its own.
constexpr std::size_t kFreeWorkerStackBytes = 32000;

// Shared by the buffers of the process, which may be cleared on different threads at once, hence
// atomic.
std::atomic<std::uint64_t> gBackgroundFrees{0};

// A chunk of `capacity` bytes, or null when memory runs out. The bytes are
// left as they come: only the `used` ones are ever read.
std::unique_ptr<LMemChunkBuffer::Chunk> NewChunk(std::uint32_t capacity) {
  std::unique_ptr<LMemChunkBuffer::Chunk> chunk(new (std::nothrow) LMemChunkBuffer::Chunk);
  if (!chunk) return nullptr;
  chunk->data.reset(new (std::nothrow) unsigned char[capacity]);
  if (!chunk->data) return nullptr;
  chunk->capacity = capacity;
  return chunk;
}

bool Accepts(const LMemChunkBuffer::Chunk& chunk, std::uint32_t n) {
  // Relies on `used` not exceeding `capacity`, or the unsigned subtraction would wrap to a huge
  // amount of room. A released chunk has null data and capacity 0, so it is refused even for a
  // small block.
  return chunk.data && chunk.capacity > 0 && chunk.capacity - chunk.used >= n;
}

void ReleaseChunk(LMemChunkBuffer::Chunk& chunk) {
  chunk.data.reset();
  chunk.capacity = 0;
  chunk.used = 0;
}

}  // namespace

LMemChunkBuffer::~LMemChunkBuffer() {
  Clear();
}

void LMemChunkBuffer::SetChunkSize(std::uint32_t bytes) {
  if (bytes > 0) chunkSize_ = bytes;
}

bool LMemChunkBuffer::Append(const void* bytes, std::size_t length) {
  if (!bytes || length == 0 || length > UINT32_MAX) return false;
  const auto n = static_cast<std::uint32_t>(length);
  // Only the last chunk is tried: room left in an earlier one stays unused, because content is
  // read back in list order.
  if (chunks_.empty() || !Accepts(*chunks_.back(), n)) {
    if (!AddChunk(n)) return false;
  }
  Chunk& last = *chunks_.back();
  std::memcpy(last.data.get() + last.used, bytes, n);
  last.used += n;
  total_ += n;
  return true;
}

LMemChunkBuffer& LMemChunkBuffer::AppendString(std::u16string_view text) {
  constexpr std::size_t kBlockUnits = std::size_t{1} << 29;  // 1 GiB
  while (!text.empty()) {
    const std::size_t units = std::min(text.size(), kBlockUnits);
    // A refused block ends the loop, since going on would leave a gap inside the text. Blocks
    // appended before it stay.
    if (!Append(text.data(), units * sizeof(char16_t))) break;
    text.remove_prefix(units);
  }
  return *this;
}

// `text` must not view this buffer's own chunks, which Clear frees before the text is copied.
void LMemChunkBuffer::AssignString(std::u16string_view text) {
  Clear();
  AppendString(text);
}

bool LMemChunkBuffer::AddChunk(std::uint32_t requested) {
  const std::uint64_t tenth = GetTotalSize() / 10;
  if (tenth >= UINT32_MAX) return false;
  std::uint64_t capacity = std::max<std::uint64_t>(tenth, chunkSize_);
  if (capacity < requested) {
    // Rounds the shortfall up to whole steps. With nothing written, a chunk size of 8192 and 20000
    // bytes requested, steps is (20000 - 8192 + 8191) / 8192 = 2, which gives 8192 + 2 * 8192 =
    // 24576 bytes.
    const std::uint64_t steps = (requested - capacity + chunkSize_ - 1) / chunkSize_;
    capacity += steps * chunkSize_;
  }
  // Within one growth step of 4 GiB the chunk cannot be counted in 32 bits.
  if (capacity > UINT32_MAX) return false;
  std::unique_ptr<Chunk> chunk = NewChunk(static_cast<std::uint32_t>(capacity));
  if (!chunk) {
    // Writers go on after a refused block: the note lets the program tell
    // that its output lacks text rather than write it as complete.
    NoteMemoryShortage();
    return false;
  }
  // A chunk this large is filled right after: mapped at once (in huge pages
  // where the system has them) instead of one page fault per 4 KB, which was
  // most of the time of a printer's output.
  platform::PrepareLargeBuffer(chunk->data.get(), chunk->capacity);
  chunks_.push_back(std::move(chunk));
  return true;
}

bool LMemChunkBuffer::AppendChunksFrom(LMemChunkBuffer& other, bool copy) {
  if (copy) {
    CloneChunksFrom(other);
    return true;
  }
  // Moving a buffer into itself would bring the chunks back but leave total_ at 0, as it is zeroed
  // after the addition.
  if (&other == this) return true;
  ChunkList taken;
  taken.swap(other.chunks_);
  total_ += other.total_;
  other.total_ = 0;
  chunks_.reserve(chunks_.size() + taken.size());
  for (auto& chunk : taken) chunks_.push_back(std::move(chunk));
  return true;
}

void LMemChunkBuffer::CloneChunksFrom(const LMemChunkBuffer& other) {
  // Cloning into itself must not walk the list it is growing.
  const std::size_t count = other.chunks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Chunk* source = other.chunks_[i].get();
    if (!source || !source->data || source->used == 0) continue;
    // Sized to the used bytes, so a clone has no free room and the next Append after it adds a
    // chunk.
    std::unique_ptr<Chunk> clone = NewChunk(source->used);
    if (!clone) return;
    std::memcpy(clone->data.get(), source->data.get(), source->used);
    clone->used = source->used;
    total_ += clone->used;
    chunks_.push_back(std::move(clone));
  }
}

// Chunks using 60, 20, 20, 20 and 5 MiB become 60, 60 and 5: the first is skipped, and the sum
// passes 50 MiB at the third 20. The first chunk of a run is below the limit, so a run holds at
// least two. Order and byte count stay the same, hence total_ is not touched.
bool LMemChunkBuffer::MergeChunks() {
  const std::size_t count = chunks_.size();
  std::size_t first = 0;
  while (first < count && chunks_[first] && chunks_[first]->used >= kMergeLimitBytes) ++first;
  if (first + 1 >= count) return false;

  std::uint64_t sum = 0;
  std::size_t end = first;  // one past the last chunk of the run
  while (end < count) {
    const Chunk* chunk = chunks_[end].get();
    if (!chunk || !chunk->data) return false;
    sum += chunk->used;
    ++end;
    if (sum > kMergeLimitBytes) break;
  }
  // The chunk that ends the run may itself be far larger than the limit, so the sum can outgrow a
  // 32-bit capacity.
  if (sum > UINT32_MAX) return false;

  std::unique_ptr<Chunk> merged = NewChunk(static_cast<std::uint32_t>(sum));
  if (!merged) return false;
  for (std::size_t i = first; i < end; ++i) {
    const Chunk& chunk = *chunks_[i];
    std::memcpy(merged->data.get() + merged->used, chunk.data.get(), chunk.used);
    merged->used += chunk.used;
  }
  chunks_[first] = std::move(merged);
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first + 1),
                chunks_.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

void LMemChunkBuffer::Clear() {
  total_ = 0;
  if (chunks_.size() <= kMaxChunksFreedInline) {
    chunks_.clear();
    return;
  }
  auto* detached = new (std::nothrow) ChunkList;
  if (detached) {
    // The swap leaves chunks_ empty and ready for writing at once. The worker owns the detached
    // list only if it started; otherwise it is deleted below.
    detached->swap(chunks_);
    const bool started = platform::WorkerThread::StartDetached([detached] { delete detached; },
                                                               kFreeWorkerStackBytes);
    if (started) {
      ++gBackgroundFrees;
      return;
    }
    // No thread: free them here rather than keep them.
    delete detached;
  }
  chunks_.clear();
}

void LMemChunkBuffer::ClearKeepingRoom(std::uint32_t keepBytes) {
  if (chunks_.size() == 1 && chunks_[0] && chunks_[0]->data && chunks_[0]->capacity <= keepBytes) {
    chunks_[0]->used = 0;
    total_ = 0;
    return;
  }
  Clear();
}

std::unique_ptr<unsigned char[]> LMemChunkBuffer::ToBytes(bool release, std::uint64_t& count) {
  if (chunks_.empty()) return nullptr;
  count = 0;
  const std::uint64_t total = GetTotalSize();
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[total]);
  if (!block) return nullptr;
  for (auto& chunk : chunks_) {
    if (!chunk || !chunk->data) break;
    std::memcpy(block.get() + count, chunk->data.get(), chunk->used);
    count += chunk->used;
    // Freeing as it goes keeps the flat block and the full chunk list from both being held to the
    // end.
    if (release) ReleaseChunk(*chunk);
  }
  if (release) Clear();
  return block;
}

bool LMemChunkBuffer::ToString(std::u16string& target, bool release) {
  if (chunks_.empty()) return false;
  target.clear();
  target.reserve(GetTotalSize() / 2);
  for (auto& chunk : chunks_) {
    if (!chunk || !chunk->data) break;
    const std::size_t units = chunk->used / 2;
    const std::size_t start = target.size();
    target.resize(start + units);
    std::memcpy(target.data() + start, chunk->data.get(), units * 2);
    // The chunk's text ends at its first zero code unit.
    const std::size_t zero = target.find(u'\0', start);
    // Chunks holding "ab", a zero, "c" and then "de" give "abde": only the rest of the first chunk
    // is dropped. Searching from `start` leaves the text of earlier chunks alone.
    if (zero != std::u16string::npos) target.resize(zero);
    if (release) ReleaseChunk(*chunk);
  }
  if (release) Clear();
  return true;
}

unsigned char* LMemChunkBuffer::CopyRange(std::uint64_t offset, std::uint64_t& length,
                                          unsigned char* destination) const {
  if (chunks_.empty() || !destination) {
    length = 0;
    return nullptr;
  }
  std::uint64_t copied = 0;
  std::uint64_t chunkStart = 0;
  for (const auto& chunk : chunks_) {
    if (copied >= length) break;
    if (!chunk) continue;
    const std::uint64_t chunkEnd = chunkStart + chunk->used;
    // The next wanted position in the whole content. With two chunks of 10 bytes, offset 8 and
    // length 5, the first chunk gives 2 bytes, then `from` is 10 and the second gives 3.
    const std::uint64_t from = offset + copied;
    if (chunk->data && from >= chunkStart && from < chunkEnd) {
      const std::uint64_t n = std::min(chunkEnd - from, length - copied);
      std::memcpy(destination + copied, chunk->data.get() + (from - chunkStart), n);
      copied += n;
    }
    chunkStart = chunkEnd;
  }
  length = copied;
  return destination;
}

std::unique_ptr<unsigned char[]> LMemChunkBuffer::CopyRange(std::uint64_t offset,
                                                            std::uint64_t& length) const {
  if (chunks_.empty()) {
    length = 0;
    return nullptr;
  }
  // Only the bytes that exist are copied, so only they need room.
  const std::uint64_t total = GetTotalSize();
  // Subtracting from the total avoids an overflow of offset + length. An offset at or past the end
  // gives length 0 and an empty, non-null block.
  length = offset < total ? std::min(length, total - offset) : 0;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[length]);
  if (!block) {
    length = 0;
    return nullptr;
  }
  CopyRange(offset, length, block.get());
  return block;
}

void LMemChunkBuffer::SwapChunkList(ChunkList& other) {
  chunks_.swap(other);
  // The incoming list carries no total, so it is counted anew from the chunks.
  CountTotal();
}

void LMemChunkBuffer::CountTotal() {
  total_ = 0;
  for (const auto& chunk : chunks_) {
    if (chunk) total_ += chunk->used;
  }
}

bool LMemChunkBuffer::ReadWholeString(std::u16string& target) const {
  if (chunks_.empty()) return false;
  target.clear();
  target.reserve(total_ / 2);
  for (const auto& chunk : chunks_) {
    if (!chunk || !chunk->data) break;
    const std::size_t units = chunk->used / 2;
    const std::size_t start = target.size();
    target.resize(start + units);
    std::memcpy(target.data() + start, chunk->data.get(), units * 2);
  }
  return true;
}

bool LMemChunkBuffer::HasData() const {
  return !chunks_.empty() && chunks_.front() && chunks_.front()->used > 0;
}

std::uint64_t LMemChunkBuffer::GetBackgroundFreeCount() {
  return gBackgroundFrees.load();
}
