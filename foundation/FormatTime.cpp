#include "foundation/FormatTime.h"

#include <ctime>
#include <limits>
#include <utility>

#include "foundation/StringConvert.h"

namespace {
// Longest result, in characters, that a formatted time may have.
constexpr size_t kMaxFormattedLength = 127;
}  // namespace

std::u16string& FormatTime(std::int64_t time, std::u16string& out, const char16_t* format) {
  out.clear();
  if (!format || !*format) return out;
  if (time < std::numeric_limits<std::time_t>::min() ||
      time > std::numeric_limits<std::time_t>::max()) {
    return out;
  }
  std::time_t value = static_cast<std::time_t>(time);
  std::tm parts{};
  if (!localtime_r(&value, &parts)) return out;
  // UTF-8 takes up to 3 bytes for each UTF-16 code unit of the result.
  char buffer[kMaxFormattedLength * 3 + 1];
  std::string utf8Format = Utf16ToUtf8(format);
  size_t written = std::strftime(buffer, sizeof buffer, utf8Format.c_str(), &parts);
  if (written == 0) return out;
  std::u16string text = Utf8ToUtf16(std::string_view(buffer, written));
  if (text.size() <= kMaxFormattedLength) out = std::move(text);
  return out;
}
