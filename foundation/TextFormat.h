#pragma once
// printf-style formatting of the system's message templates on UTF-16 text, and
// number <-> text conversions that do not depend on the process locale.
//
// Templates use the C conversions: %d %i %u %x %X %o %c %s %S %f %F %e %E %g %G %%,
// with flags (- + space # 0), width and precision (digits or *), and the length
// modifiers h hh l ll L z j t I32 I64, which are accepted and ignored because
// every integer argument is carried as 64 bits. %s and %S both take text
// (UTF-16, or UTF-8 for char pointers). An argument of the wrong kind is
// converted rather than misread, and a missing argument formats as nothing.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class FormatArg {
public:
  enum class Kind { Signed, Unsigned, Double, Text, Utf8Text };

  FormatArg(int v) : kind_(Kind::Signed), i_(v) {}
  FormatArg(long v) : kind_(Kind::Signed), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Signed), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(char16_t v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(std::u16string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const std::u16string& v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char16_t* v) : kind_(Kind::Text), text_(v ? v : u"") {}
  FormatArg(std::string_view v) : kind_(Kind::Utf8Text), utf8_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Utf8Text), utf8_(v) {}
  FormatArg(const char* v) : kind_(Kind::Utf8Text), utf8_(v ? v : "") {}

  Kind kind() const { return kind_; }
  std::int64_t AsSigned() const;
  std::uint64_t AsUnsigned() const;
  double AsDouble() const;
  std::u16string AsText() const;

private:
  Kind kind_;
  union {
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
  };
  std::u16string_view text_;
  std::string_view utf8_;
};

std::u16string FormatTextArgs(std::u16string_view format, std::initializer_list<FormatArg> args);

// FormatText(u"Line %d: %s", line, message)
template <class... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
  return FormatTextArgs(format, {FormatArg(args)...});
}

// Locale-independent numbers. DoubleToText writes the shortest text that reads
// back to the same value ("1", "0.1", "1e+300").
std::u16string IntToText(std::int64_t value);
std::u16string UIntToText(std::uint64_t value);
std::u16string DoubleToText(double value);

// Whole-text conversions: false, with `value` untouched, unless the entire text
// is a number in range. TextToDouble accepts the JSON and C forms ("1", "-2.5e3").
bool TextToInt64(std::u16string_view text, std::int64_t& value);
bool TextToUInt64(std::u16string_view text, std::uint64_t& value);
bool TextToDouble(std::u16string_view text, double& value);
