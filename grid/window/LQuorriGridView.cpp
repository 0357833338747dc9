/*
 * Connects a grid window and its document model to the editor. Commands, clipboard text and focus
 * changes are passed to the model or the window, and what the grid reports goes on to the document
 * and the editor window's events. Create ties these together; until then, and once the window is
 * destroyed, the weak reference grid_ is null. SetText fills the boxes and GetText writes them out
 * as text again, which is also what the XML checks parse. A selection change leads to
 * UpdateContextPanes, which records the caret box and content version so that
 * OnGridPrepareSuggestions can tell whether the collected context is still current.
 */
#include "grid/window/LQuorriGridView.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <vector>

#include "commands/CommandIds.h"
#include "commands/EditCommandDispatch.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/LSuggestionsBox.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/TextViewXMLChecks.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LValidateResult.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/GridColors.h"
#include "grid/window/LGridView.h"
#include "xml/parsers/DOMPositions.h"

namespace {

// Goes through UTF-8 because wxString's character type is 16 bits wide on Windows and 32 bits
// elsewhere.
wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// Empty text returns before the clipboard is opened, so a cut or copy that yields nothing leaves
// the clipboard's content alone. The clipboard takes ownership of the data object, which is why it
// is not deleted here.
void PutOnClipboard(const std::u16string& text) {
  if (text.empty() || !wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(Wx(text)));
  wxTheClipboard->Close();
}

// Returns false, with `text` untouched, when the clipboard cannot be opened or holds no Unicode
// text. The clipboard is closed before the text is converted; `data` keeps its own copy.
bool ReadClipboard(std::u16string& text) {
  if (!wxTheClipboard->Open()) return false;
  wxTextDataObject data;
  const bool read = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
  if (read) text = Utf8ToUtf16(data.GetText().utf8_string());
  return read;
}

// The grid's context menu of JSON grids: groups of command ids, a separator
// between them.
struct LGridMenuItem {
  // The program's own command id. It passes through ToToolkitId when the menu is built and through
  // FromToolkitId when an item is chosen.
  int id;
  const char* text;
};
// The order here is the order in the menu. OnGridContextMenu walks the table twice, to add the
// items and then to enable them; an item that none of its enabling rules covers stays enabled.
const std::vector<std::vector<LGridMenuItem>> kContextMenu = {
    {{kCmdInsertObject, "Insert object"}, {kCmdAppendObject, "Append object"}},
    {{kCmdInsertArray, "Insert array"}, {kCmdAppendArray, "Append array"}},
    {{kCmdInsertValue, "Insert value"}, {kCmdAppendValue, "Append value"}},
    {{kCmdEditUndo, "Undo"}, {kCmdEditRedo, "Redo"}},
    {{kCmdEditCut, "Cut"}, {kCmdEditCopy, "Copy"}, {kCmdEditPaste, "Paste"}},
    {{33058, "Copy minimized JSON text"}, {33079, "Copy JSON text with no character escaping"}},
    {{33080, "Copy value(s) with no character escaping"}},
    {{kCmdEditSelectAll, "Select all"}},
    {{kCmdCollapseLineAndChildren, "Collapse selection"},
     {kCmdExpandLineAndChildren, "Expand selection"}},
    {{kCmdMoveToRightPane, "Move to right editor pane"},
     {kCmdMoveToLeftPane, "Move to left editor pane"}},
    {{kCmdSave, "Save"}},
    {{kCmdCopyJSONPointer, "Copy JSON Pointer"}, {kCmdCopyJSONPath, "Copy JSONPath"}},
};

// The menu text of an item: its key after a tab, when it has one.
wxString MenuText(const LGridMenuItem& item) {
  wxString text = wxString::FromUTF8(item.text);
  // wxMenu shows what follows the tab as the item's key, at the right edge. The keys come from the
  // table OnGridKeyDown searches, so the menu and the keyboard agree.
  for (const LAcceleratorSpec& key : GridInsertKeyTable())
    if (key.id == item.id) text += "\t" + wxString::FromUTF8(Utf16ToUtf8(AcceleratorText(key)));
  return text;
}

}  // namespace

void LoadGridColorsFromSettings(const LColorScheme& colors) {
  LGridColorTable& table = GridColors();
  // Pairs each settings tag with the table field it fills. A tag that the settings lack leaves its
  // field as it was.
  const std::pair<const char16_t*, std::uint32_t*> keys[] = {
      {u"color_grid_object", &table.object},
      {u"color_grid_objectframe", &table.objectFrame},
      {u"color_grid_array", &table.array},
      {u"color_grid_arrayframe", &table.arrayFrame},
      {u"color_grid_valuelight", &table.valueLight},
      {u"color_grid_valuedark", &table.valueDark},
      {u"color_grid_nametext", &table.nameText},
      {u"color_grid_valuetext", &table.valueText},
      {u"color_grid_selection", &table.selection}};
  for (const auto& [key, color] : keys) {
    for (const LColorEntry& entry : colors.Entries) {
      if (entry.Tag != key) continue;
      *color = entry.Color;
      // The first entry with the tag wins; later ones with the same tag are not looked at.
      break;
    }
  }
  // The colours are the process's: every grid on the screen shows them now.
  std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  // Walks the window trees with an explicit stack instead of recursion: a window is taken off,
  // repainted if it is a grid, and its children are put on. Grids lie somewhere below the
  // top-level windows, so the whole tree has to be searched.
  while (!windows.empty()) {
    wxWindow* window = windows.back();
    windows.pop_back();
    if (auto* grid = dynamic_cast<LGridView*>(window)) grid->Refresh(false);
    for (wxWindow* child : window->GetChildren()) windows.push_back(child);
  }
}

LQuorriGridView::LQuorriGridView(LQuorriDocument& document, const LColorScheme& colors)
    : LQuorriNeutralView(document, colors) {}

// This body runs before the member model_ is destroyed, so the grid's pointers to the model are
// cleared while they still point to a living object.
LQuorriGridView::~LQuorriGridView() {
  // The window belongs to the views parent and may outlive the view by a
  // moment: it keeps no tree and asks this view nothing from here on.
  if (grid_) {
    // Unbind must name the same event, method and object as the Bind in Create, or the handler
    // stays bound to a view that is gone.
    grid_->Unbind(wxEVT_KEY_DOWN, &LQuorriGridView::OnGridKeyDown, this);
    // The callback captures this view, so it is dropped before the window can call it later.
    grid_->onDestroy = nullptr;
    grid_->SetRoot(nullptr);
    grid_->SetManager(nullptr);
    grid_->SetNodeFactory(nullptr);
  }
}

// Builds the window hidden; Show brings it up. `parent` owns the window, and this view holds it
// only weakly. The settings are kept by address, so they must outlive the view.
bool LQuorriGridView::Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent,
                             const wxRect& rectangle, LAppOptions& settings) {
  editorWindow_ = editorWindow;
  settings_ = &settings;
  // The model is passed twice because it serves the grid in two roles, as manager and as node
  // factory; the destructor clears both.
  grid_ = new LGridView(parent, kWindowId, &model_, &model_, "GridView");
  grid_->SetSize(rectangle);
  grid_->Hide();
  model_.Attach(grid_, this);
  // Bound after the grid's own handler, so asked first.
  grid_->Bind(wxEVT_KEY_DOWN, &LQuorriGridView::OnGridKeyDown, this);
  // A window that goes first leaves the model without a grid.
  grid_->onDestroy = [this] { model_.Attach(nullptr, this); };
  return true;
}

wxWindow* LQuorriGridView::GetWindow() const {
  return grid_;
}

void LQuorriGridView::Show(bool setFocus) {
  if (!grid_) return;
  grid_->Show();
  grid_->Relayout();
  if (setFocus) grid_->SetFocus();
}

// An open in-place editor is ended first, by the same call as in CommitPendingEdit, so that none
// stays open in a hidden grid.
void LQuorriGridView::Hide() {
  if (!grid_) return;
  grid_->EndInPlaceEdit(false);
  grid_->Hide();
}

// Close comes here too. contextBox_ points into the tree that is dropped here, so it is cleared
// along with it.
void LQuorriGridView::Reset() {
  if (grid_) grid_->SetRoot(nullptr);
  model_.ForgetText();
  contextBox_ = nullptr;
}

void LQuorriGridView::CommitPendingEdit() {
  if (grid_) grid_->EndInPlaceEdit(false);
}

void LQuorriGridView::SetFocus() {
  if (grid_) grid_->SetFocus();
}

void LQuorriGridView::ApplyFont(const LFontSetting& font) {
  if (!grid_) return;
  // A configured size of 0 or less becomes 1 point.
  wxFont gridFont(wxFontInfo(std::max(1, font.Size)).FaceName(Wx(font.Name)).Bold(font.Bold));
  grid_->SetGridFont(gridFont, true, true);
}

// Returns false when the model does not accept the text, and then neither the save point nor the
// document is touched. On success the remembered context box is forgotten, since it belonged to
// the previous tree.
bool LQuorriGridView::SetText(std::u16string_view text, bool /*emptyUndo*/, bool setSavePoint,
                              bool /*updateAssociation*/) {
  if (!grid_ || !model_.SetText(text, GetIndentString())) return false;
  contextBox_ = nullptr;
  if (setSavePoint) SetSavePoint();
  Document().OnContentChanged();
  return true;
}

// With tabs switched off and a tab width of 4 this gives four blanks. Before Create has stored the
// settings it gives a tab.
std::u16string LQuorriGridView::GetIndentString() const {
  if (!settings_ || settings_->TextViewUseTabForIndent) return u"\t";
  return std::u16string(settings_->TextViewTabWidth, u' ');
}

void LQuorriGridView::GetText(std::u16string& text) {
  model_.GetText(text, GetIndentString());
}

// Without a tree both `buffer` and `encoding` keep the values the caller gave them.
void LQuorriGridView::GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) {
  if (!grid_ || !grid_->GetRoot()) return;
  model_.GetTextBuffer(buffer, GetIndentString());
  encoding = 1;
}

void LQuorriGridView::ExpandAllFolds() {
  model_.ExpandAll();
}

// The caret plays no part here: any scope other than 0 reaches the model as true.
void LQuorriGridView::FoldAtCaret(int scope) {
  model_.CollapseAll(scope != 0);
}

void LQuorriGridView::GoToDocumentStart() {
  // The HasChildren test is what makes the front() below valid, as an empty document has a root
  // box without children.
  if (!grid_ || !grid_->GetRoot() || !grid_->GetRoot()->HasChildren()) return;
  grid_->EndInPlaceEdit(false);
  grid_->ClearSelection();
  // The first child is selected and not the root, which only holds the top boxes and is no node of
  // the document; CollectAncestorElements leaves it out as well.
  LGridBox* first = grid_->GetRoot()->children.front();
  if (grid_->SelectBox(first)) {
    grid_->ScrollToBox(first, false, true);
    grid_->Redraw();
  }
}

// Beneath the grid's own steps lie those of the text view the grid was
// filled from: reached when the grid has none left to take back.
bool LQuorriGridView::CanUndo() const {
  return grid_ && (grid_->CanUndo() || Document().CanStepTextHistory(kUndoStep));
}

// The text history is offered for redo only while the grid has no undo steps of its own. Those
// steps lie on top of the text history, so with one grid step done and none to redo this returns
// false even if the document could step its text forward. Redo follows the same order.
bool LQuorriGridView::CanRedo() const {
  return grid_ &&
         (grid_->CanRedo() || (!grid_->CanUndo() && Document().CanStepTextHistory(kRedoStep)));
}

bool LQuorriGridView::HasSelection(bool /*forCut*/) const {
  return grid_ && grid_->HasSelection();
}

// The selection says where to paste. Whether the clipboard holds text is found out only in Paste,
// which does nothing if it does not.
bool LQuorriGridView::CanPaste() const {
  return grid_ && grid_->HasSelection();
}

void LQuorriGridView::Undo() {
  if (!grid_) return;
  // The busy cursor lasts until the method returns.
  wxBusyCursor busy;
  if (grid_->CanUndo())
    grid_->Undo();
  else
    Document().StepTextHistory(kUndoStep);
}

void LQuorriGridView::Redo() {
  if (!grid_) return;
  wxBusyCursor busy;
  if (grid_->CanRedo())
    grid_->Redo();
  else if (!grid_->CanUndo())
    Document().StepTextHistory(kRedoStep);
}

void LQuorriGridView::Cut() {
  PutOnClipboard(model_.CutText());
}

void LQuorriGridView::Copy() {
  PutOnClipboard(model_.CopyText(false, false, false));
}

void LQuorriGridView::Paste() {
  std::u16string text;
  if (ReadClipboard(text)) model_.PasteText(text);
}

void LQuorriGridView::SelectAll() {
  model_.SelectAll();
}

// The model searches the boxes and returns the match's offset in `position`. If a text editor is
// open afterwards, the match is selected in it: a three-letter text found at 5 selects 5 to 8.
bool LQuorriGridView::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                           bool fromSelectionEnd, bool /*regularExpression*/, bool& stopped) {
  stopped = false;
  if (!grid_) return false;
  long from = 0;
  long to = 0;
  // `to` is the end of the editor's selection and tells the model where to go on from; without an
  // open editor it stays 0.
  if (grid_->IsTextEditorShown()) grid_->EditControl()->GetSelection(&from, &to);
  int position = 0;
  if (!model_.Find(text, matchCase, wholeWord, fromSelectionEnd, static_cast<int>(to), position))
    return false;
  // Asked again rather than remembered, because the search may have changed which editor is open.
  if (grid_->IsTextEditorShown()) {
    grid_->EditControl()->SetSelection(position, position + static_cast<long>(text.size()));
    grid_->EditControl()->ShowPosition(position);
  }
  return true;
}

// Replaces the selection of the open text editor, if there is one, and then looks for the next
// match. A first call with nothing selected therefore only finds, and the call after it replaces.
// The result and `found` tell about the next match, not about whether a replacement was made.
bool LQuorriGridView::Replace(std::u16string_view findText, std::u16string_view replaceText,
                              bool matchCase, bool wholeWord, bool regularExpression, bool& found) {
  if (grid_ && grid_->IsTextEditorShown()) {
    long from = 0;
    long to = 0;
    grid_->EditControl()->GetSelection(&from, &to);
    if (to > from) grid_->EditControl()->Replace(from, to, Wx(replaceText));
  }
  bool stopped = false;
  found = Find(findText, matchCase, wholeWord, true, regularExpression, stopped);
  return found;
}

// The in-place text editor and the type selector count as the grid, so that commands still reach
// it while a box is edited.
bool LQuorriGridView::HasGridFocus() const {
  if (!grid_) return false;
  const wxWindow* focus = wxWindow::FindFocus();
  return focus == grid_ || focus == grid_->EditControl() || focus == grid_->TypeSelector();
}

// Returns false when the focus lies outside the grid, which leaves the command to others.
// OnGridContextMenu sets the focus first for this reason.
bool LQuorriGridView::ExecuteEditCommand(int id) {
  if (!HasGridFocus()) return false;
  // Inside the open text editor the commands act on its text.
  if (wxWindow::FindFocus() == grid_->EditControl())
    return RunEditCommand(*grid_->EditControl(), id);
  return RunEditCommand(*this, id);
}

// While the text editor has the focus, cut, copy and paste are enabled whatever is selected in it,
// and undo and redo ask the editor for its own steps instead of the grid.
bool LQuorriGridView::UpdateEditCommandUI(wxUpdateUIEvent& item) {
  if (!HasGridFocus()) return false;
  const bool inEditor = wxWindow::FindFocus() == grid_->EditControl();
  return UpdateEditCommand(
      item, FromToolkitId(item.GetId()),
      {.copy = [&] { return inEditor || HasSelection(false); },
       .cut = [&] { return inEditor || HasSelection(false); },
       .paste = [&] { return inEditor || CanPaste(); },
       .selectAll = [] { return true; },
       .undo = [&] { return inEditor ? grid_->EditControl()->CanUndo() : CanUndo(); },
       .redo = [&] { return inEditor ? grid_->EditControl()->CanRedo() : CanRedo(); }});
}

// The result says whether the id belongs to the grid, not whether the command changed anything.
// The context menu passes an id on when it gets false.
bool LQuorriGridView::ExecuteGridCommand(int id) {
  if (!grid_) return false;
  if (id == kCmdCollapseLineAndChildren || id == kCmdExpandLineAndChildren) {
    wxBusyCursor busy;
    if (id == kCmdCollapseLineAndChildren)
      grid_->CollapseSelection();
    else
      grid_->ExpandSelection();
    return true;
  }
  // Both ends belong to the range: 33049 and 33100 go to the model, 33048 and 33101 do not.
  // OnGridContextMenu tests the same range to enable its items, so the two must change together.
  if (id < 33049 || id > 33100) return false;
  model_.ExecuteViewCommand(id);
  return true;
}

void LQuorriGridView::OnGridKeyDown(wxKeyEvent& event) {
  int modifiers = 0;
  // The modifiers must match exactly. Ctrl with Shift leaves `modifiers` at 0, and the key goes on
  // to the grid unhandled.
  if (event.GetModifiers() == wxMOD_CONTROL) modifiers = kAccelCtrl;
  if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT)) modifiers = kAccelCtrl | kAccelAlt;
  const int key = event.GetKeyCode();
  // While a box is edited the keys belong to its editor.
  if (modifiers != 0 && grid_ && !grid_->IsEditing()) {
    for (const LAcceleratorSpec& entry : GridInsertKeyTable()) {
      if (entry.modifiers != modifiers || entry.key != key) continue;
      // Enabled as the context menu's item is.
      bool enabled = true;
      model_.UpdateViewCommandUI(entry.id, enabled);
      if (enabled) ExecuteGridCommand(entry.id);
      grid_->Refresh(false);
      // Returning without Skip uses the key up, even when its command was disabled, so the grid's
      // own key handler does not see it.
      return;
    }
  }
  // Skip hands the key to the grid's own handler, which was bound earlier and so is asked after
  // this one.
  event.Skip();
}

bool LQuorriGridView::ExecuteViewCommand(int id) {
  return ExecuteGridCommand(id);
}

// The collapse and expand commands are answered here because they depend on the grid's selection;
// other ids are left to the model. When the model does not know an id, the item is left unchanged
// and false is returned.
bool LQuorriGridView::UpdateViewCommandUI(wxUpdateUIEvent& item) {
  const int id = FromToolkitId(item.GetId());
  if (id == kCmdCollapseLineAndChildren || id == kCmdExpandLineAndChildren) {
    item.Enable(grid_ && grid_->HasSelection());
    return true;
  }
  bool enabled = false;
  if (!model_.UpdateViewCommandUI(id, enabled)) return false;
  item.Enable(enabled);
  return true;
}

// The grid notes its present position as the saved one, and the document is marked unmodified to
// match. A view that has no editor window yet leaves the document's mark alone.
void LQuorriGridView::SetSavePoint() {
  if (!grid_) return;
  grid_->SetSavedPosition();
  if (editorWindow_) Document().MarkUnmodified();
}

bool LQuorriGridView::SelectByXPath(bool /*relativeToCaret*/, std::u16string_view xpath) {
  return model_.SelectByXPath(xpath);
}

bool LQuorriGridView::GetXPathAtCaret(std::u16string& xpath, bool /*qualifiedNames*/,
                                      std::unique_ptr<LValidateResults>& /*parseResults*/) {
  return model_.GetXPathAtCaret(xpath);
}

bool LQuorriGridView::GetJSONPointerAtCaret(std::u16string& pointer,
                                            std::unique_ptr<LValidateResults>& /*errors*/) {
  // The format is tested first, so in a grid that is not JSON the model is not asked and `pointer`
  // stays as it was.
  return model_.Format() == kGridFormatJSON && model_.GetJSONPointerAtCaret(pointer);
}

bool LQuorriGridView::GetJSONPathAtCaret(std::u16string& path,
                                         std::unique_ptr<LValidateResults>& /*errors*/) {
  return model_.Format() == kGridFormatJSON && model_.GetJSONPathAtCaret(path);
}

namespace {

// Each finding gets the XPath of the node at its line and column in the
// grid's text, so that it names a box of the grid.
void AttachXPathsToResults(LValidateResults& results, const xercesc::DOMDocument* document,
                           std::u16string_view text, const LTaggedNodePositionMap& positions) {
  // `text` must be the text that `document` and `positions` were parsed from, or lines and columns
  // would lead to the wrong nodes. Without a tree the findings keep their line and column only.
  if (!document) return;
  for (std::unique_ptr<LValidateResult>& finding : results.findings) {
    if (!finding || finding->line == 0) continue;
    const xercesc::DOMNode* node =
        FindDOMNodeAtPosition(const_cast<xercesc::DOMDocument*>(document), text, -1,
                              static_cast<std::int32_t>(finding->line),
                              static_cast<std::int32_t>(finding->column), &positions);
    std::u16string xpath;
    // The path is built in a local variable and stored only on success; otherwise the finding
    // keeps the XPath it had.
    if (node && BuildXPathForDOMNode(document, node, u"", xpath, false)) finding->xpath = xpath;
  }
}

}  // namespace

// Writes the boxes out as text and parses that, recording where each node lies. Grids that are not
// XML get null, which differs from a result without findings.
std::unique_ptr<LValidateResults> LQuorriGridView::CheckWellFormed() {
  if (model_.Format() != kGridFormatXML) return nullptr;
  std::u16string text;
  GetText(text);
  std::unique_ptr<LXercesValidateResults> results;
  LTaggedNodePositionMap positions;
  LDOMDocumentPtr document = ParseXMLToTaggedDOM(text, results, &positions, true, false, false);
  // The parser may return no result object. An empty one is made then, so the caller still gets an
  // answer, and with no findings it reads as well-formed.
  if (!results) results = std::make_unique<LXercesValidateResults>();
  results->wellFormedMode = true;
  results->done = true;
  results->wellFormed = results->findings.empty();
  AttachXPathsToResults(*results, document.get(), text, positions);
  return results;
}

std::unique_ptr<LValidateResults> LQuorriGridView::ValidateWithSchema(
    LXMLCatalog* catalog, std::u16string_view schemaPath) {
  if (model_.Format() != kGridFormatXML) return nullptr;
  std::u16string text;
  GetText(text);
  std::unique_ptr<LXercesValidateResults> parsed;
  // Filled by the parse below and used again after validation, so the tree and these positions
  // have to live until the XPaths are attached.
  LTaggedNodePositionMap positions;
  LDOMDocumentPtr document = ParseXMLToTaggedDOM(text, parsed, &positions, true, false, false);
  // A grid whose text is not well-formed reports that; otherwise the text
  // is validated as the text view validates it.
  std::unique_ptr<LValidateResults> results;
  if (parsed && !parsed->findings.empty())
    results = std::move(parsed);
  else
    results = ValidateTextViewWithSchema(Document(), text, catalog, schemaPath);
  // Both kinds of findings refer to the same `text`, so the one tree parsed above serves to locate
  // either.
  if (results) AttachXPathsToResults(*results, document.get(), text, positions);
  return results;
}

// A JSON grid saves the caret's JSON Pointer under the kind a new location starts with, and an XML
// grid saves an XPath. Null comes back when the model has no path to give, and
// RestoreCaretLocation then leaves the selection as it is.
std::unique_ptr<LViewLocation> LQuorriGridView::SaveCaretLocation() {
  auto location = std::make_unique<LViewLocation>();
  if (model_.Format() == kGridFormatJSON && model_.GetJSONPointerAtCaret(location->path))
    return location;
  location->kind = LViewLocation::kXPath;
  if (model_.Format() == kGridFormatXML && model_.GetXPathAtCaret(location->path)) return location;
  return nullptr;
}

void LQuorriGridView::RestoreCaretLocation(const LViewLocation* location) {
  if (location == nullptr) return;
  if (location->kind == LViewLocation::kJSONPointer) SelectBoxByPath(location->path);
  if (location->kind == LViewLocation::kXPath) model_.SelectByXPath(location->path);
}

// `backToClean` takes precedence over `modified`. With both false the document's mark stays as it
// is, but the change of content and the tab title are still passed on.
void LQuorriGridView::OnGridModifiedChanged(bool backToClean, bool modified) {
  if (!editorWindow_) return;
  if (backToClean)
    Document().MarkUnmodified();
  else if (modified)
    Document().MarkModified();
  Document().OnContentChanged();
  editorWindow_->UpdateTabTitle(&Document());
}

void LQuorriGridView::OnGridSelectionChanged(const std::u16string& path, bool havePath) {
  // The pointer is handed to the document before UpdateContextPanes runs below, so the panes are
  // refreshed for the new box and not for the previous one.
  if (model_.Format() == kGridFormatJSON && havePath) {
    LJSONPointerLocation location;
    location.pointer = path;
    // A box has no line or column in the text, so both are 0; the content version records which
    // state of the document the pointer was taken from.
    location.line = 0;
    location.column = 0;
    location.contentVersion = Document().ContentVersion();
    Document().SetCurrentJSONPointer(location, false);
  }
  if (!path.empty() && editorWindow_ && editorWindow_->Events())
    editorWindow_->Events()->ShowCaretStatus(path);
  UpdateContextPanes();
  // The jobs that follow the caret.
  if (Document().Format() == kFormatJSON) {
    // This job is requested only where it is enabled; the sample highlight below depends instead
    // on the document being a JSON schema.
    if (Document().Jobs().enabledMask & kJobPointerAtCaret)
      Document().RequestJob(kJobPointerAtCaret);
    if (Document().IsJSONSchema()) Document().RequestJob(kJobSampleHighlight);
  }
}

void LQuorriGridView::OnGridContextMenu(int screenX, int screenY) {
  if (!editorWindow_ || !editorWindow_->Events()) return;
  wxMenu menu;
  for (size_t group = 0; group < kContextMenu.size(); ++group) {
    if (group > 0) menu.AppendSeparator();
    for (const LGridMenuItem& item : kContextMenu[group])
      menu.Append(ToToolkitId(item.id), MenuText(item));
  }
  // The grid's own commands are run here; the others (save, panes,
  // pointers) go on to the main frame like menu commands.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    const int id = FromToolkitId(event.GetId());
    // The grid's commands come first, then the edit commands; whatever neither takes is skipped on
    // to the next handler.
    if (ExecuteGridCommand(id)) return;
    if (id >= kCmdEditClear && id <= kCmdEditRedo && grid_) {
      // Needed because ExecuteEditCommand refuses to act unless the grid or one of its editors has
      // the focus.
      grid_->SetFocus();
      if (ExecuteEditCommand(id)) return;
    }
    event.Skip();
  });
  for (const auto& group : kContextMenu) {
    for (const LGridMenuItem& item : group) {
      // Starts out enabled, so items such as save, which no rule below covers, stay available. The
      // later tests override the model's answer where both apply.
      bool enabled = true;
      if (item.id >= 33049 && item.id <= 33100) model_.UpdateViewCommandUI(item.id, enabled);
      if (item.id == kCmdEditUndo) enabled = CanUndo();
      if (item.id == kCmdEditRedo) enabled = CanRedo();
      if (item.id == kCmdEditCut || item.id == kCmdEditCopy || item.id == kCmdEditPaste ||
          item.id == kCmdCollapseLineAndChildren || item.id == kCmdExpandLineAndChildren)
        enabled = HasSelection(false);
      menu.Enable(ToToolkitId(item.id), enabled);
    }
  }
  editorWindow_->Events()->ShowContextMenu(menu, wxPoint(screenX, screenY));
}

void LQuorriGridView::OnGridEditProblem(const std::u16string& text) {
  if (editorWindow_ && editorWindow_->Events()) editorWindow_->Events()->ShowCaretStatus(text);
}

// Clicking into a grid makes its document the active one. The test against the active document
// avoids activating it again each time the focus returns.
void LQuorriGridView::OnGridFocus() {
  if (editorWindow_ && editorWindow_->IsDocumentOpen(&Document()) &&
      editorWindow_->GetActiveDocument() != &Document())
    editorWindow_->ActivateDocument(&Document(), false);
  UpdateContextPanes();
}

void LQuorriGridView::UpdateContextPanes() {
  // Recorded before any of the early returns, so that OnGridPrepareSuggestions can see for which
  // box and content the context was last brought up to date.
  contextBox_ = model_.GetCaretBox();
  contextVersion_ = Document().ContentVersion();
  if (model_.Format() == kGridFormatJSON) {
    // Without a schema there is nothing to suggest or describe, so the panes are not refreshed.
    if (!Document().schemaRoot) return;
    UpdateJSONSchemaSuggestions();
    Document().UpdateElementsPane();
    Document().UpdateSchemaInfoPane();
    return;
  }
  if (model_.Format() != kGridFormatXML) return;
  // Cleared first because a caret box at the top level has no parent element: the list of open
  // elements then stays empty, no schema information is collected, and nothing of the previous box
  // may remain.
  xmlContext_.Clear();
  CollectAncestorElements(xmlContext_, true);
  if (!xmlContext_.openElements.empty())
    xmlContext_.elementInfoValid = Document().CollectXMLElementInfo(xmlContext_);
}

void LQuorriGridView::UpdateJSONSchemaSuggestions() {
  // While a value is typed, the values the schema suggests there; while a
  // name is, the properties the schema allows beside it.
  std::set<std::u16string> texts;
  if (grid_ && grid_->IsEditing() && grid_->EditPart() == kGridPartValue) {
    CollectSchemaPropertyNames(texts);
  } else if (grid_ && grid_->IsEditing() && grid_->EditPart() == kGridPartName) {
    std::vector<LSchemaEvaluationEntry> entries;
    // A box being named for the first time uses the entries already held for the current pointer,
    // if there are any; otherwise the entries are collected for the parent.
    if (grid_->IsNamingNewBox() && !Document().currentPointerEntries.empty())
      entries = Document().currentPointerEntries;
    else
      Document().CollectSchemaSuggestionsForParent(entries);
    for (const LSchemaEvaluationEntry& entry : entries)
      for (const LElementsInfoData& row : entry.propertyRows) texts.insert(row.name);
  }
  if (grid_) {
    std::vector<LSuggestionEntry> items;
    for (const std::u16string& text : texts) {
      LSuggestionEntry entry;
      entry.text = text;
      entry.iconIndex = -1;
      items.push_back(std::move(entry));
    }
    // Set even when nothing was collected, which empties the list of the suggestions made for an
    // earlier box.
    grid_->Suggestions()->List().SetItems(items);
  }
}

// Numbers the elements from the inside out. With a caret box c inside b inside a below the root,
// `fromParent` gives b as 1 and a as 2; without it c is 1, b is 2 and a is 3. Without a caret box
// the list ends up empty.
void LQuorriGridView::CollectAncestorElements(LXMLCaretContext& context, bool fromParent) const {
  context.openElements.clear();
  const LGridBox* box = model_.GetCaretBox();
  if (box && fromParent) box = box->parent;
  std::int32_t sequence = 1;
  // Up to the root box, which is left out.
  for (; box && box->parent; box = box->parent) {
    LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
    // A box without data is passed over without using up a number, and the climb goes on from its
    // parent.
    if (!data) continue;
    LCaretPathEntry entry;
    entry.sequence = sequence++;
    entry.tagName.text = data->GetName();
    for (const LGridBox* child : box->children) {
      LJSON_XMLGridBoxDataAccessorInterface* attribute = child->Data();
      if (!attribute || attribute->GetValueSubtype() != kXMLTypeAttribute) continue;
      std::u16string value;
      attribute->GetValueText(value);
      // Names and values are added in pairs, so the same index in both lists belongs to one
      // attribute.
      entry.attributeNames.push_back({{}, attribute->GetName()});
      entry.attributeValues.push_back({{}, value});
    }
    context.openElements.push_back(std::move(entry));
  }
}

bool LQuorriGridView::OnGridPrepareSuggestions() {
  if (model_.Format() == kGridFormatJSON && grid_ && grid_->IsEditing()) {
    // The member names met while the boxes were built fit names only: a
    // value is offered what its schema suggests, or nothing.
    if (Document().schemaRoot) {
      UpdateJSONSchemaSuggestions();
      return true;
    }
    // Without a schema the list is not refilled here: false for a value keeps the member names
    // from being offered, true for a name lets them be.
    return grid_->EditPart() != kGridPartValue;
  }
  if (model_.Format() != kGridFormatXML || !grid_ || !grid_->IsEditing()) return true;
  LGridBox* box = grid_->EditBox();
  if (!box) return true;
  // The context follows the caret box; an editor opened without a selection
  // change, or after an edit of the tree, finds it collected for another.
  if (contextBox_ != model_.GetCaretBox() || contextVersion_ != Document().ContentVersion())
    UpdateContextPanes();
  // Ordered, and one of each whatever the letter case.
  auto lessIgnoringCase = [](const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char16_t x, char16_t y) { return std::towlower(x) < std::towlower(y); });
  };
  // Of names that differ only in case, the one inserted first stays: "Title" followed by "title"
  // offers "Title" alone.
  std::set<std::u16string, decltype(lessIgnoringCase)> names(lessIgnoringCase);
  std::vector<LSuggestionEntry> items;
  // `value` becomes the icon index: 0 for element names, 1 for attribute names and 2 for
  // enumerated values.
  auto add = [&items](const std::u16string& text, int value) {
    LSuggestionEntry entry;
    entry.text = text;
    entry.iconIndex = value;
    items.push_back(std::move(entry));
  };
  // Decides where values come from. An attribute takes them from its declaration in the parent's
  // context, an element from its own; a box without data counts as no attribute.
  LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
  const bool attribute = data && data->GetValueSubtype() == kXMLTypeAttribute;
  // xmlContext_ describes the parent of the caret box, so its child elements and attributes are
  // the names that fit here: an object box is named as an element, a value box as an attribute.
  if (grid_->EditPart() == kGridPartName && box->kind == kGridBoxObject) {
    for (const LXMLElementInfo& child : xmlContext_.childElements) names.insert(child.name);
    for (const std::u16string& name : names) add(name, 0);
  } else if (grid_->EditPart() == kGridPartName && box->kind == kGridBoxValue) {
    for (const LXMLAttributeInfo& entry : xmlContext_.attributes) names.insert(entry.name);
    for (const std::u16string& name : names) add(name, 1);
  } else if (grid_->EditPart() == kGridPartValue && attribute) {
    // An attribute is offered the values its declaration in the parent
    // element enumerates.
    for (const LXMLAttributeInfo& entry : xmlContext_.attributes)
      if (entry.name == data->GetName())
        for (const std::u16string& value : entry.enumerationValues) add(value, 2);
  } else if (grid_->EditPart() == kGridPartValue) {
    // The values an element may hold belong to the element itself and not to its parent, so a
    // second context is collected that starts at the caret box.
    LXMLCaretContext own;
    CollectAncestorElements(own, false);
    if (Document().CollectXMLElementInfo(own))
      for (const std::u16string& value : own.element.enumeration) add(value, 2);
  }
  // The list is replaced even when `items` is empty, so suggestions for another box do not linger.
  grid_->Suggestions()->List().SetItems(items);
  return true;
}

void LQuorriGridView::OnGridClipboardText(const std::u16string& text) {
  PutOnClipboard(text);
}
