#pragma once
// The docking pane "JSONPatch": an ordered list of JSON Patch operations that
// the user builds, loads from and saves to a patch file, and steps through
// the active JSON document. The pane owns the list and its fields; the
// application runs the stepping (LJSONPatchSession) and reports the progress
// back into the "status" column through LJSONPatchSessionPane.

#include <string>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"
#include "frame/LQuorriDockPane.h"
#include "frame/panes/JSONPatchDocument.h"
#include "frame/panes/JSONPatchSession.h"

class LDocumentLoader;
class LFileChooser;
class wxButton;
class wxScrolledWindow;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxStyledTextCtrl;
class wxStyledTextEvent;
class wxTextCtrl;

// What the application does for the pane's buttons, and the services the
// pane's Load and Save use.
class LQuorriJSONPatchPaneEvents {
public:
  virtual ~LQuorriJSONPatchPaneEvents() = default;
  virtual void OnJSONPatchReset() = 0;
  virtual void OnJSONPatchStepBack() = 0;
  virtual void OnJSONPatchStepNext() = 0;
  virtual void OnJSONPatchRunTo() = 0;
  virtual void OnJSONPatchApplyAll() = 0;
  virtual void OnJSONPatchAccept() = 0;
  virtual void OnJSONPatchTakePath() = 0;
  virtual void OnJSONPatchTakeFrom() = 0;
  virtual void OnJSONPatchUseSelectionAsValue() = 0;
  virtual LFileChooser& JSONPatchFileChooser() = 0;
  // Open documents first, then files.
  virtual LDocumentLoader* JSONPatchLoader() = 0;
  virtual void ShowJSONPatchMessage(std::u16string_view text, LMessageIcon icon) = 0;
};

class LQuorriJSONPatchPane : public LQuorriDockPane, public LJSONPatchSessionPane {
public:
  // Command and control ids of the pane.
  enum : int {
    kCmdAdd = 1171,
    kCmdDelete = 1172,
    kCmdUp = 1173,
    kCmdDown = 1174,
    kCmdLoad = 1175,
    kCmdSave = 1176,
    kCmdReset = 1177,
    kCmdStepBack = 1178,
    kCmdStepNext = 1179,
    kCmdRunTo = 1180,
    kCmdApplyAll = 1181,
    kCmdAccept = 1182,
    kListId = 1185,
    kOpComboId = 1186,
    kPathEditId = 1187,
    kFromEditId = 1188,
    kCmdTakePath = 1189,
    kCmdTakeFrom = 1190,
    kCmdUseSelectionAsValue = 1191,
    kValueEditorId = 1192,
  };
  // Load files at most this large (megabytes).
  static constexpr int kLoadLimitMB = 50;

  LQuorriJSONPatchPane(wxWindow* parent, int windowId, const std::u16string& caption);

  // Lent by the application; null: the commands that need it do nothing.
  void SetEvents(LQuorriJSONPatchPaneEvents* events) { events_ = events; }

  // LJSONPatchSessionPane
  bool WritePatchDocument(std::u16string& text, std::u16string& error) const override;
  int OperationCount() const override { return static_cast<int>(operations_.size()); }
  int GetSelectedRow() const override;
  void SetStepPosition(const std::vector<std::u16string>& statuses, int position,
                       bool session) override;
  void ShowSessionEnded() override;

  // Stores the fields into the selected operation.
  void CommitEdits();
  // Loads the selected operation into the fields.
  void ShowSelectedOperation();
  void ResetStatus();
  void RefreshList();
  void UpdateToolBarStates();
  // "Add": a new operation "replace" with the value "null" after the others.
  void OnAddOperation();
  void SetValueText(const std::u16string& text);
  std::u16string ValueText() const;
  // Reads a patch text into the list; false with the reason shown.
  bool LoadPatchText(std::u16string_view text);

  const std::vector<LJSONPatchOperation>& Operations() const { return operations_; }
  int StepPosition() const { return position_; }
  bool IsSessionActive() const { return session_; }
  void SelectRow(int row);

  wxListCtrl* List() const { return list_; }
  wxChoice* OpChoice() const { return opChoice_; }
  wxTextCtrl* PathEdit() const { return pathEdit_; }
  wxTextCtrl* FromEdit() const { return fromEdit_; }
  wxStyledTextCtrl* ValueEditor() const { return valueEditor_; }
  // The button of a command (1171 to 1182, 1189 to 1191), or null.
  wxButton* CommandButton(int command) const;
  // Whether the command may run now (the pane's command states).
  bool IsCommandEnabled(int command) const;

private:
  void CreateControls();
  void RebuildList();
  void FillRow(int row);
  void AfterListEdit(int selectRow);
  void RunCommand(int command);
  void Load();
  void Save();
  void OnButton(wxCommandEvent& event);
  void OnFieldChanged();
  void OnListSelected(wxListEvent& event);
  void OnValueModified(wxStyledTextEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void Message(std::u16string_view text, LMessageIcon icon);

  LQuorriJSONPatchPaneEvents* events_ = nullptr;
  wxScrolledWindow* content_ = nullptr;
  std::vector<LJSONPatchOperation> operations_;
  int position_ = 0;
  bool session_ = false;
  bool updating_ = false;
  wxListCtrl* list_ = nullptr;
  wxChoice* opChoice_ = nullptr;
  wxTextCtrl* pathEdit_ = nullptr;
  wxTextCtrl* fromEdit_ = nullptr;
  wxStyledTextCtrl* valueEditor_ = nullptr;
  std::vector<wxButton*> buttons_;
};
