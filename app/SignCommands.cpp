// The signing dialog of the application and how its values become a
// signing task.

#include "app/LDSIGSignDlg.h"
#include "app/QuorriAppApp.h"
#include "frame/CMainFrame.h"

LDSIGSignDlg* QuorriAppApp::SignDialog() {
  if (!signDialog_ && mainFrame_)
    signDialog_ = new LDSIGSignDlg(mainFrame_, DocumentHost().Dialogs());
  return signDialog_;
}

bool QuorriAppApp::FillSignTaskFromDialog(const LDSIGSignDlg& dialog, LDSIGSignTask& task) {
  std::u16string error;
  if (FillSignTaskFromDialogValues(dialog.Values(), task, error)) return true;
  DocumentHost().Dialogs().Ask(error, LQuestion::Ok, LMessageIcon::Warning);
  return false;
}
