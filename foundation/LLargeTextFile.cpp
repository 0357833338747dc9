/*
 * Gives access by line and by block to text that may be too large to hold in memory, read from a
 * file or from a chunked buffer. An index of records, each with a byte offset and a first line
 * number, is built at once or by a worker thread; line requests start at a nearby record and
 * rescan from there. Edits need a working copy beside the file: each edit writes a new copy, swaps
 * it in and rebuilds the index, and a commit renames the copy over the file. The index state
 * belongs to the owner's thread, which takes the worker's records under a mutex.
 */
#include "foundation/LLargeTextFile.h"

// Has to stand before pcre2.h, which uses it to map names such as pcre2_compile to the 16-bit
// functions. FindText can then pass char16_t text without converting it.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "platform/FileCopy.h"
#include "platform/ReplacementFile.h"
#include "platform/WorkerThread.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kCodePageUtf16 = 1200;
constexpr std::uint32_t kCodePageUtf8 = 65001;
// The piece size of ReadBlockBytes and CopyWorkingRange, which bounds what one read asks for.
constexpr std::size_t kBlockReadBytes = 64000;
// What ReadLines reads at once.
constexpr std::uint64_t kLinesReadBytes = std::uint64_t{4} << 20;
constexpr std::size_t kCopyBytes = 4096;
// Lists of up to this many records are freed by the calling thread; starting a thread is not worth
// it for them.
constexpr std::size_t kBlockListFreedInline = 1000;
// A file that CloseInBackground closes at once.
constexpr std::uint64_t kClosedInlineBytes = std::uint64_t{16} << 20;
// The longest name a folder entry may have, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

fs::path ToPath(std::u16string_view path) {
  return fs::path(Utf16ToUtf8(path));
}

// A new GUID in its text form without braces, as the name of a working copy.
std::string NewGuidText() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (auto& v : b) v = static_cast<unsigned char>(byte(device));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  // Sets the top two bits to 10, the variant that goes with version 4, so the fourth group starts
  // with 8, 9, A or B.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char hex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(hex[b[i] >> 4]);
    text.push_back(hex[b[i] & 15]);
  }
  return text;
}

// "<file name>.<GUID>.bak", the file name cut (never inside a character)
// where the whole would be longer than a name may be.
std::string WorkingCopyName(std::string name, const std::string& guid) {
  const std::string tail = "." + guid + ".bak";
  // With a GUID of 36 characters the tail is 1 + 36 + 4 = 41 bytes, which leaves 214 for the file
  // name.
  std::size_t room = kMaxNameBytes - tail.size();
  // name[room] is the first byte to be cut. While it is a UTF-8 continuation byte the cut lies
  // inside a character and moves back. If a three-byte character starts at byte 213, byte 214 is a
  // continuation, so room becomes 213 and the whole character goes.
  if (name.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    name.resize(room);
  }
  return name + tail;
}

}  // namespace

// The state shared by the owner and the indexing worker.
struct LLargeTextFile::IndexJob {
  platform::InputFile file;  // a descriptor of its own on the same file
  // Called on the worker's thread, not the owner's; may be null.
  LLineIndexListener* listener = nullptr;
  // The least time between two deliveries of records to the owner.
  std::chrono::milliseconds noticeInterval{100};
  bool splitLongLines = false;
  bool fixedSizeBlocks = false;
  // A progress figure that IndexedBytes reads without the mutex. Relaxed order is enough, as no
  // other data depends on it.
  std::atomic<std::uint64_t> bytes{0};
  std::mutex mutex;
  // Signalled once, when `done` has been set; fresh records alone do not signal it.
  std::condition_variable changed;
  // Guarded by the mutex: records not yet taken by the owner, and the end.
  LLineBlockList fresh;
  bool done = false;
  // Written by the worker before it sets `done`, read by the owner after the join.
  bool ok = false;
  std::u16string message;
  int kindFlags = 0;
  std::uint32_t totalLines = 0;
  std::uint32_t lineEndStyle = kLineEndNone;
  // The full list, which also contains the records already delivered through `fresh`.
  LLineBlockList all;
  // Last, so that the thread is stopped and joined before the rest goes.
  std::jthread thread;
};

LLargeTextFile::LLargeTextFile() = default;

LLargeTextFile::~LLargeTextFile() {
  // Comes first because it ends the worker and may still append records to blocks_, which the next
  // line frees.
  StopLineIndex();
  FreeBlockList(blocks_);
}

// Leaves `blocks` empty, whichever way the memory goes. The swap with a temporary gives back the
// capacity, which clear() would keep.
void LLargeTextFile::FreeBlockList(LLineBlockList& blocks) {
  if (blocks.size() <= kBlockListFreedInline) {
    LLineBlockList().swap(blocks);
    return;
  }
  // Ownership is shared between this function and the thread's callable, so the list is released
  // properly even when no thread can be started.
  auto detached = std::make_shared<LLineBlockList>();
  detached->swap(blocks);
  if (!platform::WorkerThread::StartDetached([detached]() mutable { detached.reset(); }, 32000))
    detached.reset();
}

bool LLargeTextFile::HasContent() const {
  return (!filePath_.empty() && !workingPath_.empty()) || buffer_.HasData();
}

// Returns to the state without a file. The worker is stopped first, since it may still add records
// to blocks_. buffer_ is left as it is; Open clears it separately.
void LLargeTextFile::Close() {
  StopLineIndex();
  indexState_ = LIndexState::Empty;
  indexReadWhole_ = true;
  // Deletes the temporary copy and not the user's file. Both tests count: in place, the working
  // path is the document itself, and after a commit the two paths are equal although inPlace_ is
  // still false.
  if (!inPlace_ && !workingPath_.empty() && workingPath_ != filePath_) {
    std::error_code ec;
    fs::remove(ToPath(workingPath_), ec);
  }
  filePath_.clear();
  workingPath_.clear();
  CloseInBackground(std::move(working_));
  kindFlags_ = 0;
  FreeBlockList(blocks_);
  lineCount_ = 0;
  workingCopy_ = false;
}

// Opens a file or, when `path` is empty, the text of `buffer`. The state of an earlier document is
// gone even when opening fails. Success does not mean that the index is complete: a longer text
// has just its first records, and EnsureIndex or StartLineIndex does the rest.
bool LLargeTextFile::Open(std::u16string_view path, const LMemChunkBuffer* buffer,
                          LLargeTextFileProgress* progress, bool splitLongLines, bool inPlace,
                          bool fixedSizeBlocks) {
  Close();
  buffer_.Clear();
  if (path.empty() && buffer) buffer_.CloneChunksFrom(*buffer);
  splitLongLines_ = splitLongLines;
  fixedSizeBlocks_ = fixedSizeBlocks;
  inPlace_ = inPlace;

  platform::InputFile original;
  if (!path.empty() && !original.Open(Utf16ToUtf8(path))) {
    message_ = Utf8ToUtf16(original.ErrorText());
    return false;
  }
  // A quick look at the first block fixes the kind of text and its line ends.
  LLineScanContext context;
  context.progress = progress;
  context.file = path.empty() ? nullptr : &original;
  LLineBlockList first;
  LLineBlock start, stop;
  ResetLineBlock(start);
  InitLineBlock(stop, 100, kFileStart, kAtLineStart);
  if (!ScanLineBlocks(context, path, &buffer_, first, splitLongLines, kLinesPerBlock,
                      fixedSizeBlocks, start, stop)) {
    message_ = context.message;
    Close();
    return false;
  }
  kindFlags_ = context.kindFlags;
  lineEndStyle_ = context.lineEndStyle;
  codePage_ = (kindFlags_ & kTextKind16Bit) ? kCodePageUtf16 : kCodePageUtf8;
  // The first block is kept; a short text is indexed whole by now.
  blocks_.swap(first);
  FreeBlockList(first);
  // For a Prefix index lineCount_ stays 0, because the total is unknown; IndexedLineCount then
  // answers from the last record.
  indexState_ = context.reachedEnd ? LIndexState::Complete : LIndexState::Prefix;
  lineCount_ = context.reachedEnd ? context.totalLines : 0;
  filePath_ = std::u16string(path);
  // In place, the document is read through the descriptor opened above, and no second file is
  // made.
  if (inPlace) {
    workingPath_ = filePath_;
    working_ = std::move(original);
    return true;
  }
  working_ = std::move(original);
  if (!CreateWorkingCopy()) {
    Close();
    return false;
  }
  return true;
}

// Copies the file to a new name in the same folder and continues on the copy. It refuses when a
// copy exists already, when the text came from a buffer, and when the path has no folder part, as
// in "a.txt". The index is kept, because a byte copy has the same offsets. When the copying fails
// or is cancelled, the paths and working_ stay as they were.
LWorkingCopyResult LLargeTextFile::MakeWorkingCopy(LWorkingCopyProgress* progress) {
  if (workingCopy_ || filePath_.empty()) return LWorkingCopyResult::Failed;
  const fs::path file = ToPath(filePath_);
  const fs::path folder = file.parent_path();
  if (folder.empty()) return LWorkingCopyResult::Failed;
  // The copy is made from the file that is open, not from whatever the path
  // names by now.
  if (!working_.IsOpen() && !working_.Open(Utf16ToUtf8(filePath_))) {
    message_ = Utf8ToUtf16(working_.ErrorText());
    return LWorkingCopyResult::Failed;
  }
  const fs::path working = folder / WorkingCopyName(file.filename().string(), NewGuidText());
  std::error_code ec;
  const fs::perms filePerms = fs::status(file, ec).permissions();
  // The copy gets the file's permission bits, since a commit makes it the file. If they cannot be
  // read, it is open to the owner alone (0600).
  const unsigned int perms = ec || filePerms == fs::perms::unknown
                                 ? 0600u
                                 : static_cast<unsigned int>(filePerms & fs::perms::mask);
  std::atomic<std::uint64_t> copied{0};
  std::string error;
  platform::FileCopyResult result = platform::FileCopyResult::Failed;
  // Without a progress object the copy runs on this thread with an empty stop token, so it cannot
  // be cancelled.
  if (progress == nullptr) {
    result = platform::CopyToNewFile(working_, working.string(), perms, {}, copied, error);
  } else {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Declared after the mutex, the condition and the flag that its lambda refers to, so it is
    // destroyed, and thereby joined, before them on every way out.
    std::jthread worker;
    try {
      worker = std::jthread([&](std::stop_token stop) {
        const platform::FileCopyResult r =
            platform::CopyToNewFile(working_, working.string(), perms, stop, copied, error);
        std::lock_guard lock(mutex);
        // The result is stored under the same mutex as `done`, so the waiting thread that sees
        // `done` also sees the result.
        result = r;
        done = true;
        ended.notify_all();
      });
    } catch (const std::system_error& failure) {
      message_ = Utf8ToUtf16(failure.what());
      return LWorkingCopyResult::Failed;
    }
    const std::uint64_t total = working_.CurrentSize();
    for (;;) {
      // OnCopied runs on the calling thread, about every 50 ms. A request to stop does not leave
      // the loop: the wait goes on until the worker reports its end, since `result` and `error`
      // are still the worker's until then.
      if (progress->OnCopied(copied.load(std::memory_order_relaxed), total)) worker.request_stop();
      std::unique_lock lock(mutex);
      if (ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) break;
    }
  }
  if (result == platform::FileCopyResult::Stopped) return LWorkingCopyResult::Cancelled;
  if (result != platform::FileCopyResult::Done) {
    message_ = Utf8ToUtf16(error);
    return LWorkingCopyResult::Failed;
  }
  // Set before OpenWorking, which opens whatever path is stored here and replaces the descriptor
  // on the original.
  workingPath_ = Utf8ToUtf16(working.string());
  if (!OpenWorking()) {
    fs::remove(working, ec);
    workingPath_.clear();
    return LWorkingCopyResult::Failed;
  }
  workingCopy_ = true;
  inPlace_ = false;
  return LWorkingCopyResult::Made;
}

bool LLargeTextFile::OpenWorking() {
  if (working_.Open(Utf16ToUtf8(workingPath_))) return true;
  message_ = Utf8ToUtf16(working_.ErrorText());
  return false;
}

// Gives up the copy and returns to the file in place. The original is opened before the copy is
// removed, so when it cannot be opened the copy remains in use and the result is false.
bool LLargeTextFile::DiscardWorkingCopy() {
  if (!workingCopy_ || filePath_.empty() || workingPath_.empty()) return false;
  message_.clear();
  platform::InputFile original;
  if (!original.Open(Utf16ToUtf8(filePath_))) {
    // Another program removed the file meanwhile: the working copy, which
    // holds the bytes the file had when the edit began, takes its place.
    if (original.ErrorCode() == ENOENT && RestoreFileFromWorkingCopy()) return true;
    // A failed restore has left its own, more precise message, which is kept.
    if (message_.empty()) message_ = Utf8ToUtf16(original.ErrorText());
    return false;
  }
  // The name goes at once; the blocks are freed when the working copy's
  // last descriptor closes, which a worker does.
  std::error_code ec;
  fs::remove(ToPath(workingPath_), ec);
  // A copy that could not be deleted is reported in message_, but the switch to the file still
  // goes ahead and the result is true.
  if (ec) message_ = Utf8ToUtf16(ToPath(workingPath_).string()) + u": " + Utf8ToUtf16(ec.message());
  CloseInBackground(std::move(working_));
  working_ = std::move(original);
  workingPath_ = filePath_;
  workingCopy_ = false;
  inPlace_ = true;
  // The working copy was a byte copy of the file that took no edits: its
  // index fits the file as long as the file kept its length.
  if (indexState_ != LIndexState::Complete || blocks_.empty() ||
      blocks_.back().offset != working_.CurrentSize())
    BuildLineIndex(nullptr);
  return true;
}

// Keeps the copy as the document from now on. No file is touched; setting inPlace_ is what stops
// Close from deleting the copy.
void LLargeTextFile::DetachWorkingCopy() {
  if (!workingCopy_) return;
  workingCopy_ = false;
  inPlace_ = true;
}

// Makes the copy the file. If the rename fails, the copy, its path and workingCopy_ stay as they
// were, so the commit can be tried again.
bool LLargeTextFile::CommitWorkingCopy() {
  if (!workingCopy_ || filePath_.empty() || workingPath_.empty()) return false;
  // The file replaced stays open here until a worker closes it: the rename
  // would free its blocks otherwise, which for a large file takes a while.
  platform::InputFile replaced;
  // The result is ignored on purpose: if the file cannot be opened there is simply nothing to hold
  // open.
  replaced.Open(Utf16ToUtf8(filePath_));
  // rename() replaces the target in one step (the working copy lies in the
  // same folder, so on the same file system): the file is never missing.
  std::error_code ec;
  fs::rename(ToPath(workingPath_), ToPath(filePath_), ec);
  CloseInBackground(std::move(replaced));
  if (ec) {
    message_ = Utf8ToUtf16(ec.message());
    return false;
  }
  // working_ needs no reopening, because a rename changes the name and not the file behind the
  // descriptor. The index stays valid for the same reason.
  workingPath_ = filePath_;
  workingCopy_ = false;
  return true;
}

bool LLargeTextFile::RestoreFileFromWorkingCopy() {
  const fs::path file = ToPath(filePath_);
  const fs::path working = ToPath(workingPath_);
  // A second name never replaces what may stand at the path by now; where
  // the file system has none, the working copy is renamed while nothing does.
  std::error_code ec;
  fs::create_hard_link(working, file, ec);
  if (!ec) {
    // A separate error code, so that a failure to remove the old name does not turn the finished
    // restore into an error: the file already exists under its own name.
    std::error_code removed;
    fs::remove(working, removed);
  } else if (ec != std::errc::file_exists && !fs::exists(file)) {
    ec.clear();
    fs::rename(working, file, ec);
  }
  if (ec) {
    message_ = Utf8ToUtf16(file.string()) + u": " + Utf8ToUtf16(ec.message());
    return false;
  }
  // The open working copy is the file now.
  workingPath_ = filePath_;
  workingCopy_ = false;
  inPlace_ = true;
  return true;
}

// Takes over the descriptor, so the caller may assign to its variable again right away. Closing
// the last descriptor of a removed file frees its blocks, which takes time for a large one. Files
// below 16 MiB, and those for which no thread can be started, are closed here.
void LLargeTextFile::CloseInBackground(platform::InputFile&& file) {
  if (!file.IsOpen()) return;
  auto closing = std::make_shared<platform::InputFile>(std::move(file));
  if (closing->CurrentSize() < kClosedInlineBytes ||
      !platform::WorkerThread::StartDetached([closing]() mutable { closing.reset(); }, 32000))
    closing.reset();
}

// Scans part of the text again with the kind and the splitting rules of the index, so that its
// line numbers agree with blocks_. The records go to `blocks`, and the index itself is not
// changed. With linesPerBlock = 1 the callers get one record per line. A null context.file means
// that the text comes from buffer_.
bool LLargeTextFile::ScanFrom(LLineScanContext& context, LLineBlockList& blocks,
                              std::uint32_t linesPerBlock, const LLineBlock& start,
                              const LLineBlock& stop) {
  context.kindFlags = kindFlags_;
  // Pseudo-lines are counted only while no line end has been seen: a scan that
  // starts at the first record or at a cut inside a line starts in that state.
  const bool beforeFirstLineEnd =
      (!blocks_.empty() && start.offset == blocks_[0].offset) || !start.atLineStart;
  context.lineEndStyle = beforeFirstLineEnd ? kLineEndNone : lineEndStyle_;
  context.file = workingPath_.empty() ? nullptr : &working_;
  return ScanLineBlocks(context, workingPath_, &buffer_, blocks, splitLongLines_, linesPerBlock,
                        fixedSizeBlocks_, start, stop);
}

// Builds the whole index on the calling thread and stops a running worker first. There is no
// return value: a failure shows as the state Empty, with the reason in message_.
void LLargeTextFile::BuildLineIndex(LLargeTextFileProgress* progress) {
  StopLineIndex();
  LLineScanContext context;
  context.progress = progress;
  context.kindFlags = kindFlags_;
  context.file = workingPath_.empty() ? nullptr : &working_;
  LLineBlockList blocks;
  LLineBlock start, stop;
  ResetLineBlock(start);
  ResetLineBlock(stop);
  stop.firstLine = 0;
  // The old records go before the scan, so two full lists are not held at once. This is also why a
  // failed scan leaves no index behind.
  FreeBlockList(blocks_);
  if (!ScanLineBlocks(context, workingPath_, &buffer_, blocks, splitLongLines_, kLinesPerBlock,
                      fixedSizeBlocks_, start, stop)) {
    message_ = context.message;
    lineCount_ = 0;
    indexState_ = LIndexState::Empty;
    return;
  }
  blocks_.swap(blocks);
  kindFlags_ = context.kindFlags;
  lineEndStyle_ = context.lineEndStyle;
  lineCount_ = context.totalLines;
  indexState_ = LIndexState::Complete;
  indexReadWhole_ = true;
}

// Makes sure there are records to work with. An Empty or Prefix index is completed here, which may
// take long. While the worker is building, the records taken so far are used without waiting, so
// the answer can be false early in a build.
bool LLargeTextFile::EnsureIndex() {
  if (indexState_ == LIndexState::Empty || indexState_ == LIndexState::Prefix)
    BuildLineIndex(nullptr);
  return !blocks_.empty();
}

// For callers that need the final line count. Each turn takes the new records and then waits up to
// 100 ms; UpdateLineIndex ends the loop by leaving the state Building.
bool LLargeTextFile::EnsureWholeIndex() {
  while (indexState_ == LIndexState::Building && !UpdateLineIndex()) WaitForLineIndex(100);
  return EnsureIndex();
}

std::uint32_t LLargeTextFile::GetLineCount() {
  EnsureWholeIndex();
  return lineCount_;
}

// Starts the worker and returns at once. Buffer text has no file for the worker to open, so it is
// indexed here and now. The state changes to Building after the thread has started, so a failure
// leaves the earlier records and state in place.
bool LLargeTextFile::StartLineIndex(LLineIndexListener* listener, int noticeMilliseconds) {
  if (indexState_ == LIndexState::Complete || indexState_ == LIndexState::Building) return true;
  if (workingPath_.empty()) return EnsureIndex();
  auto job = std::make_unique<IndexJob>();
  if (!job->file.Open(working_.PinnedPath())) {
    message_ = Utf8ToUtf16(job->file.ErrorText());
    return false;
  }
  job->listener = listener;
  // A negative interval counts as 0, which lets every read that brought new records deliver them.
  job->noticeInterval = std::chrono::milliseconds(std::max(0, noticeMilliseconds));
  job->kindFlags = kindFlags_;
  job->splitLongLines = splitLongLines_;
  job->fixedSizeBlocks = fixedSizeBlocks_;
  // The thread holds a reference to the job itself. Moving the unique_ptr into indexJob_ below
  // does not move the job, so the reference stays valid.
  IndexJob& running = *job;
  try {
    job->thread = std::jthread([&running](std::stop_token stop) { RunIndexJob(running, stop); });
  } catch (const std::system_error& error) {
    message_ = Utf8ToUtf16(error.what());
    return false;
  }
  indexJob_ = std::move(job);
  indexState_ = LIndexState::Building;
  indexReadWhole_ = true;
  return true;
}

// The body of the worker thread. It touches nothing but `job` and its own locals: the fields of
// the LLargeTextFile belong to the owner, who fetches the results through UpdateLineIndex.
void LLargeTextFile::RunIndexJob(IndexJob& job, std::stop_token stop) {
  // Hands the records found so far to the owner between two reads.
  struct Publisher final : LLargeTextFileProgress {
    Publisher(IndexJob& j, const LLineBlockList& b) : job(j), blocks(b) {}
    void OnBytesRead(std::uint64_t bytes) override {
      job.bytes.fetch_add(bytes, std::memory_order_relaxed);
      const auto now = std::chrono::steady_clock::now();
      // Delivers when the interval has passed and there are new records. Whatever is held back
      // goes with a later delivery or with the full list at the end.
      if (now - last < job.noticeInterval || published == blocks.size()) return;
      last = now;
      {
        std::lock_guard lock(job.mutex);
        // Appends the part not delivered before: with published = 3 and five records, records 3
        // and 4. The owner may not have taken the earlier ones yet, so `fresh` is extended and not
        // replaced.
        job.fresh.insert(job.fresh.end(), blocks.begin() + static_cast<std::ptrdiff_t>(published),
                         blocks.end());
      }
      published = blocks.size();
      // Called after the lock is released, so that an owner woken by it can take the records
      // without waiting.
      if (job.listener != nullptr) job.listener->OnLineIndexAdvanced();
    }
    IndexJob& job;
    const LLineBlockList& blocks;
    std::size_t published = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  };
  LLineBlockList blocks;
  // Keeps a reference to `blocks`, which the scan below fills, and so sees new records as they are
  // added.
  Publisher publisher(job, blocks);
  LLineScanContext context;
  // The read size stays that of every other scan: pseudo-lines are cut
  // afresh at the start of each read, so it shapes the index.
  context.kindFlags = job.kindFlags;
  context.file = &job.file;
  context.progress = &publisher;
  context.stop = stop;
  LLineBlock start, end;
  ResetLineBlock(start);
  ResetLineBlock(end);
  const bool ok = ScanLineBlocks(context, u"", nullptr, blocks, job.splitLongLines, kLinesPerBlock,
                                 job.fixedSizeBlocks, start, end);
  {
    std::lock_guard lock(job.mutex);
    // The results are all in place before `done` is set, and both happen under the mutex.
    job.ok = ok;
    job.message = context.message;
    job.kindFlags = context.kindFlags;
    job.totalLines = context.totalLines;
    job.lineEndStyle = context.lineEndStyle;
    job.all = std::move(blocks);
    job.done = true;
  }
  job.changed.notify_all();
  // Tells the listener about the end. After a stop request this is left out, because the owner is
  // then waiting in StopLineIndex and no longer wants the news.
  if (!stop.stop_requested() && job.listener != nullptr) job.listener->OnLineIndexAdvanced();
}

// Appends the records that lie behind the last one held. Offsets in blocks_ therefore rise
// strictly, and a list that overlaps may be passed: if blocks_ ends at offset 500, then records at
// 0, 500 and 900 add just the last.
void LLargeTextFile::TakeRecords(const LLineBlockList& records) {
  for (const LLineBlock& record : records)
    if (blocks_.empty() || record.offset > blocks_.back().offset) blocks_.push_back(record);
}

// The owner's side of the worker: takes what is new, and finishes the job once the scan has ended.
// Returns true when the state is Complete and false while there is more to come. It does not wait
// for the scan, so it can be called from a notice or a timer.
bool LLargeTextFile::UpdateLineIndex() {
  if (indexState_ != LIndexState::Building) return indexState_ == LIndexState::Complete;
  IndexJob& job = *indexJob_;
  LLineBlockList fresh;
  bool done = false;
  {
    std::lock_guard lock(job.mutex);
    // A swap keeps the lock short; the records are merged after it is released.
    fresh.swap(job.fresh);
    done = job.done;
  }
  TakeRecords(fresh);
  if (!done) return false;
  // The worker has set `done` and has little left to do, so this wait is short. After it the job's
  // fields can be read without the mutex.
  job.thread.join();
  if (job.ok) {
    // Lengths measured meanwhile stay with their blocks.
    for (std::size_t i = 0; i < blocks_.size() && i < job.all.size(); ++i)
      if (job.all[i].offset == blocks_[i].offset) job.all[i].cachedValue = blocks_[i].cachedValue;
    // The full list replaces the pieces, so blocks_ does not depend on which deliveries were
    // taken.
    blocks_.swap(job.all);
    FreeBlockList(job.all);
    kindFlags_ = job.kindFlags;
    lineEndStyle_ = job.lineEndStyle;
    lineCount_ = job.totalLines;
  } else {
    // The index ends where the file could no longer be read: the last
    // record found closes it.
    TakeRecords(job.all);
    message_ = job.message;
    // The state becomes Complete after a read error too, so that callers stop waiting. This flag
    // is what tells such a shortened index from a full one.
    indexReadWhole_ = false;
    if (!blocks_.empty()) blocks_.back().atLineStart = false;
    lineCount_ = blocks_.empty() ? 0 : blocks_.back().firstLine;
  }
  indexJob_.reset();
  indexState_ = LIndexState::Complete;
  return true;
}

// Waits for the end of the scan or for the time to run out, whichever is first. It takes no
// records and changes no state, so UpdateLineIndex has to follow.
void LLargeTextFile::WaitForLineIndex(int milliseconds) {
  if (indexState_ != LIndexState::Building) return;
  IndexJob& job = *indexJob_;
  std::unique_lock lock(job.mutex);
  job.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&job] { return job.done; });
}

void LLargeTextFile::StopLineIndex() {
  if (indexState_ != LIndexState::Building) return;
  indexJob_->thread.request_stop();
  indexJob_->thread.join();
  // No lock is needed once the thread is joined. The delivered records remain usable as a Prefix,
  // which EnsureIndex later replaces by a full index.
  TakeRecords(indexJob_->fresh);
  indexJob_.reset();
  indexState_ = LIndexState::Prefix;
}

std::uint32_t LLargeTextFile::IndexedLineCount() const {
  if (indexState_ == LIndexState::Complete) return lineCount_;
  return blocks_.empty() ? 0 : blocks_.back().firstLine;
}

std::uint64_t LLargeTextFile::IndexedBytes() const {
  if (indexState_ == LIndexState::Building) return indexJob_->bytes.load(std::memory_order_relaxed);
  return indexState_ == LIndexState::Complete ? IndexedFileSize() : 0;
}

std::uint64_t LLargeTextFile::IndexedFileSize() const {
  if (indexState_ == LIndexState::Building) return indexJob_->file.Size();
  if (workingPath_.empty()) return buffer_.GetTotalSize();
  return working_.CurrentSize();
}

std::size_t LLargeTextFile::BlockHoldingLine(std::uint32_t line) const {
  std::size_t holding = 0;
  for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) {
    if (blocks_[i].firstLine > line) break;
    holding = i;
  }
  return holding;
}

bool LLargeTextFile::FindBlockForLine(std::uint32_t line, std::size_t& block, std::size_t& previous,
                                      bool& isLast) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].firstLine >= line) {
      block = i;
      previous = i > 0 ? i - 1 : i;
      isLast = i + 1 == blocks_.size();
      return true;
    }
  }
  return false;
}

// The same search by byte offset: an offset equal to a record's start finds that record, and one
// byte more finds the next.
bool LLargeTextFile::FindBlockForPosition(std::uint64_t offset, std::size_t& block,
                                          std::size_t& previous, bool& isLast) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].offset >= offset) {
      block = i;
      previous = i > 0 ? i - 1 : i;
      isLast = i + 1 == blocks_.size();
      return true;
    }
  }
  return false;
}

long LLargeTextFile::GetBlockIndex(std::size_t block) const {
  return block < blocks_.size() ? static_cast<long>(block) : -1;
}

// Reads up to 0x7FFFFFFF bytes. A range that reaches past the end of the text succeeds with fewer
// bytes, so callers compare the size of `bytes` with what they asked for.
bool LLargeTextFile::ReadRange(std::uint64_t offset, std::uint64_t count, std::string& bytes) {
  bytes.clear();
  if (count > 0x7FFFFFFF) return false;
  bytes.resize(static_cast<std::size_t>(count));
  std::size_t done = 0;
  const bool ok = ReadInto(offset, bytes.data(), bytes.size(), done);
  bytes.resize(done);
  return ok;
}

bool LLargeTextFile::ReadInto(std::uint64_t offset, char* into, std::size_t count,
                              std::size_t& done) {
  done = 0;
  if (workingPath_.empty()) {
    std::uint64_t length = count;
    buffer_.CopyRange(offset, length, reinterpret_cast<unsigned char*>(into));
    done = buffer_.HasChunks() ? static_cast<std::size_t>(length) : 0;
    return true;
  }
  // One read may bring less than was asked for, so the loop goes on until the range is full or a
  // read brings nothing. The end of the file is a success with `done` below `count`.
  while (done < count) {
    const long long n = working_.ReadAt(offset + done, into + done, count - done);
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void LLargeTextFile::ToText(const unsigned char* bytes, std::size_t count,
                            std::u16string& text) const {
  if (codePage_ == kCodePageUtf16) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    text.resize(count / 2);
    if (!text.empty()) std::memcpy(text.data(), bytes, text.size() * 2);
    if ((kindFlags_ & kTextKind16Bit) && !(kindFlags_ & kTextKindLittleEndian)) {
      // Swaps the bytes of big-endian text. On a little-endian machine the bytes 00 41 arrive as
      // 0x4100 and become 0x0041, the letter A.
      for (char16_t& unit : text) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
    }
    return;
  }
  // A code page without a known encoding is read as UTF-8 too.
  if (codePage_ == kCodePageUtf8 ||
      CodePageToEncoding(static_cast<int>(codePage_)) == kEncodingNotSet) {
    text.clear();
    AppendUtf8AsUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count), text);
    return;
  }
  TextEncoding encoding = CodePageToEncoding(static_cast<int>(codePage_));
  bool mark = false, notLittleEndian = false;
  DecodeTextBytes(bytes, count, kTextKindHintNoDeclaration, encoding, mark, notLittleEndian, text);
}

// Collects the raw bytes of one block in pieces. It fails for the end record and for a block whose
// end is not known yet, which can happen while the index is being built.
bool LLargeTextFile::ReadBlockBytes(std::size_t block, LMemChunkBuffer& bytes) {
  if (!EnsureIndex() || IsBlockListEnd(block) || !BlockEndKnown(block)) return false;
  const std::uint64_t from = blocks_[block].offset;
  const bool toEnd = IsBlockListEnd(block + 1);
  // The last block has no upper limit, so it is read to the current end of the text and not to the
  // offset in the end record.
  const std::uint64_t to = toEnd ? UINT64_MAX : blocks_[block + 1].offset;
  bytes.Clear();
  std::string piece;
  for (std::uint64_t at = from; at < to;) {
    const std::uint64_t want = std::min<std::uint64_t>(kBlockReadBytes, to - at);
    if (!ReadRange(at, want, piece)) return false;
    if (piece.empty()) break;
    bytes.Append(piece.data(), static_cast<int>(piece.size()));
    at += piece.size();
    if (piece.size() < want) break;
  }
  return true;
}

bool LLargeTextFile::ReadBlockText(std::size_t block, std::u16string& text) {
  if (!EnsureIndex() || IsBlockListEnd(block) || !BlockEndKnown(block)) return false;
  const std::uint64_t from = blocks_[block].offset;
  std::uint64_t to;
  if (!IsBlockListEnd(block + 1)) {
    to = blocks_[block + 1].offset;
  } else if (workingPath_.empty()) {
    to = buffer_.GetTotalSize();
  } else {
    to = working_.CurrentSize();
  }
  // The file may have become shorter than the index says. Without this the unsigned difference
  // below would wrap to a huge length; so the block reads as empty.
  if (to < from) to = from;
  if (to - from > 0x7FFFFFFF) return false;
  // blockBytes_ is a member so that its memory can serve the next call as well.
  if (!ReadRange(from, to - from, blockBytes_)) return false;
  ToText(reinterpret_cast<const unsigned char*>(blockBytes_.data()), blockBytes_.size(), text);
  return true;
}

// Gives the whole block as a single entry with a reset record, the form FindText needs for text
// without line ends. `out` is replaced, whereas ReadLines appends.
bool LLargeTextFile::ReadBlockText(std::size_t block, std::vector<LLineText>& out) {
  LLineText entry;
  if (!ReadBlockText(block, entry.text)) return false;
  out.clear();
  ResetLineBlock(entry.block);
  out.push_back(std::move(entry));
  return true;
}

// Appends the lines `first` to `last` to `lines`, as far as they exist. It scans from the block
// that holds `first` to get each line's offset, checks the lengths, then reads several lines at a
// time and decodes them one by one. `status` tells why nothing came back; message_ is set when the
// scan failed.
bool LLargeTextFile::ReadLines(std::uint32_t first, std::uint32_t last,
                               std::vector<LLineText>& lines, int& status,
                               LLargeTextFileProgress* progress) {
  if (!EnsureIndex()) {
    status = kReadLinesNoLines;
    return false;
  }
  if (last < first) {
    status = kReadLinesNothingFound;
    return false;
  }
  // One record per line, from the block that holds `first` to line last + 1.
  const LLineBlock start = blocks_[BlockHoldingLine(first)];
  LLineBlock stop;
  InitLineBlock(stop, last == UINT32_MAX ? last : last + 1, kFileStart, kAtLineStart);
  LLineScanContext context;
  context.progress = progress;
  LLineBlockList perLine;
  if (!ScanFrom(context, perLine, 1, start, stop)) {
    message_ = context.message;
    status = kReadLinesNothingFound;
    return false;
  }
  const std::uint32_t base = start.firstLine;
  // The lines there are, from `first` to `last`: record i starts line
  // base + i, and the record after it ends the line.
  const std::size_t iFirst = first - base;
  const std::size_t iEnd =
      perLine.empty() ? 0
                      : std::min<std::uint64_t>(std::uint64_t(last) - base + 1, perLine.size() - 1);
  for (std::size_t i = iFirst; i < iEnd; ++i) {
    // The length includes the line end. All lines are checked before the first is decoded, so a
    // line that is too long leaves `lines` as it was.
    if (perLine[i + 1].offset - perLine[i].offset > kMaxLineBytes) {
      status = kReadLinesTooLong;
      FreeBlockList(perLine);
      return false;
    }
  }
  // Many lines are read at once, each read at most a few megabytes.
  std::string bytes;
  bool any = false;
  for (std::size_t i = iFirst; i < iEnd;) {
    const std::uint64_t spanStart = perLine[i].offset;
    // Takes one line in any case, even one above 4 MiB, and then adds lines as long as the span
    // stays within that size.
    std::size_t j = i + 1;
    while (j < iEnd && perLine[j + 1].offset - spanStart <= kLinesReadBytes) ++j;
    if (!ReadRange(spanStart, perLine[j].offset - spanStart, bytes)) break;
    for (; i < j; ++i) {
      // If the read came back short, positions beyond it are pulled back to its end, so the lines
      // there come out cut or empty instead of reaching outside `bytes`.
      const std::size_t from = std::min<std::size_t>(
          bytes.size(), static_cast<std::size_t>(perLine[i].offset - spanStart));
      const std::size_t to = std::min<std::size_t>(
          bytes.size(), static_cast<std::size_t>(perLine[i + 1].offset - spanStart));
      LLineText entry;
      ToText(reinterpret_cast<const unsigned char*>(bytes.data()) + from, to - from, entry.text);
      CopyLineBlock(entry.block, perLine[i]);
      lines.push_back(std::move(entry));
      any = true;
    }
  }
  FreeBlockList(perLine);
  status = any ? kReadLinesOk : kReadLinesNothingFound;
  return any;
}

bool LLargeTextFile::CopyFileRange(std::FILE* source, std::FILE* target, std::uint64_t offset,
                                   std::uint64_t count) {
  if (!source || !target) return false;
  if (std::fseek(source, static_cast<long>(offset), SEEK_SET) != 0) return false;
  char piece[kCopyBytes];
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyBytes));
    const std::size_t n = std::fread(piece, 1, want, source);
    if (n > 0 && std::fwrite(piece, 1, n, target) != n) return false;
    count -= n;
    // A short read at the end of the file counts as success; a read error does not.
    if (n < want) return !std::ferror(source);
  }
  return true;
}

// Copies through the open descriptor and stops without error at the end of the file, so a count of
// UINT64_MAX means "the rest". A read error sets message_, while for a write error the caller asks
// `target`.
bool LLargeTextFile::CopyWorkingRange(platform::ReplacementFile& target, std::uint64_t offset,
                                      std::uint64_t count) {
  std::string piece(kBlockReadBytes, '\0');
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, piece.size()));
    const long long n = working_.ReadAt(offset, piece.data(), want);
    if (n < 0) {
      message_ = Utf8ToUtf16(working_.ErrorText());
      return false;
    }
    if (n == 0) return true;
    if (!target.Write(std::string_view(piece.data(), static_cast<std::size_t>(n)))) return false;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::uint64_t>(n);
  }
  return true;
}

// Replaces the lines `first` to `last` by the given bytes, which have to bring their own line
// ends. It works out two byte positions, where the cut starts and where the kept rest begins, and
// leaves the writing to ReplaceByteRange. A working copy and the whole index are required.
bool LLargeTextFile::ReplaceLines(std::uint32_t first, std::uint32_t last, const void* bytes,
                                  std::uint64_t count) {
  if (!EnsureWholeIndex() || last < first || !workingCopy_ || workingPath_.empty()) return false;

  // Where the replaced range starts and where the kept rest begins (none: the
  // file ends after the new bytes).
  std::uint64_t cutFrom = 0;
  bool keepRest = false;
  std::uint64_t restFrom = 0;
  if (lineEndStyle_ == kLineEndNone) {
    // Lines are pseudo-line cuts: whole blocks are replaced.
    std::size_t a = blocks_.size();
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) {
      // In this mode `first` has to be the first line of a block; a line inside one is refused
      // below.
      if (blocks_[i].firstLine == first) {
        a = i;
        break;
      }
    }
    if (a == blocks_.size()) return false;
    cutFrom = blocks_[a].offset;
    for (std::size_t i = a + 1; i < blocks_.size(); ++i) {
      if (blocks_[i].firstLine > last) {
        keepRest = true;
        restFrom = blocks_[i].offset;
        break;
      }
    }
  } else {
    const LLineBlock start = blocks_[BlockHoldingLine(first)];
    LLineBlock stop;
    InitLineBlock(stop, last == UINT32_MAX ? last : last + 1, kFileStart, kAtLineStart);
    LLineScanContext context;
    LLineBlockList perLine;
    if (!ScanFrom(context, perLine, 1, start, stop)) return false;
    const std::size_t iFirst = first - start.firstLine;
    if (iFirst >= perLine.size()) return false;
    cutFrom = perLine[iFirst].offset;
    const std::uint64_t iAfter = std::uint64_t(last) + 1 - start.firstLine;
    if (iAfter < perLine.size()) {
      keepRest = true;
      restFrom = perLine[static_cast<std::size_t>(iAfter)].offset;
    }
    FreeBlockList(perLine);
  }

  return ReplaceByteRange(cutFrom, keepRest, restFrom, bytes, count);
}

// Replaces one block, whatever lines it holds. The end record is not a block, so the index must
// leave at least one record after `block`.
bool LLargeTextFile::ReplaceBlock(std::size_t block, const void* bytes, std::uint64_t count) {
  if (!EnsureWholeIndex() || !workingCopy_ || workingPath_.empty() || block + 1 >= blocks_.size())
    return false;
  // The record after the block is the next block or the end record: either
  // way its offset is where the block's bytes end.
  const bool keepRest = block + 2 < blocks_.size();
  // With two blocks and the end record, block 0 keeps the rest from block 1 on, while for block 1
  // the test 1 + 2 < 3 fails and the file ends after the new bytes.
  return ReplaceByteRange(blocks_[block].offset, keepRest, blocks_[block + 1].offset, bytes, count);
}

// Joins three parts: the bytes before cutFrom, the new bytes, and the bytes from restFrom on if
// keepRest is set. With cutFrom 100, restFrom 150 and 20 new bytes, 1000 bytes become 970. A count
// of 0 deletes the range. Block numbers and offsets taken before the call no longer hold after
// success.
bool LLargeTextFile::ReplaceByteRange(std::uint64_t cutFrom, bool keepRest, std::uint64_t restFrom,
                                      const void* bytes, std::uint64_t count) {
  // The new content goes to a private temporary file beside the working copy
  // (created exclusively under a unique name, so a planted file or link is
  // never opened) that is renamed over it once complete. The kept ranges are
  // read through the open working copy, not through its path.
  message_.clear();
  platform::ReplacementFile target;
  if (!target.Open(Utf16ToUtf8(workingPath_))) {
    message_ = Utf8ToUtf16(target.ErrorText());
    return false;
  }
  bool ok = CopyWorkingRange(target, 0, cutFrom);
  if (ok && count > 0) ok = target.Write(std::string_view(static_cast<const char*>(bytes), count));
  if (ok && keepRest) ok = CopyWorkingRange(target, restFrom, UINT64_MAX);
  // Until this step the working copy is unchanged, so each earlier failure can simply drop the
  // temporary file.
  if (ok) ok = target.Commit();
  if (!ok) {
    // A read error has already set its message in CopyWorkingRange; otherwise the reason comes
    // from the file being written.
    if (message_.empty()) message_ = Utf8ToUtf16(target.ErrorText());
    target.Discard();
    return false;
  }
  // The working copy replaced is freed off this thread.
  CloseInBackground(std::move(working_));
  // The old descriptor belongs to the replaced file, so the path is opened again before anything
  // is read.
  if (!OpenWorking()) return false;
  // The new bytes may shift the offsets and line numbers behind the cut, so the whole index is
  // built anew.
  BuildLineIndex(nullptr);
  return true;
}

std::size_t LLargeTextFile::BlockHoldingOffset(std::uint64_t offset) const {
  // The last record before the end record that starts at or before `offset`.
  if (blocks_.size() < 2) return 0;
  const auto end = blocks_.end() - 1;
  const auto after = std::upper_bound(
      blocks_.begin(), end, offset,
      [](std::uint64_t value, const LLineBlock& block) { return value < block.offset; });
  // upper_bound gives the first block that starts after the offset, so the one before it holds it.
  // With blocks at 0 and 500 and the end at 900, offset 600 gives block 1, and so does 950.
  return after == blocks_.begin() ? 0 : static_cast<std::size_t>(after - blocks_.begin() - 1);
}

// Finds the byte where a line starts. A line that begins a block is answered from the index;
// others need a scan of that block. While the index is being built, lines beyond the records taken
// so far give false.
bool LLargeTextFile::LineStartOffset(std::uint32_t line, std::uint64_t& offset) {
  if (!EnsureIndex() || line >= IndexedLineCount()) return false;
  const LLineBlock start = blocks_[BlockHoldingLine(line)];
  if (start.firstLine == line) {
    offset = start.offset;
    return true;
  }
  LLineBlock stop;
  // line + 1 cannot wrap, because `line` is below the line count.
  InitLineBlock(stop, line + 1, kFileStart, kAtLineStart);
  LLineScanContext context;
  LLineBlockList perLine;
  if (!ScanFrom(context, perLine, 1, start, stop)) {
    message_ = context.message;
    return false;
  }
  const std::size_t i = line - start.firstLine;
  const bool found = i < perLine.size();
  if (found) offset = perLine[i].offset;
  FreeBlockList(perLine);
  return found;
}

// The reverse of LineStartOffset: finds the block by binary search, then the line within it by a
// scan. If the scan fails, the first line of the block is the answer, and 0 if there is no index.
std::uint32_t LLargeTextFile::LineAtOffset(std::uint64_t offset) {
  if (!EnsureIndex()) return 0;
  const std::size_t block = BlockHoldingOffset(offset);
  const LLineBlock start = blocks_[block];
  // One record per line of that block, up to the next block's first line.
  LLineBlock stop;
  ResetLineBlock(stop);
  stop.firstLine = block + 1 < blocks_.size() ? blocks_[block + 1].firstLine + 1 : 0;
  LLineScanContext context;
  LLineBlockList perLine;
  if (!ScanFrom(context, perLine, 1, start, stop) || perLine.empty()) return start.firstLine;
  const auto after = std::upper_bound(
      perLine.begin(), perLine.end(), offset,
      [](std::uint64_t value, const LLineBlock& line) { return value < line.offset; });
  // The line sought is the last one that starts at or before the offset: with lines at 500, 540
  // and 580, offset 560 belongs to the line at 540.
  const std::uint32_t line =
      after == perLine.begin() ? start.firstLine : std::prev(after)->firstLine;
  FreeBlockList(perLine);
  return line;
}

// Searches from byte `from` to the end, one block at a time, and returns the offset of the first
// match. Blocks are cut at line ends where possible, so a match within one line is seen whole.
// Where a block has no line end, consecutive blocks share overlapBytes, which should cover the
// longest match expected across a cut.
LByteSearchResult LLargeTextFile::FindBytes(LByteRunMatcher& matcher, std::uint64_t from,
                                            std::size_t overlapBytes, LByteSearchProgress* progress,
                                            std::uint64_t& offset, std::size_t blockBytes) {
  offset = 0;
  message_.clear();
  const std::uint64_t size = workingPath_.empty() ? buffer_.GetTotalSize() : working_.CurrentSize();
  // Every block moves the search on, also one that overlaps the next.
  blockBytes = std::max(blockBytes, 2 * overlapBytes + 2);
  const char lineEnd = lineEndStyle_ == kLineEndCR ? '\r' : '\n';
  // One block's room, taken once and never filled before the reads: the
  // search passes the whole file through it.
  const std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(std::min<std::uint64_t>(
      blockBytes, std::max<std::uint64_t>(size - std::min(from, size), 1)))]);
  for (std::uint64_t at = from; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - at));
    std::size_t got = 0;
    if (!ReadInto(at, bytes.get(), want, got)) {
      message_ = Utf8ToUtf16(working_.ErrorText());
      return LByteSearchResult::Failed;
    }
    if (got == 0) break;
    std::size_t length = got;
    std::uint64_t next = at + length;
    if (next < size) {
      // Looks for the last line end in the block. What follows it is left for the next block,
      // which then starts at a line start.
      const void* end = memrchr(bytes.get(), lineEnd, length);
      if (end != nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(end) - bytes.get()) + 1;
        next = at + length;
      } else {
        // At most length - 1 bytes are repeated, so `next` stays above `at` even after a very
        // short read, and the loop cannot stand still.
        next -= std::min(overlapBytes, length - 1);
      }
    }
    const std::int64_t found = matcher.FindFirst(std::string_view(bytes.get(), length));
    // -2 is the matcher's own failure. message_ stays empty then, which tells it from a read
    // error.
    if (found == -2) return LByteSearchResult::Failed;
    if (found >= 0) {
      offset = at + static_cast<std::uint64_t>(found);
      return LByteSearchResult::Found;
    }
    at = next;
    if (progress != nullptr && progress->OnSearched(at)) return LByteSearchResult::Stopped;
  }
  return LByteSearchResult::NotFound;
}

// Finds the first entry of `lines` that matches and the match's start in UTF-16 units. The meaning
// of `from` depends on the text: with line ends it is a line number, without them a byte offset
// that selects one block. `lines` keeps the text that was read even when nothing matches; `status`
// speaks of the reading and not of the search.
bool LLargeTextFile::FindText(std::u16string_view text, bool matchCase, bool regularExpression,
                              std::uint64_t from, std::uint32_t to, std::vector<LLineText>& lines,
                              int& status, int& index, int& position) {
  position = -1;
  if (lineEndStyle_ == kLineEndNone) {
    EnsureIndex();
    std::size_t holding = blocks_.size();
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) {
      if (blocks_[i].offset > from) break;
      holding = i;
    }
    status = kReadLinesNothingFound;
    if (holding == blocks_.size() || !ReadBlockText(holding, lines)) return false;
    status = kReadLinesOk;
  } else {
    if (!ReadLines(static_cast<std::uint32_t>(from), to, lines, status, nullptr)) return false;
  }
  if (text.empty() || lines.empty()) return false;

  // A plain search is a literal pattern, so that characters such as '(' need no escaping.
  std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (regularExpression)
    options |= PCRE2_ALT_BSUX;
  else
    options |= PCRE2_LITERAL;
  if (!matchCase) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &error,
                    &errorOffset, nullptr),
      &pcre2_code_free);
  if (!code) return false;
  std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
      pcre2_match_context_create(nullptr), &pcre2_match_context_free);
  if (context) {
    // Bounds the work and the backtracking depth per line, so a costly pattern gives up instead of
    // running on. A line that hits a limit returns a negative code and counts as not matching.
    pcre2_set_match_limit(context.get(), 1000000);
    pcre2_set_depth_limit(context.get(), 10000);
  }
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i].text;
    const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(),
                               0, 0, match.get(), context.get());
    if (rc >= 0) {
      index = static_cast<int>(i);
      // The first element of the offset vector is where the whole match starts.
      position = static_cast<int>(pcre2_get_ovector_pointer(match.get())[0]);
      return true;
    }
  }
  return false;
}
