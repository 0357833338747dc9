// The folder checks of the File Explorer: "Find invalid XML..." validates,
// and "Check for well-formed XML..." checks, the XML files of the folder
// selected in the explorer, with the file at hand in the status bar and a
// running dialog whose "Cancel" stops the walk; what they found is shown in
// the report dialog and, when asked, added to the Reports tab.

#include <wx/utils.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/explorer/ExplorerCommands.h"
#include "app/explorer/ExplorerCommandsHost.h"
#include "app/explorer/LFindInvalidDlg.h"
#include "batch/LFindInvalidBatchRun.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/UIRoutines.h"

namespace {

// The windowed program's run: before each file the status bar names it, the
// waiting messages run with every window but the running dialog disabled
// (its "Cancel" among them), and a cancel stops the walk.
class LFindInvalidBatchRunApp : public LFindInvalidBatchRun {
public:
  LFindInvalidBatchRunApp(LXMLCatalog* catalog, std::int32_t findingsLimit, CMainFrame& frame,
                          LCancelTaskDlg& running, LFileWalkerFolder& walker)
      : LFindInvalidBatchRun(catalog, findingsLimit),
        frame_(frame),
        running_(running),
        walker_(walker),
        work_(&running) {}

  void OnProgress(const std::u16string& path, const LXMLInfo& /*info*/) override {
    frame_.SetStatusText16(
        FormatText(wellFormedMode ? u"Well-formed checking: %s" : u"Validating: %s", path));
    work_.Pump(true);
    if (running_.IsCancelled()) walker_.Stop();
  }

private:
  CMainFrame& frame_;
  LCancelTaskDlg& running_;
  LFileWalkerFolder& walker_;
  LPumpingWork work_;
};

}  // namespace

std::u16string LExplorerCommands::SelectedFolder() const {
  const std::vector<std::u16string> selected = SelectedPaths(false);
  if (selected.empty()) return {};
  // The ".." row stands for going up, not for a folder to check.
  const std::filesystem::path path(Utf16ToUtf8(selected.front()));
  std::error_code error;
  if (path.filename() == ".." || !std::filesystem::is_directory(path, error)) return {};
  return selected.front();
}

void LExplorerCommands::FindInvalidXML(bool wellFormedMode) {
  const std::u16string folder = SelectedFolder();
  CMainFrame* frame = host_.MainFrame();
  if (folder.empty() || !frame) return;
  LAppOptions& options = host_.Options();
  LFindInvalidChoice choice;
  choice.extensions = options.FindInvalidExtensions;
  choice.searchSubfolders = options.FindInvalidSearchSubfolders;
  choice.reportNoSchemaReference = options.FindInvalidReportNoSchemaRef;
  {
    LFindInvalidDlg dialog(frame, true, wellFormedMode, choice);
    if (!host_.RunCommandDialog(dialog)) return;
    choice = dialog.Choice();
  }
  options.FindInvalidExtensions = choice.extensions;
  options.FindInvalidSearchSubfolders = choice.searchSubfolders;

  LFileWalkerFolder walker;
  walker.SetFolder(folder.c_str());
  walker.SetIncludeSubfolders(choice.searchSubfolders);
  std::vector<std::shared_ptr<const LValidateResults>> found;
  int checked = 0;
  {
    // Made for this run and destroyed after it, as the other long commands do.
    LCancelTaskDlg* running = new LCancelTaskDlg(frame);
    running->SetMessage(wellFormedMode ? u"Checking for well-formed XML in progress..."
                                       : u"Find invalid XML in progress...");
    running->ClearCancelled();
    running->ShowCancelButton(true);
    running->CentreOnParent();
    running->Show();
    LFindInvalidBatchRunApp run(host_.XMLCatalog(),
                                static_cast<std::int32_t>(options.MaxCountParserResults), *frame,
                                *running, walker);
    run.wellFormedMode = wellFormedMode;
    ParseFileExtensionList(choice.extensions, run.extensions);
    walker.SetCallBack(&run);
    {
      wxBusyCursor wait;
      walker.Walk();
    }
    running->Destroy();
    checked = walker.GetFileCount();
    // Each set is complete: frozen from here on and shared with the panes.
    for (std::unique_ptr<LValidateResults>& results : run.results)
      if (results) found.push_back(std::move(results));
    run.results.clear();
  }
  if (found.empty()) {
    frame->ShowIdleStatusText();
    const char16_t* text =
        checked == 0 ? (wellFormedMode ? u"No files found for well-formed check."
                                       : u"No files found to validate.")
                     : (wellFormedMode ? u"All files are well-formed." : u"All files are valid.");
    host_.DocumentHost().Ask(text, LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  frame->SetStatusText16(u"Displaying results...");
  {
    QuorriMirrowaxReportDlg dialog(
        found, frame, wellFormedMode ? u"Checking for well-formed XML" : u"Find invalid XML",
        host_.ReportDialogHost());
    dialog.SetMultiFileMode(true);
    dialog.ShowModal();
  }
  if (choice.fillReports)
    for (const auto& results : found) AddToReportsPane(results);
  if (CMainFrame* shown = host_.MainFrame()) shown->ShowIdleStatusText();
}
