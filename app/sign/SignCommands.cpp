// The signing dialog of the application and how its values become a
// signing task.

#include "app/sign/SignCommands.h"

#include "app/sign/LDSIGSignDlg.h"
#include "app/sign/SignCommandsHost.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"

LDSIGSignDlg* LSignCommands::SignDialog() {
  // Without a main frame nothing is made and null is returned, so a later call tries again. Once
  // made, the same dialog comes back each time until OnMainFrameGone clears the pointer.
  if (!signDialog_ && host_.MainFrame())
    signDialog_ = new LDSIGSignDlg(host_.MainFrame(), host_.Questions(),
                                   [host = &host_](LCertificateSelectDlg& dialog) {
                                     return host->RunCertificateSelection(dialog);
                                   });
  return signDialog_;
}

bool LSignCommands::FillSignTaskFromDialog(const LDSIGSignDlg& dialog, LDSIGSignTask& task) {
  std::u16string error;
  // The id is checked before the first write to the task, so after a refusal the task still holds
  // its earlier settings.
  if (FillSignTaskFromDialogValues(dialog.Values(), task, error)) return true;
  host_.Questions().Ask(error, LQuestion::Ok, LMessageIcon::Warning);
  return false;
}
