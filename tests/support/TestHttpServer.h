#pragma once
// Starts tests/data/platform/http_test_server.py on 127.0.0.1 with an ephemeral
// port and stops it again. Header-only, shared by the test programs that make
// HTTP requests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    const std::string script = std::string(TESLOOM_TEST_DATA_DIR) + "/" + scriptPath;
    std::vector<std::string> args = {"python3", script};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[64] = {};
    if (out && fgets(line, sizeof line, out)) port_ = std::atoi(line);
    if (out) fclose(out);
  }

  ~TestHttpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0; }
  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

private:
  pid_t pid_ = -1;
  int port_ = 0;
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
