#include "json/JSONNumberValue.h"

#include <limits>
#include <string>

#include "json/JSONValueEquality.h"

namespace {

// A canonical number (MakeCanonicalJSONNumber): sign, significant digits
// and the power of ten they are multiplied by. A power too large for 64 bits
// is kept as saturated: no number text short enough to be read comes near it.
struct DecimalParts {
  bool zero = false;
  bool negative = false;
  std::u16string digits;
  int64_t power = 0;
};

bool SplitNumber(std::u16string_view text, DecimalParts& parts) {
  std::u16string canonical;
  if (!MakeCanonicalJSONNumber(text, canonical)) return false;
  if (canonical == u"0") {
    parts.zero = true;
    return true;
  }
  size_t i = 0;
  parts.negative = canonical[0] == u'-';
  if (parts.negative) ++i;
  const size_t e = canonical.find(u'e', i);
  parts.digits = canonical.substr(i, e - i);
  size_t p = e + 1;
  const bool powerNegative = p < canonical.size() && canonical[p] == u'-';
  if (powerNegative) ++p;
  constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max() / 4;
  int64_t power = 0;
  for (; p < canonical.size(); ++p) {
    power = power * 10 + (canonical[p] - u'0');
    if (power > kSaturated) {
      power = kSaturated;
      break;
    }
  }
  parts.power = powerNegative ? -power : power;
  return true;
}

// Compares the magnitudes of two non-zero numbers.
int CompareMagnitudes(const DecimalParts& a, const DecimalParts& b) {
  // The position of the leading digit decides first.
  const int64_t leadA = static_cast<int64_t>(a.digits.size()) - 1 + a.power;
  const int64_t leadB = static_cast<int64_t>(b.digits.size()) - 1 + b.power;
  if (leadA != leadB) return leadA < leadB ? -1 : 1;
  // Same leading position: the digits compare as written (neither has
  // trailing zeros, so the shorter is the smaller when it is a prefix).
  const int c = a.digits.compare(b.digits);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::optional<int> CompareJSONNumberTexts(std::u16string_view a, std::u16string_view b) {
  DecimalParts x, y;
  if (!SplitNumber(a, x) || !SplitNumber(b, y)) return std::nullopt;
  const int signX = x.zero ? 0 : (x.negative ? -1 : 1);
  const int signY = y.zero ? 0 : (y.negative ? -1 : 1);
  if (signX != signY) return signX < signY ? -1 : 1;
  if (signX == 0) return 0;
  const int magnitude = CompareMagnitudes(x, y);
  return signX > 0 ? magnitude : -magnitude;
}

bool IsWholeJSONNumberText(std::u16string_view text) {
  DecimalParts parts;
  if (!SplitNumber(text, parts)) return false;
  return parts.zero || parts.power >= 0;
}

std::optional<int64_t> ReadJSONCountText(std::u16string_view text) {
  DecimalParts parts;
  if (!SplitNumber(text, parts)) return std::nullopt;
  if (parts.zero) return 0;
  if (parts.negative || parts.power < 0) return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (static_cast<int64_t>(parts.digits.size()) + parts.power > 19) return kMax;
  int64_t value = 0;
  for (char16_t c : parts.digits) {
    const int64_t digit = c - u'0';
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  for (int64_t i = 0; i < parts.power; ++i) {
    if (value > kMax / 10) return kMax;
    value *= 10;
  }
  return value;
}
