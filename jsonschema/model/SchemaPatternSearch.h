#pragma once
// Regular expressions of schema authors ("pattern" texts, "patternProperties"
// keys) as the schema model uses them: ECMAScript-style, over UTF-16 code
// units, case-sensitive, with match and depth limits so that a hostile
// pattern can never hang a walk. A pattern that does not compile, and a
// search that hits a limit, find nothing; Find tells those cases apart for
// callers that must report them.

#include <cstddef>
#include <string_view>

struct pcre2_real_code_16;

// Outcome of LSchemaPatternSearch::Find.
enum class LPatternSearchResult {
  Found,     // a match; its start and length are set
  NotFound,  // the whole text was searched without a match
  LimitHit,  // the match or depth limit ended the search: the answer is unknown
  Failed,    // the pattern did not compile, or the search could not run
};

class LSchemaPatternSearch {
public:
  // Compiles `pattern` as written (no escape decoding); `caseless` matches
  // letters without regard to case (file-name filters). `wholeText` compiles
  // it for whole-text searches (Find with `wholeText`), which then run as
  // machine code too: asked of the match instead, PCRE2 runs its
  // interpreter. Such an expression matches only whole texts.
  explicit LSchemaPatternSearch(std::u16string_view pattern, bool caseless = false,
                                bool wholeText = false);
  ~LSchemaPatternSearch();
  LSchemaPatternSearch(const LSchemaPatternSearch&) = delete;
  LSchemaPatternSearch& operator=(const LSchemaPatternSearch&) = delete;

  bool IsValid() const { return code != nullptr; }
  // The first match anywhere in `text`: true with its start and length.
  bool Search(std::u16string_view text, size_t& start, size_t& length) const;
  bool Search(std::u16string_view text) const {
    size_t start = 0, length = 0;
    return Search(text, start, length);
  }
  // With `wholeText` only a match of the entire text counts.
  LPatternSearchResult Find(std::u16string_view text, bool wholeText, size_t& start,
                            size_t& length) const;

private:
  pcre2_real_code_16* code = nullptr;
  bool wholeTextOnly = false;  // compiled anchored at both ends
};
