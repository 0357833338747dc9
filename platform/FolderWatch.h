#pragma once
// Waiting for changes in a folder (inotify).

#include <memory>
#include <string>

namespace platform {

// Waits until a file or folder is created, deleted, renamed or written in
// `folder` (with `subtree`, also in every folder below it that exists when the
// wait starts), or until `timeoutMs` has passed; a negative time-out waits
// without limit. True when a change arrived; false on time-out or when the
// folder cannot be watched.
bool WaitForFolderChangeEvent(const std::string& folder, bool subtree, int timeoutMs);

// Watches folders (not their sub-trees) for as long as it lives, so that no
// change between two waits is lost: names created, deleted or moved, and
// files written or touched.
class FolderWatcher {
public:
  FolderWatcher();
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // False when the folder cannot be watched (it is skipped).
  bool Add(const std::string& folder);
  bool HasFolders() const { return watched_ > 0; }
  enum class Outcome { Change, TimedOut, Failed };
  // Waits up to `timeoutMs` for a change in any watched folder; the changes
  // that arrived are taken, so the next wait waits for new ones.
  Outcome Wait(int timeoutMs);

private:
  int fd_ = -1;
  int watched_ = 0;
};

}  // namespace platform
