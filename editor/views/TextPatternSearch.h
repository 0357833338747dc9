#pragma once
// Searching the UTF-8 text of an editing component with PCRE2, under the
// limits every regular expression of the program runs with, so that a
// pattern that backtracks without end stops with a message instead of
// freezing the window. Plain searches use the same engine with the text
// taken literally, so whole words and case mean the same in both.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct LTextPattern {
  std::u16string text;
  bool matchCase = false;
  bool wholeWord = false;
  bool regularExpression = false;
};

enum class LTextSearchStatus {
  Found,
  NotFound,
  InvalidPattern,  // `message` says why
  LimitReached,    // the match or depth limit stopped the search
};

struct LTextSearchResult {
  LTextSearchStatus status = LTextSearchStatus::NotFound;
  std::size_t start = 0;  // byte offsets of the match
  std::size_t end = 0;
  std::u16string message;
};

// The steps and nesting depth one match attempt may take.
inline constexpr unsigned int kPatternMatchLimit = 10000000;
inline constexpr unsigned int kPatternDepthLimit = 10000;

// The first match in `text` that starts at or after `from` and ends at or
// before `to`; an empty match is skipped.
LTextSearchResult FindTextPattern(std::string_view text, std::size_t from, std::size_t to,
                                  const LTextPattern& pattern);

// A pattern compiled once and run over many texts, as the large-file search
// runs it over the file one block after the other. It is compiled to machine
// code where the system allows, which pays off only over many megabytes.
class LTextPatternMatcher {
public:
  explicit LTextPatternMatcher(const LTextPattern& pattern);
  LTextPatternMatcher(const LTextPatternMatcher&) = delete;
  LTextPatternMatcher& operator=(const LTextPatternMatcher&) = delete;
  ~LTextPatternMatcher();

  // As FindTextPattern.
  LTextSearchResult Find(std::string_view text, std::size_t from, std::size_t to) const;

private:
  class LCompiled;
  std::unique_ptr<LCompiled> compiled_;
};

// Whether [start, end) of `text` is exactly one match; with a regular
// expression `replacement` becomes the replacement text with its groups
// ($1, ${name}, \1 as in the replace box) filled in, else it is kept as given.
LTextSearchResult MatchTextPatternAt(std::string_view text, std::size_t start, std::size_t end,
                                     const LTextPattern& pattern, std::string& replacement);
