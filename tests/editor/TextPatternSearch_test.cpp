#include "editor/views/TextPatternSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextPatternSearch, FindsWhatTheOptionsSay) {
  struct Case {
    const char* text;
    std::size_t from;
    LTextPattern pattern;
    LTextSearchStatus status;
    std::size_t start, end;
  };
  using S = LTextSearchStatus;
  const Case cases[] = {
      {"Alpha alpha", 0, {u"alpha", true, false, false}, S::Found, 6, 11},
      {"Alpha alpha", 0, {u"alpha", false, false, false}, S::Found, 0, 5},
      {"Alpha alpha", 1, {u"alpha", false, false, false}, S::Found, 6, 11},
      {"alphabet alpha", 0, {u"alpha", true, true, false}, S::Found, 9, 14},
      {"alpha_1 alpha", 0, {u"alpha", true, true, false}, S::Found, 8, 13},
      // Characters beyond ASCII are word characters, as in the editor.
      {"\xC3\xA9t\xC3\xA9 t", 0, {u"t", true, true, false}, S::Found, 6, 7},
      {"\xC3\x89T\xC3\x89", 0, {u"\u00E9t\u00E9", false, false, false}, S::Found, 0, 5},
      // Characters that mean something in a pattern are literal without the option.
      {"a.b a+b [x]", 0, {u"a+b", true, false, false}, S::Found, 4, 7},
      {"a.b a+b [x]", 0, {u"[x]", true, false, false}, S::Found, 8, 11},
      {"a\\Eb", 0, {u"\\E", true, false, false}, S::Found, 1, 3},
      {"a.b a+b", 0, {u"a.b", true, false, true}, S::Found, 0, 3},
      {"x\nid 7\n", 0, {u"^id \\d$", true, false, true}, S::Found, 2, 6},
      // Empty matches are skipped.
      {"bbb a", 0, {u"a*", true, false, true}, S::Found, 4, 5},
      {"abc", 0, {u"x", true, false, false}, S::NotFound, 0, 0},
      {"abc", 4, {u"a", true, false, false}, S::NotFound, 0, 0},
      {"abc", 0, {u"", true, false, false}, S::NotFound, 0, 0},
      {"abc", 0, {u"a(", true, false, true}, S::InvalidPattern, 0, 0},
      {"abc", 0, {u"a(", true, true, true}, S::InvalidPattern, 0, 0},
      // Invalid UTF-8 in the text does not stop a search.
      {"\xFF\xFE ok", 0, {u"ok", true, false, false}, S::Found, 3, 5},
  };
  for (const Case& c : cases) {
    const LTextSearchResult r =
        FindTextPattern(c.text, c.from, std::string(c.text).size(), c.pattern);
    EXPECT_EQ(r.status, c.status) << c.text;
    if (c.status == S::Found) {
      EXPECT_EQ(r.start, c.start) << c.text;
      EXPECT_EQ(r.end, c.end) << c.text;
    }
    EXPECT_EQ(r.message.empty(), c.status != S::InvalidPattern) << c.text;
  }
}

TEST(TextPatternSearch, AMatchBeyondTheEndIsNotFound) {
  const LTextSearchResult r = FindTextPattern("abc def", 0, 5, {u"def", true, false, false});
  EXPECT_EQ(r.status, LTextSearchStatus::NotFound);
}

TEST(TextPatternSearch, CatastrophicBacktrackingEndsAtTheLimit) {
  const std::string text = std::string(40, 'a') + "!";
  const LTextSearchResult r = FindTextPattern(text, 0, text.size(), {u"(a+)+$", true, false, true});
  EXPECT_EQ(r.status, LTextSearchStatus::LimitReached);
  EXPECT_FALSE(r.message.empty());
}

// The compiled matcher looks for plain texts by their bytes, many at once;
// whatever it finds, the engine alone must find too, from every start and
// with every option, also where a match stands at the end of the compared
// stretches or of the text.
TEST(TextPatternSearch, TheCompiledMatcherFindsWhatTheEngineFinds) {
  const std::u16string needles[] = {
      u"needle",
      u"NeedLe",
      u"a",
      u"ab",
      u"\"name\": \"the last record\"",
      u"[x]",
      u"task",  // 's' and 'k': the long s and the Kelvin sign match them without case
      u"ks",
      u"xk",
      u"\u00E9t\u00E9",
      u"t\u00E9",
      u"\u212Aelvin",
  };
  std::string text;
  // Fillers that share bytes with the needles, then each needle in other
  // cases and forms, at places around a 16-byte stretch.
  const char* pieces[] = {
      "needlE ",
      "neeedle ",
      "pineedle ",
      "\"name\": \"record 1\", ",
      "ta\xC5\xBF"
      "k ",  // "ta" + long s + "k"
      "\xE2\x84\xAA"
      "elvin ",  // Kelvin sign + "elvin"
      "xK ",
      "KS ",
      "\xC3\x89T\xC3\x89 ",
      "\xFF\xC3needle ",
      "\xE2\xC3\xA9t\xC3\xA9 ",
      "[x] ",
      "A",
      "aB",
      "\"NAME\": \"THE LAST RECORD\"",
  };
  for (int round = 0; round < 3; ++round)
    for (const char* piece : pieces) {
      text += piece;
      text.append(static_cast<std::size_t>(round * 5 + 1), ' ');
    }
  text += "needle";  // at the very end
  for (const std::u16string& needle : needles)
    for (const bool matchCase : {true, false})
      for (const bool wholeWord : {false, true}) {
        const LTextPattern pattern{needle, matchCase, wholeWord, false};
        const LTextPatternMatcher matcher(pattern);
        // The engine's answer holds for every start up to its match. Starts
        // inside a character are left out: from there the engine takes the
        // character's rest for invalid and a whole word's look back stops.
        LTextSearchResult engine;
        bool engineAsked = false;
        for (std::size_t from = 0; from <= text.size(); ++from) {
          if (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
            continue;
          if (!engineAsked || (engine.status == LTextSearchStatus::Found && from > engine.start)) {
            engine = FindTextPattern(text, from, text.size(), pattern);
            engineAsked = true;
          }
          const LTextSearchResult compiled = matcher.Find(text, from, text.size());
          ASSERT_EQ(compiled.status, engine.status)
              << "needle " << needle.size() << " units, case " << matchCase << ", word "
              << wholeWord << ", from " << from;
          if (engine.status != LTextSearchStatus::Found) continue;
          ASSERT_EQ(compiled.start, engine.start) << "from " << from;
          ASSERT_EQ(compiled.end, engine.end) << "from " << from;
        }
      }
}

TEST(TextPatternSearch, ReplacementTextsOfRegularExpressions) {
  struct Case {
    const char16_t* pattern;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {u"(\\w+)@(\\w+)", "\\2 at \\1", "host at user"},
      {u"(\\w+)@(\\w+)", "$2/$1", "host/user"},
      {u"(\\w+)@(\\w+)", "cost: 5\\$", "cost: 5$"},
      {u"(\\w+)@(\\w+)", "a\\tb", "a\tb"},
      {u"(\\w+)@(x)?(\\w+)", "[$2]", "[]"},  // a group that took no part
  };
  for (const Case& c : cases) {
    std::string replacement = c.replacement;
    const LTextSearchResult r =
        MatchTextPatternAt("user@host", 0, 9, {c.pattern, true, false, true}, replacement);
    ASSERT_EQ(r.status, LTextSearchStatus::Found) << c.replacement;
    EXPECT_EQ(replacement, c.expected) << c.replacement;
  }
  std::string bad = "$9";
  EXPECT_EQ(
      MatchTextPatternAt("user@host", 0, 9, {u"(\\w+)@(\\w+)", true, false, true}, bad).status,
      LTextSearchStatus::InvalidPattern);
}

}  // namespace
