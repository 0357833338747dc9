// The application's side of the File Explorer and the Reports pane: what
// their command object asks of the application, the names that hand over to
// it, and the start-up validation run of the switch "v", which shows its
// findings in the report dialog without a main frame.
#include <ctime>

#include "app/AppValidationServices.h"
#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/explorer/ExplorerCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "foundation/PathUtils.h"
#include "frame/CMainFrame.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "xml/validators/LXercesValidator.h"

// Hands out a pointer that explorer_ still owns. It is null while no explorer object exists,
// whereas the forwarding methods below dereference explorer_ unchecked and need it to be set.
LFileExplorerHost* QuorriAppApp::FileExplorerHost() {
  return explorer_.get();
}

// The two arguments change places on the way: the text goes first, then the name.
void QuorriAppApp::OpenTextDocument(const std::u16string& name, const std::u16string& text) {
  NewDocumentReturningName(text, name);
}

LQuorriFileExplorerParentWnd* QuorriAppApp::FileExplorer() const {
  return explorer_->FileExplorer();
}

LQuorriReportsParentWnd* QuorriAppApp::ReportsWindow() const {
  return explorer_->ReportsWindow();
}

// The reload command uses this to choose between listing the folder again and reloading the active
// document.
bool QuorriAppApp::ExplorerHasFocus() const {
  return explorer_->HasFocus();
}

// While this is true, the reload command is disabled.
bool QuorriAppApp::ReportsHaveFocus() const {
  return explorer_->ReportsHaveFocus();
}

WSFileStorageThreadSafeAccess& QuorriAppApp::ExplorerRecords() {
  return explorer_->ExplorerRecords();
}

bool QuorriAppApp::OpenFileRecord(const std::u16string& path) {
  return explorer_->OpenFileRecord(path);
}

void QuorriAppApp::ShowFileError(const std::u16string& message) {
  explorer_->ShowFileError(message);
}

void QuorriAppApp::StopFolderWatch() {
  explorer_->StopFolderWatch();
}

// Activating a document calls StopFolderWatch first and then this with an empty folder list, so
// the watch moves to the new document.
void QuorriAppApp::StartFolderWatch(const LQuorriDocument* document,
                                    std::vector<std::u16string> folders) {
  explorer_->StartFolderWatch(document, std::move(folders));
}

void QuorriAppApp::OnDocumentFileWritten(const LQuorriDocument& document) {
  AddRecentFile(document.Path());
  explorer_->OnDocumentFileWritten(document);
}

void QuorriAppApp::StoreExplorerResults(std::shared_ptr<const LValidateResults> results,
                                        const std::u16string& path) {
  explorer_->StoreResults(std::move(results), path);
}

void QuorriAppApp::AddToReportsPane(std::shared_ptr<const LValidateResults> results) {
  explorer_->AddToReportsPane(std::move(results));
}

void QuorriAppApp::ShowExplorerSelectionResults(LQuorriResultsPane& pane) {
  explorer_->ShowSelectionResults(pane);
}

LExplorerSelectionSummary QuorriAppApp::ExplorerSelection() const {
  return explorer_->Selection();
}

std::vector<std::u16string> QuorriAppApp::ExplorerSelectedPaths(bool filesOnly) const {
  return explorer_->SelectedPaths(filesOnly);
}

bool QuorriAppApp::ExplorerHasSelection() const {
  return explorer_->Selection().count != 0;
}

LXMLCatalog* QuorriAppApp::XMLCatalog() {
  return validation_->XMLCatalog();
}

// documentHost_ is created in AddDocumentCommands, so this and the dialog methods below must not
// be called before it has run.
LQuorriDB* QuorriAppApp::HistoryDatabase() {
  return documentHost_->HistoryDatabase();
}

bool QuorriAppApp::AskFolder(std::u16string& folder) {
  return documentHost_->Dialogs().AskFolder(folder);
}

bool QuorriAppApp::RunCommandDialog(wxDialog& dialog) {
  return documentHost_->Dialogs().RunConversionDialog(dialog);
}

LUserQuestions& QuorriAppApp::Questions() {
  return documentHost_->Dialogs();
}

// Validates the files one after another, gathers the result sets and shows them in a single modal
// dialog. The return value is 0 whatever the findings are.
int QuorriAppApp::RunStartupValidation(const std::vector<std::u16string>& files) {
  // Services that ran already (a test calls this in a running program) stay.
  const bool servicesRan = validation_->IsXMLStarted();
  // The earlier state is read before this call; read afterwards, it would no longer tell whether
  // this run started the services.
  StartValidationServices();
  std::vector<std::shared_ptr<const LValidateResults>> results;
  // Asked again because the start may not have succeeded; then no file is checked and no dialog
  // appears.
  if (validation_->IsXMLStarted()) {
    for (const std::u16string& file : files) {
      LValidateRequest request;
      // A name that cannot be made a full path is validated as it was given.
      if (!GetFullPath(file, request.path)) request.path = file;
      LXercesValidator validator;
      validator.SetSAXMode(true);
      validator.Initialize(validation_->XMLCatalog(), documentLoader_.get(), false);
      std::unique_ptr<LValidateResults> set = validator.Validate(request);
      // A file without a result set is left out: three files with one null set give two entries in
      // the dialog.
      if (!set) continue;
      // Stamped before the set is stored, since the list holds it as const.
      set->time = static_cast<std::int64_t>(std::time(nullptr));
      results.push_back(std::move(set));
    }
  }
  if (!results.empty()) {
    // The dialog takes over the list, so results is not to be used after this line.
    QuorriMirrowaxReportDlg dialog(std::move(results), nullptr, u"Validation results", nullptr);
    dialog.SetMultiFileMode(true);
    dialog.ShowModal();
  }
  // Reached only after the dialog has been closed and destroyed, so the services outlast it.
  if (!servicesRan) StopValidationServices();
  return 0;
}
