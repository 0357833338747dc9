#pragma once
// The in-place editors of the report grid. CReportEditCtrl is the grid's own
// edit box, made by CReportCtrl::BeginEdit over the cell being edited; a
// CReportComboCtrl is an editor the grid's parent supplies while it answers
// RCN_BEGINEDIT:
//
//   parent->Bind(EVT_REPORT_NOTIFY, [grid](LReportNotifyEvent& e) {
//     if (e.Code() != RCN_BEGINEDIT) return;
//     auto* combo = new CReportComboCtrl(e.Edit().item, e.Edit().column);
//     combo->Create(grid, CReportCtrl::kEditorId, e.Edit().rect, {u"a", u"b"}, u"a", true);
//     e.Edit().editor = combo;
//     e.SetAnswer(1);
//   }, gridId);
//
// Tab, Enter and Escape end an edit (Escape stores nothing), so does the
// focus leaving it. The ending is reported once, to the grid (which tells
// its parent with RCN_ENDEDIT and stores the text unless the parent answers
// nonzero); then the editor closes itself. Texts are not cut to the cell's
// 255 characters here: the parent gets the whole text.

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "dialogs/controls/model/ReportCtrlTypes.h"

class CReportCtrl;
class wxButton;

// Starting keys of an edit besides characters: the mouse and Enter.
inline constexpr unsigned kEditKeyMouse = 1;
inline constexpr unsigned kEditKeyEnter = 13;
inline constexpr unsigned kEditKeyBackspace = 8;
inline constexpr unsigned kEditKeyTab = 9;
inline constexpr unsigned kEditKeyEscape = 27;

class CReportEditCtrl : public wxTextCtrl {
public:
  CReportEditCtrl(int item, int column, bool button)
      : item_(item), column_(column), button_(button) {}
  // A child of `grid` over `rect` (client coordinates) with `text`; with
  // the button flag a "..." button sits at its right when there is room.
  bool Create(CReportCtrl* grid, int id, const LReportRect& rect, const std::u16string& text,
              const wxFont& font);
  // Puts the caret or replaces the text as the starting key asks.
  void ApplyStartKey(unsigned key);

  int Item() const { return item_; }
  int Column() const { return column_; }
  bool HasButton() const { return button_; }
  wxButton* Button() const { return buttonWindow_; }
  unsigned EndKey() const { return endKey_; }
  // Reports the end to the grid unless that happened already; then closes.
  void Finish();

private:
  // Tab, Enter and Escape, seen before a dialog takes them.
  void OnKeyDown(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnButton();

  CReportCtrl* grid_ = nullptr;
  int item_;
  int column_;
  bool button_;
  wxButton* buttonWindow_ = nullptr;
  unsigned endKey_ = kEditKeyEnter;
  bool ended_ = false;
  bool inButton_ = false;
  bool keepSelection_ = false;
  bool caretPlaced_ = false;
};

class CReportComboCtrl : public wxComboBox {
public:
  CReportComboCtrl(int item, int column) : item_(item), column_(column) {}
  // A child of `grid` over `rect` holding `choices` with `selected` shown;
  // `listOnly` allows only the listed texts (a drop-down list), else any
  // text may be typed.
  bool Create(CReportCtrl* grid, int id, const LReportRect& rect,
              const std::vector<std::u16string>& choices, const std::u16string& selected,
              bool listOnly);
  // With a typed character as the starting key of an editable combo box,
  // that character replaces the text.
  void BeginEdit(unsigned key);

  int Item() const { return item_; }
  int Column() const { return column_; }
  unsigned EndKey() const { return endKey_; }
  void Finish();

private:
  // Tab, Enter and Escape, seen before a dialog takes them.
  void OnKeyDown(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);

  CReportCtrl* grid_ = nullptr;
  int item_;
  int column_;
  bool listOnly_ = true;
  bool dropped_ = false;  // the list is open
  unsigned endKey_ = kEditKeyEnter;
  bool ended_ = false;
};
