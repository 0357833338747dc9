// The application's side of signatures: the names that hand over to the
// signing feature's command object (app/sign/) and what it asks of the
// application.

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/sign/SignCommands.h"
#include "commands/CommandIds.h"

LDSIGSignDlg* QuorriAppApp::SignDialog() {
  return sign_->SignDialog();
}

bool QuorriAppApp::FillSignTaskFromDialog(const LDSIGSignDlg& dialog, LDSIGSignTask& task) {
  return sign_->FillSignTaskFromDialog(dialog, task);
}

void QuorriAppApp::OnReportCommand(int command) {
  if (command == kCmdExportSignatureDiagnostics) sign_->ExportDiagnostics();
}

bool QuorriAppApp::RunCertificateSelection(LCertificateSelectDlg& dialog) {
  return documentHost_->Dialogs().RunCertificateSelection(dialog);
}
