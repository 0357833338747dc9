#include "jsonschema/model/SchemaPatternSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace {

// The compiled matcher walks a 1 MB value that a pattern matches well within
// these limits; a catastrophic pattern reaches them in a fraction of a
// second. The depth limit only binds the interpreter, which runs when the
// platform has no compiler for patterns.
constexpr uint32_t kMatchLimit = 10000000;
constexpr uint32_t kDepthLimit = 10000000;
// The compiled matcher's backtracking stack: reserved up to the maximum,
// committed as it grows.
constexpr size_t kJITStackStart = 32 * 1024;
constexpr size_t kJITStackMax = 64 * 1024 * 1024;

struct MatchDataFree {
  void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context_16* context) const { pcre2_match_context_free_16(context); }
};
struct JITStackFree {
  void operator()(pcre2_jit_stack_16* stack) const { pcre2_jit_stack_free_16(stack); }
};

}  // namespace

LSchemaPatternSearch::LSchemaPatternSearch(std::u16string_view pattern, bool caseless,
                                           LPatternAnchoring anchoring)
    : anchoring(anchoring) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // ECMAScript reads "\u" escapes and lets "$" match only at the very end;
  // without PCRE2_UTF every code unit is one character, as in ECMAScript.
  const uint32_t options =
      PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF |
      (caseless ? PCRE2_CASELESS : 0u) |
      (anchoring == LPatternAnchoring::WholeText ? PCRE2_ANCHORED | PCRE2_ENDANCHORED : 0u);
  code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(), options,
                          &error, &offset, nullptr);
  // Compiled to machine code the match needs no recursion depth per
  // character: long values that match are found. Without it the
  // interpreter runs.
  if (code) pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
}

LSchemaPatternSearch::~LSchemaPatternSearch() {
  if (code) pcre2_code_free_16(code);
}

bool LSchemaPatternSearch::Search(std::u16string_view text, size_t& start, size_t& length) const {
  return Find(text, false, start, length) == LPatternSearchResult::Found;
}

LPatternSearchResult LSchemaPatternSearch::Find(std::u16string_view text, bool wholeText,
                                                size_t& start, size_t& length) const {
  if (!code) return LPatternSearchResult::Failed;
  // Only the whole match is read, so one match block with a single pair, and
  // one context, serve every search of the thread (the block also keeps the
  // engine's backtracking memory between searches).
  thread_local std::unique_ptr<pcre2_match_data_16, MatchDataFree> data(
      pcre2_match_data_create_16(1, nullptr));
  thread_local std::unique_ptr<pcre2_match_context_16, MatchContextFree> context = [] {
    std::unique_ptr<pcre2_match_context_16, MatchContextFree> made(
        pcre2_match_context_create_16(nullptr));
    if (made) {
      pcre2_set_match_limit_16(made.get(), kMatchLimit);
      pcre2_set_depth_limit_16(made.get(), kDepthLimit);
    }
    return made;
  }();
  thread_local std::unique_ptr<pcre2_jit_stack_16, JITStackFree> jitStack = [&] {
    std::unique_ptr<pcre2_jit_stack_16, JITStackFree> made(
        pcre2_jit_stack_create_16(kJITStackStart, kJITStackMax, nullptr));
    if (made && context) pcre2_jit_stack_assign_16(context.get(), nullptr, made.get());
    return made;
  }();
  if (!data || !context) return LPatternSearchResult::Failed;
  // An empty view may have a null data pointer; PCRE2 wants a valid one.
  static const char16_t kEmpty[1] = {0};
  const char16_t* subject = text.empty() ? kEmpty : text.data();
  const uint32_t options = wholeText && anchoring == LPatternAnchoring::Anywhere
                               ? PCRE2_ANCHORED | PCRE2_ENDANCHORED
                               : 0;
  const int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(subject), text.size(), 0,
                                options, data.get(), context.get());
  if (rc == PCRE2_ERROR_NOMATCH) return LPatternSearchResult::NotFound;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT)
    return LPatternSearchResult::LimitHit;
  if (rc < 0) return LPatternSearchResult::Failed;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data.get());
  start = ovector[0];
  length = ovector[1] >= ovector[0] ? ovector[1] - ovector[0] : 0;
  return LPatternSearchResult::Found;
}
