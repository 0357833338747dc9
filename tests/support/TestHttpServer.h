#pragma once
// Starts tests/data/platform/http_test_server.py on 127.0.0.1 with an ephemeral
// port and stops it again. Header-only, shared by the test programs that make
// HTTP requests.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace testsupport {

class TestHttpServer {
public:
  // Extra arguments go to the script (for example "--tls", cert, key).
  // `scriptPath` is relative to the test data folder.
  explicit TestHttpServer(std::vector<std::string> extraArgs = {},
                          const std::string& scriptPath = "platform/http_test_server.py") {
    // Requests to the loopback server must never go through a proxy of the environment.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string script = TestDataDir() + "/" + scriptPath;
    // Debian's interpreter, as the other tests run it: a version manager's shim
    // first in PATH would add seconds to every start.
    std::vector<std::string> args = {"/usr/bin/python3", script};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
    char line[64] = {};
    if (out_ && fgets(line, sizeof line, out_)) port_ = std::atoi(line);
    // Later lines are the requests of a server started with "--record".
    if (out_) fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  }

  ~TestHttpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0; }
  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  // With "--record" among the arguments: every request answered so far, as
  // "<method> <path>", oldest first (the server writes each one before it
  // answers it).
  std::vector<std::string> Requests() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = out_ ? read(fileno(out_), buffer, sizeof buffer) : 0;
      if (n <= 0) break;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      requests_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    return requests_;
  }

private:
  pid_t pid_ = -1;
  int port_ = 0;
  FILE* out_ = nullptr;
  std::string pending_;
  std::vector<std::string> requests_;
};

// A loopback port that nothing listens on: bound to find a free number, then closed.
inline int ClosedLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(s);
  return port;
}

}  // namespace testsupport
