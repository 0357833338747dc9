/*
 * Converts texts between bytes and UTF-16 by way of a fixed table of encodings, and finds where a
 * decoding lost something. DecodeTextBytes has DetectByteOrderMark judge the mark and the unit
 * width, then copies UTF-16, hands UTF-8 to Utf8ToUtf16 and the other code pages to iconv.
 * FindUndecodedByte takes the same bytes with the text that came out and repeats the detection, so
 * it needs the same hint and the encoding DecodeTextBytes settled on. EncodeText goes the other
 * way, and EncodeTextByName does so for a name given to iconv directly. No state is kept between
 * calls.
 */
#include "foundation/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "foundation/EditableText.h"
#include "foundation/NamedEncoding.h"
#include "foundation/StringConvert.h"

namespace {

// One row of the table. The row's position is the encoding number, so moving a row or inserting
// one before others changes the numbers of those encodings.
struct EncodingInfo {
  int codePage;
  const char16_t* name;
  const char16_t* displayName;
  const char* iconvName;  // the name glibc's iconv knows the code page by
};

// Indexed by encoding number.
constexpr EncodingInfo kEncodings[] = {
    {65001, u"UTF-8", u"UTF-8", "UTF-8"},
    {1200, u"UTF-16", u"UTF-16", "UTF-16LE"},
    {932, u"Shift-Jis", u"Shift-Jis", "CP932"},
    {950, u"Big5", u"Big5", "CP950"},
    {1250, u"Windows-1250", u"Windows-1250 Central European", "CP1250"},
    {1251, u"Windows-1251", u"Windows-1251 Cyrillic", "CP1251"},
    {1252, u"Windows-1252", u"Windows-1252 Western European", "CP1252"},
    {1253, u"Windows-1253", u"Windows-1253 Greek", "CP1253"},
    {1254, u"Windows-1254", u"Windows-1254 Turkish", "CP1254"},
    {1255, u"Windows-1255", u"Windows-1255 Hebrew", "CP1255"},
    {1256, u"Windows-1256", u"Windows-1256 Arabic", "CP1256"},
    {1257, u"Windows-1257", u"Windows-1257 Baltic", "CP1257"},
    {1258, u"Windows-1258", u"Windows-1258 Vietnamese", "CP1258"},
    {28591, u"ISO-8859-1", u"ISO-8859-1 Western European", "ISO-8859-1"},
    {28592, u"ISO-8859-2", u"ISO-8859-2 Central European", "ISO-8859-2"},
    {28593, u"ISO-8859-3", u"ISO-8859-3 Latin 3", "ISO-8859-3"},
    {28594, u"ISO-8859-4", u"ISO-8859-4 Baltic", "ISO-8859-4"},
    {28595, u"ISO-8859-5", u"ISO-8859-5 Cyrillic", "ISO-8859-5"},
    {28596, u"ISO-8859-6", u"ISO-8859-6 Arabic", "ISO-8859-6"},
    {28597, u"ISO-8859-7", u"ISO-8859-7 Greek", "ISO-8859-7"},
    {28598, u"ISO-8859-8", u"ISO-8859-8 Hebrew", "ISO-8859-8"},
    {28599, u"ISO-8859-9", u"ISO-8859-9 Turkish", "ISO-8859-9"},
    {20127, u"ASCII", u"ASCII US", "ASCII"},
};
constexpr int kEncodingCount = static_cast<int>(sizeof kEncodings / sizeof kEncodings[0]);
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageUtf16 = 1200;
constexpr std::uint64_t kMaxDecodedBytes = 2147483647;
constexpr char16_t kReplacement = 0xFFFD;

// Null for a number outside the table; the callers turn that into 0, an empty text or false.
const EncodingInfo* Find(TextEncoding encoding) {
  return encoding >= 0 && encoding < kEncodingCount ? &kEncodings[encoding] : nullptr;
}

// Folds only A to Z, which is enough because the names compared with are ASCII.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// One iconv conversion descriptor, closed when it goes out of scope.
class IconvHandle {
public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  // iconv_open reports failure as -1 cast to iconv_t, not as null, so this is asked before get()
  // is used.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

private:
  iconv_t cd_;
};

// Converts code-page bytes to UTF-16. Bytes that are not valid in the code page
// become U+FFFD, one per byte; an incomplete sequence at the end becomes one.
std::u16string DecodeCodePage(const char* iconvName, const unsigned char* bytes,
                              std::size_t count) {
  std::u16string text;
  // The byte order is part of the name because glibc puts a byte order mark in front of its output
  // for plain "UTF-16". A name iconv does not know gives an empty text.
  IconvHandle cd("UTF-16LE", iconvName);
  if (!cd.ok()) return text;
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  std::size_t inLeft = count;
  char16_t buffer[4096];
  bool flushing = false;
  // iconv moves `in` and `inLeft` past what it has converted, so each round goes on where the last
  // one ended. The loop is left only after a flushing call has succeeded.
  for (;;) {
    char* out = reinterpret_cast<char*>(buffer);
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = flushing ? iconv(cd.get(), nullptr, nullptr, &out, &outLeft)
                                    : iconv(cd.get(), &in, &inLeft, &out, &outLeft);
    // Saved at once, since the append below may allocate and change errno. It has a meaning only
    // when `rc` is -1.
    const int error = errno;
    // Output made before an error is kept, so that the replacement character lands behind it, in
    // its right place.
    text.append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
    if (rc != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;  // emit what a stateful code page still holds back
      continue;
    }
    // The buffer was full, which is no fault of the text: it has been emptied above and the next
    // round continues.
    if (error == E2BIG) continue;
    text.push_back(kReplacement);
    if (error != EILSEQ || inLeft == 0) {
      // EINVAL: the text ends inside a sequence.
      inLeft = 0;
      flushing = true;
      continue;
    }
    // Only one byte is skipped, so the byte after a bad one is tried again as the start of a
    // character.
    ++in;
    --inLeft;
  }
  return text;
}

}  // namespace

int EncodingToCodePage(TextEncoding encoding) {
  const EncodingInfo* info = Find(encoding);
  return info ? info->codePage : 0;
}

// The code pages in the table differ from each other, so this undoes EncodingToCodePage for each
// number of the table.
TextEncoding CodePageToEncoding(int codePage) {
  for (int i = 0; i < kEncodingCount; ++i) {
    if (kEncodings[i].codePage == codePage) return i;
  }
  return kEncodingNotSet;
}

std::u16string EncodingToName(TextEncoding encoding) {
  const EncodingInfo* info = Find(encoding);
  return info ? info->name : u"";
}

std::u16string EncodingToDisplayName(TextEncoding encoding) {
  const EncodingInfo* info = Find(encoding);
  return info ? info->displayName : u"";
}

// Compares with the table's names first, then with three underscore spellings: "utf_8" gives
// kEncodingUtf8. The iconv names are not looked at, so "CP1252" gives kEncodingNotSet.
TextEncoding EncodingNameToEncoding(std::u16string_view name) {
  if (name.empty()) return kEncodingNotSet;
  for (int i = 0; i < kEncodingCount; ++i) {
    if (EqualsIgnoringCase(name, kEncodings[i].name)) return i;
  }
  if (EqualsIgnoringCase(name, u"UTF_8")) return kEncodingUtf8;
  if (EqualsIgnoringCase(name, u"UTF_16")) return kEncodingUtf16;
  if (EqualsIgnoringCase(name, u"Shift_Jis")) return kEncodingShiftJis;
  return kEncodingNotSet;
}

// Without a mark the width is judged from a zero among the first two bytes: 41 00 42 00 is 16-bit
// little-endian, 00 41 00 42 is 16-bit big-endian, and 41 42 43 is 8-bit.
int DetectByteOrderMark(const unsigned char* p, std::uint64_t n, int kindHint) {
  // A null pointer counts as no bytes, which gives the plain 8-bit kind.
  if (!p) n = 0;
  bool sixteenBit = false;
  bool littleEndian = false;
  if (n == 2) {
    sixteenBit = littleEndian = (p[0] == 0 || p[1] == 0);
  } else if (n > 2) {
    if (p[0] == 0xFE && p[1] == 0xFF) return kTextKind16Bit | kTextKindMark;
    if (p[0] == 0xFF && p[1] == 0xFE) return kTextKind16Bit | kTextKindLittleEndian | kTextKindMark;
    if (p[0] == 0 && p[1] != 0) {
      sixteenBit = true;
    } else if (p[0] != 0 && p[1] == 0) {
      sixteenBit = littleEndian = true;
    } else if (n >= 4 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
      return kTextKind8Bit | kTextKindMark;
    }
  }
  int kind =
      sixteenBit ? kTextKind16Bit | (littleEndian ? kTextKindLittleEndian : 0) : kTextKind8Bit;
  // Texts with a mark have returned above, so a result holds the mark flag or the declaration
  // flag, but not both.
  if (kindHint == kTextKindHintNoDeclaration) return kind;

  static const unsigned char kBigEndian[] = {0x00, 0x3C, 0x00, 0x3F};
  static const unsigned char kLittleEndian[] = {0x3C, 0x00, 0x3F, 0x00};
  static const unsigned char kEightBit[] = {0x3C, 0x3F};
  const unsigned char* pattern = !sixteenBit    ? kEightBit
                                 : littleEndian ? kLittleEndian
                                                : kBigEndian;
  const std::uint64_t length = sixteenBit ? 4 : 2;
  // The length is tested first because memcmp reads all of the pattern; a shorter text just has no
  // declaration.
  if (n >= length && std::memcmp(p, pattern, length) == 0) kind |= kTextKindDeclaration;
  return kind;
}

// `encoding` goes in and out: kEncodingNotSet is replaced by UTF-16 or UTF-8 as detected, while
// another value is kept and wins over the detected width. A mark is stepped over in either case:
// EF BB BF 41 42 43 read as Windows-1252 gives "ABC" with `hadMark` true.
bool DecodeTextBytes(const unsigned char* p, std::uint64_t n, int kindHint, TextEncoding& encoding,
                     bool& hadMark, bool& notLittleEndian, std::u16string& text) {
  // Tested before anything is written, so a refused call leaves the caller's variables as they
  // were.
  if (n > kMaxDecodedBytes) return false;
  if (!p) n = 0;
  text.clear();
  hadMark = false;
  const int kind = DetectByteOrderMark(p, n, kindHint);
  const bool sixteenBit = (kind & kTextKind16Bit) != 0;
  if (kind & kTextKindMark) {
    hadMark = true;
    const std::uint64_t markLength = sixteenBit ? 2 : 3;
    p += markLength;
    // Cannot wrap below zero: a mark is only reported for a text longer than the mark.
    n -= markLength;
  }
  // Also true for 8-bit text, which has no little-endian flag; the swap below therefore asks for
  // `sixteenBit` as well.
  notLittleEndian = (kind & kTextKindLittleEndian) == 0;

  int codePage;
  if (encoding == kEncodingNotSet) {
    codePage = sixteenBit ? kCodePageUtf16 : kCodePageUtf8;
    encoding = sixteenBit ? kEncodingUtf16 : kEncodingUtf8;
  } else {
    codePage = EncodingToCodePage(encoding);
    // A number outside the table stands for the system's own 8-bit encoding,
    // which is UTF-8 here; decoding it as such loses nothing.
    if (codePage == 0) codePage = kCodePageUtf8;
  }

  if (codePage == kCodePageUtf16) {
    // The division drops an odd last byte: 5 bytes give 2 units. FindUndecodedByte reports such a
    // byte.
    const std::size_t units = static_cast<std::size_t>(n / 2);
    text.resize(units);
    if (units > 0) std::memcpy(text.data(), p, units * 2);
    // Big-endian text (by its mark or its first bytes) is put into our byte order.
    if (sixteenBit && notLittleEndian) {
      // 0x4100 becomes 0x0041. The shift is done in int, and the cast cuts off what it moved above
      // 16 bits.
      for (char16_t& unit : text) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
    }
    return true;
  }
  if (n == 0) return true;

  // The text ends at its first zero character; in every code page of the table
  // a zero byte is the zero character and never part of a longer sequence.
  const void* zero = std::memchr(p, 0, static_cast<std::size_t>(n));
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - p)
           : static_cast<std::size_t>(n);
  if (codePage == kCodePageUtf8) {
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(p), length));
  } else {
    // The code page came from the table here, so the lookup finds a row and the index is in range.
    text = DecodeCodePage(kEncodings[CodePageToEncoding(codePage)].iconvName, p, length);
  }
  return true;
}

namespace {

// The length of the valid UTF-8 sequence at `p` (at most `n` bytes), 0 when
// none starts there.
std::size_t ValidUtf8SequenceLength(const unsigned char* p, std::uint64_t n) {
  // Accepts the same sequences as the decoder behind Utf8ToUtf16, so the first byte refused here
  // is the first one that became U+FFFD in the text.
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 could only start overlong forms, and bytes from F5 on only values above U+10FFFF.
  // These, and continuation bytes in first place, end in the last branch.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // `n` is tested before the second byte is read. A sequence cut off by the end is invalid from
  // its first byte: E2 82 without a third byte gives 0.
  if (n < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

// `offset` counts from `p` with the mark included: EF BB BF 41 FF as UTF-8 gives 4. It is set only
// when the result is true. `zeroByte` tells a zero character, where the text was ended, from a
// byte that could not be decoded.
bool FindUndecodedByte(const unsigned char* p, std::uint64_t n, int kindHint, TextEncoding encoding,
                       std::u16string_view text, std::uint64_t& offset, bool& zeroByte) {
  zeroByte = false;
  if (!p || n == 0) return false;
  // The mark and the byte order as DecodeTextBytes found them.
  const int kind = DetectByteOrderMark(p, n, kindHint);
  const bool sixteenBit = (kind & kTextKind16Bit) != 0;
  const std::uint64_t start = (kind & kTextKindMark) ? (sixteenBit ? 2 : 3) : 0;
  int codePage = EncodingToCodePage(encoding);
  if (codePage == 0) codePage = kCodePageUtf8;

  if (codePage == kCodePageUtf16) {
    // Bytes are swapped under the same condition as in DecodeTextBytes, so both see the same
    // units.
    const bool bigEndian = sixteenBit && (kind & kTextKindLittleEndian) == 0;
    auto unit = [&](std::uint64_t at) {
      return bigEndian ? static_cast<char16_t>(p[at] << 8 | p[at + 1])
                       : static_cast<char16_t>(p[at + 1] << 8 | p[at]);
    };
    std::uint64_t at = start;
    for (; at + 1 < n; at += 2) {
      const char16_t u = unit(at);
      // `at + 3 < n` makes sure that the second unit is there in full. A proper pair is passed by
      // 2 bytes here and 2 in the loop head.
      if (u >= 0xD800 && u <= 0xDBFF && at + 3 < n) {
        const char16_t next = unit(at + 2);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          at += 2;
          continue;
        }
      }
      // A surrogate without its partner was copied into the text unchanged, so only this test
      // shows it.
      if (u >= 0xD800 && u <= 0xDFFF) {
        offset = at;
        return true;
      }
    }
    if (at < n) {
      offset = at;  // an odd byte at the end
      return true;
    }
    return false;
  }

  // For code pages other than UTF-8 and ASCII this loop looks for zero bytes only; their unmapped
  // bytes are found through the text afterwards.
  for (std::uint64_t at = start; at < n; ++at) {
    if (p[at] == 0) {
      offset = at;
      zeroByte = true;
      return true;
    }
    if (codePage == kCodePageUtf8) {
      const std::size_t length = ValidUtf8SequenceLength(p + at, n - at);
      if (length == 0) {
        offset = at;
        return true;
      }
      // The loop head adds the last step: for the euro sign, E2 82 AC, `at` moves by 2 here and by
      // 1 there.
      at += length - 1;
    } else if (encoding == kEncodingAscii && p[at] > 0x7F) {
      offset = at;
      return true;
    }
  }
  if (codePage == kCodePageUtf8 || encoding == kEncodingAscii) return false;
  // A code page marks a byte it does not map with U+FFFD, which none of them
  // holds itself: the bytes before it are those of the text before it.
  const std::size_t bad = text.find(u'\uFFFD');
  if (bad == std::u16string_view::npos) return false;
  // The text before the first U+FFFD is encoded again just to count its bytes. In Shift-Jis, one
  // ASCII letter and one two-byte character before the bad byte give 3, to which the length of a
  // mark is added.
  std::string before;
  EncodeText(text.substr(0, bad), encoding, before);
  offset = start + before.size();
  return true;
}

// The literals hold no zero byte, so the views get their full length, and they last as long as the
// program. Encodings other than these two have no mark.
std::string_view ByteOrderMarkBytes(TextEncoding encoding) {
  if (encoding == kEncodingUtf8) return "\xEF\xBB\xBF";
  if (encoding == kEncodingUtf16) return "\xFF\xFE";
  return {};
}

// Having nothing to write is a success, so a null file is refused only when a mark is due.
bool WriteByteOrderMark(std::FILE* file, TextEncoding encoding, bool write) {
  if (!write) return true;
  const std::string_view mark = ByteOrderMarkBytes(encoding);
  if (mark.empty()) return true;
  if (!file) return false;
  return std::fwrite(mark.data(), 1, mark.size(), file) == mark.size();
}

// The counterpart of DecodeCodePage, with the same rounds and final flush, but '?' as the
// replacement: "a", U+1F600, "b" in Windows-1252 gives "a?b" and clears `lossless`. False means
// that iconv does not offer the conversion; `bytes` is then empty.
bool EncodeTextWithIconv(std::u16string_view text, const char* iconvName, std::string& bytes,
                         bool* lossless) {
  bytes.clear();
  if (lossless) *lossless = true;
  IconvHandle cd(iconvName, "UTF-16LE");
  if (!cd.ok()) return false;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  std::size_t inLeft = text.size() * sizeof(char16_t);
  char buffer[4096];
  bool flushing = false;
  for (;;) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = flushing ? iconv(cd.get(), nullptr, nullptr, &out, &outLeft)
                                    : iconv(cd.get(), &in, &inLeft, &out, &outLeft);
    const int error = errno;
    bytes.append(buffer, sizeof buffer - outLeft);
    if (rc != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (error == E2BIG) continue;
    // A character the code page cannot hold, or a lone surrogate.
    bytes.push_back('?');
    if (lossless) *lossless = false;
    // Only EILSEQ leaves a whole character to step over. A high surrogate at the very end is an
    // incomplete sequence: it gives one '?' and the conversion is finished.
    if (error != EILSEQ || inLeft < 2) {
      inLeft = 0;
      flushing = true;
      continue;
    }
    // Skip the whole character: both halves of a surrogate pair.
    char16_t unit, next;
    std::memcpy(&unit, in, sizeof unit);
    // U+1F600 is D83D DE00 and is skipped as 4 bytes. After a skip of 2, the second half would be
    // met alone and add another '?'.
    std::size_t skip = 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) {
      std::memcpy(&next, in + 2, sizeof next);
      if (next >= 0xDC00 && next <= 0xDFFF) skip = 4;
    }
    in += skip;
    inLeft -= skip;
  }
  return true;
}

bool EncodeTextByName(std::u16string_view text, std::u16string_view name, std::string& bytes,
                      bool* lossless) {
  bytes.clear();
  if (name.empty()) return false;
  for (char16_t c : name) {
    // Encoding names are ASCII letters, digits and a few marks; anything
    // else is no name iconv knows.
    const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                         (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.' ||
                         c == u':';
    // The slash is refused too, so glibc suffixes such as "//TRANSLIT" or "//IGNORE", which change
    // how unmappable characters are treated, cannot be part of a name.
    if (!allowed) return false;
  }
  return EncodeTextWithIconv(text, Utf16ToUtf8(name).c_str(), bytes, lossless);
}

bool EncodeText(std::u16string_view text, TextEncoding encoding, std::string& bytes,
                bool* lossless) {
  bytes.clear();
  if (lossless) *lossless = true;
  const EncodingInfo* info = Find(encoding);
  if (!info) return false;
  if (encoding == kEncodingUtf16) {
    // The units are copied as they lie in memory, without a mark. Lone surrogates are copied too,
    // so `lossless` stays true.
    bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    return true;
  }
  if (encoding == kEncodingUtf8) {
    bool valid = true;
    bytes = Utf16ToUtf8(text, &valid);
    // A lone surrogate has become U+FFFD here, not the '?' of the iconv path.
    if (lossless) *lossless = valid;
    return true;
  }
  return EncodeTextWithIconv(text, info->iconvName, bytes, lossless);
}
