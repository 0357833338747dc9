#pragma once
// Batches in the windowed program, run through the console program:
// "Configure and run batch task..." over the File Explorer's selection, the
// run of the quick batch dialog's batch, the search for the console program
// and the services the dialog asks for. The application owns one; it reaches
// the application only through LQuickBatchCommandsHost.

#include <functional>
#include <string>
#include <vector>

#include "app/quickbatch/LQuickBatchHostInterface.h"

class LQuickBatchCommandsHost;
class QuorriQuickBatchDlg;

class LQuickBatchCommands : public LQuickBatchHostInterface {
public:
  explicit LQuickBatchCommands(LQuickBatchCommandsHost& host) : host_(host) {}

  // Registers "Configure and run batch task...".
  void Add();

  // The quick batch dialog over the explorer's selection, then the batch it
  // describes.
  void OnConfigureAndRunBatch();
  // Writes the closed dialog's batch (to its own settings file or a private
  // temporary one) and runs it through the console program.
  void RunQuickBatch(QuorriQuickBatchDlg& dialog);
  // Starts the console program on the settings file (searched for when
  // `programPath` is empty); with `wait` returns when it ended, keeping the
  // windows painted. `whenEnded` runs after the program ended (on a worker
  // thread when not waited for); the paths of `removeWhenEnded` are removed
  // when an unwaited run has ended, also after this program has quit. False,
  // with a message, when it could not be started.
  bool RunConsoleBatch(const std::u16string& settingsPath, bool wait, std::u16string programPath,
                       std::function<void()> whenEnded = {},
                       const std::vector<std::string>& removeWhenEnded = {});
  // The registry key of the quick batch dialog's kept state.
  std::u16string QuickBatchStateKey() const;

  // LQuickBatchHostInterface
  bool FindConsoleProgram(std::u16string& programPath, std::u16string& whereFound) override;
  bool WriteBatchSettingsFile(const std::u16string& path, const LBatchSettings& settings) override;
  void SelectParserKind(wxChoice& list, int kind) override;
  int ApplySelectedParserKind(wxChoice& list, LValidationBatchUnit& unit) override;
  int GetSelectedParserKind(wxChoice& list) override;
  void FillParserKindList(wxChoice& list) override;

private:
  LQuickBatchCommandsHost& host_;
};
