#pragma once
// LMemChunkBuffer: the growable in-memory byte buffer that sinks, serialisers,
// format targets, downloads and file writers write their output into.
//
// Written bytes never move: the buffer keeps a list of separately allocated
// chunks and adds a chunk when a block does not fit into the last one. A block
// given to one Append call always lies whole inside one chunk, so a UTF-16
// string appended with AppendString can be read back chunk by chunk.
//
// New chunks hold at least the chunk size (8192 bytes unless SetChunkSize
// changed it) and at least a tenth of everything written so far, rounded up in
// steps of the chunk size to the block that needs them.
//
// A buffer is used by one thread at a time. Clear hands a list of 2001 chunks
// or more to a short detached worker so that the caller (often the user
// interface) does not wait for tens of thousands of frees.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LMemChunkBuffer {
public:
  struct Chunk {
    std::unique_ptr<unsigned char[]> data;  // not cleared when allocated; null when released
    std::uint32_t capacity = 0;             // bytes allocated
    std::uint32_t used = 0;                 // bytes written, from the start of `data`
  };
  using ChunkList = std::vector<std::unique_ptr<Chunk>>;

  static constexpr std::uint32_t kDefaultChunkSize = 8192;
  // Merged chunks stop growing once they pass this many bytes.
  static constexpr std::uint64_t kMergeLimitBytes = 50ull * 1024 * 1024;
  // Lists of more than this many chunks are freed on a worker thread.
  static constexpr std::size_t kMaxChunksFreedInline = 2000;

  LMemChunkBuffer() = default;
  LMemChunkBuffer(const LMemChunkBuffer&) = delete;
  LMemChunkBuffer& operator=(const LMemChunkBuffer&) = delete;
  virtual ~LMemChunkBuffer();

  // Sets the growth step of chunks added from now on; 0 is ignored.
  void SetChunkSize(std::uint32_t bytes);
  std::uint32_t GetChunkSize() const { return chunkSize_; }

  // Appends `length` bytes. False for null bytes, a length of 0 or one that
  // no chunk can count (4 GiB or more), or when no chunk can be allocated for
  // the block (nothing is then written).
  bool Append(const void* bytes, std::size_t length);
  // Appends the string's UTF-16 code units, 2 bytes each, no terminator.
  // Texts of 1 GiB and more go in blocks of that size, each whole in a chunk.
  LMemChunkBuffer& AppendString(std::u16string_view text);
  // Clear, then AppendString.
  void AssignString(std::u16string_view text);

  // Adds one empty chunk big enough for `requested` bytes. False (nothing
  // added) when the growth step no longer fits 32 bits or memory runs out.
  bool AddChunk(std::uint32_t requested);

  // Copy mode: appends a tight clone of each of the other buffer's non-empty
  // chunks. Move mode: takes over the other buffer's whole chunk list, which
  // leaves the other buffer empty. Always true.
  bool AppendChunksFrom(LMemChunkBuffer& other, bool copy);
  void CloneChunksFrom(const LMemChunkBuffer& other);

  // Joins the first run of chunks below 50 MiB into one chunk: the run starts at
  // the first such chunk and ends with the chunk that takes the sum past 50 MiB,
  // or at the last chunk. False, with the list unchanged, when there is nothing
  // to join or memory runs out; true when it merged.
  bool MergeChunks();

  // Deletes every chunk; the buffer is empty and writable when it returns.
  void Clear();
  // Empties the buffer as Clear does, but a buffer of one chunk of at most
  // `keepBytes` keeps that chunk, empty, for what is written next: a buffer
  // filled and emptied over and over allocates nothing for short texts.
  void ClearKeepingRoom(std::uint32_t keepBytes);

  // One flat copy of the content, owned by the caller. An empty chunk list gives
  // null and leaves `count` untouched; otherwise `count` is the bytes copied
  // (null and 0 when memory runs out). With `release` each chunk is freed as
  // soon as it is copied, and the buffer ends empty.
  std::unique_ptr<unsigned char[]> ToBytes(bool release, std::uint64_t& count);

  // Replaces `target` with the content read as UTF-16, chunk by chunk; a zero
  // code unit ends the text of its chunk. An empty chunk list gives false and
  // leaves `target` as it was. With `release` the buffer ends empty.
  bool ToString(std::u16string& target, bool release);
  // The same, but every code unit is kept (zero units included): for texts
  // that may hold a raw U+0000, such as JSON strings.
  bool ReadWholeString(std::u16string& target) const;

  // Copies up to `length` bytes from `offset` into `destination` (room for
  // `length` bytes); `length` becomes the bytes copied. Returns `destination`,
  // or null (length 0) for a null destination or an empty chunk list.
  unsigned char* CopyRange(std::uint64_t offset, std::uint64_t& length,
                           unsigned char* destination) const;
  // The same into a new block owned by the caller (null when memory runs out).
  std::unique_ptr<unsigned char[]> CopyRange(std::uint64_t offset, std::uint64_t& length) const;

  // Kept up to date by every operation (no walk over the chunks).
  std::uint64_t GetTotalSize() const { return total_; }
  bool HasChunks() const { return !chunks_.empty(); }
  // True when the first chunk holds at least one byte (later chunks are not looked at).
  bool HasData() const;
  std::size_t GetChunkCount() const { return chunks_.size(); }
  const ChunkList& GetChunks() const { return chunks_; }

  // Exchanges the chunk lists (and with them the ownership of the chunks).
  void SwapChunkList(ChunkList& other);

  // How many chunk lists Clear has handed to a worker thread since the process
  // started; lets callers and tests see which way a list went.
  static std::uint64_t GetBackgroundFreeCount();

private:
  void CountTotal();

  ChunkList chunks_;
  std::uint64_t total_ = 0;  // bytes written, over all chunks
  std::uint32_t chunkSize_ = kDefaultChunkSize;
};
