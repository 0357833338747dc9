/*
 * Formats printf-style UTF-16 templates from typed arguments and converts between numbers and
 * text. FormatTextArgs scans the template, collects flags, width and precision in a Spec, and
 * takes arguments strictly from left to right; the integer, float and text branches build a body
 * that AppendPadded fits to the width. Because an argument knows its own kind, a conversion that
 * does not match it converts the value instead of misreading memory. The parsers at the end accept
 * a text only as a whole and leave the caller's value alone on failure.
 */
#include "foundation/TextFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "foundation/StringConvert.h"

std::int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed:
      return i_;
    case Kind::Unsigned:
      return static_cast<std::int64_t>(u_);
    case Kind::Double:
      return std::isfinite(d_) ? static_cast<std::int64_t>(d_) : 0;
    default: {
      std::int64_t v = 0;
      // A failed parse leaves `v` at 0, so "12" gives 12 but "12abc" gives 0.
      TextToInt64(AsText(), v);
      return v;
    }
  }
}

std::uint64_t FormatArg::AsUnsigned() const {
  // Negative values wrap modulo 2^64: a signed -1 printed with %x becomes sixteen f digits.
  return kind_ == Kind::Unsigned ? u_ : static_cast<std::uint64_t>(AsSigned());
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::Signed:
      return static_cast<double>(i_);
    case Kind::Unsigned:
      return static_cast<double>(u_);
    case Kind::Double:
      return d_;
    default: {
      double v = 0;
      TextToDouble(AsText(), v);
      return v;
    }
  }
}

std::u16string FormatArg::AsText() const {
  switch (kind_) {
    case Kind::Signed:
      return IntToText(i_);
    case Kind::Unsigned:
      return UIntToText(u_);
    case Kind::Double:
      return DoubleToText(d_);
    case Kind::Text:
      return std::u16string(text_);
    case Kind::Utf8Text:
      return Utf8ToUtf16(utf8_);
  }
  return {};
}

namespace {

// Holds what one conversion asks for between '%' and its letter. A negative precision means that
// none was given, which differs from a precision of 0.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
};

void AppendAscii(std::u16string& out, std::string_view s) {
  out.append(s.begin(), s.end());
}

// Pads `body` (which starts with `prefixLen` characters of sign or radix
// prefix) to the spec's width.
void AppendPadded(std::u16string& out, const Spec& spec, std::u16string_view body,
                  std::size_t prefixLen, bool zeroAllowed) {
  // Width is counted in UTF-16 code units and is a minimum, so a longer body is never cut.
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  if (body.size() >= width) {
    out.append(body);
  } else if (spec.left) {
    out.append(body);
    out.append(width - body.size(), u' ');
  } else if (spec.zero && zeroAllowed) {
    // Zeros go between the prefix and the digits: "-42" with width 6 and prefix length 1 becomes
    // "-00042", not "000-42".
    out.append(body.substr(0, prefixLen));
    out.append(width - body.size(), u'0');
    out.append(body.substr(prefixLen));
  } else {
    out.append(width - body.size(), u' ');
    out.append(body);
  }
}

void FormatInteger(std::u16string& out, const Spec& spec, char conv, const FormatArg& arg) {
  bool negative = false;
  std::uint64_t magnitude;
  if (conv == 'd' || conv == 'i') {
    const std::int64_t v = arg.AsSigned();
    negative = v < 0;
    // Subtracting in unsigned arithmetic keeps the smallest value correct: -2^63 has no positive
    // counterpart in int64_t, but its magnitude 2^63 fits in uint64_t.
    magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  } else {
    magnitude = arg.AsUnsigned();
  }
  const int base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
  // The longest case is a 64-bit value in octal with 22 digits, so 32 characters suffice.
  char digits[32];
  auto res = std::to_chars(digits, digits + sizeof digits, magnitude, base);
  std::string number(digits, res.ptr);
  if (conv == 'X')
    for (char& c : number) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (spec.precision >= 0) {
    // As in C, precision 0 prints the value 0 as no digits at all; otherwise precision is a
    // minimum digit count, so %.3d turns 7 into "007".
    if (spec.precision == 0 && magnitude == 0) number.clear();
    if (number.size() < static_cast<std::size_t>(spec.precision))
      number.insert(0, spec.precision - number.size(), '0');
  }
  std::string prefix;
  if (negative)
    prefix = "-";
  else if (spec.plus && base == 10 && (conv == 'd' || conv == 'i'))
    prefix = "+";
  else if (spec.space && base == 10 && (conv == 'd' || conv == 'i'))
    prefix = " ";
  // With '#', 255 prints as "0xff" under %#x and 8 as "010" under %#o. Octal adds its zero only if
  // precision has not already put one in front, and the value 0 gets no prefix.
  if (spec.alt && magnitude != 0) {
    if (base == 16)
      prefix += conv == 'X' ? "0X" : "0x";
    else if (base == 8 && number.front() != '0')
      prefix += "0";
  }
  std::u16string body;
  AppendAscii(body, prefix);
  AppendAscii(body, number);
  // The C rule: a precision turns the 0 flag off for integers.
  AppendPadded(out, spec, body, prefix.size(), spec.precision < 0);
}

void FormatFloat(std::u16string& out, const Spec& spec, char conv, const FormatArg& arg) {
  const double v = arg.AsDouble();
  const bool upper = conv == 'F' || conv == 'E' || conv == 'G';
  std::string number;
  // signbit also catches negative zero, which a comparison with 0 would miss, so %f prints it as
  // "-0.000000".
  bool negative = std::signbit(v);
  if (std::isnan(v)) {
    number = upper ? "NAN" : "nan";
  } else if (std::isinf(v)) {
    number = upper ? "INF" : "inf";
  } else {
    const int precision = spec.precision >= 0 ? spec.precision : 6;
    std::chars_format fmt = std::chars_format::fixed;
    if (conv == 'e' || conv == 'E') fmt = std::chars_format::scientific;
    if (conv == 'g' || conv == 'G') fmt = std::chars_format::general;
    char buf[400];
    // The sign is stripped here and returned as the prefix, so that zero padding can go behind it.
    // For %g a precision of 0 counts as 1, as in C.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), fmt,
                             (fmt == std::chars_format::general && precision == 0) ? 1 : precision);
    number.assign(buf, res.ptr);
    if (upper)
      for (char& c : number) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  std::u16string body;
  AppendAscii(body, prefix);
  AppendAscii(body, number);
  // Infinity and NaN are padded with spaces even under the zero flag, since "000inf" would not
  // read as a number.
  AppendPadded(out, spec, body, prefix.size(), std::isfinite(v));
}

}  // namespace

// Expands the template in one pass. For "%5.2f" and 3.14159 the spec gets width 5 and precision 2,
// the body is "3.14", and the output " 3.14".
std::u16string FormatTextArgs(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(format.size() + 16 * args.size());
  const FormatArg* next = args.begin();
  // Returns null once the arguments run out; a conversion left without one then prints nothing,
  // and surplus arguments are ignored.
  auto take = [&]() -> const FormatArg* { return next != args.end() ? next++ : nullptr; };

  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    // `start` remembers the '%' so that a cut-off or unknown conversion can be copied back exactly
    // as written.
    const std::size_t start = i++;
    if (i < n && format[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    Spec spec;
    for (; i < n; ++i) {
      const char16_t f = format[i];
      if (f == u'-')
        spec.left = true;
      else if (f == u'+')
        spec.plus = true;
      else if (f == u' ')
        spec.space = true;
      else if (f == u'#')
        spec.alt = true;
      else if (f == u'0')
        spec.zero = true;
      else
        break;
    }
    if (i < n && format[i] == u'*') {
      // A '*' takes its argument before the value does: "%*d" with -5 and 42 gives width 5,
      // left-aligned, so "42" followed by three spaces.
      const FormatArg* a = take();
      spec.width = a ? static_cast<int>(a->AsSigned()) : 0;
      if (spec.width < 0) spec.left = true, spec.width = -spec.width;
      ++i;
    } else {
      while (i < n && format[i] >= u'0' && format[i] <= u'9')
        spec.width = spec.width * 10 + (format[i++] - u'0');
    }
    if (i < n && format[i] == u'.') {
      ++i;
      // A lone '.' means precision 0. A negative precision from '*' counts as none, because later
      // code tests for >= 0.
      spec.precision = 0;
      if (i < n && format[i] == u'*') {
        const FormatArg* a = take();
        spec.precision = a ? static_cast<int>(a->AsSigned()) : -1;
        ++i;
      } else {
        while (i < n && format[i] >= u'0' && format[i] <= u'9')
          spec.precision = spec.precision * 10 + (format[i++] - u'0');
      }
    }
    // Length modifiers carry no meaning here: every integer argument is 64 bits.
    while (i < n) {
      const char16_t m = format[i];
      if (m == u'h' || m == u'l' || m == u'L' || m == u'z' || m == u'j' || m == u't' || m == u'q') {
        ++i;
      } else if (m == u'I' && i + 2 < n &&
                 ((format[i + 1] == u'6' && format[i + 2] == u'4') ||
                  (format[i + 1] == u'3' && format[i + 2] == u'2'))) {
        i += 3;
      } else {
        break;
      }
    }
    if (i >= n) {  // a template cut off inside a conversion is kept as text
      out.append(format.substr(start));
      break;
    }
    const char16_t conv = format[i++];
    switch (conv) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o':
        if (const FormatArg* a = take()) FormatInteger(out, spec, static_cast<char>(conv), *a);
        break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
        if (const FormatArg* a = take()) FormatFloat(out, spec, static_cast<char>(conv), *a);
        break;
      case u'c':
        if (const FormatArg* a = take()) {
          std::u16string ch;
          AppendCodePoint(ch, static_cast<char32_t>(a->AsUnsigned()));
          AppendPadded(out, spec, ch, 0, false);
        }
        break;
      case u's':
      case u'S':
        if (const FormatArg* a = take()) {
          std::u16string text = a->AsText();
          // For text, precision is a maximum: "%.3s" with "abcdef" gives "abc". It is counted in
          // UTF-16 code units.
          if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
            text.resize(spec.precision);
          AppendPadded(out, spec, text, 0, false);
        }
        break;
      default:  // not a conversion: keep the text as written
        // No value is taken for an unknown letter, so the next argument remains for the following
        // conversion; those already used by '*' stay used.
        out.append(format.substr(start, i - start));
        break;
    }
  }
  return out;
}

std::u16string IntToText(std::int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::u16string(buf, res.ptr);
}

std::u16string UIntToText(std::uint64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::u16string(buf, res.ptr);
}

std::u16string DoubleToText(double value) {
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : u"inf";
  char buf[32];
  // Without a precision, to_chars writes the shortest digits that read back as the same double, so
  // 0.1 gives "0.1". That never needs more than 32 characters.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::u16string(buf, res.ptr);
}

namespace {

// Narrows ASCII text for std::from_chars; false on any other character.
bool ToAscii(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return !out.empty();
}

// Parses the whole text or fails: empty text, a lone "+", surrounding spaces, trailing characters
// and out-of-range numbers all give false. The result goes through `parsed`, so `value` changes
// only on success, which AsSigned and AsDouble rely on for their default of 0.
template <class T>
bool ParseWhole(std::u16string_view text, T& value) {
  std::string ascii;
  if (!ToAscii(text, ascii)) return false;
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  if (first == last) return false;
  T parsed{};
  auto res = std::from_chars(first, last, parsed);
  if (res.ec != std::errc() || res.ptr != last) return false;
  value = parsed;
  return true;
}

}  // namespace

bool TextToInt64(std::u16string_view text, std::int64_t& value) {
  return ParseWhole(text, value);
}
bool TextToUInt64(std::u16string_view text, std::uint64_t& value) {
  if (!text.empty() && text.front() == u'-') return false;
  return ParseWhole(text, value);
}
// from_chars ignores the locale, so the decimal separator is always a point, and "1,5" is refused.
bool TextToDouble(std::u16string_view text, double& value) {
  return ParseWhole(text, value);
}
