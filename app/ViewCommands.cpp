// The application's View commands: the text view, the editor split, zoom and
// the display switches of the active document's view. Every checkable item
// shows the state its command toggles.

#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"

namespace {

// A display switch of a view: what it shows now and how to toggle it.
struct LViewSwitch {
  int id;
  bool (LQuorriViewBase::*isOn)() const;
  void (LQuorriViewBase::*toggle)();
};

constexpr LViewSwitch kViewSwitches[] = {
    {kCmdWrapLines, &LQuorriViewBase::IsWordWrapOn, &LQuorriViewBase::ToggleWordWrap},
    {kCmdShowLineNumbers, &LQuorriViewBase::AreLineNumbersShown,
     &LQuorriViewBase::ToggleLineNumbers},
    {kCmdShowIndentGuides, &LQuorriViewBase::AreIndentGuidesShown,
     &LQuorriViewBase::ToggleIndentGuides},
    {kCmdShowWhitespace, &LQuorriViewBase::IsWhitespaceShown, &LQuorriViewBase::ToggleWhitespace},
    {kCmdShowLineEnds, &LQuorriViewBase::AreLineEndsShown, &LQuorriViewBase::ToggleLineEnds},
    {kCmdToggleAnnotations, &LQuorriViewBase::AreAnnotationsShown,
     &LQuorriViewBase::ToggleAnnotations},
};

}  // namespace

void QuorriAppApp::AddViewCommands() {
  // The switches belong to the text view; other views have none.
  auto textView = [this]() -> LQuorriView* {
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr || document->ViewKind() != kViewText) return nullptr;
    return document->GetActiveView();
  };
  for (const LViewSwitch& s : kViewSwitches) {
    commands_.Add(
        s.id,
        [textView, s] {
          if (LQuorriView* view = textView()) (view->*s.toggle)();
        },
        [textView, s](LCommandState& state) {
          LQuorriView* view = textView();
          state.Enabled = view != nullptr;
          state.Checked = view != nullptr && (view->*s.isOn)();
        });
  }
  commands_.Add(
      kCmdTextView,
      [this] {
        LQuorriDocument* document = ActiveEditorDocument();
        if (document == nullptr || document->ViewKind() == kViewText) return;
        std::u16string text;
        document->GetText(text);
        document->SwitchView(kViewText, true, &text, document->Format());
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled = document != nullptr && document->ViewKind() != kViewLargeFile;
        state.Checked = document != nullptr && document->ViewKind() == kViewText;
      });
  // The grid and schema views are not part of the window yet: their items
  // stay disabled and show only whether such a view is active.
  for (const auto& [id, kind] :
       {std::pair{kCmdGridView, kViewGrid}, std::pair{kCmdSchemaView, kViewJSONSchema}}) {
    commands_.Add(
        id, [] {},
        [this, kind = kind](LCommandState& state) {
          LQuorriDocument* document = ActiveEditorDocument();
          state.Enabled = false;
          state.Checked = document != nullptr && document->ViewKind() == kind;
        });
  }
  commands_.Add(
      kCmdSplitEditor,
      [this] {
        if (LQuorriEditorParentWnd* editor = EditorWindow()) editor->ToggleSplit();
      },
      [this](LCommandState& state) {
        LQuorriEditorParentWnd* editor = EditorWindow();
        state.Enabled = editor != nullptr && mainFrame_->IsEditorTabActive();
        state.Checked = editor != nullptr && editor->IsSplit();
      });
  for (const auto& [id, zoomIn] : {std::pair{kCmdZoomIn, true}, std::pair{kCmdZoomOut, false}}) {
    commands_.Add(
        id,
        [textView, zoomIn = zoomIn] {
          if (LQuorriView* view = textView()) zoomIn ? view->ZoomIn() : view->ZoomOut();
        },
        [textView](LCommandState& state) { state.Enabled = textView() != nullptr; });
  }
}
