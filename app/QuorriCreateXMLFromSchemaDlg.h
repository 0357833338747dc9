#pragma once
// The dialog "Create XML from Schema": the user picks an XML Schema (typed,
// browsed or from the recent list), the dialog loads it and offers its
// namespaces and root elements; the caller makes a new XML document of the
// choice.

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

#include "xml/parsers/LXMLInfo.h"

class LDocumentLoader;
class LUserDialogs;
class LXMLCatalog;
class LXercesValidator;
class wxButton;
class wxChoice;
class wxListBox;
class wxTextCtrl;

// What the dialog hands back after "Create XML".
struct LCreateXMLChoice {
  std::vector<std::u16string> recentSchemas;  // in: the list to show; out: as the user left it
  std::u16string schemaPath;
  std::u16string rootElement;      // empty when none was offered
  std::u16string targetNamespace;  // the loaded schema's own
};

class QuorriCreateXMLFromSchemaDlg : public wxDialog {
public:
  static constexpr int kPathEditId = 6008;
  static constexpr int kBrowseId = 6009;
  static constexpr int kRemoveId = 6010;
  static constexpr int kRecentListId = 6011;
  static constexpr int kTargetNamespaceId = 1009;
  static constexpr int kNamespaceId = 1010;
  static constexpr int kRootElementId = 1006;

  // `catalog` and `loader` are lent and may be null; `dialogs` asks for the
  // file of "...".
  QuorriCreateXMLFromSchemaDlg(wxWindow* parent, LXMLCatalog* catalog, LDocumentLoader* loader,
                               LUserDialogs& dialogs, const std::vector<std::u16string>& recent);
  ~QuorriCreateXMLFromSchemaDlg() override;

  // Loads the schema at `path` (nothing when it does not exist) and lists
  // its namespaces and root elements.
  void LoadSchema(const std::u16string& path);
  // The choice as "Create XML" leaves it.
  LCreateXMLChoice Choice() const;

  wxTextCtrl* PathEdit() const { return pathEdit_; }
  wxListBox* RecentList() const { return recentList_; }
  wxChoice* NamespaceBox() const { return namespaceBox_; }
  wxChoice* RootElementBox() const { return rootBox_; }
  wxTextCtrl* TargetNamespaceEdit() const { return targetNamespaceEdit_; }

private:
  void FillList();
  void FillRootElements(const std::u16string& ns);
  void UpdateButtons();
  void OnBrowse(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnListSelected(wxCommandEvent& event);
  void OnListDoubleClick(wxCommandEvent& event);
  void OnNamespaceChosen(wxCommandEvent& event);
  void OnCreate(wxCommandEvent& event);

  LUserDialogs& dialogs_;
  std::unique_ptr<LXercesValidator> validator_;
  LXMLInfo info_;
  std::vector<std::u16string> recent_;
  std::u16string rootElement_;
  std::u16string loadedPath_;
  wxTextCtrl* pathEdit_ = nullptr;
  wxListBox* recentList_ = nullptr;
  wxTextCtrl* targetNamespaceEdit_ = nullptr;
  wxChoice* namespaceBox_ = nullptr;
  wxChoice* rootBox_ = nullptr;
  wxButton* removeButton_ = nullptr;
  wxButton* createButton_ = nullptr;
};
