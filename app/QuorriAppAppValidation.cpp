// The application object's validation services and commands: the checks of
// the active document (F10, F11), the Results pane's filling from the active
// document and the way from a double-clicked finding back into the text.
#include <wx/utils.h>

#include <ctime>

#include "app/AppDocumentLoader.h"
#include "app/AppValidationServices.h"
#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/ProfilerFigures.h"
#include "app/QuorriAppApp.h"
#include "app/SchemaFileLists.h"
#include "app/ValidationCommands.h"
#include "app/ValidationFixApply.h"
#include "app/XMLFileValidation.h"
#include "app/schematools/AppSchemaDebugger.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriReportsParentWnd.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LReportCtrlValidatorOutput.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"
#include "jsonschema/validator/ValidationFixPatch.h"

namespace {

// The main frame's status bar and its Reports pane, which shares the sets.
class LFrameValidationDisplay : public LXMLFileValidationDisplay {
public:
  // The frame is borrowed and may be null. Each method tests it, so a check run without a main
  // frame simply shows nothing here.
  explicit LFrameValidationDisplay(CMainFrame* frame) : frame_(frame) {}
  void ShowStatusText(const std::u16string& text) override {
    if (frame_) frame_->SetStatusText16(text);
  }
  void ShowIdleStatusText() override {
    if (frame_) frame_->ShowIdleStatusText();
  }
  // A null set, a missing frame or a frame without a Reports pane drops the report silently.
  // Otherwise the pane takes over this shared reference, and the set itself is not copied.
  void AddReport(std::shared_ptr<const LValidateResults> results) override {
    if (results && frame_)
      if (LQuorriReportsParentWnd* reports = frame_->Reports())
        reports->AddReport(std::move(results));
  }

private:
  CMainFrame* frame_;
};

// Passes what the validation services want shown on to the application object. It keeps no frame
// pointer but asks for the frame on each call, so a call made while there is none does nothing.
class LAppValidationPanes : public LValidationPanes {
public:
  explicit LAppValidationPanes(QuorriAppApp& app) : app_(app) {}
  void AddToReportsPane(std::shared_ptr<const LValidateResults> results) override {
    app_.AddToReportsPane(std::move(results));
  }
  void RefreshResultsPane(bool goToFirst) override { app_.UpdateResultsPane(goToFirst); }
  void SetResultsPaneCaption(std::u16string_view caption) override {
    if (CMainFrame* frame = app_.MainFrame())
      if (LQuorriResultsPane* pane = frame->ResultsPane())
        pane->SetCaption(std::u16string(caption));
  }
  // The root schema's file dialog of the Quick Associations, for the active
  // document (the one the check runs on).
  void SelectJSONSchema(LQuorriDocument&) override { app_.OnSelectJSONSchema(); }
  void ShowStatusText(std::u16string_view text) override {
    if (CMainFrame* frame = app_.MainFrame()) frame->SetStatusText16(std::u16string(text));
  }
  void ShowIdleStatusText() override {
    if (CMainFrame* frame = app_.MainFrame()) frame->ShowIdleStatusText();
  }
  void ApplyProfilerFigures(LQuorriDocument& document,
                            const std::vector<LProfilerEntry>& entries) override {
    // The leading :: is needed: inside this class the plain name would find this method and not
    // the free function. The figures go to the editor window, so both it and the frame must exist.
    if (app_.MainFrame() && app_.EditorWindow())
      ::ApplyProfilerFigures(*app_.EditorWindow(), document, entries);
  }

private:
  QuorriAppApp& app_;
};

}  // namespace

// What the editor window does with the rows of the Results pane: a double
// click takes the caret to the finding in the active document.
class LEditorResultsReceiver : public LReportCtrlValidatorWndParentInterface {
public:
  explicit LEditorResultsReceiver(QuorriAppApp& app) : app_(app) {}
  void OnFilesSelectionChanged() override {}
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {}
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool&) override {}
  // Acts only on the action column, in two cases: a row without a finding starts the export of
  // signature diagnostics, and a finding that carries a patch starts its fix. Any other click
  // leaves `notHandled` as the caller set it.
  void ApplyValidationFix(int, int column, const LValidateResult* finding,
                          bool& notHandled) override {
    // No finding: the export button of a verification's summary row.
    if (!finding && column == kResultsColumnAction) {
      notHandled = false;
      app_.CallAfter([app = &app_] { app->OnReportCommand(kCmdExportSignatureDiagnostics); });
      return;
    }
    // Casting a null finding gives null, so a row without a finding that was clicked in another
    // column also ends at the test below.
    const auto* patch = dynamic_cast<const LValidateResultPatch*>(finding);
    LQuorriDocument* document = app_.ActiveValidationDocument();
    if (column != kResultsColumnAction || !patch || !document) return;
    // The queued call gets its own copies of the fix and run number, and the document's serial in
    // place of a pointer. The user may switch or close the document before the call runs, and the
    // serial lets QuorriAppApp::ApplyValidationFix notice that.
    notHandled = false;
    // The finding is lent for this call and the pane is rebuilt by the
    // check that follows the fix: the fix runs once the click is handled.
    app_.CallAfter([app = &app_, fix = patch->fix, run = patch->runNumber,
                    serial = document->Serial()] { app->ApplyValidationFix(fix, run, serial); });
  }
  // Rows without a finding are ignored, as is the click when no document is active. The focus
  // moves to the text only if GoToFinding reports success; otherwise it stays where it is.
  void OpenResultLocation(LReportCtrlValidatorWnd& window, int item) override {
    LQuorriDocument* document = app_.ActiveValidationDocument();
    const LValidateResultRef finding = window.FindingOfRow(item);
    if (!document || !finding) return;
    if (document->GoToFinding(*finding))
      if (LQuorriView* view = document->GetActiveView()) view->SetFocus();
  }
  void OnResultsCleared() override {}
  void OnResultsCommand(int command) override { app_.OnReportCommand(command); }

private:
  QuorriAppApp& app_;
};

// The stores, the panes and the loader are set up before Start, which is handed the loader as a
// plain pointer while documentLoader_ keeps ownership. The panes and the results receiver hold a
// reference to this object, so they must not be used after it is gone.
void QuorriAppApp::StartValidationServices() {
  validation_->SetApplicationStores(&options_, &fileExtensions_);
  validation_->SetPanes(std::make_unique<LAppValidationPanes>(*this));
  resultsReceiver_ = std::make_unique<LEditorResultsReceiver>(*this);
  documentLoader_ = std::make_unique<LAppDocumentLoader>(*this, messageTarget_, &loaderStop_);
  validation_->Start(options_, settingsFolder_, documentLoader_.get());
}

// The panes are taken away before Stop, so the services have no way to reach the application's
// panes while they shut down.
void QuorriAppApp::StopValidationServices() {
  validation_->SetPanes(nullptr);
  validation_->Stop();
}

// Returns null when the services have no document validator. The display lives on the stack, so it
// is valid only during the call to ValidateXMLFileWith.
std::shared_ptr<const LValidateResults> QuorriAppApp::ValidateXMLFile(
    const LValidateRequest& request) {
  LXercesValidator* validator = validation_->DocumentValidator();
  if (!validator) return nullptr;
  LFrameValidationDisplay display(mainFrame_);
  return ValidateXMLFileWith(*validator, request, display,
                             static_cast<std::int64_t>(std::time(nullptr)));
}

LQuorriDocument* QuorriAppApp::ActiveValidationDocument() const {
  return ActiveEditorDocument();
}

// The focus decides the source: the Reports pane empties the results, the Explorer shows those of
// its selection, and otherwise the active document supplies them. `goToFirst` counts only in that
// last case.
void QuorriAppApp::UpdateResultsPane(bool goToFirst) {
  LQuorriResultsPane* pane = mainFrame_ ? mainFrame_->ResultsPane() : nullptr;
  if (!pane) return;
  pane->SetCaption(u"Results");
  if (ReportsHaveFocus()) {
    pane->ClearResults();
    return;
  }
  if (ExplorerHasFocus()) {
    ShowExplorerSelectionResults(*pane);
    return;
  }
  // With another kind of tab in front the rows stay as they are and only the caption has been
  // reset. An editor tab without a document clears them instead.
  if (!mainFrame_->IsEditorTabActive()) return;
  LQuorriDocument* document = ActiveEditorDocument();
  if (!document) {
    pane->ClearResults();
    return;
  }
  // A limit of 0 means no debugger filter. With a limit of 12, for example, the filter is on and
  // only findings up to step 12 are listed.
  const std::uint64_t stepLimit = debugger_ ? debugger_->ResultsStepLimit(*document) : 0;
  ShowFilteredValidationResults(*document, stepLimit != 0, stepLimit);
  if (goToFirst) document->GoToValidationResult(0);
}

// Fills the pane either with the part of the last check that a debugging run has reached or with
// the whole last check plus its suggested fixes. Both ways pass the same row limit and the same
// receiver, which resultsReceiver_ goes on owning.
void QuorriAppApp::ShowFilteredValidationResults(LQuorriDocument& document, bool debuggerFilter,
                                                 std::uint64_t stepLimit) {
  LQuorriResultsPane* pane = mainFrame_ ? mainFrame_->ResultsPane() : nullptr;
  if (!pane) return;
  const int limit = static_cast<int>(options_.MaxCountDisplayResults);
  // A debugging run without check results falls through to the general case below. There
  // `debuggerFilter` still keeps the fix suggestions out, and the pane is given a null set.
  if (debuggerFilter && stepLimit != 0 && document.lastCheckResults) {
    // A debugging run shows what its steps up to the chosen one found.
    std::shared_ptr<const LValidateResults> shown =
        FindingsUpToValidationStep(document.lastCheckResults, stepLimit);
    if (shown->GetCount() == 0) {
      pane->ClearResults();
      return;
    }
    pane->ShowResults(std::move(shown), nullptr, limit, resultsReceiver_.get());
    return;
  }
  // The document's sets are shared with the pane, not copied.
  std::shared_ptr<const LValidateResults> fixes;
  // An empty set of suggestions is passed as null, just like a missing one.
  if (!debuggerFilter && document.fixSuggestions && document.fixSuggestions->GetCount() > 0)
    fixes = document.fixSuggestions;
  pane->ShowResults(document.lastCheckResults, std::move(fixes), limit, resultsReceiver_.get());
}

// False checks only that the text is well-formed, true validates it as well. The pane is refreshed
// even without a document, but the jump to the first finding needs one.
void QuorriAppApp::ValidateJSONCommand(bool validate) {
  LQuorriDocument* document = ActiveEditorDocument();
  if (document) RunDocumentCheck(*document, validate, validation_->XMLCatalog());
  UpdateResultsPane(document != nullptr);
}

void QuorriAppApp::OnValidateWithSchema() {
  LQuorriDocument* document = ActiveEditorDocument();
  // Everything below uses the document without another null test, so this check has to be false
  // for a null document.
  if (!IsValidateWithSchemaEnabled(document)) return;
  std::u16string schemaPath;
  // The dialog works on a copy of the history, so cancelling it leaves the options untouched.
  std::vector<std::u16string> history = options_.ValidateWithSchemaHistory;
  if (!documentHost_->Dialogs().ChooseValidationSchema(schemaPath, history)) return;
  KeepValidationSchemaInHistory(schemaPath, history);
  options_.ValidateWithSchemaHistory = history;
  options_.SaveJSON();
  // An empty path is handed on as an empty URL and not turned into a file URL.
  const std::u16string schemaURL = schemaPath.empty() ? schemaPath : FileURLOfPath(schemaPath);
  document->ValidateXMLDocumentWithSchema(validation_->XMLCatalog(), &schemaURL);
  UpdateResultsPane(true);
}

// Runs from the event queue, after the click that asked for it. If another document has become
// active by then, the serials differ and the fix is dropped without a message.
void QuorriAppApp::ApplyValidationFix(const LValidationFixOperation& fix, std::int64_t runNumber,
                                      std::uint64_t documentSerial) {
  LQuorriDocument* document = ActiveEditorDocument();
  if (!document || document->Serial() != documentSerial) return;
  // A fix belongs to the text its run has checked. Once the content version has moved on, the user
  // gets a warning and the text is left alone.
  if (!IsFixForContentVersion(runNumber, document->ContentVersion())) {
    documentHost_->Ask(kFixFromOlderRunMessage, LQuestion::Ok, LMessageIcon::Warning);
    return;
  }
  std::u16string text;
  document->GetText(text);
  const LFixApplication result = ApplyValidationFixToText(text, fix, GetIndentString());
  // Text that cannot be parsed ends here, before the caret moves. A fix that parses but cannot be
  // applied also shows its message, yet still takes the caret to the place concerned.
  if (!result.parsed) {
    documentHost_->Ask(result.message, LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  LQuorriView* view = document->GetActiveView();
  if (result.applied) {
    // The whole change is one step of the view's undo history.
    if (view) view->BeginUndoAction();
    document->SetText(result.text, false, false);
    if (view) view->EndUndoAction();
  } else {
    documentHost_->Ask(result.message, LQuestion::Ok, LMessageIcon::Error);
  }
  // The jump comes after SetText, so the pointer is looked up in the changed text.
  document->GoToJSONPointer(fix.instancePointer);
  if (view) view->SetFocus();
  // The changed text is checked again, so that the pane lists what is left.
  if (result.applied) ValidateJSONCommand(true);
}

// Pairs each command with a function that sets whether it is enabled. Both ask for the active
// document when they are called, so the commands follow a change of document without being
// registered again.
void QuorriAppApp::AddValidationCommands() {
  commands_.Add(
      kCmdCheckJSONWellFormed, [this] { ValidateJSONCommand(false); },
      [this](LCommandState& state) {
        state.Enabled = IsCheckWellFormedEnabled(ActiveEditorDocument());
      });
  commands_.Add(
      kCmdValidateJSON, [this] { ValidateJSONCommand(true); },
      [this](LCommandState& state) { state.Enabled = IsValidateEnabled(ActiveEditorDocument()); });
  commands_.Add(
      kCmdValidateWithSchema, [this] { OnValidateWithSchema(); },
      [this](LCommandState& state) {
        state.Enabled = IsValidateWithSchemaEnabled(ActiveEditorDocument());
      });
  commands_.Add(
      kCmdReloadEntryHelpers,
      [this] {
        if (LQuorriDocument* document = ActiveEditorDocument()) {
          wxBusyCursor wait;
          document->UpdateSchemaAssociation();
        }
      },
      [this](LCommandState& state) { state.Enabled = ActiveEditorDocument() != nullptr; });
}
