/*
 * Builds an expression editor, a button with a menu, a check box and a result grid, and turns the
 * user's input into calls on events_ and a command sent to commandTarget_. Evaluation is asked for
 * in two ways: an edit hands its text to events_, while a menu choice sends one fixed command and
 * leaves the choice in menuResult_. Results come back through SetEntries, where row numbers match
 * entry indexes, and a click reports that index. Calls that may move the caret or focus are
 * queued, so that they run after the control's own event.
 */
#include "frame/panes/LQuorriXPathPane.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>

#include "commands/CommandIds.h"
#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/WxText.h"
#include "frame/panes/XPathPaneRules.h"

namespace {

constexpr int kColumnType = 0;
constexpr int kColumnValue = 1;

}  // namespace

LQuorriXPathPane::LQuorriXPathPane(wxWindow* parent, int windowId, const std::u16string& caption,
                                   const wxFont& buttonFont)
    : LQuorriDockPane(parent, windowId, caption) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  editor_ = new wxStyledTextCtrl(this, kExpressionId);
  editor_->SetCodePage(wxSTC_CP_UTF8);
  editor_->SetWrapMode(wxSTC_WRAP_NONE);
  editor_->SetMarginWidth(0, 20);
  editor_->SetMarginType(0, wxSTC_MARGIN_NUMBER);
  editor_->SetMarginWidth(1, 0);
  editor_->SetUseHorizontalScrollBar(false);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  // Styles 0 to 32 take the window colours, 32 being the editor's default style; the line number
  // style comes after them and gets its own colours below.
  for (int style = 0; style <= 32; ++style) {
    editor_->StyleSetBackground(style, back);
    editor_->StyleSetForeground(style, fore);
  }
  editor_->SetCaretForeground(fore);
  editor_->StyleSetBackground(wxSTC_STYLE_LINENUMBER,
                              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  editor_->StyleSetForeground(wxSTC_STYLE_LINENUMBER,
                              wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  // Only inserted and deleted text raises the modified event; styling changes would otherwise
  // reach OnModified too.
  editor_->SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);

  button_ = new wxButton(this, ToToolkitId(kCmdEvaluateExpression),
                         wxString::FromUTF8("Evaluate \xE2\x96\xBE"));
  onTyping_ = new wxCheckBox(this, kOnTypingId, "Evaluate on typing");
  if (buttonFont.IsOk()) {
    button_->SetFont(buttonFont);
    onTyping_->SetFont(buttonFont);
  }

  grid_ = new CReportCtrl;
  grid_->Create(RCS_SINGLESELECT | RCS_SHOWSELALWAYS | RCS_NOSORT, wxRect(0, 0, 300, 100), this,
                kResultsId);
  grid_->DefineColumn(kColumnType, {HDF_STRING | RCCF_TOOLTIP, 100, 60, 0, 0, u"Type"});
  grid_->DefineColumn(kColumnValue, {HDF_STRING | RCCF_TOOLTIP, 300, 200, 0, 0, u"Value"});
  grid_->ActivateColumn(kColumnType, 0);
  grid_->ActivateColumn(kColumnValue, 1);
  grid_->SetProperty(RCP_EMPTYTEXT, u"No results");

  // Bound after all four children exist, because OnSize uses each of them without a null test.
  Bind(wxEVT_SIZE, &LQuorriXPathPane::OnSize, this);
  button_->Bind(wxEVT_BUTTON, &LQuorriXPathPane::OnButton, this);
  editor_->Bind(wxEVT_STC_MODIFIED, &LQuorriXPathPane::OnModified, this);
  editor_->Bind(wxEVT_STC_CHARADDED, &LQuorriXPathPane::OnCharAdded, this);
  editor_->Bind(wxEVT_KEY_DOWN, &LQuorriXPathPane::OnEditorKey, this);
  Bind(EVT_REPORT_NOTIFY, &LQuorriXPathPane::OnGridNotify, this, kResultsId);
}

std::u16string LQuorriXPathPane::GetExpressionText() const {
  return FromWx(editor_->GetText());
}

void LQuorriXPathPane::SetExpressionText(std::u16string_view text) {
  // The editor reports this as an edit like any other, so with the box ticked it queues an
  // evaluation too.
  editor_->SetText(ToWx(text));
}

bool LQuorriXPathPane::IsEvaluateOnTyping() const {
  return onTyping_->GetValue();
}

void LQuorriXPathPane::ClearEntries() {
  grid_->DeleteAllItems();
  entries_.clear();
}

// Rows are inserted in entry order into a grid created with RCS_NOSORT, so row i shows
// entries_[i]. The parameter is a value: the entries passed in are not touched by the clearing of
// the old ones.
bool LQuorriXPathPane::SetEntries(std::vector<LXPathEntry> entries) {
  ClearEntries();
  entries_ = std::move(entries);
  const std::size_t rows = XPathRowCount(entries_.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const LXPathEntry& entry = entries_[i];
    const int item = grid_->InsertItemText(static_cast<int>(i), XPathEntryKindName(entry.kind));
    grid_->SetItemText(item, kColumnValue, entry.text);
  }
  grid_->Refresh();
  return rows == entries_.size();
}

// Sizes are multiples of the character height, taken as at least 16. With a line of 16 and a
// client width of 400, the right side takes 112: the editor runs from -2 to 288 and the button
// starts at 292.
void LQuorriXPathPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  const int line = std::max(GetCharHeight(), 16);
  const int editorHeight = 3 * line;
  const int side = 7 * line;
  editor_->SetSize(-2, 0, std::max(client.x - side, 40) + 2, editorHeight);
  const int x = std::max(client.x - side, 40) + 4;
  const wxSize buttonSize = button_->GetBestSize();
  button_->SetSize(x, 1, std::max(buttonSize.x, 5 * line), buttonSize.y);
  onTyping_->SetSize(x, 1 + buttonSize.y + 4, onTyping_->GetBestSize().x,
                     onTyping_->GetBestSize().y);
  // The grid starts below the taller of the two blocks, the editor or the button with the check
  // box.
  const int top = std::max(editorHeight, 1 + buttonSize.y + 4 + onTyping_->GetBestSize().y) + 2;
  grid_->SetSize(0, top, client.x, std::max(client.y - top, 0));
  // The Value column takes what the Type column, a scroll bar and small margins leave, but at
  // least 200: 400 wide with a Type of 100 and a scroll bar of 17 gives 273.
  const int value = std::max(client.x - grid_->GetColumnWidth(kColumnType) - 2 -
                                 wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 8,
                             200);
  grid_->SetColumnWidth(kColumnValue, value);
}

// The choice is stored before the command goes out, and the command is the same for both items: a
// target must read MenuResult() to tell them apart. Without a target the choice is still kept and
// decides fromSelection for later evaluations on typing.
void LQuorriXPathPane::ChooseMenuItem(int command) {
  menuResult_ = command;
  if (commandTarget_ == nullptr) return;
  wxCommandEvent forwarded(wxEVT_MENU, ToToolkitId(kCmdEvaluateExpression));
  forwarded.SetEventObject(this);
  commandTarget_->ProcessEvent(forwarded);
}

void LQuorriXPathPane::OnButton(wxCommandEvent&) {
  wxMenu menu;
  menu.Append(ToToolkitId(kCmdEvaluateExpression), "From document start");
  menu.Append(ToToolkitId(kCmdEvaluateFromSelection), "From current selection");
  int chosen = 0;
  // The menu's handler only notes the id; the command runs after the menu has closed. A menu
  // closed without a choice leaves 0, and nothing is sent.
  menu.Bind(wxEVT_MENU, [&chosen](wxCommandEvent& event) { chosen = event.GetId(); });
  const wxRect rect = button_->GetRect();
  PopupMenu(&menu, rect.GetBottomLeft());
  if (chosen != 0) ChooseMenuItem(FromToolkitId(chosen));
}

void LQuorriXPathPane::OnModified(wxStyledTextEvent& event) {
  event.Skip();
  const int type = event.GetModificationType();
  if ((type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) == 0) return;
  if (events_ != nullptr && IsEvaluateOnTyping()) {
    // Text and start point are taken now and copied into the queued call, so each edit is
    // evaluated as it was at that moment.
    const std::u16string text = GetExpressionText();
    const bool fromSelection = menuResult_ == kCmdEvaluateFromSelection;
    // The evaluation may move the editor's caret: it runs after the change.
    CallAfter([this, text, fromSelection] { events_->OnXPathEvaluate(text, fromSelection); });
  }
  // A deletion raises no character event, so completions are offered from here; a list that is
  // still open is left alone.
  if ((type & wxSTC_MOD_DELETETEXT) != 0)
    CallAfter([this] {
      if (!editor_->AutoCompActive()) OfferCompletions();
    });
}

void LQuorriXPathPane::OnCharAdded(wxStyledTextEvent& event) {
  event.Skip();
  OfferCompletions();
}

void LQuorriXPathPane::OfferCompletions() {
  if (events_ == nullptr) return;
  const LXPathCompletion completion = XPathCompletionNames(
      GetExpressionText(),
      [this](const std::u16string& parent) { return events_->XPathNamesUnder(parent); });
  if (completion.names.empty()) return;
  std::u16string list;
  for (const std::u16string& name : completion.names) {
    if (!list.empty()) list += u'/';
    list += name;
  }
  // With no fill-up characters, typing goes on without accepting an entry by accident.
  editor_->AutoCompSetFillUps("");
  editor_->AutoCompSetSeparator('/');
  // The editor sorts the names itself, so they may come in any order.
  editor_->AutoCompSetOrder(wxSTC_ORDER_PERFORMSORT);
  editor_->AutoCompShow(completion.typedLength, ToWx(list));
}

void LQuorriXPathPane::OnEditorKey(wxKeyEvent& event) {
  // Tab moves on to the button instead of entering a tab character; while the completion list is
  // open, the key goes to the editor.
  if (event.GetKeyCode() == WXK_TAB && !editor_->AutoCompActive()) {
    button_->SetFocus();
    return;
  }
  event.Skip();
}

void LQuorriXPathPane::OnGridNotify(LReportNotifyEvent& event) {
  if (event.Code() != RCN_ITEMCLICK || events_ == nullptr) return;
  // The event names a grid item; the receiver needs the row, which is the index into entries_.
  const int row = grid_->GetRowOfItem(event.Item().item);
  if (row < 0) return;
  // After the click: the application moves the focus to the document and back.
  CallAfter([this, row] { events_->OnXPathResultSelected(row); });
}
