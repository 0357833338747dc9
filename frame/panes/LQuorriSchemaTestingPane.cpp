/*
 * Shows a two-tab pane: one tab gathers the settings of a new test collection, the other lists
 * collections, their runs and the files of each run. The list flattens its model into rows_ in
 * Rebuild, and painting, hit testing and scrolling walk these rows by their line counts, so a
 * change to the model shows correctly only after a Rebuild. Clicks that change runs go to the
 * environment with the database and then reload through ReloadRuns. Creating, running and deleting
 * collections goes through the events receiver. SetServices hands over these helpers; actions that
 * lack one do nothing.
 */
#include "frame/panes/LQuorriSchemaTestingPane.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "batch/LQuorriDB.h"
#include "dialogs/controls/WxText.h"
#include "foundation/DocumentLoader.h"
#include "grid/engine/GridColors.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

namespace {

// Stands for "no row" in selected_ and hovered_; as the largest std::size_t it can never be a real
// index.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The results files of runs are read whole; larger ones are not shown.
constexpr int kResultsLimitMB = 500;

// The colour table packs red in the lowest byte, then green, then blue: 0x00102030 becomes red
// 0x30, green 0x20, blue 0x10.
wxColour FromColorRef(std::uint32_t color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Draws one line of text, shortened with an ellipsis to fit the rectangle, and returns the width
// used. A rectangle with no or negative width draws nothing, so callers may subtract margins
// without checking for a narrow pane.
int DrawCut(wxDC& dc, const std::u16string& text, const wxRect& rect, int align,
            wxEllipsizeMode mode = wxELLIPSIZE_END) {
  if (rect.width <= 0 || text.empty()) return 0;
  const wxString shown =
      wxControl::Ellipsize(ToWx(text), dc, mode, rect.width, wxELLIPSIZE_FLAGS_NONE);
  dc.DrawLabel(shown, rect, align | wxALIGN_CENTER_VERTICAL);
  return std::min(rect.width, dc.GetTextExtent(shown).GetWidth());
}

// The largest odd number not above `limit`, at least 5.
int OddSide(int limit) {
  int side = std::max(limit, 5);
  return side % 2 == 0 ? side - 1 : side;
}

void DrawToggle(wxDC& dc, int x, int y, int side, bool collapsed) {
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(x, y, side, side);
  // An odd side has an exact middle: with side 11 the strokes run through offset 5, with five
  // pixels on either side.
  const int middle = side / 2;
  dc.DrawLine(x + 2, y + middle, x + side - 2, y + middle);
  if (collapsed) dc.DrawLine(x + middle, y + 2, x + middle, y + side - 2);
}

// The state mark of a run or file: the reference, passed or failed.
void DrawStateMark(wxDC& dc, int x, int y, bool reference, std::int32_t state) {
  wxColour colour;
  // The reference is tested first, so its own state does not show. A state that is neither passed
  // nor failed leaves the place empty.
  if (reference)
    colour = wxColour(230, 170, 20);
  else if (state == kTestPassed)
    colour = wxColour(40, 160, 60);
  else if (state == kTestFailed)
    colour = wxColour(210, 50, 50);
  else
    return;
  dc.SetPen(wxPen(colour));
  dc.SetBrush(wxBrush(colour));
  dc.DrawCircle(x + 8, y + 8, 6);
}

}  // namespace

// The list -----------------------------------------------------------------

LSchemaTestingList::LSchemaTestingList(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, "GridView") {
  // wxAutoBufferedPaintDC in OnPaint requires this style; the background is then drawn by
  // PaintRows alone.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetListFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_PAINT, &LSchemaTestingList::OnPaint, this);
  Bind(wxEVT_LEFT_UP, &LSchemaTestingList::OnLeftUp, this);
  Bind(wxEVT_MOTION, &LSchemaTestingList::OnMotion, this);
  Bind(wxEVT_MOUSEWHEEL, &LSchemaTestingList::OnWheel, this);
}

void LSchemaTestingList::SetServices(LJSONSchemaTestingEnvironment* environment,
                                     LQuorriDB* database, LDocumentLoader* loader,
                                     LQuorriSchemaTestingPaneEvents* events) {
  environment_ = environment;
  database_ = database;
  loader_ = loader;
  events_ = events;
}

// Derives the row metrics from the font. With a character height of 16, a line is 16 + 4 = 20
// pixels and the small font is 12 pixels high; the small font never goes below 10.
void LSchemaTestingList::SetListFont(const wxFont& font) {
  font_ = font;
  wxClientDC dc(this);
  dc.SetFont(font_);
  const int text = dc.GetCharHeight();
  line_ = text + text / 4;
  smallFont_ = font;
  smallFont_.SetPixelSize(wxSize(0, std::max(10, text * 3 / 4)));
  Refresh(false);
}

// Must follow each change to the collections, runs or expanded state, since rows_ holds indices
// into the model. A selection beyond the new end is dropped, the hover is forgotten until the
// mouse moves again, and the scroll position is fitted to the new height.
void LSchemaTestingList::Rebuild() {
  rows_ = model_.VisibleRows();
  if (selected_ != kNone && selected_ >= rows_.size()) selected_ = kNone;
  hovered_ = kNone;
  ClampScroll();
  Refresh(false);
  // Paints at once instead of waiting for the next paint event, so the change is visible even if
  // the caller goes on working.
  Update();
}

bool LSchemaTestingList::SelectedRow(LSchemaTestingRow& row) const {
  if (selected_ == kNone || selected_ >= rows_.size()) return false;
  row = rows_[selected_];
  return true;
}

bool LSchemaTestingList::SelectRow(std::size_t index) {
  if (index >= rows_.size()) return false;
  selected_ = index;
  Refresh(false);
  return true;
}

// Gives the top in window coordinates, so it is negative for a row scrolled out above. An index
// past the end gives the bottom of the last row.
int LSchemaTestingList::RowTop(std::size_t index) const {
  int top = -scroll_;
  for (std::size_t i = 0; i < index && i < rows_.size(); ++i) top += rows_[i].lines * line_;
  return top;
}

void LSchemaTestingList::ClampScroll() {
  int total = 0;
  for (const LSchemaTestingRow& row : rows_) total += row.lines * line_;
  const int visible = GetClientSize().y;
  // Leaves room for one empty line below the last row: 200 pixels of rows, a line of 20 and a
  // window of 100 allow scrolling up to 120. When everything fits, the inner value is negative and
  // the outer max makes it 0.
  scroll_ = std::max(0, std::min(scroll_, total + line_ - visible));
}

void LSchemaTestingList::OnWheel(wxMouseEvent& event) {
  // One wheel notch moves three lines, so 60 pixels at a line height of 20. Turning the wheel
  // forward gives a positive rotation and moves towards the top. The max keeps a reported delta of
  // 0 from dividing by zero.
  scroll_ -= event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * 3 * line_;
  ClampScroll();
  Refresh(false);
}

// Opens or closes a collection or run row. Opening a run first reads its results file into the
// run, whose files become the item rows when Rebuild flattens the model. If the file cannot be
// read or parsed, the row still opens, with the items the run already holds. The row must not be a
// reference into rows_, which Rebuild replaces.
void LSchemaTestingList::Toggle(const LSchemaTestingRow& row) {
  const bool expand = !model_.IsExpanded(row);
  if (expand && row.kind == kTestingRunRow && environment_ && loader_) {
    // The run's files come from its results file each time it opens.
    LQuorriSchemaTestRun& run = model_.Collections()[row.collection].runs[row.run];
    const std::u16string path = environment_->GetSchemaTestRunResultsPath(run);
    std::u16string text, error;
    if (!path.empty() && loader_->LoadDocument(path, text, error, false, kResultsLimitMB)) {
      bool wellFormed = false;
      std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, true, wellFormed);
      if (tree)
        if (LJSONNode* tests = FindJSONNodeByPointer(tree.get(), u"#/0/tests"))
          environment_->LoadSchemaTestRunResults(run, tests);
    }
  }
  model_.SetExpanded(row, expand);
  Rebuild();
}

// Reads the runs of one collection from the database again after a run was added, removed or made
// the reference. An index past the end is ignored, which covers a list that became shorter in the
// meantime.
void LSchemaTestingList::ReloadRuns(std::size_t collection) {
  if (!environment_ || !database_ || collection >= model_.Collections().size()) return;
  LQuorriSchemaTestingEntry& entry = model_.Collections()[collection];
  environment_->LoadSchemaTestRuns(entry, *database_);
  // The environment's own copy follows, so that a run compares with the
  // reference chosen here.
  if (LQuorriSchemaTestingEntry* known = environment_->FindCollection(entry.id))
    known->runs = entry.runs;
  Rebuild();
}

// Place of the cross that removes a run, just right of the date. The width is measured on a sample
// as long as a full date and time, so the cross stands in the same column on each run row.
// Painting and hit testing both ask here, which keeps the drawn cross and the clickable area
// together.
wxRect LSchemaTestingList::RemoveRect(const wxRect& row) const {
  wxClientDC dc(const_cast<LSchemaTestingList*>(this));
  dc.SetFont(font_);
  const int dateWidth = dc.GetTextExtent("0000-00-00T00:00:00").GetWidth();
  return wxRect(row.x + 2 + dateWidth + 4, row.y + 2, 22, std::min(22, line_ - 2));
}

// Place of the "Set as reference" button, on the third line of a run row at its right edge. It
// leaves the small font selected in the DC, so a caller that draws with the list font afterwards
// has to set it again.
wxRect LSchemaTestingList::ReferenceRect(wxDC& dc, const wxRect& row) const {
  dc.SetFont(smallFont_);
  const wxSize text = dc.GetTextExtent("Set as reference");
  // The padding is a quarter of the height the text leaves free, at least one pixel. With a line
  // of 20 and text 100 wide and 12 high it is 2, so the button is 104 by 16.
  const int p = std::max(1, (line_ - text.y) / 4);
  const int y3 = row.y + 2 * line_;
  return wxRect(row.GetRight() - 3 * p - text.x, y3 + p - p, text.x + 2 * p, text.y + 2 * p);
}

// Finds the row under a point and which part of it was hit. It repeats the geometry of PaintRows,
// so indents, toggle places and line numbers have to change in both. Index and part are set only
// when the result is true.
bool LSchemaTestingList::HitTest(const wxPoint& point, std::size_t& index, Part& part) const {
  const int width = GetClientSize().x;
  int top = -scroll_;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const LSchemaTestingRow& row = rows_[i];
    const int height = row.lines * line_;
    if (point.y >= top && point.y < top + height) {
      index = i;
      part = kPartRow;
      // Each level is indented by one line height: at 20 pixels a collection starts at 0, a run at
      // 20 and an item at 40.
      const int indent = row.kind == kTestingCollectionRow ? 0
                         : row.kind == kTestingRunRow      ? line_
                                                           : 2 * line_;
      const wxRect rect(indent, top, width - indent, height);
      const int side = OddSide(line_ - 8);
      // The box is drawn 4 pixels in, so side + 8 leaves a margin of 4 on its right as well. Only
      // the first line counts; lower down, a click at the same x selects the row.
      if (row.kind == kTestingCollectionRow && point.x < rect.x + side + 8 &&
          point.y < top + line_) {
        part = kPartToggle;
      } else if (row.kind == kTestingRunRow) {
        const LQuorriSchemaTestRun& run = model_.Collections()[row.collection].runs[row.run];
        wxClientDC dc(const_cast<LSchemaTestingList*>(this));
        // The toggle of a run stands on its third line, unlike that of a collection.
        if (point.y >= top + 2 * line_ && point.x < rect.x + side + 8)
          part = kPartToggle;
        else if (!run.isReference && ReferenceRect(dc, rect).Contains(point))
          part = kPartSetReference;
        else if (RemoveRect(rect).Contains(point))
          part = kPartRemoveRun;
      } else if (row.kind == kTestingItemRow && point.x >= rect.x + 22) {
        part = kPartItemLink;
      }
      return true;
    }
    top += height;
  }
  return false;
}

void LSchemaTestingList::OnMotion(wxMouseEvent& event) {
  std::size_t index = kNone;
  Part part = kPartRow;
  const bool hit = HitTest(event.GetPosition(), index, part);
  // Only item rows show a hover, so moving across collections and runs does not cause a repaint
  // unless a highlight has to go.
  const std::size_t hovered = hit && rows_[index].kind == kTestingItemRow ? index : kNone;
  SetCursor(hit && part == kPartItemLink ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  if (hovered != hovered_) {
    hovered_ = hovered;
    Refresh(false);
  }
}

void LSchemaTestingList::OnLeftUp(wxMouseEvent& event) {
  std::size_t index = kNone;
  Part part = kPartRow;
  // A click below the last row takes the focus and leaves the selection as it is.
  if (!HitTest(event.GetPosition(), index, part)) {
    SetFocus();
    return;
  }
  // A copy, because Toggle and ReloadRuns rebuild rows_ while the row is still in use.
  const LSchemaTestingRow row = rows_[index];
  switch (part) {
    case kPartToggle:
      Toggle(row);
      return;
    case kPartSetReference: {
      if (!events_ || !environment_) return;
      if (!events_->AskTestingQuestion(
              u"Set the results of this test run as validation reference?\n\nThe state of all "
              u"current passed and failed flags from all other test runs will be cleared."))
        return;
      // The environment gets a pointer to a copy, not into the model, whose run list is loaded
      // anew by ReloadRuns right after.
      const LQuorriSchemaTestRun run = model_.Collections()[row.collection].runs[row.run];
      environment_->SetSchemaTestRunAsReference(&run, database_);
      ReloadRuns(row.collection);
      return;
    }
    case kPartRemoveRun: {
      if (!events_ || !environment_) return;
      if (!events_->AskTestingQuestion(u"Remove test run entry from list?")) return;
      const LQuorriSchemaTestRun run = model_.Collections()[row.collection].runs[row.run];
      environment_->DeleteSchemaTestRun(&run, database_);
      ReloadRuns(row.collection);
      return;
    }
    case kPartItemLink: {
      if (!events_ || !environment_) return;
      const LQuorriSchemaTestRun& run = model_.Collections()[row.collection].runs[row.run];
      const std::u16string path = environment_->GetSchemaTestRunResultsPath(run);
      if (!path.empty()) events_->OpenTestResults(path, run.items[row.item].pointer);
      return;
    }
    case kPartRow:
      SelectRow(index);
      return;
  }
}

// Draws the rows that touch the window, from the top down. Every branch has to stay within the
// height given by row.lines, because the next row starts right there. Fonts, pens and text colours
// stay set in the DC from one row to the next, so each branch sets what it uses.
void LSchemaTestingList::PaintRows(wxDC& dc, const wxSize& size) {
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const LGridColorTable& colors = GridColors();
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const int h = line_;
  int top = -scroll_;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const LSchemaTestingRow& row = rows_[i];
    const int height = row.lines * h;
    // Rows follow each other downwards, so the first one below the window ends the work. Rows
    // above it are skipped, but their height still has to be added to top.
    if (top >= size.y) break;
    if (top + height <= 0) {
      top += height;
      continue;
    }
    const LQuorriSchemaTestingEntry& collection = model_.Collections()[row.collection];
    const bool selected = i == selected_;
    if (row.kind == kTestingCollectionRow) {
      const wxRect rect(0, top, size.x, height);
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(FromColorRef(selected ? colors.array : colors.valueLight)));
      dc.DrawRectangle(rect);
      dc.SetPen(wxPen(FromColorRef(colors.objectFrame)));
      dc.DrawLine(0, rect.GetBottom(), size.x, rect.GetBottom());
      const int side = OddSide(h - 8);
      DrawToggle(dc, 4, top + 4, side, !model_.IsExpanded(row));
      const int x0 = 8 + side + 2;
      dc.SetTextForeground(wxColour(10, 10, 10));
      dc.SetFont(font_);
      DrawCut(dc, collection.name, wxRect(x0, top + 2, size.x - x0 - 2, h - 2), wxALIGN_LEFT);
      dc.SetFont(smallFont_);
      // Cutting the folder in the middle keeps both the start of the path and its last part
      // readable.
      DrawCut(dc, collection.testFolder, wxRect(x0 + 20, top + h, size.x - x0 - 22, h),
              wxALIGN_LEFT, wxELLIPSIZE_MIDDLE);
      DrawCut(dc, TestingFilterText(collection), wxRect(x0 + 20, top + 2 * h, size.x - x0 - 22, h),
              wxALIGN_LEFT);
    } else if (row.kind == kTestingRunRow) {
      const LQuorriSchemaTestRun& run = collection.runs[row.run];
      const wxRect rect(h, top, size.x - h, height);
      if (selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(FromColorRef(colors.array)));
        dc.DrawRectangle(rect);
      }
      dc.SetTextForeground(text);
      dc.SetFont(font_);
      const wxRect remove = RemoveRect(rect);
      DrawCut(dc, TestRunDateText(run.inputDate),
              wxRect(rect.x + 2, top + 2, remove.x - rect.x - 4, h - 2), wxALIGN_LEFT);
      dc.SetPen(wxPen(text));
      dc.DrawLine(remove.x + 6, remove.y + 4, remove.GetRight() - 6, remove.GetBottom() - 4);
      dc.DrawLine(remove.GetRight() - 6, remove.y + 4, remove.x + 6, remove.GetBottom() - 4);
      DrawStateMark(dc, rect.GetRight() - 20, top + 3, run.isReference, run.passedState);
      // The status fills the gap between the cross and the state mark. It ends 22 pixels before
      // the right edge, just left of the mark, and vanishes in a narrow pane when the width falls
      // to zero or below.
      DrawCut(dc, TestRunStatusText(run),
              wxRect(remove.GetRight() + 4, top + 2, rect.GetRight() - 22 - remove.GetRight() - 4,
                     h - 2),
              wxALIGN_RIGHT);
      dc.SetFont(smallFont_);
      DrawCut(dc, TestRunCountsText(run), wxRect(rect.x + 2, top + h, rect.width - 8, h),
              wxALIGN_LEFT);
      if (!run.isReference) {
        const wxRect button = ReferenceRect(dc, rect);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(wxBrush(face));
        dc.DrawRectangle(button);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        DrawCut(dc, u"Set as reference", button, wxALIGN_CENTER_HORIZONTAL);
        dc.SetTextForeground(text);
      }
      const int side = OddSide(h - 9);
      DrawToggle(dc, rect.x + 4, top + 2 * h + 4, side, !model_.IsExpanded(row));
      // The counts and the button above were drawn in the small font, so the list font has to be
      // selected again.
      dc.SetFont(font_);
      DrawCut(dc, run.isReference ? u"Reference results" : u"Test data",
              wxRect(rect.x + side + 10, top + 2 * h + 2, rect.width / 2, h - 2), wxALIGN_LEFT);
      dc.SetPen(wxPen(FromColorRef(colors.objectFrame), 1, wxPENSTYLE_DOT));
      dc.DrawLine(rect.x - 1, rect.GetBottom(), size.x - 1, rect.GetBottom());
    } else {
      const LQuorriSchemaTestRun& run = collection.runs[row.run];
      const LQuorriSchemaTestingItem& item = run.items[row.item];
      const wxRect rect(2 * h, top, size.x - 2 * h, height);
      if (i == hovered_ || selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        // Selection wins over hover when both fall on the same row.
        dc.SetBrush(wxBrush(selected ? FromColorRef(colors.array) : face));
        dc.DrawRectangle(rect);
      }
      // Centres the 16-pixel mark on the line: at a height of 20 it starts 2 pixels down.
      DrawStateMark(dc, rect.x + 2, top + (h - 16) / 2, run.isReference, item.state);
      dc.SetTextForeground(text);
      dc.SetFont(font_);
      DrawCut(dc, item.relativePath, wxRect(rect.x + 22, top + 2, rect.width - 24, h - 2),
              wxALIGN_LEFT);
    }
    top += height;
  }
}

void LSchemaTestingList::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  PaintRows(dc, GetClientSize());
}

// The pane ------------------------------------------------------------------

LQuorriSchemaTestingPane::LQuorriSchemaTestingPane(wxWindow* parent, int windowId,
                                                   const std::u16string& caption,
                                                   const wxFont& listFont)
    : LQuorriDockPane(parent, windowId, caption) {
  tabs_ = new wxNotebook(this, kTabsId);
  tabs_->AddPage(MakeCreateTab(), "Create new", true);
  tabs_->AddPage(MakeCollectionsTab(listFont), "Test collections", false);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabs_, 1, wxEXPAND | wxALL, 2);
  SetSizer(sizer);
}

// Builds the form from top to bottom. The small lambdas create a label, create a text field with a
// length limit, and put a stretching field beside a fixed button. Controls are created in the
// order they are shown, because keyboard traversal follows the order of creation.
wxWindow* LQuorriSchemaTestingPane::MakeCreateTab() {
  auto* tab = new wxPanel(tabs_, kCreateTabId);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto label = [&](const char* text) {
    sizer->Add(new wxStaticText(tab, wxID_ANY, text), 0, wxLEFT | wxRIGHT | wxTOP, 4);
  };
  auto edit = [&](int id, int limit, const char* cue) {
    auto* control = new wxTextCtrl(tab, id);
    control->SetMaxLength(limit);
    control->SetHint(cue);
    return control;
  };
  auto browseRow = [&](wxWindow* field, wxWindow* button) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field, 1, wxEXPAND);
    row->Add(button, 0, wxLEFT, 2);
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
  };
  label("Test name:");
  name_ = edit(1157, 120, "Name");
  sizer->Add(name_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
  label("Select JSON root schema:");
  schema_ = edit(1153, 500, "Set path to root schema here or select a schema pool below");
  auto* schemaBrowse = new wxButton(tab, 1154, "...", wxDefaultPosition, wxSize(28, -1));
  browseRow(schema_, schemaBrowse);
  label("Schema pool:");
  pools_ = new wxChoice(tab, 1155);
  auto* poolRemove =
      new wxButton(tab, 1156, wxString::FromUTF8("\u2715"), wxDefaultPosition, wxSize(28, -1));
  poolRemove->SetToolTip("Remove schema pool assignment");
  browseRow(pools_, poolRemove);
  label("Set test folder:");
  folder_ = edit(1159, 500, "Set path to test folder");
  auto* folderBrowse = new wxButton(tab, 1160, "...", wxDefaultPosition, wxSize(28, -1));
  browseRow(folder_, folderBrowse);
  label("Include files:");
  filter_ = edit(1164, 250, "Optional wildcard patterns, e.g. *.json;test-*.json");
  filterKind_ = new wxChoice(tab, 1165);
  // The order counts: index 1 means regex both for the hint below and in CreateTabSettings.
  filterKind_->Append("Wildcard");
  filterKind_->Append("Regex");
  filterKind_->SetSelection(0);
  browseRow(filter_, filterKind_);
  add_ = new wxButton(tab, 1158, "Add test");
  add_->SetToolTip("Create and add new schema test.");
  sizer->Add(add_, 0, wxALIGN_RIGHT | wxALL, 4);
  tab->SetSizer(sizer);

  schemaBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::u16string path;
    // Setting the value raises wxEVT_TEXT just as typing does, so the folder button below also
    // updates the Add button this way. A refused choice leaves the field unchanged.
    if (events_ && events_->ChooseTestSchemaFile(path)) schema_->SetValue(ToWx(path));
  });
  folderBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::u16string folder;
    if (events_ && events_->ChooseTestDataFolder(folder)) folder_->SetValue(ToWx(folder));
  });
  // With nothing selected, CreateTabSettings leaves the schema pool of the settings unset.
  poolRemove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pools_->SetSelection(wxNOT_FOUND); });
  filterKind_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    filter_->SetHint(filterKind_->GetSelection() == 1
                         ? "Optional regex, e.g. ^test-.*\\.json$"
                         : "Optional wildcard patterns, e.g. *.json;test-*.json");
  });
  for (wxTextCtrl* control : {name_, folder_, filter_})
    control->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateAddButton(); });
  add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (events_) events_->AddSchemaTestCollection(CreateTabSettings());
  });
  return tab;
}

void LQuorriSchemaTestingPane::UpdateAddButton() {
  // The schema field is not required, since a schema pool can take its place.
  add_->Enable(!name_->GetValue().empty() && !folder_->GetValue().empty());
}

LSchemaTestCollectionSettings LQuorriSchemaTestingPane::CreateTabSettings() const {
  LSchemaTestCollectionSettings settings;
  settings.name = FromWx(name_->GetValue());
  settings.schemaPath = FromWx(schema_->GetValue());
  settings.testFolder = FromWx(folder_->GetValue());
  settings.includePattern = FromWx(filter_->GetValue());
  settings.includePatternIsRegex = filterKind_->GetSelection() == 1;
  const int pool = pools_->GetSelection();
  // The choice shows titles, while the id comes from poolIds_ at the same position; the range
  // check keeps a stale position from reading past the end.
  if (pool != wxNOT_FOUND && static_cast<std::size_t>(pool) < poolIds_.size())
    settings.schemaPool = poolIds_[static_cast<std::size_t>(pool)];
  return settings;
}

wxWindow* LQuorriSchemaTestingPane::MakeCollectionsTab(const wxFont& listFont) {
  auto* tab = new wxPanel(tabs_, kCollectionsTabId);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  run_ = new wxButton(tab, 1161, "Run Test");
  coverage_ = new wxButton(tab, 1163, "Schema coverage");
  remove_ = new wxButton(tab, 1162, "Remove");
  bar->Add(run_, 0, wxRIGHT, 2);
  bar->Add(coverage_, 0, wxRIGHT, 8);
  bar->Add(remove_, 0);
  sizer->Add(bar, 0, wxALL, 2);
  list_ = new LSchemaTestingList(tab, kListId);
  if (listFont.IsOk()) list_->SetListFont(listFont);
  sizer->Add(list_, 1, wxEXPAND | wxALL, 2);
  tab->SetSizer(sizer);
  run_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunSelectedTest(); });
  coverage_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunSelectedCoverage(); });
  remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelectedCollection(); });
  for (wxButton* button : {run_, coverage_, remove_})
    button->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
      LSchemaTestingRow row;
      event.Enable(list_->SelectedRow(row));
    });
  return tab;
}

// The pointers are only borrowed: they have to outlive the pane or be replaced by null, which the
// handlers test for.
void LQuorriSchemaTestingPane::SetServices(LJSONSchemaTestingEnvironment* environment,
                                           LQuorriDB* database, LDocumentLoader* loader,
                                           LQuorriSchemaTestingPaneEvents* events) {
  events_ = events;
  list_->SetServices(environment, database, loader, events);
}

void LQuorriSchemaTestingPane::SetTestCollections(
    const std::vector<LQuorriSchemaTestingEntry>& collections) {
  list_->Model().SetCollections(collections);
  list_->Rebuild();
}

// Fills the choice and poolIds_ in step, so that entry i of one belongs to entry i of the other. A
// pool without a title shows its id. Clearing also drops the current selection, so a pool picked
// earlier has to be picked again.
void LQuorriSchemaTestingPane::SetSchemaPools(
    const std::vector<std::pair<std::u16string, std::u16string>>& pools) {
  pools_->Clear();
  poolIds_.clear();
  for (const auto& [id, title] : pools) {
    pools_->Append(ToWx(title.empty() ? id : title));
    poolIds_.push_back(id);
  }
}

// Returns null when nothing is selected or when the selected row is a run or a file. The pointer
// leads into the model's list and goes stale once that list is replaced, so callers that hand
// control to the application copy the entry first.
const LQuorriSchemaTestingEntry* LQuorriSchemaTestingPane::SelectedCollection(
    std::size_t* index) const {
  LSchemaTestingRow row;
  if (!list_->SelectedRow(row) || row.kind != kTestingCollectionRow) return nullptr;
  if (index) *index = row.collection;
  return &list_->Model().Collections()[row.collection];
}

void LQuorriSchemaTestingPane::RunSelectedTest() {
  std::size_t index = 0;
  const LQuorriSchemaTestingEntry* collection = SelectedCollection(&index);
  if (collection == nullptr || events_ == nullptr) return;
  // The application may set new collections while the test runs, which would leave the pointer
  // dangling; the copy and the index remain usable.
  const LQuorriSchemaTestingEntry copy = *collection;
  if (!events_->RunSchemaTest(copy)) return;
  // Fetches the new run from the database. The collection is then opened directly in the model,
  // without Toggle, so a Rebuild of its own is needed to show it.
  list_->ReloadRuns(index);
  LSchemaTestingRow row;
  row.kind = kTestingCollectionRow;
  row.collection = index;
  list_->Model().SetExpanded(row, true);
  list_->Rebuild();
}

void LQuorriSchemaTestingPane::RunSelectedCoverage() {
  const LQuorriSchemaTestingEntry* collection = SelectedCollection();
  if (collection == nullptr || events_ == nullptr) return;
  const LQuorriSchemaTestingEntry copy = *collection;
  events_->RunSchemaCoverage(copy);
}

void LQuorriSchemaTestingPane::RemoveSelectedCollection() {
  LSchemaTestingRow row;
  if (events_ == nullptr || !list_->SelectedRow(row)) return;
  if (!events_->AskTestingQuestion(u"Remove entry from schema testing collection?")) return;
  const LQuorriSchemaTestingEntry* collection = SelectedCollection();
  if (collection == nullptr || !events_->DeleteSchemaTestCollection(collection->id)) return;
  // Works on a copy and hands the whole list back, which also rebuilds the rows. Removing index 1
  // of three keeps 0 and 2, and the latter becomes index 1.
  std::vector<LQuorriSchemaTestingEntry> rest = list_->Model().Collections();
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(row.collection));
  SetTestCollections(rest);
}
