/*
 * Runs Python's web server in a child process and reads the port it chose from the first line it
 * prints. The constructor waits for that line or for end of file, so a caller checks running()
 * before it builds addresses with Url(). The destructor ends the child and reaps it.
 */
#pragma once
// Serves the files of one folder over http on 127.0.0.1 (Python's http.server
// on an ephemeral port) for as long as the object lives.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class FolderHttpServer {
public:
  explicit FolderHttpServer(const std::string& folder) {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execlp("python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
             "--directory", folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // With this copy of the write end open, the read below would not see end of file if the child
    // died without printing.
    close(fds[1]);
    // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
    if (FILE* out = fdopen(fds[0], "r")) {
      char line[256] = {};
      if (fgets(line, sizeof line, out)) {
        const std::string text = line;
        const std::size_t at = text.find(" port ");
        // Skips the six characters of " port "; atoi stops at the blank after the digits, so the
        // sample line gives 40123.
        if (at != std::string::npos) port_ = std::atoi(text.c_str() + at + 6);
      }
      fclose(out);
    }
  }
  ~FolderHttpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  FolderHttpServer(const FolderHttpServer&) = delete;
  FolderHttpServer& operator=(const FolderHttpServer&) = delete;

  bool running() const { return port_ > 0; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};
