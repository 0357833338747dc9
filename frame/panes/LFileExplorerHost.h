#pragma once
// What the File Explorer window and its list need of the application object:
// the explorer records with their lock, the workers behind the explorer, the
// commands on the selection and the folder history of the history database.
// The application implements it; the window never validates or opens files
// itself.

#include <string>
#include <vector>

class CTool;
class WSFileRecord;
class WSFileStorageThreadSafeAccess;
class wxMenu;

class LFileExplorerHost {
public:
  virtual ~LFileExplorerHost() = default;

  virtual WSFileStorageThreadSafeAccess& ExplorerRecords() = 0;
  // After every listing of the list: restart the folder watch and the
  // file-information worker (the records' lock is not held).
  virtual void OnExplorerFolderChanged() = 0;
  virtual void StopFolderWatch() = 0;
  virtual void StartExplorerInfoThread() = 0;
  virtual void StopExplorerInfoThread() = 0;
  // Opens the file at `path` in the editor with the results of its record.
  virtual bool OpenFileRecord(const std::u16string& path) = 0;
  // The Results pane from the explorer selection (or the document).
  virtual void UpdateResultsPane(bool goToFirst) = 0;
  // Runs a command of the application's command map.
  virtual bool ExecuteExplorerCommand(int id) = 0;
  // The folder of the editor's active document; empty without one, for an
  // untitled document or a URL.
  virtual std::u16string ActiveDocumentFolder() = 0;
  // The folder history of the history database, most visited first, and a visit.
  virtual std::vector<std::u16string> VisitedFolders() = 0;
  virtual void RecordFolderVisit(const std::u16string& folder) = 0;
  // The setting "ExplorerLastFolder".
  virtual void StoreLastFolder(const std::u16string& folder) = 0;
  // Asks whether an existing file may be replaced; true for yes.
  virtual bool ConfirmReplace(const std::u16string& question) = 0;
  // The folder picker; false when cancelled.
  virtual bool ChooseFolder(std::u16string& folder) = 0;
  // Reports a failed file operation.
  virtual void ShowFileError(const std::u16string& message) = 0;
  // Fills the context menu's "Run with Tool..." submenu with the external tools.
  virtual void FillRunWithToolMenu(wxMenu& /*menu*/) {}
  // Runs an external tool (one of the pane's tool buttons) on the selection.
  virtual void RunExternalTool(const CTool& /*tool*/) {}
};
