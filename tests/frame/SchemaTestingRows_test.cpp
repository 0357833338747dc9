// The rows of the Testing pane's collection list and what they show:
// heights, the filter line, run states, comparison counts and dates.

#include "frame/panes/SchemaTestingRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

LQuorriSchemaTestRun MakeRun(std::int32_t id, std::vector<std::int32_t> states) {
  LQuorriSchemaTestRun run;
  run.id = id;
  for (std::int32_t state : states) {
    LQuorriSchemaTestingItem& item = run.items.emplace_back();
    item.relativePath = u"f" + Utf8ToUtf16(std::to_string(run.items.size())) + u".json";
    item.state = state;
  }
  return run;
}

TEST(SchemaTestingRows, CollectionRowsGrowALineForTheirFilter) {
  const struct {
    const char16_t* pattern;
    bool regex;
    int lines;
    const char* filter;
  } cases[] = {
      {u"", false, 2, ""},
      {u"*.json", false, 3, "Include filter (Wildcard): *.json"},
      {u"^t-.*$", true, 3, "Include filter (Regex): ^t-.*$"},
  };
  for (const auto& c : cases) {
    LQuorriSchemaTestingEntry collection;
    collection.includePattern = c.pattern;
    collection.includePatternIsRegex = c.regex;
    EXPECT_EQ(TestingCollectionLines(collection), c.lines) << c.filter;
    EXPECT_EQ(Utf16ToUtf8(TestingFilterText(collection)), c.filter);
  }
}

TEST(SchemaTestingRows, RunsShowTheirStateAndTheComparisonWithTheReference) {
  const struct {
    bool reference;
    std::int32_t passed;
    std::vector<std::int32_t> items;
    const char* status;
    const char* counts;
  } cases[] = {
      {false, kTestPassed, {1, 1, 2}, "Passed", "Matches reference 2   Differs from reference 1"},
      {false,
       kTestFailed,
       {1, 1, 2, 0},
       "Failed",
       "Matches reference 2   Differs from reference 1   Unknown 1"},
      {false, kTestNotCompared, {}, "Unknown", ""},  // files never loaded
      {true, kTestPassed, {1, 2}, "Reference", ""},
  };
  for (const auto& c : cases) {
    LQuorriSchemaTestRun run = MakeRun(1, c.items);
    run.isReference = c.reference;
    run.passedState = c.passed;
    EXPECT_EQ(Utf16ToUtf8(TestRunStatusText(run)), c.status);
    EXPECT_EQ(Utf16ToUtf8(TestRunCountsText(run)), c.counts) << c.status;
  }
}

TEST(SchemaTestingRows, DatesThatAreNoNumberShowNothing) {
  EXPECT_TRUE(TestRunDateText(u"").empty());
  EXPECT_TRUE(TestRunDateText(u"0").empty());
  EXPECT_TRUE(TestRunDateText(u"12a").empty());
  const std::string date = Utf16ToUtf8(TestRunDateText(u"1700000000"));
  ASSERT_EQ(date.size(), 19u) << date;
  EXPECT_EQ(date.substr(0, 5), "2023-");
  EXPECT_EQ(date[10], 'T');
}

TEST(SchemaTestingRows, RunsAndFilesShowOnlyBelowExpandedRows) {
  LSchemaTestingListModel model;
  LQuorriSchemaTestingEntry first, second;
  first.id = 1;
  first.runs = {MakeRun(10, {1, 2}), MakeRun(11, {})};
  second.id = 2;
  second.includePattern = u"*.json";
  model.SetCollections({first, second});
  auto kinds = [&] {
    std::vector<int> list;
    for (const LSchemaTestingRow& row : model.VisibleRows()) list.push_back(row.kind);
    return list;
  };
  EXPECT_EQ(kinds(), (std::vector<int>{kTestingCollectionRow, kTestingCollectionRow}));
  EXPECT_EQ(model.VisibleRows()[1].lines, 3);
  model.SetExpanded(model.VisibleRows()[0], true);
  EXPECT_EQ(kinds(), (std::vector<int>{kTestingCollectionRow, kTestingRunRow, kTestingRunRow,
                                       kTestingCollectionRow}));
  model.SetExpanded(model.VisibleRows()[1], true);
  const auto rows = model.VisibleRows();
  EXPECT_EQ(kinds(), (std::vector<int>{kTestingCollectionRow, kTestingRunRow, kTestingItemRow,
                                       kTestingItemRow, kTestingRunRow, kTestingCollectionRow}));
  EXPECT_EQ(rows[3].item, 1u);
  EXPECT_EQ(rows[4].run, 1u);
  // Collapsing the collection hides its runs and their files.
  model.SetExpanded(rows[0], false);
  EXPECT_EQ(kinds(), (std::vector<int>{kTestingCollectionRow, kTestingCollectionRow}));
  model.SetCollections({first});
  EXPECT_EQ(model.VisibleRows().size(), 1u) << "new records start collapsed";
}

}  // namespace
