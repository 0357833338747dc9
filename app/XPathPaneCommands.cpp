// The application's side of the XPath Evaluator: the expression evaluated on
// the active document (a JSON Pointer for JSON documents, XPath in Saxon-HE
// for XML ones, on this thread, which made the Java machine), the entries
// given to the pane, and a clicked row moving the editor to its node.

#include <wx/utils.h>

#include <algorithm>

#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriXPathPane.h"
#include "frame/panes/XPathPaneRules.h"
#include "json/JSONPointerImpl.h"

namespace {

// Passes the pane's events on to the application. The application owns the object through
// xpathEvents_, so the reference held here stays valid for as long as the object exists.
class LAppXPathPaneEvents : public LQuorriXPathPaneEvents {
public:
  explicit LAppXPathPaneEvents(QuorriAppApp& app) : app_(app) {}

  void OnXPathEvaluate(const std::u16string& /*expression*/, bool fromSelection) override {
    // The pane is read again: the text may have changed since.
    app_.EvaluateExpression(fromSelection, true);
  }
  void OnXPathResultSelected(int index) override { app_.OnXPathResultSelected(index); }
  std::vector<std::u16string> XPathNamesUnder(const std::u16string& parentPath) override {
    std::vector<std::u16string> names;
    LQuorriEditorParentWnd* editor = app_.EditorWindow();
    // Without an editor or an active document the list of names stays empty, which is a valid
    // answer for the pane.
    LQuorriDocument* document = editor ? editor->GetActiveDocument() : nullptr;
    if (document == nullptr) return names;
    std::vector<LElementsInfoData> rows;
    document->CollectElementInfoByName(parentPath, rows);
    for (const LElementsInfoData& row : rows) names.push_back(row.name);
    return names;
  }

private:
  QuorriAppApp& app_;
};

// The UTF-16 offset of a UTF-8 byte offset of the same text.
std::int64_t Utf16OffsetOfUtf8(std::u16string_view text, std::int64_t bytes) {
  // Example: for the characters a, U+00E9, U+20AC and b, the byte offset 6 is reached in the steps
  // 1, 3 and 6, so the result is 3. An offset inside a character gives the position after it, one
  // beyond the end gives the text's length, and zero or a negative one gives 0.
  std::int64_t counted = 0;
  std::size_t at = 0;
  while (at < text.size() && counted < bytes) {
    const char16_t c = text[at];
    if (c < 0x80) {
      counted += 1;
    } else if (c < 0x800) {
      counted += 2;
    } else if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size()) {
      // A surrogate pair is two UTF-16 units but four UTF-8 bytes, so the index moves once here
      // and once more below the branches.
      counted += 4;
      ++at;
    } else {
      counted += 3;
    }
    ++at;
  }
  return static_cast<std::int64_t>(at);
}

}  // namespace

LQuorriXPathPane* QuorriAppApp::XPathPane() const {
  return mainFrame_ ? mainFrame_->XPathPane() : nullptr;
}

void QuorriAppApp::ConnectXPathPane(CMainFrame& frame) {
  // Made on the first call and kept, so that connecting again reuses it. The pane gets a plain
  // pointer, and the ownership stays with the application.
  if (!xpathEvents_) xpathEvents_ = std::make_unique<LAppXPathPaneEvents>(*this);
  if (LQuorriXPathPane* pane = frame.XPathPane()) pane->SetEvents(xpathEvents_.get());
}

void QuorriAppApp::UpdateJSONPointerPane() {
  LQuorriXPathPane* pane = XPathPane();
  if (pane == nullptr) return;
  LQuorriDocument* document = ActiveEditorDocument();
  pane->SetCaption(document != nullptr && document->Format() == kFormatJSON
                       ? u"JSONPointer Evaluator"
                       : u"XPath Evaluator");
  // Renamed before the frame's layout was up, the group may still show the old caption.
  mainFrame_->RefreshPaneCaption(kPaneXPathEvaluator);
}

// The pane's text is evaluated as a JSON Pointer or as XPath, depending on the format of the
// active document. `onTyping` matters only to the JSON branch and `fromSelection` only to the
// XPath branch.
void QuorriAppApp::EvaluateExpression(bool fromSelection, bool onTyping) {
  LQuorriXPathPane* pane = XPathPane();
  if (pane == nullptr) return;
  // Cleared before anything can fail, so that an evaluation that ends early leaves no rows of an
  // earlier expression behind.
  pane->ClearEntries();
  LQuorriDocument* document = ActiveEditorDocument();
  if (document == nullptr) return;
  const std::u16string expression = pane->GetExpressionText();
  LQuorriView* view = document->GetActiveView();
  std::vector<LXPathEntry> entries;

  if (document->Format() == kFormatJSON) {
    const int kind = document->ViewKind();
    // Moving the editor is handed over as a callback, so it happens only if JSONPointerEntries
    // calls it. The lambda captures locals by reference and must not be kept beyond this call.
    entries = JSONPointerEntries(kind, onTyping, view != nullptr && view->IsEditable(), [&]() {
      LJSONPointerAnswer answer;
      if (view == nullptr) return answer;
      if (kind == kViewText) {
        std::u16string text;
        document->GetText(text);
        std::int32_t line = 0, column = 0, length = 0;
        // The text view resolves the pointer against the current text. A line of 0 counts as not
        // located even when the call itself succeeds. Other views look the pointer up through the
        // document.
        if (LocateJSONPointerInText(expression.c_str(), text, line, column, length,
                                    answer.errorText) &&
            line > 0) {
          // The view gets a column of at least 1, and -1 in place of a length that is not
          // positive, while the answer keeps the column as it was found.
          answer.located =
              view->GoToPosition(line, std::max(column, 1), length > 0 ? length : -1, 0);
          answer.line = line;
          answer.column = column;
        }
      } else {
        answer.located = document->GoToJSONPointer(expression);
      }
      return answer;
    });
    // Kept for OnXPathResultSelected, which goes to this pointer when a row is clicked. The XPath
    // branch clears it, so that its rows go to their own node paths.
    evaluatedPointer_ = expression;
    pane->SetEvaluatedDocument(document);
  } else {
    std::u16string text;
    document->GetText(text);
    wxBusyCursor wait;
    LXPathContext context;
    // The context stays empty unless the evaluation starts from the selection. The grid view gives
    // a path for it, the other views a caret offset and, if the caret is in one, an attribute
    // name.
    if (fromSelection && view != nullptr) {
      if (document->ViewKind() == kViewGrid) {
        std::unique_ptr<LValidateResults> results;
        view->GetXPathAtCaret(context.selectionPath, false, results);
      } else if (const int caret = view->GetSelectionEnd(); caret >= 0) {
        // The view counts the caret in UTF-8 bytes, but the offset has to fit the UTF-16 text that
        // is evaluated.
        context.caretOffset = Utf16OffsetOfUtf8(text, caret);
        std::u16string value;
        int nameStart = 0, before = 0;
        if (!view->GetAttributeAtCaret(context.attributeName, value, nameStart, before))
          context.attributeName.clear();
      }
    }
    if (EvaluateXPathOnText(text, document->Path(), expression, context, entries) ==
        LXPathOutcome::NotWellFormed) {
      // Validating the document gives the Results pane the reason. The return skips
      // SetEvaluatedDocument and SetEntries, so the pane stays as ClearEntries left it.
      document->ValidateXMLDocument();
      UpdateResultsPane(false);
      return;
    }
    evaluatedPointer_.clear();
    pane->SetEvaluatedDocument(document);
  }
  if (!pane->SetEntries(std::move(entries)))
    documentHost_->Ask(kXPathRowLimitText, LQuestion::Ok, LMessageIcon::Information);
}

void QuorriAppApp::OnXPathResultSelected(int index) {
  LQuorriXPathPane* pane = XPathPane();
  LQuorriEditorParentWnd* editor = EditorWindow();
  // The index comes from the pane's grid, so it is checked against the entries held now before it
  // is used below.
  if (pane == nullptr || editor == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= pane->Entries().size())
    return;
  auto* document =
      const_cast<LQuorriDocument*>(static_cast<const LQuorriDocument*>(pane->EvaluatedDocument()));
  // The document may have been closed since the evaluation. The editor is asked about the pointer
  // before this method calls anything through it.
  if (document == nullptr || !editor->IsDocumentOpen(document)) return;
  if (mainFrame_->EditorTabCtrl()) mainFrame_->EditorTabCtrl()->SetSelection(0);
  wxBusyCursor wait;
  editor->ActivateDocument(document, true);
  LQuorriView* view = document->GetActiveView();
  if (view == nullptr) return;
  // An empty JSON Pointer is valid and names the whole document, so an empty `evaluatedPointer_`
  // alone does not mean XPath; the format decides then.
  if (!evaluatedPointer_.empty() || document->Format() == kFormatJSON) {
    // Every row of a JSON Pointer evaluation stands for the pointer.
    document->GoToJSONPointer(evaluatedPointer_);
  } else {
    const std::u16string& path = pane->Entries()[static_cast<std::size_t>(index)].nodePath;
    // A row without a node path has no place in the document to go to.
    if (path.empty()) return;
    if (!view->SelectByXPath(false, path)) {
      document->ValidateXMLDocument();
      UpdateResultsPane(false);
      return;
    }
  }
  // Comes last, after the document was activated and the node selected, so that the focus ends in
  // the result grid.
  pane->ResultGrid()->SetFocus();
}

void QuorriAppApp::AddXPathCommands() {
  commands_.Add(
      kCmdEvaluateExpression,
      [this] {
        LQuorriXPathPane* pane = XPathPane();
        // One command serves both ways to evaluate: the pane's menu result tells whether the
        // selection is the context. Unlike the pane's own event, this call passes false for
        // `onTyping`.
        if (pane != nullptr)
          EvaluateExpression(pane->MenuResult() == kCmdEvaluateFromSelection, false);
      },
      [this](LCommandState& state) {
        LQuorriXPathPane* pane = XPathPane();
        state.Enabled = pane != nullptr && !pane->GetExpressionText().empty() &&
                        mainFrame_->IsEditorTabActive();
      });
}
