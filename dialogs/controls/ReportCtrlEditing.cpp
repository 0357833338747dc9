// In-place editing of the report grid's cells (CReportCtrl::BeginEdit,
// EndEdit and the editors' endings).

#include <wx/window.h>

#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/CReportEditors.h"
#include "foundation/StringConvert.h"

bool CReportCtrl::BeginEdit(int row, int position, unsigned key) {
  // The template row above the rows is not edited in place.
  if (row < 0 || position < 0 || !ready_) return false;
  if (editor_) EndEdit(true);
  const int item = GetItemOfRow(row);
  const int column = GetColumnAtPosition(position);
  if (item < 0 || column < 0) return false;
  structITEMINFO info;
  info.mask = RCIF_TEXT | RCIF_STATE | RCIF_DATA;
  info.item = item;
  info.column = column;
  if (!GetItem(info) || (info.state & RCIS_READONLY)) return false;
  EnsureVisible(item, false);
  LReportRect cell;
  if (!GetItemRect(item, column, cell, RCIR_BOUNDS) || cell.IsEmpty()) return false;

  std::u16string text = info.text.value_or(u"");
  structNOTIFYEDIT record;
  record.code = RCN_BEGINEDIT;
  record.item = item;
  record.column = column;
  record.rect = cell;
  record.key = key;
  record.text = &text;
  record.data = info.data;
  editItem_ = item;
  editColumn_ = column;
  if (SendNotify(record)) {
    // The parent's own editor, or none: then nothing is edited.
    auto* window = static_cast<wxWindow*>(record.editor);
    if (!window) return false;
    editor_ = window;
    window->SetFocus();
    if (auto* combo = dynamic_cast<CReportComboCtrl*>(window)) combo->BeginEdit(key);
    return true;
  }
  if (!info.text) return false;
  LReportRect box;
  if (!GetItemRect(item, column, box, RCIR_TEXT)) return false;
  box.top += 2;
  auto* edit = new CReportEditCtrl(item, column, record.buttonFlag != 0);
  if (!edit->Create(this, kEditorId, box, text,
                    (info.state & RCIS_BOLD) ? GetBoldFont() : GetNormalFont())) {
    delete edit;
    return false;
  }
  editor_ = edit;
  // The key after the focus: taking the focus selects the whole text.
  edit->SetFocus();
  edit->ApplyStartKey(key);
  return true;
}

void CReportCtrl::OnEditorEnded(wxWindow* editor, unsigned key, const std::u16string& text) {
  if (editor != editor_) return;
  std::u16string whole = text;
  structNOTIFYEDIT record;
  record.code = RCN_ENDEDIT;
  record.item = editItem_;
  record.column = editColumn_;
  record.editor = editor;
  record.key = key;
  record.text = &whole;
  if ((editItem_ >= 0 && editItem_ < GetItemCount())) record.data = GetItemData(editItem_);
  if (SendNotify(record))
    StoreEdit(false, nullptr);
  else
    StoreEdit(key != kEditKeyEscape, &whole);
}

void CReportCtrl::EndEdit(bool store) {
  if (!editor_) return;
  // The editor's text as it is now; the editor reports its own ending
  // afterwards, which finds no edit running any more.
  std::u16string text;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(editor_))
    text = Utf8ToUtf16(edit->GetValue().utf8_string());
  else if (auto* combo = dynamic_cast<wxComboBox*>(editor_))
    text = Utf8ToUtf16(combo->GetValue().utf8_string());
  else
    store = false;
  StoreEdit(store, &text);
}

void CReportCtrl::StoreEdit(bool store, const std::u16string* text) {
  wxWindow* editor = editor_;
  editor_ = nullptr;
  if (store && text && !(GetStyle() & RCS_OWNERDATA) &&
      (editItem_ >= 0 && editItem_ < GetItemCount()))
    SetItemText(editItem_, editColumn_, *text);
  // An editor still open goes; one that ended closes itself.
  if (auto* edit = dynamic_cast<CReportEditCtrl*>(editor))
    edit->Finish();
  else if (auto* combo = dynamic_cast<CReportComboCtrl*>(editor))
    combo->Finish();
  RepaintRow(GetFocusRow());
  if (editor && (editor == wxWindow::FindFocus() || !wxWindow::FindFocus())) SetFocus();
}
