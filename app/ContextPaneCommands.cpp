// The application's side of the Elements and Schema Info panes: what the
// documents and their views show there (through LDocumentContextPanes), the
// refreshes from the active document, the links that open a schema at a
// definition, the "Display JSON pointer in status line" switch and the JSON-LD
// class vocabulary read at start-up.

#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriElementsPane.h"
#include "frame/panes/LQuorriSchemaInfoPane.h"

namespace {

constexpr std::uint32_t kClassCatalogLimitBytes = 500000000;

// Passes the documents' pane calls on to the main frame. The frame and its panes are looked up
// afresh at each call and not stored, so a call made while one of them does not exist does nothing
// instead of using a stale pointer.
class LAppContextPanes : public LDocumentContextPanes {
public:
  explicit LAppContextPanes(QuorriAppApp& app) : app_(app) {}

  bool IsEditorTabShown() const override {
    return app_.MainFrame() != nullptr && app_.MainFrame()->IsEditorTabActive();
  }
  void ClearElements() override {
    if (LQuorriElementsPane* pane = Elements()) pane->ClearElements();
  }
  void ShowElements(const std::vector<LElementsInfoData>& rows) override {
    if (LQuorriElementsPane* pane = Elements()) pane->SetElements(rows);
  }
  void ShowXMLElements(const LXMLCaretContext& context) override {
    if (LQuorriElementsPane* pane = Elements()) pane->ShowElementsOf(context);
  }
  void SetSchemaInfo(std::u16string_view text, std::u16string_view schemaPath,
                     std::u16string_view schemaPointer) override {
    // Text and definition are set together, so the pane does not keep the definition of an earlier
    // text.
    LQuorriSchemaInfoPane* pane = SchemaInfo();
    if (pane == nullptr) return;
    pane->SetInfoText(text);
    pane->SetDefinition(schemaPath, schemaPointer);
  }
  void ShowParentPath(std::u16string_view text) override {
    CMainFrame* frame = app_.MainFrame();
    if (frame == nullptr || frame->GetStatusBar() == nullptr) return;
    // Idle calls repeat the text: the status line is drawn only for a change.
    if (frame->GetStatusBar()->GetStatusText(0) == ToWx(text)) return;
    frame->SetStatusText16(std::u16string(text), 0);
    // Repaints the bar at once instead of at the next paint event.
    frame->GetStatusBar()->Update();
  }
  bool IsJSONPointerShownInStatusLine() const override { return app_.IsJSONPointerInStatusLine(); }
  void OpenSchemaDefinition(std::u16string_view schemaPath, std::u16string_view schemaPointer,
                            LQuorriDocument& from) override {
    app_.OpenSchemaDefinition(schemaPath, schemaPointer, &from);
  }
  // Empty when no class catalog was loaded; entries without a name are left out.
  std::vector<std::u16string> JSONLDClassNames() const override {
    std::vector<std::u16string> names;
    if (const LRDFClassCatalogEntry* entry = app_.JSONLDClassCatalog())
      for (const auto& [name, node] : entry->GetClasses())
        if (!name.empty()) names.push_back(name);
    return names;
  }

private:
  // Null without a main frame or without the pane, which the callers above test.
  LQuorriElementsPane* Elements() const {
    return app_.MainFrame() ? app_.MainFrame()->ElementsPane() : nullptr;
  }
  LQuorriSchemaInfoPane* SchemaInfo() const {
    return app_.MainFrame() ? app_.MainFrame()->SchemaInfoPane() : nullptr;
  }

  QuorriAppApp& app_;
};

}  // namespace

// Null as long as there is no main frame, which is tested at each call, also after the object was
// made. The object is made at the first call that finds a frame and then kept, so callers get the
// same pointer again.
LDocumentContextPanes* QuorriAppApp::ContextPanes() {
  if (mainFrame_ == nullptr) return nullptr;
  if (!contextPanes_) contextPanes_ = std::make_unique<LAppContextPanes>(*this);
  return contextPanes_.get();
}

void QuorriAppApp::ConnectContextPanes(CMainFrame& frame) {
  // Both panes get the same callback. It asks for the active document when a link is followed, not
  // when it is connected, so a relative schema path is resolved against the document in front at
  // that moment. It holds `this`, so the application has to outlive the panes' use of it.
  auto open = [this](const std::u16string& path, const std::u16string& pointer) {
    OpenSchemaDefinition(path, pointer, ActiveEditorDocument());
  };
  if (LQuorriElementsPane* pane = frame.ElementsPane()) pane->SetOpenDefinition(open);
  if (LQuorriSchemaInfoPane* pane = frame.SchemaInfoPane()) pane->SetOpenDefinition(open);
}

void QuorriAppApp::UpdateSchemaInfoPane() {
  LQuorriSchemaInfoPane* pane = mainFrame_ ? mainFrame_->SchemaInfoPane() : nullptr;
  if (pane == nullptr) return;
  // Clearing comes before the document is looked up, so that with no document the pane does not go
  // on showing the last one's text.
  pane->ClearInfo();
  LQuorriDocument* document = ActiveEditorDocument();
  if (document == nullptr) return;
  // The caption for a generated schema applies to JSON data whose schema source is a tree, not to
  // a document that is itself a JSON schema. It is tested first and so wins over the caption for a
  // generation still running.
  if (document->schemaSource.kind == kSchemaSourceTree && !document->IsJSONSchema() &&
      document->Format() == kFormatJSON)
    pane->SetCaption(u"Schema Info - Auto-generated schema");
  else if (document->Jobs().runningSchemaGenerations > 0)
    pane->SetCaption(u"Schema Info - JSON schema is generated...");
  // The text comes from the document for its caret.
  document->UpdateSchemaInfoPane();
  // The mark makes the view work out its caret context again, also when the caret has not moved
  // since.
  if (LQuorriView* view = document->GetActiveView()) view->MarkContextDirty();
}

void QuorriAppApp::UpdateElementsPane() {
  // While updates are off the pane keeps what it shows; it is not even cleared.
  if (!elementsUpdates_) return;
  LQuorriElementsPane* pane = mainFrame_ ? mainFrame_->ElementsPane() : nullptr;
  if (pane == nullptr) return;
  pane->ClearElements();
  LQuorriDocument* document = ActiveEditorDocument();
  if (document == nullptr) return;
  // JSON rows are ready in the document's entries for the current pointer and are filled in at
  // once; other formats go by the view.
  if (document->Format() == kFormatJSON) {
    std::vector<LElementsInfoData> rows;
    // Rows are joined in the order of the entries, without removing duplicates: entries with two
    // and three rows give five.
    for (const LSchemaEvaluationEntry& entry : document->currentPointerEntries)
      rows.insert(rows.end(), entry.propertyRows.begin(), entry.propertyRows.end());
    // With no rows the pane simply stays cleared.
    if (!rows.empty()) pane->SetElements(rows);
  } else if (LQuorriView* view = document->GetActiveView()) {
    // An XML view fills the pane from its caret at its next idle call.
    view->MarkContextDirty();
  }
}

// Finds or opens the document that holds the definition, brings it to the front and moves to the
// pointer. `from` is the document the link came from and may be null; a relative path is then used
// as it stands.
void QuorriAppApp::OpenSchemaDefinition(std::u16string_view schemaPath,
                                        std::u16string_view schemaPointer, LQuorriDocument* from) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr) return;
  LQuorriDocument* target = nullptr;
  // An empty path means the definition is in the document of the link itself. Without such a
  // document the target stays null and nothing happens.
  if (schemaPath.empty()) {
    target = from;
  } else {
    std::u16string path(schemaPath);
    // A relative path counts from the folder of the linking document: for a link in
    // C:/data/a.json, defs.json is looked up in C:/data. A document not yet saved has no path and
    // so no folder to start from.
    if (IsRelativePath(path) && from != nullptr && !from->Path().empty()) {
      std::u16string folder;
      SplitPathFileAndFolder(from->Path(), folder);
      path = ResolveRelativePath(folder, path);
    }
    // An open document is preferred to opening the path again, so its unsaved changes are what the
    // user sees.
    target = editor->FindDocumentByPath(path);
    if (target == nullptr) target = OpenDocument(path, nullptr, -1, kFormatJSON);
  }
  if (target == nullptr) return;
  editor->ActivateDocument(target, false);
  // An empty pointer only brings the document to the front, without moving its caret.
  if (!schemaPointer.empty()) target->GoToJSONPointer(schemaPointer);
  // Side by side, the document the link came from stays in front of its group.
  if (from != nullptr && from != target && editor->IsSplit() &&
      editor->IsDocumentInLeftPane(from) != editor->IsDocumentInLeftPane(target))
    editor->ActivateDocument(from, true);
}

void QuorriAppApp::LoadRDFClassCatalog() {
  const std::u16string& path = options_.SchemaOrgClassCatalog;
  // No path in the options means no class vocabulary, which is not an error.
  if (path.empty()) return;
  std::u16string text, error;
  int code = 0;
  TextEncoding encoding{};
  bool mark = false, bigEndian = false;
  // A file that can't be read is passed over without a message, and the class entry in use stays
  // as it was.
  if (!LoadTextFile(path, text, error, code, 0, encoding, mark, bigEndian, kClassCatalogLimitBytes))
    return;
  if (!rdfClasses_) rdfClasses_ = std::make_unique<LRDFClassCatalog>();
  jsonLDClasses_ = rdfClasses_->AddFromJSONText(text.c_str());
}

void QuorriAppApp::AddContextPaneCommands() {
  commands_.Add(
      kCmdShowJSONPointerInStatusLine,
      [this] {
        // The switch belongs to the application, not to a document, so it holds for each document
        // shown later. It flips even without a frame; only the status line refresh needs one.
        jsonPointerInStatusLine_ = !jsonPointerInStatusLine_;
        if (mainFrame_ != nullptr) mainFrame_->ShowIdleStatusText();
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        // Away from the editor tab the command's state is left as it is, so Enabled and Checked
        // are not touched.
        if (mainFrame_ == nullptr || !mainFrame_->IsEditorTabActive()) {
          state.Keep = true;
          return;
        }
        const bool largeFile = document != nullptr && document->ViewKind() == kViewLargeFile;
        state.Enabled = document != nullptr && !largeFile;
        // A grid view shows the command as checked whatever the switch says; for other views the
        // mark follows the switch.
        state.Checked =
            jsonPointerInStatusLine_ || (document != nullptr && document->ViewKind() == kViewGrid);
      });
}

void QuorriAppApp::OnMainTabChanged() {
  // The panes describe the active document, so a change of tab refreshes them together.
  UpdateResultsPane(false);
  UpdateQuickAssocPane();
  UpdateSchemaInfoPane();
  UpdateElementsPane();
}
