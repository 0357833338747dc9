#pragma once
// Writing a file that must not exist yet. The file is created exclusively, so
// a file, a folder or a symbolic link (also a dangling one) already standing
// at the path is never followed, opened or overwritten: the call fails
// instead. What the call creates belongs to the caller, who may remove it.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Creates `path` (UTF-8) with the permissions of any new file of the user and
// writes `bytes` into it. False, with the errno in `errorCode` (EEXIST when
// something stands at the path) and the reason in `errorText`, when it cannot
// be created or written; a file this call created but could not fill is
// removed again.
bool WriteNewFileExclusive(const std::string& path, std::string_view bytes, int* errorCode,
                           std::string* errorText);

}  // namespace platform

namespace platform {

// A file that only the user can read, with a unique name in a private folder:
// "$XDG_RUNTIME_DIR/tesloom" (created 0700 and checked to be the user's own)
// when that variable names an absolute folder, else a new 0700 folder made by
// mkdtemp in the temporary folder. The file is created exclusively with mode
// 0600, so nothing another user planted is opened or followed. The object
// removes the file, and a folder it made, when it goes, unless `Keep` was
// called.
class PrivateTemporaryFile {
public:
  PrivateTemporaryFile() = default;
  PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
  PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;
  ~PrivateTemporaryFile() { Remove(); }

  // Creates "<stem><unique><extension>" holding `bytes`; false with the
  // reason in `errorText`. A file made before by this object is removed first.
  bool Create(const std::string& stem, const std::string& extension, std::string_view bytes,
              std::string* errorText);
  // The path of the file; empty before a successful Create.
  const std::string& Path() const { return path_; }
  // Leaves the file (and its folder) in place when the object goes.
  void Keep() { kept_ = true; }
  // What removing takes away, in order: the file, then the folder made for
  // it (when one was); for a remover that outlives the object.
  std::vector<std::string> RemovalPaths() const;
  // Removes the file and the folder made for it now.
  void Remove();

private:
  std::string path_;
  std::string ownFolder_;
  bool kept_ = false;
};

}  // namespace platform
