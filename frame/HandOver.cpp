/*
 * Converts a path to bytes and back, low byte first whatever the machine's byte order; u"A"
 * becomes 41 00 00 00 in hex.
 */
#include "frame/HandOver.h"

std::vector<unsigned char> EncodeHandOverPath(std::u16string_view path) {
  std::vector<unsigned char> out;
  out.reserve(2 * (path.size() + 1));
  for (char16_t c : path) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::u16string DecodeHandOverPath(const std::vector<unsigned char>& data) {
  std::u16string path;
  // Comparing i + 1 avoids the unsigned wrap that size() - 1 would give on empty data.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    path += c;
  }
  return path;
}
