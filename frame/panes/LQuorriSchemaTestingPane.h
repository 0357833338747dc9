#pragma once
// The docking pane "Testing": JSON Schema test collections. The tab "Create
// new" defines a collection (a schema file or pool, a folder of test data,
// an include filter); the tab "Test collections" lists the collections with
// their runs and, for an expanded run, the files it tested, and runs a
// collection, its coverage run, removes collections and runs and makes a run
// the reference. The pane shows copies of the testing environment's records;
// the application does the work that needs documents or questions.

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/LQuorriDockPane.h"
#include "frame/panes/SchemaTestingRows.h"

class LDocumentLoader;
class LQuorriDB;
class wxButton;

// The six values that describe a collection.
struct LSchemaTestCollectionSettings {
  std::u16string name;
  std::u16string schemaPath;
  std::u16string schemaPool;  // a pool id, used when there is no schema path
  std::u16string testFolder;
  std::u16string includePattern;
  bool includePatternIsRegex = false;
};

// What the pane asks of the application.
class LQuorriSchemaTestingPaneEvents {
public:
  virtual ~LQuorriSchemaTestingPaneEvents() = default;
  virtual void AddSchemaTestCollection(const LSchemaTestCollectionSettings& settings) = 0;
  // Yes/No with the question icon.
  virtual bool AskTestingQuestion(const std::u16string& question) = 0;
  virtual bool ChooseTestSchemaFile(std::u16string& path) = 0;
  virtual bool ChooseTestDataFolder(std::u16string& folder) = 0;
  // "Run Test" and "Schema coverage" of one collection; true when a run was recorded.
  virtual bool RunSchemaTest(const LQuorriSchemaTestingEntry& collection) = 0;
  virtual void RunSchemaCoverage(const LQuorriSchemaTestingEntry& collection) = 0;
  virtual bool DeleteSchemaTestCollection(std::int64_t id) = 0;
  // Opens a run's results file at a file's entry.
  virtual void OpenTestResults(const std::u16string& path, const std::u16string& pointer) = 0;
};

// The collection list: rows of one to three lines, toggles, buttons.
class LSchemaTestingList : public wxWindow {
public:
  LSchemaTestingList(wxWindow* parent, wxWindowID id);

  LSchemaTestingListModel& Model() { return model_; }
  void SetServices(LJSONSchemaTestingEnvironment* environment, LQuorriDB* database,
                   LDocumentLoader* loader, LQuorriSchemaTestingPaneEvents* events);
  void SetListFont(const wxFont& font);
  void Rebuild();
  // The selected row; false for none.
  bool SelectedRow(LSchemaTestingRow& row) const;
  // The row at the index of the rows shown; false when there is none.
  bool SelectRow(std::size_t index);
  // Flips a collection or run row (a run's files are read when it opens).
  void Toggle(const LSchemaTestingRow& row);
  // The collection's runs again from the database.
  void ReloadRuns(std::size_t collection);
  void PaintRows(wxDC& dc, const wxSize& size);
  int LineHeight() const { return line_; }
  // Where a row starts, in client coordinates.
  int RowTop(std::size_t index) const;

private:
  // Part codes of a click.
  enum Part { kPartRow, kPartToggle, kPartSetReference, kPartRemoveRun, kPartItemLink };
  bool HitTest(const wxPoint& point, std::size_t& index, Part& part) const;
  void OnPaint(wxPaintEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void ClampScroll();
  wxRect RemoveRect(const wxRect& row) const;
  wxRect ReferenceRect(wxDC& dc, const wxRect& row) const;

  LSchemaTestingListModel model_;
  std::vector<LSchemaTestingRow> rows_;
  std::size_t selected_ = static_cast<std::size_t>(-1);
  std::size_t hovered_ = static_cast<std::size_t>(-1);
  int scroll_ = 0;
  int line_ = 20;
  wxFont font_, smallFont_;
  LJSONSchemaTestingEnvironment* environment_ = nullptr;
  LQuorriDB* database_ = nullptr;
  LDocumentLoader* loader_ = nullptr;
  LQuorriSchemaTestingPaneEvents* events_ = nullptr;
};

class LQuorriSchemaTestingPane : public LQuorriDockPane {
public:
  static constexpr int kTabsId = 352;
  static constexpr int kCreateTabId = 353;
  static constexpr int kCollectionsTabId = 354;
  static constexpr int kListId = 355;

  LQuorriSchemaTestingPane(wxWindow* parent, int windowId, const std::u16string& caption,
                           const wxFont& listFont);

  void SetServices(LJSONSchemaTestingEnvironment* environment, LQuorriDB* database,
                   LDocumentLoader* loader, LQuorriSchemaTestingPaneEvents* events);
  // Replaces the collection list (copies of the records).
  void SetTestCollections(const std::vector<LQuorriSchemaTestingEntry>& collections);
  // The pool list of the create tab: (id, title) of each pool in order.
  void SetSchemaPools(const std::vector<std::pair<std::u16string, std::u16string>>& pools);
  void ShowCollectionsTab() { tabs_->SetSelection(1); }

  // The create tab's fields as the add button hands them over.
  LSchemaTestCollectionSettings CreateTabSettings() const;
  wxTextCtrl& NameEdit() const { return *name_; }
  wxTextCtrl& SchemaEdit() const { return *schema_; }
  wxTextCtrl& FolderEdit() const { return *folder_; }
  wxTextCtrl& FilterEdit() const { return *filter_; }
  wxChoice& FilterKind() const { return *filterKind_; }
  wxChoice& PoolList() const { return *pools_; }
  wxButton& AddButton() const { return *add_; }
  wxButton& RunButton() const { return *run_; }
  wxButton& CoverageButton() const { return *coverage_; }
  wxButton& RemoveButton() const { return *remove_; }
  LSchemaTestingList& List() const { return *list_; }
  wxNotebook& Tabs() const { return *tabs_; }

  // The commands of the collections tab on the selected collection.
  void RunSelectedTest();
  void RunSelectedCoverage();
  void RemoveSelectedCollection();

private:
  wxWindow* MakeCreateTab();
  wxWindow* MakeCollectionsTab(const wxFont& listFont);
  void UpdateAddButton();
  const LQuorriSchemaTestingEntry* SelectedCollection(std::size_t* index = nullptr) const;

  wxNotebook* tabs_ = nullptr;
  wxTextCtrl* name_ = nullptr;
  wxTextCtrl* schema_ = nullptr;
  wxChoice* pools_ = nullptr;
  wxTextCtrl* folder_ = nullptr;
  wxTextCtrl* filter_ = nullptr;
  wxChoice* filterKind_ = nullptr;
  wxButton* add_ = nullptr;
  wxButton* run_ = nullptr;
  wxButton* coverage_ = nullptr;
  wxButton* remove_ = nullptr;
  LSchemaTestingList* list_ = nullptr;
  std::vector<std::u16string> poolIds_;
  LQuorriSchemaTestingPaneEvents* events_ = nullptr;
};
