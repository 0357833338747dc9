#pragma once
// The channel through which a second start of the windowed program hands its
// file to the instance that is already running: a Unix socket in the user's
// runtime folder that accepts only peers of the same user.
//
// Each connection carries one message: a 32-bit tag, a 32-bit byte count and
// that many bytes (little-endian numbers).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The largest message the channel takes.
inline constexpr std::uint32_t kInstanceMessageLimit = 1 << 20;

// The desktop session a start belongs to: the X display without its screen
// number (":1.0" gives ":1"), else "wayland-" and the Wayland display; empty
// without either. Characters other than letters, digits, '.', ':' and '-'
// become '_'.
std::string InstanceSessionKey();

// "$XDG_RUNTIME_DIR/tesloom/<name>@<session>.sock" (without a session key
// "<name>.sock"); without a runtime folder "$TMPDIR/tesloom-<uid>/...". One
// channel per user and display, so a start on another display opens its own
// window. Empty when the folder cannot be made private to the user.
std::string InstanceChannelPath(const std::string& name);

class InstanceChannel {
public:
  using Receiver = std::function<void(std::uint32_t tag, std::vector<unsigned char> data)>;

  // Listens at `path` unless another living instance does; `receiver` runs
  // on the channel's own thread, once per message. Null when another instance
  // listens or the socket cannot be made.
  static std::unique_ptr<InstanceChannel> Listen(const std::string& path, Receiver receiver);

  // Sends one message to the instance listening at `path`; true when it was
  // delivered whole.
  static bool Send(const std::string& path, std::uint32_t tag,
                   const std::vector<unsigned char>& data);

  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;
  // Stops listening, waits for the thread and removes the socket file.
  ~InstanceChannel();

private:
  InstanceChannel() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
