/*
 * Shows validation results in two grids, a tree of files above and the findings of one set,
 * current_, below. After Create and SetResultsList, UpdateFilesList rebuilds the tree, chooses
 * current_ and has output_ write its rows; a later selection in the tree changes current_ and
 * writes them again. Clicks and button presses in the findings go to parent_, while action cells
 * and preview texts are painted here from current_ and the row data. The result sets are not
 * owned: list_, current_, output_ and the tree rows hold plain pointers, so the sets must live as
 * long as these are in use.
 */
#include "frame/panes/LReportCtrlValidatorWnd.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "dialogs/controls/DrawMarkupText.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "frame/LookRules.h"
#include "frame/SharedRoutines.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"
#include "frame/panes/ResultsPanePresenter.h"
#include "frame/panes/ResultsWindowTexts.h"

namespace {

constexpr int kIconSize = 16;
// The preview text starts right of the severity image.
constexpr int kPreviewIndent = 34;
constexpr unsigned kPreviewFlags =
    kDrawTextWordBreak | kDrawTextNoPrefix | kDrawTextEndEllipsis | kDrawTextExpandTabs;

wxFont& SharedResultsFont() {
  // Made at the first call, not at program load, when the toolkit is not yet ready for fonts. One
  // font serves all windows of this class.
  static wxFont font;
  return font;
}

LColorRef ToColorRef(const wxColour& c) {
  return RGBColor(c.Red(), c.Green(), c.Blue());
}

wxColour Sys(wxSystemColour index) {
  return wxSystemSettings::GetColour(index);
}

wxRect ToWxRect(const LReportRect& r) {
  return wxRect(r.left, r.top, r.Width(), r.Height());
}

std::u16string HexOf(const wxColour& c) {
  return HexColourText(c.Red(), c.Green(), c.Blue());
}

// The severity images, drawn here so that they look alike on every desktop:
// none, error, warning, success, message, (unused), fix.
wxBitmap SeverityBitmap(int index) {
  wxBitmap bitmap(kIconSize, kIconSize, 32);
  bitmap.UseAlpha();
  {
    // The inner block ends the drawing context before the bitmap is returned, which releases the
    // bitmap from it.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    dc.SetBrush(wxBrush(wxColour(255, 255, 255, 0)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, kIconSize, kIconSize);
    struct Look {
      wxColour fill;
      const char* glyph;
    };
    static const Look looks[] = {{wxColour(), ""},
                                 {wxColour(208, 40, 40), "!"},
                                 {wxColour(230, 160, 20), "!"},
                                 {wxColour(40, 160, 70), "\xE2\x9C\x93"},
                                 {wxColour(40, 110, 200), "i"},
                                 {wxColour(), ""},
                                 {wxColour(130, 70, 190), "+"}};
    // Entries 0 and 5 have no valid colour and stay fully transparent. They still take a place, so
    // that the image numbers agree with LSeverityImage, where the fix is 6.
    if (index > 0 && index < 7 && looks[index].fill.IsOk()) {
      dc.SetBrush(wxBrush(looks[index].fill));
      dc.DrawEllipse(1, 1, kIconSize - 2, kIconSize - 2);
      wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
      font.SetWeight(wxFONTWEIGHT_BOLD);
      font.SetPixelSize(wxSize(0, 11));
      dc.SetFont(font);
      dc.SetTextForeground(*wxWHITE);
      const wxString glyph = wxString::FromUTF8(looks[index].glyph);
      const wxSize extent = dc.GetTextExtent(glyph);
      // Centres the glyph: an extent of 6 by 12 in the 16 pixel square is drawn at 5, 2.
      dc.DrawText(glyph, (kIconSize - extent.x) / 2, (kIconSize - extent.y) / 2);
    }
  }
  return bitmap;
}

wxBitmap FileBitmap() {
  wxBitmap bitmap(kIconSize, kIconSize, 32);
  bitmap.UseAlpha();
  wxMemoryDC dc(bitmap);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 255, 255, 0)));
  dc.DrawRectangle(0, 0, kIconSize, kIconSize);
  dc.SetPen(wxPen(wxColour(110, 110, 120)));
  dc.SetBrush(wxBrush(wxColour(250, 250, 250)));
  dc.DrawRectangle(3, 1, 10, 14);
  dc.SetPen(wxPen(wxColour(150, 150, 160)));
  // Three text lines, at 4, 7 and 10.
  for (int y = 4; y < 13; y += 3) dc.DrawLine(5, y, 11, y);
  return bitmap;
}

// Files-list order: texts ordinal when either cell has one, else check
// values, else images; the count column as numbers; the time column keeps
// no defined order.
int CompareFilesRows(int item1, int column1, int item2, int column2, void* data) {
  // The pointer must have been passed as a CReportCtrlModel*, as Create does: a void* keeps no
  // class, so casting back to another type could give a wrong address.
  auto* grid = static_cast<CReportCtrlModel*>(data);
  if (column1 == 3 || column2 == 3) return 0;
  structITEMINFO a, b;
  a.mask = b.mask = RCIF_TEXT | RCIF_CHECK | RCIF_IMAGE;
  a.item = item1;
  a.column = column1;
  b.item = item2;
  b.column = column2;
  a.textBufferSize = b.textBufferSize = CReportCtrlModel::kMaxTextLength + 1;
  grid->GetItem(a);
  grid->GetItem(b);
  const std::u16string textA = a.text.value_or(u"");
  const std::u16string textB = b.text.value_or(u"");
  if (column1 == 2) {
    // Compared as numbers, since as texts 10 would come before 9.
    std::int64_t x = 0, y = 0;
    ParseDecimalInteger(textA, x);
    ParseDecimalInteger(textB, y);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (!textA.empty() || !textB.empty())
    return textA.compare(textB) < 0 ? -1 : (textA == textB ? 0 : 1);
  if (a.check >= 0 || b.check >= 0) return a.check - b.check;
  return a.image - b.image;
}

}  // namespace

const wxFont& LReportCtrlValidatorWnd::ResultsFont() {
  wxFont& font = SharedResultsFont();
  // The fallback is stored in the shared font, so the system is asked only while no valid font is
  // set; setting an invalid one brings the default back.
  if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  return font;
}

void LReportCtrlValidatorWnd::SetResultsFont(const wxFont& font) {
  SharedResultsFont() = font;
}

// Only takes the colours; the window and its grids are made by Create, and until then most methods
// return early on the null results_.
LReportCtrlValidatorWnd::LReportCtrlValidatorWnd(
    LReportCtrlValidatorWndParentInterface* parentInterface, int resizeMode)
    : resizeMode_(resizeMode), parent_(parentInterface) {
  TakeSystemColours();
}

LReportCtrlValidatorWnd::~LReportCtrlValidatorWnd() {
  // The grids are children and go with this window; nothing may call back.
  parent_ = nullptr;
  // The grid is still alive here, as the base class destroys the children only after this body.
  if (output_) output_->DetachResults();
}

// Copies the colours that the action buttons are painted with, so it has to run again whenever the
// system colours change.
void LReportCtrlValidatorWnd::TakeSystemColours() {
  colours_.window = Sys(wxSYS_COLOUR_WINDOW);
  colours_.highlight = Sys(wxSYS_COLOUR_HIGHLIGHT);
  colours_.face = Sys(wxSYS_COLOUR_BTNFACE);
  colours_.buttonText = Sys(wxSYS_COLOUR_WINDOWTEXT);
  colours_.highlightText = Sys(wxSYS_COLOUR_HIGHLIGHTTEXT);
  colours_.hoverText = Sys(wxSYS_COLOUR_WINDOWTEXT);
  colours_.face2 = Sys(wxSYS_COLOUR_BTNFACE);
  colours_.buttonFace = Sys(wxSYS_COLOUR_BTNFACE);
  colours_.light = Sys(wxSYS_COLOUR_3DLIGHT);
  colours_.buttonBorder = Sys(wxSYS_COLOUR_BTNSHADOW);
  colours_.hoverButtonFace = Sys(wxSYS_COLOUR_BTNHIGHLIGHT);
  colours_.hoverButtonBorder = Sys(wxSYS_COLOUR_3DDKSHADOW);
}

bool LReportCtrlValidatorWnd::Create(wxWindow* parent, int id, const wxRect& rect) {
  if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE))
    return false;
  SetBackgroundColour(Sys(wxSYS_COLOUR_BTNFACE));
  fileIcons_.Create(kIconSize, kIconSize, true, 1);
  severityIcons_.Create(kIconSize, kIconSize, true, 7);
  // Added in index order: the image number stored in a row is the position in this list.
  for (int i = 0; i < 7; ++i) severityIcons_.Add(SeverityBitmap(i));
  textColour_ = HexOf(Sys(wxSYS_COLOUR_WINDOWTEXT));

  const wxSize client = GetClientSize();
  files_ = new CReportCtrl;
  // Stays hidden until UpdateFilesList finds a reason to show it.
  files_->Hide();
  files_->Create(RCS_TREE | RCS_CELLTIPS, wxRect(0, 0, client.x, 2 * (client.y / 5)), this,
                 kFilesListId);
  files_->BackColor = ToColorRef(Sys(wxSYS_COLOUR_WINDOW));
  files_->InactiveSelectedBackColor = ToColorRef(Sys(wxSYS_COLOUR_GRAYTEXT));
  files_->TextColor = ToColorRef(Sys(wxSYS_COLOUR_WINDOWTEXT));
  files_->FaceColor = ToColorRef(Sys(wxSYS_COLOUR_BTNFACE));
  // The count column gets its title only here, so for a title that fits the first set,
  // SetResultsList has to be called before Create.
  const LValidateResults* first = list_ && !list_->empty() ? list_->front() : nullptr;
  files_->DefineColumn(0, {HDF_STRING, 400, 0, 0, 0, u"Files"});
  files_->DefineColumn(1, {HDF_STRING, 100, 0, 0, 0, u"Status"});
  files_->DefineColumn(2, {HDF_STRING, 80, 0, 0, 0, ResultsCountColumnTitle(first)});
  files_->DefineColumn(3, {HDF_STRING, 120, 0, 0, 0, u"Time"});
  for (int i = 0; i < 4; ++i) files_->ActivateColumn(i, i);
  // The cast fixes the pointer type that CompareFilesRows casts back to.
  files_->SetCompareFunction(&CompareFilesRows, static_cast<CReportCtrlModel*>(files_));

  results_ = new CReportCtrl;
  results_->Create(RCS_SINGLESELECT | RCS_SHOWSELALWAYS | RCS_NOSORT,
                   wxRect(0, 0, client.x, client.y), this, kResultsListId);
  output_ = std::make_unique<LReportCtrlValidatorOutput>(results_);
  // Row heights come from here, so font and flags must stay the same as in PaintPreview; otherwise
  // texts are cut off or leave gaps. Capturing this is sound because the window owns output_.
  output_->SetTextMeasure([this](const std::u16string& markup, int width) {
    wxClientDC dc(results_);
    if (!dc.IsOk()) return -1;
    dc.SetFont(results_->GetNormalFont());
    // Without a positive width, the text is measured across all columns.
    wxRect area(0, 0, width > 0 ? width : std::max(results_->GetTotalWidth(), 1), 0);
    std::u16string text;
    // The markup knows breaks only as tags: each line feed becomes one and carriage returns are
    // dropped, so a Windows line end counts once.
    for (char16_t c : markup) {
      if (c == u'\n')
        text += u"<br/>";
      else if (c != u'\r')
        text += c;
    }
    // In this mode nothing is drawn; the call only sets the height of the area.
    DrawMarkupText(&dc, text, &area, kPreviewFlags | kDrawTextCalcRect);
    return area.height;
  });
  // Needs textColour_ from above, and defines the columns whose width and images are set next.
  output_->InitializeControl(textColour_);
  // The image column sizes itself to its images: the grid's default width
  // would take a third of a narrow pane.
  results_->SetColumnWidth(kResultsColumnIcon, kIconSize + 12);
  results_->SetImageList(&severityIcons_);
  results_->SetProperty(RCP_EMPTYTEXT, ResultsEmptyViewText(first));

  Bind(wxEVT_SIZE, &LReportCtrlValidatorWnd::OnSize, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    ApplySystemColors();
    event.Skip();
  });
  // Both grids send the same event type; the window id tells which handler gets it.
  Bind(EVT_REPORT_NOTIFY, &LReportCtrlValidatorWnd::OnResultsNotify, this, kResultsListId);
  Bind(EVT_REPORT_NOTIFY, &LReportCtrlValidatorWnd::OnFilesNotify, this, kFilesListId);
  AdjustColumnWidths();
  return true;
}

// Keeps the address of the caller's vector, not a copy: later changes are seen at the next
// UpdateFilesList, and the vector must outlive its use here. A single set becomes current at once,
// but nothing is redrawn.
void LReportCtrlValidatorWnd::SetResultsList(std::vector<const LValidateResults*>* list) {
  list_ = list;
  if (list_ && list_->size() == 1) current_ = list_->front();
}

void LReportCtrlValidatorWnd::PlaceLists() {
  if (!results_) return;
  const wxSize client = GetClientSize();
  if (filesShown_) {
    // The height is remembered only in the grid itself. Mode 1 sets it afresh to two fifths each
    // time: a client height of 500 gives 200, and the findings start at 202 with 298 left. In
    // other modes it stays, but a window made smaller than it cuts it down for good.
    int height = files_->GetSize().y;
    if (resizeMode_ == 1 || height <= 0) height = 2 * (client.y / 5);
    height = std::min(height, client.y);
    files_->SetSize(0, 0, client.x, height);
    results_->SetSize(0, height + 2, client.x, std::max(client.y - height - 2, 0));
  } else {
    results_->SetSize(0, 0, client.x, client.y);
  }
}

void LReportCtrlValidatorWnd::OnSize(wxSizeEvent& event) {
  PlaceLists();
  AdjustColumnWidths();
  event.Skip();
}

int LReportCtrlValidatorWnd::FileIconIndex(const std::u16string& path) {
  const std::u16string name = ResultsFileRowText(path, false);
  // The extension with its dot is the key, in lower case for A to Z only, so Report.XML and a.xml
  // share one image; names without a dot share the empty key.
  const std::size_t dot = name.rfind(u'.');
  std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  const auto it = iconByExtension_.find(extension);
  if (it != iconByExtension_.end()) return it->second;
  // The grid takes an image list only once it holds an image.
  const int index = fileIcons_.Add(FileBitmap());
  if (fileIcons_.GetImageCount() == 1) files_->SetImageList(&fileIcons_);
  iconByExtension_[extension] = index;
  return index;
}

void LReportCtrlValidatorWnd::ShowCurrentFindings() {
  // Old rows go first, because OutputResults adds to what the grid holds. Without a current set
  // the list stays empty and shows its empty text.
  output_->DetachResults();
  if (current_) {
    wxBusyCursor wait;
    output_->OutputResults(*current_);
  }
}

void LReportCtrlValidatorWnd::UpdateFilesList(bool fullPaths, bool focus) {
  if (!results_) return;
  files_->DeleteAllItems();
  // Deleting the rows has freed the root node, so the pointer must not be kept.
  filesRoot_ = nullptr;
  hoverItem_ = hoverColumn_ = -1;
  const LValidateResults* first = list_ && !list_->empty() ? list_->front() : nullptr;
  results_->SetProperty(RCP_EMPTYTEXT, ResultsEmptyViewText(first));

  const std::size_t count = list_ ? list_->size() : 0;
  // A single set needs no tree, unless full paths are asked for.
  if (!fullPaths && count < 2) {
    filesShown_ = false;
    files_->Hide();
  } else {
    filesShown_ = true;
    files_->Show();
    filesRoot_ = files_->InsertTreeItem(u"Files processed", -1, -1, -1, RCTI_ROOT, RCTI_LAST);
    files_->SetItemText(files_->GetItemIndex(filesRoot_), 0,
                        ResultsFilesRootText(first, fullPaths));
    for (const LValidateResults* results : *list_)
      if (results) AddResultsRow(results, fullPaths);
    // Expanded only now that the root has its children.
    files_->Expand(filesRoot_, RCE_EXPAND);
  }
  // Must come before the findings are written: their heights are measured at the width the results
  // grid has at that moment.
  PlaceLists();

  // With several sets none is chosen, and the findings stay empty until a file is selected.
  current_ = count == 1 ? list_->front() : nullptr;
  ShowCurrentFindings();
  // After the rows, since only then is it known whether a scroll bar takes part of the width.
  AdjustColumnWidths();
  if (focus && filesShown_) files_->SetFocus();
}

void LReportCtrlValidatorWnd::AddResultsRow(const LValidateResults* results, bool fullPaths) {
  if (!results || !filesRoot_) return;
  structITEMINFO bold;
  bold.mask = RCIF_STATE;
  // Row 0 is the root; the mask limits the change to its state, so its text stays.
  bold.item = 0;
  bold.state = RCIS_BOLD;
  files_->SetItem(bold);
  structTREENODE* node =
      files_->InsertTreeItem(ResultsFileRowText(results->path, fullPaths),
                             FileIconIndex(results->path), -1, -1, filesRoot_, RCTI_LAST);
  const int item = files_->GetItemIndex(node);
  if (item < 0) return;
  // The row carries the address of its set; the selection methods read it back, so the set must
  // not be freed while the row exists.
  files_->SetItemData(item, reinterpret_cast<std::uintptr_t>(results));
  files_->SetItemText(item, 1, ResultsFileStatusText(*results));
  files_->SetItemText(item, 2, FormatText(u"%d", results->GetCount()));
  files_->SetItemText(item, 3, FormatLocalDateTime(results->time));
}

// To be called before the sets are freed: it drops the pointers in output_, in the tree rows and
// in current_. The list given to SetResultsList is kept and will be read again by the next
// UpdateFilesList.
void LReportCtrlValidatorWnd::ClearAll() {
  if (!results_) return;
  output_->DetachResults();
  files_->DeleteAllItems();
  filesRoot_ = nullptr;
  current_ = nullptr;
  hoverItem_ = hoverColumn_ = -1;
}

void LReportCtrlValidatorWnd::GetSelectedResults(std::vector<const LValidateResults*>& out) {
  out.clear();
  // Without the tree there is no selection to read, so the shown set counts as selected.
  if (!filesShown_) {
    if (current_) out.push_back(current_);
    return;
  }
  for (int item = files_->GetFirstSelectedItem(); item >= 0;
       item = files_->GetNextSelectedItem(item)) {
    // Skips the root row, which stands for no set.
    if (files_->ItemHasChildren(files_->GetTreeItem(item))) continue;
    if (auto* results = reinterpret_cast<const LValidateResults*>(files_->GetItemData(item)))
      out.push_back(results);
  }
}

// Looks at tree rows only: while the tree is hidden it has no rows and the answer is false, even
// if GetSelectedResults would return the current set.
bool LReportCtrlValidatorWnd::HasSelectedResultRow() {
  if (!files_) return false;
  for (int item = files_->GetFirstSelectedItem(); item >= 0;
       item = files_->GetNextSelectedItem(item))
    if (!files_->ItemHasChildren(files_->GetTreeItem(item)) && files_->GetItemData(item) != 0)
      return true;
  return false;
}

bool LReportCtrlValidatorWnd::HasResultRows() {
  // Also false for a single set shown without the tree.
  return filesRoot_ && files_->ItemHasChildren(filesRoot_);
}

void LReportCtrlValidatorWnd::ApplySystemColors() {
  TakeSystemColours();
  // The button colours are taken even before Create; the rest needs the grids.
  if (!results_) return;
  for (CReportCtrl* grid : {results_, files_}) {
    grid->BackColor = ToColorRef(Sys(wxSYS_COLOUR_WINDOW));
    grid->InactiveSelectedBackColor = ToColorRef(Sys(wxSYS_COLOUR_GRAYTEXT));
    grid->TextColor = ToColorRef(Sys(wxSYS_COLOUR_WINDOWTEXT));
    grid->FaceColor = ToColorRef(Sys(wxSYS_COLOUR_BTNFACE));
    grid->Refresh();
  }
  textColour_ = HexOf(Sys(wxSYS_COLOUR_WINDOWTEXT));
}

void LReportCtrlValidatorWnd::AdjustColumnWidths() {
  if (!results_) return;
  const int width = GetClientSize().x;
  const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // More rows than fit on a page, which means a vertical scroll bar is taking width.
  auto overflows = [](CReportCtrl* grid) { return grid->GetVScrollMax() > grid->GetVScrollPage(); };
  int others = 0;
  for (int column : {0, 2, 3, 4})
    if (results_->IsColumnActive(column)) others += results_->GetColumnWidth(column);
  const int margin = overflows(results_) ? scrollBar + 10 : 2;
  // The Severity column takes the rest: 600 wide with 300 for the others gives 298, or 273 beside
  // a scroll bar of 17. The minimum of 100 can make the rows wider than the window.
  results_->SetColumnWidth(1, std::max(width - others - margin, 100));
  if (files_) {
    const int used =
        files_->GetColumnWidth(1) + files_->GetColumnWidth(2) + files_->GetColumnWidth(3);
    const int filesMargin = overflows(files_) ? scrollBar + 6 : 2;
    files_->SetColumnWidth(0, std::max(width - used - filesMargin, 200));
  }
}

// Goes by the row's data, not its position: below one summary row, item 1 holds finding 0. Text
// rows have negative data and give an empty reference, as do rows out of range and indexes the set
// no longer has.
LValidateResultRef LReportCtrlValidatorWnd::FindingOfRow(int item) {
  if (!results_ || !current_ || item < 0 || item >= results_->GetItemCount()) return {};
  const long data = ResultsRowData(*results_, item);
  if (data < 0 || static_cast<std::uint64_t>(data) >= current_->GetCount()) return {};
  return current_->GetAt(static_cast<std::uint32_t>(data));
}

void LReportCtrlValidatorWnd::OnResultsNotify(LReportNotifyEvent& event) {
  structNOTIFYITEM& item = event.Item();
  switch (event.Code()) {
    case RCN_ITEMCLICK: {
      if (!parent_) return;
      // The parent may clear this flag; its final value becomes the answer to the grid.
      bool notHandled = true;
      parent_->GoToResultByIndex(
          *this, item.item, static_cast<long>(static_cast<std::intptr_t>(item.data)), notHandled);
      event.SetAnswer(Answer(notHandled));
      return;
    }
    case RCN_ITEMDBLCLICK:
      if (parent_) parent_->OpenResultLocation(*this, item.item);
      return;
    case RCN_SELECTIONCHANGED: {
      if (!parent_) return;
      bool notHandled = true;
      parent_->GoToSelectedResult(*this, notHandled, item);
      event.SetAnswer(Answer(notHandled));
      return;
    }
    case RCN_ITEMRCLICK:
      event.SetAnswer(1);  // the selection stays as it is
      return;
    case RCN_MOUSEMOVE:
      // Repaints only when the pointer enters another cell: the old row loses its hover look and
      // the new one gains it.
      if (item.item != hoverItem_ || item.column != hoverColumn_) {
        const int old = hoverItem_;
        hoverItem_ = item.item;
        hoverColumn_ = item.column;
        if (old >= 0) results_->InvalidateItem(old, old);
        if (hoverItem_ >= 0) results_->InvalidateItem(hoverItem_, hoverItem_);
      }
      return;
    case RCN_MOUSELEAVE:
      if (hoverItem_ >= 0) results_->InvalidateItem(hoverItem_, hoverItem_);
      hoverItem_ = hoverColumn_ = -1;
      return;
    case RCN_ITEMBUTTONUP: {
      if (!parent_ || !current_ || item.item < 0) return;
      const long data = static_cast<long>(static_cast<std::intptr_t>(item.data));
      bool notHandled = true;
      if (data >= 0) {
        // The local reference keeps the finding alive while the parent works with the plain
        // pointer.
        LValidateResultRef finding = FindingOfRow(item.item);
        if (!finding) return;
        parent_->ApplyValidationFix(item.item, item.column, finding.get(), notHandled);
      } else if (data == kResultsRowSummary && item.column == kResultsColumnAction &&
                 current_->GetStatus() == kValidateStatusSignatureVerification) {
        // A null finding stands for the action of the signature summary, not for a fix.
        parent_->ApplyValidationFix(item.item, item.column, nullptr, notHandled);
      } else {
        return;
      }
      event.SetAnswer(Answer(notHandled));
      return;
    }
    case RCN_DRAWCELL:
      event.SetAnswer(DrawActionCell(event.DrawCell()) ? 1 : 0);
      return;
    case RCN_PREVIEWPAINT:
      PaintPreview(event.Preview());
      event.SetAnswer(1);
      return;
    default:
      return;
  }
}

bool LReportCtrlValidatorWnd::DrawActionCell(structNOTIFYDRAWCELL& cell) {
  // False leaves the cell to the grid, as for each column but the action column.
  if (!cell.info || !cell.dc || cell.info->column != kResultsColumnAction) return false;
  const structITEMINFO& info = *cell.info;
  const long data = static_cast<long>(static_cast<std::intptr_t>(info.data));
  bool button = false;
  if (current_ && data >= 0) {
    LValidateResultRef finding = FindingOfRow(info.item);
    button = finding && IsFixFinding(*finding);
  } else if (current_ && data == kResultsRowSummary &&
             current_->GetStatus() == kValidateStatusSignatureVerification) {
    // Signature summaries get a button only if the output gave the row an action text.
    button = info.text && !info.text->empty();
  }
  // Counts as drawn although nothing was painted, so the action text that every finding row
  // carries stays hidden where there is no fix.
  if (!button) return true;

  wxDC& dc = *cell.dc;
  const wxRect rect(cell.rect.left, cell.rect.top + 2, cell.rect.Width(),
                    std::max(cell.rect.Height() - 2, 0));
  // While the pointer is in the column, buttons are painted with a thicker border; the hover
  // colours are only for the one under it.
  const bool overColumn = hoverColumn_ == kResultsColumnAction;
  const bool overCell = overColumn && hoverItem_ == info.item;
  dc.SetPen(
      wxPen(overCell ? colours_.hoverButtonBorder : colours_.buttonBorder, overColumn ? 2 : 1));
  dc.SetBrush(wxBrush(overCell ? colours_.hoverButtonFace : colours_.buttonFace));
  dc.DrawRectangle(rect);
  dc.SetFont(ResultsFont());
  dc.SetTextForeground(overCell ? colours_.hoverText : colours_.buttonText);
  const wxString text = CReportCtrl::ToWx(info.text.value_or(u""));
  const wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, rect.x + (rect.width - extent.x) / 2, rect.y + 3);
  return true;
}

void LReportCtrlValidatorWnd::PaintPreview(structNOTIFYPREVIEW& preview) {
  if (!preview.dc || !current_) return;
  wxDC& dc = *preview.dc;
  // The highlight text colour is used only while the list has the focus; an unfocused selection
  // keeps the normal preview colour.
  const bool selected = (preview.state & RCIS_SELECTED) && results_->HasFocus();
  const LRGB highlight = kResultsHighlightColour;
  dc.SetTextForeground(selected ? Sys(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                : wxColour(highlight.r, highlight.g, highlight.b));
  wxRect area = ToWxRect(preview.rect);
  area.x += kPreviewIndent;
  area.width -= kPreviewIndent;
  area.y += 2;
  area.height -= 4;
  // Rows may be wider than the list: the text wraps at its visible edge.
  area.width = std::min(area.width, results_->GetClientSize().x - area.x - 2);
  if (area.width <= 0 || area.height <= 0) return;

  const long data = static_cast<long>(static_cast<std::intptr_t>(preview.data));
  LValidateResultRef finding;
  // Negative data means a summary or output row: the finding stays empty and the data value alone
  // selects the text.
  if (data >= 0) {
    if (static_cast<std::uint64_t>(data) >= current_->GetCount()) return;
    finding = current_->GetAt(static_cast<std::uint32_t>(data));
    if (!finding) return;
  }
  const std::u16string markup = ResultsPreviewMarkup(*current_, finding.get(), data, textColour_);
  // Lines of the document are text, never markup.
  const std::u16string sourceLine =
      finding ? EscapeHTMLText(ResultsSourceLine(*current_, *finding)) : std::u16string();

  wxDCClipper clip(dc, area);
  dc.SetFont(results_->GetNormalFont());
  DrawMarkupText(&dc, markup, &area, kPreviewFlags);
  if (!sourceLine.empty()) {
    // Measured on a copy, since the call changes the rectangle and area is needed again for the
    // line below.
    wxRect measured = area;
    DrawMarkupText(&dc, markup, &measured, kPreviewFlags | kDrawTextCalcRect);
    wxRect below = area;
    below.y += measured.height + 2;
    // GetBottom is the last pixel inside, hence the 1. An area at 10 with height 42 and a text of
    // 15 puts the line at 27 with 25 left; with no room left it is not drawn.
    below.height = std::max(area.GetBottom() + 1 - below.y, 0);
    dc.SetTextForeground(Sys(wxSYS_COLOUR_WINDOWTEXT));
    if (below.height > 0) DrawMarkupText(&dc, sourceLine, &below, kPreviewFlags);
  }
}

void LReportCtrlValidatorWnd::OnFilesNotify(LReportNotifyEvent& event) {
  if (event.Code() != RCN_SELECTIONCHANGED) return;
  const structNOTIFYITEM& change = event.Item();
  int selected = 0;
  int only = -2;
  for (int item = files_->GetFirstSelectedItem(); item >= 0;
       item = files_->GetNextSelectedItem(item)) {
    ++selected;
    only = item;
  }
  if (selected == 1) {
    // A row without a set, or the set already shown, changes nothing, which saves writing and
    // measuring all rows again.
    if (auto* results = reinterpret_cast<const LValidateResults*>(files_->GetItemData(only));
        results && results != current_) {
      current_ = results;
      ShowCurrentFindings();
      AdjustColumnWidths();
    }
  } else if (selected >= 2 && (change.state & RCIS_SELECTED)) {
    // Several files have no common list of findings, so the view is emptied until one is selected.
    current_ = nullptr;
    output_->DetachResults();
  }
  // Told last, so that the parent already finds the new current set.
  if (parent_) parent_->OnFilesSelectionChanged();
}
