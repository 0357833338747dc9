/*
 * Copies a text unit by unit and writes each line end in the form that the mode asks for. One
 * template does the work, and the two public functions only fix the unit width.
 */
#include "foundation/LineEndingConversion.h"

namespace {

// Source and destination must not overlap: with CR LF output the writing can run ahead of the
// reading.
template <typename Unit>
void ConvertLineEndings(const Unit* source, Unit* destination, size_t sourceLength, size_t& written,
                        int mode) {
  constexpr Unit kCR = 0x0D;
  constexpr Unit kLF = 0x0A;
  written = 0;
  for (size_t i = 0; i < sourceLength; ++i) {
    const Unit unit = source[i];
    if (unit != kCR && unit != kLF) {
      destination[written++] = unit;
      continue;
    }
    const Unit other = unit == kCR ? kLF : kCR;
    // Skips the partner so that a pair counts once: CR LF LF gives two line ends. The length is
    // tested before the next unit is read.
    if (i + 1 < sourceLength && source[i + 1] == other) ++i;
    switch (mode) {
      case kLineEndingCRLF:
        destination[written++] = kCR;
        destination[written++] = kLF;
        break;
      case kLineEndingCR:
        destination[written++] = kCR;
        break;
      case kLineEndingLF:
        destination[written++] = kLF;
        break;
      default:
        break;
    }
  }
}

}  // namespace

void ConvertLineEndings8(const unsigned char* source, unsigned char* destination,
                         size_t sourceLength, size_t& written, int mode) {
  ConvertLineEndings(source, destination, sourceLength, written, mode);
}

void ConvertLineEndings16(const char16_t* source, char16_t* destination, size_t sourceLength,
                          size_t& written, int mode) {
  ConvertLineEndings(source, destination, sourceLength, written, mode);
}
