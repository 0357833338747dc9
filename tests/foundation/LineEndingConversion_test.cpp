#include "foundation/LineEndingConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Case {
  std::string source;  // 'r' stands for CR, 'n' for LF
  int mode;
  std::string expected;
};

std::string Decode(std::string text) {
  for (char& c : text) c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  return text;
}

class LineEndings : public ::testing::TestWithParam<Case> {};

// Both widths give the same result; the buffers are sized exactly as the
// contract allows, so that a write or read past them shows under the sanitizer.
TEST_P(LineEndings, ConvertInBothWidths) {
  const std::string source = Decode(GetParam().source);
  const std::string expected = Decode(GetParam().expected);

  auto source8 = std::make_unique<unsigned char[]>(source.size());
  std::copy(source.begin(), source.end(), source8.get());
  auto out8 = std::make_unique<unsigned char[]>(2 * source.size());
  size_t written8 = 99;
  ConvertLineEndings8(source8.get(), out8.get(), source.size(), written8, GetParam().mode);
  EXPECT_EQ(std::string(out8.get(), out8.get() + written8), expected);

  auto source16 = std::make_unique<char16_t[]>(source.size());
  std::copy(source.begin(), source.end(), source16.get());
  auto out16 = std::make_unique<char16_t[]>(2 * source.size());
  size_t written16 = 99;
  ConvertLineEndings16(source16.get(), out16.get(), source.size(), written16, GetParam().mode);
  EXPECT_EQ(std::u16string(out16.get(), out16.get() + written16),
            std::u16string(expected.begin(), expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Modes, LineEndings,
                         ::testing::Values(Case{"xrnynzr", 0, "xrnyrnzrn"},
                                           Case{"xnry", 0, "xrny"},   // LF CR is one line end
                                           Case{"xnny", 1, "xrry"},   // LF LF are two
                                           Case{"xrrny", 2, "xnny"},  // CR, then CR LF
                                           Case{"xrny", 3, "xy"},     // other modes remove
                                           Case{"xrny", -1, "xy"},
                                           Case{"rrrr", 0, "rnrnrnrn"},  // the output doubles
                                           Case{"abc", 0, "abc"}, Case{"", 0, ""}));

}  // namespace
