/*
 * Gathers one byte string from escapes and plain characters and converts it to UTF-16 at the end,
 * so that a character spread over several escapes comes out whole.
 */
#include "foundation/URIText.h"

#include "foundation/StringConvert.h"

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string PercentDecodeURIText(std::u16string_view text) {
  constexpr size_t kMaxDecoded = 4167;
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and valid: "%41" gives 4 * 16 + 1 = 65, an "A", while "%zz" or a
    // "%4" at the end stays as written.
    if (text[i] == u'%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    // Surrogate pairs are converted as a whole.
    size_t length = 1;
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      length = 2;
    bytes += Utf16ToUtf8(text.substr(i, length));
    i += length - 1;
  }
  std::u16string decoded = Utf8ToUtf16(bytes);
  if (decoded.size() > kMaxDecoded) decoded.resize(kMaxDecoded);
  return decoded;
}
