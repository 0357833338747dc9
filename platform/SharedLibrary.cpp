/*
 * Holds one library loaded through dlopen and looks up symbols in it; Open and Symbol each clear
 * errorText_ first, so it speaks of the latest call. Addresses from Symbol must not be used once
 * the library is closed.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::~SharedLibrary() {
  Close();
}

bool SharedLibrary::Open(std::string_view path) {
  errorText_.clear();
  if (path.empty() || path.front() != '/') {
    errorText_ = "Not an absolute path: " + std::string(path);
    return false;
  }
  const std::string file(path);
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    errorText_ = reason ? reason : "The library could not be loaded.";
    return false;
  }
  // Closed only after the new library has loaded, so a failed Open keeps the earlier one.
  Close();
  handle_ = handle;
  return true;
}

void* SharedLibrary::Symbol(const char* name) {
  errorText_.clear();
  if (!handle_) {
    errorText_ = "No library is loaded.";
    return nullptr;
  }
  // Drops any older error, so that dlerror below reports this lookup.
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    const char* reason = dlerror();
    errorText_ = reason ? reason : std::string("No symbol ") + name;
  }
  return address;
}

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform
