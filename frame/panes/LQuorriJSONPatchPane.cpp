/*
 * Edits a list of JSON Patch operations and drives a stepwise run of them, which the events_
 * receiver carries out. The vector operations_ is the master copy; the list control and the fields
 * mirror it. A field change goes through OnFieldChanged and CommitEdits into the selected
 * operation, while adding, deleting and moving go through AfterListEdit, which rebuilds the rows.
 * The receiver reports progress through SetStepPosition, whose session_ and position_ decide in
 * IsCommandEnabled what can be pressed. While the code itself fills controls, updating_ is set so
 * that their events are not taken for user edits.
 */
#include "frame/panes/LQuorriJSONPatchPane.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include <algorithm>

#include "dialogs/LFileChooser.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"

namespace {

// Goes by way of UTF-8, so the result does not depend on the width of the toolkit's wide
// characters; U16 is the way back.
wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

std::u16string U16(const wxString& text) {
  return Utf8ToUtf16(std::string(text.utf8_str()));
}

// Built at the first call and kept until the program ends, so the returned reference stays valid
// while a file dialog uses it.
const std::vector<LFileFilter>& PatchFileFilters() {
  static const std::vector<LFileFilter> filters = {{u"JSONPatch files (*.json)", u"*.json"},
                                                   {u"All files (*.*)", u"*.*"}};
  return filters;
}

// One button of a bar. The command serves as the window id too, which is how OnButton and
// UpdateToolBarStates find out what a button stands for; separatorBefore puts a small gap in front
// of it.
struct LButtonSpec {
  int command;
  const char* caption;
  bool separatorBefore;
};

// The array order is the order on screen. These commands change or store the list and are handled
// inside the pane by RunCommand.
constexpr LButtonSpec kEditButtons[] = {
    {LQuorriJSONPatchPane::kCmdAdd, "Add", false},
    {LQuorriJSONPatchPane::kCmdDelete, "Delete", false},
    {LQuorriJSONPatchPane::kCmdUp, "Up", true},
    {LQuorriJSONPatchPane::kCmdDown, "Down", false},
    {LQuorriJSONPatchPane::kCmdLoad, "Load", true},
    {LQuorriJSONPatchPane::kCmdSave, "Save", false},
};

// These commands are passed on to events_, as the pane does not apply operations itself.
constexpr LButtonSpec kStepButtons[] = {
    {LQuorriJSONPatchPane::kCmdReset, "Reset", false},
    {LQuorriJSONPatchPane::kCmdStepBack, "Step Back", true},
    {LQuorriJSONPatchPane::kCmdStepNext, "Step Next", false},
    {LQuorriJSONPatchPane::kCmdRunTo, "Run To", false},
    {LQuorriJSONPatchPane::kCmdApplyAll, "Apply All", false},
    {LQuorriJSONPatchPane::kCmdAccept, "Accept", true},
};

// The status-bar prompt shown as the tooltip of the stepping buttons.
const char* StepPrompt(int command) {
  // Commands without a prompt give an empty string, not null, because CreateControls reads the
  // first character to decide whether to set a tooltip.
  switch (command) {
    case LQuorriJSONPatchPane::kCmdReset:
      return "Reset the JSONPatch debug session.";
    case LQuorriJSONPatchPane::kCmdStepBack:
      return "Step back one JSONPatch operation using editor undo.";
    case LQuorriJSONPatchPane::kCmdStepNext:
      return "Execute the next JSONPatch operation.";
    case LQuorriJSONPatchPane::kCmdRunTo:
      return "Run JSONPatch operations up to the selected row.";
    case LQuorriJSONPatchPane::kCmdApplyAll:
      return "Execute all remaining JSONPatch operations.";
    case LQuorriJSONPatchPane::kCmdAccept:
      return "Accept the current JSONPatch debug result.";
    default:
      return "";
  }
}

}  // namespace

// With no row selected yet, the second call empties and disables the fields and sets the first
// button states.
LQuorriJSONPatchPane::LQuorriJSONPatchPane(wxWindow* parent, int windowId,
                                           const std::u16string& caption)
    : LQuorriDockPane(parent, windowId, caption) {
  CreateControls();
  ShowSelectedOperation();
}

// Creates the controls from top to bottom and binds their events last, so setting up the editor
// and the columns triggers no handler.
void LQuorriJSONPatchPane::CreateControls() {
  content_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxVSCROLL | wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto addBar = [&](const auto& specs) {
    // A narrow pane wraps the buttons onto further rows.
    auto* bar = new wxWrapSizer(wxHORIZONTAL);
    for (const LButtonSpec& spec : specs) {
      if (spec.separatorBefore) bar->AddSpacer(FromDIP(10));
      auto* button = new wxButton(content_, spec.command, spec.caption, wxDefaultPosition,
                                  wxDefaultSize, wxBU_EXACTFIT);
      if (*StepPrompt(spec.command)) button->SetToolTip(StepPrompt(spec.command));
      // Both bars and the "Take" buttons are collected here, so that UpdateToolBarStates and
      // CommandButton reach them whichever sizer they are in.
      buttons_.push_back(button);
      bar->Add(button, 0, wxRIGHT | wxBOTTOM, FromDIP(2));
    }
    return bar;
  };
  sizer->Add(addBar(kEditButtons), 0, wxEXPAND | wxALL, FromDIP(4));

  list_ = new wxListCtrl(content_, kListId, wxDefaultPosition, wxDefaultSize,
                         wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  list_->InsertColumn(0, "#", wxLIST_FORMAT_RIGHT, FromDIP(38));
  list_->InsertColumn(1, "op", wxLIST_FORMAT_LEFT, FromDIP(70));
  list_->InsertColumn(2, "path", wxLIST_FORMAT_LEFT, FromDIP(140));
  list_->InsertColumn(3, "from", wxLIST_FORMAT_LEFT, FromDIP(140));
  list_->InsertColumn(4, "value", wxLIST_FORMAT_LEFT, FromDIP(130));
  list_->InsertColumn(5, "status", wxLIST_FORMAT_LEFT, FromDIP(160));
  list_->SetMinSize(wxSize(FromDIP(120), FromDIP(120)));
  sizer->Add(list_, 2, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(6));

  // Three columns: label, field, button. The middle one takes the spare width.
  auto* fields = new wxFlexGridSizer(3, FromDIP(4), FromDIP(4));
  fields->AddGrowableCol(1);
  auto label = [&](const char* text) {
    fields->Add(new wxStaticText(content_, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  auto takeButton = [&](int command, const char* caption) {
    auto* button = new wxButton(content_, command, caption);
    buttons_.push_back(button);
    return button;
  };
  label("op:");
  wxArrayString ops;
  // The choices must keep the order of kJSONPatchOpNames, since ShowSelectedOperation selects an
  // entry by the index from JSONPatchOpIndex.
  for (std::u16string_view op : kJSONPatchOpNames) ops.Add(Wx(op));
  opChoice_ = new wxChoice(content_, kOpComboId, wxDefaultPosition, wxSize(FromDIP(110), -1), ops);
  fields->Add(opChoice_, 0);
  // The op row has no button, so an empty cell fills its third column; without it the path label
  // would move up into this row.
  fields->AddSpacer(0);
  label("path:");
  pathEdit_ = new wxTextCtrl(content_, kPathEditId);
  fields->Add(pathEdit_, 1, wxEXPAND);
  fields->Add(takeButton(kCmdTakePath, "Take path"), 0, wxEXPAND);
  label("from:");
  fromEdit_ = new wxTextCtrl(content_, kFromEditId);
  fields->Add(fromEdit_, 1, wxEXPAND);
  fields->Add(takeButton(kCmdTakeFrom, "Take from"), 0, wxEXPAND);
  sizer->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(6));

  auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
  auto* valueLabel = new wxStaticText(content_, wxID_ANY, "value:");
  valueRow->Add(valueLabel, 0, wxTOP, FromDIP(2));
  valueEditor_ =
      new wxStyledTextCtrl(content_, kValueEditorId, wxDefaultPosition, wxSize(-1, FromDIP(70)));
  valueEditor_->SetMinSize(wxSize(FromDIP(80), FromDIP(70)));
  valueEditor_->SetCodePage(wxSTC_CP_UTF8);
  valueEditor_->SetWrapMode(wxSTC_WRAP_NONE);
  valueEditor_->SetMarginType(0, wxSTC_MARGIN_NUMBER);
  valueEditor_->SetMarginWidth(0, FromDIP(20));
  valueEditor_->SetMarginWidth(1, 0);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  // Styles 0 to 32 include the editor's default style, number 32. The line-number style follows it
  // and gets its own colours below.
  for (int style = 0; style <= 32; ++style) {
    valueEditor_->StyleSetBackground(style, back);
    valueEditor_->StyleSetForeground(style, fore);
  }
  valueEditor_->SetCaretForeground(fore);
  valueEditor_->SetSelBackground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  valueEditor_->SetSelForeground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  valueEditor_->StyleSetBackground(wxSTC_STYLE_LINENUMBER,
                                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  valueEditor_->StyleSetForeground(wxSTC_STYLE_LINENUMBER,
                                   wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  // Limits the modification events to inserted and deleted text, so styling changes do not reach
  // OnValueModified.
  valueEditor_->SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);
  valueRow->AddSpacer(FromDIP(4));
  valueRow->Add(valueEditor_, 1, wxEXPAND);
  sizer->Add(valueRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(6));
  sizer->Add(takeButton(kCmdUseSelectionAsValue, "Use selection as value"), 0, wxLEFT | wxTOP,
             FromDIP(6));

  sizer->Add(addBar(kStepButtons), 0, wxEXPAND | wxALL, FromDIP(4));
  content_->SetSizer(sizer);
  content_->SetScrollRate(0, FromDIP(10));
  // A pane lower than the controls need scrolls them; a higher one stretches them.
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(content_, 1, wxEXPAND);
  SetSizer(outer);

  // Button clicks travel up from the scrolled area to the pane, so one handler serves the buttons
  // of both bars and those beside the fields.
  Bind(wxEVT_BUTTON, &LQuorriJSONPatchPane::OnButton, this);
  opChoice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFieldChanged(); });
  pathEdit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFieldChanged(); });
  fromEdit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFieldChanged(); });
  valueEditor_->Bind(wxEVT_STC_MODIFIED, &LQuorriJSONPatchPane::OnValueModified, this);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, &LQuorriJSONPatchPane::OnListSelected, this);
  // Clearing the selection, for instance by a click below the last row, has to empty and disable
  // the fields too.
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    if (!updating_) ShowSelectedOperation();
  });
  // Tab leaves the value editor instead of going into the value.
  valueEditor_->Bind(wxEVT_KEY_DOWN, &LQuorriJSONPatchPane::OnCharHook, this);
}

wxButton* LQuorriJSONPatchPane::CommandButton(int command) const {
  for (wxButton* button : buttons_)
    if (button->GetId() == command) return button;
  return nullptr;
}

// The upper bound keeps the result valid as an index into operations_ even while the list still
// shows old rows, as between the erase in RunCommand and RebuildList. Returns -1 when nothing
// usable is selected.
int LQuorriJSONPatchPane::GetSelectedRow() const {
  const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return row >= 0 && row < OperationCount() ? static_cast<int>(row) : -1;
}

// The leading :: picks the free function of the same name; without it the call would look for a
// member. Operations are written as stored, so Save calls CommitEdits first.
bool LQuorriJSONPatchPane::WritePatchDocument(std::u16string& text, std::u16string& error) const {
  return ::WritePatchDocument(operations_, text, error);
}

// The row must exist both in operations_ and in the list, and the columns follow the order set in
// CreateControls. The value column shows a display form, so the full value must be read from the
// operation, not from the cell.
void LQuorriJSONPatchPane::FillRow(int row) {
  const LJSONPatchOperation& operation = operations_[static_cast<std::size_t>(row)];
  list_->SetItem(row, 0, wxString::Format("%d", row + 1));
  list_->SetItem(row, 1, Wx(operation.op));
  list_->SetItem(row, 2, Wx(operation.path));
  list_->SetItem(row, 3, Wx(operation.from));
  list_->SetItem(row, 4, Wx(PatchValueDisplayText(operation.value)));
  list_->SetItem(row, 5, Wx(operation.status));
}

// Deleting rows can raise selection events, which updating_ keeps from refilling the fields
// halfway through. The selection is lost, so callers follow up with SelectRow. The flag is a plain
// bool, not a counter: a method that sets it must not call another that also sets it until its own
// work is done.
void LQuorriJSONPatchPane::RebuildList() {
  updating_ = true;
  list_->DeleteAllItems();
  for (int row = 0; row < OperationCount(); ++row) {
    list_->InsertItem(row, wxString::Format("%d", row + 1));
    FillRow(row);
  }
  updating_ = false;
}

// Rewrites the cells in place, which keeps the selection and the scroll position. It adds and
// removes no rows; after a change in the number of operations RebuildList is needed.
void LQuorriJSONPatchPane::RefreshList() {
  updating_ = true;
  for (int row = 0; row < OperationCount() && row < list_->GetItemCount(); ++row) FillRow(row);
  updating_ = false;
}

// Makes the given row the single selection; -1 or a row past the end leaves none. The handlers are
// muted during the change, and the fields are filled once at the end.
void LQuorriJSONPatchPane::SelectRow(int row) {
  updating_ = true;
  for (long item = -1;
       (item = list_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
    list_->SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (row >= 0 && row < list_->GetItemCount()) {
    list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(row);
  }
  updating_ = false;
  ShowSelectedOperation();
}

// Copies the fields into the selected operation and its row, and does nothing without a selection.
// Statuses stay untouched; OnFieldChanged clears them after a real edit.
void LQuorriJSONPatchPane::CommitEdits() {
  const int row = GetSelectedRow();
  if (row < 0) return;
  LJSONPatchOperation& operation = operations_[static_cast<std::size_t>(row)];
  operation.op = U16(opChoice_->GetStringSelection());
  operation.path = U16(pathEdit_->GetValue());
  operation.from = U16(fromEdit_->GetValue());
  operation.value = ValueText();
  updating_ = true;
  FillRow(row);
  updating_ = false;
  UpdateToolBarStates();
}

// Fills the fields from the selected operation, or empties them, and locks them during a session.
// ChangeValue raises no event, but SetText on the value editor does: without updating_, the
// removal of the old text would be committed as an empty value and would reset the run.
void LQuorriJSONPatchPane::ShowSelectedOperation() {
  updating_ = true;
  const int row = GetSelectedRow();
  const bool enable = row >= 0 && !session_;
  if (row < 0) {
    opChoice_->SetSelection(wxNOT_FOUND);
    pathEdit_->ChangeValue("");
    fromEdit_->ChangeValue("");
    valueEditor_->SetText("");
  } else {
    const LJSONPatchOperation& operation = operations_[static_cast<std::size_t>(row)];
    opChoice_->SetSelection(JSONPatchOpIndex(operation.op));
    pathEdit_->ChangeValue(Wx(operation.path));
    fromEdit_->ChangeValue(Wx(operation.from));
    valueEditor_->SetText(Wx(operation.value));
  }
  opChoice_->Enable(enable);
  pathEdit_->Enable(enable);
  fromEdit_->Enable(enable);
  valueEditor_->Enable(enable);
  updating_ = false;
  UpdateToolBarStates();
}

// Forgets the run: first operation next, no session, no statuses. The enabled states of the fields
// are not updated here, so callers that may end a session call ShowSelectedOperation afterwards.
void LQuorriJSONPatchPane::ResetStatus() {
  position_ = 0;
  session_ = false;
  for (LJSONPatchOperation& operation : operations_) {
    operation.status.clear();
    operation.message.clear();
  }
  RefreshList();
}

// Takes over the progress of a run; position is the index of the next operation, and the count of
// operations means that none is left. Rows beyond the given statuses get a derived one: with 4
// operations, one status and position 2, row 0 shows the given text, row 1 "applied", and rows 2
// and 3 "not run".
void LQuorriJSONPatchPane::SetStepPosition(const std::vector<std::u16string>& statuses,
                                           int position, bool session) {
  position_ = std::clamp(position, 0, OperationCount());
  session_ = session;
  for (int i = 0; i < OperationCount(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    operations_[index].status = index < statuses.size() ? statuses[index]
                                : i < position_         ? u"applied"
                                                        : u"not run";
  }
  RefreshList();
  // Selects the next operation, or the last one when the run is complete: position 4 of 4 selects
  // row 3.
  if (!operations_.empty()) SelectRow(std::min(position_, OperationCount() - 1));
  UpdateToolBarStates();
  ShowSelectedOperation();
}

// ResetStatus has to come before ShowSelectedOperation, which unlocks the fields only once
// session_ is false.
void LQuorriJSONPatchPane::ShowSessionEnded() {
  ResetStatus();
  RefreshList();
  ShowSelectedOperation();
}

// The one place that decides what is allowed, used both for the look of the buttons and for the
// check in OnButton. Changes to the list are barred during a session, because position_ and the
// statuses refer to rows by index; saving stays possible.
bool LQuorriJSONPatchPane::IsCommandEnabled(int command) const {
  const int a = GetSelectedRow();
  const int count = OperationCount();
  switch (command) {
    case kCmdAdd:
    case kCmdLoad:
      return !session_;
    case kCmdDelete:
    case kCmdTakePath:
    case kCmdTakeFrom:
    case kCmdUseSelectionAsValue:
      return !session_ && a >= 0;
    case kCmdUp:
      return !session_ && a > 0;
    case kCmdDown:
      return !session_ && a >= 0 && a < count - 1;
    case kCmdSave:
      return count > 0;
    case kCmdReset:
    case kCmdStepBack:
    case kCmdAccept:
      return session_;
    case kCmdStepNext:
      return count > 0 && !(session_ && position_ >= count);
    case kCmdRunTo:
      // The chosen row must not have run yet. With position_ 2, row 1 is refused, while row 2 is
      // accepted as the next to run.
      return a >= 0 && position_ <= a;
    case kCmdApplyAll:
      return count > 0 && position_ < count;
    default:
      return true;
  }
}

// Must run after a change of selection, operation count, session_ or position_, since the states
// derive from these.
void LQuorriJSONPatchPane::UpdateToolBarStates() {
  for (wxButton* button : buttons_) button->Enable(IsCommandEnabled(button->GetId()));
}

// The order matters: the rows must exist before one can be selected, and the session must be over
// before SelectRow refills the fields, or they would stay locked. A changed list ends the run, as
// its indices no longer fit.
void LQuorriJSONPatchPane::AfterListEdit(int selectRow) {
  RebuildList();
  ResetStatus();
  SelectRow(selectRow);
  UpdateToolBarStates();
}

// The field contents go to the row selected so far before the selection moves. The new operation
// is appended at the end, wherever the selection was.
void LQuorriJSONPatchPane::OnAddOperation() {
  CommitEdits();
  LJSONPatchOperation operation;
  operation.value = kNewJSONPatchValue;
  operations_.push_back(operation);
  AfterListEdit(OperationCount() - 1);
}

// Unlike ShowSelectedOperation this leaves updating_ alone, so the change runs through
// OnValueModified and is stored in the selected operation like typed text.
void LQuorriJSONPatchPane::SetValueText(const std::u16string& text) {
  valueEditor_->SetText(Wx(text));
}

std::u16string LQuorriJSONPatchPane::ValueText() const {
  return U16(valueEditor_->GetText());
}

void LQuorriJSONPatchPane::Message(std::u16string_view text, LMessageIcon icon) {
  if (events_) events_->ShowJSONPatchMessage(text, icon);
}

// RunCommand does not look at the session, so this check is what keeps a click from changing the
// list during one.
void LQuorriJSONPatchPane::OnButton(wxCommandEvent& event) {
  if (!IsCommandEnabled(event.GetId())) return;
  RunCommand(event.GetId());
}

// Works in two stages: commands on the list itself come first and need no receiver, except for the
// file dialogs; the rest go to events_ and are ignored without one.
void LQuorriJSONPatchPane::RunCommand(int command) {
  const int a = GetSelectedRow();
  switch (command) {
    case kCmdAdd:
      OnAddOperation();
      return;
    case kCmdDelete:
      if (a < 0) return;
      operations_.erase(operations_.begin() + a);
      // The row after the deleted one moves into its place and gets selected. Deleting row 2 of 3
      // selects min(2, 1) = 1; deleting the sole row gives min(0, -1) = -1, which is no selection.
      AfterListEdit(std::min(a, OperationCount() - 1));
      return;
    case kCmdUp:
      if (a <= 0) return;
      // The fields must be stored before the swap, while row a still holds the operation they
      // belong to. The selection then follows the moved operation.
      CommitEdits();
      std::swap(operations_[static_cast<std::size_t>(a)],
                operations_[static_cast<std::size_t>(a - 1)]);
      AfterListEdit(a - 1);
      return;
    case kCmdDown:
      if (a < 0 || a >= OperationCount() - 1) return;
      CommitEdits();
      std::swap(operations_[static_cast<std::size_t>(a)],
                operations_[static_cast<std::size_t>(a + 1)]);
      AfterListEdit(a + 1);
      return;
    case kCmdLoad:
      Load();
      return;
    case kCmdSave:
      Save();
      return;
    default:
      break;
  }
  if (!events_) return;
  switch (command) {
    case kCmdReset:
      events_->OnJSONPatchReset();
      break;
    case kCmdStepBack:
      events_->OnJSONPatchStepBack();
      break;
    case kCmdStepNext:
      // Commands that execute operations store the fields first, so that the run uses what the
      // user sees.
      CommitEdits();
      events_->OnJSONPatchStepNext();
      break;
    case kCmdRunTo:
      CommitEdits();
      events_->OnJSONPatchRunTo();
      break;
    case kCmdApplyAll:
      CommitEdits();
      events_->OnJSONPatchApplyAll();
      break;
    case kCmdAccept:
      events_->OnJSONPatchAccept();
      break;
    case kCmdTakePath:
      events_->OnJSONPatchTakePath();
      break;
    case kCmdTakeFrom:
      events_->OnJSONPatchTakeFrom();
      break;
    case kCmdUseSelectionAsValue:
      events_->OnJSONPatchUseSelectionAsValue();
      break;
    default:
      break;
  }
}

// Replaces the operations with those read from the text and selects the first, or none for an
// empty patch. On a reading error it shows the message and returns false without rebuilding the
// rows.
bool LQuorriJSONPatchPane::LoadPatchText(std::u16string_view text) {
  std::u16string error;
  if (!ReadPatchDocument(text, operations_, error)) {
    Message(error, LMessageIcon::Error);
    return false;
  }
  RebuildList();
  SelectRow(operations_.empty() ? -1 : 0);
  ResetStatus();
  UpdateToolBarStates();
  // SelectRow ran while session_ could still be set; filling the fields again after ResetStatus
  // unlocks them.
  ShowSelectedOperation();
  return true;
}

void LQuorriJSONPatchPane::Load() {
  if (!events_) return;
  std::u16string path;
  if (!events_->JSONPatchFileChooser().AskOpenPath(path, u"Load JSONPatch operations",
                                                   PatchFileFilters()))
    return;
  std::u16string text;
  std::u16string error;
  LDocumentLoader* loader = events_->JSONPatchLoader();
  LFileDocumentLoader files;
  // Uses the receiver's loader when it supplies one, otherwise a plain file loader that lives for
  // this call.
  if (!(loader ? loader : &files)->LoadDocument(path, text, error, kAnyDocument, kLoadLimitMB)) {
    Message(u"Unable to load JSONPatch file.\n\n" + error, LMessageIcon::Error);
    return;
  }
  LoadPatchText(text);
}

// The text is made before a path is asked for, so a patch that cannot be written is reported
// without opening the file dialog. Cancelling the dialog ends the save silently.
void LQuorriJSONPatchPane::Save() {
  CommitEdits();
  std::u16string text;
  std::u16string error;
  if (!WritePatchDocument(text, error)) {
    Message(error, LMessageIcon::Error);
    return;
  }
  if (!events_) return;
  std::u16string path;
  if (!events_->JSONPatchFileChooser().AskSaveFilePath(path, u"Save JSONPatch operations",
                                                       PatchFileFilters()))
    return;
  // The file dialog adds no extension of its own.
  const std::size_t slash = path.find_last_of(u'/');
  // Looks for a dot in the file name alone, so one in a folder name does not count:
  // "/tmp/my.dir/patch" becomes "/tmp/my.dir/patch.json", while "/tmp/patch.txt" stays as it is.
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (name.find(u'.') == std::u16string::npos) path += u".json";
  if (!WriteTextFileWithEncoding(text, nullptr, kEncodingUtf8, false, path, error, false, false))
    Message(u"Unable to save JSONPatch file.\n\n" + error, LMessageIcon::Error);
}

// Runs on a user's change in any field. The edit is stored and the whole run is reset, since the
// statuses were reached with the old operation. The guard stops changes made by
// ShowSelectedOperation.
void LQuorriJSONPatchPane::OnFieldChanged() {
  if (updating_) return;
  CommitEdits();
  ResetStatus();
  UpdateToolBarStates();
  // The fields keep what the user is typing: only their enabled states follow.
}

// The modification type is a set of flags, so it is tested by mask and not by equality.
void LQuorriJSONPatchPane::OnValueModified(wxStyledTextEvent& event) {
  event.Skip();
  if (event.GetModificationType() & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) OnFieldChanged();
}

void LQuorriJSONPatchPane::OnListSelected(wxListEvent& event) {
  event.Skip();
  if (!updating_) ShowSelectedOperation();
}

// Returning without Skip keeps the editor from inserting a tab character. Shift+Tab moves back,
// and Ctrl+Tab is passed on like other keys.
void LQuorriJSONPatchPane::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_TAB && !event.ControlDown()) {
    valueEditor_->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                             : wxNavigationKeyEvent::IsForward);
    return;
  }
  event.Skip();
}
