// The File Explorer's command object: the folder watch, the folder update
// and the file-information workers, the commands on the explorer's
// selection, and F10 on explorer files with the report dialog.
#include "app/explorer/ExplorerCommands.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/explorer/ExplorerCommandsHost.h"
#include "app/explorer/ExplorerFileRules.h"
#include "app/explorer/FolderUpdate.h"
#include "batch/LQuorriDB.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/LSuggestionsBox.h"
#include "editor/document/DocumentChangedOnDisk.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/FileAttributes.h"
#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"
#include "foundation/ShellFolderListing.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/SharedRoutines.h"
#include "frame/UIRoutines.h"
#include "frame/panes/ExplorerListLock.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriReportsParentWnd.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LReportCtrlValidatorOutput.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "json/JSONParseProgress.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "platform/FolderWatch.h"
#include "platform/Trash.h"
#include "xml/parsers/LXMLInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kExplorerWorkerStack = 32000;
constexpr std::uint64_t kLargeFileBytes = 10485760;
// 100 * 1024 * 1024 bytes. The test is "less than", so a file of exactly this size is no longer
// validated again.
constexpr std::uint64_t kNoRevalidationBytes = 104857600;
// The watch worker reads its cancel flag only between two waits, so a longer wait also makes
// stopping the watch slower.
constexpr int kWatchWaitMs = 100;
constexpr std::int64_t kProgressEvents = 200000;

// Recognises the list's parent entry, for example "/data/in/..". The size is tested first because
// size() - 2 would wrap around for a shorter path.
bool EndsWithParentMarker(const std::u16string& path) {
  return path.size() >= 2 && path.compare(path.size() - 2, 2, u"..") == 0;
}

// Climbs from the window through its parents; the container itself counts as inside. A null
// window, as when no window of the application has the focus, gives false, and so does a null
// container.
bool IsInside(const wxWindow* window, const wxWindow* container) {
  for (; window && container; window = window->GetParent())
    if (window == container) return true;
  return false;
}

// Takes the folder by value and normalises the copy, so that two spellings of a folder can be
// compared as text without changing either.
std::u16string ComparableFolder(std::u16string folder) {
  NormalizeFolderPath(folder, true);
  return folder;
}

bool IsXMLFileName(const std::u16string& path) {
  for (const char16_t* extension : {u"xml", u"xsd", u"xsl", u"xslt", u"svg", u"sch", u"wsdl"})
    if (HasFileExtension(path, extension)) return true;
  return false;
}

// One result of the information worker.
struct LExplorerFileInfoRecord : LWorkerRecord {
  // The number of the run that read the file. The receiver compares it with the current run and
  // drops what an earlier one left in the message queue.
  int sequence = 0;
  std::u16string path;
  LXMLInfo info;
};

// Marks the end of a worker's run. The folder update posts it too, with the sequence left at 0,
// because its handler does not look at the record.
struct LSequenceRecord : LWorkerRecord {
  int sequence = 0;
};

// Progress of a long well-formed check: the status line every 200000 events.
class CheckJSONWellFormedCallbacks : public LJSON_ANTLR_ImplBaseCallbacks {
public:
  explicit CheckJSONWellFormedCallbacks(std::function<void(std::int64_t, std::int64_t)> show)
      : show_(std::move(show)) {}
  void OnProgress(const LJSONParseProgress& progress) override {
    // Compares the quotients before and after adding, since a report may step over the exact
    // multiple. From 199990, a report of 20 events leads to 200010: the quotient goes from 0 to 1
    // and the position is shown. A report of no events counts as one.
    const std::int64_t before = events_;
    events_ += std::max<std::int64_t>(progress.events, 1);
    if (events_ / kProgressEvents != before / kProgressEvents)
      show_(progress.line, progress.column);
  }

private:
  std::function<void(std::int64_t, std::int64_t)> show_;
  std::int64_t events_ = 0;
};

// What a double click on a finding of an explorer file does: the file opens
// in the editor at that finding.
class LExplorerResultsReceiver : public LReportCtrlValidatorWndParentInterface {
public:
  explicit LExplorerResultsReceiver(LExplorerCommands& explorer, LExplorerCommandsHost& host)
      : explorer_(explorer), host_(host) {}
  void OnFilesSelectionChanged() override {}
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {}
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool&) override {}
  void ApplyValidationFix(int, int column, const LValidateResult* finding,
                          bool& notHandled) override {
    // Fixes change documents, not files of the explorer; the export button
    // of a verification's summary row (no finding) exports its diagnostics.
    notHandled = true;
    // Only the action column of a row without a finding is handled; in the other cases notHandled
    // stays true.
    if (finding || column != kResultsColumnAction) return;
    notHandled = false;
    // Runs after the current event has been handled, so the pane is not changed in the middle of
    // its own click. The host is captured instead of `this`, so the call does not depend on the
    // receiver still existing.
    wxTheApp->CallAfter([host = &host_] { host->OnReportCommand(kCmdExportSignatureDiagnostics); });
  }
  void OpenResultLocation(LReportCtrlValidatorWnd& window, int /*item*/) override {
    // The pane shows the selected file's record set: the document shares it.
    const std::vector<std::u16string> paths = explorer_.SelectedPaths(true);
    if (paths.size() != 1 || !window.GetCurrentResults()) return;
    explorer_.OpenFileRecord(paths.front());
  }
  void OnResultsCleared() override {}
  void OnResultsCommand(int command) override { host_.OnReportCommand(command); }

private:
  LExplorerCommands& explorer_;
  LExplorerCommandsHost& host_;
};

}  // namespace

LExplorerCommands::LExplorerCommands(LExplorerCommandsHost& host) : host_(host) {}

// Whatever still runs stops before the records and the update go.
LExplorerCommands::~LExplorerCommands() {
  StopFolderWorkers();
  StopExplorerInfoThread();
}

// Null while there is no main frame. Callers test the result each time rather than keeping the
// pointer.
LQuorriFileExplorerParentWnd* LExplorerCommands::FileExplorer() const {
  return host_.MainFrame() ? host_.MainFrame()->FileExplorer() : nullptr;
}

LQuorriReportsParentWnd* LExplorerCommands::ReportsWindow() const {
  return host_.MainFrame() ? host_.MainFrame()->Reports() : nullptr;
}

bool LExplorerCommands::HasFocus() const {
  return host_.MainFrame() &&
         IsInside(wxWindow::FindFocus(), host_.MainFrame()->FileExplorerWindow());
}

bool LExplorerCommands::ReportsHaveFocus() const {
  return host_.MainFrame() && IsInside(wxWindow::FindFocus(), host_.MainFrame()->ReportsWindow());
}

// Puts back what SaveColumns stored, then the folder suggestions, and shows the last folder at the
// end, when the columns are already in place.
void LExplorerCommands::Restore() {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  LQuorriFileExplorerList* list = explorer->List();
  const auto& order = host_.Options().ExplorerColumnArray;
  // An order is applied only if it names as many columns as the list has. Five saved entries for
  // six columns leave the order as it is.
  if (static_cast<int>(order.size()) == list->GetColumnCount()) {
    wxArrayInt columns;
    for (std::int32_t column : order) columns.Add(column);
    list->SetColumnsOrder(columns);
  }
  // Only the widths that are listed are applied.
  const auto& widths = host_.Options().ExplorerColumnWidths;
  for (std::size_t i = 0; i < widths.size() && static_cast<int>(i) < list->GetColumnCount(); ++i)
    if (widths[i] > 0) list->SetColumnWidth(static_cast<int>(i), widths[i]);
  for (const std::u16string& folder : VisitedFolders())
    explorer->Suggestions()->List().AddPathItem(folder, false, false);
  if (!host_.Options().ExplorerLastFolder.empty()) {
    // A copy, because StoreLastFolder assigns to this very option; a pointer into the options
    // could change its text while ShowFolder is using it.
    const std::u16string folder = host_.Options().ExplorerLastFolder;
    explorer->ShowFolder(&folder, true);
  }
}

void LExplorerCommands::SaveColumns() {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  // Returns before the options are cleared, so a missing explorer does not wipe the saved layout.
  if (!explorer) return;
  LQuorriFileExplorerList* list = explorer->List();
  host_.Options().ExplorerColumnArray.clear();
  host_.Options().ExplorerColumnWidths.clear();
  const wxArrayInt order = list->GetColumnsOrder();
  for (int column : order) host_.Options().ExplorerColumnArray.push_back(column);
  // Widths are stored by column index, not by position on screen, and Restore reads them back the
  // same way.
  for (int i = 0; i < list->GetColumnCount(); ++i)
    host_.Options().ExplorerColumnWidths.push_back(list->GetColumnWidth(i));
}

// Explorer host ---------------------------------------------------------------

void LExplorerCommands::OnExplorerFolderChanged() {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  {
    // The lock is held for this block only; StartFolderWatch takes it again to read the folder.
    WSFileStorageLock lock(records_);
    explorer->OnFolderListed(lock.GetStorage());
  }
  // Stopping comes first: StartFolderWatch returns at once while the job still has a thread, and
  // the old folder would stay watched.
  StopFolderWatch();
  StartFolderWatch(host_.ActiveEditorDocument(), {});
  // Paths in this cache are skipped by the information worker. Without clearing it, files of the
  // new listing that were read before would not be read again.
  fileInfoCache_.clear();
  StartExplorerInfoThread();
}

void LExplorerCommands::OnDocumentFileWritten(const LQuorriDocument& document) {
  // Only the active document's folder is watched, so writing another document changes nothing
  // here. For the active one the watch is restarted, as the file may now lie in a different
  // folder.
  if (&document != host_.ActiveEditorDocument()) return;
  StopFolderWatch();
  StartFolderWatch(&document, {});
}

void LExplorerCommands::StopFolderWatch() {
  folderWatchJob_.Stop();
}

// Watches the explorer's folder, the folders passed in and the folder of the document, if that is
// the active one and has a local path. Does nothing during shutdown or while a watch is running,
// so callers that want a new set of folders stop the old watch first.
void LExplorerCommands::StartFolderWatch(const LQuorriDocument* document,
                                         std::vector<std::u16string> folders) {
  if (host_.IsShuttingDown() || !host_.MainFrame() || folderWatchJob_.HasThread()) return;
  if (document && document == host_.ActiveEditorDocument() && !document->Path().empty() &&
      !PathIsURL(document->Path())) {
    std::u16string folder;
    SplitPathFileAndFolder(document->Path(), folder);
    if (!folder.empty()) folders.push_back(folder);
  }
  std::vector<std::string> watched;
  {
    WSFileStorageLock lock(records_);
    if (!lock.GetStorage().folder.empty()) watched.push_back(Utf16ToUtf8(lock.GetStorage().folder));
  }
  for (std::u16string folder : folders) {
    NormalizeFolderPath(folder, false);
    const std::string text = Utf16ToUtf8(folder);
    // Compared as UTF-8 text after normalising, so a document lying in the explorer's folder does
    // not add that folder a second time.
    if (!folder.empty() && std::find(watched.begin(), watched.end(), text) == watched.end())
      watched.push_back(text);
  }
  if (watched.empty()) return;
  // The folders are watched from here on, not from whenever the worker gets
  // to run: a change made right after this call (a listing just shown, a
  // file just saved) is not lost.
  auto watcher = std::make_shared<platform::FolderWatcher>();
  for (const std::string& folder : watched) watcher->Add(folder);
  if (!watcher->HasFolders()) return;
  // The worker holds the watcher and the message target through shared pointers and uses neither
  // this object nor the frame.
  std::shared_ptr<LMessageTarget> target = host_.MainFrame()->MessageTarget();
  folderWatchJob_.Start(
      [watcher, target](const std::atomic<bool>& cancel) {
        while (!cancel.load()) {
          const platform::FolderWatcher::Outcome outcome = watcher->Wait(kWatchWaitMs);
          if (outcome == platform::FolderWatcher::Outcome::Failed) break;
          // The flag is read again after the wait, so that a watch cancelled meanwhile does not
          // post one more notification.
          if (outcome == platform::FolderWatcher::Outcome::Change && !cancel.load())
            target->PostCommand(kCmdFolderChangeNotification);
        }
      },
      kExplorerWorkerStack);
}

// Starts a background listing of the explorer's folder, unless one is pending or the list is still
// being filled. The result comes back through OnFolderUpdateDone. The check of the active document
// at the end is made in either case.
void LExplorerCommands::OnFolderChangeNotification() {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  bool busy = folderUpdate_ != nullptr;
  if (explorer) {
    TExplorerListLock lock(explorer->ListAccess());
    busy = busy || explorer->List()->IsListing();
  }
  if (!busy && explorer && !host_.IsShuttingDown()) {
    // The watch rests during the update, and OnFolderUpdateDone starts it again.
    StopFolderWatch();
    host_.MainFrame()->SetStatusText16(u"Busy processing folder update...");
    StopExplorerInfoThread();
    auto update = std::make_unique<LFolderUpdate>();
    {
      WSFileStorageLock lock(records_);
      // The worker gets its own copy of the folder and so never needs the records' lock. The copy
      // also shows later whether the explorer has moved on.
      update->folder = lock.GetStorage().folder;
    }
    // The worker writes through this plain pointer while folderUpdate_ owns the object. The job
    // must therefore be stopped before the object is released, as StopFolderUpdateThread and
    // OnFolderUpdateDone both do.
    LFolderUpdate* job = update.get();
    folderUpdate_ = std::move(update);
    std::shared_ptr<LMessageTarget> target = host_.MainFrame()->MessageTarget();
    const bool started = folderUpdateJob_.Start(
        [job, target](const std::atomic<bool>& cancel) {
          LShellListingRequest request;
          request.folder = job->folder;
          request.flat = true;
          request.stop = &cancel;
          // A cancelled listing counts as failed, even if it returned true. Merging an incomplete
          // one would remove the records of files that still exist.
          job->succeeded = ListShellFolder(request, job->storage) && !cancel.load();
          auto record = std::make_unique<LSequenceRecord>();
          // Posted after a failure as well, because OnFolderUpdateDone has to clear the pending
          // update and restart the watch.
          target->Post(kMsgFolderUpdateDone, std::move(record), job->succeeded ? 1 : 0);
        },
        kExplorerWorkerStack);
    // No message will come from a worker that did not start, so the pending update is dropped
    // here; otherwise each later notification would find it busy.
    if (!started) {
      folderUpdate_.reset();
      StartFolderWatch(host_.ActiveEditorDocument(), {});
      host_.MainFrame()->ShowIdleStatusText();
    }
  }
  // A change in the active document's folder may be the document itself.
  if (host_.MainFrame() && host_.MainFrame()->IsEditorTabActive())
    if (LQuorriDocument* document = host_.ActiveEditorDocument())
      if (CheckDocumentChangedOnDisk(document, host_.ChangedOnDiskQueue()))
        host_.ExecuteCommand(kCmdReloadChangedDocuments);
}

// The order matters: the worker writes into the update until its job has stopped. A completion
// message that is already queued then finds no update and is ignored.
void LExplorerCommands::StopFolderUpdateThread() {
  folderUpdateJob_.Stop();
  folderUpdate_.reset();
}

void LExplorerCommands::StopFolderWorkers() {
  folderWatchJob_.Stop();
  folderUpdateJob_.Cancel();
  StopFolderUpdateThread();
}

// Merges the listing if it still fits, then starts the information worker and the watch that were
// stopped for the update.
void LExplorerCommands::OnFolderUpdateDone() {
  // The message may belong to an update that has been stopped since it was posted.
  if (!folderUpdate_) return;
  // The worker has posted its last word; the join only waits for it to return.
  folderUpdateJob_.Stop();
  // Taking the update out of the member ends the busy state; the object itself lives until the end
  // of this method.
  std::unique_ptr<LFolderUpdate> update = std::move(folderUpdate_);
  std::u16string folder;
  {
    WSFileStorageLock lock(records_);
    folder = lock.GetStorage().folder;
  }
  // The explorer may have gone to another folder while the worker was listing. That listing is
  // dropped, since merging it would mix the files of two folders.
  if (update->succeeded && ComparableFolder(folder) == ComparableFolder(update->folder))
    MergeFolderUpdate(*update);
  // Runs after the merge, so that added files and those whose cache entry was removed are picked
  // up.
  StartExplorerInfoThread();
  StartFolderWatch(host_.ActiveEditorDocument(), {});
  if (host_.MainFrame()) host_.MainFrame()->ShowIdleStatusText();
}

// Brings the records in line with a fresh listing by marking. With a, b and c known and b, c and d
// listed, b and c are marked and kept, d is added with its mark set, and a stays unmarked and is
// removed. Existing records keep their address, so rows pointing to them remain valid.
void LExplorerCommands::MergeFolderUpdate(LFolderUpdate& update) {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  // The list is locked before the records, the same order as in StoreResults and in the handler
  // for file information. Taking them the other way round could deadlock.
  TExplorerListLock listLock(explorer->ListAccess());
  LQuorriFileExplorerList* list = explorer->List();
  WSFileStorageLock lock(records_);
  WSFileStorage& records = lock.GetStorage();
  for (WSFileRecord* record : records) record->mark = false;
  std::vector<WSFileRecord*> added;
  for (auto it = update.storage.begin(); it != update.storage.end();) {
    WSFileRecord* fresh = *it;
    WSFileStorage::iterator at;
    WSFileRecord* old = records.FindRecordByPath(fresh->GetPath(), at);
    if (old) {
      old->mark = true;
      // Any difference counts, not just a later time, so a file replaced by an older copy is
      // refreshed too.
      if (old->IsNormalEntry() && old->GetModificationTimeNs() != fresh->GetModificationTimeNs()) {
        const std::u16string path = old->GetPath();
        // With its path out of the cache, the changed file is read again by the next information
        // run.
        fileInfoCache_.erase(std::remove(fileInfoCache_.begin(), fileInfoCache_.end(), path),
                             fileInfoCache_.end());
        records.RefreshRecord(*old);
        if (old->GetValidationResults()) {
          // Results of the old content are stale: an XML file is validated
          // again (unless it is very large), others wait for the next check.
          std::shared_ptr<const LValidateResults> again;
          if (IsXMLFileName(path) && old->size < kNoRevalidationBytes) {
            LValidateRequest request;
            request.path = path;
            request.maximumFindings =
                static_cast<std::int32_t>(host_.Options().MaxCountParserResults);
            again = host_.ValidateXMLFile(request);
          }
          // For files that are not validated again the pointer is still null, so this line removes
          // the stale results.
          old->SetValidationResults(std::move(again));
        }
        list->SetFileColumns(list->FindRecordRow(old), old);
      }
      ++it;
    } else {
      // Marked at once, or the sweep below would take the new record for a vanished file.
      fresh->mark = true;
      records.push_back(fresh);
      added.push_back(fresh);
      // Erasing does not delete the record. Ownership has passed to the explorer's records, so it
      // must leave this storage before RemoveAll at the end.
      it = update.storage.erase(it);
    }
  }
  for (auto it = records.begin(); it != records.end();) {
    WSFileRecord* record = *it;
    if (record->mark) {
      ++it;
      continue;
    }
    fileInfoCache_.erase(
        std::remove(fileInfoCache_.begin(), fileInfoCache_.end(), record->GetPath()),
        fileInfoCache_.end());
    // The row goes first, while the record it shows still exists; the record is deleted last, when
    // neither the list nor the storage refers to it.
    list->RemoveRecordRow(record);
    it = records.erase(it);
    delete record;
  }
  if (!added.empty()) {
    wxBusyCursor wait;
    long row = list->GetItemCount();
    for (WSFileRecord* record : added) {
      // The folder's own entry stays among the records but gets no row.
      if (record->GetPath() == u".") continue;
      list->InsertFileItem(record,
                           ExplorerItemDisplayName(*record, records.folder, list->FlatList()), row);
    }
    list->Refresh();
  }
  // What is left here are the duplicates of files that were already known.
  update.storage.RemoveAll(true);
}

void LExplorerCommands::StopExplorerInfoThread() {
  explorerInfoJob_.Stop();
}

// Collects the files whose information has not been read yet and hands them to a new worker. A run
// still under way is stopped first. With nothing to read, no thread is started and the sequence
// number stays the same.
void LExplorerCommands::StartExplorerInfoThread() {
  if (host_.IsShuttingDown() || !host_.MainFrame()) return;
  StopExplorerInfoThread();
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  struct LItem {
    std::u16string path;
    bool large;
  };
  std::vector<LItem> items;
  {
    TExplorerListLock lock(explorer->ListAccess());
    std::vector<LQuorriFileExplorerList::LItem> rows;
    explorer->List()->GetAllItems(rows);
    for (const auto& row : rows) {
      const WSFileRecord* record = row.second;
      // Folders, drives and rows without a record are passed over, and so are online-only files,
      // since the worker opens each path on its list.
      if (!record || !record->IsNormalEntry() || record->IsOnlineOnlyFile()) continue;
      if (std::find(fileInfoCache_.begin(), fileInfoCache_.end(), record->GetPath()) !=
          fileInfoCache_.end())
        continue;
      items.push_back({record->GetPath(), record->size > kLargeFileBytes});
    }
  }
  if (items.empty()) return;
  // Results of a stopped run may still be waiting in the message queue. If run 4 left two of them
  // and run 5 starts, they carry 4, differ from the current 5 and are dropped on arrival.
  const int sequence = ++explorerInfoSequence_;
  std::shared_ptr<LMessageTarget> target = host_.MainFrame()->MessageTarget();
  // The items are copied into the worker, so it needs neither the list nor the records, which may
  // change while it reads.
  explorerInfoJob_.Start(
      [items, sequence, target](const std::atomic<bool>& cancel) {
        for (const LItem& item : items) {
          if (cancel.load()) break;
          auto record = std::make_unique<LExplorerFileInfoRecord>();
          record->sequence = sequence;
          record->path = item.path;
          // Only the root's start tag is read, whatever the size.
          if (!ReadXMLInfo(nullptr, item.path, record->info, nullptr, true)) continue;
          // A failed post also ends the run, as further results would not arrive either.
          if (cancel.load() || !target->Post(kMsgExplorerFileInfo, std::move(record))) break;
        }
        // Posted after a cancelled run as well; the sequence number tells the handler whether it
        // still matters.
        auto done = std::make_unique<LSequenceRecord>();
        done->sequence = sequence;
        target->Post(kMsgExplorerInfoDone, std::move(done));
      },
      kExplorerWorkerStack);
}

// Connects the workers' messages to this object. The handlers capture `this`, so they must not be
// called once it is gone.
void LExplorerCommands::ConnectFrame(CMainFrame& frame) {
  frame.SetMessageHandler(kMsgFolderUpdateDone, [this](LWorkerMessageEvent&) {
    OnFolderUpdateDone();
    return nullptr;
  });
  frame.SetMessageHandler(kMsgExplorerFileInfo, [this](LWorkerMessageEvent& event) {
    const auto* info = dynamic_cast<const LExplorerFileInfoRecord*>(event.Record());
    LQuorriFileExplorerParentWnd* explorer = FileExplorer();
    // The sequence alone is not enough: stopping a run does not change the number. HasThread
    // covers a run that was stopped and had no successor.
    if (!info || host_.IsShuttingDown() || !explorer || !explorerInfoJob_.HasThread() ||
        info->sequence != explorerInfoSequence_)
      return nullptr;
    host_.MainFrame()->SetStatusText16(
        FormatText(u"Reading additional information from file: %s", info->path));
    TExplorerListLock lock(explorer->ListAccess());
    WSFileStorageLock records(records_);
    WSFileStorage::iterator at;
    // The record is found by its path, because a merge may have deleted the one the worker's list
    // was made from.
    WSFileRecord* record = records.GetStorage().FindRecordByPath(info->path, at);
    std::unique_ptr<LValidateResults> noResults;
    // Only information the list accepted is remembered; a path that was refused is tried again in
    // the next run.
    if (explorer->List()->SetFileInfo(record, info->info, noResults))
      fileInfoCache_.push_back(info->path);
    return nullptr;
  });
  frame.SetMessageHandler(kMsgExplorerInfoDone, [this](LWorkerMessageEvent& event) {
    const auto* done = dynamic_cast<const LSequenceRecord*>(event.Record());
    // A late message from an earlier run must not stop the one now working.
    if (!done || done->sequence != explorerInfoSequence_) return nullptr;
    explorerInfoJob_.Stop();
    if (!host_.IsShuttingDown() && host_.MainFrame()) host_.MainFrame()->ShowIdleStatusText();
    return nullptr;
  });
}

// Opens a listed file together with its results. Returns false for an unknown path, for an entry
// that is not a plain file and when the document could not be opened.
bool LExplorerCommands::OpenFileRecord(const std::u16string& path) {
  std::shared_ptr<const LValidateResults> results;
  {
    WSFileStorageLock lock(records_);
    WSFileStorage::iterator at;
    const WSFileRecord* record = lock.GetStorage().FindRecordByPath(path, at);
    if (!record || !record->IsNormalEntry()) return false;
    // The shared pointer is copied under the lock and keeps the results alive afterwards. The
    // document is opened once the lock is released.
    results = record->GetValidationResults();
  }
  return host_.OpenDocument(path, std::move(results), -1, 3) != nullptr;
}

// Empty without an active document, for one that has no path yet and for one loaded from a URL.
std::u16string LExplorerCommands::ActiveDocumentFolder() {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  LQuorriDocument* document = editor ? editor->GetActiveDocument() : nullptr;
  if (!document || document->Path().empty() || PathIsURL(document->Path())) return {};
  std::u16string folder;
  SplitPathFileAndFolder(document->Path(), folder);
  NormalizeFolderPath(folder, false);
  return folder;
}

std::vector<std::u16string> LExplorerCommands::VisitedFolders() {
  std::vector<std::u16string> folders;
  std::vector<LFolderPathEntry> entries;
  // Without a history database, or when reading it fails, the list stays empty and the explorer
  // simply has no suggestions.
  if (LQuorriDB* database = host_.HistoryDatabase(); database && database->GetFolderPaths(entries))
    for (const LFolderPathEntry& entry : entries) folders.push_back(entry.path);
  return folders;
}

void LExplorerCommands::RecordFolderVisit(const std::u16string& folder) {
  if (LQuorriDB* database = host_.HistoryDatabase()) database->UpdateFolderPath(folder);
}

void LExplorerCommands::StoreLastFolder(const std::u16string& folder) {
  host_.Options().ExplorerLastFolder = folder;
}

bool LExplorerCommands::ConfirmReplace(const std::u16string& question) {
  // Anything but a plain Yes, including a closed box, counts as a refusal.
  return host_.DocumentHost().Ask(question, LQuestion::YesNo, LMessageIcon::Warning) ==
         LAnswer::Yes;
}

bool LExplorerCommands::ChooseFolder(std::u16string& folder) {
  return host_.AskFolder(folder);
}

void LExplorerCommands::FillRunWithToolMenu(wxMenu& menu) {
  host_.FillRunWithToolMenu(menu);
}

void LExplorerCommands::RunExternalTool(const CTool& tool) {
  host_.RunExternalTool(tool);
}

void LExplorerCommands::UpdateResultsPane(bool goToFirst) {
  host_.UpdateResultsPane(goToFirst);
}

bool LExplorerCommands::ExecuteExplorerCommand(int id) {
  return host_.ExecuteCommand(id);
}

void LExplorerCommands::ShowFileError(const std::u16string& message) {
  host_.DocumentHost().Ask(message, LQuestion::Ok, LMessageIcon::Error);
}

// Selection ---------------------------------------------------------------------

LExplorerSelectionSummary LExplorerCommands::Selection() const {
  LExplorerSelectionSummary summary;
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return summary;
  std::vector<LQuorriFileExplorerList::LItem> rows;
  {
    TExplorerListLock lock(explorer->ListAccess());
    explorer->List()->GetSelectedItems(rows);
  }
  // Counts every selected row, even one without a record, which sets none of the flags below.
  summary.count = static_cast<int>(rows.size());
  for (const auto& row : rows) {
    if (!row.second) continue;
    summary.file = summary.file || row.second->IsNormalEntry();
    summary.folder = summary.folder || row.second->isFolder;
    summary.drive = summary.drive || row.second->isDrive;
  }
  return summary;
}

// Returns copies of the paths, so that callers can show dialogs or run long work after the lock is
// gone. With filesOnly, folders and drives are left out, and the result may be shorter than
// Selection().count.
std::vector<std::u16string> LExplorerCommands::SelectedPaths(bool filesOnly) const {
  std::vector<std::u16string> paths;
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return paths;
  TExplorerListLock lock(explorer->ListAccess());
  std::vector<LQuorriFileExplorerList::LItem> rows;
  explorer->List()->GetSelectedItems(rows);
  for (const auto& row : rows) {
    if (!row.second || (filesOnly && !row.second->IsNormalEntry())) continue;
    paths.push_back(row.second->GetPath());
  }
  return paths;
}

// Results -------------------------------------------------------------------------

void LExplorerCommands::AddToReportsPane(std::shared_ptr<const LValidateResults> results) {
  if (LQuorriReportsParentWnd* reports = ReportsWindow()) reports->AddReport(std::move(results));
}

void LExplorerCommands::StoreResults(std::shared_ptr<const LValidateResults> results,
                                     const std::u16string& path) {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!results || !explorer) return;
  {
    TExplorerListLock lock(explorer->ListAccess());
    WSFileStorageLock records(records_);
    WSFileStorage::iterator at;
    // Looked up again: the record the command started with may be gone.
    WSFileRecord* record = records.GetStorage().FindRecordByPath(path, at);
    // If the file has left the list meanwhile, its results go neither to a record nor to the
    // Reports window.
    if (!record) return;
    // Passed as a copy, since the pointer is used again for the icon and for the report below.
    record->SetValidationResults(results);
    LQuorriFileExplorerList* list = explorer->List();
    const long row = list->FindRecordRow(record);
    list->SetValidityIcon(row, results.get());
    if (row >= 0) list->RefreshItem(row);
  }
  if (LQuorriReportsParentWnd* reports = ReportsWindow()) reports->AddReport(std::move(results));
}

void LExplorerCommands::ShowSelectionResults(LQuorriResultsPane& pane) {
  // Cleared before any test, so the pane is empty whenever the selection is not a single row with
  // results.
  pane.ClearResults();
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  // Created on first use and kept, because the pane is given a plain pointer to it.
  if (!resultsReceiver_)
    resultsReceiver_ = std::make_unique<LExplorerResultsReceiver>(*this, host_);
  std::shared_ptr<const LValidateResults> results;
  {
    TExplorerListLock lock(explorer->ListAccess());
    std::vector<LQuorriFileExplorerList::LItem> rows;
    explorer->List()->GetSelectedItems(rows);
    if (rows.size() != 1 || !rows.front().second || !rows.front().second->GetValidationResults())
      return;
    results = rows.front().second->GetValidationResults();
  }
  pane.ShowResults(std::move(results), nullptr,
                   static_cast<int>(host_.Options().MaxCountDisplayResults),
                   resultsReceiver_.get());
}

void LExplorerCommands::CheckFilesWellFormed() {
  wxBusyCursor wait;
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  // Counts all selected rows, folders too, and is taken before the loop, during which the
  // selection may change.
  const int selected = Selection().count;
  // Paths, not records: the progress pumps messages, and a folder update
  // may delete records meanwhile.
  const std::vector<std::u16string> paths = SelectedPaths(true);
  std::vector<std::shared_ptr<const LValidateResults>> collected;
  {
    // The status line follows a long check; the other windows wait for it.
    LPumpingWork work;
    // Holds `work` by reference, so it must not be used beyond this block.
    auto showProgress = [this, &work](std::int64_t line, std::int64_t position) {
      if (CMainFrame* frame = host_.MainFrame())
        frame->SetStatusText16(JSONInputProgressText(line, position));
      work.Pump();
    };
    for (const std::u16string& path : paths) {
      LValidateRequest request;
      request.path = path;
      LJSONValidator validator;
      validator.Initialize(nullptr, host_.DocumentLoader(), false);
      CheckJSONWellFormedCallbacks callbacks(showProgress);
      std::unique_ptr<LValidateResults> results =
          CheckJSONWellFormed(&validator, request, true, &callbacks);
      // A file that gave no result set is skipped and the remaining ones are still checked.
      if (!results) continue;
      results->time = static_cast<std::int64_t>(std::time(nullptr));
      // The check has ended: its set is frozen and shared from here on.
      std::shared_ptr<const LValidateResults> frozen = std::move(results);
      collected.push_back(frozen);
      StoreResults(std::move(frozen), path);
    }
  }
  // A single selected file is reported through the list and the pane only. A file and a folder
  // together count as two, so the dialog opens even with one result.
  if (selected > 1 && !collected.empty()) {
    QuorriMirrowaxReportDlg dialog(std::move(collected), host_.MainFrame(),
                                   u"JSON well-formed results", host_.ReportDialogHost());
    dialog.ShowModal();
  }
  // Asked for again instead of using the pointer from above: messages were handled meanwhile, and
  // the window may be gone.
  if (FileExplorer()) FileExplorer()->List()->SetFocus();
  UpdateResultsPane(false);
  if (host_.MainFrame()) host_.MainFrame()->ShowIdleStatusText();
}

// File commands --------------------------------------------------------------------

void LExplorerCommands::Delete() {
  std::vector<std::u16string> paths;
  // The parent entry is filtered out first, so that selecting all rows and deleting does not move
  // the enclosing folder to the trash.
  for (const std::u16string& path : SelectedPaths(false))
    if (!path.empty() && !EndsWithParentMarker(path)) paths.push_back(path);
  if (paths.empty()) return;
  const std::u16string question =
      paths.size() == 1 ? FormatText(u"Do you want to move \"%s\" to the trash?", paths.front())
                        : FormatText(u"Do you want to move these %d items to the trash?",
                                     static_cast<int>(paths.size()));
  if (host_.DocumentHost().Ask(question, LQuestion::YesNo, LMessageIcon::Warning) != LAnswer::Yes)
    return;
  // Each failure is reported and the loop goes on. The rows are not touched here: they go when the
  // folder watch reports the change and MergeFolderUpdate no longer finds the files.
  for (const std::u16string& path : paths) {
    std::string error;
    if (!platform::MoveToTrash(Utf16ToUtf8(path), error))
      ShowFileError(
          FormatText(u"Unable to move \"%s\" to the trash:\n%s", path, Utf8ToUtf16(error)));
  }
}

void LExplorerCommands::Copy() {
  const std::vector<std::u16string> paths = SelectedPaths(false);
  if (paths.size() != 1 || EndsWithParentMarker(paths.front())) return;
  // The probe tells ExplorerCopyTarget which names are taken. It uses symlink_status, which does
  // not follow links, so a link with a missing target also counts as an existing name.
  const std::u16string target = ExplorerCopyTarget(paths.front(), [](const std::u16string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(Utf16ToUtf8(path), ignored));
  });
  std::error_code error;
  // Folders are copied with their contents, and links are copied as links rather than followed.
  // The overload with an error code reports failure without throwing.
  fs::copy(Utf16ToUtf8(paths.front()), Utf16ToUtf8(target),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error)
    ShowFileError(
        FormatText(u"Unable to copy \"%s\":\n%s", paths.front(), Utf8ToUtf16(error.message())));
}

void LExplorerCommands::NewFolder() {
  std::u16string folder;
  {
    WSFileStorageLock lock(records_);
    folder = lock.GetStorage().folder;
  }
  // Before a folder has been listed there is no place to create one in.
  if (folder.empty()) return;
  std::error_code error;
  // An existing "New folder" is left as it is, and nothing is reported.
  if (!fs::create_directory(Utf16ToUtf8(AppendPathComponent(folder, u"New folder")), error)) return;
  // Listed at once, not only when a change of the folder is noticed.
  if (LQuorriFileExplorerParentWnd* explorer = FileExplorer()) explorer->ShowFolder(nullptr, false);
}

void LExplorerCommands::CopyPath() {
  const std::vector<std::u16string> paths = SelectedPaths(false);
  if (paths.size() == 1) SetClipboardText(paths.front());
}

void LExplorerCommands::Properties() {
  for (const std::u16string& path : SelectedPaths(false)) {
    if (EndsWithParentMarker(path)) continue;
    // Filled afresh from the file system, so the box shows the present state and no lock is held
    // while it is open. Several selected items give one box after the other.
    WSFileRecord record;
    record.SetPath(path.c_str());
    UpdateFileRecordFromShell(record);
    host_.DocumentHost().Ask(ExplorerPropertiesText(record, PermissionsText(path)), LQuestion::Ok,
                             LMessageIcon::Information);
  }
}

void LExplorerCommands::SelectAll(bool invert) {
  LQuorriFileExplorerParentWnd* explorer = FileExplorer();
  if (!explorer) return;
  TExplorerListLock lock(explorer->ListAccess());
  LQuorriFileExplorerList* list = explorer->List();
  // With invert, each row takes the opposite of its own state: rows 0 and 2 selected out of four
  // become rows 1 and 3.
  for (long row = 0; row < list->GetItemCount(); ++row)
    list->SelectRow(row, invert ? !list->IsRowSelected(row) : true);
}

void LExplorerCommands::OpenCurrentFolder() {
  std::u16string path;
  if (HasFocus()) {
    LQuorriFileExplorerParentWnd* explorer = FileExplorer();
    TExplorerListLock lock(explorer->ListAccess());
    std::vector<LQuorriFileExplorerList::LItem> rows;
    explorer->List()->GetSelectedItems(rows);
    // A selected folder or drive is opened itself; with a file or nothing selected, the folder
    // being shown is opened. Only the first selected row counts.
    if (!rows.empty() && rows.front().second && !rows.front().second->IsNormalEntry()) {
      path = ExplorerActivationTarget(rows.front().second->GetPath());
    } else {
      WSFileStorageLock records(records_);
      path = records.GetStorage().folder;
    }
  } else {
    // With the focus elsewhere, the active document's folder is meant.
    path = ActiveDocumentFolder();
  }
  if (!path.empty()) OpenWithAssociatedProgram(path);
}

void LExplorerCommands::Add() {
  LCommandMap& commands = host_.Commands();
  commands.Add(kCmdFolderChangeNotification, [this] { OnFolderChangeNotification(); });
  commands.Add(kCmdFolderWatchIdle, [] {});
  commands.Add(kCmdExplorerDelete, [this] { Delete(); });
  commands.Add(kCmdExplorerCopy, [this] { Copy(); });
  commands.Add(kCmdExplorerNewFolder, [this] { NewFolder(); });
  // One state rule shared by both folder checks; each command keeps its own copy.
  auto folderSelected = [this](LCommandState& state) { state.Enabled = !SelectedFolder().empty(); };
  commands.Add(
      kCmdFindInvalidXML, [this] { FindInvalidXML(false); }, folderSelected);
  commands.Add(
      kCmdCheckFolderWellFormed, [this] { FindInvalidXML(true); }, folderSelected);
  commands.Add(kCmdExplorerCopyPath, [this] { CopyPath(); });
  commands.Add(kCmdExplorerProperties, [this] { Properties(); });
  commands.Add(kCmdExplorerSelectAll, [this] { SelectAll(false); });
  commands.Add(kCmdExplorerInvertSelection, [this] { SelectAll(true); });
  // This rule asks for an active document. While the explorer has the focus, ExplorerCommandState
  // enables the same command whatever is selected.
  commands.Add(
      kCmdOpenCurrentFolder, [this] { OpenCurrentFolder(); },
      [this](LCommandState& state) { state.Enabled = host_.ActiveEditorDocument() != nullptr; });
}

// Takes over two commands while the explorer has the focus. True means the command is dealt with,
// even if no file was selected; false leaves it to others.
bool LExplorerCommands::CommandRoute(int id) {
  if (id == kCmdOpenSelected && HasFocus()) {
    for (const std::u16string& path : SelectedPaths(true)) OpenFileRecord(path);
    return true;
  }
  if (id == kCmdCheckJSONWellFormed && HasFocus()) {
    if (Selection().file) CheckFilesWellFormed();
    return true;
  }
  return false;
}

// Answers for the shared commands according to the focus: first the Reports window, then the
// explorer. An empty result leaves the decision to the command's own rule.
std::optional<LCommandState> LExplorerCommands::ContextCommandState(int id) const {
  if (!host_.MainFrame() || !IsSharedStateCommand(id)) return std::nullopt;
  if (ReportsHaveFocus()) return ReportsCommandState(id);
  if (HasFocus()) {
    LQuorriFileExplorerParentWnd* explorer = FileExplorer();
    if (!explorer) return std::nullopt;
    // Another holder of the list: the state stays as it is.
    TExplorerListLock lock(explorer->ListAccess(), kTryExplorerLockOnly);
    // Only tried, never waited for: a state query must not block the interface while the list is
    // in use.
    if (!lock.Owns()) {
      LCommandState keep;
      keep.Keep = true;
      return keep;
    }
    // Selection() locks the list once more on this thread, so that lock has to allow nested use.
    return ExplorerCommandState(id, Selection(), host_.IsJSONPointerInStatusLine());
  }
  // The focus is in neither window. Explorer commands are disabled here, since their handlers
  // would act on the explorer's selection unseen.
  if (IsExplorerOnlyCommand(id)) {
    LCommandState state;
    state.Enabled = false;
    return state;
  }
  return std::nullopt;
}
