// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "editor/views/TextPatternSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/StringConvert.h"

namespace {

// Word characters as the editing component counts them: ASCII letters,
// digits and '_', and every character beyond ASCII.
constexpr char kWordClass[] = "[\\w\\x{80}-\\x{10FFFF}]";

struct LCodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct LContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct LMatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Every ASCII character but letters and digits stands for itself after a
// backslash; the others are literal already.
std::string EscapeLiteral(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() * 2);
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool alphanumeric =
        (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    if (u < 0x80 && !alphanumeric) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::u16string CompileMessage(int error, std::size_t offset) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(error, buffer, sizeof buffer);
  std::string text(reinterpret_cast<const char*>(buffer), length > 0 ? std::size_t(length) : 0);
  return u"The regular expression is not valid: " + Utf8ToUtf16(text) + u" (at offset " +
         Utf8ToUtf16(std::to_string(offset)) + u").";
}

class LCompiledPattern {
public:
  // With `jit` the pattern is also compiled to machine code where the
  // system allows (else it runs as it is).
  explicit LCompiledPattern(const LTextPattern& pattern, bool jit = false) {
    const std::string text = Utf16ToUtf8(pattern.text);
    const std::string source = pattern.regularExpression ? text : EscapeLiteral(text);
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (!pattern.matchCase) options |= PCRE2_CASELESS;
    // '^' and '$' stand for the start and end of every line, as in an editor.
    if (pattern.regularExpression) options |= PCRE2_MULTILINE;
    if (!Compile(source, options)) return;
    // Whole words: no word character right before or after the match.
    if (pattern.wholeWord &&
        !Compile(std::string("(?<!") + kWordClass + ")(?:" + source + ")(?!" + kWordClass + ")",
                 options))
      return;
    if (jit) pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
    context_.reset(pcre2_match_context_create(nullptr));
    if (context_) {
      pcre2_set_match_limit(context_.get(), kPatternMatchLimit);
      pcre2_set_depth_limit(context_.get(), kPatternDepthLimit);
    }
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  }

  bool Compile(const std::string& source, std::uint32_t options) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options,
                              &error, &errorOffset, nullptr));
    if (!code_) message_ = CompileMessage(error, errorOffset);
    return code_ != nullptr;
  }

  bool Valid() const { return code_ && data_; }
  const std::u16string& Message() const { return message_; }
  pcre2_code* Code() const { return code_.get(); }
  pcre2_match_context* Context() const { return context_.get(); }

  // A match from `from` on (anchored there when asked), as a result.
  LTextSearchResult Match(std::string_view text, std::size_t from, std::uint32_t options) const {
    LTextSearchResult result;
    if (!Valid()) {
      result.status = LTextSearchStatus::InvalidPattern;
      result.message = message_.empty() ? u"The regular expression is not valid." : message_;
      return result;
    }
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = pcre2_match(code_.get(), subject, text.size(), from, options | PCRE2_NOTEMPTY,
                         data_.get(), context_.get());
    // The machine code's own stack is small; the interpreter keeps its
    // frames on the heap, under the depth limit.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
      rc = pcre2_match(code_.get(), subject, text.size(), from,
                       options | PCRE2_NOTEMPTY | PCRE2_NO_JIT, data_.get(), context_.get());
    if (rc >= 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
      result.status = LTextSearchStatus::Found;
      result.start = ovector[0];
      result.end = ovector[1];
    } else if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
               rc == PCRE2_ERROR_HEAPLIMIT) {
      result.status = LTextSearchStatus::LimitReached;
      result.message =
          u"The search was stopped: the regular expression needs too many steps for this text.";
    }
    return result;
  }

private:
  std::unique_ptr<pcre2_code, LCodeFree> code_;
  std::unique_ptr<pcre2_match_context, LContextFree> context_;
  std::unique_ptr<pcre2_match_data, LMatchDataFree> data_;
  std::u16string message_;
};

// The replace box writes groups as \1 (as the editing component did); PCRE2
// writes them as $1. A literal '$' is doubled.
std::string SubstitutionTemplate(std::string_view replacement) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '\\' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
        replacement[i + 1] <= '9') {
      out += "${";
      out += replacement[++i];
      out += '}';
    } else if (c == '\\' && i + 1 < replacement.size()) {
      out += c;
      out += replacement[++i];
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

LTextSearchResult FindTextPattern(std::string_view text, std::size_t from, std::size_t to,
                                  const LTextPattern& pattern) {
  LTextSearchResult result;
  if (pattern.text.empty() || from > text.size()) return result;
  const LCompiledPattern compiled(pattern);
  result = compiled.Match(text, from, 0);
  if (result.status == LTextSearchStatus::Found && result.end > to) {
    result.status = LTextSearchStatus::NotFound;
  }
  return result;
}

namespace {

// How common a byte is in the texts this program searches (JSON, XML,
// program text, prose): the higher, the more common. ASCII letters go by
// their frequency in English, the marks that structure JSON and XML, white
// space and digits above all of them; bytes beyond ASCII count as rare.
int ByteCommonness(unsigned char c) {
  static constexpr char kLetters[] = "zqxjkvbpygfwmucldrhsnioate";
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (const void* at = c >= 'a' && c <= 'z' ? std::memchr(kLetters, c, 26) : nullptr)
    return 10 + static_cast<int>(static_cast<const char*>(at) - kLetters);
  if (c >= '0' && c <= '9') return 40;
  if (std::strchr(" \n\r\t\":,{}[]<>/=.-_", c) != nullptr && c != 0) return 50;
  return c < 0x80 ? 5 : 1;
}

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A plain text looked for by its bytes. Two of them, where they stand in the
// text, are compared with 16 bytes of the subject at once; only where both
// agree is the text compared whole. Each place is found as the engine would
// find it, so the result is the engine's.
//
// Without case, the bytes compared at once come from the text's leading
// ASCII characters other than 'k' and 's' (whose other cases include the
// Kelvin and long-s signs, of other lengths), so that they stand at a fixed
// distance from the start of any match; an ASCII letter is compared with its
// case bit set on both sides. The match is then confirmed by the compiled
// pattern, anchored, unless the text is wholly of such characters and no
// whole word is asked for: then comparing the bytes without case is exact.
class LLiteralScan {
public:
  LLiteralScan(const LTextPattern& pattern, const LCompiledPattern& compiled)
      : compiled_(compiled) {
    needle_ = Utf16ToUtf8(pattern.text);
    caseless_ = !pattern.matchCase;
    std::size_t fixed = needle_.size();
    if (caseless_) {
      fixed = 0;
      while (fixed < needle_.size()) {
        const auto c = static_cast<unsigned char>(needle_[fixed]);
        if (c >= 0x80 || c == 'k' || c == 'K' || c == 's' || c == 'S') break;
        ++fixed;
      }
    }
    if (fixed == 0) return;
    exact_ = fixed == needle_.size() && !pattern.wholeWord;
    // The rarest byte, then the rarest at another place.
    first_ = 0;
    for (std::size_t i = 1; i < fixed; ++i)
      if (Commonness(i) < Commonness(first_)) first_ = i;
    second_ = first_;
    for (std::size_t i = 0; i < fixed; ++i)
      if (i != first_ && (second_ == first_ || Commonness(i) < Commonness(second_))) second_ = i;
    usable_ = true;
  }

  bool Usable() const { return usable_; }

  // As LCompiledPattern::Match from `from` on.
  LTextSearchResult Find(std::string_view text, std::size_t from) const {
    LTextSearchResult result;
    const std::size_t size = text.size();
    if (from > size || size - from < Fixed()) return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Candidate places p of the first compared byte; the match starts at p - first_.
    // The second byte's place is p + distance, counted modulo the size's
    // range when it stands before the first.
    const std::size_t distance = second_ - first_;
    const std::size_t high = std::max(first_, second_);
    // Every p with p - first_ >= from and both compared bytes inside the text.
    std::size_t p = from + first_;
    const std::size_t pEnd = size - high + first_;  // one past the last p
    const unsigned char b1 = Folded(needle_[first_], first_);
    const unsigned char b2 = Folded(needle_[second_], second_);
    const unsigned char f1 = FoldBit(first_), f2 = FoldBit(second_);
#if defined(__SSE2__)
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(b1));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(b2));
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(f1));
    const __m128i fold2 = _mm_set1_epi8(static_cast<char>(f2));
    while (p <= pEnd && pEnd - p >= 16) {
      const __m128i a =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p)), fold1);
      const __m128i b = _mm_or_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + (p + distance))), fold2);
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, want1), _mm_cmpeq_epi8(b, want2))));
      while (mask != 0) {
        const std::size_t at = p + static_cast<std::size_t>(__builtin_ctz(mask)) - first_;
        mask &= mask - 1;
        if (Confirm(text, at, result)) return result;
      }
      p += 16;
    }
#endif
    for (; p < pEnd; ++p) {
      if ((bytes[p] | f1) != b1 || (bytes[p + distance] | f2) != b2) continue;
      if (Confirm(text, p - first_, result)) return result;
    }
    return result;
  }

private:
  std::size_t Fixed() const {
    return std::max(first_, second_) + 1;
  }
  int Commonness(std::size_t i) const {
    return ByteCommonness(static_cast<unsigned char>(needle_[i]));
  }
  unsigned char FoldBit(std::size_t i) const {
    return caseless_ && IsAsciiLetter(static_cast<unsigned char>(needle_[i])) ? 0x20 : 0;
  }
  unsigned char Folded(char c, std::size_t i) const {
    return static_cast<unsigned char>(static_cast<unsigned char>(c) | FoldBit(i));
  }

  // Whether the text matches at `at`; the result is filled when it does.
  bool Confirm(std::string_view text, std::size_t at, LTextSearchResult& result) const {
    if (exact_) {
      if (text.size() - at < needle_.size()) return false;
      const char* s = text.data() + at;
      if (caseless_) {
        for (std::size_t i = 0; i < needle_.size(); ++i) {
          const auto c = static_cast<unsigned char>(s[i]);
          const auto n = static_cast<unsigned char>(needle_[i]);
          if (c != n && !(IsAsciiLetter(n) && (c | 0x20) == (n | 0x20))) return false;
        }
      } else if (std::memcmp(s, needle_.data(), needle_.size()) != 0) {
        return false;
      }
      result.status = LTextSearchStatus::Found;
      result.start = at;
      result.end = at + needle_.size();
      return true;
    }
    const LTextSearchResult anchored = compiled_.Match(text, at, PCRE2_ANCHORED);
    if (anchored.status == LTextSearchStatus::NotFound) return false;
    result = anchored;
    return true;
  }

  const LCompiledPattern& compiled_;
  std::string needle_;
  bool caseless_ = false;
  bool exact_ = false;
  bool usable_ = false;
  std::size_t first_ = 0;
  std::size_t second_ = 0;
};

}  // namespace

class LTextPatternMatcher::LCompiled {
public:
  explicit LCompiled(const LTextPattern& pattern) : pattern(pattern, true) {
    if (!pattern.regularExpression && this->pattern.Valid()) {
      literal = std::make_unique<LLiteralScan>(pattern, this->pattern);
      if (!literal->Usable()) literal.reset();
    }
  }
  LCompiledPattern pattern;
  // For a plain text, the faster way to the same matches.
  std::unique_ptr<LLiteralScan> literal;
};

LTextPatternMatcher::LTextPatternMatcher(const LTextPattern& pattern) {
  if (!pattern.text.empty()) compiled_ = std::make_unique<LCompiled>(pattern);
}

LTextPatternMatcher::~LTextPatternMatcher() = default;

LTextSearchResult LTextPatternMatcher::Find(std::string_view text, std::size_t from,
                                            std::size_t to) const {
  LTextSearchResult result;
  if (!compiled_ || from > text.size()) return result;
  result = compiled_->literal ? compiled_->literal->Find(text, from)
                              : compiled_->pattern.Match(text, from, 0);
  if (result.status == LTextSearchStatus::Found && result.end > to)
    result.status = LTextSearchStatus::NotFound;
  return result;
}

LTextSearchResult MatchTextPatternAt(std::string_view text, std::size_t start, std::size_t end,
                                     const LTextPattern& pattern, std::string& replacement) {
  LTextSearchResult result;
  if (pattern.text.empty() || start > end || end > text.size()) return result;
  const LCompiledPattern compiled(pattern);
  result = compiled.Match(text, start, PCRE2_ANCHORED);
  if (result.status != LTextSearchStatus::Found) return result;
  if (result.end != end) {
    result.status = LTextSearchStatus::NotFound;
    return result;
  }
  if (!pattern.regularExpression) return result;
  const std::string templ = SubstitutionTemplate(replacement);
  std::string output(templ.size() + 64, '\0');
  const std::uint32_t options = PCRE2_ANCHORED | PCRE2_NOTEMPTY | PCRE2_SUBSTITUTE_EXTENDED |
                                PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                                PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = output.size();
    const int rc = pcre2_substitute(compiled.Code(), reinterpret_cast<PCRE2_SPTR>(text.data()),
                                    text.size(), start, options, nullptr, compiled.Context(),
                                    reinterpret_cast<PCRE2_SPTR>(templ.data()), templ.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
    if (rc >= 0) {
      output.resize(length);
      replacement = std::move(output);
      return result;
    }
    if (rc == PCRE2_ERROR_NOMEMORY) {
      output.assign(length + 1, '\0');
      continue;
    }
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(rc, buffer, sizeof buffer);
    result.status = LTextSearchStatus::InvalidPattern;
    result.message = u"The replacement text is not valid: " +
                     Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(buffer),
                                                  n > 0 ? std::size_t(n) : 0)) +
                     u".";
    return result;
  }
  result.status = LTextSearchStatus::InvalidPattern;
  result.message = u"The replacement text is not valid.";
  return result;
}
