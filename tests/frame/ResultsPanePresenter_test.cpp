/*
 * Checks how the results pane picks the rows it shows from a shared set of findings and a separate
 * set of fixes. A test sets the sources, the limit and the filters on the presenter and calls
 * RebuildDisplay, which sorts, drops repeats, filters, cuts at the limit and appends the fixes.
 * Changing those fields has no effect on the shown rows until the next rebuild; ShowFixes is the
 * exception and swaps the fix rows in place. The shown set refers to the source's findings instead
 * of copying them, so ownership is tested as well as content. One test compares the rows with a
 * simple second implementation on random input.
 */
#include "frame/panes/ResultsPanePresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

// A line of 0 stands for a finding without a place. Such findings sort first and are never treated
// as repeats.
std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::u16string text,
                                         std::uint32_t line = 0) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = line;
  finding->SetDescription(text);
  return finding;
}

// A set with `errors` errors, then `warnings` warnings, then `messages` messages.
std::unique_ptr<LValidateResults> Source(int errors, int warnings = 0, int messages = 0) {
  auto set = std::make_unique<LValidateResults>();
  set->path = u"/work/doc.json";
  set->done = true;
  // These findings have no line, so many with the same text all survive the removal of repeats and
  // the counts come out exactly.
  for (int i = 0; i < errors; ++i) set->AddFinding(Finding(kValidateResultError, u"error"));
  for (int i = 0; i < warnings; ++i) set->AddFinding(Finding(kValidateResultWarning, u"warning"));
  for (int i = 0; i < messages; ++i) set->AddFinding(Finding(kValidateResultMessage, u"message"));
  return set;
}

// The error added at the end is bait: the presenter has to take just the fixes from this set, so
// it must be neither shown nor counted.
std::unique_ptr<LValidateResults> Fixes(int count) {
  auto set = std::make_unique<LValidateResults>();
  for (int i = 0; i < count; ++i)
    set->Add(Finding(kValidateResultValidationFix, u"fix " + Utf8ToUtf16(std::to_string(i))));
  set->Add(Finding(kValidateResultError, u"not a fix"));
  return set;
}

// The kinds of the shown findings, in order.
std::vector<std::int32_t> ShownKinds(LResultsPanePresenter& presenter) {
  std::vector<std::int32_t> kinds;
  // Empty when nothing is displayed as well as when the shown set has no rows. Tests that need to
  // tell the two apart ask HasDisplayed().
  if (presenter.DisplayedList().size() != 1) return kinds;
  const LValidateResults& shown = *presenter.DisplayedList().front();
  for (std::uint32_t i = 0; i < shown.GetCount(); ++i) kinds.push_back(shown.GetAt(i)->kind);
  return kinds;
}

// Needs a displayed set, since front() on an empty list is undefined. The reference belongs to the
// presenter's current display, so fetch it again after a rebuild.
const LValidateResults& Shown(LResultsPanePresenter& presenter) {
  return *presenter.DisplayedList().front();
}

// The rows the pane showed when it copied the findings into a set of its
// own: the findings in the order of their places (those without a place
// first), each place's finding once, the kinds the filters let through, cut
// at the limit, and the notice when the limit is reached.
std::vector<std::u16string> RowsOfACopy(const LValidateResults& source, int limit, bool errors,
                                        bool warnings, bool messages) {
  std::vector<const LValidateResult*> sorted;
  for (const auto& f : source.findings) sorted.push_back(f.get());
  // The first tuple element is false for findings without a line, which puts them in front. The
  // sort is stable, so findings at the same place keep the order in which they were added.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    return std::tuple(a->line != 0, a->line, a->column) <
           std::tuple(b->line != 0, b->line, b->column);
  });
  std::set<std::tuple<std::int32_t, std::uint32_t, std::uint32_t, std::u16string>> seen;
  std::vector<std::u16string> rows;
  for (const LValidateResult* f : sorted) {
    // emplace reports false for a key already present. The line is tested first, so findings
    // without a place are neither looked up nor remembered. Repeats are dropped before filter and
    // limit and so use up no room.
    if (f->line != 0 && !seen.emplace(f->kind, f->line, f->column, f->description).second) continue;
    const bool shown = (f->kind == kValidateResultError && errors) ||
                       (f->kind == kValidateResultWarning && warnings) ||
                       (f->kind == kValidateResultMessage && messages);
    // A negative limit means no limit. Hidden kinds don't count towards it, because the size of
    // rows is what is compared.
    if (shown && (limit < 0 || rows.size() < static_cast<std::size_t>(limit)))
      rows.push_back(f->description);
  }
  // Reaching the limit exactly already adds the notice, even if nothing was cut. A limit of 0
  // shows nothing, not even the notice.
  if (limit > 0 && rows.size() >= static_cast<std::size_t>(limit)) rows.push_back(u"notice");
  return rows;
}

// Builds six random sets and compares the presenter's rows with RowsOfACopy under eight settings
// of limit and filters.
TEST(ResultsPanePresenter, RowsByIndexAreTheRowsOfACopy) {
  struct Case {
    int limit;
    bool errors, warnings, messages;
  };
  // The limits range from none over a few rows to 50, and 0 is among them. With filters on, the
  // limit has to apply to what is left after filtering.
  const Case cases[] = {{50, true, true, true},  {-1, true, true, true},   {7, true, true, true},
                        {0, true, true, true},   {20, false, true, true},  {-1, true, false, false},
                        {3, false, false, true}, {-1, false, false, false}};
  // A fixed seed, so that a failing round turns up again on the next run of the same build.
  std::mt19937 random(20261217);
  for (int round = 0; round < 6; ++round) {
    // Findings at few places, so that places and whole findings repeat.
    auto source = std::make_shared<LValidateResults>();
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      const std::int32_t kinds[] = {kValidateResultError, kValidateResultWarning,
                                    kValidateResultMessage};
      auto f =
          Finding(kinds[random() % 3], u"finding " + Utf8ToUtf16(std::to_string(random() % 25)),
                  static_cast<std::uint32_t>(random() % 6));
      f->column = static_cast<std::uint32_t>(random() % 3);
      source->AddFinding(std::move(f));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << " limit " << c.limit << " filters "
                                      << c.errors << c.warnings << c.messages);
      LResultsPanePresenter presenter;
      presenter.sourceResults = source;
      presenter.displayLimit = c.limit;
      presenter.showErrors = c.errors;
      presenter.showWarnings = c.warnings;
      presenter.showMessages = c.messages;
      presenter.RebuildDisplay();
      const LValidateResults& shown = Shown(presenter);
      std::vector<std::u16string> rows;
      for (std::uint32_t i = 0; i < shown.GetCount(); ++i) {
        const LValidateResultRef row = shown.GetAt(i);
        ASSERT_TRUE(row);
        // A row that isn't one of the source's own objects counts as the notice. This also catches
        // copies: a copied finding would be read as "notice" and the comparison would fail.
        const bool own = std::none_of(source->findings.begin(), source->findings.end(),
                                      [&](const auto& f) { return f.get() == row.get(); });
        rows.push_back(own ? u"notice" : row->description);
      }
      EXPECT_EQ(rows, RowsOfACopy(*source, c.limit, c.errors, c.warnings, c.messages));
      // An index just past the end gives an empty reference that tests as false.
      EXPECT_FALSE(shown.GetAt(shown.GetCount()));
    }
  }
}

// The shown rows keep the shared sets alive: the filler (a document that is
// closed) may let go of its set, and the presenter may be handed a new one
// before it rebuilds, while the window still reads the old rows.
TEST(ResultsPanePresenter, SharedSetsOutliveTheirFiller) {
  // Stands for a document that holds shares of both sets and can be closed while the pane is still
  // showing them.
  struct Filler {
    std::shared_ptr<const LValidateResults> results;
    std::shared_ptr<const LValidateResults> fixes;
  };
  auto filler = std::make_unique<Filler>();
  filler->results = Source(2, 1);
  filler->fixes = Fixes(1);
  LResultsPanePresenter presenter;
  presenter.sourceResults = filler->results;
  presenter.fixResults = filler->fixes;
  presenter.RebuildDisplay();
  // A weak pointer observes the set without keeping it alive, so it tells when the last owner has
  // let go.
  const std::weak_ptr<const LValidateResults> watched = filler->results;
  filler.reset();
  // After the filler is gone and the presenter's source is replaced, the rows on display are what
  // still holds the old set.
  presenter.sourceResults = Source(0, 0, 1);
  presenter.fixResults.reset();
  ASSERT_FALSE(watched.expired());
  const LValidateResults& shown = Shown(presenter);
  // Two errors, one warning and one fix. The new source with its single message isn't visible
  // before the rebuild.
  ASSERT_EQ(shown.GetCount(), 4u);
  EXPECT_EQ(shown.GetAt(0)->description, u"error");
  EXPECT_EQ(shown.GetAt(2)->description, u"warning");
  EXPECT_EQ(shown.GetAt(3)->description, u"fix 0");
  // The log is written from the shown rows too, so it still holds the old fix although fixResults
  // has been reset.
  EXPECT_NE(Utf16ToUtf8(presenter.ResultsAsXML()).find("fix 0"), std::string::npos);
  // Rebuilt, the old sets go with their rows.
  presenter.RebuildDisplay();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{3}));
}

TEST(ResultsPanePresenter, ShowsFindingsInTheOrderOfTheTextAndEachPlaceOnce) {
  LResultsPanePresenter presenter;
  const auto source = std::make_shared<LValidateResults>();
  presenter.sourceResults = source;
  // Adds an error in the given order, which is deliberately not the order of the text.
  auto add = [&](std::u16string text, std::uint32_t line, std::uint32_t column) {
    auto finding = Finding(kValidateResultError, std::move(text), line);
    finding->column = column;
    source->AddFinding(std::move(finding));
  };
  add(u"c", 9, 1);
  add(u"a", 2, 7);
  add(u"general", 0, 0);
  add(u"b", 2, 9);
  add(u"a", 2, 7);   // the same finding again
  add(u"a2", 2, 7);  // another finding at the same place
  add(u"c", 9, 1);
  add(u"general", 0, 0);  // findings without a place are all kept
  presenter.RebuildDisplay();
  std::vector<std::u16string> texts;
  for (std::uint32_t i = 0; i < Shown(presenter).GetCount(); ++i)
    texts.push_back(Shown(presenter).GetAt(i)->description);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"general", u"general", u"a", u"a2", u"b", u"c"}));
  // Eight findings were added and two were repeats, so the count is taken after the repeats are
  // dropped.
  EXPECT_EQ(presenter.errorCount, 6);
}

TEST(ResultsPanePresenter, CutsAtTheDisplayLimitWithANoticeAndCountsEverything) {
  LResultsPanePresenter presenter;
  presenter.displayLimit = 100;
  presenter.sourceResults = Source(250);
  presenter.RebuildDisplay();

  ASSERT_EQ(Shown(presenter).GetCount(), 101u);
  for (std::uint32_t i = 0; i < 100; ++i)
    EXPECT_EQ(Shown(presenter).GetAt(i)->kind, kValidateResultError);
  // The notice takes the row after the last finding, index 100, so the set is one longer than the
  // limit.
  const LValidateResult& notice = *Shown(presenter).GetAt(100);
  EXPECT_EQ(notice.kind, kValidateResultMessage);
  EXPECT_EQ(Utf16ToUtf8(notice.description),
            "Stopped displaying errors after 100 entries...\nYou can set the maximun number of "
            "reported errors using the <strong>Tools | Options</strong> dialog at the Parsers "
            "page.");
  // The counts cover the whole source, not just the 100 rows shown.
  EXPECT_EQ(presenter.errorCount, 250);
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowErrors)), "250 Errors");
}

TEST(ResultsPanePresenter, LimitZeroShowsNothingANegativeLimitEverything) {
  LResultsPanePresenter presenter;
  presenter.displayLimit = 0;
  presenter.sourceResults = Source(3, 2, 1);
  presenter.RebuildDisplay();
  EXPECT_EQ(Shown(presenter).GetCount(), 0u);
  // The counts are right even though no row is shown.
  EXPECT_EQ(presenter.errorCount, 3);
  EXPECT_EQ(presenter.warningCount, 2);
  EXPECT_EQ(presenter.messageCount, 1);

  presenter.displayLimit = -1;
  presenter.RebuildDisplay();
  // The kinds read 2 for errors, 1 for warnings and 3 for messages, in the order in which Source
  // adds them.
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2, 2, 1, 1, 3}));  // no notice
  EXPECT_EQ(presenter.errorCount, 3);  // counted afresh

  // Three errors, two warnings and one message make six, so the limit is met without cutting
  // anything and the notice becomes row seven.
  presenter.displayLimit = 6;  // exactly reached: the notice says so
  presenter.RebuildDisplay();
  EXPECT_EQ(Shown(presenter).GetCount(), 7u);
}

TEST(ResultsPanePresenter, FiltersHideKindsButKeepTheirCounts) {
  LResultsPanePresenter presenter;
  presenter.displayLimit = 3;
  presenter.sourceResults = Source(5, 2);
  presenter.showErrors = false;
  presenter.RebuildDisplay();
  // The five hidden errors don't use up the limit of 3, so both warnings fit and no notice
  // appears.
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{1, 1}));  // below the limit
  // A one-digit count is padded with a blank to two places, while 250 in the test above has none.
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowErrors)), " 5 Errors");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowWarnings)), " 2 Warnings");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowMessages)), " 0 Messages");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowFixes)), " 0 Patches");

  // Now the two warnings meet the limit, so the notice follows as a message, kind 3.
  presenter.displayLimit = 2;
  presenter.RebuildDisplay();
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{1, 1, 3}));  // reached: notice

  // The pointer leads to the presenter's own flag, so writing through it is the same as setting
  // showWarnings. An unknown command gives null and must be checked for by the caller.
  bool* flag = presenter.FilterFlag(kCmdResultsShowWarnings);
  ASSERT_NE(flag, nullptr);
  *flag = false;
  presenter.RebuildDisplay();
  EXPECT_TRUE(ShownKinds(presenter).empty());
  EXPECT_EQ(presenter.FilterFlag(12345), nullptr);
}

TEST(ResultsPanePresenter, SharesTheFindingsAndShowsTheHeaderOfTheSource) {
  LResultsPanePresenter presenter;
  // Held as a non-const shared pointer, so the test can fill in the header fields and later
  // compare the finding's address.
  std::shared_ptr<LValidateResults> source = Source(1);
  source->sourceLines[3] = "  \"a\": 1,";
  source->summary = u"summary";
  presenter.sourceResults = source;
  presenter.RebuildDisplay();
  const LValidateResults& shown = Shown(presenter);
  EXPECT_EQ(shown.path, u"/work/doc.json");
  EXPECT_EQ(shown.summary, u"summary");
  EXPECT_TRUE(shown.done);
  EXPECT_EQ(shown.sourceLines.at(3), "  \"a\": 1,");
  ASSERT_EQ(shown.GetCount(), 1u);
  // The row is the source's own finding, not a copy.
  EXPECT_EQ(shown.GetAt(0).get(), source->findings[0].get());
  EXPECT_FALSE(shown.noSummary);

  // Without a source: an empty set without closing line.
  presenter.sourceResults.reset();
  presenter.RebuildDisplay();
  // A rebuild without a source still displays a set, unlike Clear, which leaves the list empty.
  // noSummary keeps the output from writing a line about the missing result.
  ASSERT_TRUE(presenter.HasDisplayed());
  EXPECT_EQ(Shown(presenter).GetCount(), 0u);
  EXPECT_TRUE(Shown(presenter).noSummary);

  // Clear drops the displayed set and puts the counts back to zero.
  presenter.Clear();
  EXPECT_FALSE(presenter.HasDisplayed());
  EXPECT_TRUE(presenter.DisplayedList().empty());
  EXPECT_EQ(presenter.errorCount, 0);
}

TEST(ResultsPanePresenter, AppendsFixesBelowTheFindingsAndReplacesThem) {
  LResultsPanePresenter presenter;
  presenter.sourceResults = Source(2);
  presenter.fixResults = Fixes(2);
  presenter.RebuildDisplay();
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2, 4, 4}));
  EXPECT_EQ(presenter.fixCount, 2);
  EXPECT_EQ(presenter.errorCount, 2);  // the fix set's error is no fix and not counted

  const std::shared_ptr<const LValidateResults> fixes = Fixes(1);
  // Swaps the fix rows without a rebuild and says which rows changed, so a view can update just
  // those. Removed positions refer to the old rows, where the fixes stood at 2 and 3, and added
  // ones to the new rows, where the single fix stands at 2.
  LResultsPanePresenter::LFixesChange change = presenter.ShowFixes(fixes);
  EXPECT_FALSE(change.madeShownSet);
  EXPECT_EQ(change.removed, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(change.added, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2, 4}));
  EXPECT_EQ(presenter.fixCount, 1);
  EXPECT_EQ(presenter.fixResults, fixes);  // shared, not copied

  // A null set means no fixes: the one fix row goes and the findings stay.
  change = presenter.ShowFixes(nullptr);
  EXPECT_EQ(change.removed, (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(change.added.empty());
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(presenter.fixCount, 0);

  // The fixes filter off: counted, not shown.
  presenter.showFixes = false;
  // The rows stay as they are, but the count follows the new set, so the label can still tell how
  // many fixes are hidden.
  change = presenter.ShowFixes(fixes);
  EXPECT_TRUE(change.added.empty());
  EXPECT_EQ(presenter.fixCount, 1);
}

// Without a rebuild beforehand there is no set to append to, so ShowFixes makes one and reports it
// through madeShownSet. The fixes then start at row 0.
TEST(ResultsPanePresenter, FixesWithNothingShownGetAnEmptySetOfTheirOwn) {
  LResultsPanePresenter presenter;
  LResultsPanePresenter::LFixesChange change = presenter.ShowFixes(Fixes(2));
  EXPECT_TRUE(change.madeShownSet);
  EXPECT_EQ(change.added, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{4, 4}));
}

TEST(ResultsPanePresenter, CopiesTheShownSetsAsAResultLog) {
  LResultsPanePresenter presenter;
  presenter.sourceResults = Source(1, 1);
  presenter.sourceResults->findings[0]->SetDescription(u"Value <b>x</b> &amp; more");
  // Changed before the rebuild through the shared set, which the shown row refers to.
  presenter.sourceResults->findings[0]->line = 7;
  presenter.showWarnings = false;
  presenter.RebuildDisplay();

  std::vector<std::u16string> clipboard;
  // The callback takes the place of the clipboard and must be called once, with the whole log.
  presenter.CopyResultsAsXML([&](const std::u16string& text) { clipboard.push_back(text); });
  ASSERT_EQ(clipboard.size(), 1u);
  const std::string xml = Utf16ToUtf8(clipboard[0]);
  EXPECT_NE(xml.find("?>\n<log>\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find(" path=\"/work/doc.json\""), std::string::npos) << xml;
  // The tags are gone and the entity is decoded. Inside a CDATA section the ampersand can stand as
  // it is.
  EXPECT_NE(xml.find("<![CDATA[Value x & more]]>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("line=\"7\""), std::string::npos);
  EXPECT_EQ(xml.find("type=\"warning\""), std::string::npos);  // what is shown, nothing more
  EXPECT_NE(xml.find("\n  <file"), std::string::npos);         // pretty-printed
}

}  // namespace
