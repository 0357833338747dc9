// The application's side of the Preview pane: the pane made ready at
// start-up (its folder in the settings folder), the preview of the document
// the editor activates, and the pane's "Refresh".

#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriPreviewPane.h"

// Null while no main frame is open, before start-up makes one and after it has gone, so callers
// test the result.
LQuorriPreviewPane* QuorriAppApp::PreviewPane() const {
  return mainFrame_ ? mainFrame_->PreviewPane() : nullptr;
}

// Runs while the main frame is being opened, when start-up has already settled the settings
// folder.
void QuorriAppApp::ConnectPreviewPane(CMainFrame& frame) {
  if (LQuorriPreviewPane* pane = frame.PreviewPane()) pane->SetPreviewFolder(settingsFolder_);
}

void QuorriAppApp::ShowPreviewOf(LQuorriDocument* document) {
  LQuorriPreviewPane* pane = PreviewPane();
  if (pane == nullptr) return;
  // A preview that cannot be shown hides the pane too, so that the previous document's preview
  // does not stay under the new one.
  if (document == nullptr || !pane->ShowPreview(*document, kPreviewModeKeep)) pane->HidePreview();
}

void QuorriAppApp::RefreshPreview() {
  LQuorriPreviewPane* pane = PreviewPane();
  LQuorriEditorParentWnd* editor = EditorWindow();
  LQuorriDocument* document = editor ? editor->GetActiveDocument() : nullptr;
  if (pane == nullptr || document == nullptr) return;
  // A document that is not a schema gets its preview generated here, before the pane is asked to
  // show it.
  if (!document->IsJSONSchema()) {
    std::u16string errorText;
    if (document->GeneratePreview(errorText)) {
      pane->ShowPreview(*document, kPreviewModeKeep);
    } else {
      pane->HidePreview();
      // A failure without a text only hides the pane.
      if (!errorText.empty())
        documentHost_->Ask(errorText, LQuestion::Ok, LMessageIcon::Information);
    }
    return;
  }
  // A schema is refreshed through its sample data job. With the job's bit off in the mask, the
  // command does nothing.
  if (document->Jobs().enabledMask & kJobSampleData) document->RequestJob(kJobSampleData);
}

void QuorriAppApp::AddPreviewCommands() {
  commands_.Add(kCmdRefreshPreview, [this] { RefreshPreview(); });
}
