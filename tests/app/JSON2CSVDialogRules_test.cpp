/*
 * Checks the rules behind the JSON to CSV dialog: the row limit of the scan, the shortened preview
 * texts, and the column definitions file with its name, its text and its reading back.
 */
#include "app/convert/JSON2CSVDialogRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

TEST(JSON2CSVDialogRules, ScanLimitIsTheNumberOrTwentyOrNone) {
  struct Case {
    bool on;
    const char16_t* text;
    int limit;
  };
  // The whole text must be a number, so 12x falls back to 20 like abc, and so does -3; a
  // switched-off limit gives 0 whatever the text holds.
  const Case cases[] = {
      {true, u"20", 20},  {true, u"5", 5},   {true, u"abc", 20}, {true, u"", 20},
      {true, u"12x", 20}, {true, u"-3", 20}, {false, u"5", 0},   {false, u"abc", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScanRowLimit(c.on, c.text), c.limit) << c.on << Utf16ToUtf8(c.text);
}

TEST(JSON2CSVDialogRules, PreviewCellsShowTwoHundredCharactersAndStopAtABar) {
  EXPECT_EQ(PreviewCellText(std::u16string(300, u'v')), std::u16string(200, u'v'));
  EXPECT_EQ(PreviewCellText(u"x|y"), u"x...");
  EXPECT_EQ(PreviewCellText(u"plain"), u"plain");
  EXPECT_EQ(PreviewHeaderText(std::u16string(100, u'h')).size(), 79u);
}

TEST(JSON2CSVDialogRules, DefinitionsFileIsOneLineAndRoundTrips) {
  EXPECT_EQ(Utf16ToUtf8(ColumnDefinitionsFileText({u"x", u"y", u"z"})), R"([ "x", "y", "z" ])");
  EXPECT_EQ(Utf16ToUtf8(ColumnDefinitionsFileText({})), "[ ]");
  const std::vector<std::vector<std::u16string>> lists = {
      {u"x", u"y", u"z"},
      {u"/a \"quoted\"", u"back\\slash", std::u16string(300, u'w')},
      {u"tab\there", u"line\nend"},
      {},
  };
  for (const auto& list : lists) {
    const std::u16string file = ColumnDefinitionsFileText(list);
    // The name with a line break must come out escaped for the file to stay on one line.
    EXPECT_EQ(file.find(u'\n'), std::u16string::npos) << Utf16ToUtf8(file);
    // A leftover entry shows that reading replaces the list instead of adding to it, which the
    // empty list makes plainest.
    std::vector<std::u16string> read{u"stale"};
    ASSERT_TRUE(ReadColumnDefinitions(file, read)) << Utf16ToUtf8(file);
    EXPECT_EQ(read, list) << Utf16ToUtf8(file);
  }
  // Any JSON array counts; anything else is refused and changes nothing.
  std::vector<std::u16string> read{u"kept"};
  EXPECT_FALSE(ReadColumnDefinitions(u"{\"a\": 1}", read));
  EXPECT_FALSE(ReadColumnDefinitions(u"[\"a\",", read));
  EXPECT_EQ(read, std::vector<std::u16string>{u"kept"});
  // Items need not be strings: the number 7 is read as its text.
  ASSERT_TRUE(ReadColumnDefinitions(u"[\"/a\", 7]", read));
  EXPECT_EQ(read, (std::vector<std::u16string>{u"/a", u"7"}));
}

TEST(JSON2CSVDialogRules, DefinitionsFileNameFollowsTheInput) {
  EXPECT_EQ(Utf16ToUtf8(ColumnDefinitionsFileName(u"/d/data.json")),
            "data-column-definitions.json");
  EXPECT_EQ(Utf16ToUtf8(ColumnDefinitionsFileName(u"")), "json-to-csv-column-definitions.json");
}

}  // namespace
