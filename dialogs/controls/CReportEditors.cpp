#include "dialogs/controls/CReportEditors.h"

#include <wx/button.h>

#include "dialogs/controls/CReportCtrl.h"
#include "foundation/StringConvert.h"

namespace {

std::u16string TextOf(const wxString& text) {
  return Utf8ToUtf16(text.utf8_string());
}

// Closes an editor once the events under way are done with it.
void CloseLater(wxWindow* window) {
  window->Hide();
  window->CallAfter([window] { window->Destroy(); });
}

bool IsEndingKey(int code) {
  return code == WXK_TAB || code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_ESCAPE;
}

unsigned EndingKeyOf(int code) {
  if (code == WXK_TAB) return kEditKeyTab;
  if (code == WXK_ESCAPE) return kEditKeyEscape;
  return kEditKeyEnter;
}

}  // namespace

// --- The edit box ---------------------------------------------------------------------

bool CReportEditCtrl::Create(CReportCtrl* grid, int id, const LReportRect& rect,
                             const std::u16string& text, const wxFont& font) {
  grid_ = grid;
  int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The "..." button takes a square at the right, when the box stays wider
  // than its height and a margin.
  if (button_ && width > height + 10)
    width -= height;
  else
    button_ = false;
  if (!wxTextCtrl::Create(grid, id, CReportCtrl::ToWx(text), wxPoint(rect.left, rect.top),
                          wxSize(width, height),
                          wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxWANTS_CHARS | wxBORDER_NONE))
    return false;
  SetFont(font);
  if (button_) {
    buttonWindow_ = new wxButton(grid, wxID_ANY, "...", wxPoint(rect.left + width, rect.top),
                                 wxSize(height, height));
    buttonWindow_->SetFont(grid->GetFont());
    buttonWindow_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(); });
  }
  Bind(wxEVT_CHAR_HOOK, &CReportEditCtrl::OnKeyDown, this);
  Bind(wxEVT_KILL_FOCUS, &CReportEditCtrl::OnKillFocus, this);
  return true;
}

void CReportEditCtrl::ApplyStartKey(unsigned key) {
  // The toolkit may select the whole text when the focus arrives, after
  // this: the caret is put back at the end then, unless all is to be selected.
  keepSelection_ = key == kEditKeyTab || (key > 32 && key <= 40);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    if (caretPlaced_) return;
    caretPlaced_ = true;
    CallAfter([this] {
      if (!keepSelection_ && !ended_) SetInsertionPointEnd();
    });
  });
  if (key == kEditKeyMouse || key == kEditKeyEnter || key == kEditKeyBackspace) {
    SetInsertionPointEnd();
    ShowPosition(GetLastPosition());
    if (key == kEditKeyBackspace && GetLastPosition() > 0)
      Remove(GetLastPosition() - 1, GetLastPosition());
    return;
  }
  SelectAll();
  if (key == kEditKeyTab || (key >= 32 && key <= 40 && key != 32)) return;
  // Any other character replaces the text.
  ChangeValue(wxString(wxUniChar(key)));
  SetInsertionPointEnd();
}

void CReportEditCtrl::OnKeyDown(wxKeyEvent& event) {
  if (!IsEndingKey(event.GetKeyCode())) {
    event.Skip();
    return;
  }
  endKey_ = EndingKeyOf(event.GetKeyCode());
  if (grid_) grid_->SetFocus();
  // The focus may not move (the grid hidden): end here all the same.
  Finish();
}

void CReportEditCtrl::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (ended_ || inButton_) return;
  if (buttonWindow_ && event.GetWindow() == buttonWindow_) return;  // the button's click follows
  Finish();
}

void CReportEditCtrl::OnButton() {
  if (ended_ || !grid_) return;
  inButton_ = true;
  std::u16string text = TextOf(GetValue());
  structNOTIFYEDIT record;
  record.code = RCN_EDITBUTTON;
  record.item = item_;
  record.column = column_;
  record.buttonFlag = 1;
  record.editor = this;
  record.text = &text;
  if (grid_->SendNotify(record)) ChangeValue(CReportCtrl::ToWx(text));
  inButton_ = false;
  SetFocus();
}

void CReportEditCtrl::Finish() {
  if (ended_) return;
  ended_ = true;
  if (buttonWindow_) CloseLater(buttonWindow_);
  buttonWindow_ = nullptr;
  const std::u16string text = TextOf(GetValue());
  if (grid_) grid_->OnEditorEnded(this, endKey_, text);
  CloseLater(this);
}

// --- The combo box --------------------------------------------------------------------

bool CReportComboCtrl::Create(CReportCtrl* grid, int id, const LReportRect& rect,
                              const std::vector<std::u16string>& choices,
                              const std::u16string& selected, bool listOnly) {
  grid_ = grid;
  listOnly_ = listOnly;
  wxArrayString items;
  for (const std::u16string& choice : choices) items.Add(CReportCtrl::ToWx(choice));
  long style = wxTE_PROCESS_ENTER | wxWANTS_CHARS;
  if (listOnly) style |= wxCB_READONLY;
  if (!wxComboBox::Create(grid, id, CReportCtrl::ToWx(selected), wxPoint(rect.left, rect.top),
                          wxSize(rect.right - rect.left, -1), items, style))
    return false;
  SetFont(grid->GetNormalFont());
  const int at = FindString(CReportCtrl::ToWx(selected));
  if (at != wxNOT_FOUND) SetSelection(at);
  Bind(wxEVT_CHAR_HOOK, &CReportComboCtrl::OnKeyDown, this);
  Bind(wxEVT_KILL_FOCUS, &CReportComboCtrl::OnKillFocus, this);
  Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
    dropped_ = true;
    event.Skip();
  });
  Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& event) {
    dropped_ = false;
    event.Skip();
    // A choice from the list keeps the edit going; the focus back in the box.
    SetFocus();
  });
  return true;
}

void CReportComboCtrl::BeginEdit(unsigned key) {
  if (listOnly_ || key == kEditKeyMouse || key == kEditKeyEnter || key < 32) return;
  ChangeValue(wxString(wxUniChar(key)));
  SetInsertionPointEnd();
}

void CReportComboCtrl::OnKeyDown(wxKeyEvent& event) {
  if (!IsEndingKey(event.GetKeyCode())) {
    event.Skip();
    return;
  }
  endKey_ = EndingKeyOf(event.GetKeyCode());
  if (grid_) grid_->SetFocus();
  Finish();
}

void CReportComboCtrl::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (ended_ || dropped_) return;
  // The open list takes the focus for a moment: that is no ending. Whether
  // the focus really went elsewhere is seen once the events settle.
  CallAfter([this] {
    if (ended_ || dropped_) return;
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == this) return;
    Finish();
  });
}

void CReportComboCtrl::Finish() {
  if (ended_) return;
  ended_ = true;
  const std::u16string text = TextOf(GetValue());
  if (grid_) grid_->OnEditorEnded(this, endKey_, text);
  CloseLater(this);
}
