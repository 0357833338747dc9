#pragma once
// The freedesktop trash of the user ($XDG_DATA_HOME/Trash, default
// ~/.local/share/Trash): a deleted file or folder moves into its "files"
// folder, and a ".trashinfo" file in "info" keeps where it came from and
// when it was deleted, so that file managers can restore it.

#include <string>

namespace platform {

// The trash folder (without trailing '/').
std::string UserTrashFolder();

// Moves the file or folder into the trash under a name that is free there.
// False, with `error`, when that is not possible (the item stays where it
// is; an item on another file system than the trash is not moved).
bool MoveToTrash(const std::string& path, std::string& error);

}  // namespace platform
