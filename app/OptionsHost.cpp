// The application's side of the settings: what their command object
// (app/options/) asks of the application beyond what the other features ask
// too.

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"

bool QuorriAppApp::RunOptionsSheet(LQuorriAppSettings& sheet) {
  return documentHost_->Dialogs().RunOptionsSheet(sheet);
}
