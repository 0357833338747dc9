// The File Explorer's commands for JSON files of any size: "Generate JSON
// Schema from (multiple) large input" and "Run JSON Schema streaming
// validator...". Both read the selected files in streaming parses, the
// generation on this thread, the validation on a worker that this thread
// waits for; the running dialog tells of the progress, its "Cancel" answers,
// and the other windows are disabled meanwhile, so that no command meets the
// half-done work.

#include <wx/utils.h>

#include <memory>
#include <utility>

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/LargeDataRules.h"
#include "app/NewDocuments.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "foundation/LValidateResults.h"
#include "frame/CMainFrame.h"
#include "frame/UIRoutines.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONValidation.h"

namespace {

// The running dialog of one command: its text, its "Cancel", and the
// windows it keeps painted.
class LLargeDataDialogProgress : public LLargeDataProgress {
public:
  // `stopText` is shown once the user has pressed "Cancel" (none: the text
  // stays as it is).
  LLargeDataDialogProgress(CMainFrame* frame, const std::u16string& text,
                           std::u16string stopText = {})
      : frame_(frame), stopText_(std::move(stopText)) {
    dialog_ = new LCancelTaskDlg(frame);
    dialog_->SetMessage(text);
    dialog_->ShowCancelButton(true);
    dialog_->CentreOnParent();
    dialog_->Show();
    // Everything but the dialog takes no input while the files are read.
    work_ = std::make_unique<LPumpingWork>(dialog_);
    work_->Pump();
  }
  ~LLargeDataDialogProgress() override {
    work_.reset();
    dialog_->Destroy();
  }
  void SetText(const std::u16string& text) {
    dialog_->SetMessage(text);
    shown_.clear();
    dialog_->ClearCancelled();
  }
  bool OnProgress(const std::u16string& file, const std::u16string& text) override {
    if (!dialog_->IsCancelled()) {
      std::u16string message = u"Processing: " + file + u"\n" + text;
      if (message != shown_) {
        dialog_->SetMessage(message);
        shown_ = std::move(message);
      }
      work_->Pump();
      if (!dialog_->IsCancelled()) return false;
    }
    // "Cancel" was pressed: said once, while the work winds down.
    if (!stopText_.empty() && !stopShown_) {
      stopShown_ = true;
      dialog_->SetMessage(stopText_);
      work_->Pump();
    }
    return true;
  }

private:
  CMainFrame* frame_;
  std::u16string stopText_;
  bool stopShown_ = false;
  std::u16string shown_;  // the message of the last progress
  LCancelTaskDlg* dialog_ = nullptr;
  std::unique_ptr<LPumpingWork> work_;
};

}  // namespace

void QuorriAppApp::GenerateSchemaFromLargeInput() {
  if (!ExplorerHasFocus() || mainFrame_ == nullptr) return;
  // Paths, not records: the progress pumps messages, and a folder update
  // may replace the records meanwhile.
  const std::vector<std::u16string> paths = ExplorerSelectedPaths(true);
  if (paths.empty()) return;
  std::unique_ptr<LJSONSchemaNode> root;
  {
    wxBusyCursor wait;
    LLargeDataDialogProgress progress(
        mainFrame_, u"Generating JSON Schema ...",
        u"Terminating JSON Schema generation...\nPartial schema will be provided.");
    root = GenerateSchemaFromLargeFiles(paths, progress);
  }
  if (!root || root->GetChildCount() != 1) return;
  LQuorriDocument* document =
      NewDocumentWithText(LargeDataSchemaDocumentName(paths.front()),
                          GeneratedSchemaText(*root, GetIndentString()), kFormatJSON, kViewNone);
  if (document == nullptr || document->GetActiveView() == nullptr) return;
  LDocumentAssociations associations = document->Associations();
  associations.isJSONSchema = true;
  document->SetAssociations(associations);
  UpdateQuickAssocPane();
  document->GetActiveView()->GoToPosition(2, 2, 0, 0);
  document->UpdateSchemaAssociation();
}

void QuorriAppApp::RunStreamingValidationOfSelection() {
  if (!ExplorerHasFocus() || mainFrame_ == nullptr) return;
  std::u16string schemaPath;
  if (!documentHost_->Dialogs().AskOpenPath(
          schemaPath, u"Select JSON Schema file for validation",
          {{u"JSON files (*.json)", u"*.json"}, {u"All files (*.*)", u"*.*"}}))
    return;
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromLocation(schemaPath, documentLoader_.get(), setup.sets, error);
  if (!setup.schema) return;
  setup.loader = documentLoader_.get();
  const std::vector<std::u16string> paths = ExplorerSelectedPaths(true);
  std::vector<std::shared_ptr<const LValidateResults>> collected;
  {
    wxBusyCursor wait;
    LLargeDataDialogProgress progress(mainFrame_, u"Validating JSON data...");
    for (const std::u16string& path : paths) {
      progress.SetText(u"Validating JSON data...");
      collected.push_back(ValidateLargeDataFileOnWorker(path, setup, progress));
    }
  }
  documentHost_->Dialogs().ShowResultsReport(std::move(collected),
                                             u"JSON streaming validation results", this);
}

void QuorriAppApp::AddLargeDataCommands() {
  // With the focus in the explorer its selection decides (the shared
  // states); in the document context both are disabled.
  auto disabled = [](LCommandState& state) { state.Enabled = false; };
  commands_.Add(
      kCmdGenerateSchemaFromLargeInput, [this] { GenerateSchemaFromLargeInput(); }, disabled);
  commands_.Add(
      kCmdRunStreamingValidator, [this] { RunStreamingValidationOfSelection(); }, disabled);
}
