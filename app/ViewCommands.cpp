// The application's View commands: the text view, the editor split, zoom and
// the display switches of the active document's view. Every checkable item
// shows the state its command toggles.

#include <wx/utils.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/LAppDocumentHost.h"
#include "app/ProfilerFigures.h"
#include "app/QuorriAppApp.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/LValidateResults.h"
#include "frame/CMainFrame.h"
#include "frame/UIRoutines.h"

namespace {

// The ids of the grid view's own commands.
constexpr int kFirstGridViewCommand = 33049;
// Both ends belong to the range, which makes 52 ids.
constexpr int kLastGridViewCommand = 33100;

// A display switch of a view: what it shows now and how to toggle it.
struct LViewSwitch {
  int id;
  // Pointers to members let one pair of callbacks serve all the switches; they are called on the
  // view found at that moment, so no view is stored in the table.
  bool (LQuorriViewBase::*isOn)() const;
  void (LQuorriViewBase::*toggle)();
  bool largeFileView;       // the large-file view has it too
  bool uncheckWithoutView;  // without a document the item shows unchecked
};

// White space and line ends are the two entries open to the large-file view. Word wrap, line
// numbers and indent guides are the ones that uncheck when there is no document.
constexpr LViewSwitch kViewSwitches[] = {
    {kCmdWrapLines, &LQuorriViewBase::IsWordWrapOn, &LQuorriViewBase::ToggleWordWrap, false, true},
    {kCmdShowLineNumbers, &LQuorriViewBase::AreLineNumbersShown,
     &LQuorriViewBase::ToggleLineNumbers, false, true},
    {kCmdShowIndentGuides, &LQuorriViewBase::AreIndentGuidesShown,
     &LQuorriViewBase::ToggleIndentGuides, false, true},
    {kCmdShowWhitespace, &LQuorriViewBase::IsWhitespaceShown, &LQuorriViewBase::ToggleWhitespace,
     true, false},
    {kCmdShowLineEnds, &LQuorriViewBase::AreLineEndsShown, &LQuorriViewBase::ToggleLineEnds, true,
     false},
    {kCmdToggleAnnotations, &LQuorriViewBase::AreAnnotationsShown,
     &LQuorriViewBase::ToggleAnnotations, false, false},
};

}  // namespace

// Shared by the grid and schema view commands. Asking for the view already shown does nothing, so
// choosing a checked item neither switches back nor reloads.
void QuorriAppApp::SwitchToTreeView(int viewKind, std::u16string_view refusal) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  LQuorriDocument* document = ActiveEditorDocument();
  if (editor == nullptr || document == nullptr || document->ViewKind() == viewKind) return;
  // A false result means the document could not be shown that way; what follows then explains why.
  if (editor->SwitchActiveDocumentView(viewKind, true)) return;
  // The text the view refused: its well-formedness errors are listed.
  DocumentHost().Ask(refusal, LQuestion::Ok, LMessageIcon::Warning);
  // A tree view can be refused for XML as well as JSON, so the check follows the format. False
  // asks for the well-formed check without a schema.
  if (document->Format() == kFormatJSON)
    document->ValidateJSONDocument(false);
  else
    document->ValidateXMLDocument();
  UpdateResultsPane(true);
}

void QuorriAppApp::AddViewCommands() {
  // The switches belong to the text view; the large-file view has white
  // space and line ends; other views have none.
  auto switchView = [this](bool largeFileView) -> LQuorriView* {
    // Looked up on each call, because the active document and its view can change between
    // registration and use.
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr) return nullptr;
    const int kind = document->ViewKind();
    // For a document in the large-file view, word wrap (flag false) gets null and is disabled,
    // while white space (flag true) goes on to the active view.
    if (kind != kViewText && !(largeFileView && kind == kViewLargeFile)) return nullptr;
    return document->GetActiveView();
  };
  for (const LViewSwitch& s : kViewSwitches) {
    commands_.Add(
        s.id,
        [switchView, s] {
          // The view is looked up again here instead of relying on the enabled state, so the
          // command does nothing if the view has gone.
          if (LQuorriView* view = switchView(s.largeFileView)) (view->*s.toggle)();
        },
        [this, switchView, s](LCommandState& state) {
          LQuorriView* view = switchView(s.largeFileView);
          state.Enabled = view != nullptr;
          // There are three outcomes. With a usable view the item shows that view's state. With a
          // document in another kind of view it is unchecked. With no document at all it is
          // unchecked just for entries with uncheckWithoutView; for the others Checked keeps the
          // value it came in with.
          if (view != nullptr)
            state.Checked = (view->*s.isOn)();
          else if (s.uncheckWithoutView || ActiveEditorDocument() != nullptr)
            state.Checked = false;
        });
  }
  commands_.Add(
      kCmdTextView,
      [this] {
        LQuorriDocument* document = ActiveEditorDocument();
        if (document == nullptr || document->ViewKind() == kViewText) return;
        // Read before the switch and handed over by pointer, so the text view starts from the
        // document's current content.
        std::u16string text;
        document->GetText(text);
        document->SwitchView(kViewText, true, &text, document->Format());
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        // A large-file document cannot leave its view by this command, nor by the grid and schema
        // commands below, which use the same rule.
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
    // Null for each other kind of view, which disables the whole id range below in the text view.
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr ||
        (document->ViewKind() != kViewGrid && document->ViewKind() != kViewJSONSchema))
      return nullptr;
    return document->GetActiveView();
  };
  std::vector<int> gridCommands;
  // The upper bound is inclusive, so the last id is registered too.
  for (int id = kFirstGridViewCommand; id <= kLastGridViewCommand; ++id) gridCommands.push_back(id);
  for (int id : gridCommands) {
    commands_.Add(
        id,
        [gridView, id] {
          if (LQuorriView* view = gridView()) view->ExecuteViewCommand(id);
        },
        [gridView, id](LCommandState& state) {
          LQuorriView* view = gridView();
          // The event is not dispatched; it is a carrier in which the view writes its answer. It
          // is built with the toolkit's form of the id, whereas ExecuteViewCommand gets the
          // application's own.
          wxUpdateUIEvent update(ToToolkitId(id));
          // Three things must hold: there is a view, the view handles this id, and its answer is
          // enabled. A grid command the schema view does not know thus stays disabled there.
          state.Enabled =
              view != nullptr && view->UpdateViewCommandUI(update) && update.GetEnabled();
        });
  }
  commands_.Add(
      kCmdSplitEditor,
      [this] {
        if (LQuorriEditorParentWnd* editor = EditorWindow()) editor->ToggleSplit();
      },
      [this](LCommandState& state) {
        LQuorriEditorParentWnd* editor = EditorWindow();
        // Enabling depends on the editor tab being in front; the check mark does not, so a split
        // editor stays checked while another tab is shown.
        state.Enabled = editor != nullptr && mainFrame_->IsEditorTabActive();
        state.Checked = editor != nullptr && editor->IsSplit();
      });
  // Profiling of JSON validations and the figure the schema views show.
  auto jsonDocument = [this]() -> LQuorriDocument* {
    // Null for XML and other formats, so the profiling items are disabled and unchecked there. The
    // kind of view plays no part.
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
  // The three items act as a radio group through one number on the document: with a mode of 2, the
  // time item is checked and the other two are not.
  for (const auto& [id, mode] : {std::pair{kCmdProfilerHits, 1}, std::pair{kCmdProfilerTime, 2},
                                 std::pair{kCmdProfilerTimePerHit, 3}}) {
    // The capture mode = mode makes a copy under the same name, since a structured binding cannot
    // be captured directly in C++17. It also keeps the value after the loop's list is gone.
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
  // Zoom acts on the text view, the large-file view and the schema diagram.
  auto zoomView = [this]() -> LQuorriView* {
    LQuorriDocument* document = ActiveEditorDocument();
    // The grid is the single kind ruled out here; what remains still depends on the document
    // having an active view.
    if (document == nullptr || document->ViewKind() == kViewGrid) return nullptr;
    return document->GetActiveView();
  };
  // One registration serves both directions; the flag picks ZoomIn or ZoomOut and the enabled rule
  // is the same.
  for (const auto& [id, zoomIn] : {std::pair{kCmdZoomIn, true}, std::pair{kCmdZoomOut, false}}) {
    commands_.Add(
        id,
        [zoomView, zoomIn = zoomIn] {
          if (LQuorriView* view = zoomView()) zoomIn ? view->ZoomIn() : view->ZoomOut();
        },
        [zoomView](LCommandState& state) { state.Enabled = zoomView() != nullptr; });
  }
  // Passes on the lookup used for the grid commands, so folding and those commands agree on what
  // counts as a tree view.
  AddFoldingCommands(gridView);
  AddSelectionPathCommands();
}

// Each command tries the text view first and the tree view second. The two lookups exclude each
// other by view kind, so at most one of them answers for a document.
void QuorriAppApp::AddFoldingCommands(const std::function<LQuorriView*()>& treeView) {
  // Folding: the text view folds at the caret's line when that line is a
  // fold point; the grid (and the schema diagram) collapse and expand the
  // selected boxes.
  auto textView = [this]() -> LQuorriTextView* {
    LQuorriDocument* document = ActiveEditorDocument();
    if (document == nullptr || document->ViewKind() != kViewText) return nullptr;
    // The cast gives null if the active view is missing or of another class, and the callers then
    // go on to the tree view.
    return dynamic_cast<LQuorriTextView*>(document->GetActiveView());
  };
  // Shared by the four folding commands; the id matters just for tree views, since the text view
  // gives one answer for all of them.
  auto foldState = [textView, treeView](int id, LCommandState& state) {
    if (LQuorriTextView* text = textView()) {
      state.Enabled = text->IsFoldPointAtCaret();
      return;
    }
    // A tree view is asked about the variant with children in both directions: for
    // kCmdCollapseLine the question is whether kCmdCollapseLineAndChildren is enabled.
    LQuorriView* view = treeView();
    if (view == nullptr) {
      state.Enabled = false;
      return;
    }
    // The tree views decide by their selection, as for their own commands.
    wxUpdateUIEvent update(ToToolkitId(id == kCmdCollapseLine || id == kCmdCollapseLineAndChildren
                                           ? kCmdCollapseLineAndChildren
                                           : kCmdExpandLineAndChildren));
    state.Enabled = view->UpdateViewCommandUI(update) && update.GetEnabled();
  };
  // Pairs a command with its action for each family of views. The actions take references, so the
  // caller must have found a view first.
  struct LFoldCommand {
    int id;
    std::function<void(LQuorriTextView&)> text;
    std::function<void(LQuorriView&)> tree;
  };
  // In the text view the argument carries the difference between the paired commands: 0 folds the
  // line and 1 its children too, and for expanding false and true do the same.
  const LFoldCommand folds[] = {
      {kCmdCollapseLine, [](LQuorriTextView& v) { v.FoldAtCaret(0); },
       [](LQuorriView& v) { v.FoldAtCaret(0); }},
      {kCmdExpandLine, [](LQuorriTextView& v) { v.ExpandFoldAtCaret(false); }, [](LQuorriView&) {}},
      {kCmdCollapseLineAndChildren, [](LQuorriTextView& v) { v.FoldAtCaret(1); },
       [](LQuorriView& v) { v.ExecuteViewCommand(kCmdCollapseLineAndChildren); }},
      {kCmdExpandLineAndChildren, [](LQuorriTextView& v) { v.ExpandFoldAtCaret(true); },
       [](LQuorriView& v) { v.ExecuteViewCommand(kCmdExpandLineAndChildren); }},
  };
  // The callbacks capture fold by value because the array is local to this function; a reference
  // would dangle as soon as registration is over.
  for (const LFoldCommand& fold : folds) {
    commands_.Add(
        fold.id,
        [textView, treeView, fold] {
          if (LQuorriTextView* text = textView()) {
            fold.text(*text);
          } else if (LQuorriView* view = treeView()) {
            // The busy cursor lasts until the end of this block, so it covers the tree action;
            // text folding runs without it.
            wxBusyCursor wait;
            fold.tree(*view);
          }
        },
        [foldState, id = fold.id](LCommandState& state) { foldState(id, state); });
  }
  commands_.Add(
      kCmdExpandAll,
      [this] {
        // Works on whatever view is active, not just text and tree views. The item can be enabled
        // with no document open, so the handler has to cope with null itself.
        LQuorriDocument* document = ActiveEditorDocument();
        if (LQuorriView* view = document ? document->GetActiveView() : nullptr)
          view->ExpandAllFolds();
      },
      [this](LCommandState& state) {
        // Tests the frame for null because the state may be asked for without a main frame.
        state.Enabled = mainFrame_ != nullptr && mainFrame_->IsEditorTabActive();
      });
}

// On success the path goes to the clipboard and nothing is shown. On failure the clipboard is left
// alone, and the document is checked so that the cause can appear among the results.
void QuorriAppApp::CopySelectionPath(bool jsonPath) {
  LQuorriDocument* document = ActiveEditorDocument();
  LQuorriView* view = document ? document->GetActiveView() : nullptr;
  if (view == nullptr) return;
  std::u16string path;
  std::unique_ptr<LValidateResults> errors;
  // The errors object is required by both calls but not shown from here; the check below supplies
  // the results instead.
  const bool made =
      jsonPath ? view->GetJSONPathAtCaret(path, errors) : view->GetJSONPointerAtCaret(path, errors);
  if (made) {
    SetClipboardText(path);
    return;
  }
  // The large-file view has told why already (or there is no pointer).
  if (!jsonPath && document->ViewKind() == kViewLargeFile) return;
  // The check is started before the pane is updated, and the message comes last, so the pane has
  // been refreshed by the time the user is told to look for well-formed issues.
  document->ValidateJSONDocument(false);
  UpdateResultsPane(true);
  DocumentHost().Ask(jsonPath ? u"Unable to generate JSONPath for the current selection.\n\n"
                                u"Please select a JSON name or value and check for\n"
                                u"possible well-formed issues."
                              : u"Unable to generate JSONPointer for the current selection.\n\n"
                                u"Please select a JSON name or value and check for\n"
                                u"possible well-formed issues.",
                     LQuestion::Ok, LMessageIcon::Warning);
}

void QuorriAppApp::AddSelectionPathCommands() {
  // One state callback for both items. It asks for JSON but not for a kind of view, so the
  // commands can also be called in the large-file view, which CopySelectionPath treats separately.
  auto jsonState = [this](LCommandState& state) {
    LQuorriDocument* document = ActiveEditorDocument();
    state.Enabled = document != nullptr && document->Format() == kFormatJSON;
  };
  commands_.Add(
      kCmdCopyJSONPointer, [this] { CopySelectionPath(false); }, jsonState);
  commands_.Add(
      kCmdCopyJSONPath, [this] { CopySelectionPath(true); }, jsonState);
}
