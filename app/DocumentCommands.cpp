// The application's document commands: opening (the open dialog, the open
// queue of the command line, of drops and of second starts), saving, closing
// with the save question, and reloading; and its answers to the editor
// window: the activation of a document, a view's context menu and the caret's
// place in the status bar.

#include <wx/menu.h>
#include <wx/utils.h>

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "editor/document/DocumentChangedOnDisk.h"
#include "editor/document/DocumentClosing.h"
#include "editor/document/DocumentOpening.h"
#include "editor/document/EditorTabRules.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/TextFile.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriPreviewPane.h"
#include "platform/LargeBuffer.h"

namespace {

// True when the focus rests in `window` or one of its children.
bool HoldsFocus(const wxWindow& window) {
  for (const wxWindow* at = wxWindow::FindFocus(); at; at = at->GetParent())
    if (at == &window) return true;
  return false;
}

// What the application does when the editor window activates a document.
class LAppEditorEvents : public LEditorWindowEvents {
public:
  explicit LAppEditorEvents(QuorriAppApp& app) : app_(app) {}

  void OnDocumentActivated(LQuorriDocument& document) override {
    CMainFrame* frame = app_.MainFrame();
    if (frame == nullptr) return;
    frame->SetStatusText16(EncodingStatusText(document.Encoding(), document.HasByteOrderMark(),
                                              document.IsBigEndian()),
                           kStatusEncodingField);
    frame->ShowIdleStatusText();
    app_.UpdateResultsPane(false);
    app_.UpdateQuickAssocPane();
    app_.UpdateSchemaInfoPane();
    app_.UpdateElementsPane();
    app_.ShowPreviewOf(&document);
    app_.UpdateJSONPointerPane();
    // The watch follows the active document's folder too.
    app_.StopFolderWatch();
    app_.StartFolderWatch(&document, {});
    // A file changed by another program is offered for reloading once the
    // activation is over.
    if (CheckDocumentChangedOnDisk(&document, app_.ChangedOnDiskQueue())) {
      wxCommandEvent command(wxEVT_MENU, ToToolkitId(kCmdReloadChangedDocuments));
      frame->GetEventHandler()->AddPendingEvent(command);
    }
  }

  void ShowLoadError(std::u16string_view text) override {
    app_.DocumentHost().Ask(text, LQuestion::Ok, LMessageIcon::Error);
  }

  void ShowContextMenu(wxMenu& menu, const wxPoint& screenPoint) override {
    CMainFrame* frame = app_.MainFrame();
    if (frame == nullptr) return;
    // A click that did not move the focus into the view still makes the
    // menu the view's, as the Edit commands of the menu bar are.
    LQuorriEditorParentWnd* editor = app_.EditorWindow();
    if (LQuorriDocument* document = editor ? editor->GetActiveDocument() : nullptr)
      if (LQuorriView* view = document->GetActiveView();
          view && view->GetWindow() && !HoldsFocus(*view->GetWindow()))
        view->SetFocus();
    // Shown over the frame, which routes the chosen command like a menu command.
    frame->PopupContextMenu(menu, screenPoint);
  }

  void ShowCaretStatus(const std::u16string& text) override {
    CMainFrame* frame = app_.MainFrame();
    if (frame != nullptr && frame->GetStatusBar() != nullptr)
      frame->SetStatusText16(text, kStatusCaretField);
  }

private:
  QuorriAppApp& app_;
};

// The closing rules over the editor window and the application's dialogs.
class LAppCloseHost : public LDocumentCloseHost {
public:
  LAppCloseHost(QuorriAppApp& app, LQuorriEditorParentWnd* editor) : app_(app), editor_(editor) {}

  bool HasEditorWindow() const override { return editor_ != nullptr; }
  std::vector<LQuorriDocument*> OpenDocuments() const override {
    std::vector<LQuorriDocument*> documents;
    if (editor_ != nullptr)
      for (const auto& document : editor_->Documents()) documents.push_back(document.get());
    return documents;
  }
  void ActivateDocument(LQuorriDocument& document) override {
    if (CMainFrame* frame = app_.MainFrame(); frame && frame->EditorTabCtrl())
      frame->EditorTabCtrl()->SetSelection(0);
    editor_->ActivateDocument(&document, true);
  }
  LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) override {
    return app_.DocumentHost().Ask(text, buttons, icon);
  }
  bool SaveDocument(LQuorriDocument& document) override { return document.Save(false); }
  void ForgetPreview(LQuorriDocument& document) override {
    if (LQuorriPreviewPane* pane = app_.PreviewPane()) pane->ForgetDocument(document);
  }
  bool CloseDocumentTab(LQuorriDocument& document) override {
    return editor_->CloseDocument(&document);
  }

private:
  QuorriAppApp& app_;
  LQuorriEditorParentWnd* editor_;
};

}  // namespace

LQuorriEditorParentWnd* QuorriAppApp::EditorWindow() const {
  return mainFrame_ ? dynamic_cast<LQuorriEditorParentWnd*>(mainFrame_->EditorWindow()) : nullptr;
}

LQuorriDocument* QuorriAppApp::ActiveEditorDocument() const {
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr || !mainFrame_->IsEditorTabActive()) return nullptr;
  return editor->GetActiveDocument();
}

LQuorriDocument* QuorriAppApp::OpenDocument(std::u16string_view path,
                                            std::shared_ptr<const LValidateResults> results,
                                            int resultIndex, int formatHint) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (path.empty() || editor == nullptr) return nullptr;
  LQuorriDocument* document = editor->FindDocumentByPath(path);
  if (document == nullptr) {
    std::uint64_t fileSize = 0;
    if (options_.ShowLargeFileInfoDlg && GetFileSizeByPath(path, fileSize) &&
        fileSize >= kLargeFileNoticeBytes)
      options_.ShowLargeFileInfoDlg = !documentHost_->Dialogs().ShowLargeFileNotice();
    wxBusyCursor wait;
    document = editor->LoadDocument(path, u"", nullptr, formatHint, results, kViewNone);
    if (document == nullptr) return nullptr;
    std::uint64_t size = 0;
    if (document->Format() == kFormatJSON && !document->IsJSONSchema() &&
        GetFileSizeByPath(path, size))
      MarkJSONSchemaOnOpen(*document, size);
    document->UpdateSchemaAssociation();
    document->StartBackgroundParse();
    AddRecentFile(path);
  }
  if (mainFrame_->EditorTabCtrl()) mainFrame_->EditorTabCtrl()->SetSelection(0);
  editor->ActivateDocument(document, true);
  if (LQuorriView* view = document->GetActiveView())
    view->GoToPosition(OpeningCaretLine(*document), 1, 0, 0);
  std::uint64_t size = 0;
  if (resultIndex < 0 && results == nullptr && GetFileSizeByPath(path, size) &&
      size < kLargeFileNoticeBytes) {
    if (document->Format() == kFormatJSON && options_.CheckJSONWellFormedOnOpen) {
      document->ValidateJSONDocument(false);
      // A well-formed schema document is analysed at once: the analysis finds
      // the draft it follows, which chooses the meta-schema it is checked with.
      if (document->lastCheckResults && document->lastCheckResults->GetErrorCount() == 0)
        document->StartSchemaAnalysis();
    } else if (document->Format() != kFormatJSON && options_.CheckXMLWellFormedOnOpen)
      document->ValidateXMLDocument();
    UpdateResultsPane(true);
  }
  return document;
}

bool QuorriAppApp::CloseDocument(LQuorriDocument* document, bool force) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (document == nullptr || editor == nullptr || !editor->IsDocumentOpen(document)) return false;
  LAppCloseHost host(*this, editor);
  const bool closed = ::CloseDocument(document, force, host);
  if (closed) AfterDocumentClosed();
  return closed;
}

bool QuorriAppApp::CloseAllDocuments() {
  LAppCloseHost host(*this, EditorWindow());
  const bool closed = ::CloseAllDocuments(host);
  AfterDocumentClosed();
  return closed;
}

void QuorriAppApp::AfterDocumentClosed() {
  // Another document that became active has refreshed the panes itself; with
  // none left the closed one's findings must not stay.
  if (mainFrame_ && ActiveEditorDocument() == nullptr) UpdateResultsPane(false);
  // What the document held (its text, its tree, what its checks keep) goes
  // back to the system once its windows are gone too.
  CallAfter([] { platform::ReturnFreedMemory(); });
}

void QuorriAppApp::OpenQueuedPaths() {
  static bool opening = false;
  if (opening || openQueue_.empty() || EditorWindow() == nullptr) return;
  // A question shown while a path opens runs idle processing again; the
  // paths queued meanwhile are opened by the walk that runs.
  opening = true;
  ::OpenQueuedPaths(openQueue_, [this](const std::u16string& path) {
    OpenDocument(path, nullptr, -1, kFormatUndetermined);
  });
  opening = false;
}

bool QuorriAppApp::ExecuteDocumentEditCommand(int id) {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  return view != nullptr && view->ExecuteEditCommand(id);
}

bool QuorriAppApp::UpdateDocumentEditCommandUI(wxUpdateUIEvent& event) {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  return view != nullptr && view->UpdateEditCommandUI(event);
}

void QuorriAppApp::AddDocumentCommands() {
  documentHost_ = std::make_unique<LAppDocumentHost>(*this);
  editorEvents_ = std::make_unique<LAppEditorEvents>(*this);

  auto hasDocument = [this](LCommandState& state) {
    state.Enabled = ActiveEditorDocument() != nullptr;
  };
  auto canSave = [this](LCommandState& state) {
    LQuorriDocument* document = ActiveEditorDocument();
    state.Enabled = document != nullptr && document->ViewKind() != kViewLargeFile;
  };
  auto openWithDialog = [this] {
    std::u16string path;
    if (documentHost_->Dialogs().AskOpenPath(path, u"Open file in editor", {}))
      OpenDocument(path, nullptr, -1, kFormatUndetermined);
  };
  commands_.Add(kCmdOpenWithDialog, openWithDialog);
  // With no explorer selection, "Open" is the open dialog.
  commands_.Add(kCmdOpenSelected, openWithDialog);
  commands_.Add(
      kCmdSave,
      [this] {
        if (LQuorriDocument* document = ActiveEditorDocument()) document->Save(false);
      },
      canSave);
  commands_.Add(
      kCmdSaveAs,
      [this] {
        if (LQuorriDocument* document = ActiveEditorDocument()) document->Save(true);
      },
      canSave);
  commands_.Add(kCmdSaveAll, [this] {
    LQuorriEditorParentWnd* editor = EditorWindow();
    if (editor == nullptr) return;
    for (const auto& document : editor->Documents())
      if (document->IsModified(false)) document->Save(false);
  });
  commands_.Add(
      kCmdClose, [this] { CloseDocument(ActiveEditorDocument(), false); }, hasDocument);
  commands_.Add(
      kCmdCloseAll, [this] { CloseAllDocuments(); }, hasDocument);
  commands_.Add(kCmdReloadChangedDocuments, [this] {
    LQuorriEditorParentWnd* editor = EditorWindow();
    if (editor == nullptr) return;
    ReloadDocumentsChangedOnDisk(
        changedOnDisk_,
        [editor](const std::u16string& path) { return editor->FindDocumentByPath(path); },
        [this](std::u16string_view question) {
          return documentHost_->Ask(question, LQuestion::YesNo, LMessageIcon::Question);
        });
  });
  // In the File Explorer the key lists its folder again instead.
  commands_.Add(
      kCmdReload,
      [this] {
        if (ExplorerHasFocus()) {
          if (LQuorriFileExplorerParentWnd* explorer = FileExplorer())
            explorer->ShowFolder(nullptr, false);
        } else if (LQuorriDocument* document = ActiveEditorDocument()) {
          document->Reload();
        }
      },
      [this](LCommandState& state) { state.Enabled = !ReportsHaveFocus(); });
  commands_.Add(
      kCmdSplitEditor,
      [this] {
        if (LQuorriEditorParentWnd* editor = EditorWindow()) editor->ToggleSplit();
      },
      [this](LCommandState& state) {
        LQuorriEditorParentWnd* editor = EditorWindow();
        state.Enabled = editor != nullptr;
        state.Checked = editor != nullptr && editor->IsSplit();
      });
  // Both moves stay enabled, as in the menus of every view: moving to the
  // right splits the editor first; a document already where it is sent stays.
  commands_.Add(kCmdMoveToRightPane, [this] {
    LQuorriEditorParentWnd* editor = EditorWindow();
    LQuorriDocument* document = ActiveEditorDocument();
    if (!editor || !document) return;
    if (!editor->IsSplit()) editor->ToggleSplit();
    editor->MoveDocumentToRightPane(document);
  });
  commands_.Add(kCmdMoveToLeftPane, [this] {
    if (LQuorriEditorParentWnd* editor = EditorWindow())
      if (LQuorriDocument* document = ActiveEditorDocument())
        editor->MoveDocumentToLeftPane(document);
  });
}
