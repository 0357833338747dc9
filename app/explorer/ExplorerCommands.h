#pragma once
// The File Explorer and the Reports pane in the application: the explorer's
// records, the folder watch, the folder update and the file-information
// workers, the commands on the explorer's selection (file operations, F10 on
// explorer files, the folder checks), and the state of the shared commands
// while the explorer or the Reports window has the focus. The application
// owns one and gives it to the explorer window as its host.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/explorer/ExplorerCommandStates.h"
#include "foundation/FileRecordStore.h"
#include "frame/messages/LWorkerJob.h"
#include "frame/panes/LFileExplorerHost.h"

class CMainFrame;
class LExplorerCommandsHost;
class LQuorriDocument;
class LQuorriFileExplorerParentWnd;
class LQuorriReportsParentWnd;
class LQuorriResultsPane;
class LReportCtrlValidatorWndParentInterface;
class LValidateResults;
struct LFolderUpdate;

class LExplorerCommands : public LFileExplorerHost {
public:
  explicit LExplorerCommands(LExplorerCommandsHost& host);
  ~LExplorerCommands() override;

  // Registers the explorer's commands.
  void Add();
  // The answers to the workers' messages.
  void ConnectFrame(CMainFrame& frame);
  // The column order and widths, the visited folders and the last folder.
  void Restore();
  void SaveColumns();

  // The windows; null without a main frame.
  LQuorriFileExplorerParentWnd* FileExplorer() const;
  LQuorriReportsParentWnd* ReportsWindow() const;
  // Where the keyboard focus is: inside the explorer window, the Reports window.
  bool HasFocus() const;
  bool ReportsHaveFocus() const;

  // The selection of the explorer: its summary, and its paths in row order.
  LExplorerSelectionSummary Selection() const;
  std::vector<std::u16string> SelectedPaths(bool filesOnly) const;
  // The folder selected first; empty when that is no folder.
  std::u16string SelectedFolder() const;

  // Stores one explorer file's results in its record (found again by path:
  // a folder update may have replaced it) and in the Reports pane, which
  // share the frozen set.
  void StoreResults(std::shared_ptr<const LValidateResults> results, const std::u16string& path);
  // The Reports pane shares the frozen set.
  void AddToReportsPane(std::shared_ptr<const LValidateResults> results);
  // The Results pane from the selection: the results of the one selected
  // file, else nothing.
  void ShowSelectionResults(LQuorriResultsPane& pane);
  // F10 with the focus in the explorer: each selected file's well-formed check.
  void CheckFilesWellFormed();
  // "Find invalid XML..." (or, in well-formed mode, "Check for well-formed
  // XML...") over the folder selected in the explorer.
  void FindInvalidXML(bool wellFormedMode);

  // F10 and "Open" on the selection while the explorer has the focus; false
  // for the commands of the document.
  bool CommandRoute(int id);
  // The state of a shared command in the Reports window and the explorer;
  // nothing where the command's own rule decides.
  std::optional<LCommandState> ContextCommandState(int id) const;

  // Watches the explorer's folder and, for the active document, its folder
  // and `folders`; nothing while a watch runs.
  void StartFolderWatch(const LQuorriDocument* document, std::vector<std::u16string> folders);
  // After a save of the active document the watch starts again for its
  // folder, which a "Save As" may have changed; other documents change nothing.
  void OnDocumentFileWritten(const LQuorriDocument& document);
  // Command 32902: a watched folder changed.
  void OnFolderChangeNotification();
  // The folder watch stopped and the folder update cancelled and stopped;
  // the file-information worker goes with StopExplorerInfoThread.
  void StopFolderWorkers();
  void StopFolderUpdateThread();

  // The workers, for the frame's shut-down and the tests.
  LWorkerJob& FolderUpdateJob() { return folderUpdateJob_; }
  LWorkerJob& ExplorerInfoJob() { return explorerInfoJob_; }
  LWorkerJob& FolderWatchJob() { return folderWatchJob_; }

  // LFileExplorerHost
  WSFileStorageThreadSafeAccess& ExplorerRecords() override { return records_; }
  void OnExplorerFolderChanged() override;
  void StopFolderWatch() override;
  void StartExplorerInfoThread() override;
  void StopExplorerInfoThread() override;
  bool OpenFileRecord(const std::u16string& path) override;
  void UpdateResultsPane(bool goToFirst) override;
  bool ExecuteExplorerCommand(int id) override;
  std::u16string ActiveDocumentFolder() override;
  std::vector<std::u16string> VisitedFolders() override;
  void RecordFolderVisit(const std::u16string& folder) override;
  void StoreLastFolder(const std::u16string& folder) override;
  bool ConfirmReplace(const std::u16string& question) override;
  bool ChooseFolder(std::u16string& folder) override;
  void ShowFileError(const std::u16string& message) override;
  void FillRunWithToolMenu(wxMenu& menu) override;
  void RunExternalTool(const CTool& tool) override;

private:
  void OnFolderUpdateDone();
  void MergeFolderUpdate(LFolderUpdate& update);
  void Delete();
  void Copy();
  void NewFolder();
  void CopyPath();
  void Properties();
  void SelectAll(bool invert);
  void OpenCurrentFolder();

  LExplorerCommandsHost& host_;
  WSFileStorageThreadSafeAccess records_;
  LWorkerJob folderWatchJob_;
  LWorkerJob folderUpdateJob_;
  std::unique_ptr<LFolderUpdate> folderUpdate_;
  LWorkerJob explorerInfoJob_;
  int explorerInfoSequence_ = 0;
  // Paths whose XML information the explorer list holds already.
  std::vector<std::u16string> fileInfoCache_;
  std::unique_ptr<LReportCtrlValidatorWndParentInterface> resultsReceiver_;
};
