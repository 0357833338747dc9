// The Results pane of the main frame in a real window: findings handed to
// the pane show as rows with line, column and severity and their description
// and pointer drawn below them; a double click reaches the filler with the
// right finding; filters, copy and clear go through the pane's commands.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/LookRules.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// Records what the pane and its results window raise.
class LRecordingFiller : public LReportCtrlValidatorWndParentInterface {
public:
  void OnFilesSelectionChanged() override { ++filesChanged; }
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {
    ++selectionChanged;
  }
  // Keeps the row data, which the double click test expects to be the index of the finding.
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long rowData, bool&) override {
    clickedData.push_back(rowData);
  }
  void ApplyValidationFix(int, int column, const LValidateResult*, bool&) override {
    buttonUpColumns.push_back(column);
  }
  // Looks the finding up through the window, as a caller that knows only the item must. A row
  // without a finding is recorded as 0, 0 and an empty pointer, so the two vectors keep the same
  // length and index.
  void OpenResultLocation(LReportCtrlValidatorWnd& window, int item) override {
    LValidateResultRef finding = window.FindingOfRow(item);
    opened.push_back(finding ? std::make_pair(finding->line, finding->column)
                             : std::make_pair(0u, 0u));
    openedPointers.push_back(finding ? Utf16ToUtf8(finding->jsonpointerInstance) : "");
  }
  void OnResultsCleared() override { ++cleared; }
  void OnResultsCommand(int command) override { commands.push_back(command); }

  int filesChanged = 0;
  int selectionChanged = 0;
  int cleared = 0;
  std::vector<long> clickedData;
  std::vector<int> buttonUpColumns;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> opened;
  std::vector<std::string> openedPointers;
  std::vector<int> commands;
};

// Makes a finding located by a JSON pointer. The text may hold markup such as <b>, and the caller
// owns the result until it moves it into a set.
std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::uint32_t line,
                                         std::uint32_t column, const char16_t* text,
                                         const char16_t* pointer) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = line;
  finding->column = column;
  finding->SetDescription(text);
  finding->jsonpointerInstance = pointer;
  return finding;
}

// One error and one warning, so that each filter and counter has exactly one finding to work on.
// The set is built as a unique_ptr and becomes shared on return, which lets a test keep it while
// the pane shows it.
std::shared_ptr<LValidateResults> JSONResults() {
  auto results = std::make_unique<LValidateResults>();
  results->path = u"/home/user/orders.json";
  results->done = true;
  results->valid = false;
  results->schemaPath = u"/home/user/orders.schema.json";
  results->AddFinding(Finding(kValidateResultError, 3, 14,
                              u"Value <b>\"abc\"</b> is not of type <i>integer</i>", u"/count"));
  results->AddFinding(Finding(kValidateResultWarning, 7, 5,
                              u"Property <b>note</b> is not defined in the schema",
                              u"/items/0/note"));
  results->sourceLines[3] = "  \"count\": \"abc\",";
  return results;
}

// The XML counterpart: its one finding is located by an XPath in place of a pointer, and its
// description mixes entities with tags.
std::shared_ptr<LValidateResults> XMLResults() {
  auto results = std::make_unique<LValidateResults>();
  results->path = u"/home/user/catalog.xml";
  results->done = true;
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kValidateResultError;
  finding->line = 12;
  finding->column = 9;
  finding->SetDescription(
      u"Element &apos;<b>price</b>&apos; is not valid for content model: "
      u"&apos;(title,author)&apos;");
  finding->xpath = u"/catalog/book[2]/price";
  results->AddFinding(std::move(finding));
  results->sourceLines[12] = "    <price>12</price>";
  return results;
}

// Works on the application's main frame, which it neither creates nor destroys. Whatever a test
// puts into the pane therefore has to be taken out again in TearDown.
class ResultsPaneWindow : public ::testing::Test {
protected:
  void SetUp() override {
    frame_ = AppWithFrame().MainFrame();
    ASSERT_NE(frame_, nullptr);
    frame_->ShowPane(kPaneResults);
    pane_ = frame_->ResultsPane();
    ASSERT_NE(pane_, nullptr);
    // Copied text lands in clipboard_ instead of the system clipboard. The lambda holds this
    // fixture, so the writer must be removed before the fixture goes.
    pane_->SetClipboardWriter([this](const std::u16string& text) { clipboard_.push_back(text); });
    Pump();
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, and then the pane may still be
    // null.
    if (pane_) {
      // Empties the pane and also replaces the filler by null, since filler_ is a member and dies
      // with the fixture.
      pane_->ShowResults(nullptr, nullptr, 100, nullptr);
      pane_->SetClipboardWriter(nullptr);
    }
    Pump();
  }

  CReportCtrl& Grid() { return *pane_->ValidatorWnd().GetResultsReportCtrl(); }
  // Takes a row number and turns it into an item first, because GetItemText expects an item.
  std::string Cell(int row, int column) {
    return Utf16ToUtf8(Grid().GetItemText(Grid().GetItemOfRow(row), column));
  }
  // The toolbar knows its tools by toolkit ids, so the command number has to be converted.
  wxString Label(int command) { return pane_->ToolBar()->GetToolLabel(ToToolkitId(command)); }
  // The results list painted by its own painting into a picture (which the
  // pane's screenshot shows when asked for).
  wxImage PaintedGrid(const std::string& name = {}) {
    Pump();
    const wxSize size = Grid().GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      // The device context lives only in this inner block, so the bitmap is free again before it
      // is saved or converted to an image.
      wxMemoryDC memory(bitmap);
      memory.SetBackground(*wxWHITE_BRUSH);
      memory.Clear();
      Grid().PaintTo(memory, LReportRect{0, 0, size.x, size.y});
    }
    // A picture is written only when the caller gives a name and the variable names a folder;
    // otherwise the painting serves the pixel count alone.
    const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!name.empty() && folder && *folder)
      bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    return bitmap.ConvertToImage();
  }
  // Pixels of the preview text's colour in the painted results list.
  int HighlightPixels(const std::string& name = {}) {
    // A pixel counts when each channel is less than 40 away from the highlight colour, which lets
    // slightly blended text edges count.
    const wxImage image = PaintedGrid(name);
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (std::abs(image.GetRed(x, y) - kResultsHighlightColour.r) < 40 &&
            std::abs(image.GetGreen(x, y) - kResultsHighlightColour.g) < 40 &&
            std::abs(image.GetBlue(x, y) - kResultsHighlightColour.b) < 40)
          ++count;
    return count;
  }

  CMainFrame* frame_ = nullptr;
  LQuorriResultsPane* pane_ = nullptr;
  LRecordingFiller filler_;
  std::vector<std::u16string> clipboard_;
};

TEST_F(ResultsPaneWindow, FindingsShowAsRowsWithTheirDescriptionsDrawn) {
  // With no results there is no pixel in this colour, so the counts further down can only come
  // from painted descriptions.
  EXPECT_EQ(HighlightPixels(), 0);
  const auto results = JSONResults();
  pane_->ShowResults(results, nullptr, 100, &filler_);
  Pump();

  ASSERT_EQ(Grid().GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "Error");
  EXPECT_EQ(Cell(0, 2), "3");
  EXPECT_EQ(Cell(0, 3), "14");
  EXPECT_EQ(Cell(1, 1), "Warning");
  EXPECT_EQ(Cell(1, 2), "7");
  EXPECT_EQ(Cell(1, 3), "5");
  // The pane shows a selection of the filler's set, which it shares: the
  // rows are the set's own findings.
  const LValidateResults* shown = pane_->ValidatorWnd().GetCurrentResults();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, results.get());
  LValidateResultRef first = pane_->ValidatorWnd().FindingOfRow(Grid().GetItemOfRow(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->jsonpointerInstance, u"/count");
  EXPECT_EQ(first.get(), results->findings[0].get());
  EXPECT_FALSE(pane_->ValidatorWnd().IsFilesListShown());
  // The number is padded to two places, hence the leading space; 25 errors give "25 Errors"
  // without one.
  EXPECT_EQ(Label(kCmdResultsShowErrors), " 1 Errors");
  EXPECT_EQ(Label(kCmdResultsShowWarnings), " 1 Warnings");

  // The descriptions are painted below the rows in the preview colour.
  EXPECT_GT(HighlightPixels("results-list-json"), 50);
  windowtest::SaveScreenshot("results-pane-json");

  const auto xml = XMLResults();
  pane_->ShowResults(xml, nullptr, 100, &filler_);
  Pump();
  // The new set replaces the old one: a single row, not three.
  ASSERT_EQ(Grid().GetRowCount(), 1);
  EXPECT_EQ(Cell(0, 2), "12");
  EXPECT_EQ(Cell(0, 3), "9");
  EXPECT_GT(HighlightPixels("results-list-xml"), 50);
  windowtest::SaveScreenshot("results-pane-xml");
}

TEST_F(ResultsPaneWindow, ADoubleClickTellsTheFillerWhichFinding) {
  const auto results = JSONResults();
  pane_->ShowResults(results, nullptr, 100, &filler_);
  Pump();
  ASSERT_EQ(Grid().GetRowCount(), 2);

  LReportRect cell;
  // Item rectangles are in the list's client coordinates, but the simulator moves the real
  // pointer, so a point just inside the cell is converted to screen coordinates.
  ASSERT_TRUE(Grid().GetItemRect(Grid().GetItemOfRow(1), 1, cell, RCIR_BOUNDS));
  const wxPoint target = Grid().ClientToScreen(wxPoint(cell.left + 10, cell.top + 5));
  wxUIActionSimulator mouse;
  mouse.MouseMove(target);
  Pump();
  mouse.MouseDblClick();
  // Simulated clicks travel through the window system and may arrive late, so the test waits for
  // the filler to be called rather than trusting one Pump.
  ASSERT_TRUE(PumpUntil([&] { return !filler_.opened.empty(); }, 5));
  EXPECT_EQ(filler_.opened.front(), std::make_pair(7u, 5u));
  EXPECT_EQ(filler_.openedPointers.front(), "/items/0/note");
  // The button went down on the row first, with its finding's index.
  ASSERT_FALSE(filler_.clickedData.empty());
  // The second row carries index 1, counted from zero in the set's findings.
  EXPECT_EQ(filler_.clickedData.front(), 1);
}

TEST_F(ResultsPaneWindow, FiltersCopyAndClearGoThroughThePanesCommands) {
  const auto results = JSONResults();
  pane_->ShowResults(results, nullptr, 100, &filler_);
  Pump();

  // Sends the event that a click on the tool would raise, with the toolkit id and the toolbar as
  // its source. The same event is sent twice: the first hides the errors, the second brings them
  // back.
  wxCommandEvent toggle(wxEVT_TOOL, ToToolkitId(kCmdResultsShowErrors));
  toggle.SetEventObject(pane_->ToolBar());
  pane_->ToolBar()->ProcessWindowEvent(toggle);
  Pump();
  // Only the warning is left, and it has moved up to row 0.
  ASSERT_EQ(Grid().GetRowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "Warning");
  EXPECT_EQ(Label(kCmdResultsShowErrors), " 1 Errors");  // still counted
  EXPECT_FALSE(pane_->Presenter().showErrors);
  pane_->ToolBar()->ProcessWindowEvent(toggle);
  Pump();
  EXPECT_EQ(Grid().GetRowCount(), 2);

  pane_->OnPaneMenuCommand(kCmdResultsCopyAsXML);
  ASSERT_EQ(clipboard_.size(), 1u);
  const std::string xml = Utf16ToUtf8(clipboard_[0]);
  EXPECT_NE(xml.find("<log>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("path=\"/home/user/orders.json\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<jsonpointer_instance>/count</jsonpointer_instance>"), std::string::npos)
      << xml;

  pane_->OnPaneMenuCommand(33999);
  // The filler got this command and no other, so the copy before it was dealt with by the pane
  // alone.
  EXPECT_EQ(filler_.commands, std::vector<int>{33999});
  pane_->OnPaneMenuCommand(kCmdResultsClear);
  Pump();
  // Clearing reaches the filler through its own callback, once, and also resets the counters on
  // the toolbar.
  EXPECT_EQ(filler_.cleared, 1);
  EXPECT_EQ(Grid().GetRowCount(), 0);
  EXPECT_FALSE(pane_->Presenter().HasDisplayed());
  EXPECT_EQ(Label(kCmdResultsShowErrors), " 0 Errors");
}

TEST_F(ResultsPaneWindow, ALimitCutsTheRowsAndFixesFollowTheFindings) {
  auto results = std::make_unique<LValidateResults>();
  results->path = u"/data/big.json";
  results->done = true;
  // With 25 errors and a limit of 10, rows 0 to 9 are errors, row 10 is the notice and row 11 the
  // fix. The limit cuts only the rows: the toolbar still counts all 25.
  for (int i = 1; i <= 25; ++i)
    results->AddFinding(Finding(kValidateResultError, i, 1, u"error", u"/a"));
  auto fixes = std::make_unique<LValidateResults>();
  // Fixes travel in a set of their own, beside the findings, and are listed after them.
  fixes->Add(Finding(kValidateResultValidationFix, 2, 1, u"Add <b>name</b>", u""));
  pane_->ShowResults(std::move(results), std::move(fixes), 10, &filler_);
  Pump();
  ASSERT_EQ(Grid().GetRowCount(), 12);  // ten errors, the notice, the fix
  EXPECT_EQ(Cell(10, 1), "Message");
  EXPECT_EQ(Cell(11, 1), "Validation fix");
  EXPECT_EQ(Label(kCmdResultsShowErrors), "25 Errors");
  EXPECT_EQ(Label(kCmdResultsShowFixes), " 1 Patches");

  // Replaces the fixes alone: 12 rows less the one fix leaves 11, with the errors and the notice
  // untouched.
  pane_->ShowFixes(nullptr);
  Pump();
  EXPECT_EQ(Grid().GetRowCount(), 11);
  EXPECT_EQ(Label(kCmdResultsShowFixes), " 0 Patches");
}

TEST_F(ResultsPaneWindow, TheCaptionCanBeRenamed) {
  pane_->SetCaption(u"Results - orders.json");
  Pump();
  EXPECT_EQ(pane_->Caption(), "Results - orders.json");
  // TearDown does not touch the caption, so the test itself ends on the plain one.
  pane_->SetCaption(u"Results");
  EXPECT_EQ(pane_->Caption(), "Results");
}

}  // namespace
