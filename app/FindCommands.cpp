// The search commands of the Edit menu, the accelerators and the Find and
// Replace pane's buttons, and the small navigation commands: go to line,
// matching brace, backward and forward through the document's JSON Pointer
// history. The pane holds the request; the active view of the active
// document finds and replaces.

#include <wx/utils.h>

#include <algorithm>
#include <climits>

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "dialogs/LQuorriGotoLineDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/TextPatternSearch.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriFindReplacePane.h"

namespace {

constexpr char16_t kEndOfDocumentQuestion[] =
    u"Search reached end of document. No more occurrences found.\n\nContinue from beginning?";

}  // namespace

// Null without a main frame, so callers test the result.
LQuorriFindReplacePane* QuorriAppApp::FindReplacePane() const {
  return mainFrame_ ? mainFrame_->FindReplacePane() : nullptr;
}

// The selection has to be in the pane before FindOrReplace runs, because that reads its request
// from the pane. Without a selection nothing is searched: the plain command puts the focus in the
// find box, the from-end variant just shows the pane.
void QuorriAppApp::ShowFindWithSelection(bool fromSelectionEnd) {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  LQuorriFindReplacePane* pane = FindReplacePane();
  if (view == nullptr || pane == nullptr) return;
  mainFrame_->ShowPane(kPaneFindReplace);
  std::u16string selected;
  view->GetSelectedText(selected);
  if (!selected.empty()) {
    pane->SetFindText(selected);
    FindOrReplace(fromSelectionEnd, false, false);
  } else if (!fromSelectionEnd) {
    pane->FocusFindText();
  }
}

// Does one find or replace step, or with `all` repeats the step until nothing is found and the
// user declines to go on from the beginning. The request is read from the pane once, so edits made
// there during a long search do not change the running one.
void QuorriAppApp::FindOrReplace(bool fromSelectionEnd, bool replace, bool all) {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  LQuorriFindReplacePane* pane = FindReplacePane();
  if (view == nullptr || pane == nullptr) return;
  LSearchOptions request;
  pane->GetSearchOptions(request);
  if (!replace) pane->AddToHistory(request.findText);
  pane->HideHistory();
  if (request.findText.empty()) return;
  // A pattern that does not compile is told once, before any view searches.
  if (request.regularExpression) {
    // Searching an empty text costs next to nothing and still reports a pattern that does not
    // compile.
    const LTextSearchResult check =
        FindTextPattern({}, 0, 0, {request.findText, request.matchCase, request.wholeWord, true});
    if (check.status == LTextSearchStatus::InvalidPattern) {
      documentHost_->Ask(check.message, LQuestion::Ok, LMessageIcon::Warning);
      return;
    }
  }
  const bool largeFile = document->ViewKind() == kViewLargeFile;
  // Kept to compare with the editor window that exists after each search.
  LQuorriEditorParentWnd* editor = EditorWindow();
  // Opened once around the whole loop, so that the replacements of all passes, including those
  // after a restart from the beginning, belong to one undo action.
  if (all) view->BeginUndoAction();
  for (;;) {
    bool found = false;
    bool stopped = false;
    {
      wxBusyCursor wait;
      if (largeFile) pane->BeginLargeFileSearch();
      // Only Find takes the start position and can report a stop; on the replace path `stopped`
      // stays false.
      if (replace)
        view->Replace(request.findText, request.replaceText, request.matchCase, request.wholeWord,
                      request.regularExpression, found);
      else
        found = view->Find(request.findText, request.matchCase, request.wholeWord, fromSelectionEnd,
                           request.regularExpression, stopped);
      // The pane is looked up again, since it too may have gone while the search handled messages;
      // the old pointer is compared but not used unless it still matches.
      if (largeFile && FindReplacePane() == pane) pane->EndLargeFileSearch();
    }
    // A long search keeps the windows painted: the document may be gone.
    if (editor == nullptr || EditorWindow() != editor || !editor->IsDocumentOpen(document) ||
        document->GetActiveView() != view)
      return;
    // A stopped search also has nothing found, so this test comes first; otherwise the user would
    // be asked about the end of the document after stopping.
    if (stopped) break;
    // "No" and "Cancel" both end the loop. After "Yes" the same request runs again from the start,
    // and if there is still no match the question returns.
    if (!found) {
      if (documentHost_->Ask(kEndOfDocumentQuestion, LQuestion::YesNoCancel,
                             LMessageIcon::Question) != LAnswer::Yes)
        break;
      view->GoToDocumentStart();
      continue;
    }
    if (!all) break;
  }
  if (all) view->EndUndoAction();
}

void QuorriAppApp::GoToLineOfActiveView() {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  if (view == nullptr || mainFrame_ == nullptr) return;
  LQuorriGotoLineDlg dialog(mainFrame_);
  if (!documentHost_->Dialogs().RunGotoLine(dialog)) return;
  // The dialog handles messages while it is open, so the jump is dropped unless the same document
  // and view are still active.
  if (ActiveEditorDocument() != document || document->GetActiveView() != view) return;
  wxBusyCursor wait;
  view->GoToPosition(static_cast<int>(std::min<std::int64_t>(dialog.Line(), INT_MAX)),
                     static_cast<int>(std::min<std::int64_t>(dialog.Position(), INT_MAX)), 0, 0);
  view->SetFocus();
}

// Registers each command with an action and a state callback. The helper lambdas are captured by
// value because the callbacks run long after this function has returned; they look up the pane,
// document and view afresh on each call rather than holding pointers to them.
void QuorriAppApp::AddFindCommands() {
  // Without a pane the text is empty, which disables the commands that use searchState or
  // replaceState.
  auto findText = [this]() {
    LSearchOptions request;
    if (LQuorriFindReplacePane* pane = FindReplacePane()) pane->GetSearchOptions(request);
    return request.findText;
  };
  auto editorTab = [this]() { return mainFrame_ != nullptr && mainFrame_->IsEditorTabActive(); };
  // Replacing needs a view that takes edits: not a large-file view outside
  // its edit mode.
  auto canReplace = [this]() {
    LQuorriDocument* document = ActiveEditorDocument();
    LQuorriView* view = document ? document->GetActiveView() : nullptr;
    return view != nullptr && (document->ViewKind() != kViewLargeFile || view->IsEditable());
  };
  auto searchState = [editorTab, findText](LCommandState& state) {
    state.Enabled = editorTab() && !findText().empty();
  };
  auto replaceState = [editorTab, findText, canReplace](LCommandState& state) {
    state.Enabled = editorTab() && !findText().empty() && canReplace();
  };
  auto editorTabState = [editorTab](LCommandState& state) { state.Enabled = editorTab(); };
  // While a large-file search runs, the command asks it to stop instead of starting a second
  // search inside the first, which is possible because messages are still handled during the
  // search.
  auto findNext = [this] {
    LQuorriFindReplacePane* pane = FindReplacePane();
    if (pane != nullptr && pane->IsLargeFileSearchRunning()) {
      pane->RequestStop();
      return;
    }
    FindOrReplace(true, false, false);
  };

  commands_.Add(
      kCmdFind, [this] { ShowFindWithSelection(false); }, editorTabState);
  commands_.Add(
      kCmdFindSelectionFromEnd, [this] { ShowFindWithSelection(true); }, editorTabState);
  commands_.Add(
      kCmdFindButton, [this] { FindOrReplace(false, false, false); }, searchState);
  commands_.Add(kCmdFindNextButton, findNext, searchState);
  // Unlike the pane's button, this is enabled with an empty find text too; FindOrReplace then
  // returns before searching.
  commands_.Add(kCmdFindNext, findNext, editorTabState);
  commands_.Add(
      kCmdReplaceButton, [this] { FindOrReplace(false, true, false); }, replaceState);
  commands_.Add(
      kCmdReplace, [this] { FindOrReplace(false, true, false); }, replaceState);
  // Takes the same path as a single replace, with `all` set to keep the loop going.
  commands_.Add(
      kCmdReplaceAllButton, [this] { FindOrReplace(false, true, true); }, replaceState);

  // Lines and braces: the text and the large-file view.
  auto lineView = [this]() -> LQuorriView* {
    // The state and the actions share this test of the view kind. It can still return null for a
    // matching document that has no active view, so the result is checked before use.
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr ||
        (document->ViewKind() != kViewText && document->ViewKind() != kViewLargeFile))
      return nullptr;
    return document->GetActiveView();
  };
  auto lineViewState = [lineView](LCommandState& state) { state.Enabled = lineView() != nullptr; };
  commands_.Add(
      kCmdGoToLine, [this] { GoToLineOfActiveView(); }, lineViewState);
  commands_.Add(
      kCmdGoToMatchingBrace,
      [lineView] {
        if (LQuorriView* view = lineView()) view->GoToMatchingBrace();
      },
      lineViewState);

  // The JSON Pointer history of a JSON document.
  auto jsonDocument = [this]() -> LQuorriDocument* {
    // Depends on the document's format alone, not on its view kind, so the history commands are
    // enabled in any view of a JSON document.
    LQuorriDocument* document = ActiveEditorDocument();
    return document != nullptr && document->Format() == kFormatJSON ? document : nullptr;
  };
  auto jsonState = [jsonDocument](LCommandState& state) {
    state.Enabled = jsonDocument() != nullptr;
  };
  commands_.Add(
      kCmdNavigateBackward,
      [jsonDocument] {
        // Looked up again when the command runs, as the active document may differ from the one
        // the state was computed for.
        if (LQuorriDocument* document = jsonDocument()) document->NavigateBackward();
      },
      jsonState);
  commands_.Add(
      kCmdNavigateForward,
      [jsonDocument] {
        if (LQuorriDocument* document = jsonDocument()) document->NavigateForward();
      },
      jsonState);
}
