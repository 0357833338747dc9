// The "Help" menu and the feedback button: the local help pages, the three
// web pages of the settings, and the feedback dialog, also offered once when
// the program closes for the first time.

#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "dialogs/LQuorriFeedbackDlg.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"

namespace {

constexpr char16_t kHelpFileName[] = u"Tesloom help pages.html";

}  // namespace

std::u16string HelpFilePath(std::u16string_view programFolder) {
  return GetResourceFolderForProgram(programFolder) + kHelpFileName;
}

void QuorriAppApp::AddHelpCommands() {
  commands_.Add(kCmdHelpContents, [this] { OnHelpContents(); });
  auto addPage = [this](int id, std::u16string LAppOptions::*address) {
    commands_.Add(
        id, [this, address] { OpenWithAssociatedProgram(options_.*address); },
        [this, address](LCommandState& state) { state.Enabled = !(options_.*address).empty(); });
  };
  addPage(kCmdOnlineHelp, &LAppOptions::HelpPagesUrl);
  addPage(kCmdOnlineTutorials, &LAppOptions::ScreencastTutorialsUrl);
  addPage(kCmdOnlineContactForm, &LAppOptions::ContactFormUrl);
  commands_.Add(kCmdFeedback, [this] { OnFeedback(false); });
}

void QuorriAppApp::OnHelpContents() {
  const std::u16string path = HelpFilePath(programFolder_);
  // The desktop's opener says nothing when the file is missing: say it here.
  if (!PathExists(path)) {
    DocumentHost().Dialogs().Ask(FormatText(u"The help file \"%s\" cannot be found.", path),
                                 LQuestion::Ok, LMessageIcon::Warning);
    return;
  }
  OpenWithAssociatedProgram(path);
}

void QuorriAppApp::OnFeedback(bool firstCloseMode) {
  LUserDialogs& dialogs = DocumentHost().Dialogs();
  auto showMessage = [&dialogs](std::u16string_view text, bool warning) {
    dialogs.Ask(text, LQuestion::Ok, warning ? LMessageIcon::Warning : LMessageIcon::Information);
  };
  platform::HttpOptions http;
  http.connectTimeoutSeconds = 15;
  http.stallTimeoutSeconds = 20;
  http.transferTimeoutSeconds = 60;
  LQuorriFeedbackDlg dialog(mainFrame_, dialogs, showMessage,
                            Utf16ToUtf8(options_.FeedbackEndpointUrl), http);
  dialog.firstCloseMode = firstCloseMode;
  dialogs.RunFeedbackDialog(dialog);
}

void QuorriAppApp::BeforeClosingDocuments() {
  // Offered once, and only when there is somewhere to send it.
  if (options_.FeedbackDlgShown || options_.FeedbackEndpointUrl.empty()) return;
  OnFeedback(true);
  options_.FeedbackDlgShown = true;
  options_.SaveJSON();
}
