#pragma once
// How the fuzz targets read their bytes: the first byte picks the options,
// the rest is the text, read as UTF-8 or (odd option byte) as raw UTF-16 code
// units, so that lone surrogates and every code unit can occur.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"

struct FuzzInput {
  std::uint8_t options = 0;
  std::u16string text;
};

inline FuzzInput ReadFuzzInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.options = data[0];
  ++data;
  --size;
  if (input.options & 1) {
    input.text.resize(size / 2);
    if (!input.text.empty()) std::memcpy(input.text.data(), data, input.text.size() * 2);
  } else {
    input.text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  return input;
}

// The whole content of a buffer as UTF-16 (zero units included).
inline std::u16string TakeText(LMemChunkBuffer& buffer) {
  std::u16string out;
  buffer.ReadWholeString(out);
  buffer.Clear();
  return out;
}
