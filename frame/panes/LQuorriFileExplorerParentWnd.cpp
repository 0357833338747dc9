/*
 * Lays out the folder pane (history buttons, address box, search box, file list, tool buttons) and
 * turns its events into folder listings, searches and opened documents. Navigation by button,
 * typed address, suggestion or double-clicked folder goes through ShowFolder, which empties the
 * host's explorer records and starts a listing; OnFolderListed completes the change by enabling
 * the search box again. The rows point into those records, so where both locks are needed the list
 * lock is taken first and the record lock second. Folder changes that begin inside an event of the
 * list or the suggestions are postponed with CallAfter.
 */
#include "frame/panes/LQuorriFileExplorerParentWnd.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "commands/CommandIds.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/CButtonWithTT.h"
#include "dialogs/controls/CXInfoTip.h"
#include "dialogs/controls/LSuggestionsBox.h"
#include "foundation/ExternalTools.h"
#include "foundation/FileRecordStore.h"
#include "foundation/PathUtils.h"
#include "foundation/ShellFolderListing.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/panes/LFileExplorerHost.h"

namespace {

// Goes through UTF-8 because wxString's wide characters are 16 bits on Windows and 32 bits on
// other platforms, so UTF-16 units can't be handed over directly.
wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

std::u16string FromWx(const wxString& text) {
  return Utf8ToUtf16(text.utf8_string());
}

// Gives the system text colour as an HTML colour for the info tip: red 255, green 128, blue 0
// becomes "#ff8000". The two-digit padding keeps it at seven characters for small values too.
std::u16string WindowTextColour() {
  const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  return FormatText(u"#%02x%02x%02x", static_cast<int>(c.Red()), static_cast<int>(c.Green()),
                    static_cast<int>(c.Blue()));
}

}  // namespace

// The controls are children of the panel, which destroys them; the raw pointers kept here don't
// own them. The list is handed to access_ as soon as it exists, since the other methods lock
// through it.
LQuorriFileExplorerParentWnd::LQuorriFileExplorerParentWnd(wxWindow* parent, int id,
                                                           LFileExplorerHost& host)
    : wxPanel(parent, id), host_(host) {
  const wxSize button = FromDIP(wxSize(24, 24));
  auto art = [&](const wxArtID& name) {
    return wxArtProvider::GetBitmapBundle(name, wxART_BUTTON);
  };
  back_ = new wxBitmapButton(this, kBackId, art(wxART_GO_BACK), wxDefaultPosition, button);
  back_->SetToolTip("Go back folder history");
  forward_ = new wxBitmapButton(this, kForwardId, art(wxART_GO_FORWARD), wxDefaultPosition, button);
  forward_->SetToolTip("Go forward folder history");
  // Without wxTE_PROCESS_ENTER the box would send no wxEVT_TEXT_ENTER, and Enter would not list
  // the typed folder. The search box has the style for the same reason.
  address_ = new wxTextCtrl(this, kAddressBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER);
  address_->SetMaxLength(500);
  browse_ = new wxButton(this, kBrowseId, "...", wxDefaultPosition, button, wxBU_EXACTFIT);
  browse_->SetToolTip("Choose a folder");
  up_ = new wxBitmapButton(this, kFolderUpId, art(wxART_GO_UP), wxDefaultPosition, button,
                           wxBORDER_NONE);
  up_->SetToolTip("Folder up");
  documentFolder_ = new wxBitmapButton(this, kDocumentFolderId, art(wxART_GO_TO_PARENT),
                                       wxDefaultPosition, button, wxBORDER_NONE);
  documentFolder_->SetToolTip("Set folder from active document");
  flat_ = new wxCheckBox(this, kFlatListId, "Search in subfolders");
  flat_->SetToolTip("Display content of folder and subfolders as flat list");
  search_ = new wxTextCtrl(this, kSearchBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
  search_->SetMaxLength(300);
  search_->SetHint("Search File Explorer");
  reset_ = new wxBitmapButton(this, kResetSearchId, art(wxART_UNDO), wxDefaultPosition, button,
                              wxBORDER_NONE);
  reset_->SetToolTip("Reset search results");
  list_ = new LQuorriFileExplorerList(this, kListId, host_);
  list_->SetCallbacks(this);
  access_.SetList(list_);
  suggestions_ = new LSuggestionsBox(this, true);
  suggestions_->List().SetCallback(this);
  validationTip_ = new CXInfoTip(this);

  auto* navigation = new wxBoxSizer(wxHORIZONTAL);
  navigation->Add(back_, 0, wxALIGN_CENTER_VERTICAL);
  navigation->Add(forward_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  navigation->Add(address_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  navigation->Add(browse_, 0, wxALIGN_CENTER_VERTICAL);
  navigation->Add(up_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  navigation->Add(documentFolder_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
  searchRow->Add(search_, 1, wxALIGN_CENTER_VERTICAL);
  searchRow->Add(reset_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(navigation, 0, wxEXPAND | wxALL, 2);
  column->Add(flat_, 0, wxLEFT | wxTOP, 4);
  column->Add(searchRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
  column->Add(list_, 1, wxEXPAND | wxALL, 2);
  // Stays an empty row until CreateToolButtons fills it. The column sizer owns it, and the panel
  // owns the column.
  toolRow_ = new wxBoxSizer(wxHORIZONTAL);
  column->Add(toolRow_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 2);
  SetSizer(column);
  // Catches the tool buttons by id range, so buttons created later need no binding of their own.
  // Other ids are skipped and so stay available to the handlers bound by id below.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= kCmdFirstExplorerToolButton && id <= kCmdLastExplorerToolButton)
      host_.ExecuteExplorerCommand(id);
    else
      event.Skip();
  });

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Back(); }, kBackId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Forward(); }, kForwardId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { FolderUp(); }, kFolderUpId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { FolderOfActiveDocument(); }, kDocumentFolderId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetSearch(); }, kResetSearchId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(); }, kBrowseId);
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleFlatList(); }, kFlatListId);
  // Searches on each change of the text. Code that sets the box itself uses ChangeValue, which
  // sends no text event and so starts no search.
  search_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RunSearch(); });
  search_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { RunSearch(); });
  address_->Bind(wxEVT_KEY_DOWN, &LQuorriFileExplorerParentWnd::OnAddressKey, this);
  address_->Bind(wxEVT_TEXT, &LQuorriFileExplorerParentWnd::OnAddressText, this);
  address_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    // With the popup open and a row highlighted, Enter takes that suggestion. Otherwise the typed
    // text itself is listed and added to the history.
    if (suggestions_->IsShown() && suggestions_->List().SelectedRow() >= 0) {
      suggestions_->List().AcceptSelection();
      return;
    }
    HideSuggestions();
    ShowFolder(nullptr, true);
  });
  address_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // The focus change is still under way inside this event, so the popup waits for the next round
    // of the event loop. By then the focus may have moved on, hence the second test.
    CallAfter([this] {
      if (address_->HasFocus()) ShowSuggestions();
    });
  });
  address_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    HideSuggestions();
  });
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    event.Skip();
    OnSelectionChanged();
  });
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
    event.Skip();
    OnSelectionChanged();
  });
  // Bound to the inner rows window because mouse events, unlike command events, don't travel up to
  // the parent window.
  list_->RowsWindow()->Bind(wxEVT_MOTION, &LQuorriFileExplorerParentWnd::OnListMotion, this);
  list_->RowsWindow()->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
    event.Skip();
    // Forgets the last cell, so that coming back to the same cell counts as a new one and shows
    // its tip again.
    tipRow_ = tipColumn_ = -1;
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { list_->SetFocus(); });
  // The hook sees a key before the focused control does, which lets the pane handle Tab even while
  // a text box has the focus.
  Bind(wxEVT_CHAR_HOOK, &LQuorriFileExplorerParentWnd::OnCharHook, this);
}

// Handles Tab and Shift+Tab only; other keys, and Tab with Ctrl or Alt, are skipped to the normal
// handling. So is Tab when the focus is on none of the pane's stops.
void LQuorriFileExplorerParentWnd::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  const LExplorerFocusStop from = FocusStopOf(wxWindow::FindFocus());
  if (from == LExplorerFocusStop::None) {
    event.Skip();
    return;
  }
  // The window's own cycle, whatever the toolkit's order would be; a
  // disabled stop (the search box while listing) is passed over.
  LExplorerFocusStop to = from;
  // There are ten stops, so twelve tries cover a full round and the loop still ends when no stop
  // can take the focus. Each try goes on from the stop just refused, not from the starting one.
  for (int tries = 0; tries < 12; ++tries) {
    to = ExplorerTabTarget(to, event.ShiftDown());
    wxWindow* target = WindowOf(to);
    if (!target || !target->IsEnabled() || !target->IsShown()) continue;
    HideSuggestions();
    target->SetFocus();
    if (to == LExplorerFocusStop::Address) address_->SelectAll();
    if (to == LExplorerFocusStop::Search) search_->SelectAll();
    break;
  }
}

// Climbs from the focused window towards the pane until a window matches a stop. A null window, or
// one outside the pane, gives None.
LExplorerFocusStop LQuorriFileExplorerParentWnd::FocusStopOf(const wxWindow* window) const {
  using Stop = LExplorerFocusStop;
  // The list's rows are a child window of the list.
  for (; window && window != this; window = window->GetParent()) {
    for (Stop stop : {Stop::Back, Stop::Forward, Stop::Address, Stop::Browse, Stop::FolderUp,
                      Stop::DocumentFolder, Stop::FlatList, Stop::Search, Stop::Reset, Stop::List})
      if (WindowOf(stop) == window) return stop;
  }
  return Stop::None;
}

// The single mapping from stop to control; FocusStopOf searches it in reverse. A new stop has to
// be added here, in the list of FocusStopOf and in the order ExplorerTabTarget follows.
wxWindow* LQuorriFileExplorerParentWnd::WindowOf(LExplorerFocusStop stop) const {
  switch (stop) {
    case LExplorerFocusStop::Back:
      return back_;
    case LExplorerFocusStop::Forward:
      return forward_;
    case LExplorerFocusStop::Address:
      return address_;
    case LExplorerFocusStop::Browse:
      return browse_;
    case LExplorerFocusStop::FolderUp:
      return up_;
    case LExplorerFocusStop::DocumentFolder:
      return documentFolder_;
    case LExplorerFocusStop::FlatList:
      return flat_;
    case LExplorerFocusStop::Search:
      return search_;
    case LExplorerFocusStop::Reset:
      return reset_;
    case LExplorerFocusStop::List:
      return list_;
    case LExplorerFocusStop::None:
      break;
  }
  return nullptr;
}

LQuorriFileExplorerParentWnd::~LQuorriFileExplorerParentWnd() {
  // The list is a child window and goes away with the panel, so the access must give up its
  // pointer first.
  access_.SetList(nullptr);
}

// A null path means the text in the address box. Text that is empty or names no existing path
// leaves the listing, the history and the records alone and only updates the suggestion filter.
// The address box receives the result of ListingFolderText, which may differ from the text passed
// in.
void LQuorriFileExplorerParentWnd::ShowFolder(const std::u16string* path, bool addToHistory) {
  const std::u16string text = path ? *path : FromWx(address_->GetValue());
  if (!text.empty() && PathExists(text)) {
    const std::u16string folder = ListingFolderText(text);
    // ChangeValue sends no text event; SetValue would run OnAddressText and could open the
    // suggestions during navigation.
    address_->ChangeValue(ToWx(folder));
    TExplorerListLock lock(access_);
    host_.RecordFolderVisit(folder);
    suggestions_->List().AddPathItem(folder, true, false);
    host_.StopFolderWatch();
    host_.StoreLastFolder(folder);
    if (addToHistory) history_.Add(folder);
    // Stays disabled until OnFolderListed, because the records are empty or incomplete while the
    // listing runs.
    search_->Disable();
    // Joins the previous worker before anything is cleared, so an older listing can't go on beside
    // the new one.
    list_->StopListing();
    host_.StopExplorerInfoThread();
    list_->ClearFileInfo();
    // The rows point at the records: they go before the records do.
    list_->DeleteAllItems();
    {
      WSFileStorageLock records(host_.ExplorerRecords());
      records.GetStorage().RemoveAll(true);
      // The records remember their folder: FolderUp starts from it and RunSearch needs it to build
      // the display names.
      records.GetStorage().folder = folder;
    }
    list_->StartListing(folder, list_->FlatList());
  }
  SetSuggestionFilter(text);
}

// Completes what ShowFolder began. The subfolders found become address suggestions, except for a
// path ending in ".."; a flat listing adds none. The search box is cleared and enabled in either
// case, also for an empty folder.
void LQuorriFileExplorerParentWnd::OnFolderListed(WSFileStorage& storage) {
  if (!storage.empty() && !list_->FlatList()) {
    for (const WSFileRecord* record : storage) {
      const std::u16string& path = record->GetPath();
      if (record->isFolder && !(path.size() >= 2 && path.substr(path.size() - 2) == u".."))
        suggestions_->List().AddPathItem(path, true, false);
    }
    SetSuggestionFilter(storage.folder);
  }
  search_->ChangeValue(wxString());
  search_->Enable();
}

// Filters the complete records rather than the rows on view, so deleting a character from the
// search text brings rows back. A record matches on its display name or on its cached file
// information. The record lock is held until the rows are filled, because the matches are bare
// pointers into the records.
void LQuorriFileExplorerParentWnd::RunSearch() {
  TExplorerListLock lock(access_);
  WSFileStorageLock records(host_.ExplorerRecords());
  WSFileStorage& storage = records.GetStorage();
  // With no records, or while a listing runs, the rows stay as they are.
  if (storage.empty() || list_->IsListing()) return;
  wxBusyCursor wait;
  const std::u16string pattern = ExplorerSearchPattern(FromWx(search_->GetValue()));
  std::vector<WSFileRecord*> matches;
  for (WSFileRecord* record : storage) {
    if (!record) continue;
    const std::u16string name = ExplorerItemDisplayName(*record, storage.folder, list_->FlatList());
    if (ExplorerSearchMatches(ExplorerSearchTexts(name, list_->FindFileInfo(record)), pattern))
      matches.push_back(record);
  }
  list_->FillFromRecords(matches, false);
}

// Rebuilds the rows from all records without listing the folder again. The locks are released
// before the information thread is started, and ChangeValue empties the box without setting off
// another search.
void LQuorriFileExplorerParentWnd::OnResetSearch() {
  if (list_->IsListing()) return;
  {
    TExplorerListLock lock(access_);
    WSFileStorageLock records(host_.ExplorerRecords());
    list_->FillFromStorage(records.GetStorage());
  }
  host_.StartExplorerInfoThread();
  search_->ChangeValue(wxString());
}

// Passes false for the history because the step only moves within it; adding the folder again
// would change the history being walked.
void LQuorriFileExplorerParentWnd::Back() {
  if (std::optional<std::u16string> folder = history_.Back()) ShowFolder(&*folder, false);
}

void LQuorriFileExplorerParentWnd::Forward() {
  if (std::optional<std::u16string> folder = history_.Forward()) ShowFolder(&*folder, false);
}

void LQuorriFileExplorerParentWnd::FolderUp() {
  std::u16string folder;
  {
    // The record lock covers just this copy. Holding it across ShowFolder, which takes the list
    // lock first, would reverse the lock order used elsewhere in the pane.
    WSFileStorageLock records(host_.ExplorerRecords());
    folder = records.GetStorage().folder;
  }
  if (folder.empty()) return;
  const std::u16string parent = ExplorerUpperFolder(folder);
  host_.StoreLastFolder(parent);
  ShowFolder(&parent, true);
}

void LQuorriFileExplorerParentWnd::FolderOfActiveDocument() {
  const std::u16string folder = host_.ActiveDocumentFolder();
  if (folder.empty() || PathIsURL(folder) || !PathExists(folder)) return;
  host_.StoreLastFolder(folder);
  ShowFolder(&folder, true);
}

// The list's flag is the master and the check box is set from it, so the two agree even when the
// call doesn't come from the box. The address is then listed again, since ShowFolder passes the
// flag on as the recursive option.
void LQuorriFileExplorerParentWnd::ToggleFlatList() {
  list_->SetFlatList(!list_->FlatList());
  flat_->SetValue(list_->FlatList());
  ShowFolder(nullptr, false);
}

// ChooseFolder receives the current address and puts the chosen folder in the same variable; when
// it returns false nothing changes.
void LQuorriFileExplorerParentWnd::BrowseFolder() {
  std::u16string folder = FromWx(address_->GetValue());
  if (!host_.ChooseFolder(folder)) return;
  address_->ChangeValue(ToWx(folder));
  ShowFolder(nullptr, true);
  address_->SetFocus();
  address_->SelectAll();
}

// Hides the popup while its filter changes and reopens it only if it was open. It stays closed
// when the new filter leaves no entries.
void LQuorriFileExplorerParentWnd::SetSuggestionFilter(const std::u16string& text) {
  const bool shown = suggestions_->IsShown();
  suggestions_->Hide();
  suggestions_->List().SetFilterText(text);
  if (shown) ShowSuggestions();
}

void LQuorriFileExplorerParentWnd::ShowSuggestions() {
  LSuggestionsList& list = suggestions_->List();
  list.ApplyFilter();
  if (!list.HasVisibleItems()) {
    suggestions_->Hide();
    return;
  }
  list.SetCallback(this);
  list.ClearSelection();
  const wxRect box = address_->GetScreenRect();
  suggestions_->SetMaxWidth(-1);
  // The popup leaves a small gap under the address box: with a top of 100 and a height of 24,
  // GetBottom gives 123 and the popup starts at 125.
  suggestions_->SetPosition(wxPoint(box.GetLeft(), box.GetBottom() + 2));
  suggestions_->AdjustSize();
  // The popup may be wider than the address box but is never left narrower.
  if (suggestions_->GetSize().x < box.GetWidth())
    suggestions_->SetSize(box.GetWidth(), suggestions_->GetSize().y);
  suggestions_->Show();
  suggestions_->Raise();
  suggestions_->Refresh();
}

void LQuorriFileExplorerParentWnd::HideSuggestions() {
  suggestions_->Hide();
}

void LQuorriFileExplorerParentWnd::OnSuggestionChosen(const LSuggestionEntry& entry) {
  HideSuggestions();
  const std::u16string folder = entry.text;
  // Postponed because ShowFolder adds to and filters the suggestion list, which is still in the
  // middle of this call. The text is copied, as the entry may not outlive the call.
  CallAfter([this, folder] { ShowFolder(&folder, true); });
}

// Escape is used up only when it closes the popup. Up and Down open the popup if needed and move
// the selection with the same key press; with nothing to suggest they go on to the text box.
void LQuorriFileExplorerParentWnd::OnAddressKey(wxKeyEvent& event) {
  LSuggestionsList& list = suggestions_->List();
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      if (suggestions_->IsShown()) {
        HideSuggestions();
        return;
      }
      break;
    case WXK_DOWN:
    case WXK_UP:
      if (!suggestions_->IsShown()) ShowSuggestions();
      if (suggestions_->IsShown()) {
        if (event.GetKeyCode() == WXK_DOWN)
          list.SelectNext();
        else
          list.SelectPrevious();
        suggestions_->Refresh();
        return;
      }
      break;
    default:
      break;
  }
  event.Skip();
}

void LQuorriFileExplorerParentWnd::OnAddressText(wxCommandEvent& event) {
  event.Skip();
  const std::u16string text = FromWx(address_->GetValue());
  if (text.empty()) return;
  suggestions_->List().SetFilterText(text);
  if (address_->HasFocus()) ShowSuggestions();
}

// Only the validity column of a row whose record has validation results gives a text; everything
// else, row -1 included, gives an empty one. OnListMotion calls it with the list lock held.
std::u16string LQuorriFileExplorerParentWnd::InfoTipTextAt(long row, long column) const {
  if (row < 0 || column != kExplorerColumnValid) return {};
  const WSFileRecord* record = list_->RecordOfRow(row);
  if (!record || !record->GetValidationResults()) return {};
  return ExplorerInfoTipText(*record->GetValidationResults(), WindowTextColour());
}

void LQuorriFileExplorerParentWnd::OnListMotion(wxMouseEvent& event) {
  event.Skip();
  const long row = list_->RowAt(event.GetPosition());
  const long column = list_->ColumnAt(row, event.GetPosition());
  // Motion events arrive for each small movement, so work is done only when the pointer enters
  // another cell. Moving about within row 3 of one column takes no lock and builds no text.
  if (row == tipRow_ && column == tipColumn_) return;
  tipRow_ = row;
  tipColumn_ = column;
  std::u16string text;
  {
    TExplorerListLock lock(access_);
    text = InfoTipTextAt(row, column);
  }
  if (text.empty()) return;
  validationTip_->Show(text, list_->RowsWindow()->ClientToScreen(event.GetPosition()));
}

void LQuorriFileExplorerParentWnd::OnSelectionChanged() {
  // One refresh for a burst of selection changes (a click changes two rows).
  if (selectionUpdatePending_) return;
  selectionUpdatePending_ = true;
  CallAfter([this] {
    // Cleared before the update, so a selection change that happens during it schedules another
    // refresh instead of being lost.
    selectionUpdatePending_ = false;
    host_.UpdateResultsPane(false);
  });
}

void LQuorriFileExplorerParentWnd::OnItemClick(long) {}

// A single selected folder is opened in the pane; any other selection is passed to the host path
// by path.
void LQuorriFileExplorerParentWnd::OnDoubleClick() {
  std::vector<LQuorriFileExplorerList::LItem> selected;
  {
    TExplorerListLock lock(access_);
    list_->GetSelectedItems(selected);
  }
  if (selected.size() == 1 && selected.front().second && selected.front().second->isFolder) {
    const std::u16string target = ExplorerActivationTarget(selected.front().second->GetPath());
    host_.StoreLastFolder(target);
    // ShowFolder deletes the rows, so it waits until the list has finished with its own
    // double-click event.
    CallAfter([this, target] { ShowFolder(&target, true); });
    return;
  }
  // Paths, not records: opening a document pumps messages, during which a
  // folder update may delete records.
  std::vector<std::u16string> paths;
  for (const auto& item : selected)
    if (item.second) paths.push_back(item.second->GetPath());
  for (const std::u16string& path : paths) host_.OpenFileRecord(path);
}

void LQuorriFileExplorerParentWnd::OnContextMenu(const wxPoint& point) {
  wxMenu menu;
  for (const LMenuItemSpec& item : ExplorerContextMenuTable()) {
    if (item.submenu) {
      // The "Run with Tool..." submenu: the application puts the tools in.
      auto* submenu = new wxMenu;
      for (const LMenuItemSpec& inner : item.submenu->items)
        submenu->Append(ToToolkitId(inner.id), ToWx(inner.text));
      host_.FillRunWithToolMenu(*submenu);
      // The menu takes ownership of the submenu and deletes it when the local menu goes out of
      // scope.
      menu.AppendSubMenu(submenu, ToWx(item.text));
    } else if (item.id == 0) {
      menu.AppendSeparator();
    } else {
      menu.Append(ToToolkitId(item.id), ToWx(item.text));
    }
  }
  // The point is relative to the rows window but PopupMenu expects one relative to the list, so it
  // goes by way of the screen. With the rows at (100, 200) and the list at (98, 180), point (5,
  // 10) becomes (105, 210) and then (7, 30).
  list_->PopupMenu(&menu, list_->RowsWindow()->ClientToScreen(point) - list_->GetScreenPosition());
}

void LQuorriFileExplorerParentWnd::DeleteToolButtons() {
  for (CButtonWithTT* button : toolButtons_) {
    // Detach only takes the button out of the row; Destroy is what deletes it.
    toolRow_->Detach(button);
    button->Destroy();
  }
  toolButtons_.clear();
}

// Replaces the whole row, so it can be called again whenever the tools change. Ids count only the
// tools shown as buttons: if the second of three is not shown, the third gets the first id plus
// one. Tools beyond the last id of the range get no button, because the handler in the constructor
// wouldn't recognise them.
void LQuorriFileExplorerParentWnd::CreateToolButtons(const CToolsCollection& tools) {
  DeleteToolButtons();
  int id = kCmdFirstExplorerToolButton;
  for (const CTool& tool : tools) {
    if (!tool.ShowAsBtn) continue;
    if (id > kCmdLastExplorerToolButton) break;
    auto* button = new CButtonWithTT(this, id++, tool.Title, FromDIP(wxSize(80, 24)));
    toolRow_->Add(button, 0, toolButtons_.empty() ? 0 : wxLEFT, 0);
    toolButtons_.push_back(button);
  }
  Layout();
}
