/*
 * Checks how a set of validation results turns into rows of a report grid. The tests fill an
 * LValidateResults, hand it to OutputResults and read the rows back from a real grid model, so
 * text, image, row data, state and preview height are all compared as the grid holds them. Text
 * measurement is replaced by a callback that records what it was asked to measure and returns a
 * height the test chooses. InitializeControl has to run first, which the fixture does, since it
 * defines the columns.
 */
#include "frame/panes/LReportCtrlValidatorOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/controls/model/CReportCtrlModel.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"

namespace {

// One row as "image|severity|line|char|action|data|state|preview".
struct LRow {
  int image;
  std::string severity, line, column, action;
  long data;
  std::uint32_t state;
  int preview;
};

// Connects the output to a grid of 600 by 400 and records every measured text with its width. The
// colour passed to InitializeControl comes back in the markup of the position line.
class ReportOutput : public ::testing::Test {
protected:
  void SetUp() override {
    grid_.SetClientSize(600, 400);
    output_.SetTextMeasure([this](const std::u16string& markup, int width) {
      measured_.push_back(Utf16ToUtf8(markup));
      widths_.push_back(width);
      // Read at the time of the call, so a test can change measure_ after SetUp and before
      // OutputResults.
      return measure_;
    });
    ASSERT_TRUE(output_.InitializeControl(u"#0a0a0a"));
  }

  // Reads the grid in the order of display and flattens each row into an LRow. Column 0 supplies
  // the image, columns 1 to 4 the texts.
  std::vector<LRow> Rows() {
    std::vector<LRow> rows;
    for (int row = 0; row < grid_.GetRowCount(); ++row) {
      // A row position and an item index are different numbers in this grid, so the item is looked
      // up before anything is read from it.
      const int item = grid_.GetItemOfRow(row);
      structITEMINFO info;
      // The mask names the fields that GetItem is asked for; a field added to LRow from this
      // structure needs its flag here too.
      info.mask = RCIF_IMAGE | RCIF_STATE | RCIF_PREVIEWHEIGHT | RCIF_DATA;
      info.item = item;
      info.column = 0;
      grid_.GetItem(info);
      // The state bits the grid keeps for itself are masked out, so the tests compare just the
      // bits the output has set.
      rows.push_back({info.image, Utf16ToUtf8(grid_.GetItemText(item, 1)),
                      Utf16ToUtf8(grid_.GetItemText(item, 2)),
                      Utf16ToUtf8(grid_.GetItemText(item, 3)),
                      Utf16ToUtf8(grid_.GetItemText(item, 4)), ResultsRowData(grid_, item),
                      info.state & ~RCIS_GRIDOWNED, info.previewHeight});
    }
    return rows;
  }

  // Line and column default to 0, which stands for a finding without a place and gives empty
  // cells.
  static std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::uint32_t line = 0,
                                                  std::uint32_t column = 0) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kind;
    finding->line = line;
    finding->column = column;
    finding->SetDescription(u"described");
    return finding;
  }

  // Declared before output_, which is given its address on construction.
  CReportCtrlModel grid_;
  LReportCtrlValidatorOutput output_{&grid_};
  int measure_ = 30;
  std::vector<std::string> measured_;
  std::vector<int> widths_;
};

TEST_F(ReportOutput, DefinesTheFiveColumns) {
  ASSERT_EQ(grid_.GetColumnCount(), 5);
  ASSERT_EQ(grid_.GetActiveColumnCount(), 5);
  const char* titles[] = {"Icon (persistent)", "Severity", "Line", "Char", ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Utf16ToUtf8(grid_.GetColumnDefinition(i).text), titles[i]);
    // The columns appear in the order in which they are defined.
    EXPECT_EQ(grid_.GetColumnAtPosition(i), i);
  }
  EXPECT_EQ(grid_.GetColumnDefinition(0).flags, 0x11D0800u);
  EXPECT_EQ(grid_.GetColumnDefinition(4).width, 160);
}

TEST_F(ReportOutput, AValidSetWithWarningsShowsTheSuccessRowFirst) {
  LValidateResults results;
  results.done = results.valid = true;
  results.Add(Finding(kValidateResultWarning, 3, 7));
  results.Add(Finding(kValidateResultWarning));
  results.Add(Finding(kValidateResultWarning, 9, 1));
  ASSERT_TRUE(output_.OutputResults(results));
  const std::vector<LRow> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].severity, "The file is valid.");
  EXPECT_EQ(rows[0].image, kSeveritySuccess);
  EXPECT_EQ(rows[0].data, kResultsRowSummary);
  EXPECT_EQ(rows[0].state, std::uint32_t{RCIS_BOLD});
  EXPECT_EQ(rows[0].preview, 36 + 4);  // at least 36 high
  for (int i = 0; i < 3; ++i) {
    // The row data is the index of the finding in the set, not the row number: the success row on
    // top shifts the findings down by one, so row 1 carries 0.
    EXPECT_EQ(rows[i + 1].data, i);
    EXPECT_EQ(rows[i + 1].severity, "Warning");
    EXPECT_EQ(rows[i + 1].image, kSeverityWarning);
    EXPECT_EQ(rows[i + 1].action, "Apply");
    EXPECT_EQ(rows[i + 1].state, std::uint32_t{RCIS_BOLD | RCIS_OWNERDRAW});
    // Findings add 6 to the measured height and have no lower bound of 36: 30 becomes 36 here,
    // while the summary row goes from 30 to 36 and then to 40.
    EXPECT_EQ(rows[i + 1].preview, 30 + 6);
  }
  EXPECT_EQ(rows[1].line, "3");
  EXPECT_EQ(rows[1].column, "7");
  EXPECT_EQ(rows[2].line, "");  // line 0: empty cells
  EXPECT_EQ(rows[2].column, "");
  // The output holds on to the caller's set and makes no copy, so the set has to outlive its
  // display.
  EXPECT_EQ(output_.Results(), &results);
  EXPECT_EQ(widths_.back(), 600 - 40);  // findings are measured 40 pixels narrower
}

// Covers which fields of a set without findings decide its single row. In well-formed mode the
// text speaks of well-formedness, a general text makes it an error, and a status can replace the
// text altogether.
TEST_F(ReportOutput, SetsWithoutFindingsGetOneSummaryRow) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing and
    // convert to it, with auto taken as LValidateResults.
    void (*set)(LValidateResults&);
    const char* text;
    int image;
    const char* action;
  };
  const Case cases[] = {
      {"not valid", [](auto& r) { r.done = true; }, "The file is not valid.", kSeverityError, ""},
      {"valid", [](auto& r) { r.done = r.valid = true; }, "The file is valid.", kSeveritySuccess,
       ""},
      {"well-formed", [](auto& r) { r.done = r.wellFormedMode = r.wellFormed = true; },
       "The file is well-formed.", kSeveritySuccess, ""},
      {"not well-formed", [](auto& r) { r.done = r.wellFormedMode = true; },
       "The file is NOT well-formed.", kSeverityError, ""},
      {"error", [](auto& r) { r.general = u"Cannot read"; }, "An error occured:", kSeverityError,
       ""},
      {"unspecified", [](auto&) {}, "An unspecified error occured!", kSeverityError, ""},
      {"signature", [](auto& r) { r.status = 1, r.done = true; },
       "The digital signature of the file is NOT valid.", kSeverityError, "Export"},
      {"patch", [](auto& r) { r.status = 7, r.done = true; }, "Successfully applied JSONPatch.",
       kSeveritySuccess, ""},
      {"conversion", [](auto& r) { r.status = 2, r.path = u"/a.json", r.general = u"failed"; },
       "/a.json: failed", kSeverityNone, ""},
  };
  for (const auto& c : cases) {
    LValidateResults results;
    c.set(results);
    // Detaching empties the grid, so the single row counted below comes from this case alone.
    output_.DetachResults();
    output_.OutputResults(results);
    const std::vector<LRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].severity, c.text) << c.name;
    EXPECT_EQ(rows[0].image, c.image) << c.name;
    EXPECT_EQ(rows[0].action, c.action) << c.name;
    // The first character of the action is zero for an empty text. Rows with an action are drawn
    // by the owner, rows without one are just bold.
    EXPECT_EQ(rows[0].state, std::uint32_t{*c.action ? RCIS_BOLD | RCIS_OWNERDRAW : RCIS_BOLD})
        << c.name;
  }

  // With noSummary set and no findings nothing is left to show, not even the line about an
  // unspecified error.
  LValidateResults quiet;
  quiet.noSummary = true;
  output_.DetachResults();
  output_.OutputResults(quiet);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(ReportOutput, ValidatorOutputSitsBelowTheSuccessRowAndAboveTheFindings) {
  LValidateResults results;
  results.done = results.valid = true;
  results.validatorOutput = u"raw <output>";
  // Changes the label of errors from the usual one to "Assertion".
  results.ruleBased = true;
  results.Add(Finding(kValidateResultError, 2, 1));
  output_.OutputResults(results);
  const std::vector<LRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].severity, "The file is valid.");
  EXPECT_EQ(rows[1].severity, "Validator output");
  EXPECT_EQ(rows[1].data, kResultsRowOutput);
  EXPECT_EQ(rows[1].image, kSeverityMessage);
  EXPECT_EQ(rows[2].severity, "Assertion");  // rule-based errors
  // Texts are measured as markup, so angle brackets in the raw output must be escaped or they
  // would be taken for tags.
  EXPECT_EQ(measured_.front(), "raw &lt;output&gt;");
}

TEST_F(ReportOutput, FindingRowsMeasureTheirDescriptionWithTheEscapedSourceLine) {
  LValidateResults results;
  results.sourceLines[4] = "\t<b>text</b>\n";
  auto finding = Finding(kValidateResultError, 4, 2);
  finding->jsonpointerInstance = u"/x";
  results.Add(std::move(finding));
  results.Add(Finding(kValidateResultValidationFix));
  // The 40 pixels stand alone: the 6 that a measured finding gets are not added.
  measure_ = -1;  // a failed measurement gives 40 pixels
  output_.OutputResults(results);
  ASSERT_EQ(measured_.size(), 2u);
  EXPECT_EQ(measured_[0],
            "described\n<font color=\"#0a0a0a\">Position:</font> /x\n&lt;b&gt;text&lt;/b&gt;");
  const std::vector<LRow> rows = Rows();
  // The set has findings and is not marked valid, so no summary row joins them.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].preview, 40);
  EXPECT_EQ(rows[1].severity, "Validation fix");
  EXPECT_EQ(rows[1].image, kSeverityFix);
  // The set's own finding is not changed by the display.
  EXPECT_TRUE(results.findings[0]->sourceLine.empty());

  // Detaching gives the set back, removes the rows and forgets the pointer, after which the caller
  // is free to destroy the set.
  EXPECT_EQ(output_.DetachResults(), &results);
  EXPECT_EQ(grid_.GetItemCount(), 0);
  EXPECT_EQ(output_.Results(), nullptr);
}

// Without a grid each of the three calls reports failure through its return value instead of using
// the null pointer.
TEST(ReportOutputWithoutGrid, AnswersFalse) {
  LReportCtrlValidatorOutput output(nullptr);
  LValidateResults results;
  EXPECT_FALSE(output.InitializeControl(u"#000000"));
  EXPECT_FALSE(output.OutputResults(results));
  EXPECT_FALSE(output.OutputMessage(u"text"));
}

}  // namespace
