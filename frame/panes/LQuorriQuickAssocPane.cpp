/*
 * Edits what a document is associated with: a stylesheet path, a root schema path or a schema
 * pool, and the flag that it is itself a schema. SetPools fills the list, SetAssociation then
 * loads a record into the fields, and GetAssociation reads them back. User changes end in
 * RaiseChanged, which remembers both paths as committed and tells events_, while LSuspendEvents
 * silences that report during changes made by code. Button clicks first commit typed paths and
 * then travel to commandTarget_ as menu commands.
 */
#include "frame/panes/LQuorriQuickAssocPane.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <iterator>

#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"
#include "frame/LMainFrameHost.h"
#include "frame/ToolIcons.h"

namespace {

constexpr int kPathLengthLimit = 300;
constexpr int kDotsWidth = 18;
constexpr int kImageButtonWidth = 22;
constexpr int kRemovePoolWidth = 20;

// The constructor binds clicks and state updates from this table and IsCommandControl searches it,
// so a command button left out of it would neither react nor be recognized.
constexpr int kCommandIds[] = {kCmdSelectStylesheet,  kCmdOpenStylesheet,
                               kCmdSelectJSONSchema,  kCmdOpenRootSchema,
                               kCmdRemoveSchemaPool,  kCmdOpenSchemaPoolsConfig,
                               kCmdReloadSchemaPools, kCmdToggleDocumentIsJSONSchema};

// Lets changes through without telling the events while it lives.
class LSuspendEvents {
public:
  // Holds a reference to the pane's own pointer and sets it to null, which makes RaiseChanged skip
  // its call. Guards may nest: an inner one keeps null and puts null back, and the outermost
  // restores the real pointer.
  explicit LSuspendEvents(LQuorriQuickAssocPaneEvents*& events) : events_(events), kept_(events) {
    events_ = nullptr;
  }
  ~LSuspendEvents() { events_ = kept_; }
  LSuspendEvents(const LSuspendEvents&) = delete;
  LSuspendEvents& operator=(const LSuspendEvents&) = delete;

private:
  LQuorriQuickAssocPaneEvents*& events_;
  LQuorriQuickAssocPaneEvents* kept_;
};

}  // namespace

LQuorriQuickAssocPane::LQuorriQuickAssocPane(wxWindow* parent, int windowId,
                                             const std::u16string& caption,
                                             const LSharedFonts& fonts, bool darkLook)
    : LQuorriDockPane(parent, windowId, caption) {
  content_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(content_, 1, wxEXPAND);
  SetSizer(sizer);
  CreateControls(fonts, darkLook);
  content_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Relayout();
    event.Skip();
  });
  // A typed path is taken when the field is committed: Enter, the focus
  // leaving it, or a button of the pane. Taking every keystroke would load
  // each unfinished path as a schema and leave its failure in the results.
  for (wxTextCtrl* edit : {stylesheetEdit_, rootSchemaEdit_}) {
    edit->Bind(wxEVT_TEXT_ENTER, &LQuorriQuickAssocPane::OnEditCommitted, this);
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      // A frame that is closing loses its focus too; nothing is taken then.
      const wxWindow* top = wxGetTopLevelParent(this);
      if (!IsBeingDeleted() && top && !top->IsBeingDeleted()) CommitEdits();
      event.Skip();
    });
  }
  Bind(wxEVT_CHECKBOX, &LQuorriQuickAssocPane::OnCheckBox, this,
       ToToolkitId(kCmdToggleDocumentIsJSONSchema));
  Bind(wxEVT_COMBOBOX, &LQuorriQuickAssocPane::OnPoolSelected, this, kPoolComboId);
  for (int command : kCommandIds) {
    // The check box reports through wxEVT_CHECKBOX, bound above; here it only gets its state
    // updates.
    if (command != kCmdToggleDocumentIsJSONSchema)
      Bind(wxEVT_BUTTON, &LQuorriQuickAssocPane::OnButton, this, ToToolkitId(command));
    Bind(wxEVT_UPDATE_UI, &LQuorriQuickAssocPane::OnUpdateCommand, this, ToToolkitId(command));
  }
}

// Stacks the rows from top to bottom, each y taken from the real rectangle of the row above, so a
// tall font pushes the rest down. Horizontal positions are provisional: Relayout fits them to the
// pane's width, except for the "Open config ..." and "Reload" buttons, which stay where they are
// put here.
void LQuorriQuickAssocPane::CreateControls(const LSharedFonts& fonts, bool darkLook) {
  // The text height of the edit boxes' font sets the rows.
  int textHeight = 16;
  {
    // The pane is not on the screen yet: a memory context measures the font.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(fonts.MediumDialog.IsOk() ? fonts.MediumDialog : GetFont());
    if (dc.GetCharHeight() > 0) textHeight = dc.GetCharHeight();
  }
  const int labelHeight = std::max(18, textHeight + 2);
  auto label = [&](const char* text, int y, int height) {
    auto* control = new wxStaticText(content_, wxID_ANY, text, wxPoint(2, y), wxSize(198, height),
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    if (fonts.BoldUI.IsOk()) control->SetFont(fonts.BoldUI);
    // A larger font than the rows were made for keeps its whole line.
    if (control->GetBestSize().y > height) control->SetSize(wxSize(198, control->GetBestSize().y));
    labels_.push_back(control);
    return control;
  };
  // wxTE_PROCESS_ENTER is what makes the field send wxEVT_TEXT_ENTER, on which OnEditCommitted
  // depends.
  auto edit = [&](int id, int y) {
    auto* control = new wxTextCtrl(content_, id, "", wxPoint(2, y), wxDefaultSize,
                                   wxTE_NOHIDESEL | wxTE_PROCESS_ENTER);
    control->SetMaxLength(kPathLengthLimit);
    if (fonts.MediumDialog.IsOk()) control->SetFont(fonts.MediumDialog);
    // The toolkit's entries are taller than a line of text; they keep their height.
    control->SetSize(wxSize(198, std::max(textHeight + 4, control->GetBestSize().y)));
    return control;
  };
  auto button = [&](int command, const char* text, const wxRect& where) {
    auto* control = new wxButton(content_, ToToolkitId(command), text, where.GetPosition(),
                                 where.GetSize(), wxBU_EXACTFIT);
    if (fonts.SmallDialog.IsOk()) control->SetFont(fonts.SmallDialog);
    return control;
  };
  auto imageButton = [&](int command, const char* icon, const char* tooltip, const wxRect& where) {
    auto* control = new wxBitmapButton(content_, ToToolkitId(command),
                                       ToolIconBundle(icon, darkLook, wxSize(16, 16)),
                                       where.GetPosition(), where.GetSize(), wxBORDER_NONE);
    control->SetToolTip(tooltip);
    return control;
  };

  const wxStaticText* stylesheetLabel = label("Stylesheet (XSL):", 2, labelHeight - 2);
  // GetBottom is the last pixel inside the rectangle. A label at y 2 with height 16 ends at 17;
  // the first + 1 gives the free pixel 18, the second a gap of one, so the field starts at 19. The
  // rows below use the same sum with their own gaps.
  stylesheetEdit_ = edit(kStylesheetEditId, stylesheetLabel->GetRect().GetBottom() + 1 + 1);
  const wxRect stylesheetRow = stylesheetEdit_->GetRect();
  selectStylesheet_ = button(kCmdSelectStylesheet, "...",
                             wxRect(204, stylesheetRow.y, kDotsWidth, stylesheetRow.height));
  openStylesheet_ =
      imageButton(kCmdOpenStylesheet, "open-associated", "Open Stylesheet",
                  wxRect(226, stylesheetRow.y, kImageButtonWidth, stylesheetRow.height));

  const int schemaLabelY = stylesheetRow.GetBottom() + 1 + 4;
  const wxStaticText* schemaLabel = label("Assign JSON root schema:", schemaLabelY, textHeight + 4);
  rootSchemaEdit_ = edit(kRootSchemaEditId, schemaLabel->GetRect().GetBottom() + 1 + 1);
  rootSchemaEdit_->SetHint("Set path to root schema here or select a schema pool below");
  const wxRect schemaRow = rootSchemaEdit_->GetRect();
  selectSchema_ =
      button(kCmdSelectJSONSchema, "...", wxRect(204, schemaRow.y, kDotsWidth, schemaRow.height));
  openSchema_ = imageButton(kCmdOpenRootSchema, "open-associated", "Open JSON schema",
                            wxRect(226, schemaRow.y, kImageButtonWidth, schemaRow.height));

  const int poolLabelY = schemaRow.GetBottom() + 1 + 6;
  const wxStaticText* poolLabel = label("Selected schema pool:", poolLabelY, textHeight + 2);
  poolCombo_ = new wxComboBox(content_, kPoolComboId, "",
                              wxPoint(2, poolLabel->GetRect().GetBottom() + 1 + 1), wxDefaultSize,
                              0, nullptr, wxCB_DROPDOWN | wxCB_READONLY);
  if (fonts.MediumDialog.IsOk()) poolCombo_->SetFont(fonts.MediumDialog);
  poolCombo_->SetSize(wxSize(198, std::max(textHeight + 4, poolCombo_->GetBestSize().y)));
  // The toolkit shows no hint in a list-only box; the call does what it can.
  poolCombo_->SetHint("No pool selected");
  const wxRect poolRow = poolCombo_->GetRect();
  removePool_ = imageButton(kCmdRemoveSchemaPool, "remove-pool", "Remove schema pool assignment",
                            wxRect(202, poolRow.y, kRemovePoolWidth, poolRow.height));

  const int buttonsY = poolRow.GetBottom() + 1 + 8;
  openConfig_ = button(kCmdOpenSchemaPoolsConfig, "Open config ...",
                       wxRect(2, buttonsY, 100, poolRow.height));
  openConfig_->SetToolTip("Open configuration file for JSON schema pools.");
  reloadPools_ = button(kCmdReloadSchemaPools, "Reload", wxRect(104, buttonsY, 98, poolRow.height));
  reloadPools_->SetToolTip("Update JSON schema pools used for validation.");

  isSchemaBox_ = new wxCheckBox(content_, ToToolkitId(kCmdToggleDocumentIsJSONSchema),
                                "Current document is a JSON Schema",
                                wxPoint(2, buttonsY + poolRow.height + 6), wxSize(200, 20));
  if (fonts.SmallDialog.IsOk()) isSchemaBox_->SetFont(fonts.SmallDialog);
  content_->SetScrollRate(0, 10);
  content_->SetVirtualSize(wxSize(-1, isSchemaBox_->GetRect().GetBottom() + 1 + 4));
}

void LQuorriQuickAssocPane::Relayout() {
  // CreateControls makes the check box last, so once it is set the other controls exist too.
  if (!isSchemaBox_) return;
  const int width = content_->GetClientSize().x;
  // Changes only x and width, keeping the rows from CreateControls. The lower bound of 0 matters
  // in a narrow pane: a width of -1 would mean the default size to the toolkit.
  auto place = [](wxWindow* window, int x, int w) {
    const wxRect r = window->GetRect();
    window->SetSize(x, r.y, std::max(0, w), r.height);
  };
  // Image buttons keep 4 pixels to the right edge, the "..." buttons 4 to
  // their left, and the fields reach 2 pixels before their "..." button.
  const int imageX = width - 4 - kImageButtonWidth;
  // With a width of 260, imageX is 234 and dotsX is 212; the fields are then 208 wide and end at
  // 210. For the pool row removeX is 236 and the list 230 wide.
  const int dotsX = imageX - 4 - kDotsWidth;
  place(openStylesheet_, imageX, kImageButtonWidth);
  place(openSchema_, imageX, kImageButtonWidth);
  place(selectStylesheet_, dotsX, kDotsWidth);
  place(selectSchema_, dotsX, kDotsWidth);
  place(stylesheetEdit_, 2, dotsX - 2 - 2);
  place(rootSchemaEdit_, 2, dotsX - 2 - 2);
  const int removeX = width - 4 - kRemovePoolWidth;
  place(removePool_, removeX, kRemovePoolWidth);
  place(poolCombo_, 2, removeX - 4 - 2);
  place(isSchemaBox_, 2, width - 2);
  for (wxStaticText* label : labels_) place(label, 2, std::max(198, width - 4));
}

// The pools have to be set first, because the name is looked up in poolNames_; an unknown or empty
// name leaves no pool selected. With notify false the fields change without a call to
// OnQuickAssocChanged.
void LQuorriQuickAssocPane::SetAssociation(const LDocumentAssociations& associations, bool notify) {
  {
    // One report at the end: the fields change together, so the application
    // never reads a record that is half old and half new.
    LSuspendEvents quiet(events_);
    stylesheetEdit_->ChangeValue(ToWx(associations.stylesheetPath));
    rootSchemaEdit_->ChangeValue(ToWx(associations.jsonSchemaPath));
    // Recording the new paths as committed keeps the next CommitEdits from reporting them as typed
    // by the user.
    committedStylesheet_ = associations.stylesheetPath;
    committedRootSchema_ = associations.jsonSchemaPath;
    isSchemaBox_->SetValue(associations.isJSONSchema);
    poolCombo_->SetSelection(wxNOT_FOUND);
    if (!associations.schemaPoolName.empty()) {
      const auto found =
          std::find(poolNames_.begin(), poolNames_.end(), associations.schemaPoolName);
      if (found != poolNames_.end())
        poolCombo_->SetSelection(static_cast<int>(found - poolNames_.begin()));
    }
  }
  ApplyPoolState();
  // Runs after the guard's block has ended, since RaiseChanged needs events_ restored.
  if (notify) RaiseChanged();
}

// Reads the fields as they stand, typed but uncommitted text included. Without a selected pool,
// schemaPoolName keeps whatever the caller passed in, so a fresh record is needed to get an empty
// name.
void LQuorriQuickAssocPane::GetAssociation(LDocumentAssociations& associations) const {
  associations.stylesheetPath = FromWx(stylesheetEdit_->GetValue());
  associations.jsonSchemaPath = FromWx(rootSchemaEdit_->GetValue());
  associations.isJSONSchema = isSchemaBox_->GetValue();
  if (PoolSelected()) associations.schemaPoolName = SelectedPoolName();
}

// The open commands need a path, and choosing a root schema needs the absence of a pool; other
// commands count as enabled.
bool LQuorriQuickAssocPane::UpdateCommandUI(int command) const {
  LDocumentAssociations shown;
  GetAssociation(shown);
  switch (command) {
    case kCmdOpenRootSchema:
      return !shown.jsonSchemaPath.empty();
    case kCmdSelectJSONSchema:
      return !PoolSelected();
    case kCmdOpenStylesheet:
      return !shown.stylesheetPath.empty();
    default:
      return true;
  }
}

bool LQuorriQuickAssocPane::IsCommandControl(const wxObject* object) const {
  const auto* window = dynamic_cast<const wxWindow*>(object);
  // Only direct children of content_ count; a null or non-window object fails the cast and gives
  // false.
  if (!window || window->GetParent() != content_) return false;
  const int id = FromToolkitId(window->GetId());
  return std::find(std::begin(kCommandIds), std::end(kCommandIds), id) != std::end(kCommandIds);
}

// Row n of the box has to match poolNames_[n], since the selection is used as an index into the
// names, so the box must stay unsorted. The old selection is lost here; SetAssociation can select
// a pool again.
void LQuorriQuickAssocPane::SetPools(const std::vector<std::u16string>& poolNames) {
  {
    LSuspendEvents quiet(events_);
    poolCombo_->Clear();
    poolNames_ = poolNames;
    for (const std::u16string& name : poolNames_) poolCombo_->Append(ToWx(name));
    poolCombo_->SetSelection(wxNOT_FOUND);
  }
  ApplyPoolState();
  poolCombo_->Refresh();
  poolCombo_->Update();
}

std::u16string LQuorriQuickAssocPane::SelectedPoolName() const {
  return PoolSelected() ? poolNames_[static_cast<std::size_t>(poolCombo_->GetSelection())]
                        : std::u16string();
}

bool LQuorriQuickAssocPane::PoolSelected() const {
  const int row = poolCombo_->GetSelection();
  // Also rejects a row beyond poolNames_, so SelectedPoolName can index without a check of its
  // own.
  return row != wxNOT_FOUND && row >= 0 && static_cast<std::size_t>(row) < poolNames_.size();
}

// A selected pool replaces the root schema path, so the path field and its "..." button are locked
// until no pool is selected.
void LQuorriQuickAssocPane::ApplyPoolState() {
  const bool free = !PoolSelected();
  rootSchemaEdit_->Enable(free);
  selectSchema_->Enable(free);
}

// The paths are recorded before the call: if the handler takes the focus away, for example by
// opening a window, the CommitEdits that follows finds no difference and does not report again.
void LQuorriQuickAssocPane::RaiseChanged() {
  committedStylesheet_ = FromWx(stylesheetEdit_->GetValue());
  committedRootSchema_ = FromWx(rootSchemaEdit_->GetValue());
  if (events_) events_->OnQuickAssocChanged();
}

// Compares with the last reported paths, so one edit is reported once. Typing a.xsl and pressing
// Enter raises the change; when the focus then leaves the field, both sides are a.xsl and nothing
// happens.
void LQuorriQuickAssocPane::CommitEdits() {
  if (FromWx(stylesheetEdit_->GetValue()) != committedStylesheet_ ||
      FromWx(rootSchemaEdit_->GetValue()) != committedRootSchema_)
    RaiseChanged();
}

// SetValue sends no check box event, so the change has to be raised here.
void LQuorriQuickAssocPane::ToggleDocumentIsJSONSchema() {
  isSchemaBox_->SetValue(!isSchemaBox_->GetValue());
  RaiseChanged();
}

wxWindow* LQuorriQuickAssocPane::CommandButton(int command) const {
  switch (command) {
    case kCmdSelectStylesheet:
      return selectStylesheet_;
    case kCmdOpenStylesheet:
      return openStylesheet_;
    case kCmdSelectJSONSchema:
      return selectSchema_;
    case kCmdOpenRootSchema:
      return openSchema_;
    case kCmdRemoveSchemaPool:
      return removePool_;
    case kCmdOpenSchemaPoolsConfig:
      return openConfig_;
    case kCmdReloadSchemaPools:
      return reloadPools_;
    default:
      return nullptr;
  }
}

void LQuorriQuickAssocPane::OnEditCommitted(wxCommandEvent& /*event*/) {
  CommitEdits();
}

void LQuorriQuickAssocPane::OnCheckBox(wxCommandEvent& /*event*/) {
  // The toolkit has already turned the box over.
  RaiseChanged();
}

void LQuorriQuickAssocPane::OnPoolSelected(wxCommandEvent& /*event*/) {
  if (PoolSelected()) {
    // A pool stands for the root schema: the path goes, without a report of its own.
    LSuspendEvents quiet(events_);
    // Emptied before RaiseChanged, so the application reads the pool without the old path, and the
    // empty path counts as committed.
    rootSchemaEdit_->ChangeValue("");
  }
  RaiseChanged();
  // Reads the selection again, so the lock fits even if the handler of the report changed it.
  ApplyPoolState();
}

// The event's id is already in toolkit form and is passed on unchanged; without a target only the
// typed paths are committed.
void LQuorriQuickAssocPane::OnButton(wxCommandEvent& event) {
  // A button works on what the fields show, so a typed path counts first.
  CommitEdits();
  if (!commandTarget_) return;
  wxCommandEvent command(wxEVT_MENU, event.GetId());
  command.SetEventObject(this);
  commandTarget_->ProcessEvent(command);
}

void LQuorriQuickAssocPane::OnUpdateCommand(wxUpdateUIEvent& event) {
  // The command target decides, as for menu items; a floating pane's events
  // would not reach it by themselves.
  if (commandTarget_) commandTarget_->ProcessEvent(event);
}
