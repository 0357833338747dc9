#pragma once
// The dialog "Validate against W3C (XSD) or RelaxNG schema": the user picks
// the schema (typed, browsed or from the recent list) against which the
// application validates; the caller reads the path and the recent list as
// the user left it after "Validate".

#include <wx/dialog.h>

#include <string>
#include <vector>

class LUserDialogs;
class wxButton;
class wxListBox;
class wxTextCtrl;

class QuorriValidateSelectSchemaDlg : public wxDialog {
public:
  static constexpr int kBrowseId = 6004;
  static constexpr int kPathEditId = 6005;
  static constexpr int kRecentListId = 6006;
  static constexpr int kRemoveId = 1005;

  // `dialogs` asks for the file of "...".
  QuorriValidateSelectSchemaDlg(wxWindow* parent, LUserDialogs& dialogs,
                                const std::vector<std::u16string>& recent);

  std::u16string SchemaPath() const;
  const std::vector<std::u16string>& RecentSchemas() const { return recent_; }

  wxTextCtrl* PathEdit() const { return pathEdit_; }
  wxListBox* RecentList() const { return recentList_; }

private:
  void FillList();
  void StoreListToArray();
  void UpdateButtons();
  void OnBrowse(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnListSelected(wxCommandEvent& event);
  void OnListDoubleClick(wxCommandEvent& event);
  void OnValidate(wxCommandEvent& event);

  LUserDialogs& dialogs_;
  std::vector<std::u16string> recent_;
  wxTextCtrl* pathEdit_ = nullptr;
  wxListBox* recentList_ = nullptr;
  wxButton* removeButton_ = nullptr;
  wxButton* validateButton_ = nullptr;
};
