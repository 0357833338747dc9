#pragma once
// The record a second start of the program hands to the running one: the tag
// 701 and the file path as UTF-16 text with its terminating zero.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/LWorkerRecord.h"

inline constexpr std::uint32_t kHandOverTag = 701;

// A hand-over as the running instance's channel received it.
struct LHandOverRecord : LWorkerRecord {
  std::uint32_t Tag = 0;
  std::vector<unsigned char> Data;
};

// The path as little-endian UTF-16 bytes with the terminating zero:
// 2 x (length + 1) bytes.
std::vector<unsigned char> EncodeHandOverPath(std::u16string_view path);

// The path of a hand-over record: read no further than the byte count (an odd
// last byte is ignored) and ended by the first zero character inside it.
std::u16string DecodeHandOverPath(const std::vector<unsigned char>& data);
