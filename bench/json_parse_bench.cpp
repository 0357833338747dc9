// Parse speed and memory of the JSON parser.
//
//   json_parse_bench generate FILE MEGABYTES   writes a realistic JSON document
//   json_parse_bench null FILE [generated]     parses it with a sink that does nothing
//   json_parse_bench tree FILE [generated]     parses it into a node tree
//   json_parse_bench file FILE [generated]     parses it from the file, block by block
//
// With "generated" the generated parser runs instead of the fast engine.
//
// Each parse reports MB/s (of the UTF-8 file) and the peak resident memory of
// the process, so run one parse per process. bench/run_json_bench.sh runs all
// of them next to Python's json module on the same file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "foundation/StringConvert.h"
#include "json/JSONFileText.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseCall.h"

namespace {

// One record of the generated document: nested objects and arrays, strings
// with escapes and non-ASCII text, integers, doubles, literals, indentation.
void AppendRecord(std::string& out, std::mt19937_64& rng, uint64_t id) {
  static const char* const kWords[] = {"alpha",
                                       "beta",
                                       "gamma",
                                       "delta",
                                       "caf\xC3\xA9",
                                       "\xE6\x97\xA5\xE6\x9C\xAC",
                                       "tab\\there",
                                       "quote \\\"x\\\"",
                                       "path\\/to\\/file",
                                       "line\\nbreak",
                                       "\\u00e9t\\u00e9"};
  auto word = [&] { return kWords[rng() % (sizeof kWords / sizeof *kWords)]; };
  char number[64];
  out += "    {\n      \"id\": ";
  out += std::to_string(id);
  out += ",\n      \"name\": \"";
  out += word();
  out += ' ';
  out += word();
  out += "\",\n      \"active\": ";
  out += (rng() & 1) ? "true" : "false";
  std::snprintf(number, sizeof number, ",\n      \"score\": %.6f", (rng() % 1000000) / 997.0);
  out += number;
  std::snprintf(number, sizeof number, ",\n      \"delta\": -%llue-%u",
                static_cast<unsigned long long>(rng() % 1000), static_cast<unsigned>(rng() % 20));
  out += number;
  out += ",\n      \"parent\": null,\n      \"tags\": [";
  const int tags = static_cast<int>(rng() % 5);
  for (int i = 0; i < tags; ++i) {
    out += i ? ", \"" : "\"";
    out += word();
    out += '"';
  }
  out += "],\n      \"position\": {\"x\": ";
  out += std::to_string(static_cast<int64_t>(rng() % 20000) - 10000);
  out += ", \"y\": ";
  out += std::to_string(rng() % 10000);
  out += ", \"history\": [[1, 2], [3, 4.5], []]},\n      \"note\": \"";
  for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) {
    out += word();
    out += ' ';
  }
  out += "\"\n    }";
}

int Generate(const char* path, double megabytes) {
  std::ofstream file(path, std::ios::binary);
  if (!file) return std::perror(path), 1;
  const uint64_t target = static_cast<uint64_t>(megabytes * 1e6);
  std::mt19937_64 rng(42);
  std::string block = "{\n  \"generator\": \"json_parse_bench\",\n  \"records\": [\n";
  uint64_t written = 0;
  for (uint64_t id = 0;; ++id) {
    if (id) block += ",\n";
    AppendRecord(block, rng, id);
    if (block.size() > (1 << 20)) {
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      block.clear();
    }
    if (written + block.size() >= target) break;
  }
  block += "\n  ]\n}\n";
  file.write(block.data(), static_cast<std::streamsize>(block.size()));
  return file ? 0 : 1;
}

// Reads a file into UTF-16 block by block (the parser's own file reader), so
// that the file's bytes are never held whole next to their UTF-16 form.
bool ReadUtf16(const char* path, std::u16string& text, uint64_t& bytes) {
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (!probe) return false;
  bytes = static_cast<uint64_t>(probe.tellg());
  text.reserve(bytes);
  LJSONFileTextSource source(Utf8ToUtf16(path));
  while (source.ReadMore(text)) {
  }
  return source.IsOpen();
}

long PeakRssMegabytes() {
  return PeakRssKilobytes() / 1024;
}

int Parse(const char* mode, const char* path, LJSONParseEngine engine) {
  std::u16string text;
  uint64_t bytes = 0;
  const bool fromFile = std::strcmp(mode, "file") == 0;
  if (fromFile) {
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    if (!probe) return std::perror(path), 1;
    bytes = static_cast<uint64_t>(probe.tellg());
  } else if (!ReadUtf16(path, text, bytes)) {
    return std::perror(path), 1;
  }
  const long rssBeforeParse = PeakRssMegabytes();
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  uint64_t count = 0;
  auto built = start;
  if (fromFile) {
    BenchNullSink sink;
    LJSONParseCall call(LJSONParseCall::kFile, Utf8ToUtf16(path));
    call.engine = engine;
    ok = call.Run(&sink) && sink.errors == 0;
    count = sink.events;
  } else if (std::strcmp(mode, "null") == 0) {
    BenchNullSink sink;
    LJSONParseCall call(text);
    call.engine = engine;
    ok = call.Run(&sink) && sink.errors == 0;
    count = sink.events;
  } else {
    LMemChunkBuffer unused;
    LJSON_ANTLR_InterfaceImpl sink(&unused);
    sink.buildsTree = true;
    LJSONParseCall call(text);
    call.engine = engine;
    ok = call.Run(&sink) && !sink.HasError();
    std::unique_ptr<LJSONNodeDoc> doc = sink.TakeRootDocument();
    count = doc ? doc->GetChildCount() : 0;
    // The call ends with the tree built; freeing it is timed on its own.
    built = std::chrono::steady_clock::now();
    doc.reset();
    std::printf("tree freed in %.2f s, ",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count());
  }
  if (std::strcmp(mode, "tree") != 0) built = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(built - start).count();
  std::printf(
      "%s: %.1f MB in %.2f s = %.1f MB/s, peak RSS %ld MB (%ld MB before the parse, "
      "UTF-16 text %.0f MB), %s, %llu\n",
      mode, bytes / 1e6, seconds, bytes / 1e6 / seconds, PeakRssMegabytes(), rssBeforeParse,
      text.size() * 2 / 1048576.0, ok ? "ok" : "ERRORS", static_cast<unsigned long long>(count));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
    return Generate(argv[2], std::atof(argv[3]));
  const bool generated = argc == 4 && std::strcmp(argv[3], "generated") == 0;
  if ((argc == 3 || generated) &&
      (std::strcmp(argv[1], "null") == 0 || std::strcmp(argv[1], "tree") == 0 ||
       std::strcmp(argv[1], "file") == 0))
    return Parse(argv[1], argv[2],
                 generated ? LJSONParseEngine::Generated : LJSONParseEngine::Fast);
  std::fprintf(stderr, "usage: %s generate FILE MEGABYTES | null|tree|file FILE [generated]\n",
               argv[0]);
  return 2;
}
