/*
 * Stands between a styled text control and its text view: the control's notifications arrive here
 * and become calls on the view, the document or the application's event interface. Create makes
 * the window and binds the handlers, and SetComponent then supplies the control they work on.
 * OpenDocument is the gate, giving the document only while the editor window lists it. Some state
 * passes between events: the last typed character goes from OnCharAdded to HighlightBraces, the
 * Ctrl state from an indicator press to its release, and the view's skip flag from a completion to
 * the next update.
 */
#include "editor/views/LQuorriEditorScintillaParentWnd.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include "commands/FrameCommands.h"
#include "editor/document/DocumentContextPanes.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "editor/views/ScintillaMessages.h"
#include "foundation/StringConvert.h"

namespace {

// The items of the editor's context menu ("EditorContext"); 0 is a separator.
struct ContextItem {
  // A command number of the program, which AppendEditorContextMenu converts with ToToolkitId
  // before the menu sees it.
  int id;
  const char* text;
};
constexpr ContextItem kEditorContextMenu[] = {
    {kCmdEditUndo, "Undo"},
    {kCmdEditRedo, "Redo"},
    {0, nullptr},
    {kCmdEditCut, "Cut"},
    {kCmdEditCopy, "Copy"},
    {kCmdEditPaste, "Paste"},
    {kCmdEditSelectAll, "Select all"},
    {0, nullptr},
    {kCmdNavigateBackward, "Navigate Backward"},
    {kCmdNavigateForward, "Navigate Forward"},
    {kCmdToggleDebuggerBreakpoint, "Toggle debugger breakpoint"},
    {0, nullptr},
    {kCmdMoveToRightPane, "Move to right editor pane"},
    {kCmdMoveToLeftPane, "Move to left editor pane"},
    {0, nullptr},
    {kCmdSave, "Save"},
    {0, nullptr},
    {kCmdOpenAssignedRootSchema, "Open assigned root schema"},
    {kCmdReloadEntryHelpers, "Reload entry-helpers from schema"},
    {0, nullptr},
    {kCmdCopyJSONPointer, "Copy JSON Pointer"},
    {kCmdCopyJSONPath, "Copy JSONPath"},
};

}  // namespace

void AppendEditorContextMenu(wxMenu& menu) {
  for (const ContextItem& item : kEditorContextMenu) {
    if (item.id == 0)
      menu.AppendSeparator();
    else
      menu.Append(ToToolkitId(item.id), item.text);
  }
}

LQuorriEditorScintillaParentWnd::LQuorriEditorScintillaParentWnd(
    LQuorriEditorParentWnd* editorWindow, LQuorriTextView* view)
    : editorWindow_(editorWindow), view_(view) {
  // Registers a bare pointer, which the destructor has to take back. The window itself does not
  // exist until Create is called.
  AddJSONLexerListener(this);
}

LQuorriEditorScintillaParentWnd::~LQuorriEditorScintillaParentWnd() {
  // Unregistered first, so no lexer report reaches an object being destroyed. The view is then
  // told, as its windows go away with this one.
  RemoveJSONLexerListener(this);
  if (view_ != nullptr) view_->OnWindowsDestroyed();
}

// The control's notifications are command events and travel up to their parent, so they are bound
// on this window and need no control yet. If the window cannot be made, nothing is bound.
bool LQuorriEditorScintillaParentWnd::Create(wxWindow* parent, wxWindowID id,
                                             const wxPoint& position, const wxSize& size) {
  if (!wxWindow::Create(parent, id, position, size, wxBORDER_NONE)) return false;
  Bind(wxEVT_SIZE, &LQuorriEditorScintillaParentWnd::OnSize, this);
  Bind(wxEVT_CONTEXT_MENU, &LQuorriEditorScintillaParentWnd::OnContextMenu, this);
  Bind(wxEVT_STC_CHARADDED, &LQuorriEditorScintillaParentWnd::OnCharAdded, this);
  Bind(wxEVT_STC_SAVEPOINTREACHED, &LQuorriEditorScintillaParentWnd::OnSavePoint, this);
  Bind(wxEVT_STC_SAVEPOINTLEFT, &LQuorriEditorScintillaParentWnd::OnSavePoint, this);
  Bind(wxEVT_STC_UPDATEUI, &LQuorriEditorScintillaParentWnd::OnUpdateUI, this);
  Bind(wxEVT_STC_MODIFIED, &LQuorriEditorScintillaParentWnd::OnModified, this);
  Bind(wxEVT_STC_DWELLSTART, &LQuorriEditorScintillaParentWnd::OnDwellStart, this);
  Bind(wxEVT_STC_DWELLEND, &LQuorriEditorScintillaParentWnd::OnDwellEnd, this);
  Bind(wxEVT_STC_INDICATOR_CLICK, &LQuorriEditorScintillaParentWnd::OnIndicatorClick, this);
  Bind(wxEVT_STC_INDICATOR_RELEASE, &LQuorriEditorScintillaParentWnd::OnIndicatorRelease, this);
  Bind(wxEVT_STC_AUTOCOMP_SELECTION, &LQuorriEditorScintillaParentWnd::OnAutoCompletionSelection,
       this);
  return true;
}

// Needs a real control, and is meant for one call per control, as each call binds the handlers
// again. Focus events do not travel up to the parent, so these two are bound on the control
// itself.
void LQuorriEditorScintillaParentWnd::SetComponent(LQuorriStyledTextCtrl* control) {
  control_ = control;
  control_->Bind(wxEVT_SET_FOCUS, &LQuorriEditorScintillaParentWnd::OnComponentFocus, this);
  // A call tip belongs to the view the user points at: it goes with the focus,
  // so that it never stands over another tab or view.
  control_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // Focus can also be lost while the document is being closed, hence the test.
    if (view_ != nullptr && OpenDocument() != nullptr) view_->OnDwellEnd();
  });
}

LQuorriDocument* LQuorriEditorScintillaParentWnd::OpenDocument() const {
  if (view_ == nullptr || editorWindow_ == nullptr) return nullptr;
  LQuorriDocument* document = &view_->Document();
  // CloseDocument takes a document off the list before deleting it, so late events from its
  // control stop here. The view itself must still exist, since it is asked for its document first.
  return editorWindow_->IsDocumentOpen(document) ? document : nullptr;
}

void LQuorriEditorScintillaParentWnd::OnPropertyNames(const std::set<std::u16string>& names,
                                                      const void* document, int) {
  if (view_ == nullptr || control_ == nullptr) return;
  // The control's direct pointer serves only as an identity: names reported for another control's
  // text are not merged into this view.
  if (document == reinterpret_cast<const void*>(control_->DirectPointer()))
    view_->MergeLexedPropertyNames(names);
}

void LQuorriEditorScintillaParentWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (control_ != nullptr) control_->SetSize(GetClientSize());
}

void LQuorriEditorScintillaParentWnd::OnContextMenu(wxContextMenuEvent& event) {
  LEditorWindowEvents* events = editorWindow_ ? editorWindow_->Events() : nullptr;
  if (events == nullptr) return;
  wxMenu menu;
  AppendEditorContextMenu(menu);
  wxPoint point = event.GetPosition();
  // A menu opened from the keyboard carries no position, so the mouse pointer's place is used.
  if (point == wxDefaultPosition) point = wxGetMousePosition();
  // The menu is a local object, so the listener must be done with it when the call returns.
  events->ShowContextMenu(menu, point);
}

void LQuorriEditorScintillaParentWnd::OnCharAdded(wxStyledTextEvent& event) {
  if (OpenDocument() == nullptr) {
    event.Skip();
    return;
  }
  const int character = event.GetKey();
  // The new line is indented first, so the view's own handling below sees the line with its
  // indent.
  if (character == '\n') view_->IndentNewLine();
  view_->OnCharAdded(character);
  // Kept for the next content update, where HighlightBraces uses it to look at the character just
  // typed.
  lastTypedCharacter_ = character;
}

void LQuorriEditorScintillaParentWnd::OnSavePoint(wxStyledTextEvent& event) {
  LQuorriDocument* document = OpenDocument();
  if (document == nullptr) {
    event.Skip();
    return;
  }
  // One handler serves both events. Undoing back to the saved state reaches the save point again
  // and so clears the modified mark.
  if (event.GetEventType() == wxEVT_STC_SAVEPOINTREACHED)
    document->MarkUnmodified();
  else
    document->MarkModified();
}

void LQuorriEditorScintillaParentWnd::OnModified(wxStyledTextEvent& event) {
  LQuorriDocument* document = OpenDocument();
  if (document == nullptr) {
    event.Skip();
    return;
  }
  // The control reports styling and other changes through the same event. Only inserted or deleted
  // text counts, or colouring a file would look like an edit.
  if (event.GetModificationType() & (sci::kModInsertText | sci::kModDeleteText))
    document->OnContentChanged();
}

// Gives the document the same notice as OnModified, for a caller that has no event to pass.
void LQuorriEditorScintillaParentWnd::OnTextReplaced() {
  if (LQuorriDocument* document = OpenDocument()) document->OnContentChanged();
}

void LQuorriEditorScintillaParentWnd::OnDwellEnd(wxStyledTextEvent& event) {
  if (OpenDocument() == nullptr) {
    event.Skip();
    return;
  }
  view_->OnDwellEnd();
}

void LQuorriEditorScintillaParentWnd::OnDwellStart(wxStyledTextEvent& event) {
  if (OpenDocument() == nullptr) {
    event.Skip();
    return;
  }
  view_->OnDwellStart(event.GetPosition());
}

void LQuorriEditorScintillaParentWnd::OnIndicatorRelease(wxStyledTextEvent& event) {
  if (OpenDocument() == nullptr) {
    event.Skip();
    return;
  }
  // The release reports no modifiers: Ctrl counts when it was held at the
  // press or is held now.
  const bool control = controlAtIndicatorClick_ || wxGetKeyState(WXK_CONTROL);
  // Cleared after use, so that one Ctrl press does not count for a later release.
  controlAtIndicatorClick_ = false;
  view_->OnIndicatorRelease(event.GetPosition(), control);
}

void LQuorriEditorScintillaParentWnd::OnIndicatorClick(wxStyledTextEvent& event) {
  event.Skip();
  // Each press overwrites the flag, so a plain click also removes a Ctrl left over from a press
  // without a release.
  controlAtIndicatorClick_ = (event.GetModifiers() & wxSTC_KEYMOD_CTRL) != 0;
}

void LQuorriEditorScintillaParentWnd::OnAutoCompletionSelection(wxStyledTextEvent& event) {
  LQuorriDocument* document = OpenDocument();
  if (document == nullptr) {
    event.Skip();
    return;
  }
  if (document->Format() != kFormatJSON) return;
  // A chosen name that the text already follows with '": ' is not typed
  // twice. The item replaces what was typed of it, from the word's start to
  // the caret, so the separator follows the caret.
  const std::intptr_t p = control_->Call(sci::kGetCurrentPos);
  const auto line = control_->Call(sci::kLineFromPosition, static_cast<std::uintptr_t>(p));
  const auto lineEnd = control_->Call(sci::kGetLineEndPosition, static_cast<std::uintptr_t>(line));
  auto at = [this](std::intptr_t q) {
    return static_cast<char>(control_->Call(sci::kGetCharAt, static_cast<std::uintptr_t>(q)));
  };
  // In the line "na": 1, starting at 0 with the caret at 3 behind na, the line ends at 7, which is
  // at least 3 + 3, and positions 3 to 5 hold the quote, the colon and the space. The length test
  // comes first so that all three are read from this line.
  if (lineEnd >= p + 3 && at(p) == '"' && at(p + 1) == ':' && at(p + 2) == ' ')
    view_->SetSkipSeparator(true);
}

void LQuorriEditorScintillaParentWnd::OnComponentFocus(wxFocusEvent& event) {
  event.Skip();
  LQuorriDocument* document = OpenDocument();
  if (document == nullptr) return;
  // No focus is asked for, as the control has just received it.
  editorWindow_->ActivateDocument(document, false);
  view_->MarkContextDirty();
}

void LQuorriEditorScintillaParentWnd::OnUpdateUI(wxStyledTextEvent& event) {
  LQuorriDocument* document = OpenDocument();
  if (document == nullptr) {
    event.Skip();
    return;
  }
  const int updated = event.GetUpdated();
  // Updates that only scroll change neither the caret nor the braces.
  if (!(updated & (sci::kUpdateContent | sci::kUpdateSelection))) return;
  // The control reports while it paints; the status bar is drawn after that.
  CallAfter([this] {
    // This runs later from the event loop, so the pointers are read and tested at that time
    // instead of being captured.
    LEditorWindowEvents* events = editorWindow_ ? editorWindow_->Events() : nullptr;
    if (view_ == nullptr || events == nullptr) return;
    std::u16string status;
    events->ShowCaretStatus(view_->GetStatusText(status));
    // While the pointer switch is on, the first pane shows the caret's pointer.
    LDocumentContextPanes* panes =
        view_->Document().Host() ? view_->Document().Host()->ContextPanes() : nullptr;
    if (panes != nullptr && panes->IsJSONPointerShownInStatusLine() &&
        view_->Document().Format() == kFormatJSON)
      panes->ShowParentPath(view_->PointerStatusText());
  });
  if (view_->SkipSeparator()) {
    // By now the chosen name is in the text: "na": 1 has become "name": 1 with the caret at 5, and
    // 5 + 3 puts it at 8, on the value. Equal ends make a plain caret without a selection, and the
    // flag is cleared so that the jump happens once.
    const auto caret = control_->Call(sci::kGetCurrentPos) + 3;
    control_->Call(sci::kSetSel, static_cast<std::uintptr_t>(caret), caret);
    view_->SetSkipSeparator(false);
  } else {
    HighlightBraces((updated & sci::kUpdateContent) != 0);
  }
  if (updated & sci::kUpdateSelection) view_->OnCaretMoved();
}

// After typing, the character left of the caret is examined, otherwise the one right of it. Typing
// the second brace of {} leaves the caret at 2, so p becomes 1 and the match is 0.
void LQuorriEditorScintillaParentWnd::HighlightBraces(bool contentChanged) {
  int typed = 0;
  if (contentChanged) {
    // Only a content update uses up the typed character, so a later caret move goes back to the
    // right-hand character.
    typed = lastTypedCharacter_;
    lastTypedCharacter_ = 0;
  }
  // Clears the old marks before any early return, so they vanish when the caret leaves a brace.
  control_->Call(sci::kBraceHighlight, static_cast<std::uintptr_t>(-1), -1);
  std::intptr_t p = control_->Call(sci::kGetCurrentPos);
  if (typed != 0) --p;
  if (p < 0 || view_->Document().Format() != kFormatJSON) return;
  const std::intptr_t match = control_->Call(sci::kBraceMatch, static_cast<std::uintptr_t>(p));
  const int c =
      typed != 0
          ? typed
          : static_cast<char>(control_->Call(sci::kGetCharAt, static_cast<std::uintptr_t>(p)));
  if (c != '[' && c != ']' && c != '{' && c != '}') return;
  // A negative match means the brace has no partner, and it is then marked as bad.
  if (match >= 0)
    control_->Call(sci::kBraceHighlight, static_cast<std::uintptr_t>(p), match);
  else
    control_->Call(sci::kBraceBadLight, static_cast<std::uintptr_t>(p));
}
