#pragma once
// The numbered text encodings of the system, byte-order marks, detection of the
// kind of a text from its first bytes, and decoding of bytes into UTF-16.
//
// The numbers are stored in settings and documents, so they never change:
//   0 UTF-8, 1 UTF-16 (little-endian), 2 Shift-Jis, 3 Big5,
//   4..12 Windows-1250..Windows-1258, 13..21 ISO-8859-1..ISO-8859-9, 22 ASCII,
//   24 not set (nothing chosen, or a code page or name outside the table).
// Each encoding also carries its Windows code page number, which settings files
// and older configurations use to name it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using TextEncoding = int;

inline constexpr TextEncoding kEncodingUtf8 = 0;
inline constexpr TextEncoding kEncodingUtf16 = 1;
inline constexpr TextEncoding kEncodingShiftJis = 2;
inline constexpr TextEncoding kEncodingBig5 = 3;
inline constexpr TextEncoding kEncodingWindows1250 = 4;  // ... 12 Windows-1258
inline constexpr TextEncoding kEncodingIso8859_1 = 13;   // ... 21 ISO-8859-9
inline constexpr TextEncoding kEncodingAscii = 22;
inline constexpr TextEncoding kEncodingNotSet = 24;

// Bits of the text kind that DetectByteOrderMark reports.
inline constexpr int kTextKindMark = 1;          // a byte-order mark is present
inline constexpr int kTextKindLittleEndian = 2;  // 16-bit text, low byte first
inline constexpr int kTextKindDeclaration = 4;   // the text starts with "<?"
inline constexpr int kTextKind8Bit = 16;         // single-byte or UTF-8 text
inline constexpr int kTextKind16Bit = 32;        // UTF-16 text

// Kind hint of DetectByteOrderMark and DecodeTextBytes: with this hint the
// "<?" test is skipped (file loaders); other hints make it.
inline constexpr int kTextKindHintNoDeclaration = 1;

// Code page of an encoding number; 0 outside 0..22.
int EncodingToCodePage(TextEncoding encoding);
// Encoding number of a code page; kEncodingNotSet for a code page not in the table.
TextEncoding CodePageToEncoding(int codePage);
// "UTF-8", "Windows-1252", ...; empty outside 0..22.
std::u16string EncodingToName(TextEncoding encoding);
// "Windows-1252 Western European", ...; empty outside 0..22.
std::u16string EncodingToDisplayName(TextEncoding encoding);
// The encoding of a name, compared without regard to case; besides the names of
// EncodingToName it accepts "UTF_8", "UTF_16" and "Shift_Jis". Display names and
// unknown names give kEncodingNotSet.
TextEncoding EncodingNameToEncoding(std::u16string_view name);

// Classifies a text from its first bytes (a null pointer counts as no bytes).
// The results that occur: 16 or 20 (8-bit, without or with "<?"), 17 (UTF-8
// mark), 32 or 36 (big-endian 16-bit without mark), 33 (mark FE FF), 34 or 38
// (little-endian 16-bit without mark), 35 (mark FF FE). Two bytes of which one
// is zero count as little-endian 16-bit text; the UTF-8 mark is recognised only
// when at least one byte follows it.
int DetectByteOrderMark(const unsigned char* bytes, std::uint64_t count, int kindHint);

// Decodes a block of bytes into `text`.
// `encoding` in: the encoding to use, or kEncodingNotSet to take UTF-16 when
// the bytes look like 16-bit text and UTF-8 otherwise; out: the encoding used.
// `hadMark` tells whether a byte-order mark was found (it is not part of the
// text); `notLittleEndian` is true for 8-bit and for big-endian 16-bit text.
// Big-endian 16-bit text is read in its own byte order. Code pages are
// converted with iconv; ill-formed or unmappable bytes become U+FFFD. The text
// ends at its first zero character (16-bit text keeps all its code units).
// A number outside the table decodes as UTF-8 (the system's own 8-bit
// encoding) and is left as it is. Fails, with nothing decoded, only for blocks
// of 2 GiB or more.
bool DecodeTextBytes(const unsigned char* bytes, std::uint64_t count, int kindHint,
                     TextEncoding& encoding, bool& hadMark, bool& notLittleEndian,
                     std::u16string& text);

// The byte-order mark written for an encoding: EF BB BF for UTF-8, FF FE for
// UTF-16, nothing for the others.
std::string_view ByteOrderMarkBytes(TextEncoding encoding);
// Writes that mark to `file` when `write` is set. False only when a write failed.
bool WriteByteOrderMark(std::FILE* file, TextEncoding encoding, bool write);

// Encodes UTF-16 text in an encoding, the reverse of DecodeTextBytes: UTF-16 as
// little-endian code units, UTF-8 directly, code pages through iconv. Characters
// the encoding cannot hold become '?'; `lossless` (optional) tells whether that
// happened. Returns false, with `bytes` empty, for an encoding outside 0..22.
bool EncodeText(std::u16string_view text, TextEncoding encoding, std::string& bytes,
                bool* lossless = nullptr);
