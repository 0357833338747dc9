/*
 * Connects a document to the schema diagram: text goes into the model, which fills the diagram
 * window, and selection, focus and menu events come back to this class and on to the document and
 * its editor window. Create must run before the view can show or accept text, and until then the
 * window pointer is null. Window and view may be destroyed in either order, so each side cuts its
 * links to the other when it goes first. Commands return whether they were handled, which lets the
 * caller offer unhandled ones elsewhere. Generating documentation works on a clone of the
 * displayed tree and opens the result as a new text document.
 */
#include "grid/schema/window/LQuorriJSONSchemaView.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "commands/CommandIds.h"
#include "commands/EditCommandDispatch.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LAppOptions.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "jsonschema/documentation/SchemaDocumentation.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// The diagram's context menu: groups of command ids, a separator between.
struct LSchemaMenuItem {
  int id;
  const char* text;
};
// An entry whose id has no case in ExecuteViewCommand is passed on when chosen, so a new command
// run by this view needs a case there as well.
const std::vector<std::vector<LSchemaMenuItem>> kSchemaContextMenu = {
    {{kCmdMoveToRightPane, "Move to right editor pane"},
     {kCmdMoveToLeftPane, "Move to left editor pane"}},
    {{kCmdSchemaExpandAll, "Expand All"}, {kCmdSchemaCollapseAll, "Collapse All"}},
    {{kCmdZoomIn, "Zoom In"}, {kCmdZoomOut, "Zoom Out"}},
    {{kCmdGenerateSchemaDocumentation, "Generate JSON Schema documentation (HTML)"}},
    {{kCmdSave, "Save"}},
};

// The range of ids whose enabled state UpdateViewCommandUI decides, both ends included.
constexpr int kFirstGridCommand = 33049;
constexpr int kLastGridCommand = 33100;

}  // namespace

LQuorriJSONSchemaView::LQuorriJSONSchemaView(LQuorriDocument& document, const LColorScheme& colors)
    : LQuorriNeutralView(document, colors) {}

LQuorriJSONSchemaView::~LQuorriJSONSchemaView() {
  // The window may outlive the view by a moment: it keeps no tree and asks
  // this view nothing from here on.
  if (diagram_) {
    // Cleared first, because the callback captures this view and the window may run it after the
    // view is gone.
    diagram_->onDestroy = nullptr;
    model_.Reset();
    // The manager is this view's own model_, which dies with the view, so the window must stop
    // pointing at it.
    diagram_->SetManager(nullptr);
  }
  // Also runs when the window went first, so the model ends up detached either way.
  model_.Attach(nullptr, nullptr);
}

// Hands the model to the window as its manager, then attaches the model to the window and to this
// view, which receives its events. The window is a child of `parent`, which destroys it; this view
// holds just a weak reference. It starts hidden until Show.
bool LQuorriJSONSchemaView::Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent,
                                   const wxRect& rectangle, LAppOptions& /*settings*/) {
  editorWindow_ = editorWindow;
  diagram_ = new LJSONSchemaGridView(parent, kWindowId, &model_, "GridView");
  diagram_->SetSize(rectangle);
  diagram_->Hide();
  model_.Attach(diagram_, this);
  // A window that goes first takes its boxes (and their nodes) with it.
  diagram_->onDestroy = [this] {
    model_.Reset();
    model_.Attach(nullptr, nullptr);
  };
  return true;
}

wxWindow* LQuorriJSONSchemaView::GetWindow() const {
  return diagram_;
}

// The boxes are laid out again on each showing, before focus moves to the diagram.
void LQuorriJSONSchemaView::Show(bool setFocus) {
  if (!diagram_) return;
  diagram_->Show();
  diagram_->Relayout();
  if (setFocus) diagram_->SetFocus();
}

void LQuorriJSONSchemaView::Hide() {
  if (diagram_) diagram_->Hide();
}

// Empties the model but keeps the window and the attachment, so SetText can fill the same view
// again. Close comes here too.
void LQuorriJSONSchemaView::Reset() {
  model_.Reset();
}

void LQuorriJSONSchemaView::SetFocus() {
  if (diagram_) diagram_->SetFocus();
}

// A size below 1 is raised to 1 point. The font becomes the diagram's unzoomed base, so the
// current zoom still applies on top of it.
void LQuorriJSONSchemaView::ApplyFont(const LFontSetting& font) {
  if (!diagram_) return;
  font_ = wxFont(wxFontInfo(std::max(1, font.Size)).FaceName(Wx(font.Name)));
  diagram_->SetDiagramFont(font_, true, true);
}

// Returns false, with the document told nothing, when there is no window or the model rejects the
// text. On success the save point is set before the document hears of the new content.
bool LQuorriJSONSchemaView::SetText(std::u16string_view text, bool /*emptyUndo*/, bool setSavePoint,
                                    bool /*updateAssociation*/) {
  if (!diagram_ || !model_.SetText(text)) return false;
  if (setSavePoint) SetSavePoint();
  Document().OnContentChanged();
  return true;
}

void LQuorriJSONSchemaView::GetText(std::u16string& text) {
  model_.GetText(text);
}

// The buffer is left untouched when the model has no diagram, but the encoding is set in both
// cases.
void LQuorriJSONSchemaView::GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) {
  std::u16string text;
  model_.GetText(text);
  if (model_.HasDiagram()) buffer.AppendString(text);
  encoding = 1;
}

void LQuorriJSONSchemaView::ZoomIn() {
  if (diagram_) diagram_->Zoom(true);
}

void LQuorriJSONSchemaView::ZoomOut() {
  if (diagram_) diagram_->Zoom(false);
}

bool LQuorriJSONSchemaView::HasSelection(bool /*forCut*/) const {
  return diagram_ && diagram_->HasSelection();
}

// Without selected text the clipboard keeps its contents. The clipboard takes ownership of the
// data object, so it is not deleted here, and each successful Open must be matched by Close or
// other programs stay locked out.
void LQuorriJSONSchemaView::Copy() {
  std::u16string text;
  model_.CopySelectionAsJSON(text);
  if (text.empty() || !wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(Wx(text)));
  wxTheClipboard->Close();
}

void LQuorriJSONSchemaView::Paste() {
  // The diagram is read-only: the clipboard is read and its text dropped.
  if (!wxTheClipboard->Open()) return;
  wxTextDataObject data;
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
}

// Guards the edit commands, so that Copy or Undo meant for another focused window is not taken by
// the diagram.
bool LQuorriJSONSchemaView::HasDiagramFocus() const {
  return diagram_ && wxWindow::FindFocus() == diagram_;
}

bool LQuorriJSONSchemaView::ExecuteEditCommand(int id) {
  if (!HasDiagramFocus()) return false;
  switch (id) {
    case kCmdEditCopy:
      Copy();
      return true;
    case kCmdEditPaste:
      Paste();
      return true;
    // Reported as handled although nothing happens; returning false would let the command be
    // offered to another handler while the diagram has the focus.
    case kCmdEditCut:
    case kCmdEditUndo:
    case kCmdEditRedo:
      // Nothing to cut, and the diagram records no steps.
      return true;
    default:
      return false;
  }
}

bool LQuorriJSONSchemaView::UpdateEditCommandUI(wxUpdateUIEvent& item) {
  if (!HasDiagramFocus()) return false;
  // Select All is left to others; Undo and Redo stay off: the diagram
  // records no steps.
  return UpdateEditCommand(item, FromToolkitId(item.GetId()),
                           {.copy = [&] { return HasSelection(false); },
                            .cut = [&] { return HasSelection(false); },
                            .paste = [&] { return CanPaste(); },
                            .selectAll = nullptr,
                            .undo = [] { return false; },
                            .redo = [] { return false; }});
}

// Serves outside callers as well as the context menu. True means the command belongs to this view,
// even if generating the documentation ended in a warning.
bool LQuorriJSONSchemaView::ExecuteViewCommand(int id) {
  switch (id) {
    case kCmdGenerateSchemaDocumentation:
      GenerateHTMLDocumentation();
      return true;
    case kCmdSchemaExpandAll:
      model_.SetAllExpanded(true);
      return true;
    case kCmdSchemaCollapseAll:
      model_.SetAllExpanded(false);
      return true;
    default:
      return false;
  }
}

// Ids outside the range are left to others. Inside it this view answers for every id, switching on
// its three own commands and disabling the rest.
bool LQuorriJSONSchemaView::UpdateViewCommandUI(wxUpdateUIEvent& item) {
  const int id = FromToolkitId(item.GetId());
  if (id < kFirstGridCommand || id > kLastGridCommand) return false;
  item.Enable(id == kCmdGenerateSchemaDocumentation || id == kCmdSchemaExpandAll ||
              id == kCmdSchemaCollapseAll);
  return true;
}

// The diagram remembers its position in any case, but the document is marked unmodified only when
// the view has an editor window.
void LQuorriJSONSchemaView::SetSavePoint() {
  if (!diagram_) return;
  diagram_->SetSavedPosition();
  if (editorWindow_) Document().MarkUnmodified();
}

bool LQuorriJSONSchemaView::GetJSONPointerAtCaret(std::u16string& pointer,
                                                  std::unique_ptr<LValidateResults>& /*errors*/) {
  return model_.GetJSONPointerAtCaret(pointer);
}

// Gives null when the model has no pointer to offer. RestoreCaretLocation ignores null, so the
// pair can be used without checking for a selection.
std::unique_ptr<LViewLocation> LQuorriJSONSchemaView::SaveCaretLocation() {
  std::u16string pointer;
  if (!model_.GetJSONPointerAtCaret(pointer)) return nullptr;
  auto location = std::make_unique<LViewLocation>();
  location->path = pointer;
  return location;
}

// Locations of another kind, such as one saved by a different type of view, are ignored.
void LQuorriJSONSchemaView::RestoreCaretLocation(const LViewLocation* location) {
  if (location && location->kind == LViewLocation::kJSONPointer) SelectBoxByPath(location->path);
}

// Clones the tree from the boxes, turns the clone into a UTF-8 page, converts that to UTF-16 and
// opens it as a new document. Without a host, a window or a root it returns silently; later
// failures end in a warning.
void LQuorriJSONSchemaView::GenerateHTMLDocumentation() {
  LQuorriDocumentHost* host = Document().Host();
  if (!host || !diagram_ || !diagram_->GetRoot()) return;
  auto warn = [host](std::u16string_view text) {
    host->Ask(text, LQuestion::Ok, LMessageIcon::Warning);
  };
  constexpr std::u16string_view kCannotGenerate =
      u"Unable to generate JSON Schema documentation from the current Schema view.";
  std::unique_ptr<LJSONSchemaNode> clone = model_.CloneSchemaTreeFromBoxes(diagram_->GetRoot());
  if (!clone) {
    warn(kCannotGenerate);
    return;
  }
  std::string page;
  // An exception is turned into an empty page, so it ends in the same warning as a generator that
  // returned nothing.
  try {
    page = GenerateSchemaDocumentation(clone.get());
  } catch (const std::exception&) {
    page.clear();
  }
  // The tree is no longer needed and is freed before the page is converted and copied.
  clone.reset();
  bool valid = false;
  // A page of 0x7FFFFFFF bytes or more is not converted; `valid` then stays false and the warning
  // below follows.
  const std::u16string text = page.size() < 0x7FFFFFFFu ? Utf8ToUtf16(page, &valid) : u"";
  if (page.empty() || !valid || text.empty()) {
    warn(kCannotGenerate);
    return;
  }
  // The display name's extension is replaced: order.json gives order.html.
  std::u16string extension;
  const std::u16string title = SplitFileExtension(Document().DisplayName(), extension) + u".html";
  LQuorriDocument* created =
      editorWindow_
          ? editorWindow_->LoadDocument(u"", title, &text, kFormatUndetermined, nullptr, kViewText)
          : nullptr;
  // Also reached when there is no editor window. Past this point a created document implies one,
  // so the activation below needs no test of its own.
  if (!created) {
    warn(u"Unable to create the generated JSON Schema documentation document.");
    return;
  }
  editorWindow_->ActivateDocument(created, true);
}

void LQuorriJSONSchemaView::OnDiagramSelectionChanged(const std::u16string& pointer,
                                                      bool havePointer) {
  // The pointer is stored with the content version it was taken from. Line and column are 0
  // because the diagram has boxes and no text lines.
  if (havePointer) {
    LJSONPointerLocation location;
    location.pointer = pointer;
    location.line = 0;
    location.column = 0;
    location.contentVersion = Document().ContentVersion();
    Document().SetCurrentJSONPointer(location, false);
  }
  // The pointer of the document root is the empty string, so selecting the root updates the
  // document above but sends nothing to the status bar.
  if (!pointer.empty() && editorWindow_ && editorWindow_->Events())
    editorWindow_->Events()->ShowCaretStatus(pointer);
  // The panes are refreshed even when the selection has no pointer, so they do not keep showing
  // the previous box.
  Document().UpdateElementsPane();
  Document().UpdateSchemaInfoPane();
  // Background jobs are requested for JSON documents only: the pointer job if it is enabled, the
  // sample highlighting if the document is itself a schema.
  if (Document().Format() == kFormatJSON) {
    if (Document().Jobs().enabledMask & kJobPointerAtCaret)
      Document().RequestJob(kJobPointerAtCaret);
    if (Document().IsJSONSchema()) Document().RequestJob(kJobSampleHighlight);
  }
}

// The menu lives on the stack and its handler captures this view, so ShowContextMenu has to be
// done with it when it returns. Ids are converted for the toolkit when added and converted back in
// the handler.
void LQuorriJSONSchemaView::OnDiagramContextMenu(int screenX, int screenY) {
  if (!editorWindow_ || !editorWindow_->Events()) return;
  wxMenu menu;
  for (size_t group = 0; group < kSchemaContextMenu.size(); ++group) {
    if (group > 0) menu.AppendSeparator();
    for (const LSchemaMenuItem& item : kSchemaContextMenu[group])
      menu.Append(ToToolkitId(item.id), item.text);
  }
  // The view's own commands are run here; the others (zoom, save, panes) go
  // on to the main frame like menu commands.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    if (ExecuteViewCommand(FromToolkitId(event.GetId()))) return;
    event.Skip();
  });
  editorWindow_->Events()->ShowContextMenu(menu, wxPoint(screenX, screenY));
}

// Clicking into a diagram makes its document the active one. The comparison with the active
// document avoids activating it again on every focus event, and a document not open in this editor
// window is left alone.
void LQuorriJSONSchemaView::OnDiagramFocus() {
  if (editorWindow_ && editorWindow_->IsDocumentOpen(&Document()) &&
      editorWindow_->GetActiveDocument() != &Document())
    editorWindow_->ActivateDocument(&Document(), false);
}

// Returning to the clean state takes precedence when both flags are set; with neither set the
// document's mark stays as it is.
void LQuorriJSONSchemaView::OnDiagramModifiedChanged(bool backToClean, bool modified) {
  if (!editorWindow_) return;
  if (backToClean)
    Document().MarkUnmodified();
  else if (modified)
    Document().MarkModified();
}
