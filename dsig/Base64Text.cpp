/*
 * Runs Xerces-C's XML Security Base64 coder over whole buffers: each function sizes its output for
 * the worst case, lets the finish call append what the coder still holds, then cuts the result to
 * the count written.
 */
#include "dsig/Base64Text.h"

#include <xsec/enc/XSCrypt/XSCryptCryptoBase64.hpp>

std::string EncodeBase64(const unsigned char* bytes, std::size_t length) {
  XSCryptCryptoBase64 encoder;
  // Four characters per three bytes, a line break per 76 characters, padding.
  std::string out(length * 2 + 16, '\0');
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  const auto room = static_cast<unsigned int>(out.size());
  encoder.encodeInit();
  unsigned int written = encoder.encode(bytes, static_cast<unsigned int>(length), target, room);
  written += encoder.encodeFinish(target + written, room - written);
  out.resize(written);
  return out;
}

std::vector<unsigned char> DecodeBase64(std::string_view text) {
  XSCryptCryptoBase64 decoder;
  // Decoded data is shorter than its text, so this room suffices.
  std::vector<unsigned char> out(text.size() + 4);
  const auto room = static_cast<unsigned int>(out.size());
  decoder.decodeInit();
  unsigned int written = decoder.decode(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()), out.data(), room);
  written += decoder.decodeFinish(out.data() + written, room - written);
  out.resize(written);
  return out;
}

std::string EncodeBase64BigNumber(const std::vector<unsigned char>& littleEndian) {
  std::vector<unsigned char> bigEndian(littleEndian.rbegin(), littleEndian.rend());
  // The last byte is kept even when zero, so the number 0 still encodes one byte. 01 00 01 00
  // reverses to 00 01 00 01, loses one zero and gives AQAB.
  std::size_t start = 0;
  while (start + 1 < bigEndian.size() && bigEndian[start] == 0) ++start;
  return EncodeBase64(bigEndian.data() + start, bigEndian.size() - start);
}
