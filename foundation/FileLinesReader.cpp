// Fetching the bytes of chosen lines of a file, for the source lines shown
// beside validation results.

#include <algorithm>
#include <cstdio>

#include "foundation/LLargeTextFile.h"
#include "foundation/StringConvert.h"

void ReadFileLinesByNumber(LFileLinesReader& reader, std::u16string_view path,
                           std::vector<std::uint32_t> numbers,
                           std::map<std::uint32_t, std::string>& lines) {
  if (numbers.empty()) return;
  std::FILE* file = std::fopen(Utf16ToUtf8(path).c_str(), "rb");
  if (!file) return;
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  reader.readBuffer.resize(reader.readSize == 0 ? 32768 : reader.readSize);
  reader.lineBuffer.clear();
  std::size_t next = 0;
  std::uint32_t line = 1;
  while (next < numbers.size() && numbers[next] < line) ++next;

  // After a line-end byte: the byte that may complete a pair (0 once decided).
  // Zero bytes right after a line end are skipped, so that the high bytes of
  // 16-bit text do not start the next line.
  unsigned char lineEnd = 0;
  bool afterLineEnd = false;
  while (next < numbers.size()) {
    const std::size_t n = std::fread(reader.readBuffer.data(), 1, reader.readBuffer.size(), file);
    for (std::size_t i = 0; i < n && next < numbers.size(); ++i) {
      const unsigned char b = reader.readBuffer[i];
      if (afterLineEnd) {
        if (b == 0) continue;
        if ((b == '\r' || b == '\n') && lineEnd != 0 && b != lineEnd) {
          lineEnd = 0;  // the second half of a CR LF or LF CR pair
          continue;
        }
        afterLineEnd = false;
      }
      if (b == '\r' || b == '\n') {
        if (numbers[next] == line) {
          lines.emplace(line, reader.lineBuffer);
          ++next;
        }
        reader.lineBuffer.clear();
        ++line;
        while (next < numbers.size() && numbers[next] < line) ++next;
        lineEnd = b;
        afterLineEnd = true;
        continue;
      }
      if (numbers[next] == line && reader.lineBuffer.size() < kMaxCollectedLineBytes)
        reader.lineBuffer.push_back(static_cast<char>(b));
    }
    if (n < reader.readBuffer.size()) break;
  }
  std::fclose(file);
}
