#include "frame/panes/ResultsPanePresenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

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
  for (int i = 0; i < errors; ++i) set->AddFinding(Finding(kValidateResultError, u"error"));
  for (int i = 0; i < warnings; ++i) set->AddFinding(Finding(kValidateResultWarning, u"warning"));
  for (int i = 0; i < messages; ++i) set->AddFinding(Finding(kValidateResultMessage, u"message"));
  return set;
}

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
  if (presenter.DisplayedList().size() != 1) return kinds;
  for (const auto& f : presenter.DisplayedList().front()->findings) kinds.push_back(f->kind);
  return kinds;
}

const LValidateResults& Shown(LResultsPanePresenter& presenter) {
  return *presenter.DisplayedList().front();
}

TEST(ResultsPanePresenter, ShowsFindingsInTheOrderOfTheTextAndEachPlaceOnce) {
  LResultsPanePresenter presenter;
  presenter.sourceResults = std::make_unique<LValidateResults>();
  auto add = [&](std::u16string text, std::uint32_t line, std::uint32_t column) {
    auto finding = Finding(kValidateResultError, std::move(text), line);
    finding->column = column;
    presenter.sourceResults->AddFinding(std::move(finding));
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
  for (const auto& f : Shown(presenter).findings) texts.push_back(f->description);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"general", u"general", u"a", u"a2", u"b", u"c"}));
  EXPECT_EQ(presenter.errorCount, 6);
}

TEST(ResultsPanePresenter, CutsAtTheDisplayLimitWithANoticeAndCountsEverything) {
  LResultsPanePresenter presenter;
  presenter.displayLimit = 100;
  presenter.sourceResults = Source(250);
  presenter.RebuildDisplay();

  ASSERT_EQ(Shown(presenter).GetCount(), 101u);
  for (std::uint32_t i = 0; i < 100; ++i)
    EXPECT_EQ(Shown(presenter).findings[i]->kind, kValidateResultError);
  const LValidateResult& notice = *Shown(presenter).findings[100];
  EXPECT_EQ(notice.kind, kValidateResultMessage);
  EXPECT_EQ(Utf16ToUtf8(notice.description),
            "Stopped displaying errors after 100 entries...\nYou can set the maximun number of "
            "reported errors using the <strong>Tools | Options</strong> dialog at the Parsers "
            "page.");
  EXPECT_EQ(presenter.errorCount, 250);
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowErrors)), "250 Errors");
}

TEST(ResultsPanePresenter, LimitZeroShowsNothingANegativeLimitEverything) {
  LResultsPanePresenter presenter;
  presenter.displayLimit = 0;
  presenter.sourceResults = Source(3, 2, 1);
  presenter.RebuildDisplay();
  EXPECT_EQ(Shown(presenter).GetCount(), 0u);
  EXPECT_EQ(presenter.errorCount, 3);
  EXPECT_EQ(presenter.warningCount, 2);
  EXPECT_EQ(presenter.messageCount, 1);

  presenter.displayLimit = -1;
  presenter.RebuildDisplay();
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2, 2, 1, 1, 3}));  // no notice
  EXPECT_EQ(presenter.errorCount, 3);  // counted afresh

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
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{1, 1}));  // below the limit
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowErrors)), " 5 Errors");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowWarnings)), " 2 Warnings");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowMessages)), " 0 Messages");
  EXPECT_EQ(Utf16ToUtf8(presenter.CountLabel(kCmdResultsShowFixes)), " 0 Patches");

  presenter.displayLimit = 2;
  presenter.RebuildDisplay();
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{1, 1, 3}));  // reached: notice

  bool* flag = presenter.FilterFlag(kCmdResultsShowWarnings);
  ASSERT_NE(flag, nullptr);
  *flag = false;
  presenter.RebuildDisplay();
  EXPECT_TRUE(ShownKinds(presenter).empty());
  EXPECT_EQ(presenter.FilterFlag(12345), nullptr);
}

TEST(ResultsPanePresenter, ShowsCopiesAndTheHeaderOfTheSource) {
  LResultsPanePresenter presenter;
  presenter.sourceResults = Source(1);
  presenter.sourceResults->copies = false;  // lends its findings
  presenter.sourceResults->sourceLines[3] = "  \"a\": 1,";
  presenter.sourceResults->summary = u"summary";
  presenter.RebuildDisplay();
  const LValidateResults& shown = Shown(presenter);
  EXPECT_TRUE(shown.copies);
  EXPECT_EQ(shown.path, u"/work/doc.json");
  EXPECT_EQ(shown.summary, u"summary");
  EXPECT_TRUE(shown.done);
  EXPECT_EQ(shown.sourceLines.at(3), "  \"a\": 1,");
  ASSERT_EQ(shown.GetCount(), 1u);
  EXPECT_NE(shown.findings[0].get(), presenter.sourceResults->findings[0].get());
  EXPECT_FALSE(shown.noSummary);

  // Without a source: an empty set without closing line.
  presenter.sourceResults.reset();
  presenter.RebuildDisplay();
  ASSERT_TRUE(presenter.HasDisplayed());
  EXPECT_EQ(Shown(presenter).GetCount(), 0u);
  EXPECT_TRUE(Shown(presenter).noSummary);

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

  const auto fixes = Fixes(1);
  LResultsPanePresenter::LFixesChange change = presenter.ShowFixes(fixes.get());
  EXPECT_FALSE(change.madeShownSet);
  EXPECT_EQ(change.removed, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(change.added, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2, 4}));
  EXPECT_EQ(presenter.fixCount, 1);
  EXPECT_NE(presenter.fixResults.get(), fixes.get());  // a copy

  change = presenter.ShowFixes(nullptr);
  EXPECT_EQ(change.removed, (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(change.added.empty());
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(presenter.fixCount, 0);

  // The fixes filter off: counted, not shown.
  presenter.showFixes = false;
  change = presenter.ShowFixes(fixes.get());
  EXPECT_TRUE(change.added.empty());
  EXPECT_EQ(presenter.fixCount, 1);
}

TEST(ResultsPanePresenter, FixesWithNothingShownGetAnEmptySetOfTheirOwn) {
  LResultsPanePresenter presenter;
  const auto fixes = Fixes(2);
  LResultsPanePresenter::LFixesChange change = presenter.ShowFixes(fixes.get());
  EXPECT_TRUE(change.madeShownSet);
  EXPECT_EQ(change.added, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(ShownKinds(presenter), (std::vector<std::int32_t>{4, 4}));
}

TEST(ResultsPanePresenter, CopiesTheShownSetsAsAResultLog) {
  LResultsPanePresenter presenter;
  presenter.sourceResults = Source(1, 1);
  presenter.sourceResults->findings[0]->SetDescription(u"Value <b>x</b> &amp; more");
  presenter.sourceResults->findings[0]->line = 7;
  presenter.showWarnings = false;
  presenter.RebuildDisplay();

  std::vector<std::u16string> clipboard;
  presenter.CopyResultsAsXML([&](const std::u16string& text) { clipboard.push_back(text); });
  ASSERT_EQ(clipboard.size(), 1u);
  const std::string xml = Utf16ToUtf8(clipboard[0]);
  EXPECT_NE(xml.find("?>\n<log>\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find(" path=\"/work/doc.json\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<![CDATA[Value <b>x</b> &amp; more]]>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("line=\"7\""), std::string::npos);
  EXPECT_EQ(xml.find("type=\"warning\""), std::string::npos);  // what is shown, nothing more
  EXPECT_NE(xml.find("\n  <file"), std::string::npos);         // pretty-printed
}

}  // namespace
