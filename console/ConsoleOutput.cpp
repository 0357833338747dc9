#include "console/ConsoleOutput.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"

namespace {

// Control characters other than line ends and tabs would reach the terminal
// as commands (ESC starts a control sequence, BEL rings): a text taken from a
// document could rewrite the screen or the window title. They are shown as
// JSON-style escapes instead.
bool IsShownEscaped(char16_t c) {
  return (c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

void Put(std::FILE* stream, std::u16string_view text, bool lineEnd) {
  std::string bytes;
  AppendOutBytes(text, lineEnd, bytes);
  // Anything already waiting on standard output comes first.
  if (stream != stdout) std::fflush(stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::u16string EscapeControlCharacters(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (const char16_t c : text) {
    if (!IsShownEscaped(c)) {
      shown.push_back(c);
      continue;
    }
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    shown += u"\\u00";
    shown.push_back(kHex[(c >> 4) & 0xF]);
    shown.push_back(kHex[c & 0xF]);
  }
  return shown;
}

void AppendOutBytes(std::u16string_view text, bool lineEnd, std::string& out) {
  // Printable ASCII, line ends and tabs are written as they are, as the
  // conversions below would write them.
  const auto plain = [](char16_t c) { return (c >= 0x20 && c < 0x7F) || c == u'\n' || c == u'\t'; };
  if (std::all_of(text.begin(), text.end(), plain)) {
    out.append(text.begin(), text.end());
  } else {
    // File names keep bytes that are not UTF-8: they are shown as "\xHH".
    out += Utf16ToUtf8(ShownFileName(EscapeControlCharacters(text)));
  }
  if (lineEnd) out.push_back('\n');
}

void WriteOutBytes(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void PrintOut(std::u16string_view text) {
  Put(stdout, text, true);
}
void WriteOut(std::u16string_view text) {
  Put(stdout, text, false);
}
void PrintErr(std::u16string_view text) {
  Put(stderr, text, true);
}
