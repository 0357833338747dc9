#include "foundation/StringConvert.h"

#include <cstdint>
#include <cstring>

#include "platform/LargeBuffer.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `p`; returns its length, or 0 when ill-formed
// (then one byte is to be skipped and replaced).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t avail, char32_t& cp) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (avail < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

std::size_t CountCodePoints(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    ++count;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
  }
  return count;
}

std::u16string Utf8ToUtf16(std::string_view utf8, bool* valid) {
  // Written through a pointer into room for the longest form (one unit a
  // byte: a four-byte sequence gives two), then cut to size.
  std::u16string out;
  out.reserve(utf8.size());
  platform::PrepareLargeBuffer(out.data(), out.capacity() * sizeof(char16_t));
  out.resize(utf8.size());
  char16_t* w = out.data();
  bool ok = true;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    // Documents are mostly ASCII: eight bytes at a time while none has its top bit.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      for (std::size_t k = 0; k < 8; ++k) w[k] = p[i + k];
      w += 8;
      i += 8;
    }
    if (i == n) break;
    if (p[i] < 0x80) {
      *w++ = p[i++];
      continue;
    }
    char32_t cp;
    const std::size_t len = DecodeUtf8(p + i, n - i, cp);
    if (len == 0) {
      ok = false;
      *w++ = static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    // DecodeUtf8 gives only scalar values.
    if (cp < 0x10000) {
      *w++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i += len;
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  if (valid) *valid = ok;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* valid) {
  std::string out;
  AppendUtf16AsUtf8(utf16, out, valid);
  return out;
}

void AppendUtf16AsUtf8(std::u16string_view utf16, std::string& out, bool* valid) {
  // Written through a pointer into room for the longest form (three bytes a
  // unit), then cut to size: no growth checks per character.
  const std::size_t first = out.size();
  out.resize(first + utf16.size() * 3);
  char* w = out.data() + first;
  bool ok = true;
  const std::size_t n = utf16.size();
  const char16_t* units = utf16.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Four ASCII units at once where they come in a run.
    while (i + 4 <= n) {
      std::uint64_t four;
      std::memcpy(&four, units + i, sizeof four);
      if (four & 0xFF80FF80FF80FF80ull) break;
      w[0] = static_cast<char>(units[i]);
      w[1] = static_cast<char>(units[i + 1]);
      w[2] = static_cast<char>(units[i + 2]);
      w[3] = static_cast<char>(units[i + 3]);
      w += 4;
      i += 4;
    }
    if (i >= n) break;
    char32_t cp = units[i];
    if (cp < 0x80) {
      *w++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      ok = false;
      cp = kReplacement;
    }
    if (cp < 0x800) {
      *w++ = static_cast<char>(0xC0 | (cp >> 6));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *w++ = static_cast<char>(0xE0 | (cp >> 12));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *w++ = static_cast<char>(0xF0 | (cp >> 18));
      *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  if (valid) *valid = ok;
}

void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t count = utf8.size();
  const std::size_t first = text.size();
  text.resize(first + count);
  std::size_t used = first;
  std::size_t i = 0;
  // A UTF-8 sequence never holds an ASCII byte, so the runs between ASCII
  // runs convert on their own with the same result as the whole.
  while (i < count) {
    while (i < count && bytes[i] < 0x80) text[used++] = bytes[i++];
    if (i == count) break;
    const std::size_t from = i;
    while (i < count && bytes[i] >= 0x80) ++i;
    const std::u16string wide = Utf8ToUtf16(utf8.substr(from, i - from));
    // Each byte gives at most one code unit (a 4-byte sequence gives two), so it fits.
    std::memcpy(text.data() + used, wide.data(), wide.size() * sizeof(char16_t));
    used += wide.size();
  }
  text.resize(used);
}

bool IsWellFormedUtf8(std::string_view utf8) {
  return FindIllFormedUtf8(utf8) == std::string_view::npos;
}

std::size_t FindIllFormedUtf8(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    // Documents are mostly ASCII: eight bytes at a time while none has its top bit.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i == n) break;
    char32_t cp;
    const std::size_t len = DecodeUtf8(p + i, n - i, cp);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}
