/*
 * Joins the grid engine to the toolkit: mouse, key and focus events become calls to the engine,
 * which in turn shows, moves and reads one text control and one type list through the in-place
 * editor methods. Typed text goes through OnEditorTextChanged to the engine and the suggestions
 * popup, and EditorKey lets an open popup use a key before the edit does. CreateBox takes boxes
 * from pool_, which belongs to the window's thread; workers deliver new ones to the locked queue
 * in refills_, and TakeRefills moves them over.
 */
#include "grid/window/LGridView.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <thread>

#include "dialogs/controls/LMemDC.h"
#include "foundation/StringConvert.h"
#include "grid/engine/GridColors.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

std::u16string Text16(const wxString& text) {
  return Utf8ToUtf16(text.utf8_string());
}

// The toolkit's key codes as the grid's.
int GridKey(int keyCode) {
  switch (keyCode) {
    case WXK_TAB:
      return LGridViewBase::kKeyTab;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return LGridViewBase::kKeyEnter;
    case WXK_ESCAPE:
      return LGridViewBase::kKeyEscape;
    case WXK_PAGEUP:
      return LGridViewBase::kKeyPageUp;
    case WXK_PAGEDOWN:
      return LGridViewBase::kKeyPageDown;
    case WXK_HOME:
      return LGridViewBase::kKeyHome;
    case WXK_END:
      return LGridViewBase::kKeyEnd;
    case WXK_UP:
      return LGridViewBase::kKeyUp;
    case WXK_DOWN:
      return LGridViewBase::kKeyDown;
    case WXK_DELETE:
      return LGridViewBase::kKeyDelete;
    case WXK_NUMPAD_ADD:
      return LGridViewBase::kKeyAdd;
    case WXK_NUMPAD_SUBTRACT:
      return LGridViewBase::kKeySubtract;
    default:
      // Zero means the grid has no use for the key; OnKeyEvent then passes the event on.
      return 0;
  }
}

}  // namespace

// Frees the batches that no window took. It runs when the last holder of the shared pointer,
// window or worker, lets go, so no lock is needed.
LGridPoolRefills::~LGridPoolRefills() {
  for (auto& batch : batches)
    for (LGridBox* box : batch) delete box;
}

LGridEdit::LGridEdit(LGridView* grid, wxWindow* parent)
    : wxTextCtrl(
          parent, LGridView::kEditId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
          wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_NONE | wxTE_NO_VSCROLL),
      grid_(grid) {
  Bind(wxEVT_KEY_DOWN, &LGridEdit::OnKeyDown, this);
  // ChangeValue sends no text event, so this runs for typing and for the WriteText in OnKeyDown,
  // but not when ShowTextEditor fills the control.
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { grid_->OnEditorTextChanged(); });
  // Without this the wheel would stop scrolling the grid whenever the pointer is over the open
  // editor.
  Bind(wxEVT_MOUSEWHEEL,
       [this](wxMouseEvent& event) { grid_->GetEventHandler()->ProcessEvent(event); });
}

void LGridEdit::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Ctrl+Enter puts a line break into the value, while plain Enter goes to EditorKey. Returning
  // without Skip keeps the control from handling the key a second time.
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.ControlDown()) {
    WriteText("\n");
    return;
  }
  if (key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE ||
      key == WXK_UP || key == WXK_DOWN) {
    // EditorKey refuses Up and Down when no popup is open, and they then fall through to move the
    // caret. The other keys tested here end at this line.
    if (grid_->EditorKey(GridKey(key), event.ControlDown())) return;
  }
  // The editor is as tall as its text and has no scroll bar of its own, so
  // its own page keys would jump to the text's ends: a tall editor pages by
  // the grid's height instead.
  if ((key == WXK_PAGEUP || key == WXK_PAGEDOWN) && grid_->PageInEditor(key == WXK_PAGEDOWN))
    return;
  // Typing offers suggestions once the key has changed the text.
  if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && !grid_->Suggestions()->IsShown())
    CallAfter([grid = grid_] { grid->ShowSuggestions(); });
  if (key == WXK_UP || key == WXK_DOWN || key == WXK_LEFT || key == WXK_RIGHT) {
    if (grid_->IsEditing() && grid_->EditBox()) grid_->ScrollToBox(grid_->EditBox(), false, false);
  }
  event.Skip();
}

LGridComboBox::LGridComboBox(LGridView* grid, wxWindow* parent)
    : wxChoice(parent, LGridView::kTypeSelectorId), grid_(grid) {
  Bind(wxEVT_KEY_DOWN, &LGridComboBox::OnKeyDown, this);
  // A type picked with the mouse is the user's choice at once.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (grid_->IsEditing()) grid_->EndInPlaceEdit(true);
  });
}

void LGridComboBox::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) {
    // The result can be ignored, since EditorKey returns true for each of these four keys. Up and
    // Down are skipped instead, so the list changes its own selection.
    grid_->EditorKey(GridKey(key), event.ControlDown());
    return;
  }
  event.Skip();
}

LGridView::LGridView(wxWindow* parent, wxWindowID id, LGridViewNodeFactory* factory,
                     LGridViewManager* manager, const wxString& name)
    : LGridWindow(parent, id, wxWANTS_CHARS, name, manager),
      measureBitmap_(1, 1),
      expandTimer_(this) {
  SetNodeFactory(factory);
  SetEditors(this);
  scroll_.SetLineStep(RowHeight());
  // A memory context can measure only with a bitmap selected, so this must precede SetGridFont;
  // one pixel is enough because nothing is drawn. The context is declared after the bitmap and so
  // is destroyed before it.
  measureDC_.SelectObject(measureBitmap_);
  SetGridFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), true, false);
  edit_ = new LGridEdit(this, this);
  edit_->Hide();
  types_ = new LGridComboBox(this, this);
  types_->Hide();
  suggestions_ = new LSuggestionsBox(this);
  suggestions_->List().SetMaxItems(10);
  suggestions_->List().SetCallback(this);
  pool_.reserve(kPoolBatch);
  for (size_t i = 0; i < kPoolBatch; ++i) pool_.push_back(new LGridBox(this));

  Bind(wxEVT_PAINT, &LGridView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &LGridView::OnLeftDown, this);
  // A press soon after a click comes as a double click; it acts as a press.
  Bind(wxEVT_LEFT_DCLICK, &LGridView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &LGridView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &LGridView::OnMotion, this);
  Bind(wxEVT_RIGHT_UP, &LGridView::OnRightUp, this);
  Bind(wxEVT_CONTEXT_MENU, &LGridView::OnContextMenu, this);
  Bind(wxEVT_KEY_DOWN, &LGridView::OnKeyEvent, this);
  Bind(wxEVT_SET_FOCUS, &LGridView::OnSetFocus, this);
  Bind(wxEVT_KILL_FOCUS, &LGridView::OnKillFocus, this);
  Bind(wxEVT_IDLE, &LGridView::OnIdle, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnExpandTimer(); });
}

LGridView::~LGridView() {
  // The callback comes first so that its receiver still finds the tree, the undo lists and the
  // controls in place.
  if (onDestroy) onDestroy();
  expandTimer_.Stop();
  ClearUndoList();
  ClearRedoList();
  for (LGridBox* box : pool_) delete box;
  pool_.clear();
}

void LGridView::TakeRefills() {
  std::vector<std::vector<LGridBox*>> batches;
  {
    std::lock_guard<std::mutex> lock(refills_->mutex);
    // Swapping keeps the lock short: a worker that delivers a batch never waits while the boxes
    // are copied into the pool.
    batches.swap(refills_->batches);
  }
  for (auto& batch : batches) {
    pool_.insert(pool_.end(), batch.begin(), batch.end());
    // The counter covers batches not yet taken, so one that is finished but still queued counts as
    // running. It changes on the window's thread alone and needs no lock.
    --runningRefills_;
  }
}

void LGridView::StartRefill() {
  ++runningRefills_;
  // The worker only constructs boxes into its own batch; the shared queue
  // outlives the window when the worker does.
  std::thread([refills = refills_, grid = static_cast<LGridViewBase*>(this)] {
    std::vector<LGridBox*> batch;
    batch.reserve(kPoolBatch);
    for (size_t i = 0; i < kPoolBatch; ++i) batch.push_back(new LGridBox(grid));
    // The lock is taken after the batch is built, so the window's thread can be held up by one
    // push_back but not by the making of 2000 boxes.
    std::lock_guard<std::mutex> lock(refills->mutex);
    refills->batches.push_back(std::move(batch));
  }).detach();
}

LGridBox* LGridView::CreateBox(bool direct) {
  if (direct) return new LGridBox(this);
  // An idle event normally collects the batches. During a long load no idle event comes, so an
  // empty pool looks in the queue before a box is made on the spot.
  if (pool_.empty()) TakeRefills();
  LGridBox* box = nullptr;
  if (pool_.empty()) {
    box = new LGridBox(this);
  } else {
    box = pool_.back();
    pool_.pop_back();
  }
  // From a full first batch of 2000, the 1001st box leaves 999 and starts a refill. The next call
  // may start a second one, and then no more until TakeRefills has lowered the counter.
  if (pool_.size() < kPoolLowWater && runningRefills_ < 2) StartRefill();
  return box;
}

void LGridView::SetRoot(LGridBox* box) {
  LGridViewBase::SetRoot(box);
  // The root may be set before the constructor has made the list, hence the test. ShowTypeSelector
  // later replaces these entries with the labels for its box.
  if (types_) {
    types_->Clear();
    LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
    if (data)
      for (int i = 0; i < data->GetTypeChoiceCount(); ++i)
        types_->Append(Wx(data->GetTypeChoiceLetter(i)));
  }
  Refresh(false);
}

LGridCanvas* LGridView::MeasuringCanvas() {
  // The canvas keeps references to measureDC_ and fonts_, so it is made once and still measures
  // with the new fonts after SetGridFont.
  if (!measuring_) measuring_ = std::make_unique<LGridDCCanvas>(measureDC_, fonts_, false, nullptr);
  return measuring_.get();
}

void LGridView::SetGridFont(const wxFont& font, bool measureRows, bool redraw) {
  if (!font.IsOk()) return;
  fonts_.DeriveFrom(font);
  if (edit_) edit_->SetFont(font);
  if (types_) types_->SetFont(fonts_.italic);
  measureDC_.SetFont(font);
  if (measureRows) {
    SetTextHeight(measureDC_.GetCharHeight());
    SetCompactMode(IsCompactMode(), false);
  }
  if (redraw) {
    Relayout();
    Refresh(false);
  }
}

void LGridView::OnNameCommitted(const std::u16string& name) {
  suggestions_->List().AddItem(name, true);
}

void LGridView::EndInPlaceEdit(bool redraw) {
  if (suggestions_ && suggestions_->IsShown()) suggestions_->Hide();
  LGridViewBase::EndInPlaceEdit(redraw);
}

void LGridView::ShowSuggestions() {
  // OnKeyDown posts this call through CallAfter, so the edit may have ended by the time it runs.
  if (!IsEditing() || !edit_->IsShown()) return;
  if (EditPart() != kGridPartName && EditPart() != kGridPartValue) return;
  if (Manager() && !Manager()->PrepareSuggestions()) return;
  LSuggestionsList& list = suggestions_->List();
  list.ApplyFilter();
  if (!list.HasVisibleItems()) return;
  list.SetCallback(this);
  list.ClearSelection();
  const wxRect editor = edit_->GetScreenRect();
  suggestions_->SetMaxWidth(editor.width);
  suggestions_->AdjustSize();
  // GetBottom is the last row inside the editor: at y 100 and height 20 it is 119, so the popup
  // starts at 121 and one row stays free. The coordinates are those of the screen.
  suggestions_->Move(editor.x, editor.GetBottom() + 2);
  suggestions_->Show();
  suggestions_->Raise();
}

void LGridView::OnSuggestionChosen(const LSuggestionEntry& entry) {
  suggestions_->Hide();
  edit_->ChangeValue(Wx(entry.text));
  // ChangeValue clears the modified flag and sends no text event. The flag is set again so that
  // IsEditorModified reports the change, and OnEditChange is called by hand; going through
  // OnEditorTextChanged would filter the list anew.
  edit_->MarkDirty();
  edit_->SelectAll();
  OnEditChange();
}

void LGridView::OnEditorTextChanged() {
  OnEditChange();
  // The state is read before Hide. An open popup is closed and shown again to fit the new filter,
  // and stays closed if nothing matches; a closed one is not opened here.
  const bool shown = suggestions_->IsShown();
  suggestions_->Hide();
  suggestions_->List().SetFilterText(Text16(edit_->GetValue()));
  if (shown) ShowSuggestions();
}

void LGridView::OnPaint(wxPaintEvent&) {
  // A paint handler must create its wxPaintDC even when there is no tree to draw, or the system
  // may keep asking for a repaint.
  wxPaintDC paint(this);
  const wxRect client = GetClientRect();
  LMemDC memory(paint, &client, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  wxDC& dc = memory.Target();
  if (GetRoot() && GetRoot()->HasChildren()) {
    LGridDCCanvas canvas(dc, fonts_, true, this);
    PaintTree(canvas, false);
    PaintSelection(canvas);
  }
}

void LGridView::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  const int x = event.GetX();
  // The border can be gripped over six pixels: at a column width of 120, x from 119 to 124.
  // OnMotion tests the same range for its cursor, so change both together.
  if (x >= NameColumnWidth() - 1 && x <= NameColumnWidth() + 4) {
    resizingNameColumn_ = true;
    // Capture keeps motion and the button release coming when the pointer leaves the window during
    // the drag.
    CaptureMouse();
    return;
  }
  OnLeftButtonDown(x, event.GetY());
  event.Skip();
}

void LGridView::OnLeftUp(wxMouseEvent& event) {
  if (resizingNameColumn_) {
    resizingNameColumn_ = false;
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    return;
  }
  OnLeftButtonUp(event.GetX(), event.GetY(), event.ShiftDown(), event.ControlDown());
  event.Skip();
}

void LGridView::OnMotion(wxMouseEvent& event) {
  const int x = event.GetX();
  if (resizingNameColumn_) {
    // Under capture x can be negative; a pointer at -20 still leaves the column 6 pixels wide.
    SetNameColumnWidth(std::max(6, x));
    return;
  }
  // The border of the name column can be dragged.
  if (!IsDragArmed() && x >= NameColumnWidth() - 1 && x <= NameColumnWidth() + 4)
    SetCursor(wxCursor(wxCURSOR_SIZEWE));
  else
    SetCursor(IsDragArmed() ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  // Each move restarts the wait, so the timer fires only after the pointer has rested for 500
  // milliseconds.
  expandTimer_.Stop();
  OnMouseMove(x, event.GetY(), event.LeftIsDown());
  if (WantsExpandTimer()) expandTimer_.StartOnce(500);
}

void LGridView::OnRightUp(wxMouseEvent& event) {
  OnRightButtonUp(event.GetX(), event.GetY());
  event.Skip();
}

void LGridView::OnContextMenu(wxContextMenuEvent& event) {
  if (!Manager() || !GetRoot()) return;
  wxPoint screen = event.GetPosition();
  // A menu opened from the keyboard carries no position, so it appears near the window's corner.
  if (screen == wxDefaultPosition) screen = ClientToScreen(wxPoint(10, 10));
  const wxPoint client = ScreenToClient(screen);
  int part = 0;
  int dragArea = 0;
  LGridBox* box = BoxAt(client.x, client.y, part, dragArea);
  Manager()->ShowContextMenu(screen.x, screen.y, box, part);
}

void LGridView::OnKeyEvent(wxKeyEvent& event) {
  const int key = GridKey(event.GetKeyCode());
  if (key == 0 || !OnKeyDown(key, event.ControlDown(), event.ShiftDown())) event.Skip();
  Refresh(false);
}

bool LGridView::EditorKey(int key, bool control) {
  const bool popup = suggestions_->IsShown();
  // With the popup open, Escape closes just that; a second Escape cancels the edit.
  if (popup && key == kKeyEscape) {
    suggestions_->Hide();
    return true;
  }
  if (popup && (key == kKeyUp || key == kKeyDown)) {
    if (key == kKeyDown)
      suggestions_->List().SelectNext();
    else
      suggestions_->List().SelectPrevious();
    suggestions_->Refresh(false);
    return true;
  }
  if (key == kKeyUp || key == kKeyDown) return false;
  // Enter and Tab take the highlighted suggestion, then go on.
  if (popup && (key == kKeyEnter || key == kKeyTab)) suggestions_->List().AcceptSelection();
  // Tested afresh because OnSuggestionChosen has already hidden the popup if a suggestion was
  // taken.
  if (suggestions_->IsShown()) suggestions_->Hide();
  if (key == kKeyEscape) {
    CancelInPlaceEdit();
  } else if (key == kKeyTab) {
    OnTabKey();
  } else if (key == kKeyEnter && !control) {
    OnEnterKey();
  }
  Refresh(false);
  return true;
}

void LGridView::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  if (Manager()) Manager()->OnGridFocus();
}

void LGridView::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  wxWindow* next = event.GetWindow();
  // Opening an editor moves the focus from the grid to that control, and ending the edit here
  // would close it at once. Focus going elsewhere ends the edit.
  if (next == edit_ || next == types_) return;
  EndInPlaceEdit(false);
}

void LGridView::OnIdle(wxIdleEvent& event) {
  event.Skip();
  TakeRefills();
}

// Editors

void LGridView::ShowTextEditor(const LGridRect& rect, const std::u16string& text,
                               std::uint32_t color) {
  // The toolkit's text control holds line feeds only.
  std::u16string shown;
  // Drops a carriage return only in front of a line feed: "a\r\nb" becomes "a\nb", and a lone one
  // stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) shown += text[i];
  edit_->SetForegroundColour(GridColour(color));
  edit_->SetBackgroundColour(*wxWHITE);
  MoveTextEditor(rect);
  edit_->ChangeValue(Wx(shown));
  // From here on the modified flag stands for changes made by the user.
  edit_->DiscardEdits();
  suggestions_->List().SetFilterText(u"");
  edit_->Show();
  // A hidden control cannot take the focus, so Show comes first.
  edit_->SetFocus();
  edit_->SetInsertionPointEnd();
}

void LGridView::MoveTextEditor(const LGridRect& rect) {
  edit_->SetSize(rect.left, rect.top, std::max(10, rect.right - rect.left),
                 std::max(10, rect.bottom - rect.top));
}

bool LGridView::IsTextEditorVisible() const {
  return edit_ && edit_->IsShown();
}

std::u16string LGridView::GetEditorText() const {
  std::u16string text;
  for (char16_t c : Text16(edit_->GetValue())) {
    // Every line feed comes back as a CR LF pair, so a text that had bare line feeds is returned
    // with different line ends even if nobody edited it.
    if (c == u'\n') text += u'\r';
    text += c;
  }
  return text;
}

bool LGridView::IsEditorModified() const {
  return edit_->IsModified();
}

void LGridView::HideTextEditor() {
  edit_->Hide();
  // ChangeValue rather than SetValue, so that clearing the control does not reach the engine as an
  // edit.
  edit_->ChangeValue(wxEmptyString);
}

bool LGridView::PageInEditor(bool down) {
  if (!IsTextEditorShown()) return false;
  int clientWidth = 0;
  int clientHeight = 0;
  GetClientSize(clientWidth, clientHeight);
  long from = 0;
  long to = 0;
  edit_->GetSelection(&from, &to);
  long column = 0;
  long line = 0;
  if (!edit_->PositionToXY(from, &column, &line)) return false;
  const int target = EditorPageLine(static_cast<int>(line), edit_->GetNumberOfLines(),
                                    edit_->GetSize().y, clientHeight, down);
  // A negative line means there is nothing to page; false then leaves the key to the control.
  // Otherwise the caret goes to the start of the target line.
  if (target < 0) return false;
  const long position = edit_->XYToPosition(0, target);
  if (position < 0) return false;
  edit_->SetInsertionPoint(position);
  edit_->ShowPosition(position);
  if (EditBox()) ScrollToBox(EditBox(), false, false);
  return true;
}

bool LGridView::GetEditorCaretY(int& y) const {
  long column = 0;
  long line = 0;
  if (!edit_->PositionToXY(edit_->GetInsertionPoint(), &column, &line)) return false;
  y = static_cast<int>(line) * edit_->GetCharHeight();
  return true;
}

void LGridView::ShowTypeSelector(const LGridRect& rect, const std::vector<std::u16string>& labels,
                                 int selected) {
  types_->Clear();
  for (const std::u16string& label : labels) types_->Append(Wx(label));
  types_->SetSelection(selected);
  types_->SetSize(rect.left, rect.top, rect.right - rect.left, -1);
  types_->Show();
  types_->SetFocus();
}

bool LGridView::IsTypeSelectorVisible() const {
  return types_ && types_->IsShown();
}

int LGridView::GetTypeSelection() const {
  return types_->GetSelection();
}

void LGridView::HideTypeSelector() {
  types_->Hide();
}

void LGridView::FocusGrid() {
  SetFocus();
}
