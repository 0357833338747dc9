#include "jsonschema/model/SchemaPatternSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WholeTextCase {
  const char16_t* pattern;
  const char16_t* text;
  LPatternSearchResult expected;
};

// A pattern compiled for whole texts decides as a search anchored per call
// does: alternatives that end early, look-arounds, "$" before a final line
// break, empty texts and patterns that do not compile.
const WholeTextCase kWholeTextCases[] = {
    {u"a|ab", u"ab", LPatternSearchResult::Found},
    {u"ab|a", u"ab", LPatternSearchResult::Found},
    {u"b", u"ab", LPatternSearchResult::NotFound},
    {u"a", u"ab", LPatternSearchResult::NotFound},
    {u"a+", u"aaa", LPatternSearchResult::Found},
    {u"a(?=b)", u"ab", LPatternSearchResult::NotFound},
    {u"a(?=b)b", u"ab", LPatternSearchResult::Found},
    {u"^[0-9]{5}$", u"12345", LPatternSearchResult::Found},
    {u"^[0-9]{5}$", u"12345\n", LPatternSearchResult::NotFound},
    {u"x*", u"", LPatternSearchResult::Found},
    {u"x+", u"", LPatternSearchResult::NotFound},
    {u"^[a-z]+@[a-z]+\\.[a-z]{2,}$", u"anna@example.com", LPatternSearchResult::Found},
    {u"^[a-z]+@[a-z]+\\.[a-z]{2,}$", u"anna@example", LPatternSearchResult::NotFound},
    {u"(", u"(", LPatternSearchResult::Failed},
};

class SchemaPatternWholeText : public ::testing::TestWithParam<WholeTextCase> {};

TEST_P(SchemaPatternWholeText, DecidesAsAnAnchoredSearch) {
  const WholeTextCase& c = GetParam();
  const LSchemaPatternSearch anywhere(c.pattern);
  const LSchemaPatternSearch whole(c.pattern, false, LPatternAnchoring::WholeText);
  size_t start = 7, length = 7;
  EXPECT_EQ(anywhere.Find(c.text, true, start, length), c.expected);
  size_t wholeStart = 7, wholeLength = 7;
  EXPECT_EQ(whole.Find(c.text, true, wholeStart, wholeLength), c.expected);
  // Asked for a search anywhere, a whole-text pattern still matches only
  // the whole text.
  EXPECT_EQ(whole.Find(c.text, false, wholeStart, wholeLength), c.expected);
  if (c.expected == LPatternSearchResult::Found) {
    EXPECT_EQ(wholeStart, 0u);
    EXPECT_EQ(wholeLength, std::u16string(c.text).size());
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, SchemaPatternWholeText, ::testing::ValuesIn(kWholeTextCases));

}  // namespace
