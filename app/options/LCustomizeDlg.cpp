/*
 * Builds a modeless window that browses the menu commands and switches the frame's toolbars. The
 * constructor flattens the menu table into categories, fills the list boxes from them and binds
 * the events; from then on a chosen category fills the command list and a chosen command fills the
 * description, both by row number. The toolbar page keeps no state of its own: a click sends the
 * frame its own menu command, and FollowToolbars() then copies the real state back into the check
 * marks. Closing hides the window, so Of() can find it again.
 */
#include "app/options/LCustomizeDlg.h"

#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>

#include "commands/FrameCommands.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"

namespace {

wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// A menu text as a command's name: without its mnemonic marks and its key.
std::u16string CommandName(const char16_t* text) {
  // Stops at the tab that separates the text from its key. A single "&" is dropped, while of "&&"
  // the first is kept and the second dropped: "&Open\tCtrl+O" gives "Open" and "A && B" gives "A &
  // B". A null text gives an empty name.
  std::u16string name;
  for (const char16_t* c = text; c && *c && *c != u'\t'; ++c) {
    if (*c == u'&' && c[1] != u'&') continue;
    name += *c;
  }
  return name;
}

// Whether the frame shows the toolbar of its View > Toolbars command `id`.
bool IsToolbarShown(CMainFrame& frame, int id) {
  // An id other than kCmdMainToolbar is taken as the debugger toolbar, so a third toolbar needs
  // its own case here. A frame without the bar counts as not showing it.
  wxWindow* bar =
      id == kCmdMainToolbar ? static_cast<wxWindow*>(frame.MainToolbar()) : frame.DebuggerToolbar();
  return bar && frame.DockManager().GetPane(bar).IsShown();
}

}  // namespace

LCustomizeDlg::LCustomizeDlg(CMainFrame* frame)
    : wxDialog(frame, wxID_ANY, "Customize", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      frame_(frame) {
  // The commands of each menu, its submenus' commands with them; the
  // lists the program fills as it runs (recent files, tools) are left out.
  Category all{u"All Commands", {}};
  for (const LMenuSpec& menu : MenuBarTable()) {
    Category category{CommandName(menu.title), {}};
    // A std::function and not a plain lambda, because it calls itself for submenus. It appends to
    // the category of the top-level menu, so nested commands end up in one flat list in menu
    // order.
    std::function<void(const LMenuSpec&)> collect = [&](const LMenuSpec& spec) {
      for (const LMenuItemSpec& item : spec.items) {
        if (item.submenu) {
          collect(*item.submenu);
          continue;
        }
        if (item.id == 0 || item.id == kCmdFirstRecentFile || item.id == kCmdRunWithToolPlaceholder)
          continue;
        const std::u16string name = CommandName(item.text);
        const std::u16string prompt = item.prompt ? item.prompt : u"";
        // A command without a prompt is described by its name, so the description is not left
        // blank for it.
        category.commands.push_back({item.id, name, prompt.empty() ? name : prompt});
      }
    };
    collect(menu);
    // Copied into "All Commands" before the category is moved away on the next line; the other
    // order would copy from an emptied category.
    all.commands.insert(all.commands.end(), category.commands.begin(), category.commands.end());
    categories.push_back(std::move(category));
  }
  categories.push_back(std::move(all));

  pages_ = new wxNotebook(this, wxID_ANY);
  auto* commandsPage = new wxPanel(pages_);
  auto* commandsSizer = new wxBoxSizer(wxVERTICAL);
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(commandsPage, wxID_ANY, "Categories:"), 0, wxBOTTOM, 4);
  categories_ = new wxListBox(commandsPage, kCategoriesId, wxDefaultPosition, wxSize(180, 260));
  // Rows are added in the order of the categories vector, and ShowCategory() and ShowDescription()
  // use the row number as its index, so the list box must stay unsorted.
  for (const Category& category : categories) categories_->Append(ToWx(category.name));
  left->Add(categories_, 1, wxEXPAND);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(commandsPage, wxID_ANY, "Commands:"), 0, wxBOTTOM, 4);
  commands_ = new wxListBox(commandsPage, kCommandsId, wxDefaultPosition, wxSize(320, 260));
  right->Add(commands_, 1, wxEXPAND);
  lists->Add(left, 0, wxEXPAND | wxRIGHT, 8);
  lists->Add(right, 1, wxEXPAND);
  commandsSizer->Add(lists, 1, wxEXPAND | wxALL, 8);
  commandsSizer->Add(new wxStaticText(commandsPage, wxID_ANY, "Description:"), 0, wxLEFT | wxRIGHT,
                     8);
  description_ = new wxStaticText(commandsPage, kDescriptionId, wxString(), wxDefaultPosition,
                                  wxSize(-1, 40), wxST_NO_AUTORESIZE);
  commandsSizer->Add(description_, 0, wxEXPAND | wxALL, 8);
  commandsPage->SetSizer(commandsSizer);
  pages_->AddPage(commandsPage, "Commands", true);

  auto* toolbarsPage = new wxPanel(pages_);
  auto* toolbarsSizer = new wxBoxSizer(wxVERTICAL);
  toolbarsSizer->Add(new wxStaticText(toolbarsPage, wxID_ANY, "Toolbars:"), 0, wxALL, 8);
  toolbars_ = new wxCheckListBox(toolbarsPage, kToolbarsId);
  for (const auto& [id, name] : {std::pair{kCmdMainToolbar, u"Main"},
                                 std::pair{kCmdDebuggerToolbar, u"JSON Schema Debugger"}}) {
    toolbars_->Append(ToWx(name));
    // Grows in step with the rows of the check list: row i is switched by toolbarCommands_[i].
    toolbarCommands_.push_back(id);
  }
  toolbarsSizer->Add(toolbars_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  toolbarsPage->SetSizer(toolbarsSizer);
  pages_->AddPage(toolbarsPage, "Toolbars");

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(pages_, 1, wxEXPAND | wxALL, 8);
  auto* close = new wxButton(this, wxID_CLOSE, "Close");
  sizer->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(sizer);
  // Escape acts as the "Close" button, which ends in the close handler below and so hides the
  // dialog.
  SetEscapeId(wxID_CLOSE);

  categories_->Bind(wxEVT_LISTBOX,
                    [this](wxCommandEvent&) { ShowCategory(categories_->GetSelection()); });
  commands_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowDescription(); });
  toolbars_->Bind(wxEVT_CHECKLISTBOX,
                  [this](wxCommandEvent& event) { OnToolbarChecked(event.GetInt()); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
  // Shown modeless: closing hides it, and the next "Customize..." shows it again.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
  // wxWidgets sends this event again and again while idle, so a toolbar hidden through the frame's
  // menu also loses its check mark here.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
    FollowToolbars();
    event.Skip();
  });
  // Selecting a row from code sends no wxEVT_LISTBOX, so the first category has to be shown by
  // hand.
  categories_->SetSelection(0);
  ShowCategory(0);
  FollowToolbars();
}

LCustomizeDlg* LCustomizeDlg::Of(CMainFrame* frame) {
  // A hidden dialog stays in wxTopLevelWindows until it is destroyed. Comparing frame_ keeps the
  // dialogs of several main frames apart.
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<LCustomizeDlg*>(window); dialog && dialog->frame_ == frame)
      return dialog;
  return nullptr;
}

void LCustomizeDlg::ShowCategory(int index) {
  // Cleared before the range check, so an index of -1 (nothing selected) leaves both the list and
  // the description empty.
  commands_->Clear();
  description_->SetLabel(wxString());
  if (index < 0 || index >= static_cast<int>(categories.size())) return;
  for (const Command& command : categories[index].commands) commands_->Append(ToWx(command.name));
}

void LCustomizeDlg::ShowDescription() {
  const int category = categories_->GetSelection();
  const int row = commands_->GetSelection();
  // After ShowCategory() has refilled the list no command is selected and row is -1; the
  // description is then blanked instead of indexing the vector.
  if (category < 0 || row < 0 || row >= static_cast<int>(categories[category].commands.size())) {
    description_->SetLabel(wxString());
    return;
  }
  description_->SetLabel(ToWx(categories[category].commands[row].description));
}

void LCustomizeDlg::OnToolbarChecked(int index) {
  if (index < 0 || index >= static_cast<int>(toolbarCommands_.size()) || !frame_) return;
  // The frame's own View > Toolbars command shows or hides the bar.
  const bool wanted = toolbars_->IsChecked(index);
  // The frame's command is sent only when the bar's state differs from the check mark. A bar
  // already as wanted gets no command.
  if (IsToolbarShown(*frame_, toolbarCommands_[index]) != wanted) {
    wxCommandEvent command(wxEVT_MENU, ToToolkitId(toolbarCommands_[index]));
    command.SetEventObject(this);
    frame_->ProcessWindowEvent(command);
  }
  // Reads the bar's state back, so the check mark shows what the frame did and not what was
  // clicked.
  FollowToolbars();
}

void LCustomizeDlg::FollowToolbars() {
  if (!frame_) return;
  for (std::size_t i = 0; i < toolbarCommands_.size(); ++i) {
    const bool shown = IsToolbarShown(*frame_, toolbarCommands_[i]);
    // Written only on a difference, since this runs on idle events. Check() sends no
    // wxEVT_CHECKLISTBOX, so it does not lead back into OnToolbarChecked().
    if (toolbars_->IsChecked(static_cast<unsigned>(i)) != shown)
      toolbars_->Check(static_cast<unsigned>(i), shown);
  }
}
