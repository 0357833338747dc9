/*
 * Fills a newly created file from an open one, trying the cheapest way first: a clone of the
 * blocks, then copy_file_range, then a read and write loop. CopyToNewFile owns the target
 * descriptor and does the cleaning up, so the two copy functions just return a result and leave
 * the descriptor open. They work with explicit offsets, so the source's file position is neither
 * used nor moved, and the buffer loop can take over at the very byte copy_file_range had reached.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/InputFile.h"

namespace platform {

namespace {

// One step of the copy between two looks at the stop request.
constexpr std::size_t kCopyStepBytes = std::size_t{32} << 20;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::string Reason(const std::string& path, int code) {
  return path + ": " + std::strerror(code);
}

// The bytes from `at` on through a buffer, for file systems that copy
// nothing themselves.
FileCopyResult CopyThroughBuffer(int from, int to, std::uint64_t at, std::uint64_t size,
                                 const std::string& targetPath, std::stop_token stop,
                                 std::atomic<std::uint64_t>& copied, std::string& errorText) {
  std::vector<char> buffer(kBufferBytes);
  while (at < size) {
    if (stop.stop_requested()) return FileCopyResult::Stopped;
    const ssize_t n = pread(from, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errorText = std::strerror(errno);
      return FileCopyResult::Failed;
    }
    // The source ended before `size`: what was read so far is the copy, and it counts as Done.
    if (n == 0) break;
    // pwrite may take fewer bytes than offered. With n = 1000 and a first write of 600, the next
    // one starts at buffer + 600 and file offset at + 600 for the remaining 400.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = pwrite(to, buffer.data() + done, static_cast<std::size_t>(n - done),
                               static_cast<off_t>(at + static_cast<std::uint64_t>(done)));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        errorText = Reason(targetPath, errno);
        return FileCopyResult::Failed;
      }
      done += w;
    }
    at += static_cast<std::uint64_t>(n);
    // Relaxed is enough: the counter only shows progress, and no other data is handed over through
    // it.
    copied.store(at, std::memory_order_relaxed);
  }
  return FileCopyResult::Done;
}

FileCopyResult CopyContent(int from, int to, std::uint64_t size, const std::string& targetPath,
                           std::stop_token stop, std::atomic<std::uint64_t>& copied,
                           std::string& errorText) {
  // A clone shares the blocks: done at once, whatever the size.
  if (ioctl(to, FICLONE, from) == 0) {
    copied.store(size, std::memory_order_relaxed);
    return FileCopyResult::Done;
  }
  std::uint64_t at = 0;
  while (at < size) {
    if (stop.stop_requested()) return FileCopyResult::Stopped;
    off_t in = static_cast<off_t>(at);
    off_t out = static_cast<off_t>(at);
    // The call may copy less than a full step, so `at` moves on by n, and both offsets are set
    // afresh from it in each round.
    const ssize_t n = copy_file_range(from, &in, to, &out, kCopyStepBytes, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Not between these file systems, or not at all: through a buffer.
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL ||
          errno == ETXTBSY)
        return CopyThroughBuffer(from, to, at, size, targetPath, stop, copied, errorText);
      errorText = Reason(targetPath, errno);
      return FileCopyResult::Failed;
    }
    if (n == 0) break;  // the file grew shorter meanwhile
    at += static_cast<std::uint64_t>(n);
    copied.store(at, std::memory_order_relaxed);
  }
  return FileCopyResult::Done;
}

}  // namespace

FileCopyResult CopyToNewFile(const InputFile& source, const std::string& targetPath,
                             unsigned int mode, std::stop_token stop,
                             std::atomic<std::uint64_t>& copied, std::string& errorText) {
  copied.store(0, std::memory_order_relaxed);
  if (!source.IsOpen()) {
    errorText = Reason(targetPath, EBADF);
    return FileCopyResult::Failed;
  }
  // A failure here returns before the unlink below, so a file already standing at the path stays.
  // Mode 0600 keeps other users out while the content is incomplete.
  const int to = open(targetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (to < 0) {
    errorText = Reason(targetPath, errno);
    return FileCopyResult::Failed;
  }
  FileCopyResult result = CopyContent(source.Descriptor(), to, source.CurrentSize(), targetPath,
                                      stop, copied, errorText);
  // A stop asked for while the last step ran still counts.
  if (result == FileCopyResult::Done && stop.stop_requested()) result = FileCopyResult::Stopped;
  // Set once the content is complete, and through fchmod because the umask does not apply to it.
  // The mask drops the file type bits: 0100644 becomes 0644.
  if (result == FileCopyResult::Done && fchmod(to, static_cast<mode_t>(mode & 07777)) != 0) {
    errorText = Reason(targetPath, errno);
    result = FileCopyResult::Failed;
  }
  // The descriptor is closed whatever the result, as a late write error may show up only here.
  // After an earlier failure the first error text is kept.
  if (close(to) != 0 && result == FileCopyResult::Done) {
    errorText = Reason(targetPath, errno);
    result = FileCopyResult::Failed;
  }
  if (result != FileCopyResult::Done) unlink(targetPath.c_str());
  return result;
}

}  // namespace platform
