// Pretty-prints and minifies a generated JSON file of about 100 MB (or a file
// given as the first argument) from its path, and runs `jq . file` and
// `jq -c . file` on the same file, each in its own child process so that the
// peak resident set size of every run is its own. Output goes to /dev/null
// as UTF-8, drained while the run goes on.
//
//   json_format_bench [file.json | "" megabytes]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"

extern char** environ;

namespace {

// Writes buffer content to a file descriptor as UTF-8, chunk by chunk (a
// chunk never splits an appended string, so it holds whole characters).
void DrainChunks(LMemChunkBuffer& buffer, int fd) {
  for (const auto& chunk : buffer.GetChunks()) {
    if (!chunk->data || chunk->used == 0) continue;
    std::u16string_view text(reinterpret_cast<const char16_t*>(chunk->data.get()), chunk->used / 2);
    std::string utf8 = Utf16ToUtf8(text);
    for (size_t done = 0; done < utf8.size();) {
      ssize_t n = write(fd, utf8.data() + done, utf8.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  buffer.Clear();
}

constexpr uint64_t kDrainBytes = 50'000'000;

// The host of a pretty-print run: once the level buffers hold more than 50 MB,
// the text finished so far (output first, then the levels outermost first)
// goes to the destination.
struct PrettyHost : LJSON_ANTLR_PrettyPrintImplCallbacks {
  LMemChunkBuffer* output = nullptr;
  int fd = -1;
  void ReportProgress(const LJSONParsePosition*) override {}
  unsigned calls = 0;
  void FlushLevels(std::vector<LJSONParseLevel>& levels) override {
    if (++calls % 4096) return;  // summing chunk lists is not free
    uint64_t held = 0;
    for (auto& level : levels) held += level.buffer.GetTotalSize();
    if (held + output->GetTotalSize() <= kDrainBytes) return;
    DrainChunks(*output, fd);
    for (auto& level : levels) DrainChunks(level.buffer, fd);
  }
};

struct MinifyHost : LJSONRemoveWhitespaceImplCallbacks {
  int fd = -1;
  void OnOutputGrown(std::vector<LJSONParseLevel>&, LMemChunkBuffer* output,
                     const LJSONParsePosition*) override {
    if (output->GetTotalSize() > kDrainBytes) DrainChunks(*output, fd);
  }
};

struct RunResult {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

// Runs `work` in a child process; its exit status, wall time and peak RSS.
RunResult InChild(const std::function<int()>& work) {
  RunResult result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.maxRssKb = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunResult RunProgram(std::vector<std::string> args) {
  return InChild([&] {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
  });
}

void Generate(const std::string& path, uint64_t targetBytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  uint64_t written = 0;
  fputs("[\n", f);
  for (uint64_t i = 0; written < targetBytes; ++i) {
    char record[1024];
    int n = snprintf(
        record, sizeof record,
        "%s  {\"id\": %llu, \"name\": \"user %llu\", \"email\": \"u%llu@example.com\", "
        "\"active\": %s, \"score\": %llu.%02llu, \"tags\": [\"red\", \"green\", \"t%llu\"],\n"
        "   \"address\": {\"street\": \"%llu Main Street\", \"city\": \"Springfield\", "
        "\"zip\": \"%05llu\", \"geo\": [%llu.1234, -%llu.5678]},\n"
        "   \"history\": [{\"ts\": %llu, \"v\": 1.25e%llu}, {\"ts\": %llu, \"v\": null}],\n"
        "   \"note\": \"caf\\u00e9 \\\"quoted\\\" line\\nbreak \\u2603 %llu\"}",
        i ? ",\n" : "", (unsigned long long)i, (unsigned long long)i, (unsigned long long)i,
        i % 3 ? "true" : "false", (unsigned long long)(i % 1000), (unsigned long long)(i % 100),
        (unsigned long long)(i % 50), (unsigned long long)(i % 9999),
        (unsigned long long)(i % 100000), (unsigned long long)(i % 90),
        (unsigned long long)(i % 180), (unsigned long long)(1700000000 + i),
        (unsigned long long)(i % 10), (unsigned long long)(1700000500 + i), (unsigned long long)i);
    fwrite(record, 1, static_cast<size_t>(n), f);
    written += static_cast<uint64_t>(n);
  }
  fputs("\n]\n", f);
  fclose(f);
}

void Report(const char* what, const RunResult& r, double megabytes) {
  printf("%-34s %8.2f s %9.1f MB/s %9.1f MB peak RSS%s\n", what, r.seconds, megabytes / r.seconds,
         r.maxRssKb / 1024.0, r.status == 0 ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool generated = false;
  if (argc > 1 && argv[1][0]) {
    path = argv[1];
  } else {
    const char* dir = getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/tesloom-bench-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return 1;
    close(fd);
    uint64_t megabytes = argc > 2 ? strtoull(argv[2], nullptr, 10) : 100;
    Generate(path, megabytes * 1000 * 1000);
    generated = true;
  }
  struct stat st {};
  stat(path.c_str(), &st);
  const double megabytes = static_cast<double>(st.st_size) / 1e6;
  printf("input: %s, %.1f MB\n", path.c_str(), megabytes);
  const std::u16string path16 = Utf8ToUtf16(path);

  auto pretty = InChild([&] {
    int fd = open("/dev/null", O_WRONLY);
    LMemChunkBuffer output;
    PrettyHost host;
    host.output = &output;
    host.fd = fd;
    bool ok = PrettyPrintJSON(u"", path16, &output, 0, 2, &host);
    DrainChunks(output, fd);
    return ok ? 0 : 1;
  });
  auto minify = InChild([&] {
    int fd = open("/dev/null", O_WRONLY);
    LMemChunkBuffer output;
    MinifyHost host;
    host.fd = fd;
    bool ok = RemoveJSONWhitespace(u"", path16, &output, &host);
    DrainChunks(output, fd);
    return ok ? 0 : 1;
  });
  auto jqPretty = RunProgram({"jq", ".", path});
  auto jqCompact = RunProgram({"jq", "-c", ".", path});

  Report("PrettyPrintJSON (file, indent 2)", pretty, megabytes);
  Report("jq . file > /dev/null", jqPretty, megabytes);
  Report("RemoveJSONWhitespace (file)", minify, megabytes);
  Report("jq -c . file > /dev/null", jqCompact, megabytes);
  if (generated) unlink(path.c_str());
  return pretty.status == 0 && minify.status == 0 ? 0 : 1;
}
