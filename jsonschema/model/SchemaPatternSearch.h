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

// Where a compiled pattern may match: anywhere in a text, or only the whole
// text. A pattern compiled for whole texts runs as machine code; a search
// anchored only when it is made (Find with `wholeText`) runs the slower
// interpreter, since the compiled form cannot take anchoring per search.
enum class LPatternAnchoring { Anywhere, WholeText };

class LSchemaPatternSearch {
public:
  // Compiles `pattern` as written (no escape decoding); `caseless` matches
  // letters without regard to case (file-name filters). A WholeText pattern
  // matches only whole texts, whatever a search asks.
  explicit LSchemaPatternSearch(std::u16string_view pattern, bool caseless = false,
                                LPatternAnchoring anchoring = LPatternAnchoring::Anywhere);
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
  LPatternAnchoring anchoring = LPatternAnchoring::Anywhere;
};
