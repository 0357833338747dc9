// The application's View commands: the text view, the editor split, zoom and
// the display switches of the active document's view. Every checkable item
// shows the state its command toggles.

#include "app/LAppDocumentHost.h"
#include "app/ProfilerFigures.h"
#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"

#include <vector>

namespace {

// The ids of the grid view's own commands.
constexpr int kFirstGridViewCommand = 33049;
constexpr int kLastGridViewCommand = 33100;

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

void QuorriAppApp::SwitchToTreeView(int viewKind, std::u16string_view refusal) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  LQuorriDocument* document = ActiveEditorDocument();
  if (editor == nullptr || document == nullptr || document->ViewKind() == viewKind) return;
  if (editor->SwitchActiveDocumentView(viewKind, true)) return;
  // The text the view refused: its well-formedness errors are listed.
  DocumentHost().Ask(refusal, LQuestion::Ok, LMessageIcon::Warning);
  if (document->Format() == kFormatJSON)
    document->ValidateJSONDocument(false);
  else
    document->ValidateXMLDocument();
  UpdateResultsPane(true);
}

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
  commands_.Add(
      kCmdGridView,
      [this] {
        SwitchToTreeView(kViewGrid,
                         u"Unable to switch to GridView. Please check for well-formed errors!");
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled = document != nullptr && document->ViewKind() != kViewLargeFile;
        state.Checked = document != nullptr && document->ViewKind() == kViewGrid;
      });
  commands_.Add(
      kCmdSchemaView,
      [this] {
        SwitchToTreeView(
            kViewJSONSchema,
            u"Unable to switch to JSON Schema view. Please check for well-formed errors!");
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled = document != nullptr && document->ViewKind() != kViewLargeFile;
        state.Checked = document != nullptr && document->ViewKind() == kViewJSONSchema;
      });
  // The grid's own commands (insert, append, copy forms) and, in a grid,
  // collapsing and expanding the selected boxes go to the grid view; the
  // schema view takes those of the range it has (documentation, folding).
  auto gridView = [this]() -> LQuorriView* {
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr ||
        (document->ViewKind() != kViewGrid && document->ViewKind() != kViewJSONSchema))
      return nullptr;
    return document->GetActiveView();
  };
  std::vector<int> gridCommands{kCmdCollapseLineAndChildren, kCmdExpandLineAndChildren};
  for (int id = kFirstGridViewCommand; id <= kLastGridViewCommand; ++id) gridCommands.push_back(id);
  for (int id : gridCommands) {
    commands_.Add(
        id,
        [gridView, id] {
          if (LQuorriView* view = gridView()) view->ExecuteViewCommand(id);
        },
        [gridView, id](LCommandState& state) {
          LQuorriView* view = gridView();
          wxUpdateUIEvent update(ToToolkitId(id));
          state.Enabled = view != nullptr && view->UpdateViewCommandUI(update) && update.GetEnabled();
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
  // Profiling of JSON validations and the figure the schema views show.
  auto jsonDocument = [this]() -> LQuorriDocument* {
    LQuorriDocument* document = ActiveEditorDocument();
    return document != nullptr && document->Format() == kFormatJSON ? document : nullptr;
  };
  commands_.Add(
      kCmdToggleProfiling,
      [this, jsonDocument] {
        LQuorriDocument* document = jsonDocument();
        if (document != nullptr && EditorWindow() != nullptr)
          ToggleProfiling(*EditorWindow(), *document);
      },
      [jsonDocument](LCommandState& state) {
        LQuorriDocument* document = jsonDocument();
        state.Enabled = document != nullptr;
        state.Checked = document != nullptr && document->profiling;
      });
  for (const auto& [id, mode] : {std::pair{kCmdProfilerHits, 1}, std::pair{kCmdProfilerTime, 2},
                                 std::pair{kCmdProfilerTimePerHit, 3}}) {
    commands_.Add(
        id,
        [this, jsonDocument, mode = mode] {
          LQuorriDocument* document = jsonDocument();
          if (document != nullptr && EditorWindow() != nullptr)
            SetProfilerDisplayMode(*EditorWindow(), *document, mode);
        },
        [jsonDocument, mode = mode](LCommandState& state) {
          LQuorriDocument* document = jsonDocument();
          state.Enabled = document != nullptr;
          state.Checked = document != nullptr && document->profilerDisplayMode == mode;
        });
  }
  // Zoom acts on the text view and on the schema diagram.
  auto zoomView = [this, textView]() -> LQuorriView* {
    if (LQuorriView* view = textView()) return view;
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr || document->ViewKind() != kViewJSONSchema) return nullptr;
    return document->GetActiveView();
  };
  for (const auto& [id, zoomIn] : {std::pair{kCmdZoomIn, true}, std::pair{kCmdZoomOut, false}}) {
    commands_.Add(
        id,
        [zoomView, zoomIn = zoomIn] {
          if (LQuorriView* view = zoomView()) zoomIn ? view->ZoomIn() : view->ZoomOut();
        },
        [zoomView](LCommandState& state) { state.Enabled = zoomView() != nullptr; });
  }
}
