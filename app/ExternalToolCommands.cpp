// External tools and the certificate list: both lists kept in the registry
// store, the "Run with Tool..." submenus and commands, and running a tool on
// the File Explorer's selection.

#include <wx/menu.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/ExternalToolRules.h"
#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "platform/ChildProcess.h"
#include "platform/UserRegistry.h"
#include "tasks/LTaskElementXSLTransformation.h"

namespace {

std::vector<std::string> Utf8Arguments(const std::vector<std::u16string>& arguments) {
  std::vector<std::string> args;
  args.reserve(arguments.size());
  for (const std::u16string& argument : arguments) args.push_back(Utf16ToUtf8(argument));
  return args;
}

// The command line as the messages show it: arguments with blanks quoted.
std::u16string ShownCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line += u' ';
    const bool quote = argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
    line += quote ? u'"' + argument + u'"' : argument;
  }
  return line;
}

}  // namespace

void QuorriAppApp::LoadToolsAndCertificates() {
  platform::UserRegistry& registry = platform::UserRegistry::ForCurrentUser();
  tools_.RemoveAll();
  if (auto key = platform::RegistryKey::Open(registry, kToolsRegistryKey))
    tools_.LoadFromRegistry(*key);
  certificates_.clear();
  if (auto key = platform::RegistryKey::Open(registry, kCertificatesRegistryKey))
    certificates_.Load(*key);
  toolListsLoaded_ = true;
}

void QuorriAppApp::SaveToolsAndCertificates() {
  if (!toolListsLoaded_) return;
  platform::UserRegistry& registry = platform::UserRegistry::ForCurrentUser();
  // A key that cannot be created is skipped, as a settings file that cannot
  // be written is: shut-down goes on.
  if (auto key = platform::RegistryKey::Create(registry, kToolsRegistryKey))
    tools_.SaveToRegistry(*key);
  if (auto key = platform::RegistryKey::Create(registry, kCertificatesRegistryKey))
    certificates_.Save(*key);
}

void QuorriAppApp::AddToolCommands() {
  // The items need a selection to work on, and one tool runs at a time.
  auto state = [this](LCommandState& s) {
    s.Enabled = !toolRunning_ && !ExplorerSelectedPaths(false).empty();
  };
  for (int id = kCmdFirstTool; id <= kCmdLastTool; ++id) {
    commands_.Add(
        id,
        [this, id] {
          if (const CTool* tool = ToolOfMenuCommand(tools_, id)) {
            const CTool copy = *tool;  // the list may change while the tool runs
            RunExternalTool(copy);
          }
        },
        state);
  }
  for (int id = kCmdFirstExplorerToolButton; id <= kCmdLastExplorerToolButton; ++id) {
    commands_.Add(
        id,
        [this, id] {
          if (const CTool* tool = ToolOfButtonCommand(tools_, id)) {
            const CTool copy = *tool;
            RunExternalTool(copy);
          }
        },
        state);
  }
}

void QuorriAppApp::FillRunWithToolMenu(wxMenu& menu) {
  // The menu may have been filled before: everything in it is replaced.
  while (menu.GetMenuItemCount() > 0) menu.Destroy(menu.FindItemByPosition(0));
  for (const LToolMenuEntry& entry : ToolMenuEntries(tools_))
    menu.Append(ToToolkitId(entry.id), wxString::FromUTF8(Utf16ToUtf8(entry.title)));
}

bool QuorriAppApp::RunToolProgramAndWait(const std::vector<std::u16string>& arguments,
                                         std::string& output, bool& stopped) {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  platform::ChildProcessResult result;
  const std::vector<std::string> args = Utf8Arguments(arguments);
  // The program runs on a worker; this thread keeps the windows painted and
  // the running dialog's "Cancel" answering, so that a tool that never ends
  // cannot freeze the program.
  std::thread worker([&] {
    platform::ChildProcessOptions options;
    options.stop = &stop;
    result = platform::RunChildProcess(args, options);
    done = true;
  });
  LCancelTaskDlg* dialog = new LCancelTaskDlg(mainFrame_);
  dialog->SetMessage(u"Running " + ShownCommandLine(arguments) + u" ...");
  // A quick tool ends before the dialog would only flash up.
  const auto shownAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  {
    // Only the running dialog takes input while the tool runs.
    LPumpingWork work(dialog);
    while (!done) {
      if (!dialog->IsShown() && std::chrono::steady_clock::now() >= shownAt) {
        dialog->CentreOnParent();
        dialog->Show();
      }
      work.Pump();
      if (dialog->IsCancelled()) stop = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  worker.join();
  dialog->Destroy();
  stopped = result.outcome == platform::ChildProcessOutcome::Stopped;
  if (result.outcome == platform::ChildProcessOutcome::NotStarted) {
    DocumentHost().Dialogs().Ask(FormatText(u"Unable to execute: %s", ShownCommandLine(arguments)),
                                 LQuestion::Ok, LMessageIcon::Error);
    return false;
  }
  output += result.output;
  return !stopped;
}

void QuorriAppApp::RunExternalTool(const CTool& tool) {
  if (toolRunning_) return;
  // A copy of the selection: the explorer list's lock is released before
  // anything runs, so its workers never wait for the tool.
  const std::vector<std::u16string> selection = ExplorerSelectedPaths(false);
  if (selection.empty()) return;
  toolRunning_ = true;
  LUserDialogs& dialogs = DocumentHost().Dialogs();
  if (tool.Type == kToolRunsProgram) {
    std::string output;
    for (const std::vector<std::u16string>& run : ToolProgramRuns(tool, selection)) {
      if (!tool.ShowOutput) {
        int error = 0;
        if (!platform::StartDetachedChildProcess(Utf8Arguments(run), &error))
          dialogs.Ask(FormatText(u"Unable to execute: %s", ShownCommandLine(run)), LQuestion::Ok,
                      LMessageIcon::Error);
        continue;
      }
      bool stopped = false;
      RunToolProgramAndWait(run, output, stopped);
      if (stopped) break;  // the user stopped the tool: the rest stays undone
    }
    if (tool.ShowOutput && !output.empty())
      dialogs.ShowTextOutput(u"Output of " + tool.Command, Utf8ToUtf16(output), editorFont_);
  } else if (tool.Type == kToolAppliesStylesheet) {
    for (const LToolTransformation& step : ToolTransformations(tool, selection)) {
      LTaskElementXSLTransformation task;
      task.SetXSLEngine(xslEngine_.get());
      task.stylesheetPath = tool.XSL;
      task.inputPath = step.input;
      task.outputPath = step.output;
      if (task.Run()) {
        OpenWithAssociatedProgram(task.outputPath);
      } else {
        dialogs.Ask(FormatText(u"Error on transforming: %s\n\n%s", step.input, task.GetMessage()),
                    LQuestion::Ok, LMessageIcon::Error);
      }
    }
  }
  toolRunning_ = false;
}

void QuorriAppApp::RebuildExplorerToolButtons() {
  if (LQuorriFileExplorerParentWnd* explorer = FileExplorer()) explorer->CreateToolButtons(tools_);
}
