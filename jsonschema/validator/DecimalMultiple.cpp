#include "jsonschema/validator/DecimalMultiple.h"

#include <cstdint>
#include <string>

#include "json/JSONValueEquality.h"

namespace {

// Longest scaled dividend that is worked through digit by digit.
constexpr int64_t kMaxDigits = 1000;

// A canonical number "[-]digits" or "[-]digits" "e" exponent as made by
// MakeCanonicalJSONNumber: the digits without sign and the power of ten.
bool SplitCanonical(const std::u16string& canonical, std::string& digits, int64_t& exponent) {
  size_t i = canonical[0] == u'-' ? 1 : 0;
  digits.clear();
  exponent = 0;
  while (i < canonical.size() && canonical[i] >= u'0' && canonical[i] <= u'9')
    digits.push_back(static_cast<char>(canonical[i++]));
  if (digits.empty()) return false;
  if (i == canonical.size()) return true;
  if (canonical[i] != u'e') return false;
  ++i;
  bool negative = false;
  if (i < canonical.size() && (canonical[i] == u'-' || canonical[i] == u'+'))
    negative = canonical[i++] == u'-';
  for (; i < canonical.size(); ++i) {
    if (canonical[i] < u'0' || canonical[i] > u'9') return false;
    exponent = exponent * 10 + (canonical[i] - u'0');
    if (exponent > 100000000) return false;
  }
  if (negative) exponent = -exponent;
  return true;
}

}  // namespace

std::optional<bool> IsDecimalMultiple(std::u16string_view value, std::u16string_view divisor) {
  std::u16string a, b;
  if (!MakeCanonicalJSONNumber(value, a) || !MakeCanonicalJSONNumber(divisor, b)) return {};
  if (b == u"0") return {};
  if (a == u"0") return true;
  std::string aDigits, bDigits;
  int64_t aExponent = 0, bExponent = 0;
  if (!SplitCanonical(a, aDigits, aExponent) || !SplitCanonical(b, bDigits, bExponent)) return {};
  // value / divisor = (aDigits / bDigits) * 10^(aExponent - bExponent). With
  // both scaled to the smaller exponent the question is whether the
  // dividend's digits, padded by the difference, divide by bDigits.
  const int64_t shift = aExponent - bExponent;
  if (shift < 0) {
    if (static_cast<int64_t>(bDigits.size()) - shift > kMaxDigits) return {};
    bDigits.append(static_cast<size_t>(-shift), '0');
  } else {
    if (static_cast<int64_t>(aDigits.size()) + shift > kMaxDigits) return {};
    aDigits.append(static_cast<size_t>(shift), '0');
  }
  if (bDigits.size() > aDigits.size()) return false;  // 0 < |value| < |divisor|
  if (bDigits.size() > 19) return {};
  const unsigned __int128 d = static_cast<unsigned __int128>(std::stoull(bDigits));
  unsigned __int128 remainder = 0;
  for (char c : aDigits) remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % d;
  return remainder == 0;
}
