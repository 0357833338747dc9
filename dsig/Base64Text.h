#pragma once
// Base64 through the signature library's own encoder, as the library writes
// it into signatures (lines broken, padding kept).

#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64(const unsigned char* bytes, std::size_t length);
// Raises the library's crypto exception for text that is not Base64.
std::vector<unsigned char> DecodeBase64(std::string_view text);

// The Base64 text of a number given least significant byte first, written
// most significant byte first without leading zero bytes (the form of the
// KeyValue numbers).
std::string EncodeBase64BigNumber(const std::vector<unsigned char>& littleEndian);
