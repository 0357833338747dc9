// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "frame/SharedRoutines.h"

#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

// Works on the digits as text, so the length of the number is not bound by an integer type.
// "-1234.5" splits into whole "1234" and fraction "5", rounds to "1235" and comes out as
// "(1.235)".
std::u16string FormatNumberGrouped(std::u16string_view number) {
  const auto isDigit = [&](std::size_t i) {
    return i < number.size() && number[i] >= u'0' && number[i] <= u'9';
  };
  std::size_t i = 0;
  const bool negative = !number.empty() && number[0] == u'-';
  if (negative) ++i;
  std::string whole;
  std::string fraction;
  while (isDigit(i)) whole += static_cast<char>(number[i++]);
  if (i < number.size() && number[i] == u'.') {
    ++i;
    while (isDigit(i)) fraction += static_cast<char>(number[i++]);
  }
  // Anything left over, such as a plus sign, a blank or an exponent, rejects the text, and so does
  // a text without a digit. "5." and ".5" both pass.
  if (i != number.size() || (whole.empty() && fraction.empty())) return {};

  // No decimal digits are shown: the fraction rounds half away from zero.
  if (whole.empty()) whole = "0";
  // The first fraction digit alone decides. The carry turns trailing nines into zeros and raises
  // the digit before them: "129.5" becomes "130", while "99.5" runs out of digits and gets a
  // leading 1, "100".
  if (!fraction.empty() && fraction[0] >= '5') {
    std::size_t k = whole.size();
    while (k > 0 && whole[k - 1] == '9') whole[--k] = '0';
    if (k == 0)
      whole.insert(whole.begin(), '1');
    else
      ++whole[k - 1];
  }
  // Leading zeros would upset the grouping: "007" becomes "7", and a text of zeros keeps a single
  // one.
  const std::size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);

  std::u16string out;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    // A dot goes in wherever the digits still to come are a multiple of three: for "1234567" at k
    // = 1 (six left) and k = 4 (three left).
    if (k > 0 && (whole.size() - k) % 3 == 0) out += u'.';
    out += static_cast<char16_t>(whole[k]);
  }
  // Tested after rounding, so "-0.4" gives "0" and not "(0)".
  if (negative && whole != "0") out = u"(" + out + u")";
  return out;
}

std::u16string JSONInputProgressText(std::int64_t line, std::int64_t position) {
  return u"Processing JSON input at position: Line " +
         FormatNumberGrouped(FormatText(u"%d", line)) + u"; Pos " +
         FormatNumberGrouped(FormatText(u"%d", position));
}

bool ParseDecimalInteger(std::u16string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  // The conversion reads what it can from the start, as wcstoll does: blanks,
  // an optional sign, then digits.
  const std::string narrow = Utf16ToUtf8(text);
  const char* begin = narrow.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(begin, &end, 10);
  // The stop position is compared with the converted length, so "12x" stores 12 but returns false,
  // and a NUL inside the text also counts as unread.
  return end == begin + narrow.size() && end != begin;
}

std::string DateTimeFormatForLocale(std::string_view localeDateFormat) {
  // The fields in the order they appear, and the text between the first two.
  std::string order;
  std::string separator;
  bool separatorDone = false;
  for (std::size_t i = 0; i < localeDateFormat.size(); ++i) {
    const char c = localeDateFormat[i];
    if (c == '%' && i + 1 < localeDateFormat.size()) {
      char field = localeDateFormat[++i];
      // Skips a modifier, so that "%-d" counts as "%d".
      if (field == 'E' || field == 'O' || field == '-') {
        if (i + 1 >= localeDateFormat.size()) break;
        field = localeDateFormat[++i];
      }
      // Variants fold into one letter per field: "%d %b %y" yields "%d %m %Y %X", with a numeric
      // month and a four-digit year.
      if (field == 'y' || field == 'Y') field = 'Y';
      if (field == 'e') field = 'd';
      if (field == 'b' || field == 'B' || field == 'h') field = 'm';
      if (field != 'd' && field != 'm' && field != 'Y') return {};
      if (!order.empty()) separatorDone = true;
      order += field;
    } else if (order.size() == 1 && !separatorDone) {
      separator += c;
    }
  }
  if (separator.size() > 4) separator.resize(4);
  const std::string& s = separator;
  // A missing or repeated field matches none of the orders and ends in the empty result.
  if (order == "mdY") return "%m" + s + "%d" + s + "%Y %X";
  if (order == "dmY") return "%d" + s + "%m" + s + "%Y %X";
  if (order == "Ymd") return "%Y" + s + "%m" + s + "%d %X";
  return {};
}

std::u16string FormatLocalDateTime(std::int64_t time) {
  const std::string format = DateTimeFormatForLocale(nl_langinfo(D_FMT));
  if (format.empty()) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  if (n == 0) return {};
  return Utf8ToUtf16(std::string_view(buffer, n));
}
