#pragma once
// Reading a text that will be edited and may be saved again: every byte of
// the file must be carried into the decoded text, or the file is refused, so
// that a save never writes back what was not read.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"

// The result code of LoadEditableTextFile for a file with a byte the decoded
// text does not carry (the other codes are LoadTextFile's).
inline constexpr int kLoadResultNotDecodable = 5;

// Finds the first byte of `bytes` that DecodeTextBytes (with the same
// `kindHint` and the `encoding` it took) did not carry faithfully into `text`:
// a byte sequence that is not valid in the encoding (UTF-8: stray, truncated
// or overlong sequences, encoded surrogates; UTF-16: a lone surrogate or an
// odd byte at the end; ASCII: a byte above 127; a code page: a byte it does
// not map) or a zero byte, at which 8-bit text ends. False when every byte
// was decoded; else true with `offset` at that byte from the start of
// `bytes` and `zeroByte` telling which of the two it was.
bool FindUndecodedByte(const unsigned char* bytes, std::uint64_t count, int kindHint,
                       TextEncoding encoding, std::u16string_view text, std::uint64_t& offset,
                       bool& zeroByte);

// LoadTextFile (foundation/TextFile.h) that refuses a file with a byte the
// decoded text does not carry: code kLoadResultNotDecodable, the encoding and
// the byte offset in the error text, an empty text.
bool LoadEditableTextFile(std::u16string_view path, std::u16string& text, std::u16string& errorText,
                          int& resultCode, int kindHint, TextEncoding& encoding, bool& hadMark,
                          bool& notLittleEndian, std::uint32_t limitBytes);
