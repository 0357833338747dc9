#pragma once
// Waiting for changes in a folder (inotify).

#include <string>

namespace platform {

// Waits until a file or folder is created, deleted, renamed or written in
// `folder` (with `subtree`, also in every folder below it that exists when the
// wait starts), or until `timeoutMs` has passed; a negative time-out waits
// without limit. True when a change arrived; false on time-out or when the
// folder cannot be watched.
bool WaitForFolderChangeEvent(const std::string& folder, bool subtree, int timeoutMs);

}  // namespace platform
