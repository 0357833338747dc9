#pragma once
// Copying a text while turning every line end into one chosen form. A line end
// is a CR or an LF, together with an immediately following unit of the other
// kind (CR LF and LF CR are one line end each; CR CR and LF LF are two).
//
// The 8-bit form is safe for UTF-8 and UTF-7 text: CR and LF bytes never occur
// inside a multi-byte sequence.

#include <cstddef>

// What each line end becomes.
enum : int {
  kLineEndingCRLF = 0,
  kLineEndingCR = 1,
  kLineEndingLF = 2,
  // Any other mode removes line ends.
};

// Copies `sourceLength` units from `source` to `destination`, which must hold
// at least twice as many (a line end of one unit may grow to two). `written`
// receives the number of units written. The unit after the source is never read.
void ConvertLineEndings8(const unsigned char* source, unsigned char* destination,
                         size_t sourceLength, size_t& written, int mode);
void ConvertLineEndings16(const char16_t* source, char16_t* destination, size_t sourceLength,
                          size_t& written, int mode);
