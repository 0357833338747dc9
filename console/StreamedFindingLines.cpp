/*
 * Keeps one growing text split in two: its first fileSize_ bytes lie in the temporary file, the
 * rest in pending_. Offsets taken from Size() therefore stay good when text moves between them.
 */
#include "console/StreamedFindingLines.h"

#include <algorithm>
#include <string_view>

#include "console/ConsoleOutput.h"
#include "console/PrintResultLine.h"

void LStreamedFindingLines::OnStreamFindings(LValidateResultList& findings) {
  if (keepLines_)
    for (const auto& finding : findings)
      if (finding) AppendResultLineBytes(*finding, pending_);
  findings.clear();
  if (pending_.size() >= kPendingBytes) Spill();
}

void LStreamedFindingLines::Spill() {
  // inMemory_ is never reset: after a partial write, appending at the file's end would no longer
  // match fileSize_.
  if (inMemory_ || pending_.empty()) return;
  if (!file_) {
    // Created exclusively with mode 0600 and unlinked at once.
    file_.reset(std::tmpfile());
    if (!file_) {
      inMemory_ = true;
      return;
    }
  }
  // WriteOut may have left the position mid-file.
  if (fseeko(file_.get(), 0, SEEK_END) != 0 ||
      std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) != pending_.size() ||
      std::fflush(file_.get()) != 0) {
    // What the file holds past fileSize_ is never read: the text stays here.
    inMemory_ = true;
    return;
  }
  // Changed together, only after a full flush, so Size() stays the same.
  fileSize_ += pending_.size();
  pending_.clear();
}

bool LStreamedFindingLines::WriteOut(std::uint64_t begin, std::uint64_t end) {
  end = std::min(end, Size());
  if (begin >= end) return true;
  if (begin < fileSize_) {
    if (fseeko(file_.get(), static_cast<off_t>(begin), SEEK_SET) != 0) return false;
    std::string piece(kPendingBytes, '\0');
    // With fileSize_ 1500000, the range 1000000 to 1600000 reads 500000 bytes here and takes
    // 100000 from pending_.
    while (begin < std::min(end, fileSize_)) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(piece.size(), std::min(end, fileSize_) - begin));
      const std::size_t got = std::fread(piece.data(), 1, want, file_.get());
      if (got != want) return false;
      WriteOutBytes(std::string_view(piece).substr(0, got));
      begin += got;
    }
  }
  // Here begin is at least fileSize_, so the subtraction cannot wrap.
  if (begin < end)
    WriteOutBytes(std::string_view(pending_).substr(static_cast<std::size_t>(begin - fileSize_),
                                                    static_cast<std::size_t>(end - begin)));
  return true;
}
