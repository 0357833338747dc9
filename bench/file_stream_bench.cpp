// Parses a generated JSON file from disk through the file input stream with a
// sink that does nothing, and reports the throughput and the peak memory.
//
//   file_stream_bench [size in MB (default 2048)] [file to write and parse] [generated]
//
// With "generated" the generated parser and its file stream run instead of the
// fast engine.
//
// The file is written piece by piece (never held in memory) and removed at the
// end unless a path was given. Peak RSS is the process's maximum resident set
// (getrusage), measured once after generating and once after parsing.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchSupport.h"
#include "foundation/StringConvert.h"
#include "json/JSONParseCall.h"

namespace {

// An array of records with names, numbers, booleans, nulls, nested arrays,
// escapes and non-ASCII text, about `bytes` long.
bool Generate(const std::string& path, unsigned long long bytes) {
  return WriteRecordArray(path, bytes, [](unsigned long long i, std::string& text) {
    text +=
        "\"id\": " + std::to_string(i) + ", \"name\": \"record \\\"" + std::to_string(i) +
        "\\\" caf\xC3\xA9 \xE4\xB8\xAD\", \"price\": " + std::to_string(i % 1000) + "." +
        std::to_string(i % 97) + "e-2, \"active\": " + (i % 3 ? "true" : "false") +
        ", \"note\": null, \"tags\": [\"alpha\", \"beta\", \"gamma\"], \"nested\": {\"a\": [1, 2, "
        "3], \"b\": {\"c\": \"deep\"}}}";
  });
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2048;
  const bool keep = argc > 2 && std::string(argv[2]) != "-";
  const bool generated = argc > 3 && std::string(argv[3]) == "generated";
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = keep ? argv[2]
                                : std::string(tmp && *tmp ? tmp : "/tmp") + "/tesloom-bench-" +
                                      std::to_string(getpid()) + ".json";
  std::printf("generating %llu MB in %s\n", megabytes, path.c_str());
  if (!Generate(path, megabytes * 1024 * 1024)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  std::fseek(probe, 0, SEEK_END);
  const double size = static_cast<double>(std::ftell(probe));
  std::fclose(probe);
  const long rssBefore = PeakRssKilobytes();

  const std::u16string widePath = Utf8ToUtf16(path);
  BenchNullSink sink;
  const auto start = std::chrono::steady_clock::now();
  LJSONParseCall call(LJSONParseCall::kFile, widePath);
  call.engine = generated ? LJSONParseEngine::Generated : LJSONParseEngine::Fast;
  if (!call.Run(&sink)) {
    std::fprintf(stderr, "cannot set up the parse\n");
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long rssAfter = PeakRssKilobytes();
  if (!keep) std::remove(path.c_str());

  std::printf("file        %.0f MB\n", size / 1048576.0);
  std::printf("events      %llu (errors %llu)\n", (unsigned long long)sink.events,
              (unsigned long long)sink.errors);
  std::printf("time        %.2f s\n", seconds);
  std::printf("throughput  %.1f MB/s\n", size / 1048576.0 / seconds);
  std::printf("peak RSS    %.1f MB (%.1f MB before parsing)\n", rssAfter / 1024.0,
              rssBefore / 1024.0);
  return sink.errors == 0 ? 0 : 2;
}
