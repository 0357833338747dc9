/*
 * Connects the two tool panes to the editor. A stepping command runs through WithDocument, which
 * ends a session whose document is gone, refreshes the indentation and lends the session a
 * short-lived LSteppedDocument around the active document. The session outlives these wrappers and
 * knows its document by serial number, not by pointer. TakePointer and
 * OnJSONPatchUseSelectionAsValue go the other way and fill the pane's selected row from the caret
 * or selection. ConnectToolPanes has to run for a frame before its panes can reach any of this.
 */
#include "app/ToolPaneEvents.h"

#include <wx/textctrl.h>

#include <memory>

#include "app/QuorriAppApp.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/panes/WebServiceRequest.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

namespace {

// The editor's document as the stepping session sees it; undo and redo are
// those of its active view.
class LSteppedDocument : public LJSONPatchSessionDocument {
public:
  // Holds a reference and owns nothing, so it must not outlive the call it was made for.
  explicit LSteppedDocument(LQuorriDocument& document) : document_(document) {}
  // The serial number is what WithDocument compares to find out whether the session's document is
  // still open.
  std::uint64_t Identity() const override { return document_.Serial(); }
  bool IsJSONDocument() const override { return document_.Format() == kFormatJSON; }
  std::uint64_t ChangeCounter() const override { return document_.ContentVersion(); }
  void GetText(std::u16string& text) const override { document_.GetText(text); }
  bool SetText(std::u16string_view text) override {
    // The undo history is kept because the session's Undo and Redo go through the view's own
    // history; a replacement that cleared it would leave no step to go back to.
    return document_.SetText(text, kKeepUndo, kNoSavePoint);
  }
  bool HasActiveView() const override { return document_.GetActiveView() != nullptr; }
  bool CanUndo() const override { return View() && View()->CanUndo(); }
  bool CanRedo() const override { return View() && View()->CanRedo(); }
  void Undo() override {
    if (View()) View()->Undo();
  }
  void Redo() override {
    if (View()) View()->Redo();
  }

private:
  // Asked anew on each call, since the active view can change or be absent; the callers test for
  // null.
  LQuorriView* View() const { return document_.GetActiveView(); }
  LQuorriDocument& document_;
};

}  // namespace

// The message callback holds a reference to the application, which therefore must outlive this
// object. The dialogs are looked up when a message is shown, not here. The indentation passed is a
// starting value that WithDocument renews.
LAppToolPaneEvents::LAppToolPaneEvents(QuorriAppApp& app)
    : app_(app),
      session_(
          [&app](std::u16string_view text, LMessageIcon icon) {
            app.DocumentHost().Dialogs().Ask(text, LQuestion::Ok, icon);
          },
          app.GetIndentString()) {}

// Null without a main frame; the frame itself may also have no such pane, so callers must be ready
// for null.
LQuorriJSONPatchPane* LAppToolPaneEvents::Pane() const {
  return app_.MainFrame() ? app_.MainFrame()->JSONPatchPane() : nullptr;
}

// The step runs even without a document, so the session itself decides how to answer that case.
// The pane is passed on unchecked and may be null as well.
template <typename Step>
void LAppToolPaneEvents::WithDocument(Step step) {
  LQuorriJSONPatchPane* pane = Pane();
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  // A session whose document was closed ends: nothing is left to undo in it.
  if (session_.IsRunning()) {
    // Without an editor window the flag stays false and the session ends too.
    bool open = false;
    if (editor)
      for (const auto& document : editor->Documents())
        open = open || document->Serial() == session_.DocumentIdentity();
    if (!open) session_.ForgetDocument(session_.DocumentIdentity(), pane);
  }
  // Renewed before each step, so a changed indentation option takes effect in a session that is
  // already running.
  session_.SetIndentUnit(app_.GetIndentString());
  LQuorriDocument* document =
      editor && app_.MainFrame()->IsEditorTabActive() ? editor->GetActiveDocument() : nullptr;
  if (!document) {
    // The cast is needed because the steps are generic lambdas with an auto* parameter, which
    // cannot be deduced from a bare nullptr.
    step(pane, static_cast<LJSONPatchSessionDocument*>(nullptr));
    return;
  }
  // Lives on the stack until the step returns; a session that kept the pointer would be left with
  // a dangling one.
  LSteppedDocument stepped(*document);
  step(pane, &stepped);
}

// The six stepping handlers share this shape and differ in the session method they call.
void LAppToolPaneEvents::OnJSONPatchReset() {
  WithDocument([this](auto* pane, auto* document) { session_.Reset(pane, document); });
}

void LAppToolPaneEvents::OnJSONPatchStepBack() {
  WithDocument([this](auto* pane, auto* document) { session_.StepBack(pane, document); });
}

void LAppToolPaneEvents::OnJSONPatchStepNext() {
  WithDocument([this](auto* pane, auto* document) { session_.StepNext(pane, document); });
}

void LAppToolPaneEvents::OnJSONPatchRunTo() {
  WithDocument([this](auto* pane, auto* document) { session_.RunTo(pane, document); });
}

void LAppToolPaneEvents::OnJSONPatchApplyAll() {
  WithDocument([this](auto* pane, auto* document) { session_.ApplyAll(pane, document); });
}

void LAppToolPaneEvents::OnJSONPatchAccept() {
  WithDocument([this](auto* pane, auto* document) { session_.Accept(pane, document); });
}

// Fills the path field of the selected operation when intoPath is true, otherwise its from field.
// Nothing in the pane changes if no pointer can be made, as the row is added after that test.
void LAppToolPaneEvents::TakePointer(bool intoPath) {
  LQuorriJSONPatchPane* pane = Pane();
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  LQuorriDocument* document = pane && editor && app_.MainFrame()->IsEditorTabActive()
                                  ? editor->GetActiveDocument()
                                  : nullptr;
  if (!document) return;
  std::u16string pointer;
  std::unique_ptr<LValidateResults> errors;
  LQuorriView* view = document->GetActiveView();
  if (!view || !view->GetJSONPointerAtCaret(pointer, errors)) {
    ShowJSONPatchMessage(u"Unable to get a JSON Pointer for the current selection.",
                         LMessageIcon::Information);
    return;
  }
  // A negative row means no operation is selected; one is added so that the pointer has a row to
  // go to.
  if (pane->GetSelectedRow() < 0) pane->OnAddOperation();
  (intoPath ? pane->PathEdit() : pane->FromEdit())
      ->ChangeValue(wxString::FromUTF8(Utf16ToUtf8(pointer)));
  // ChangeValue sends no text event, so the new text has to be committed explicitly.
  pane->CommitEdits();
}

void LAppToolPaneEvents::OnJSONPatchTakePath() {
  TakePointer(true);
}

void LAppToolPaneEvents::OnJSONPatchTakeFrom() {
  TakePointer(false);
}

// Takes the trimmed selection as it stands, without parsing it; the document is parsed just when
// the selection is empty or blank.
void LAppToolPaneEvents::OnJSONPatchUseSelectionAsValue() {
  LQuorriJSONPatchPane* pane = Pane();
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  LQuorriDocument* document = pane && editor && app_.MainFrame()->IsEditorTabActive()
                                  ? editor->GetActiveDocument()
                                  : nullptr;
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  if (!view) return;
  std::u16string text;
  view->GetSelectedText(text);
  // These four characters are the whitespace JSON allows between tokens. A selection of two
  // spaces, 42 and a line feed loses the line feed here and the two leading characters below,
  // leaving "42".
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  text.erase(0, start);
  if (text.empty()) {
    // Nothing selected: the value at the caret, written whole.
    std::u16string pointer;
    std::unique_ptr<LValidateResults> errors;
    if (view->GetJSONPointerAtCaret(pointer, errors)) {
      std::u16string documentText;
      document->GetText(documentText);
      bool wellFormed = false;
      std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(documentText, false, wellFormed);
      // The node found belongs to the tree, which must stay alive until the copy is made.
      if (const LJSONNode* node = tree ? FindJSONNodeByPointer(tree.get(), pointer) : nullptr) {
        // A detached copy is written as a bare value, without its member name.
        std::unique_ptr<LJSONNode> copy = node->DeepCopy();
        if (copy) SerializeJSONNode(copy.get(), text, 0, app_.GetIndentString());
      }
    }
  }
  // One test covers each way the fallback can fail: no pointer, no tree, no node or no copy all
  // leave the text empty.
  if (text.empty()) {
    ShowJSONPatchMessage(u"Unable to get JSON text from the current selection.",
                         LMessageIcon::Information);
    return;
  }
  // The order matters: the row must exist before it gets the value, and the value must be set
  // before it is committed.
  if (pane->GetSelectedRow() < 0) pane->OnAddOperation();
  pane->SetValueText(text);
  pane->CommitEdits();
}

LFileChooser& LAppToolPaneEvents::JSONPatchFileChooser() {
  return app_.DocumentHost().Dialogs();
}

LDocumentLoader* LAppToolPaneEvents::JSONPatchLoader() {
  return app_.DocumentLoader();
}

void LAppToolPaneEvents::ShowJSONPatchMessage(std::u16string_view text, LMessageIcon icon) {
  app_.DocumentHost().Dialogs().Ask(text, LQuestion::Ok, icon);
}

// Unlike the JSONPatch commands this does not ask for the editor tab to be active. On false, text
// and format are left untouched.
bool LAppToolPaneEvents::GetRequestDocument(std::u16string& text, int& format) {
  LQuorriEditorParentWnd* editor = app_.EditorWindow();
  LQuorriDocument* document = editor ? editor->GetActiveDocument() : nullptr;
  if (!document) return false;
  document->GetText(text);
  format = document->Format();
  return true;
}

void LAppToolPaneEvents::OpenResponseDocument(const std::u16string& name,
                                              const std::u16string& text, int responseFormat) {
  app_.NewDocumentWithText(name, text, responseFormat, kViewNone);
}

void LAppToolPaneEvents::OnWebServiceAddressChanged(const std::u16string& storedAddress) {
  // Kept without user name and password; written with the other options.
  app_.Options().WebServicePaneLastUrl = storedAddress;
}

void LAppToolPaneEvents::ShowWebServiceMessage(std::u16string_view text, LMessageIcon icon) {
  app_.DocumentHost().Dialogs().Ask(text, LQuestion::Ok, icon);
}

void QuorriAppApp::ConnectToolPanes(CMainFrame& frame) {
  // Created once and kept, so connecting another frame reuses the same object and its session. The
  // panes get a plain pointer; ownership stays with the application.
  if (!toolPaneEvents_) toolPaneEvents_ = std::make_unique<LAppToolPaneEvents>(*this);
  if (LQuorriJSONPatchPane* pane = frame.JSONPatchPane()) pane->SetEvents(toolPaneEvents_.get());
  if (LQuorriWebServiceTesterPane* pane = frame.WebServiceTesterPane()) {
    pane->SetEvents(toolPaneEvents_.get());
    // A file of an older run may still hold a password: it is dropped here
    // and never written back.
    options_.WebServicePaneLastUrl = WebServiceStoredAddress(options_.WebServicePaneLastUrl);
    // Set after the stored address has been reduced, so the pane shows the same text that the
    // options keep.
    pane->SetAddressText(options_.WebServicePaneLastUrl);
  }
}
