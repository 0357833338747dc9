// The report grid in a real window: what it paints, what mouse and keys do
// to it, and what its parent hears.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/CReportEditors.h"
#include "dialogs/controls/CReportSubItemListCtrl.h"
#include "dialogs/controls/FlatHeaderWindows.h"
#include "dialogs/controls/LMemDC.h"
#include "dialogs/controls/LWindowScroller.h"

// Colours print as rgb(r, g, b) in failure messages.
void PrintTo(const wxColour& colour, std::ostream* out) {
  *out << colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

namespace {

// The grid is created with this id and the panel's binding filters on it, so both uses must agree
// or the fixture records nothing.
constexpr int kGridId = 16001;

// Simulated input comes back through the window system, so a single pass over the queue may run
// before it has arrived. Each round dispatches what is waiting, runs the idle work and then sleeps
// 10 ms; the default of five rounds takes at least 50 ms. The argument of Yield lets a nested call
// return quietly instead of asserting.
void Pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Tests the condition before looking at the clock, so one that already holds returns at once
// without pumping. On timeout it returns false and leaves the failure to the caller, which wraps
// it in ASSERT_TRUE.
bool PumpUntil(const std::function<bool()>& done, double seconds = 5) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(1);
  }
  return true;
}

// Turns the grid's packed colour into a wxColour, so that it compares directly with what Pixel
// returns.
wxColour Colour(LColorRef c) {
  return wxColour(RedOf(c), GreenOf(c), BlueOf(c));
}

// A frame with a panel that holds the grid and a text box to take the focus
// away; the panel records every notification and answers from a table.
class ReportCtrlWindow : public ::testing::Test {
protected:
  // The panel is bound before a grid exists, so notifications sent while MakeGrid fills the grid
  // are recorded too. Tests that need exact codes clear the lists first or look at codes that
  // filling does not send. The text box starts at y 330, below the grid's 320 pixels, so it does
  // not cover the grid.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(520, 420));
    panel = new wxPanel(frame);
    other = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(0, 330), wxSize(200, 30));
    panel->Bind(
        EVT_REPORT_NOTIFY,
        [this](LReportNotifyEvent& event) {
          codes.push_back(event.Code());
          // Item() is read only for codes outside this list. Preview, cell drawing and edit events
          // have their own payloads, read through Preview(), DrawCell() and Edit(). A new code
          // without an item payload has to be added here.
          if (event.Code() != RCN_COLUMNCLICK && event.Code() != RCN_PREVIEWPAINT &&
              event.Code() != RCN_DRAWCELL && event.Code() != RCN_GETITEMDATA &&
              event.Code() != RCN_BEGINEDIT && event.Code() != RCN_ENDEDIT)
            items.push_back(event.Item().item);
          // Runs after the recording, so the code is in the list even when a test's handler
          // returns early. The handler gets the event by reference and can set its answer.
          if (handler) handler(event);
        },
        kGridId);
    frame->Show();
    Pump();
  }

  // Destroying a top-level window is deferred to idle time. Pumping here lets the frame and its
  // children go before the next test opens its own frame.
  void TearDown() override {
    frame->Destroy();
    Pump();
  }

  // Makes three columns of 100, 100 and 200 pixels that fill the 400 pixel width: "Name" at 0-100,
  // "Line" at 100-200, "Text" at 200-400. The pixel and drag positions in the tests rest on these
  // numbers. The third column is left empty, so x 390 shows plain row background.
  CReportCtrl* MakeGrid(std::uint32_t style, int rows) {
    grid = new CReportCtrl;
    EXPECT_TRUE(grid->Create(style, wxRect(0, 0, 400, 320), panel, kGridId));
    const char16_t* captions[] = {u"Name", u"Line", u"Text"};
    for (int c = 0; c < 3; ++c) {
      structSUBITEM column;
      column.width = c == 2 ? 200 : 100;
      column.text = captions[c];
      grid->DefineColumn(c, column);
      // Defining a column and showing it are separate steps: this one puts column c at position c
      // of the visible order.
      grid->ActivateColumn(c, c);
    }
    for (int i = 0; i < rows; ++i) {
      // The letters run backwards, so an ascending sort visibly changes the order: with 5 rows,
      // item 0 is "row e" and item 4 is "row a". They wrap after 26 rows: with 30 rows, item 0
      // gets (29 % 26) = 3, "row d".
      const int item = grid->AddItemText(u"row " + std::u16string(1, u'a' + (rows - 1 - i) % 26));
      grid->SetItemText(item, 1, u"line");
    }
    Pump();
    return grid;
  }

  // The grid as its paint handler paints it. (Reading the screen back is
  // not reliable under a virtual X server: it may show an older picture.)
  wxImage Capture() {
    // Lets pending layout and scrolling settle, so the picture shows the state the test has just
    // set.
    Pump();
    const wxSize size = grid->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    {
      // The memory DC has to let go of the bitmap before the bitmap is converted, hence the inner
      // scope.
      wxMemoryDC memory(bitmap);
      grid->PaintTo(memory, LReportRect{0, 0, size.x, size.y});
    }
    return bitmap.ConvertToImage();
  }

  static wxColour Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }

  // The middle of a row, in grid client coordinates.
  wxPoint RowPoint(int row, int x = 50) const {
    // Counts from the row at the top of the view, so a scrolled grid works too. Rows are taken to
    // have equal height: a preview area above the wanted row is not added in.
    return wxPoint(x, grid->GetItemArea().top + (row - grid->GetTopRow()) * grid->GetRowHeight() +
                          grid->GetRowHeight() / 2);
  }

  // The move is pumped before the press, so the grid has seen the pointer at the new place when
  // the button goes down. Modifier keys are held around the click and released before the last
  // pump, so they do not leak into later input.
  void Click(const wxPoint& client, int modifiers = wxMOD_NONE, bool twice = false) {
    wxUIActionSimulator sim;
    sim.MouseMove(grid->ClientToScreen(client));
    Pump();
    if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
    if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
    if (twice)
      sim.MouseDblClick();
    else
      sim.MouseClick();
    if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
    if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
    Pump(10);
  }

  std::vector<int> Selected() const {
    std::vector<int> selected;
    // The walk over the selection ends at -2, which serves as the end mark here for both calls.
    for (int item = grid->GetFirstSelectedItem(); item != -2;
         item = grid->GetNextSelectedItem(item))
      selected.push_back(item);
    return selected;
  }

  // Counts since the fixture was set up or since the test last cleared the list, so codes sent
  // while the grid was filled are included.
  int CountOf(int code) const {
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }

  void SaveScreenshot(const char* name) {
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    // Without a folder in the environment no picture is taken, so normal runs write no files.
    if (!folder || !*folder) return;
    Capture().SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  // The frame owns the panel, and the panel owns the text box and the grid. These are plain
  // pointers that the fixture does not delete; destroying the frame ends them.
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
  wxTextCtrl* other = nullptr;
  CReportCtrl* grid = nullptr;
  // Codes in order of arrival. The items list skips some codes, so the two lists do not match
  // index by index.
  std::vector<int> codes;
  std::vector<int> items;
  // Set by a test that wants to answer or inspect events; empty by default, which the binding
  // checks before calling.
  std::function<void(LReportNotifyEvent&)> handler;
};

TEST_F(ReportCtrlWindow, AnEmptyGridShowsItsEmptyTextCentredOverTheColumns) {
  MakeGrid(0, 0);
  grid->SetProperty(RCP_EMPTYTEXT, u"No validation result available.");
  const wxImage image = Capture();
  const wxColour back = Colour(grid->BackColor);
  const int top = grid->GetItemArea().top;
  // The search starts with an impossible range. If no pixel differs from the background, inkRight
  // stays at -1 and the assertion below stops the test before a meaningless centre is computed.
  int inkLeft = 400;
  int inkRight = -1;
  for (int y = top + 2; y < top + 2 + grid->GetRowHeight(); ++y)
    for (int x = 0; x < 400; ++x)
      if (Pixel(image, x, y) != back) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
  ASSERT_GE(inkRight, 0) << "no text drawn";
  EXPECT_NEAR((inkLeft + inkRight) / 2, 200, 12);  // centred over the 400 pixels of columns
  // Samples every seventh pixel 60 pixels below the top of the items: the text takes its own line
  // and leaves the rest of the area as background.
  for (int x = 0; x < 400; x += 7) EXPECT_EQ(Pixel(image, x, top + 60), back);
}

TEST_F(ReportCtrlWindow, SelectedRowsShowTheSelectionColoursByFocusAndStyle) {
  MakeGrid(0, 5);
  grid->SetFocus();
  grid->SelectItem(2, false);
  // The focus change arrives through the event queue, and the selection colour depends on it, so
  // the picture has to wait for it.
  ASSERT_TRUE(PumpUntil([&] { return grid->HasFocus(); }));
  wxImage image = Capture();
  // x 390 lies in the empty "Text" column, so the pixel is row background and not part of a
  // letter.
  EXPECT_EQ(Pixel(image, 390, RowPoint(2).y), Colour(grid->SelectedBackColor));
  EXPECT_EQ(Pixel(image, 390, RowPoint(1).y), Colour(grid->BackColor));
  SaveScreenshot("report-grid-selection");

  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !grid->HasFocus(); }));
  image = Capture();
  // Without the focus and without RCS_SHOWSELALWAYS the selected row is painted like the others.
  // The style added next makes the same row use the inactive selection colour, set to a value that
  // differs from the colours checked before.
  EXPECT_EQ(Pixel(image, 390, RowPoint(2).y), Colour(grid->BackColor));
  grid->ModifyStyle(0, RCS_SHOWSELALWAYS);
  grid->InactiveSelectedBackColor = RGBColor(200, 210, 220);
  image = Capture();
  EXPECT_EQ(Pixel(image, 390, RowPoint(2).y), wxColour(200, 210, 220));
}

TEST_F(ReportCtrlWindow, RowColoursComeFromTheColourTable) {
  MakeGrid(RCS_ALTERNATEROWS, 4);
  // Entry 0 of the table colours the alternate rows, and entry 1 is the one item 2 refers to by
  // index. Rows 1 and 3 come out green, row 0 keeps the grid's background, and row 2 shows that an
  // item's own colour works on a row that does not alternate.
  grid->SetColor(0, RGBColor(0, 200, 0));
  grid->SetColor(1, RGBColor(250, 240, 10));
  structITEMINFO info;
  info.mask = RCIF_BACKCOLOR;
  info.item = 2;
  // The colour is set through column 0 but checked at x 390 in the third column, so it has to
  // cover the whole row.
  info.column = 0;
  info.backColor = 1;
  grid->SetItem(info);
  const wxImage image = Capture();
  EXPECT_EQ(Pixel(image, 390, RowPoint(0).y), Colour(grid->BackColor));
  EXPECT_EQ(Pixel(image, 390, RowPoint(1).y), wxColour(0, 200, 0));
  EXPECT_EQ(Pixel(image, 390, RowPoint(2).y), wxColour(250, 240, 10));
  EXPECT_EQ(Pixel(image, 390, RowPoint(3).y), wxColour(0, 200, 0));
}

TEST_F(ReportCtrlWindow, ChecksImagesGridLinesAndTreeButtonsArePainted) {
  MakeGrid(RCS_HGRID | RCS_VGRID, 0);
  wxImageList images(16, 16);
  images.Add(wxArtProvider::GetBitmap(wxART_ERROR, wxART_OTHER, wxSize(16, 16)));
  images.Add(wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, wxSize(16, 16)));
  ASSERT_TRUE(grid->SetImageList(&images));
  grid->GridColor = RGBColor(10, 200, 30);
  // One row for each check state from 0 to 7, so the item number equals its check state. The image
  // index alternates between the two icons.
  for (int check = 0; check < 8; ++check) {
    const int item = grid->AddItemText(u"check", check % 2, check);
    grid->SetItemText(item, 2, u"text");
  }
  structITEMINFO bold;
  bold.mask = RCIF_STATE;
  bold.item = 1;
  bold.column = 0;
  bold.state = RCIS_BOLD;
  grid->SetItem(bold);
  grid->SelectItem(3, false);
  const wxImage image = Capture();
  SaveScreenshot("report-grid-checks");
  const wxColour back = Colour(grid->BackColor);
  // A horizontal grid line at the bottom of each row, a vertical one at each column's right edge.
  const int rowHeight = grid->GetRowHeight();
  const int top = grid->GetItemArea().top;
  EXPECT_EQ(Pixel(image, 250, top + rowHeight - 1), wxColour(10, 200, 30));
  // Column 0 covers x 0 to 99, so its vertical line is on the last pixel, 99. In the same way the
  // horizontal line is on the last pixel line of the row.
  EXPECT_EQ(Pixel(image, 99, top + rowHeight / 2), wxColour(10, 200, 30));
  EXPECT_EQ(Pixel(image, 250, top + rowHeight / 2), back);
  // The image, then the check box: a crossed box (check 2, row 2) holds red.
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(0, 0, rect, RCIR_IMAGE));
  // Counts pixels that differ from the background; each comparison adds 0 or 1. The threshold asks
  // for a visible picture without tying the test to the look of the theme's icon.
  int ink = 0;
  for (int x = rect.left; x < rect.right; ++x)
    for (int y = rect.top; y < rect.bottom; ++y) ink += Pixel(image, x, y) != back;
  EXPECT_GT(ink, 20);
  ASSERT_TRUE(grid->GetItemRect(2, 0, rect, RCIR_CHECK));
  int red = 0;
  for (int x = rect.left; x < rect.right; ++x)
    for (int y = rect.top; y < rect.bottom; ++y) {
      const wxColour c = Pixel(image, x, y);
      // Strong red with little green and blue, so that smoothed edges of the cross may vary. The
      // same measure is used on row 1 below, where it has to find nothing.
      red += c.Red() > 200 && c.Green() < 80 && c.Blue() < 80;
    }
  EXPECT_GT(red, 3);
  ASSERT_TRUE(grid->GetItemRect(1, 0, rect, RCIR_CHECK));
  red = 0;
  for (int x = rect.left; x < rect.right; ++x)
    for (int y = rect.top; y < rect.bottom; ++y) {
      const wxColour c = Pixel(image, x, y);
      red += c.Red() > 200 && c.Green() < 80 && c.Blue() < 80;
    }
  EXPECT_EQ(red, 0);  // checked, not crossed
  // The image list is a local, while the grid lives until TearDown, so the grid is told to drop it
  // before it goes out of scope.
  grid->SetImageList(nullptr);
}

TEST_F(ReportCtrlWindow, TheParentPaintsPreviewAreasAndOwnerDrawnCells) {
  MakeGrid(0, 2);
  structITEMINFO info;
  // The mask names the fields SetItem is to apply: here the preview height and the state, leaving
  // the text of the cell alone.
  info.mask = RCIF_PREVIEWHEIGHT | RCIF_STATE;
  info.item = 0;
  info.column = 0;
  info.previewHeight = 30;
  info.state = RCIS_OWNERDRAW;
  grid->SetItem(info);
  int previews = 0;
  handler = [&](LReportNotifyEvent& event) {
    if (event.Code() == RCN_PREVIEWPAINT) {
      ++previews;
      const structNOTIFYPREVIEW& preview = event.Preview();
      EXPECT_EQ(preview.item, 0);
      EXPECT_EQ(preview.rect.Height(), 30);
      preview.dc->SetPen(*wxTRANSPARENT_PEN);
      preview.dc->SetBrush(wxBrush(wxColour(0, 0, 255)));
      preview.dc->DrawRectangle(preview.rect.left, preview.rect.top, preview.rect.Width(),
                                preview.rect.Height());
    } else if (event.Code() == RCN_DRAWCELL && event.DrawCell().info->column == 1) {
      const structNOTIFYDRAWCELL& cell = event.DrawCell();
      EXPECT_EQ(cell.info->text, u"line");
      cell.dc->SetPen(*wxTRANSPARENT_PEN);
      cell.dc->SetBrush(wxBrush(wxColour(255, 0, 0)));
      cell.dc->DrawRectangle(cell.rect.left, cell.rect.top, cell.rect.Width(), cell.rect.Height());
      event.SetAnswer(1);
    }
  };
  const wxImage image = Capture();
  EXPECT_GT(previews, 0);
  // The preview area begins one row height below the top of the items and is 30 pixels high, so 15
  // is its middle.
  const int previewY = grid->GetItemArea().top + grid->GetRowHeight() + 15;
  EXPECT_EQ(Pixel(image, 50, previewY), wxColour(0, 0, 255));
  EXPECT_EQ(Pixel(image, 150, RowPoint(0).y), wxColour(255, 0, 0));
  // The second row starts below the preview area; its cells are not owner-drawn.
  structHITTESTINFO hit;
  // Skips the first row and its 30 pixel preview, then goes 3 pixels into the next row.
  // RowPoint(1) would miss the preview height and land too high.
  hit.point = LReportPoint{150, grid->GetItemArea().top + grid->GetRowHeight() + 30 + 3};
  EXPECT_EQ(grid->HitTest(hit), 1);
  EXPECT_NE(Pixel(image, 150, hit.point.y), wxColour(255, 0, 0));
}

TEST_F(ReportCtrlWindow, ClicksSelectAndReachTheParent) {
  MakeGrid(0, 6);
  grid->SetItemData(3, 33);
  std::uintptr_t clickedData = 0;
  handler = [&](LReportNotifyEvent& event) {
    if (event.Code() == RCN_ITEMCLICK) clickedData = event.Item().data;
  };
  // The handler copies the item data out of the click event, so the 33 set on item 3 proves that
  // the event carries the data of the clicked row.
  Click(RowPoint(3));
  EXPECT_EQ(Selected(), std::vector<int>{3});
  EXPECT_EQ(clickedData, 33u);
  EXPECT_GE(CountOf(RCN_ITEMCLICK), 1);
  EXPECT_GE(CountOf(RCN_SELECTIONCHANGED), 1);
  EXPECT_GE(CountOf(RCN_ITEMBUTTONUP), 1);
  EXPECT_TRUE(grid->HasFocus());

  // Ctrl adds row 1 and also moves the anchor there. The Shift click on row 5 then selects 1 to 5;
  // with the anchor still on row 3 it would give 3 to 5.
  Click(RowPoint(1), wxMOD_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  Click(RowPoint(5), wxMOD_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Cleared so that the double click is counted on its own. Without modifiers it also reduces the
  // five selected rows to the one that was hit.
  codes.clear();
  Click(RowPoint(4), wxMOD_NONE, true);
  EXPECT_GE(CountOf(RCN_ITEMDBLCLICK), 1);
  EXPECT_EQ(Selected(), std::vector<int>{4});
}

TEST_F(ReportCtrlWindow, KeysMoveTheSelection) {
  MakeGrid(0, 30);
  Click(RowPoint(0));
  wxUIActionSimulator sim;
  sim.Char(WXK_DOWN);
  sim.Char(WXK_DOWN);
  // Simulated keys arrive later through the event queue, so the test waits for the focus row
  // rather than reading it straight away.
  ASSERT_TRUE(PumpUntil([&] { return grid->GetFocusRow() == 2; }));
  EXPECT_EQ(Selected(), std::vector<int>{2});
  sim.Char(WXK_END);
  ASSERT_TRUE(PumpUntil([&] { return grid->GetFocusRow() == 29; }));
  EXPECT_GT(grid->GetTopRow(), 0);  // the last row was scrolled into view
  // The scroll bar counts rows, not pixels: its position is the top row and its range is the
  // number of rows.
  EXPECT_EQ(grid->GetScrollPos(wxVERTICAL), grid->GetTopRow());
  EXPECT_EQ(grid->GetScrollRange(wxVERTICAL), 30);
  EXPECT_GE(CountOf(RCN_KEYDOWN), 3);
}

TEST_F(ReportCtrlWindow, HeaderClicksSortAndDividersResize) {
  MakeGrid(0, 5);  // column 0 reads "row e" ... "row a"
  const int headerY = grid->GetHeaderRect().top + grid->GetHeaderRect().Height() / 2;
  // x 40 is inside "Name" and well away from the divider at 100, so this is a click on the item
  // and not the start of a resize.
  Click(wxPoint(40, headerY));
  EXPECT_EQ(grid->GetItemText(grid->GetItemOfRow(0), 0), u"row a");
  EXPECT_EQ(grid->GetSortColumn(), 0);
  EXPECT_EQ(CountOf(RCN_COLUMNCLICK), 1);
  SaveScreenshot("report-grid-sorted");

  wxUIActionSimulator sim;
  // Grabs the right edge of "Name" at x 100 and pulls it 60 pixels to the right, which gives a
  // width of 160. The two pixels of tolerance allow for where exactly the divider was taken.
  sim.MouseMove(grid->ClientToScreen(wxPoint(100, headerY)));
  Pump();
  sim.MouseDown();
  Pump();
  sim.MouseMove(grid->ClientToScreen(wxPoint(160, headerY)));
  Pump();
  sim.MouseUp();
  Pump(10);
  EXPECT_NEAR(grid->GetColumnWidth(0), 160, 2);
  EXPECT_EQ(CountOf(RCN_HEADERCHANGED), 1);
  EXPECT_EQ(grid->GetSortColumn(), 0);  // a divider drag is no click
}

TEST_F(ReportCtrlWindow, TipsShowHeaderCaptionsAndCutOffCellTexts) {
  MakeGrid(RCS_CELLTIPS, 0);
  structSUBITEM tipped;
  tipped.flags = HDF_STRING | RCCF_TOOLTIP;
  tipped.width = 60;
  tipped.text = u"Message";
  grid->DefineColumn(3, tipped);
  // Shown at position 0, "Message" takes x 0 to 60 and pushes "Name" to 60-160. That is why x 30
  // probes the new column and x 80 and 130 probe "Name".
  grid->ActivateColumn(3, 0);
  const int item = grid->AddItemText(u"short");
  grid->SetItemText(item, 3, u"a text far too long for sixty pixels");
  // Hands the motion event straight to the grid, so the real pointer stays where it is and the tip
  // can be read as soon as the call returns. No tooltip at all counts as an empty tip.
  auto move = [&](int x, int y) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = x;
    motion.m_y = y;
    grid->GetEventHandler()->ProcessEvent(motion);
    return grid->GetToolTip() ? grid->GetToolTip()->GetTip() : wxString();
  };
  EXPECT_EQ(move(30, grid->GetHeaderRect().Height() / 2), "Sort by: Message");
  EXPECT_EQ(move(130, grid->GetHeaderRect().Height() / 2), "");  // "Name" has no tip flag
  grid->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return grid->HasFocus(); }));
  EXPECT_EQ(move(30, RowPoint(0).y), "a text far too long for sixty pixels");
  EXPECT_EQ(move(80, RowPoint(0).y), "");  // "short" fits
}

TEST_F(ReportCtrlWindow, TreeButtonsToggleNodes) {
  grid = MakeGrid(RCS_TREE, 0);
  structTREENODE* file = grid->InsertTreeItem(u"file.json", -1, -1, -1, RCTI_ROOT, RCTI_LAST);
  grid->InsertTreeItem(u"finding", -1, -1, -1, file, RCTI_LAST);
  grid->InsertTreeItem(u"other.xml", -1, -1, -1, RCTI_ROOT, RCTI_LAST);
  Pump();
  // The child "finding" is hidden while its parent is closed, so only the two root nodes count as
  // rows.
  ASSERT_EQ(grid->GetRowCount(), 2);
  // Half a row height from the left edge is on the tree button. The double click further down uses
  // x 60, on the text, and has to toggle the same node back.
  Click(RowPoint(0, grid->GetRowHeight() / 2));
  EXPECT_TRUE(file->expanded);
  EXPECT_EQ(grid->GetRowCount(), 3);
  EXPECT_EQ(CountOf(RCN_ITEMEXPANDED), 1);
  SaveScreenshot("report-grid-tree");
  Click(RowPoint(0, 60), wxMOD_NONE, true);
  EXPECT_FALSE(file->expanded);
}

TEST_F(ReportCtrlWindow, TheWheelAndTheScrollBarMoveTheRows) {
  MakeGrid(0, 100);
  EXPECT_EQ(grid->GetScrollRange(wxVERTICAL), 100);
  EXPECT_EQ(grid->GetScrollThumb(wxVERTICAL), grid->GetRowsPerPage(true));
  // A rotation of -120 with a delta of 120 is one notch downwards. At three lines per notch the
  // top row moves from 0 to 3.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  grid->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(grid->GetTopRow(), 3);
  // Releasing the thumb carries a position in rows, so 50 becomes the top row directly.
  wxScrollWinEvent thumb(wxEVT_SCROLLWIN_THUMBRELEASE, 50, wxVERTICAL);
  grid->GetEventHandler()->ProcessEvent(thumb);
  EXPECT_EQ(grid->GetTopRow(), 50);
  EXPECT_EQ(grid->GetScrollPos(wxVERTICAL), 50);
}

TEST_F(ReportCtrlWindow, DestroyingTheGridReportsEveryRow) {
  MakeGrid(0, 4);
  // Drops what filling the grid has sent. The comparisons below are exact, so one further code of
  // any kind during the destruction would fail the test.
  codes.clear();
  items.clear();
  // The binding is on the panel, which outlives the grid, so the deletions are still heard. The
  // pointer is cleared at once because it no longer refers to a living window.
  grid->Destroy();
  grid = nullptr;
  Pump();
  EXPECT_EQ(codes, std::vector<int>(4, RCN_ITEMDELETED));
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ReportCtrlWindow, MeasuredTextsWrapAtTheWidth) {
  MakeGrid(0, 0);
  const wxFont& font = grid->GetNormalFont();
  wxClientDC dc(grid);
  dc.SetFont(font);
  // The DC uses the same font as the measured text, so the expected heights are whole multiples of
  // its line height, whatever font the system has.
  const int line = dc.GetCharHeight();
  EXPECT_EQ(grid->MeasureText(font, u"one", nullptr), line);
  EXPECT_EQ(grid->MeasureText(font, u"one\ntwo", nullptr), 2 * line);
  // Without a rectangle only the line break in the text counts. This one limits the width to 30
  // pixels, so the words have to wrap; its height of 10 does not limit the result.
  LReportRect narrow{0, 0, 30, 10};
  EXPECT_GE(grid->MeasureText(font, u"several words that cannot fit", &narrow), 4 * line);
}

TEST(MemoryDC, DrawingReachesTheTargetWhenTheObjectGoes) {
  wxBitmap target(60, 40);
  wxMemoryDC dc(target);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  {
    // The area covers x 10 to 39 and y 10 to 29. The drawing inside it covers x 20 to 24 and y 15
    // to 19, so the probes at (12, 12), (22, 17) and (5, 5) fall on the background, the drawing
    // and the outside.
    const wxRect area(10, 10, 30, 20);
    LMemDC memory(dc, &area, wxColour(244, 247, 251));
    EXPECT_TRUE(memory.IsOffScreen());
    memory.Target().SetPen(*wxTRANSPARENT_PEN);
    memory.Target().SetBrush(*wxBLACK_BRUSH);
    memory.Target().DrawRectangle(20, 15, 5, 5);
  }
  // Takes the bitmap out of the DC before it is read. The inner scope has already ended, so the
  // off-screen picture has been copied over by then.
  dc.SelectObject(wxNullBitmap);
  const wxImage image = target.ConvertToImage();
  auto pixel = [&](int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  };
  EXPECT_EQ(pixel(12, 12), wxColour(244, 247, 251));  // the background inside the area
  EXPECT_EQ(pixel(22, 17), *wxBLACK);                 // the drawing, in the same coordinates
  EXPECT_EQ(pixel(5, 5), *wxWHITE);                   // outside the area nothing changed
}

TEST_F(ReportCtrlWindow, AScrollHelperDrivesTheWindowsBars) {
  auto* canvas =
      new wxWindow(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 150), wxVSCROLL | wxHSCROLL);
  Pump();
  LWindowScroller scroller(canvas);
  LScrollHelper helper;
  helper.PixelsPerUnit = 10;
  helper.Attach(&scroller);
  helper.SetDisplaySize(5, 100);  // 50 x 1000 pixels
  int width = 0;
  int height = 0;
  canvas->GetClientSize(&width, &height);
  EXPECT_EQ(canvas->GetScrollRange(wxVERTICAL), 100);
  // Whole units only: the division drops a partly visible one, so a client height of 135 pixels
  // gives a page of 13.
  EXPECT_EQ(helper.PageY(), height / 10);
  EXPECT_LE(canvas->GetScrollRange(wxHORIZONTAL), 1);  // five units fit
  helper.OnVScroll(LScrollHelper::kPageDown, 0);
  EXPECT_EQ(canvas->GetScrollPos(wxVERTICAL), helper.PageY());
  // With -1 a wheel notch moves by a whole page. One notch up from one page down therefore reaches
  // 0 again, where a step of a few lines would stop short.
  scroller.SetWheelScrollLines(-1);
  EXPECT_TRUE(helper.OnMouseWheel(0, 120));
  EXPECT_EQ(helper.PositionY(), 0);
  // Helper and scroller both work on the canvas, so the helper is detached while the window still
  // exists.
  helper.Detach();
  canvas->Destroy();
}

}  // namespace

namespace {

// Drags with the left button from one client point to another, in steps.
void HeaderDrag(CReportCtrl* grid, const wxPoint& from, const wxPoint& to) {
  wxUIActionSimulator sim;
  sim.MouseMove(grid->ClientToScreen(from));
  Pump();
  sim.MouseDown();
  Pump();
  // Moves in five pumped steps, so the grid sees a run of motions with the button down. From x 40
  // to 360 these are 104, 168, 232, 296 and 360.
  for (int step = 1; step <= 5; ++step) {
    sim.MouseMove(grid->ClientToScreen(from + (to - from) * step / 5));
    Pump();
  }
  sim.MouseUp();
  Pump(10);
}

TEST_F(ReportCtrlWindow, DraggingAHeaderItemMovesItsColumn) {
  MakeGrid(0, 3);
  const int y = grid->GetHeaderRect().top + 5;
  // "Name" onto the right half of "Text": it goes last.
  HeaderDrag(grid, wxPoint(40, y), wxPoint(360, y));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(CountOf(RCN_HEADERCHANGED), 1);
  EXPECT_EQ(CountOf(RCN_COLUMNCLICK), 0) << "a drag is no click";
  // A click without moving still sorts.
  Click(wxPoint(40, y));
  // After the move the order is "Line", "Text", "Name", so x 40 is now over "Line". The count was
  // 0 until here, so the 1 comes from this click alone.
  EXPECT_EQ(CountOf(RCN_COLUMNCLICK), 1);
  // Off the header: without the removal style nothing changes.
  HeaderDrag(grid, wxPoint(40, y), wxPoint(40, 200));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{1, 2, 0}));
}

TEST_F(ReportCtrlWindow, ADraggedHeaderItemFloatsUnderTheCursorOverARedMarker) {
  MakeGrid(0, 3);
  const LReportRect header = grid->GetHeaderRect();
  const int y = header.top + 5;
  wxUIActionSimulator sim;
  sim.MouseMove(grid->ClientToScreen(wxPoint(40, y)));
  Pump();
  sim.MouseDown();
  Pump();
  EXPECT_EQ(grid->HeaderDragImage(), nullptr) << "a press alone drags nothing";
  // Onto the right half of "Line": the column would land between it and "Text".
  for (int step = 1; step <= 4; ++step) {
    // The steps go to x 75, 110, 145 and 180. The last is past 150, the middle of "Line", which
    // makes the drop position the one after it. The button stays down so that the image and the
    // marker can be examined.
    sim.MouseMove(grid->ClientToScreen(wxPoint(40 + 140 * step / 4, y)));
    Pump();
  }
  CFHDragWnd* image = grid->HeaderDragImage();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsShown());
  const wxRect imageRect = image->GetScreenRect();
  EXPECT_EQ(imageRect.width, grid->GetHeaderItemRect(0).Width()) << "as wide as the item";
  EXPECT_TRUE(imageRect.Contains(grid->ClientToScreen(wxPoint(180, y))));
  CFHDropWnd* marker = grid->HeaderDropMarker();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->IsShown());
  // Centred on the divider before "Text" (x 200), standing out above and below.
  const wxRect markerRect = marker->GetScreenRect();
  // "Text" starts at x 200, so the divider in front of it is at 199, the last pixel of "Line".
  const wxPoint divider = grid->ClientToScreen(wxPoint(grid->GetHeaderItemRect(2).left - 1, 0));
  EXPECT_EQ(markerRect.x + markerRect.width / 2, divider.x);
  EXPECT_EQ(markerRect.height, header.Height() + 20);
  // The screen as the user sees it mid-drag, when pictures are asked for.
  if (const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR"); folder && *folder) {
    Pump(10);
    const wxRect r = grid->GetScreenRect().Inflate(0, 20);
    wxBitmap bitmap(r.width, r.height);
    {
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    bitmap.SaveFile(std::string(folder) + "/report-header-drag.png", wxBITMAP_TYPE_PNG);
  }
  sim.MouseUp();
  Pump(10);
  EXPECT_EQ(grid->HeaderDragImage(), nullptr);
  EXPECT_EQ(grid->HeaderDropMarker(), nullptr);
  // Dropping "Name" after "Line" swaps the first two columns. Image and marker exist only during
  // the drag and are gone after the release.
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{1, 0, 2}));
}

TEST_F(ReportCtrlWindow, TheHeaderIsFlatWithDividersAndASortArrow) {
  MakeGrid(0, 3);
  grid->SortItems(1, true);
  const wxImage image = Capture();
  const LReportRect header = grid->GetHeaderRect();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const int middle = header.top + header.Height() / 2;
  // Between the parts: the face colour; at the first divider (x 100) the
  // shadow line left of the highlight line.
  EXPECT_EQ(Pixel(image, 90, middle), face);
  EXPECT_EQ(Pixel(image, 99, middle), shadow);
  EXPECT_EQ(Pixel(image, 100, middle), highlight);
  // The sorted column "Line" has an arrow after its caption: some pixels of
  // the arrow's colours in the item, none in the unsorted "Name".
  auto arrowPixels = [&](int from, int to) {
    int found = 0;
    for (int x = from; x < to; ++x)
      for (int yy = header.top + 2; yy < header.bottom - 2; ++yy)
        if (Pixel(image, x, yy) == shadow) ++found;
    return found;
  };
  EXPECT_GT(arrowPixels(106, 194), 0);
  EXPECT_EQ(arrowPixels(6, 94), 0);
}

TEST_F(ReportCtrlWindow, DraggingAColumnOffTheHeaderHidesItWithTheRemovalStyle) {
  MakeGrid(RCS_COLUMNREMOVAL, 3);
  const int y = grid->GetHeaderRect().top + 5;
  // x 150 is in "Line", and y 200 is far below the header. The column leaves the visible order,
  // while its definition remains and could be shown again.
  HeaderDrag(grid, wxPoint(150, y), wxPoint(150, 200));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 2}));
  EXPECT_EQ(grid->GetColumnCount(), 3) << "the definition stays";
}

// A chooser whose rows can be painted into a bitmap.
class PaintableChooser : public CReportSubItemListCtrl {
public:
  using CReportSubItemListCtrl::CReportSubItemListCtrl;
  using CReportSubItemListCtrl::OnMeasureItem;
  // Draws one row without waiting for a paint event. The selection is set before drawing and is
  // not cleared when selected is false, so a picture of the unselected row has to be taken first.
  wxImage PaintRow(size_t row, bool selected) {
    const wxSize size(GetClientSize().x, OnMeasureItem(row));
    wxBitmap bitmap(size.x, size.y);
    {
      wxMemoryDC memory(bitmap);
      if (selected) SetSelection(static_cast<int>(row));
      OnDrawItem(memory, wxRect(size), row);
    }
    return bitmap.ConvertToImage();
  }
};

TEST_F(ReportCtrlWindow, AColumnDraggedFromTheChooserLandsWhereTheMarkerPoints) {
  MakeGrid(0, 3);
  // Hiding "Line" is what gives the chooser its one entry, and it moves "Text" to the left. The
  // positions used below follow from that.
  grid->DeactivateColumn(1);  // "Name" 0-100, "Text" 100-300
  auto* chooser =
      new PaintableChooser(panel, wxID_ANY, wxPoint(405, 0), wxSize(110, 200), wxBORDER_STATIC);
  chooser->Attach(grid);
  Pump();
  ASSERT_EQ(chooser->GetItemCount(), 1u);
  EXPECT_EQ(chooser->GetEntries()[0].caption, u"Line");

  // The row: a frame in the grid's highlight colour around its face colour;
  // selected, the button shadow inside.
  const wxImage row = chooser->PaintRow(0, false);
  EXPECT_EQ(Pixel(row, 0, 0), Colour(grid->HighlightColor));
  EXPECT_EQ(Pixel(row, row.GetWidth() - 1, row.GetHeight() - 1), Colour(grid->DarkShadowColor));
  EXPECT_EQ(Pixel(row, row.GetWidth() - 3, 2), Colour(grid->FaceColor));
  const wxImage selected = chooser->PaintRow(0, true);
  EXPECT_EQ(Pixel(selected, selected.GetWidth() - 3, 2),
            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));

  // Start and end lie in two different windows, so the path between them is computed in screen
  // coordinates.
  const wxPoint start = chooser->ClientToScreen(wxPoint(40, chooser->OnMeasureItem(0) / 2));
  const int y = grid->GetHeaderRect().top + 5;
  wxUIActionSimulator sim;
  // Leaves the button down on purpose, so the caller can look at the drag in progress. Each call
  // needs a MouseUp afterwards.
  auto dragTo = [&](const wxPoint& client) {
    sim.MouseMove(start);
    Pump();
    sim.MouseDown();
    Pump();
    const wxPoint end = grid->ClientToScreen(client);
    for (int step = 1; step <= 5; ++step) {
      sim.MouseMove(start + (end - start) * step / 5);
      Pump();
    }
  };

  // Below the header the drop does nothing. (Escape is not pressed here:
  // without a window manager the keys go to the window under the pointer,
  // which is the drag image.)
  dragTo(wxPoint(250, 200));
  ASSERT_NE(chooser->DragImage(), nullptr);
  EXPECT_TRUE(chooser->DragImage()->IsShown());
  EXPECT_EQ(chooser->DragImage()->GetSize().x, chooser->GetClientSize().x);
  EXPECT_TRUE(chooser->IsDragging());
  // Away from the header there is no marker, which is how the user can tell that a drop here has
  // no effect.
  EXPECT_EQ(grid->HeaderDropMarker(), nullptr);
  sim.MouseUp();
  Pump(10);
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 2}));

  // On the right half of "Text": "Line" goes last and leaves the chooser.
  dragTo(wxPoint(250, y));
  ASSERT_NE(grid->HeaderDropMarker(), nullptr);
  const wxRect marker = grid->HeaderDropMarker()->GetScreenRect();
  // "Text" covers x 100 to 300 and 250 is in its right half, so the marker is centred on its right
  // edge at 300.
  EXPECT_EQ(marker.x + marker.width / 2, grid->ClientToScreen(wxPoint(300, 0)).x);
  sim.MouseUp();
  Pump(10);
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(chooser->GetItemCount(), 0u);
  EXPECT_EQ(chooser->DragImage(), nullptr);
  EXPECT_EQ(grid->HeaderDropMarker(), nullptr);
}

}  // namespace

namespace {

// The cell's text as the grid holds it.
std::string CellText(CReportCtrl& grid, int item, int column) {
  // Converts to UTF-8, so the tests can compare the cell with plain string literals and failure
  // messages stay readable.
  return grid.GetItemText(item, column) == u""
             ? std::string()
             : wxString(CReportCtrl::ToWx(grid.GetItemText(item, column))).utf8_string();
}

std::string EditorText(CReportCtrl& grid) {
  // The editor may be a text box or a combo box. Without an open edit both casts give null, and
  // the text returned at the end makes a comparison fail with a clear message instead of a crash.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(grid.Editor())) return edit->GetValue().utf8_string();
  if (auto* combo = dynamic_cast<wxComboBox*>(grid.Editor()))
    return combo->GetValue().utf8_string();
  return "<no editor>";
}

}  // namespace

TEST_F(ReportCtrlWindow, KeysStartAndEndInPlaceEditsOfTheFocusCell) {
  MakeGrid(RCS_CELLFOCUS, 4);
  grid->SetItemText(1, 0, u"alpha");
  std::vector<std::string> ended;  // texts the parent heard, with the key
  handler = [&](LReportNotifyEvent& event) {
    if (event.Code() == RCN_ENDEDIT)
      ended.push_back(std::to_string(event.Edit().key) + ":" +
                      wxString(CReportCtrl::ToWx(*event.Edit().text)).utf8_string());
  };
  // Puts the focus on the first cell of row 1, the cell that the cases below edit.
  Click(RowPoint(1));
  ASSERT_EQ(grid->GetFocusRow(), 1);
  wxUIActionSimulator sim;
  struct Case {
    int startKey;        // the key that starts the edit
    const char* shown;   // the editor's text once started
    const char* typed;   // then typed
    int endKey;          // the key that ends it
    const char* stored;  // the cell afterwards
    const char* heard;   // what the parent heard
  };
  // The cases build on each other and must keep their order: "alpha" becomes "xyz", Backspace
  // makes that "xy" and the typed letter "xyq", Escape leaves "xyq" although the parent hears "k",
  // and the last case adds "!".
  const Case cases[] = {
      // A letter replaces the text.
      {'x', "x", "yz", WXK_RETURN, "xyz", "13:xyz"},
      // Backspace removes the last character; Tab stores.
      {WXK_BACK, "xy", "q", WXK_TAB, "xyq", "9:xyq"},
      // Escape stores nothing.
      {'k', "k", "", WXK_ESCAPE, "xyq", "27:k"},
      // Enter starts with the caret at the end.
      {WXK_RETURN, "xyq", "!", WXK_RETURN, "xyq!", "13:xyq!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    grid->SetFocus();
    Pump();
    ended.clear();
    sim.Char(c.startKey);
    // Waits until the editor is open; letters sent earlier could still reach the grid.
    ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing(); }));
    EXPECT_EQ(EditorText(*grid), c.shown);
    EXPECT_EQ(grid->EditedItem(), 1);
    if (*c.typed) sim.Text(c.typed);
    Pump(10);
    sim.Char(c.endKey);
    // Waits for the parent's notification as well as for the end of the edit, as both are compared
    // next.
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing() && !ended.empty(); }));
    EXPECT_EQ(CellText(*grid, 1, 0), c.stored);
    EXPECT_EQ(ended, std::vector<std::string>{c.heard});
  }

  // The focus leaving the editor stores its text; the parent hears it whole
  // while the cell keeps its 255 characters.
  grid->SetFocus();
  Pump();
  sim.Char('w');
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing(); }));
  auto* edit = dynamic_cast<wxTextCtrl*>(grid->Editor());
  ASSERT_NE(edit, nullptr);
  // Sets 300 characters directly, more than the 255 the cell keeps, so the text the parent hears
  // and the stored text have to differ in length.
  edit->SetValue(wxString(300, 'w'));
  ended.clear();
  Click(wxPoint(grid->GetClientSize().x / 2, grid->GetClientSize().y - 5));
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }));
  // Both the click and the focus change could end the edit; the parent must still hear of it
  // exactly once.
  ASSERT_EQ(ended.size(), 1u);
  // The three extra characters are the prefix added by the handler: a key number of two digits and
  // the colon.
  EXPECT_EQ(ended[0].size(), 300u + 3u);
  EXPECT_EQ(CellText(*grid, 1, 0), std::string(255, 'w'));

  // A read-only row is not edited.
  {
    structITEMINFO readOnly;
    readOnly.mask = RCIF_STATE;
    readOnly.item = 2;
    readOnly.state = RCIS_READONLY;
    grid->SetItem(readOnly);
  }
  Click(RowPoint(2));
  sim.Char('z');
  Pump(10);
  EXPECT_FALSE(grid->IsEditing());
  // Item 2 of 4 got the letter 'a' + 1 from MakeGrid, so "row b" is the untouched text.
  EXPECT_EQ(CellText(*grid, 2, 0), "row b");
}

TEST_F(ReportCtrlWindow, TheParentCanEditWithItsOwnComboBox) {
  MakeGrid(RCS_CELLFOCUS, 3);
  grid->SetItemText(0, 1, u"one");
  bool listOnly = false;
  // Holds listOnly by reference, so changing it later in the test changes the kind of combo box
  // the next edit opens.
  handler = [&](LReportNotifyEvent& event) {
    if (event.Code() != RCN_BEGINEDIT) return;
    auto* combo = new CReportComboCtrl(event.Edit().item, event.Edit().column);
    // A failed assertion returns from the handler only, not from the test. The event then has
    // neither editor nor answer, so a control that was not created is not handed to the grid.
    ASSERT_TRUE(combo->Create(grid, CReportCtrl::kEditorId, event.Edit().rect,
                              {u"one", u"two", u"three"}, *event.Edit().text, listOnly));
    // The editor is handed over through the event, and the answer 1 tells the grid to use it. The
    // check for a CReportComboCtrl further down shows that it did.
    event.Edit().editor = combo;
    event.SetAnswer(1);
  };
  // An editable combo box: the typed letter replaces the text, Tab stores.
  Click(RowPoint(0, 150));
  ASSERT_EQ(grid->GetFocusRow(), 0);
  wxUIActionSimulator sim;
  // The starting letter becomes the first character of the new text, so "wo" is enough to complete
  // "two".
  sim.Char('t');
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing(); }));
  ASSERT_NE(dynamic_cast<CReportComboCtrl*>(grid->Editor()), nullptr);
  EXPECT_EQ(EditorText(*grid), "t");
  sim.Text("wo");
  Pump(10);
  sim.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }));
  EXPECT_EQ(CellText(*grid, 0, 1), "two");

  // A drop-down list: a letter does not type; the choice is stored when the
  // focus leaves, Escape drops it.
  listOnly = true;
  grid->SetFocus();
  Pump();
  sim.Char('q');
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing(); }));
  auto* combo = dynamic_cast<CReportComboCtrl*>(grid->Editor());
  ASSERT_NE(combo, nullptr);
  // In list mode the starting letter is not taken as text, so the box opens on the stored "two".
  EXPECT_EQ(EditorText(*grid), "two");
  // Index 2 is "three". The choice is made in code, so it is the loss of focus on the next line
  // that stores it.
  combo->SetSelection(2);
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }));
  EXPECT_EQ(CellText(*grid, 0, 1), "three");
  grid->SetFocus();
  Pump();
  sim.Char('q');
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing(); }));
  // Chooses "one", which differs from the stored "three". The cell still reading "three"
  // afterwards shows that Escape dropped the choice.
  dynamic_cast<CReportComboCtrl*>(grid->Editor())->SetSelection(0);
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }));
  EXPECT_EQ(CellText(*grid, 0, 1), "three");
}
