#pragma once
// Copying an open file into a new file beside it, as fast as the file system
// allows: where it can share the blocks (a clone, as on Btrfs or XFS) the copy
// takes no time and no space; else the system copies the bytes itself
// (copy_file_range), and only where it cannot, the bytes go through a buffer.
// The copy may run on a worker thread and be stopped between two steps; a
// copy that is stopped or fails leaves no file behind.

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>

namespace platform {

class InputFile;

enum class FileCopyResult { Done, Stopped, Failed };

// Creates `targetPath` (UTF-8) exclusively, so that nothing standing at the
// path is followed or overwritten, and copies the whole content of `source`
// into it; the new file gets the permission bits `mode`. `copied` grows with
// the bytes copied. Failed: `errorText` says why ("<path>: <reason>").
FileCopyResult CopyToNewFile(const InputFile& source, const std::string& targetPath,
                             unsigned int mode, std::stop_token stop,
                             std::atomic<std::uint64_t>& copied, std::string& errorText);

}  // namespace platform
