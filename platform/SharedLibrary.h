#pragma once
// A shared library loaded at run time, the stand-in for LoadLibrary and
// GetProcAddress. Only absolute paths are loaded: a bare name would be looked
// up along the library search path, which the environment of the process
// decides, and the library search path itself is never changed.

#include <string>
#include <string_view>

namespace platform {

class SharedLibrary {
public:
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Unloads the library (Close).
  ~SharedLibrary();

  // Loads the library at `path` (UTF-8, absolute) with every symbol bound at
  // once. False, with ErrorText(), when the path is not absolute or the
  // library cannot be loaded; a library loaded before stays loaded then.
  bool Open(std::string_view path);
  // The address of the exported symbol `name`, or null (then ErrorText() tells why).
  void* Symbol(const char* name);
  // Unloads the library; nothing when none is loaded.
  void Close();

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& ErrorText() const { return errorText_; }

  // Keeps the library loaded for the rest of the process: the handle is
  // forgotten, so neither Close nor the destructor unloads it.
  void Release() { handle_ = nullptr; }

private:
  void* handle_ = nullptr;
  std::string errorText_;
};

}  // namespace platform
