// Batches run through the console program: "Configure and run batch
// task...", the run of the quick batch dialog's batch, the search for the
// console program and the services the dialog asks for.

#include "app/quickbatch/QuickBatchCommands.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/quickbatch/QuickBatchCommandsHost.h"
#include "app/quickbatch/QuickBatchModel.h"
#include "app/quickbatch/QuorriQuickBatchDlg.h"
#include "batch/BatchUnitKinds.h"
#include "commands/CommandIds.h"
#include "commands/LCommandMap.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "platform/ChildProcess.h"
#include "platform/NewFile.h"
#include "platform/UserFolders.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

namespace {

// How long an unwaited run may take to touch its log's folder before the log
// is opened anyway.
constexpr int kLogFolderWaitMs = 30000;

// Runs `work` on a worker while this thread keeps the windows painted; they
// take no input meanwhile.
template <class Work>
void RunKeepingWindowsPainted(Work&& work) {
  // The flag is the only signal between the two threads, hence atomic. The work runs off the
  // window thread, so it must not touch windows, and an exception escaping it would end the
  // program.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  LPumpingWork pumping;
  // The worker is polled every 10 ms, so the call returns only after the work is done, at most
  // about one sleep later.
  while (!done) {
    pumping.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Destroying a thread that was not joined ends the program. The join also makes it valid for the
  // work to use the caller's local variables by reference.
  worker.join();
}

}  // namespace

// The command keeps a pointer to this object, which therefore has to live as long as the command
// can be run.
void LQuickBatchCommands::Add() {
  host_.Commands().Add(kCmdBatchTask, [this] { OnConfigureAndRunBatch(); });
}

std::u16string LQuickBatchCommands::QuickBatchStateKey() const {
  return host_.LayoutRegistryKey() + u"\\QuickBatchDialog";
}

void LQuickBatchCommands::OnConfigureAndRunBatch() {
  // The selection is copied under the explorer list's lock, which is not
  // held while the dialog is open.
  std::u16string settingsFile;
  std::u16string startFolder;
  if (LQuorriFileExplorerParentWnd* explorer = host_.FileExplorer()) {
    std::vector<std::pair<std::u16string, bool>> rows;  // path, plain file
    {
      TExplorerListLock lock(explorer->ListAccess());
      std::vector<LQuorriFileExplorerList::LItem> items;
      explorer->List()->GetSelectedItems(items);
      // Rows without an item behind them are skipped. Paths are copied out because the items may
      // be used only under the lock.
      for (const auto& item : items)
        if (item.second) rows.emplace_back(item.second->GetPath(), item.second->IsNormalEntry());
    }
    // A settings file is preselected only when exactly one row is selected and it is a plain file.
    // With two files selected, neither is taken.
    if (rows.size() == 1 && rows.front().second) settingsFile = rows.front().first;
    // The first selected folder becomes the start folder. The row leading to the parent is passed
    // over, and the error code form of the test keeps an unreadable path from throwing.
    for (const auto& row : rows) {
      std::error_code error;
      if (!row.second && std::filesystem::is_directory(Utf16ToUtf8(row.first), error) &&
          !row.first.ends_with(u"..")) {
        startFolder = row.first;
        break;
      }
    }
    // Without a selected folder the explorer's current one is used. The records lock ends with
    // this block, before the dialog opens. Without an explorer window both texts stay empty.
    if (startFolder.empty()) {
      WSFileStorageLock records(host_.ExplorerRecords());
      startFolder = records.GetStorage().folder;
    }
  }
  QuorriQuickBatchDlg dialog(this, host_.MainFrame(), host_.Questions(), QuickBatchStateKey());
  dialog.SetStartFolder(startFolder);
  dialog.SetSettingsPathToLoad(settingsFile);
  if (host_.RunQuickBatchDialog(dialog)) RunQuickBatch(dialog);
}

// Turns the confirmed dialog into a run: the unit moves into the settings, the log path is
// resolved, the settings are written to a file, and the console program is started on it. Each
// failure shows its message and returns before the next step.
void LQuickBatchCommands::RunQuickBatch(QuorriQuickBatchDlg& dialog) {
  LUserQuestions& dialogs = host_.Questions();
  LBatchSettings& settings = dialog.Settings();
  const LQuickBatchValues& values = dialog.Values();
  // The kind mask must be tested before the cast, as only a validation unit has a validatorKind.
  // The check comes before the unit is taken out of the dialog.
  if (const LBatchUnit* unit = dialog.BatchUnit();
      unit && (unit->GetKindMask() & kBatchUnitKindValidation) &&
      static_cast<const LValidationBatchUnit*>(unit)->validatorKind == kValidatorAltovaXML) {
    dialogs.Ask(u"This batch run requires the AltovaXML parser which is no longer supported!",
                LQuestion::Ok, LMessageIcon::Warning);
    return;
  }
  // The settings own the unit from here on. The folder pointer below points into that unit, so it
  // is good only while the settings keep it.
  settings.AddBatchUnit(dialog.TakeBatchUnit());
  const LBatchFolderSettings* folder = settings.GetBatchUnits().empty()
                                           ? nullptr
                                           : settings.GetBatchUnits().front()->GetFolderSettings();
  // The log path is resolved before the settings are written, so the console program and the later
  // opening of the log use the same path. An empty result leaves the path as it was.
  if (IsRelativePath(settings.GetLogPath()) && folder) {
    const std::u16string resolved = ResolveBatchRelativePath(settings.GetLogPath(), folder->path);
    if (!resolved.empty()) settings.SetLogPath(resolved);
  }
  // The file handed to the console program never asks it to notify.
  const bool notify = settings.GetNotifyFinish();
  // This has to come before the file is written. The user's wish is kept in the local flag, which
  // decides below whether to wait for the run and report its end.
  settings.SetNotifyFinish(false);

  std::u16string program;
  std::u16string where;
  if (!FindConsoleProgram(program, where)) {
    dialogs.Ask(
        u"The batch cannot be started because Quorri was not found.\n\n"
        u"The application first looked in the portable application folder:\n" +
            program +
            u"\n\nIt then searched the PATH environment for Quorri.\n\n"
            u"Please place Quorri in the portable folder or add its folder to PATH and "
            u"try again.",
        LQuestion::Ok, LMessageIcon::Warning);
    return;
  }

  // Without "Save settings XML" the settings go into a private temporary
  // file with a unique name, removed when the run has ended.
  std::u16string settingsPath;
  // Ownership is shared because the callback made below may run after this function has returned,
  // when the run is not waited for.
  auto temporary = std::make_shared<platform::PrivateTemporaryFile>();
  if (values.saveSettingsXML) {
    settingsPath = values.settingsPath;
    if (IsRelativePath(settingsPath)) {
      std::u16string trimmed = settingsPath;
      // Leading separators are dropped so that the rest can be joined to the batch folder:
      // "\/run.xml" becomes "run.xml". For a text of separators only, the search finds nothing and
      // the minimum limits the erase to the text's length.
      trimmed.erase(0, std::min(trimmed.find_first_not_of(u"\\/"), trimmed.size()));
      const std::u16string resolved =
          folder ? ResolveBatchRelativePath(trimmed, folder->path) : std::u16string();
      settingsPath = resolved.empty() ? trimmed : resolved;
    }
    if (!WriteBatchSettingsFile(settingsPath, settings)) return;
    // The file now belongs to the user. The empty pointer makes the later step skip the removal.
    temporary.reset();
  } else {
    // A Xerces document is freed by its release method, not by delete, hence the custom deleter.
    const std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)> document(
        settings.BuildDocument(), [](xercesc::DOMDocument* d) {
          if (d) d->release();
        });
    std::string xml;
    std::string error;
    // The steps depend on each other from left to right: no document means no serializing, and no
    // text means no file. A failure in one of them leads to the same message.
    if (!document || !SerializeDOMNodeToUTF8(document.get(), xml) ||
        !temporary->Create("quorri_tmp_settings_", ".xml", xml, &error)) {
      dialogs.Ask(FormatText(u"Error: Unable to write settings XML file to %s\n",
                             Utf8ToUtf16(platform::GetTempFolder())),
                  LQuestion::Ok, LMessageIcon::Error);
      return;
    }
    settingsPath = Utf8ToUtf16(temporary->Path());
  }

  wxBusyCursor wait;
  // The temporary file goes when the console program has ended, also when
  // this program has quit before it.
  std::vector<std::string> removeWhenEnded;
  std::function<void()> whenEnded;
  if (temporary) {
    removeWhenEnded = temporary->RemovalPaths();
    whenEnded = [temporary] { temporary->Remove(); };
  }
  // The call waits for the end of the run only if a notification was asked for. On false the user
  // has already seen the reason.
  if (!RunConsoleBatch(settingsPath, notify, program, whenEnded, removeWhenEnded)) return;
  if (notify)
    dialogs.Ask(
        FormatText(u"The batch run writing the log file %s has finished.", settings.GetLogPath()),
        LQuestion::Ok, LMessageIcon::Information);
  if (values.openLogFile) {
    const std::u16string log = settings.GetLogPath();
    // Without a notification the run may still be going on, so the log's folder is watched for a
    // change for up to 30 seconds. The windows stay painted during that time.
    if (!values.notifyUser) {
      const std::u16string logFolder = GetParentFolder(log);
      RunKeepingWindowsPainted([&] { WaitForFolderChange(logFolder, false, kLogFolderWaitMs); });
    }
    // A log that is not there by now is passed over without a message.
    if (PathExists(log)) {
      if (LQuorriDocument* document = host_.OpenDocument(log, nullptr, -1, kFormatUndetermined))
        document->Reload();
    }
  }
}

// The callback is handled on each way out: called here when the program is not found, after a
// waited run or after a failed start, and otherwise handed to the detached start. An empty
// programPath is looked up first.
bool LQuickBatchCommands::RunConsoleBatch(const std::u16string& settingsPath, bool wait,
                                          std::u16string programPath,
                                          std::function<void()> whenEnded,
                                          const std::vector<std::string>& removeWhenEnded) {
  LUserQuestions& dialogs = host_.Questions();
  if (programPath.empty()) {
    std::u16string where;
    if (!FindConsoleProgram(programPath, where)) {
      dialogs.Ask(
          u"The batch cannot be started because Quorri was not found.\n\n"
          u"The application first looked in the portable application folder and then "
          u"searched PATH.",
          LQuestion::Ok, LMessageIcon::Warning);
      if (whenEnded) whenEnded();
      return false;
    }
  }
  // An argument vector: a quote or blank in a path reaches the program as
  // part of its argument, and no shell sees it.
  const std::vector<std::string> argv{Utf16ToUtf8(programPath), Utf16ToUtf8(settingsPath)};
  bool started = false;
  int startError = 0;
  if (wait) {
    platform::ChildProcessResult result;
    // The worker writes the result through a reference. It is read only after the helper has
    // joined the thread, so no lock is needed.
    RunKeepingWindowsPainted([&] {
      platform::ChildProcessOptions options;
      options.maxOutputBytes = 0;  // the output is not looked at
      result = platform::RunChildProcess(argv, options);
    });
    // Started is all that counts here: a program that ran and ended with an error code still makes
    // this function return true.
    started = result.outcome != platform::ChildProcessOutcome::NotStarted;
    startError = result.startErrno;
    if (whenEnded) whenEnded();
  } else {
    // Files to remove need the second form of start, which is given their paths and not just the
    // callback.
    started = removeWhenEnded.empty()
                  ? platform::StartDetachedChildProcess(argv, &startError, whenEnded)
                  : platform::StartDetachedChildProcessRemovingFiles(argv, removeWhenEnded,
                                                                     &startError, whenEnded);
    if (!started && whenEnded) whenEnded();
  }
  if (!started) {
    dialogs.Ask(
        FormatText(u"Unable to execute: %s", u"\"" + programPath + u"\" \"" + settingsPath + u"\""),
        LQuestion::Ok, LMessageIcon::Error);
    dialogs.Ask(u"Unspecified error on running the batch!\n\nQuorri resolved to:\n" + programPath +
                    u"\n\nPlease check if this command-line tool can be run from the command "
                    u"line.",
                LQuestion::Ok, LMessageIcon::Warning);
    return false;
  }
  return true;
}

bool LQuickBatchCommands::FindConsoleProgram(std::u16string& programPath,
                                             std::u16string& whereFound) {
  return FindConsoleProgramIn(host_.ProgramFolder(), platform::GetEnvironmentText("PATH"),
                              programPath, whereFound);
}

// The error is shown here, so a caller needs only to stop on false.
bool LQuickBatchCommands::WriteBatchSettingsFile(const std::u16string& path,
                                                 const LBatchSettings& settings) {
  std::u16string error;
  if (settings.SaveToFile(path, error)) return true;
  host_.Questions().Ask(error, LQuestion::Ok, LMessageIcon::Error);
  return false;
}

// The row is the index of the kind in kParserKindOfRow: kind 7 selects row 4, "Schematron". Kind
// 10 matches no row, so the former selection stays.
void LQuickBatchCommands::SelectParserKind(wxChoice& list, int kind) {
  for (int row = 0; row < static_cast<int>(std::size(kParserKindOfRow)); ++row)
    if (kParserKindOfRow[row] == kind) list.SetSelection(row);
}

// wxChoice reports -1 without a selection. The range test turns that into kParserKindNone before
// the array is indexed; row 5 gives kind 8.
int LQuickBatchCommands::GetSelectedParserKind(wxChoice& list) {
  const int row = list.GetSelection();
  return row >= 0 && row < static_cast<int>(std::size(kParserKindOfRow)) ? kParserKindOfRow[row]
                                                                         : kParserKindNone;
}

// The unit is written even when no row is selected, and then holds kParserKindNone.
int LQuickBatchCommands::ApplySelectedParserKind(wxChoice& list, LValidationBatchUnit& unit) {
  const int kind = GetSelectedParserKind(list);
  unit.validatorKind = kind;
  return kind;
}

// Clearing first keeps a second call from doubling the rows, but it also drops the selection, so a
// kind has to be selected after filling. Rows are added in the order of kParserKindRowTexts, which
// must match kParserKindOfRow.
void LQuickBatchCommands::FillParserKindList(wxChoice& list) {
  list.Clear();
  for (const char16_t* text : kParserKindRowTexts)
    list.Append(wxString::FromUTF8(Utf16ToUtf8(text)));
}
