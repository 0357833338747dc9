/*
 * Passes single messages between two processes of one user over a Unix stream socket. The
 * listening side owns a socket file and a thread that waits on both the socket and a stop pipe,
 * and serves one connection at a time. The sending side connects, writes an eight-byte header and
 * the data, then waits for a one-byte acknowledgement. Both sides need the same path, which is
 * built from the user's private folder and a key for the desktop session.
 */
#include "platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/UserFolders.h"

namespace platform {

namespace {

// A folder that only the user can enter, created when missing.
bool EnsurePrivateFolder(const std::string& folder) {
  // Only the last path component is created, so the parent has to exist. An existing entry is no
  // failure here; the checks below decide whether it is acceptable.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
  // test.
  if (::lstat(folder.c_str(), &st) != 0) return false;
  // Mode 0700 passes; 0750 is refused, since 0750 & 077 leaves 050.
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The size must stay below the array's, leaving room for the terminating null that is copied
  // too. An empty path is refused as well, so an empty result of InstanceChannelPath makes Listen
  // and Send fail cleanly.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies these credentials, not the peer's message.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

// Reads exactly `size` bytes, giving up after a second without data.
bool ReadAll(int fd, unsigned char* out, std::size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    // The second is granted anew for each piece, so it does not bound the whole read. With a size
    // of 0 the loop is skipped, and an empty message succeeds.
    if (::poll(&p, 1, 1000) <= 0) return false;
    const ssize_t n = ::read(fd, out, size);
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    // With MSG_NOSIGNAL a peer that has closed gives an error here instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t ReadLE32(const unsigned char* p) {
  // The top byte is widened to unsigned first, because shifting 128 or more left by 24 does not
  // fit an int. Bytes 1, 2, 0, 0 give 513.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteLE32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

std::string InstanceSessionKey() {
  // Screens of one X server share its instances: ":1.0" and ":1" are one key.
  auto display = GetEnvironmentText("DISPLAY");
  std::string key;
  if (display && !display->empty()) {
    key = *display;
    const auto colon = key.rfind(':');
    // The search starts at the last colon so that dots in a host name survive: "a.b:1.0" becomes
    // "a.b:1".
    const auto dot = key.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) key.erase(dot);
  } else if (auto wayland = GetEnvironmentText("WAYLAND_DISPLAY"); wayland && !wayland->empty()) {
    key = "wayland-" + *wayland;
  }
  // The key becomes part of a file name.
  for (char& c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '-') c = '_';
  return key;
}

std::string InstanceChannelPath(const std::string& name) {
  std::string folder;
  const auto runtime = GetEnvironmentText("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && (*runtime)[0] == '/')
    folder = *runtime + "/tesloom";
  else
    folder = GetTempFolder() + "/tesloom-" + std::to_string(::getuid());
  if (!EnsurePrivateFolder(folder)) return {};
  const std::string session = InstanceSessionKey();
  return folder + "/" + name + (session.empty() ? "" : "@" + session) + ".sock";
}

struct InstanceChannel::Impl {
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::string path;
  Receiver receiver;
  std::thread thread;

  void Run() {
    while (true) {
      pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before the listening socket, so a stop request wins over connections still
      // waiting.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Serve(fd);
      ::close(fd);
    }
  }

  void Serve(int fd) {
    if (!PeerIsSameUser(fd)) return;
    unsigned char header[8];
    if (!ReadAll(fd, header, sizeof header)) return;
    const std::uint32_t tag = ReadLE32(header);
    const std::uint32_t size = ReadLE32(header + 4);
    // Checked before the buffer is allocated, so a peer's header cannot demand more than the
    // limit.
    if (size > kInstanceMessageLimit) return;
    std::vector<unsigned char> data(size);
    if (!ReadAll(fd, data.data(), size)) return;
    const unsigned char ack = 1;
    // Acknowledged before the receiver runs, because the sender waits only a second. True from
    // Send therefore means received, not handled.
    WriteAll(fd, &ack, 1);
    receiver(tag, std::move(data));
  }
};

std::unique_ptr<InstanceChannel> InstanceChannel::Listen(const std::string& path,
                                                         Receiver receiver) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return nullptr;
  // The probe must precede the unlink, or a living instance would lose its socket file. That
  // instance sees the probe close without a header and drops it.
  const int probe = ConnectTo(path);
  if (probe >= 0) {
    ::close(probe);  // another instance answers there
    return nullptr;
  }
  ::unlink(path.c_str());  // a socket left behind by an instance that ended

  std::unique_ptr<InstanceChannel> channel(new InstanceChannel);
  auto& impl = *(channel->impl_ = std::make_unique<Impl>());
  impl.path = path;
  impl.receiver = std::move(receiver);
  impl.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl.listenFd < 0) return nullptr;
  // The mask applies while bind creates the socket file, leaving group and others without access;
  // it is process-wide, so it is restored at once.
  const mode_t oldMask = ::umask(077);
  const bool bound =
      ::bind(impl.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(oldMask);
  if (!bound || ::listen(impl.listenFd, 8) != 0 || ::pipe2(impl.stopPipe, O_CLOEXEC) != 0)
    return nullptr;
  // Started last, when the descriptors and receiver it uses are set. The reference stays valid
  // when the returned pointer is moved, as Impl has its own heap allocation.
  impl.thread = std::thread([&impl] { impl.Run(); });
  return channel;
}

bool InstanceChannel::Send(const std::string& path, std::uint32_t tag,
                           const std::vector<unsigned char>& data) {
  if (data.size() > kInstanceMessageLimit) return false;
  const int fd = ConnectTo(path);
  if (fd < 0) return false;
  std::vector<unsigned char> message;
  WriteLE32(message, tag);
  WriteLE32(message, static_cast<std::uint32_t>(data.size()));
  message.insert(message.end(), data.begin(), data.end());
  unsigned char ack = 0;
  const bool ok = WriteAll(fd, message.data(), message.size()) && ReadAll(fd, &ack, 1) && ack == 1;
  ::close(fd);
  return ok;
}

InstanceChannel::~InstanceChannel() {
  if (!impl_) return;
  if (impl_->thread.joinable()) {
    const char stop = 1;
    [[maybe_unused]] ssize_t n = ::write(impl_->stopPipe[1], &stop, 1);
    // The descriptors are closed only after the join, since the thread still polls them. A
    // receiver call in progress is waited for, so the receiver must not destroy the channel
    // itself.
    impl_->thread.join();
  }
  if (impl_->listenFd >= 0) {
    ::close(impl_->listenFd);
    ::unlink(impl_->path.c_str());
  }
  for (int fd : impl_->stopPipe)
    if (fd >= 0) ::close(fd);
}

}  // namespace platform
