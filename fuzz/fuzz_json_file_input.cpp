// Fuzz target: the file input. The bytes go to a temporary file as they are
// (any encoding, marks, cut sequences) and are parsed by the fast engine in
// small blocks (the size from the first byte) and by the generated parser's
// file stream: the event logs must be identical.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/StringConvert.h"
#include "json/JSONParseCall.h"
#include "tests/support/JSONEventLog.h"

namespace {

std::u16string Log(const std::u16string& path, LJSONParseEngine engine, std::size_t block,
                   bool strict) {
  JSONEventLog log;
  LJSONParseCall call(LJSONParseCall::kFile, path);
  call.engine = engine;
  call.fileBlockBytes = block;
  call.strictNumbers = strict;
  call.Run(&log);
  return log.log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/tesloom-fuzz-file-" +
           std::to_string(getpid()) + ".json";
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);
  const std::u16string widePath = Utf8ToUtf16(path);
  const std::size_t block = 1 + data[0] % 16;
  const bool strict = (data[0] & 16) != 0;
  const bool same = Log(widePath, LJSONParseEngine::Fast, block, strict) ==
                    Log(widePath, LJSONParseEngine::Generated, 1 << 20, strict);
  std::remove(path.c_str());
  if (!same) __builtin_trap();
  return 0;
}
