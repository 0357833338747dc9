#pragma once
// Writing a file that must not exist yet. The file is created exclusively, so
// a file, a folder or a symbolic link (also a dangling one) already standing
// at the path is never followed, opened or overwritten: the call fails
// instead. What the call creates belongs to the caller, who may remove it.

#include <string>
#include <string_view>

namespace platform {

// Creates `path` (UTF-8) with the permissions of any new file of the user and
// writes `bytes` into it. False, with the errno in `errorCode` (EEXIST when
// something stands at the path) and the reason in `errorText`, when it cannot
// be created or written; a file this call created but could not fill is
// removed again.
bool WriteNewFileExclusive(const std::string& path, std::string_view bytes, int* errorCode,
                           std::string* errorText);

}  // namespace platform
