// The application's side of the quick batch: the names that hand over to
// its command object (app/quickbatch/) and what it asks of the application.

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/quickbatch/QuickBatchCommands.h"

// The command object is made in the application's constructor and lives as long as the
// application, so these forwarding methods use it without a test.
void QuorriAppApp::OnConfigureAndRunBatch() {
  quickBatch_->OnConfigureAndRunBatch();
}

void QuorriAppApp::RunQuickBatch(QuorriQuickBatchDlg& dialog) {
  quickBatch_->RunQuickBatch(dialog);
}

// The program path and the end callback are taken by value and moved on, so the caller's own
// copies need not outlive the call. The list of files to remove is passed through by reference.
bool QuorriAppApp::RunConsoleBatch(const std::u16string& settingsPath, bool wait,
                                   std::u16string programPath, std::function<void()> whenEnded,
                                   const std::vector<std::string>& removeWhenEnded) {
  return quickBatch_->RunConsoleBatch(settingsPath, wait, std::move(programPath),
                                      std::move(whenEnded), removeWhenEnded);
}

// Both strings are results: the command object gets the caller's own variables to fill.
bool QuorriAppApp::FindConsoleProgram(std::u16string& programPath, std::u16string& whereFound) {
  return quickBatch_->FindConsoleProgram(programPath, whereFound);
}

bool QuorriAppApp::WriteBatchSettingsFile(const std::u16string& path,
                                          const LBatchSettings& settings) {
  return quickBatch_->WriteBatchSettingsFile(path, settings);
}

void QuorriAppApp::SelectParserKind(wxChoice& list, int kind) {
  quickBatch_->SelectParserKind(list, kind);
}

// The unit is handed on by reference, so the choice is applied to the caller's own unit.
int QuorriAppApp::ApplySelectedParserKind(wxChoice& list, LValidationBatchUnit& unit) {
  return quickBatch_->ApplySelectedParserKind(list, unit);
}

int QuorriAppApp::GetSelectedParserKind(wxChoice& list) {
  return quickBatch_->GetSelectedParserKind(list);
}

void QuorriAppApp::FillParserKindList(wxChoice& list) {
  quickBatch_->FillParserKindList(list);
}

std::u16string QuorriAppApp::QuickBatchStateKey() const {
  return quickBatch_->QuickBatchStateKey();
}

// This one goes the other way: the batch's dialog is run through the document host's dialogs, as
// the Options sheet is.
bool QuorriAppApp::RunQuickBatchDialog(QuorriQuickBatchDlg& dialog) {
  return documentHost_->Dialogs().RunQuickBatch(dialog);
}
