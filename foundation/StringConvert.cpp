#include "foundation/StringConvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/ShownBytes.h"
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

// Decodes `utf8` into `w`, which has room for one unit a byte; returns the
// end of what was written. Each ill-formed sequence gives one U+FFFD per
// byte skipped and clears `ok`. The result at a place depends only on the
// bytes from there, so texts decoded in parts that end at ASCII bytes or
// between sequences give the same units as whole.
char16_t* DecodeUtf8Into(std::string_view utf8, char16_t* w, bool& ok) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    // Documents are mostly ASCII: sixteen bytes at a time while none has its
    // top bit, each widened to a code unit.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(bytes) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(bytes, zero));
      w += 16;
      i += 16;
    }
#endif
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
  return w;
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
  bool ok = true;
  char16_t* const end = DecodeUtf8Into(utf8, out.data(), ok);
  out.resize(static_cast<std::size_t>(end - out.data()));
  if (valid) *valid = ok;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* valid) {
  std::string out;
  AppendUtf16AsUtf8(utf16, out, valid);
  return out;
}

namespace {

// Units converted at a time: room for the longest form of a whole long text
// would be three times its size, zeroed (a page fault for every 4 KB of it)
// and then mostly cut off again.
constexpr std::size_t kUtf8BlockUnits = std::size_t{1} << 16;

// AppendUtf16AsUtf8 of one block; `ok` turns false at a lone surrogate.
void AppendUtf16BlockAsUtf8(std::u16string_view utf16, std::string& out, bool& ok) {
  // Written through a pointer into room for the longest form (three bytes a
  // unit), then cut to size: no growth checks per character.
  const std::size_t first = out.size();
  out.resize(first + utf16.size() * 3);
  char* w = out.data() + first;
  const std::size_t n = utf16.size();
  const char16_t* units = utf16.data();
  for (std::size_t i = 0; i < n; ++i) {
#if defined(__SSE2__)
    // Sixteen ASCII units at once where they come in a long run, each
    // narrowed to its byte.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
      const __m128i beyond = _mm_and_si128(_mm_or_si128(a, b), high);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(a, b));
      w += 16;
      i += 16;
    }
#endif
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
}

}  // namespace

void AppendUtf16AsUtf8(std::u16string_view utf16, std::string& out, bool* valid) {
  bool ok = true;
  if (utf16.size() > kUtf8BlockUnits) {
    // Room for a text of ASCII, and for the longest form of the last block.
    const std::size_t first = out.size();
    out.reserve(first + utf16.size() + 2 * kUtf8BlockUnits);
    // Filled right after: mapped at once where it is large.
    platform::PrepareLargeBuffer(out.data() + first, out.capacity() - first);
    while (!utf16.empty()) {
      std::size_t take = std::min(utf16.size(), kUtf8BlockUnits);
      // A pair of surrogates stays in one block.
      if (take < utf16.size() && utf16[take - 1] >= 0xD800 && utf16[take - 1] <= 0xDBFF) --take;
      AppendUtf16BlockAsUtf8(utf16.substr(0, take), out, ok);
      utf16.remove_prefix(take);
    }
  } else {
    AppendUtf16BlockAsUtf8(utf16, out, ok);
  }
  if (valid) *valid = ok;
}

void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& text) {
  const std::size_t first = text.size();
  text.resize(first + utf8.size());
  bool ok = true;
  char16_t* const end = DecodeUtf8Into(utf8, text.data() + first, ok);
  text.resize(static_cast<std::size_t>(end - text.data()));
}

bool IsWellFormedUtf8(std::string_view utf8) {
  return FindIllFormedUtf8(utf8) == std::string_view::npos;
}

std::u16string Utf8ToUtf16Escaped(std::string_view bytes) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  for (std::size_t bad = FindIllFormedUtf8(bytes); bad != std::string_view::npos;
       bad = FindIllFormedUtf8(bytes)) {
    AppendUtf8AsUtf16(bytes.substr(0, bad), text);
    const auto byte = static_cast<unsigned char>(bytes[bad]);
    text += u"\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
    bytes.remove_prefix(bad + 1);
  }
  AppendUtf8AsUtf16(bytes, text);
  return text;
}

namespace {

constexpr char16_t kRawByteBase = 0xDC00;

// Whether `text[i]` is a lone surrogate standing for a byte of a name.
bool IsRawByteAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  if (unit < 0xDC80 || unit > 0xDCFF) return false;
  return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
}

}  // namespace

std::u16string FileNameToText(std::string_view bytes) {
  std::u16string text;
  for (std::size_t bad = FindIllFormedUtf8(bytes); bad != std::string_view::npos;
       bad = FindIllFormedUtf8(bytes)) {
    AppendUtf8AsUtf16(bytes.substr(0, bad), text);
    text += static_cast<char16_t>(kRawByteBase + static_cast<unsigned char>(bytes[bad]));
    bytes.remove_prefix(bad + 1);
  }
  AppendUtf8AsUtf16(bytes, text);
  return text;
}

std::string FileNameToBytes(std::u16string_view text) {
  std::string bytes;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsRawByteAt(text, i)) continue;
    AppendUtf16AsUtf8(text.substr(start, i - start), bytes);
    bytes += static_cast<char>(text[i] - kRawByteBase);
    start = i + 1;
  }
  AppendUtf16AsUtf8(text.substr(start), bytes);
  return bytes;
}

std::u16string ShownFileName(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsRawByteAt(text, i)) {
      shown += text[i];
      continue;
    }
    const char16_t byte = text[i] - kRawByteBase;
    shown += u"\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  }
  return shown;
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
