// The suggestions popup's list: its limit, duplicates, filter order, the
// keyboard highlight and the folder-path form.
#include "dialogs/controls/model/LSuggestionsList.h"

#include <gtest/gtest.h>

namespace {

// Copies the texts behind the entry pointers, in display order, so that they can be compared by
// value.
std::vector<std::u16string> Shown(const LSuggestionsList& list) {
  std::vector<std::u16string> texts;
  for (const LSuggestionEntry* entry : list.VisibleItems()) texts.push_back(entry->text);
  return texts;
}

TEST(SuggestionsList, HoldsAtMost513EntriesAndChecksDuplicatesExactly) {
  LSuggestionsList list;
  // Fills the list exactly; the entry after the loop must be refused.
  for (int i = 0; i < 513; ++i) {
    const std::string text = "entry" + std::to_string(i);
    ASSERT_TRUE(list.AddItem(std::u16string(text.begin(), text.end()), false));
  }
  EXPECT_FALSE(list.AddItem(u"one more", false));
  // The flag asks for the duplicate check, which respects case, so "ABC" is new beside "abc". An
  // empty text is refused even without the check.
  LSuggestionsList names;
  EXPECT_TRUE(names.AddItem(u"abc", true));
  EXPECT_FALSE(names.AddItem(u"abc", true));
  EXPECT_TRUE(names.AddItem(u"ABC", true));
  EXPECT_FALSE(names.AddItem(u"", false));
  EXPECT_EQ(names.Entries().size(), 2u);
}

TEST(SuggestionsList, MatchingEntriesComeFirstThenTheOthers) {
  LSuggestionsList list;
  for (const char16_t* text : {u"one", u"two", u"done", u"ten"}) list.AddItem(text, false);
  // Limits what is shown, not what is held. "one" and "done" contain "on", "two" fills the third
  // row and "ten" no longer fits.
  list.SetMaxItems(3);
  list.SetFilterText(u"on");
  list.ApplyFilter();
  EXPECT_EQ(Shown(list), (std::vector<std::u16string>{u"one", u"done", u"two"}));
  list.SetFilterText(u"");
  list.ApplyFilter();
  EXPECT_EQ(Shown(list), (std::vector<std::u16string>{u"one", u"two", u"done"}));
  // With an empty filter every text matches at its start, so the order of adding returns.
  EXPECT_EQ(list.FindFilterPosition(u"x"), 0);
}

TEST(SuggestionsList, TheHighlightWrapsAndIsHandedOver) {
  struct Chooser : LSuggestionsBoxCallback {
    void OnSuggestionChosen(const LSuggestionEntry& entry) override { chosen = entry.text; }
    std::u16string chosen;
  } chooser;
  LSuggestionsList list;
  for (const char16_t* text : {u"a", u"b", u"c"}) list.AddItem(text, false);
  list.ApplyFilter();
  // Without a highlight, going back does nothing and there is nothing to accept.
  EXPECT_FALSE(list.SelectPrevious());
  EXPECT_EQ(list.SelectedRow(), -1);
  EXPECT_FALSE(list.AcceptSelection());
  EXPECT_TRUE(list.SelectNext());
  EXPECT_EQ(list.SelectedRow(), 0);
  // These two steps reach the last row, 2; the next one wraps to row 0, and a step back from there
  // wraps to row 2.
  list.SelectNext();
  list.SelectNext();
  EXPECT_TRUE(list.SelectNext());
  EXPECT_EQ(list.SelectedRow(), 0);
  EXPECT_TRUE(list.SelectPrevious());
  EXPECT_EQ(list.SelectedRow(), 2);
  list.SetCallback(&chooser);
  EXPECT_TRUE(list.AcceptSelection());
  EXPECT_EQ(chooser.chosen, u"c");
}

TEST(SuggestionsList, FolderPathsCompareNormalisedAndFillElevenRows) {
  LSuggestionsListFolderPaths paths;
  // Backslashes are stored as slashes. The filter below differs from the stored path in case and
  // still finds it.
  paths.AddPathItem(u"c:\\data\\xml", false, false);
  for (int i = 0; i < 15; ++i) {
    const std::string text = "/other/" + std::to_string(i);
    paths.AddPathItem(std::u16string(text.begin(), text.end()), false, false);
  }
  EXPECT_EQ(paths.Entries().front().text, u"c:/data/xml");
  paths.SetFilterText(u"C:/Data/");
  paths.ApplyFilter();
  ASSERT_TRUE(paths.HasVisibleItems());
  EXPECT_EQ(paths.VisibleItems().front()->text, u"c:/data/xml");
  // Of the 16 entries, the rows left after the match are filled with others up to the limit.
  EXPECT_EQ(paths.VisibleCount(), LSuggestionsListFolderPaths::kFillRows);
}

}  // namespace
