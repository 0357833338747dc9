#pragma once
// The inner window of the "File Explorer" pane: history buttons, the address
// box with its folder suggestions and folder picker, the folder-up and
// folder-of-document buttons, "Search in subfolders", the search box with its
// reset, and the file list. It navigates and searches; every command on the
// files goes to the application (LFileExplorerHost).

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/controls/model/LSuggestionsList.h"
#include "frame/panes/ExplorerListLock.h"
#include "frame/panes/ExplorerListRules.h"
#include "frame/panes/LQuorriFileExplorerList.h"

class CButtonWithTT;
class CToolsCollection;
class CXInfoTip;
class LFileExplorerHost;
class LSuggestionsBox;
class WSFileStorage;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxWindow;

class LQuorriFileExplorerParentWnd : public wxPanel,
                                     public LSuggestionsBoxCallback,
                                     public LExplorerListCallbacks {
public:
  enum : int {
    kAddressBoxId = 132,
    kListId = 133,
    kFlatListId = 141,
    kSearchBoxId = 142,
    kResetSearchId = 147,
    kFolderUpId = 232,
    kBackId = 293,
    kForwardId = 294,
    kDocumentFolderId = 341,
    kBrowseId = 342,
  };

  LQuorriFileExplorerParentWnd(wxWindow* parent, int id, LFileExplorerHost& host);
  ~LQuorriFileExplorerParentWnd() override;

  // Shows a folder (null: the address box's text); a missing folder only
  // filters the suggestions.
  void ShowFolder(const std::u16string* path, bool addToHistory);
  // After every listing: the sub-folders join the suggestions, the search resets.
  void OnFolderListed(WSFileStorage& storage);
  void RunSearch();
  void OnResetSearch();
  void Back();
  void Forward();
  void FolderUp();
  void FolderOfActiveDocument();
  void ToggleFlatList();

  // The row of external-tool buttons below the list: one per tool shown as a
  // button, in list order, with the ids from 163 up; a click runs the
  // command of its id. Made anew from the list each time.
  void CreateToolButtons(const CToolsCollection& tools);
  void DeleteToolButtons();
  const std::vector<CButtonWithTT*>& ToolButtons() const { return toolButtons_; }

  TExplorerListThreadSafeAccess& ListAccess() { return access_; }
  LQuorriFileExplorerList* List() const { return list_; }
  wxTextCtrl* AddressBox() const { return address_; }
  wxTextCtrl* SearchBox() const { return search_; }
  wxCheckBox* FlatListBox() const { return flat_; }
  LSuggestionsBox* Suggestions() const { return suggestions_; }
  CXInfoTip* ValidationTip() const { return validationTip_; }
  const LExplorerFolderHistory& History() const { return history_; }

  // The info tip's text for a cell: the "Valid" cell of a row whose record
  // has results; empty otherwise.
  std::u16string InfoTipTextAt(long row, long column) const;

  // LSuggestionsBoxCallback
  void OnSuggestionChosen(const LSuggestionEntry& entry) override;
  // LExplorerListCallbacks
  void OnContextMenu(const wxPoint& point) override;
  void OnItemClick(long row) override;
  void OnDoubleClick() override;

private:
  void SetSuggestionFilter(const std::u16string& text);
  void ShowSuggestions();
  void HideSuggestions();
  void OnAddressKey(wxKeyEvent& event);
  void OnAddressText(wxCommandEvent& event);
  void OnListMotion(wxMouseEvent& event);
  void OnSelectionChanged();
  void BrowseFolder();
  void OnCharHook(wxKeyEvent& event);
  LExplorerFocusStop FocusStopOf(const wxWindow* window) const;
  wxWindow* WindowOf(LExplorerFocusStop stop) const;

  LFileExplorerHost& host_;
  wxBitmapButton* back_ = nullptr;
  wxBitmapButton* forward_ = nullptr;
  wxTextCtrl* address_ = nullptr;
  wxButton* browse_ = nullptr;
  wxBitmapButton* up_ = nullptr;
  wxBitmapButton* documentFolder_ = nullptr;
  wxCheckBox* flat_ = nullptr;
  wxTextCtrl* search_ = nullptr;
  wxBitmapButton* reset_ = nullptr;
  LQuorriFileExplorerList* list_ = nullptr;
  TExplorerListThreadSafeAccess access_;
  LSuggestionsBox* suggestions_ = nullptr;
  CXInfoTip* validationTip_ = nullptr;
  LExplorerFolderHistory history_;
  wxBoxSizer* toolRow_ = nullptr;
  std::vector<CButtonWithTT*> toolButtons_;
  long tipRow_ = -1;
  long tipColumn_ = -1;
  bool selectionUpdatePending_ = false;
};
