#pragma once
// The user's environment, standard folders and the program's folder, as
// UTF-8 text.
//
// Folders follow the XDG base-directory rules; a value from the environment
// that is empty or not an absolute path is ignored, as those rules say.

#include <optional>
#include <string>

namespace platform {

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> GetEnvironmentText(const char* name);

// $HOME, else the home folder of the user's account; empty when neither is known.
std::string GetHomeFolder();

// $XDG_CONFIG_HOME, else ~/.config; empty when no home folder is known.
std::string GetConfigHomeFolder();

// $TMPDIR, else /tmp.
std::string GetTempFolder();

// The user's documents folder as `xdg-user-dir DOCUMENTS` reports it, else
// ~/Documents; empty when no home folder is known.
std::string GetDocumentsFolder();

// The folder of the running program's executable, with a trailing '/' (read
// from /proc/self/exe); "./" when that link cannot be read.
std::string GetProgramFolder();

}  // namespace platform
