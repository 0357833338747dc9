#pragma once
// The window-free part of the quick batch dialog: the values its controls
// edit, the batch they describe, a batch settings file read back into them,
// the path histories and the dialog state kept in the registry store, the
// search for the console program and the decoding of its output.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/LBatchSettings.h"
#include "batch/LBatchUnit.h"

namespace platform {
class UserRegistry;
}

// The batch types of the dialog's list, in list order.
enum : int {
  kQuickBatchWellFormed = 0,
  kQuickBatchXMLValidation = 1,
  kQuickBatchXMLValidationSAX = 2,
  kQuickBatchSchematron = 3,
  kQuickBatchRelaxNG = 4,
  kQuickBatchJSONSyntax = 5,
  kQuickBatchJSONSchema = 6,
  kQuickBatchTypeCount = 7,
};

// The list texts of the batch types, the date formats and the output formats.
extern const char16_t* const kQuickBatchTypeNames[kQuickBatchTypeCount];
extern const char16_t* const kQuickBatchDateFormatNames[2];
extern const char16_t* const kQuickBatchLogFormatNames[3];

// True for the types that build a validation unit.
bool IsValidatingQuickBatchType(int type);

// What the dialog's controls hold.
struct LQuickBatchValues {
  std::u16string startFolder;
  int errorLimit = 0;
  std::u16string fileExtensions;
  bool useErrorLimit = false;
  std::u16string logPath;
  bool omitDetailedResults = false;
  bool omitTime = false;
  bool reportOnlyInvalid = false;
  bool skipSubfolders = false;
  bool useXInclude = false;
  std::u16string settingsPath;
  bool saveSettingsXML = false;
  bool openLogFile = false;
  bool transformOutput = false;
  std::u16string xslPath;
  std::u16string transformResultPath;
  bool schematronUseReferenced = false;
  std::u16string externalSchemaPath;
  bool cacheGrammars = true;
  bool notifyUser = false;
  bool useExternalSchema = false;
  int batchType = kQuickBatchXMLValidationSAX;  // -1: none selected
  int dateFormat = 0;
  int logFormat = 0;
};

// The unit of the values (null when no type is selected) and the settings'
// log document, options and task. The settings' unit list is not touched.
std::unique_ptr<LBatchUnit> BuildBatchFromValues(const LQuickBatchValues& values,
                                                 LBatchSettings& settings);

// Reads a batch settings file into `settings` and shows its first unit, its
// options, log document and transformation task in `values` (which keep
// what the file does not say); the settings are left without units and task
// and with `run_as_test` off. False, with nothing changed, when the file
// cannot be read as batch settings.
bool LoadBatchSettingsIntoValues(std::u16string_view path, LBatchSettings& settings,
                                 LQuickBatchValues& values);

// The settings with `unit` in their list, as the batch settings XML text that
// the file would hold; the list is empty again afterwards and `unit` is
// still the caller's. Empty when no document could be made.
std::string BatchSettingsXMLWithUnit(LBatchSettings& settings, std::unique_ptr<LBatchUnit>& unit);

// The preview's text: the XML, or the explanation why there is none.
std::u16string SettingsPreviewText(LBatchSettings& settings, std::unique_ptr<LBatchUnit>& unit);
// The note under the preview.
std::u16string SettingsPreviewNote(const LQuickBatchValues& values);

// Puts the trimmed path at the front of the history, dropping entries equal
// to it in any letter case and everything beyond the tenth; an empty path
// changes nothing.
void AddToPathHistory(std::vector<std::u16string>& history, std::u16string_view path);
inline constexpr std::size_t kPathHistoryLength = 10;

// A relative path of the dialog (the settings file, the log) made absolute:
// leading '\' then '/' dropped, and "../" + the rest resolved against the
// start folder, so that it lands beside the start folder (log.xml with
// /data/in gives /data/log.xml). Absolute paths come back unchanged; empty
// when there is no start folder to resolve against.
std::u16string ResolveBatchRelativePath(std::u16string_view path, std::u16string_view startFolder);

// The dialog's values and histories for the whole process, kept in the
// registry store under `keyPath` (values "Initialized", "Folder",
// "FolderHistory0" ...).
struct LQuickBatchDlgState {
  bool loaded = false;
  LQuickBatchValues values;
  std::vector<std::u16string> folderHistory;
  std::vector<std::u16string> logPathHistory;
  std::vector<std::u16string> settingsPathHistory;
  std::vector<std::u16string> externalSchemaHistory;

  // Reads the stored state once: false (and nothing read) when nothing was
  // stored yet ("Initialized" missing or 0).
  bool ReadFromStore(platform::UserRegistry& store, std::u16string_view keyPath);
  // Writes "Initialized" 1, every value and the four histories.
  void WriteToStore(platform::UserRegistry& store, std::u16string_view keyPath) const;
};

// The process-wide state of the dialog.
LQuickBatchDlgState& QuickBatchDialogState();

// The console program's file name.
inline constexpr char16_t kConsoleProgramName[] = u"Quorri";

// Looks for the console program as a file that may be run: first in the
// program folder ("portable application folder", which is also where an
// installed tree puts it), then, when the program folder lies in a build
// folder (one that holds CMakeCache.txt), in that folder's console/ ("build
// folder"), then in each folder of the search path `pathVariable` split at
// ':' (blanks, tabs and quotes around a piece dropped; "PATH environment").
// Folders of that name are passed over.
// False when not found; `programPath` then holds the program folder's
// candidate.
bool FindConsoleProgramIn(std::u16string_view programFolder,
                          const std::optional<std::string>& pathVariable,
                          std::u16string& programPath, std::u16string& whereFound);

// Decodes the console program's output as UTF-8 block by block: a sequence
// cut at the end of a block is kept for the next one; bytes that are no
// UTF-8 become U+FFFD.
class LConsoleOutputDecoder {
public:
  std::u16string Decode(std::string_view block);
  // What is left at the end of the output (a cut sequence as U+FFFD).
  std::u16string Finish();

private:
  std::string pending_;
};

// Where the test run's worker reports: pieces of output text as they come,
// then the end with the program's exit code (1 when it could not be run).
class LConsoleBatchReceiver {
public:
  virtual ~LConsoleBatchReceiver() = default;
  virtual void OnConsoleOutput(std::u16string text) = 0;
  virtual void OnConsoleFinished(int exitCode) = 0;
};

// The test run's worker: runs the console program with `arguments` (stdin
// /dev/null, standard output and error into one pipe, never a shell), hands
// each decoded piece of output to `receiver` as it arrives and ends with the
// exit code. `stop` (may be null) ends the program early.
void RunConsoleBatchThread(const std::vector<std::u16string>& arguments,
                           LConsoleBatchReceiver& receiver, const std::atomic<bool>* stop);
