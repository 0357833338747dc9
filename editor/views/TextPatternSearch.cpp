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

class LTextPatternMatcher::LCompiled {
public:
  explicit LCompiled(const LTextPattern& pattern) : pattern(pattern, true) {}
  LCompiledPattern pattern;
};

LTextPatternMatcher::LTextPatternMatcher(const LTextPattern& pattern) {
  if (!pattern.text.empty()) compiled_ = std::make_unique<LCompiled>(pattern);
}

LTextPatternMatcher::~LTextPatternMatcher() = default;

LTextSearchResult LTextPatternMatcher::Find(std::string_view text, std::size_t from,
                                            std::size_t to) const {
  LTextSearchResult result;
  if (!compiled_ || from > text.size()) return result;
  result = compiled_->pattern.Match(text, from, 0);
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
