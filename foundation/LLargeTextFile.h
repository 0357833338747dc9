#pragma once
// Line-numbered access to text files of any size without loading them whole.
//
// The file is cut into blocks of 5000 lines; only the block start positions are
// kept in memory and the lines asked for are read on demand and converted to
// UTF-16. Files without line ends are cut into pseudo-lines of about 400 bytes
// (never inside a UTF-8 character), so that they get blocks too.
//
// Edits go to a working copy beside the file; CommitWorkingCopy renames it over
// the file in one step, so the file is either the old or the new one, never lost.
//
// The file (or its working copy) is opened once and read through that open
// file from then on: a file renamed over the path meanwhile is never read, so
// the blocks always come from one and the same file.
//
// Opening reads only the first block. The whole index is built when it is
// first needed, or, after StartLineIndex, on a worker thread that reads the
// file through a descriptor of its own while the owner reads the lines that
// are already indexed; the owner takes the worker's records on its own thread
// (UpdateLineIndex), so that the block list is only ever touched there.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "platform/InputFile.h"

namespace platform {
class ReplacementFile;
}

// One record of the block list.
struct LLineBlock {
  std::uint32_t firstLine = 0;   // number (from 0) of the first line that starts in the block
  std::uint64_t offset = 0;      // byte offset in the file where the block starts
  bool atLineStart = true;       // false for a cut inside a line and for the end record
  std::int64_t cachedValue = 0;  // free for the list's user
};

void InitLineBlock(LLineBlock& block, std::uint32_t firstLine, std::uint64_t offset,
                   bool atLineStart);
inline constexpr bool kAtLineStart = true;
inline constexpr std::uint64_t kFileStart = 0;
void ResetLineBlock(LLineBlock& block);
void CopyLineBlock(LLineBlock& target, const LLineBlock& source);

// Ordered by offset; the last record is the end record (first line: the number
// of line ends, offset: the end of the data). Positions are indices.
using LLineBlockList = std::vector<LLineBlock>;

// One piece of text read: the text and the record it was read from.
struct LLineText {
  std::u16string text;
  LLineBlock block;
};

// Receives the number of bytes just read during a scan.
class LLargeTextFileProgress {
public:
  virtual ~LLargeTextFileProgress() = default;
  virtual void OnBytesRead(std::uint64_t bytes) = 0;
};

// Told on the indexing thread when the worker found more records or ended.
// It may only hand the news to the owner's thread (a queued call); the owner
// then runs UpdateLineIndex.
class LLineIndexListener {
public:
  virtual ~LLineIndexListener() = default;
  virtual void OnLineIndexAdvanced() = 0;
};

// Finds matches in a run of a file's bytes: the byte search of LLargeTextFile
// hands it the file one block after the other.
class LByteRunMatcher {
public:
  virtual ~LByteRunMatcher() = default;
  // Where in `bytes` the first match starts; -1 for none, -2 when the search
  // must end (the matcher keeps the reason).
  virtual std::int64_t FindFirst(std::string_view bytes) = 0;
};

// Told between two blocks of a byte search how far it got (the offset after
// the bytes searched); true stops the search.
class LByteSearchProgress {
public:
  virtual ~LByteSearchProgress() = default;
  virtual bool OnSearched(std::uint64_t offset) = 0;
};

enum class LByteSearchResult { Found, NotFound, Stopped, Failed };

// What a byte search reads at once.
inline constexpr std::size_t kSearchBlockBytes = std::size_t{4} << 20;

// Told on the owner's thread, every few milliseconds while a working copy is
// made on a worker, how many of the bytes are copied; true cancels the copy.
class LWorkingCopyProgress {
public:
  virtual ~LWorkingCopyProgress() = default;
  virtual bool OnCopied(std::uint64_t copied, std::uint64_t total) = 0;
};

enum class LWorkingCopyResult { Made, Cancelled, Failed };

// Line-end styles.
inline constexpr std::uint32_t kLineEndLF = 0;
inline constexpr std::uint32_t kLineEndCR = 1;
inline constexpr std::uint32_t kLineEndPair = 2;  // CR LF or LF CR
inline constexpr std::uint32_t kLineEndNone = 3;  // none found

inline constexpr std::uint32_t kLinesPerBlock = 5000;
inline constexpr std::uint32_t kPseudoLineBytes = 400;
// A line read with ReadLines may not be longer than this.
inline constexpr std::uint64_t kMaxLineBytes = 1999998;

// The state of one scan.
struct LLineScanContext {
  std::u16string message;  // why the scan failed
  std::uint32_t readSize = 0x8000;
  int kindFlags = 0;  // text-kind flags; 0: detect from the first bytes
  std::uint32_t lineEndStyle = kLineEndNone;
  std::uint32_t pseudoLineBytes = kPseudoLineBytes;
  std::uint32_t totalLines = 0;  // set by a scan that reached the end of the text
  bool reachedEnd = false;       // the scan ran to the end (the list has its end record)
  LLargeTextFileProgress* progress = nullptr;
  // A scan whose stop is requested ends between two reads (false, "stopped").
  std::stop_token stop;
  std::vector<unsigned char> readBuffer;
  // When set, the file is read through this open file instead of the path.
  platform::InputFile* file = nullptr;
};

// Scans the file at `path` (or, for an empty path, the chunks of `buffer`) from
// `start` on and fills `blocks` with a record every `linesPerBlock` lines and an
// end record. With a non-zero `stop.firstLine` the scan ends at the first block
// boundary at or after that line (no end record then). False, with
// `context.message` set, when the file cannot be read.
bool ScanLineBlocks(LLineScanContext& context, std::u16string_view path,
                    const LMemChunkBuffer* buffer, LLineBlockList& blocks, bool splitLongLines,
                    std::uint32_t linesPerBlock, bool fixedSizeBlocks, const LLineBlock& start,
                    const LLineBlock& stop);

// ReadLines statuses.
inline constexpr int kReadLinesOk = 0;
inline constexpr int kReadLinesNoLines = 1;       // the file has no lines
inline constexpr int kReadLinesNothingFound = 2;  // empty range, or no line in it
inline constexpr int kReadLinesTooLong = 3;       // a line longer than kMaxLineBytes

class LLargeTextFile {
public:
  LLargeTextFile();
  LLargeTextFile(const LLargeTextFile&) = delete;
  LLargeTextFile& operator=(const LLargeTextFile&) = delete;
  ~LLargeTextFile();

  // Opens `path`, or for an empty path the text in `buffer` (copied). With
  // `inPlace` the file is read directly; otherwise a working copy is made and
  // edits go to it. `fixedSizeBlocks` ignores line ends and cuts the text into
  // blocks of 5000 pseudo-lines (about 2 MB); `splitLongLines` counts
  // pseudo-lines only until the first line end.
  bool Open(std::u16string_view path, const LMemChunkBuffer* buffer,
            LLargeTextFileProgress* progress, bool splitLongLines, bool inPlace,
            bool fixedSizeBlocks);
  // Deletes a working copy that was not committed; the opened file is untouched.
  void Close();

  bool CreateWorkingCopy() { return MakeWorkingCopy(nullptr) == LWorkingCopyResult::Made; }
  // The working copy lies beside the file, named after it:
  // "<file name>.<GUID>.bak". With `progress` the bytes are copied on a
  // worker thread while this thread hears of them; a cancelled or failed
  // copy leaves no file behind (Failed: GetMessage says why).
  LWorkingCopyResult MakeWorkingCopy(LWorkingCopyProgress* progress);
  // Renames the working copy over the opened file. On any failure the opened
  // file and the working copy stay as they were.
  bool CommitWorkingCopy();
  // Deletes the working copy and reads the opened file's path again, which
  // holds what it held before the edits. Where the file is gone, the working
  // copy takes its name instead. False, with both as they were, without a
  // working copy or when the file can be neither read nor put back
  // (GetMessage says why); true with a message when the working copy could
  // not be deleted and stays beside the file.
  // Neither this nor a commit frees the blocks of the file they drop on this
  // thread: its last descriptor is closed by a worker.
  bool DiscardWorkingCopy();
  // Leaves the working copy on disk: Close no longer deletes it (after a
  // failed commit it is the only place the edits are kept).
  void DetachWorkingCopy();

  void BuildLineIndex(LLargeTextFileProgress* progress);
  // Waits for an index under way; the whole index is built first when needed.
  std::uint32_t GetLineCount();

  // Builds the rest of the index on a worker thread (a file only, not text in
  // a buffer); true when it started or the index is already whole. The
  // listener hears of new records at most every `noticeMilliseconds`, and
  // once at the end.
  bool StartLineIndex(LLineIndexListener* listener, int noticeMilliseconds = 100);
  // On the owner's thread: takes the records the worker found so far into
  // the block list; true once the index is whole (the worker has ended).
  bool UpdateLineIndex();
  // Waits at most `milliseconds` for the worker to end.
  void WaitForLineIndex(int milliseconds);
  // Stops and joins the worker; the records taken so far stay, and the
  // index is built whole when it is next needed.
  void StopLineIndex();
  bool IsLineIndexComplete() const { return indexState_ == LIndexState::Complete; }
  bool IsBuildingLineIndex() const { return indexState_ == LIndexState::Building; }
  // The lines known so far: the line count once the index is whole, else the
  // number of lines before the last record taken.
  std::uint32_t IndexedLineCount() const;
  // The bytes the worker has read so far, and the size of the file it reads.
  std::uint64_t IndexedBytes() const;
  std::uint64_t IndexedFileSize() const;
  // False when the worker could not read the file to its end (GetMessage
  // tells why); the index then ends where the reading stopped.
  bool LineIndexReadWhole() const { return indexReadWhole_; }

  // Lines `first` to `last` (from 0, inclusive) with their line ends, one entry each.
  bool ReadLines(std::uint32_t first, std::uint32_t last, std::vector<LLineText>& lines,
                 int& status, LLargeTextFileProgress* progress);
  bool ReadBlockBytes(std::size_t block, LMemChunkBuffer& bytes);
  // The text of one block as one entry of `out`.
  bool ReadBlockText(std::size_t block, std::vector<LLineText>& out);
  // The same into `text`, reusing its storage (for readers that go through
  // many blocks one after the other).
  bool ReadBlockText(std::size_t block, std::u16string& text);

  // Replaces lines `first` to `last` (with their line ends) of the working copy
  // by `count` bytes; every line after `last` is kept.
  bool ReplaceLines(std::uint32_t first, std::uint32_t last, const void* bytes,
                    std::uint64_t count);
  // Replaces exactly the bytes of one block of the list (up to the next
  // record's offset) of the working copy by `count` bytes.
  bool ReplaceBlock(std::size_t block, const void* bytes, std::uint64_t count);

  // Searches lines `from` to `to` (for text without line ends: the block that
  // holds byte offset `from`). `index` is the entry of `lines` that matched and
  // `position` the offset of the match in it (-1 when nothing matched).
  bool FindText(std::u16string_view text, bool matchCase, bool regularExpression,
                std::uint64_t from, std::uint32_t to, std::vector<LLineText>& lines, int& status,
                int& index, int& position);

  // Searches the bytes of the working file (or of the text) from `from` on,
  // `blockBytes` at a time. Each block ends after its last line end, so that
  // no line is cut between two blocks; a block without any line end (a line
  // longer than the block, or a file without line ends) is followed by one
  // that starts `overlapBytes` before its end, so that a match of at most
  // that many bytes plus one is not cut either. `offset` is where the match
  // starts. Failed: the file could not be read (GetMessage) or the matcher
  // ended the search.
  LByteSearchResult FindBytes(LByteRunMatcher& matcher, std::uint64_t from,
                              std::size_t overlapBytes, LByteSearchProgress* progress,
                              std::uint64_t& offset, std::size_t blockBytes = kSearchBlockBytes);
  // The byte offset where line `line` (from 0) starts; false when the file
  // has no such line.
  bool LineStartOffset(std::uint32_t line, std::uint64_t& offset);
  // The line (from 0) that holds the byte at `offset`.
  std::uint32_t LineAtOffset(std::uint64_t offset);
  // The block of the list that holds the byte at `offset`.
  std::size_t BlockHoldingOffset(std::uint64_t offset) const;

  // The first record whose first line is at or after `line`; `previous` is the
  // record before it (the one holding `line` when `line` starts no block).
  bool FindBlockForLine(std::uint32_t line, std::size_t& block, std::size_t& previous,
                        bool& isLast) const;
  // The first record whose offset is at or after `offset`.
  bool FindBlockForPosition(std::uint64_t offset, std::size_t& block, std::size_t& previous,
                            bool& isLast) const;
  // `block` itself when it is a position in the list, else -1.
  long GetBlockIndex(std::size_t block) const;
  bool IsBlockListEnd(std::size_t block) const { return block >= blocks_.size(); }
  // The block list, built first when it is empty. While the worker builds it
  // (or after StopLineIndex) its last record starts a block whose end is not
  // known yet, and no end record follows.
  LLineBlockList& GetBlockList() {
    EnsureIndex();
    return blocks_;
  }

  const std::u16string& GetPath() const { return filePath_; }
  const std::u16string& GetWorkingPath() const { return workingPath_; }
  bool HasWorkingCopy() const { return workingCopy_; }
  bool HasContent() const;
  std::uint32_t GetCodePage() const { return codePage_; }
  void SetCodePage(std::uint32_t codePage) { codePage_ = codePage; }
  std::uint32_t GetLineEndStyle() const { return lineEndStyle_; }
  int GetKindFlags() const { return kindFlags_; }
  const std::u16string& GetMessage() const { return message_; }

  // Copies `count` bytes from `offset` of `source` to the end of `target`, in
  // reads of at most 4096 bytes; stops early at the end of `source`. False on a
  // read or write error.
  static bool CopyFileRange(std::FILE* source, std::FILE* target, std::uint64_t offset,
                            std::uint64_t count);
  // Frees a block list; a long one on a short worker thread.
  static void FreeBlockList(LLineBlockList& blocks);

private:
  enum class LIndexState { Empty, Prefix, Building, Complete };
  struct IndexJob;
  static void RunIndexJob(IndexJob& job, std::stop_token stop);

  // Gives the working copy the name of the opened file, never over a file.
  bool RestoreFileFromWorkingCopy();
  // Closes a file on a short worker thread when it is large: the last close
  // of a file that was removed or replaced frees its blocks, which for a
  // large file takes the file system a while.
  static void CloseInBackground(platform::InputFile&& file);
  bool ScanFrom(LLineScanContext& context, LLineBlockList& blocks, std::uint32_t linesPerBlock,
                const LLineBlock& start, const LLineBlock& stop);
  bool ReadRange(std::uint64_t offset, std::uint64_t count, std::string& bytes);
  // Reads up to `count` bytes into `into`; `done` is how many there were.
  bool ReadInto(std::uint64_t offset, char* into, std::size_t count, std::size_t& done);
  bool OpenWorking();
  // Writes the working copy anew: its bytes before `cutFrom`, the new bytes,
  // and with `keepRest` its bytes from `restFrom` on; then rebuilds the index.
  bool ReplaceByteRange(std::uint64_t cutFrom, bool keepRest, std::uint64_t restFrom,
                        const void* bytes, std::uint64_t count);
  // Appends `count` bytes (or up to the end) of the working copy from `offset`.
  bool CopyWorkingRange(platform::ReplacementFile& target, std::uint64_t offset,
                        std::uint64_t count);
  void ToText(const unsigned char* bytes, std::size_t count, std::u16string& text) const;
  std::u16string ToText(const unsigned char* bytes, std::size_t count) const {
    std::u16string text;
    ToText(bytes, count, text);
    return text;
  }
  bool EnsureIndex();
  // The same, and waits for an index under way.
  bool EnsureWholeIndex();
  // Appends the records that lie after the last one of the list.
  void TakeRecords(const LLineBlockList& records);
  // While the index is partial the last record's block has no known end.
  bool BlockEndKnown(std::size_t block) const {
    return indexState_ == LIndexState::Complete || block + 1 < blocks_.size();
  }
  std::size_t BlockHoldingLine(std::uint32_t line) const;

  std::u16string filePath_;
  std::u16string workingPath_;
  platform::InputFile working_;  // open on workingPath_ while it is not empty
  bool workingCopy_ = false;
  bool inPlace_ = true;
  LMemChunkBuffer buffer_;
  int kindFlags_ = 0;
  LLineBlockList blocks_;
  LIndexState indexState_ = LIndexState::Empty;
  std::unique_ptr<IndexJob> indexJob_;
  bool indexReadWhole_ = true;
  bool splitLongLines_ = false;
  bool fixedSizeBlocks_ = false;
  std::uint32_t lineCount_ = 0;
  std::uint32_t lineEndStyle_ = kLineEndNone;
  std::uint32_t codePage_ = 0;
  std::u16string message_;
  std::string blockBytes_;  // reused by ReadBlockText
};

// Fetches chosen lines of a file as bytes.
struct LFileLinesReader {
  std::uint32_t readSize = 32768;
  std::vector<unsigned char> readBuffer;
  std::string lineBuffer;  // at most 4096 bytes of the line being collected
};

inline constexpr std::size_t kMaxCollectedLineBytes = 4096;

// Stores, for each wanted line number (from 1), the line's bytes without its
// line end (at most 4096 of them) in `lines`. A line is stored once the scan
// has passed its line end.
void ReadFileLinesByNumber(LFileLinesReader& reader, std::u16string_view path,
                           std::vector<std::uint32_t> numbers,
                           std::map<std::uint32_t, std::string>& lines);
