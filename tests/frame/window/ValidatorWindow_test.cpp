// The validation results window on its own, in a real window: one or more
// result sets, the files list and its selection, its sorting, the rows of a
// multi-line description and the action button of a fix.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"

namespace {

using windowtest::Pump;

// Stands in for the window's owner. It counts changes of the file selection and notes each action
// on a fix; the other callbacks have nothing to record.
class LCountingOwner : public LReportCtrlValidatorWndParentInterface {
public:
  void OnFilesSelectionChanged() override { ++filesChanged; }
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {}
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool& notHandled) override {
    notHandled = false;
  }
  void ApplyValidationFix(int, int column, const LValidateResult* finding, bool&) override {
    fixColumns.push_back(column);
    // A missing finding is noted as -1, so a test fails on the kind instead of reading through a
    // null pointer, and both vectors stay equally long.
    fixKinds.push_back(finding ? finding->kind : -1);
  }
  void OpenResultLocation(LReportCtrlValidatorWnd&, int) override {}
  void OnResultsCleared() override {}
  void OnResultsCommand(int) override {}

  int filesChanged = 0;
  std::vector<int> fixColumns;
  std::vector<int> fixKinds;
};

std::unique_ptr<LValidateResults> Set(const char16_t* path, int errors,
                                      const char16_t* description = u"error") {
  auto set = std::make_unique<LValidateResults>();
  set->path = path;
  set->done = true;
  for (int i = 0; i < errors; ++i) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->line = static_cast<std::uint32_t>(i + 1);
    finding->SetDescription(description);
    set->AddFinding(std::move(finding));
  }
  return set;
}

// The window gets the addresses of owner_ and list_, so both must last as long as it does. The
// frame is a raw pointer because wxWidgets deletes it after Destroy, together with its child
// windows.
class ValidatorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "results", wxDefaultPosition, wxSize(900, 600));
    window_ = new LReportCtrlValidatorWnd(&owner_, 1);
    // The window is given the address of the list, not a set. A test fills list_ and then calls
    // UpdateFilesList to have the window take up the change.
    window_->SetResultsList(&list_);
    ASSERT_TRUE(window_->Create(frame_, wxID_ANY, wxRect(0, 0, 880, 560)));
    frame_->Show();
    Pump();
  }
  void TearDown() override {
    // The sets are local to the test body and already gone by now, so the window has to drop its
    // rows before anything else happens.
    window_->ClearAll();
    // Destroy on a top-level window only schedules the deletion; the Pump after it lets the
    // deletion take place while owner_ and list_ still exist.
    frame_->Destroy();
    Pump();
  }

  CReportCtrl& Files() { return *window_->GetFilesReportCtrl(); }
  CReportCtrl& Results() { return *window_->GetResultsReportCtrl(); }
  std::string FileCell(int row, int column) {
    return Utf16ToUtf8(Files().GetItemText(Files().GetItemOfRow(row), column));
  }
  // Selects a files-list row as a click does, with the notifications.
  void SelectFileRow(int row, bool keepOthers) {
    // With keepOthers the row joins the selection; without it the row becomes the only one
    // selected.
    Files().SelectRows(row, row, true, keepOthers, false, true);
    Pump();
  }

  wxFrame* frame_ = nullptr;
  LReportCtrlValidatorWnd* window_ = nullptr;
  LCountingOwner owner_;
  std::vector<const LValidateResults*> list_;
};

TEST_F(ValidatorWindow, OneSetFillsTheWindowWithItsFindings) {
  const auto set = Set(u"/data/a.json", 3);
  list_ = {set.get()};
  window_->UpdateFilesList(false, false);
  Pump();
  EXPECT_FALSE(window_->IsFilesListShown());
  EXPECT_FALSE(Files().IsShown());
  EXPECT_EQ(window_->GetCurrentResults(), set.get());
  EXPECT_EQ(Results().GetRowCount(), 3);
  // With the files list hidden, the results start at the very top of the window.
  EXPECT_EQ(Results().GetPosition().y, 0);

  // Full paths show the files list even for one set, under the root "Files".
  window_->UpdateFilesList(true, false);
  Pump();
  EXPECT_TRUE(window_->IsFilesListShown());
  EXPECT_EQ(FileCell(0, 0), "Files");
  EXPECT_EQ(FileCell(1, 0), "/data/a.json");
  EXPECT_GT(Results().GetPosition().y, 0);
}

TEST_F(ValidatorWindow, TwoSetsAreListedUnderTheirFolderAndChosenInTheFilesList) {
  const auto a = Set(u"/data/a.json", 2);
  const auto b = Set(u"/data/b.json", 1);
  // Marked valid although it holds an error finding: the status column follows this flag, while
  // the rows follow the findings.
  b->valid = true;
  list_ = {a.get(), nullptr, b.get()};  // a null entry is skipped
  window_->UpdateFilesList(false, false);
  Pump();
  ASSERT_TRUE(window_->IsFilesListShown());
  // The folder both files share becomes the top row, and below it the files go by name only.
  ASSERT_EQ(Files().GetRowCount(), 3);
  EXPECT_EQ(FileCell(0, 0), "/data");
  EXPECT_EQ(FileCell(1, 0), "a.json");
  EXPECT_EQ(FileCell(1, 1), "not valid");
  EXPECT_EQ(FileCell(1, 2), "2");
  EXPECT_EQ(FileCell(2, 0), "b.json");
  EXPECT_EQ(FileCell(2, 1), "valid");
  EXPECT_TRUE(window_->HasResultRows());
  // With several sets none is chosen at first, so there is no current set and the results list
  // stays empty.
  EXPECT_EQ(window_->GetCurrentResults(), nullptr);
  EXPECT_EQ(Results().GetRowCount(), 0);
  // Two fifths of the height for the files list, the rest two pixels below.
  EXPECT_EQ(Files().GetSize().y, 2 * (window_->GetClientSize().y / 5));
  EXPECT_EQ(Results().GetPosition().y, Files().GetSize().y + 2);

  SelectFileRow(2, false);
  EXPECT_EQ(window_->GetCurrentResults(), b.get());
  EXPECT_EQ(Results().GetRowCount(), 2);  // "The file is valid." and the finding
  EXPECT_GE(owner_.filesChanged, 1);
  EXPECT_TRUE(window_->HasSelectedResultRow());

  // Adds a second file to the selection. "Current" means exactly one chosen file, so it turns null
  // and the results empty, while GetSelectedResults still gives both sets.
  SelectFileRow(1, true);
  EXPECT_EQ(window_->GetCurrentResults(), nullptr);
  EXPECT_EQ(Results().GetRowCount(), 0);
  std::vector<const LValidateResults*> selected;
  window_->GetSelectedResults(selected);
  EXPECT_EQ(selected.size(), 2u);
}

TEST_F(ValidatorWindow, TheCountColumnSortsAsNumbers) {
  const auto nine = Set(u"/data/nine.json", 9);
  const auto ten = Set(u"/data/ten.json", 10);
  // The set with ten errors comes first, so an ascending sort has to move it. Compared as text
  // "10" would stand before "9" and the order would be wrong.
  list_ = {ten.get(), nine.get()};
  window_->UpdateFilesList(false, false);
  ASSERT_TRUE(Files().SortItems(2, true));
  Pump();
  // Row 0 is the folder, which stays on top; the sorted files start at row 1.
  EXPECT_EQ(FileCell(1, 0), "nine.json");
  EXPECT_EQ(FileCell(2, 0), "ten.json");
  ASSERT_TRUE(Files().SortItems(2, false));
  EXPECT_EQ(FileCell(1, 0), "ten.json");
}

TEST_F(ValidatorWindow, ATwoLineDescriptionGetsATallerRow) {
  const auto one = Set(u"/data/a.json", 1, u"first line");
  const auto two = Set(u"/data/a.json", 1, u"first line\nsecond line");
  // Lists one set alone and reads the preview height of its first item. The mask names the field
  // that GetItem is to fill in.
  auto previewHeight = [&](const LValidateResults* set) {
    list_ = {set};
    window_->UpdateFilesList(false, false);
    structITEMINFO info;
    info.mask = RCIF_PREVIEWHEIGHT;
    info.item = 0;
    Results().GetItem(info);
    return info.previewHeight;
  };
  const int single = previewHeight(one.get());
  const int twice = previewHeight(two.get());
  // The second line must add more than a third, not a full doubling: a single height of 18 would
  // need more than 24.
  EXPECT_GT(twice, single + single / 3);
}

TEST_F(ValidatorWindow, TheActionButtonOfAFixTellsTheOwner) {
  auto set = Set(u"/data/a.json", 1);
  auto fix = std::make_unique<LValidateResult>();
  fix->kind = kValidateResultValidationFix;
  fix->SetDescription(u"Add the property <b>id</b>");
  // Added after the error, so the fix is the second row.
  set->Add(std::move(fix));
  list_ = {set.get()};
  window_->UpdateFilesList(false, false);
  Pump();
  ASSERT_EQ(Results().GetRowCount(), 2);
  LReportRect cell;
  ASSERT_TRUE(
      Results().GetItemRect(Results().GetItemOfRow(1), kResultsColumnAction, cell, RCIR_BOUNDS));
  const LReportPoint point{cell.left + 5, cell.top + 5};
  // The list's mouse handlers are called directly with client coordinates, so no real pointer is
  // involved. Press and release together must raise exactly one notification.
  Results().OnLeftButtonDown(point, RCMK_LBUTTON);
  Results().OnLeftButtonUp(point, 0);
  ASSERT_EQ(owner_.fixColumns.size(), 1u);
  EXPECT_EQ(owner_.fixColumns[0], kResultsColumnAction);
  EXPECT_EQ(owner_.fixKinds[0], kValidateResultValidationFix);

  window_->SetParentInterface(nullptr);  // without an owner nothing is raised
  // The count stays at 1, which also shows that a null owner is tolerated.
  Results().OnLeftButtonUp(point, 0);
  EXPECT_EQ(owner_.fixColumns.size(), 1u);
}

}  // namespace
