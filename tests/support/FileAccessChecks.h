#pragma once
// Tests of refused file access (a file its owner may not read, a folder its
// owner may not change) need the permission checks that root passes through
// its capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. These take the
// two away where a test needs the checks, so that such tests run as root too
// (as CI may). A process without them is left as it is. Header-only, shared
// by the test programs.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

// For the life of the object the calling thread works without the two
// capabilities; then it has them back.
class ScopedFileAccessChecks {
public:
  ScopedFileAccessChecks() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header, lowered) == 0;
  }
  ~ScopedFileAccessChecks() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (lowered_) ::syscall(SYS_capset, &header, saved_);
  }
  ScopedFileAccessChecks(const ScopedFileAccessChecks&) = delete;
  ScopedFileAccessChecks& operator=(const ScopedFileAccessChecks&) = delete;

private:
  __user_cap_data_struct saved_[2] = {};
  bool lowered_ = false;
};

// A launcher (a program and its arguments that start the program after them)
// that starts a program without the two capabilities, and so without root's
// way past the permission checks; empty for a process that is not root.
inline std::vector<std::string> WithFileAccessChecks() {
  if (::geteuid() != 0) return {};
  // Out of the bounding set: a program root starts would get them back otherwise.
  return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
}

}  // namespace testsupport
