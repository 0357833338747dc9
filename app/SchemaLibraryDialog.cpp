/*
 * Lets the user search the schema catalog, select entries and open them as documents. The dialog
 * holds its own copy of the entries; the filter yields indexes into it, which the list keeps as
 * rows, while the selection holds positions among those rows. Each change of the search text
 * replaces the rows and drops the selection. The list reports selection changes and double clicks
 * through callbacks, with which the dialog enables Open or closes. After that, the selected
 * positions are mapped back to entries and opened one by one.
 */
#include "app/SchemaLibraryDialog.h"

#include <wx/button.h>
#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>

#include <algorithm>

#include "app/AppValidationServices.h"
#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/PathUtils.h"
#include "frame/CMainFrame.h"

std::vector<std::size_t> FilterSchemaLibrary(const LJSONSchemaCatalogEntries& entries,
                                             std::u16string_view search) {
  // The added stars make the text match anywhere: "poi" becomes "*poi*", and an empty search
  // becomes "**", which lets every name through.
  const std::u16string pattern = u"*" + std::u16string(search) + u"*";
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (MatchWildcardPattern(entries[i].name, pattern)) rows.push_back(i);
  return rows;
}

// The list ------------------------------------------------------------------

LSchemaLibraryList::LSchemaLibraryList(wxWindow* parent, wxWindowID id, const wxFont& font)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(500, 300),
               wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE, "GridView"),
      font_(font.IsOk() ? font : GetFont()) {
  // wxAutoBufferedPaintDC needs this style; OnPaint then draws the whole background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxClientDC dc(this);
  dc.SetFont(font_);
  const int text = dc.GetCharHeight();
  // A quarter of the text height is added as spacing: 16 pixels of text give rows of 20.
  rowHeight_ = text + text / 4;
  Bind(wxEVT_PAINT, &LSchemaLibraryList::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &LSchemaLibraryList::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &LSchemaLibraryList::OnDoubleClick, this);
  Bind(wxEVT_MOUSEWHEEL, &LSchemaLibraryList::OnWheel, this);
}

void LSchemaLibraryList::SetRows(std::vector<std::size_t> rows) {
  rows_ = std::move(rows);
  // Positions refer to the old rows, so they are worthless now. onSelectionChanged is not called
  // here; the caller has to react itself, as Refill does.
  selection_.clear();
  scroll_ = 0;
  Refresh(false);
  Update();
}

bool LSchemaLibraryList::RowAt(const wxPoint& point, std::size_t& position) const {
  if (point.y < 0) return false;
  // With rows of 20 and a scroll of 40, y = 5 gives 45 / 20 = 2, the third row. Below the last row
  // the result is false and position must not be used.
  position = static_cast<std::size_t>((point.y + scroll_) / rowHeight_);
  return position < rows_.size();
}

void LSchemaLibraryList::ScrollTo(std::size_t position) {
  const int top = static_cast<int>(position) * rowHeight_;
  const int height = GetClientSize().y;
  // A row not fully visible is brought to one row below the top edge, so its predecessor shows
  // too: with rows of 20 and a height of 300, position 15 (top 300) scrolls to 280.
  if (top < scroll_ || top + rowHeight_ > scroll_ + height) scroll_ = std::max(0, top - rowHeight_);
}

void LSchemaLibraryList::SelectOnly(std::size_t position) {
  if (position >= rows_.size()) return;
  selection_ = {position};
  anchor_ = position;
  ScrollTo(position);
  Refresh(false);
  Update();
  // Called last, so the listener already sees the new selection.
  if (onSelectionChanged) onSelectionChanged();
}

void LSchemaLibraryList::MoveSelection(int direction) {
  if (selection_.empty()) return;
  // Up starts from the lowest selected position and Down from the highest, and either leaves a
  // single row: from {2, 3, 5}, Up selects 1 and Down selects 6. At the ends of the list nothing
  // changes.
  if (direction < 0 && *selection_.begin() > 0) SelectOnly(*selection_.begin() - 1);
  if (direction > 0 && *selection_.rbegin() + 1 < rows_.size())
    SelectOnly(*selection_.rbegin() + 1);
}

void LSchemaLibraryList::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  std::size_t position = 0;
  if (!RowAt(event.GetPosition(), position)) return;
  // The anchor stays put, so later Shift clicks pivot on it: anchor 4 and a click on 2 select 2 to
  // 4, then a click on 6 selects 4 to 6. Without a selection the anchor may be left from earlier
  // rows, so the click is treated as one without Shift.
  if (event.ShiftDown() && !selection_.empty()) {
    selection_.clear();
    for (std::size_t i = std::min(anchor_, position); i <= std::max(anchor_, position); ++i)
      selection_.insert(i);
  } else if (event.ControlDown()) {
    // erase returns 0 if the row was not selected, and only then is it inserted.
    if (!selection_.erase(position)) selection_.insert(position);
    anchor_ = position;
  } else {
    selection_ = {position};
    anchor_ = position;
  }
  Refresh(false);
  Update();
  if (onSelectionChanged) onSelectionChanged();
}

void LSchemaLibraryList::OnDoubleClick(wxMouseEvent& event) {
  std::size_t position = 0;
  if (!RowAt(event.GetPosition(), position)) return;
  // Reduces a multiple selection to the clicked row before the callback, so that only this entry
  // is opened.
  SelectOnly(position);
  if (onDoubleClick) onDoubleClick();
}

void LSchemaLibraryList::OnWheel(wxMouseEvent& event) {
  const int total = static_cast<int>(rows_.size()) * rowHeight_;
  // One notch moves three rows; a positive rotation scrolls towards the start. The lower bound of
  // 1 prevents a division by zero.
  scroll_ -= event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * 3 * rowHeight_;
  // One blank row may show after the last: 30 rows of 20 in a height of 300 scroll to 320 at most.
  // The outer max comes last because a short list makes the limit negative.
  scroll_ = std::max(0, std::min(scroll_, total - GetClientSize().y + rowHeight_));
  Refresh(false);
}

void LSchemaLibraryList::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (entries_ == nullptr) return;
  dc.SetFont(font_);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(wxColour(10, 10, 10));
  const int middle = size.x / 2;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int top = static_cast<int>(i) * rowHeight_ - scroll_;
    // Rows run downwards, so the first one below the window ends the loop; those above it are
    // merely skipped.
    if (top >= size.y) break;
    if (top + rowHeight_ <= 0) continue;
    const wxColour fill = selection_.count(i) ? wxColour(200, 200, 200)
                          : (i + 1) % 2 == 1  ? wxColour(155, 210, 250)
                                              : wxColour(175, 225, 250);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(0, top, size.x, rowHeight_);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(0, top + rowHeight_ - 1, size.x, top + rowHeight_ - 1);
    const LJSONSchemaSource& source = (*entries_)[rows_[i]];
    auto draw = [&](const std::u16string& text, int left, int right) {
      if (right <= left || text.empty()) return;
      // Ellipsize measures with the font set in the dc, so SetFont has to come before any text is
      // drawn.
      dc.DrawText(wxControl::Ellipsize(ToWx(text), dc, wxELLIPSIZE_END, right - left), left,
                  top + 3);
    };
    draw(source.name, 2, middle - 4);
    draw(source.description, middle, size.x - 2);
  }
}

// The dialog ----------------------------------------------------------------

LQuorriOpenFromJSONSchemaLibDlg::LQuorriOpenFromJSONSchemaLibDlg(wxWindow* parent,
                                                                 LJSONSchemaCatalogEntries entries,
                                                                 const wxFont& listFont)
    : wxDialog(parent, wxID_ANY, "Open from JSON schema library...", wxDefaultPosition,
               wxSize(720, 480), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      entries_(std::move(entries)) {
  search_ = new wxTextCtrl(this, kSearchId);
  search_->SetMaxLength(100);
  search_->SetHint("Search list");
  list_ = new LSchemaLibraryList(this, kListId, listFont);
  // The list keeps only a pointer, so entries_ must stay unchanged while rows are shown; their
  // indexes refer to it.
  list_->SetTexts(&entries_);
  instances_ = new wxCheckBox(this, kInstanceCheckId, "Also create JSON instance from schema");
  auto* open = new wxButton(this, wxID_OK, "Open");
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  open->SetDefault();
  open_ = open;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(search_, 0, wxEXPAND | wxALL, 7);
  sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(instances_, 1, wxALIGN_CENTER_VERTICAL);
  bottom->Add(open, 0, wxRIGHT, 7);
  bottom->Add(cancel, 0);
  sizer->Add(bottom, 0, wxEXPAND | wxALL, 7);
  SetSizer(sizer);
  list_->onSelectionChanged = [this] { OnSelectionChanged(); };
  list_->onDoubleClick = [this] {
    if (!list_->Selection().empty()) EndModal(wxID_OK);
  };
  search_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Refill(); });
  Bind(wxEVT_CHAR_HOOK, &LQuorriOpenFromJSONSchemaLibDlg::OnCharHook, this);
  // Shows all entries at first. It needs list_, search_ and open_ to be set, as it ends by
  // enabling or disabling Open.
  Refill();
  search_->SetFocus();
}

void LQuorriOpenFromJSONSchemaLibDlg::Refill() {
  list_->SetRows(FilterSchemaLibrary(entries_, FromWx(search_->GetValue())));
  OnSelectionChanged();
}

void LQuorriOpenFromJSONSchemaLibDlg::OnSelectionChanged() {
  open_->Enable(!list_->Selection().empty());
}

void LQuorriOpenFromJSONSchemaLibDlg::OnCharHook(wxKeyEvent& event) {
  // Up and Down move the list's selection also while the search box has
  // the focus.
  if (event.GetKeyCode() == WXK_UP || event.GetKeyCode() == WXK_DOWN) {
    // The event is not skipped, so the arrow key does not reach the search box as well.
    list_->MoveSelection(event.GetKeyCode() == WXK_UP ? -1 : 1);
    return;
  }
  event.Skip();
}

std::vector<const LJSONSchemaSource*> LQuorriOpenFromJSONSchemaLibDlg::ShownSources() const {
  std::vector<const LJSONSchemaSource*> shown;
  // The pointers lead into entries_ and are valid only as long as the dialog exists.
  for (std::size_t index : list_->Rows()) shown.push_back(&entries_[index]);
  return shown;
}

std::vector<LJSONSchemaSource> LQuorriOpenFromJSONSchemaLibDlg::SelectedSources() const {
  std::vector<LJSONSchemaSource> chosen;
  // Two steps lead to an entry: with rows {4, 7, 9}, the positions {0, 2} give entries 4 and 9.
  // The set is ordered, so the result follows the list.
  for (std::size_t position : list_->Selection())
    if (position < list_->Rows().size()) chosen.push_back(entries_[list_->Rows()[position]]);
  return chosen;
}

void OpenFromSchemaLibrary(QuorriAppApp& app) {
  const std::shared_ptr<const LJSONSchemaCatalogEntries> entries =
      app.Validation().SchemaCatalog().GetEntries();
  const LFontSetting& editorFont = app.EditorFont();
  const wxFont font(
      wxFontInfo(editorFont.Size > 0 ? editorFont.Size : 10)
          .FaceName(editorFont.Name.empty() ? wxString("Consolas") : ToWx(editorFont.Name)));
  // The dialog receives a copy of the entries, so a catalog download finishing meanwhile cannot
  // shift its indexes.
  LQuorriOpenFromJSONSchemaLibDlg dialog(app.MainFrame(), *entries, font);
  if (!app.DocumentHost().Dialogs().RunConversionDialog(dialog)) return;
  const bool instances = dialog.CreateInstances();
  for (const LJSONSchemaSource& source : dialog.SelectedSources()) {
    if (source.location.empty()) continue;
    LQuorriDocument* document = app.OpenDocument(source.location, nullptr, -1, kFormatJSON);
    // A document that failed to open gets no sample instance, and the loop goes on with the next
    // entry.
    if (document != nullptr && instances) app.GenerateSampleDocument(*document);
  }
}
