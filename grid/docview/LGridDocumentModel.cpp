/*
 * Keeps the document behind a grid view: it builds the tree of boxes from JSON or XML text, writes
 * the tree back as text, and rules on edits, names and types for the grid. Attach has to come
 * first, since SetText gives up without a grid. SetText tries JSON, then XML, and the format it
 * settles on steers copying, pasting, commands and edit checks from then on. It also records the
 * layout of the source text, so that WriteText can keep it. Edits pass through PrepareEditedText,
 * where JSON strings gain their escapes, and GetDisplayText removes them again for showing.
 */
#include "grid/docview/LGridDocumentModel.h"

#include <algorithm>
#include <cwctype>

#include "foundation/JSONEscape.h"
#include "foundation/LMemChunkBuffer.h"
#include "grid/docview/GridBuilders.h"
#include "grid/docview/GridPaths.h"
#include "grid/docview/GridXMLWriter.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/GridColors.h"
#include "json/JSONNameUtils.h"
#include "json/JSONNode.h"

namespace {

// Gives -1 for a missing box or accessor and 0 for an accessor without data. -1 equals
// kXMLTypeNotSet, so it matches none of the real node types the callers compare with.
int TypeOf(LGridBox* box) {
  if (!box || !box->GetAccessor()) return -1;
  LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
  return data ? data->GetValueSubtype() : 0;
}

std::u16string WithoutCR(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
  return text;
}

// Works on its own copy, so the caller's text keeps its escapes unless it was moved in.
std::u16string Decoded(std::u16string text) {
  int count = 0;
  UnescapeJSONString(text, count);
  return text;
}

std::u16string Escaped(std::u16string text) {
  EscapeJSONStringValue(text);
  return text;
}

// The insert and copy commands of a JSON grid.
struct LJSONInsertCommand {
  int id;
  int kind;
  bool append;
};
// The ids come in pairs per box kind, one row without and one with append; both values go
// unchanged to InsertNewBoxAtSelection.
constexpr LJSONInsertCommand kJSONInsertCommands[] = {
    {33049, kGridBoxObject, false}, {33050, kGridBoxObject, true}, {33051, kGridBoxArray, false},
    {33054, kGridBoxArray, true},   {33055, kGridBoxValue, false}, {33057, kGridBoxValue, true},
};

struct LJSONCopyCommand {
  int id;
  bool minimized;
  bool unescaped;
  bool valuesOnly;
};
constexpr LJSONCopyCommand kJSONCopyCommands[] = {
    {33058, true, false, false},
    {33079, false, true, false},
    {33080, false, true, true},
};

// Null means that the id is not in the table; callers use the pointer itself as the test for "is
// this command mine".
template <class Command, size_t N>
const Command* FindCommand(const Command (&table)[N], int id) {
  for (const Command& command : table)
    if (command.id == id) return &command;
  return nullptr;
}

// A place in the grid's tree as LJSONTextLayout walks it: a box, or a node
// below a box whose children wait (LGridBox::pendingChildren).
struct LGridLayoutItem {
  // Child fills exactly one of the two. Kind looks at the box first and otherwise reads the node,
  // so an item with both null must never reach it.
  LGridBox* box = nullptr;
  LJSONNode* node = nullptr;
};

// The boxes, and the nodes that wait for boxes, as LJSONTextLayout walks them
// (json/JSONTextLayout.h). The walk builds nothing: the layout skips the text
// of a box whose children wait and walks it once they are built; where it has
// no such text, the nodes that wait are walked.
struct LGridBoxLayoutTree {
  static int Kind(LGridLayoutItem item) {
    if (!item.box) {
      switch (item.node->kind) {
        case kJSONNodeKindObject:
          return kJSONLayoutObject;
        case kJSONNodeKindArray:
          return kJSONLayoutArray;
        default:
          return kJSONLayoutValue;
      }
    }
    switch (item.box->kind) {
      case kGridBoxRoot:
        return kJSONLayoutDocument;
      case kGridBoxObject:
        return kJSONLayoutObject;
      case kGridBoxArray:
        return kJSONLayoutArray;
      default:
        return kJSONLayoutValue;
    }
  }
  static LJSON_XMLGridBoxDataAccessorInterface* Data(LGridLayoutItem item) {
    return item.box ? item.box->Data() : item.node;
  }
  // A node without a box never waits: its children can be walked directly, while a waiting box is
  // walked again through RecordWaited once its children have boxes.
  static bool Waits(LGridLayoutItem item) { return item.box && item.box->pendingChildren > 0; }
  // The node whose children are walked in place of boxes, or null.
  static LJSONNode* WaitingNode(LGridLayoutItem item) {
    if (!item.box) return item.node;
    // The cast gives null when the accessor is not a JSON node; the walk then falls back to the
    // box's own children.
    return item.box->pendingChildren > 0 ? dynamic_cast<LJSONNode*>(item.box->GetAccessor())
                                         : nullptr;
  }
  // Has to choose between nodes and boxes just as Child does, through WaitingNode, or an index
  // counted in one list would be used in the other.
  static size_t ChildCount(LGridLayoutItem item) {
    if (LJSONNode* node = WaitingNode(item)) return node->children.size();
    return item.box->children.size();
  }
  static LGridLayoutItem Child(LGridLayoutItem item, size_t index) {
    if (LJSONNode* node = WaitingNode(item)) return {nullptr, node->children[index]};
    return {item.box->children[index], nullptr};
  }
};

// These two overloads let WriteText be one template for a string and for a chunk buffer.
void Append(std::u16string& out, std::u16string_view text) {
  out += text;
}
void Append(LMemChunkBuffer& out, std::u16string_view text) {
  out.AppendString(text);
}

}  // namespace

// Picks the writer that keeps most of the source: the stored text itself, then the recorded
// layout, then a fresh writing from the boxes. Callers check that the grid and its root exist.
template <class Out>
void LGridDocumentModel::WriteText(Out& out, const std::u16string& indentUnit) const {
  LGridBox* root = grid_->GetRoot();
  if (format_ == kGridFormatXML) {
    // Until an edit the grid holds the text it was read from.
    if (!xmlSource_.empty() && grid_->UndoList().StepCount() == 0) {
      Append(out, xmlSource_);
    } else if (!xmlLayout_.Empty()) {
      // The layout writer fills a string, so the text takes a detour before it goes to an Out that
      // may be a chunk buffer.
      std::u16string text;
      xmlLayout_.Write(xmlSource_, root, text);
      Append(out, text);
    } else {
      WriteGridAsXML(root, out, 0, kGridBoxUnset);
    }
    return;
  }
  // Only this fresh writing uses indentUnit here; a recorded layout was given its unit in SetText.
  if (jsonLayout_.Empty()) {
    root->WriteJSON(out, 0, kGridBoxUnset, false, indentUnit);
    return;
  }
  std::u16string text;
  WriteJSONKeepingLayout<LGridBoxLayoutTree>(LGridLayoutItem{root, nullptr}, jsonLayout_, text);
  Append(out, text);
}

// The events receiver may be null, as each use of it is guarded. The model registers itself as the
// grid's node factory.
void LGridDocumentModel::Attach(LGridViewBase* grid, LGridDocumentEvents* events) {
  grid_ = grid;
  events_ = events;
  if (grid_) grid_->SetNodeFactory(this);
}

// Follows the JSON number grammar and must use up the whole text: "-0.5e+3" passes, while "+1",
// ".5", "1." and the empty text fail.
bool LGridDocumentModel::IsJSONNumber(std::u16string_view text) {
  size_t i = 0;
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= u'0' && text[at] <= u'9'; };
  if (i < text.size() && text[i] == u'-') ++i;
  if (!digit(i)) return false;
  // A leading zero stands alone: in "01" the scan stops at index 1, finds neither a point nor an
  // exponent, and the length check at the end refuses the text.
  if (text[i] == u'0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < text.size() && text[i] == u'.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == text.size();
}

// Returns false when the text builds neither a JSON nor an XML grid; the format, the recorded
// layout and the grid's root then stay those of the document before.
bool LGridDocumentModel::SetText(std::u16string_view text, const std::u16string& indentUnit) {
  if (!grid_) return false;
  std::uint64_t count = 0;
  // The document's member names become name suggestions.
  const LGridNameSink names = [this](const std::u16string& name) {
    // Names come from the JSON text with their escapes, and suggestions are to show the
    // characters.
    grid_->OnNameCommitted(Decoded(name));
  };
  // Collapsed boxes get their children's boxes when something reaches them.
  LGridBox* root = BuildJSONGridFromText(text, *grid_, count, &names, true);
  int format = kGridFormatJSON;
  if (!root) {
    count = 0;
    root = BuildXMLGridFromText(text, *grid_, count);
    format = kGridFormatXML;
  }
  if (!root) return false;
  format_ = format;
  builtBoxes_ = count;
  // Has to come before the recording below, which it would otherwise wipe out.
  ForgetText();
  if (format == kGridFormatJSON) {
    jsonLayout_.Record<LGridBoxLayoutTree>(text, LGridLayoutItem{root, nullptr}, indentUnit);
  } else {
    // Record reads the stored copy, and WriteText later hands the same copy to Write, so
    // xmlSource_ and xmlLayout_ must be replaced or cleared together.
    xmlSource_.assign(text);
    // Without a layout (a text it cannot follow) an edited grid is written anew.
    xmlLayout_.Record(xmlSource_, root);
  }
  grid_->SetRoot(root);
  // Beyond the first boxes nodes may wait in collapsed boxes, a tree of any
  // size behind few boxes.
  if (count > kGridFreeInBackgroundBoxes ||
      (format == kGridFormatJSON && count > kGridCollapseAfterBoxes))
    grid_->SetFreeInBackground(true);
  return true;
}

void LGridDocumentModel::BuildPendingChildren(LGridBox& box) {
  if (!grid_ || format_ != kGridFormatJSON) {
    // Only JSON grids postpone boxes. Setting the count to zero keeps the box from being taken for
    // a waiting one again.
    box.pendingChildren = 0;
    return;
  }
  const std::size_t before = box.children.size();
  BuildPendingGridBoxes(box, *grid_);
  // Counts the growth of this box's own child list: from 0 to 40 children adds 40.
  builtBoxes_ += box.children.size() - before;
  // Needs the new boxes in place, because it walks them to record the stretch of text that was
  // skipped while they waited.
  if (!jsonLayout_.Empty())
    jsonLayout_.RecordWaited<LGridBoxLayoutTree>(LGridLayoutItem{&box, nullptr});
}

// Drops everything tied to the source text, after which WriteText writes from the boxes alone. The
// shrink asks for the memory back, since clearing a string usually keeps its capacity.
void LGridDocumentModel::ForgetText() {
  jsonLayout_.Clear();
  xmlSource_.clear();
  xmlSource_.shrink_to_fit();
  xmlLayout_.Clear();
}

// Ends an open edit before writing. Without a grid or a root the caller's text is left unchanged,
// not emptied.
void LGridDocumentModel::GetText(std::u16string& text, const std::u16string& indentUnit) {
  if (!grid_ || !grid_->GetRoot()) return;
  grid_->EndInPlaceEdit(true);
  std::u16string out;
  WriteText(out, indentUnit);
  text = std::move(out);
}

// Unlike GetText, this leaves an open edit running and writes what the boxes hold at this moment.
void LGridDocumentModel::GetTextBuffer(LMemChunkBuffer& buffer, const std::u16string& indentUnit) {
  if (!grid_ || !grid_->GetRoot()) return;
  WriteText(buffer, indentUnit);
}

// The box being edited wins over the selection; with neither, the result is null.
LGridBox* LGridDocumentModel::GetCaretBox() const {
  if (!grid_) return nullptr;
  if (grid_->IsEditing()) return grid_->EditBox();
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  grid_->GetSelectionBounds(run, &first, nullptr);
  return first;
}

bool LGridDocumentModel::GetJSONPointerAtCaret(std::u16string& pointer) const {
  return GetGridJSONPointer(GetCaretBox(), pointer);
}

bool LGridDocumentModel::GetJSONPathAtCaret(std::u16string& path) const {
  return GetGridJSONPath(GetCaretBox(), path);
}

bool LGridDocumentModel::GetXPathAtCaret(std::u16string& path) const {
  return GetGridXPath(GetCaretBox(), path);
}

bool LGridDocumentModel::SelectBoxByPath(std::u16string_view pointer) {
  if (!grid_ || format_ != kGridFormatJSON) return false;
  return SelectFoundBox(FindGridBoxByPointer(pointer, grid_->GetRoot()));
}

bool LGridDocumentModel::SelectByXPath(std::u16string_view path) {
  if (!grid_ || format_ != kGridFormatXML) return false;
  return SelectFoundBox(FindGridBoxByXPath(path, grid_->GetRoot()));
}

// The result says whether the path led to a box, not whether the box could be selected: if
// SelectBox refuses, the old selection is gone, the view stays put and true is still returned.
bool LGridDocumentModel::SelectFoundBox(LGridBox* box) {
  if (!box) return false;
  grid_->ClearSelection();
  if (grid_->SelectBox(box)) {
    grid_->ScrollToBox(box, false, true);
    grid_->Redraw();
  }
  return true;
}

// Searches from the root, from the last selected box, or from the open editor at
// editorSelectionEnd, so that repeated calls move on from match to match. The position and part go
// into FindNextGridMatch as the starting place and come back as the place of the match.
bool LGridDocumentModel::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                              bool fromSelectionEnd, int editorSelectionEnd, int& matchPosition) {
  if (!grid_ || text.empty() || !grid_->GetRoot()) return false;
  LGridBox* start = grid_->GetRoot();
  int position = 0;
  int part = 0;
  if (fromSelectionEnd) {
    std::vector<LGridBox*> run;
    LGridBox* last = nullptr;
    grid_->GetSelectionBounds(run, nullptr, &last);
    if (last) start = last;
    if (grid_->IsEditing()) {
      // The type part is no place to continue a text search from.
      if (grid_->EditPart() == kGridPartType) return false;
      start = grid_->EditBox();
      part = grid_->EditPart();
      position = editorSelectionEnd;
    }
  }
  // Comes after the edit box and part were read above, since they describe the edit that ends
  // here.
  grid_->EndInPlaceEdit(true);
  std::u16string needle(text);
  if (!matchCase)
    for (char16_t& c : needle) c = static_cast<char16_t>(std::towlower(c));
  LGridBox* box = FindNextGridMatch(start, needle, matchCase, wholeWord, position, part);
  if (!box) return false;
  grid_->ScrollToBox(box, false, true);
  // The match is shown by opening an editor on its part. If that fails, matchPosition is not set,
  // though the view has already scrolled.
  if (!grid_->BeginInPlaceEdit(box, part)) return false;
  matchPosition = position;
  return true;
}

std::u16string LGridDocumentModel::CopyText(bool minimized, bool unescaped, bool valuesOnly) {
  std::u16string text = SelectionText(false, minimized, valuesOnly);
  // Decodes the finished text as a whole, so a string holding the escape \n comes out over two
  // lines.
  if (unescaped) text = Decoded(std::move(text));
  return text;
}

std::u16string LGridDocumentModel::CutText() {
  return SelectionText(true, false, false);
}

std::u16string LGridDocumentModel::SelectionText(bool cut, bool minimized, bool valuesOnly) {
  std::u16string text;
  if (!grid_) return text;
  if (format_ == kGridFormatJSON)
    grid_->CopySelection(text, cut, minimized, valuesOnly);
  else
    text = CopySelectionAsXML(cut);
  return text;
}

// Writes the selected boxes inside a "clipboard" element, which gives several siblings a single
// top element; PasteText unwraps it again.
std::u16string LGridDocumentModel::CopySelectionAsXML(bool cut) {
  std::u16string text;
  if (!grid_ || !grid_->HasSelection()) return text;
  std::vector<LGridBox*> run;
  grid_->GetSelection(run);
  // A box without a parent is the root, which is not copied.
  if (!run.empty() && run.front()->parent) {
    LGridBox* holder =
        AddXMLAccessorBox(*grid_, nullptr, kGridBoxObject, kXMLTypeElement, u"clipboard", u"");
    if (holder) {
      // The boxes are only lent to the holder: their parent pointers still name their real
      // parents. The list is emptied before the delete so that the holder does not take them with
      // it.
      holder->children = run;
      WriteGridAsXML(holder, text, 0, kGridBoxRoot);
      holder->children.clear();
      delete holder;
    }
  }
  // Deletes only after the text has been written from the same boxes.
  if (cut) grid_->DeleteSelection(true);
  return text;
}

// Parses the text in the format of the open document and hands PasteBoxes a box whose children are
// to be inserted. For a declaration followed by a "clipboard" element holding a and b, the
// declaration is skipped, "clipboard" becomes the handed box, and a and b are pasted.
bool LGridDocumentModel::PasteText(std::u16string_view text) {
  if (!grid_ || !grid_->HasSelection()) return false;
  std::uint64_t count = 0;
  LGridBox* top = format_ == kGridFormatJSON ? BuildJSONGridFromText(text, *grid_, count)
                                             : BuildXMLGridFromText(text, *grid_, count);
  if (!top) return false;
  LGridBox* handed = top;
  if (top->kind == kGridBoxRoot && top->HasChildren()) {
    // Pasting a "clipboard" element inserts its content, a JSON object or
    // array its members or items.
    LGridBox* first = nullptr;
    for (LGridBox* child : top->children) {
      LJSON_XMLGridBoxDataAccessorInterface* data = child->Data();
      if (format_ == kGridFormatXML && data && data->GetValueSubtype() == kXMLTypeDeclaration)
        continue;
      first = child;
      break;
    }
    if (first) {
      // Unlinks the chosen box in both directions before its old root is deleted, so that it
      // survives. Whatever else stood at the top level goes with the root.
      top->children.erase(std::find(top->children.begin(), top->children.end(), first));
      first->parent = nullptr;
      delete top;
      handed = first;
    }
  }
  // The JSON text 5 arrives here as a lone value box; without a holder around it there would be no
  // child to insert.
  if (!handed->HasChildren() && handed->kind != kGridBoxRoot) {
    // A single value: paste the box itself.
    LGridBox* holder = new LGridBox(grid_);
    holder->children.push_back(handed);
    handed->parent = holder;
    handed = holder;
  }
  if (grid_->PasteBoxes(handed)) return true;
  // After a failed paste the tree still belongs to this method; after a successful one it is not
  // touched again.
  delete handed;
  return false;
}

// Selects the top-level boxes only, not those nested in them. An empty grid keeps its edit and
// selection state.
void LGridDocumentModel::SelectAll() {
  if (!grid_ || !grid_->GetRoot() || !grid_->GetRoot()->HasChildren()) return;
  grid_->EndInPlaceEdit(false);
  grid_->ClearSelection();
  for (LGridBox* box : grid_->GetRoot()->children) grid_->AddToSelection(box);
  grid_->SetInsertionState(2);
  grid_->Redraw();
}

void LGridDocumentModel::ExpandAll() {
  if (!grid_ || !grid_->GetRoot()) return;
  for (LGridBox* top : grid_->GetRoot()->children) top->SetExpandedDeep(true);
  grid_->Relayout();
  grid_->Redraw();
}

// Without deep, only the top boxes close, and the boxes inside keep their own state for when a top
// box is opened again.
void LGridDocumentModel::CollapseAll(bool deep) {
  if (!grid_ || !grid_->GetRoot()) return;
  for (LGridBox* top : grid_->GetRoot()->children) {
    if (deep) top->SetExpandedDeep(false);
    top->collapsed = true;
  }
  grid_->Relayout();
  grid_->Redraw();
}

void LGridDocumentModel::StartNewXMLDocument() {
  if (!grid_) return;
  format_ = kGridFormatXML;
  LGridBox* root = AddXMLAccessorBox(*grid_, nullptr, kGridBoxRoot, kXMLTypeNotSet, u"", u"");
  LGridBox* declaration = CreateXMLDeclarationBox(*grid_);
  // The declaration is linked to the root by hand, so both directions, parent and child list, have
  // to be set.
  declaration->parent = root;
  root->children.push_back(declaration);
  // With no source text left, WriteText cannot return the previous document's text for the new
  // one.
  ForgetText();
  grid_->SetRoot(root);
}

// Turns an element's own value into a text child, so that the element can take further children: a
// box "a" with the value "x" becomes "a" holding a text box "x". Boxes without a value or with
// children are left alone.
void LGridDocumentModel::MoveValueToTextChild(LGridBox* box) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  if (!data || format_ != kGridFormatXML || !data->HasValue() || box->HasChildren()) return;
  std::u16string value;
  data->GetValueText(value);
  LGridBox* child = nullptr;
  if (!grid_->CreateNewBox(box, nullptr, kGridBoxValue, false, false, &child) || !child) return;
  // The value was copied above, and it is cleared only once the child exists, so a failed creation
  // loses nothing.
  grid_->ApplyEditedText(box, u"", kGridPartValue);
  if (LJSON_XMLGridBoxDataAccessorInterface* text = child->Data()) {
    text->AssignValueSubtype(kXMLTypeText);
    text->SetValueText(value.c_str());
  }
}

// Creates a box next to the first selected box or inside it, depending on the command. The caller
// has checked that there is a grid.
bool LGridDocumentModel::InsertXMLBox(int id) {
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  grid_->GetSelectionBounds(run, &first, nullptr);
  if (!first) return false;
  LGridBox* created = nullptr;
  switch (id) {
    case 33061:
    case 33062:
    case 33064: {
      LGridBox* parent = first->parent;
      if (!parent || first->IndexInParent() < 0) return false;
      LGridBox* position = first;
      if (id == 33062) {
        // With three siblings and the last one selected, the place after it is 3, which is past
        // the list, so position becomes null and the new box goes to the end.
        const int at = first->IndexInParent() + 1;
        position = at < static_cast<int>(parent->children.size()) ? parent->children[at] : nullptr;
      }
      return grid_->CreateNewBox(parent, position, id == 33064 ? kGridBoxValue : kGridBoxObject,
                                 true, true, &created);
    }
    case 33063:
    case 33065: {
      if (first->kind != kGridBoxObject || TypeOf(first) != kXMLTypeElement) return false;
      // Moving the value and adding the box form one undo step. The group is committed even if no
      // box was made, so it never stays open.
      grid_->UndoList().BeginGroup();
      MoveValueToTextChild(first);
      // Read after the value has moved, so the new box lands in front of the text child that may
      // just have been made.
      LGridBox* position = first->children.empty() ? nullptr : first->children.front();
      const bool made = grid_->CreateNewBox(
          first, position, id == 33063 ? kGridBoxObject : kGridBoxValue, false, true, &created);
      grid_->UndoList().CommitGroup();
      if (made && created) grid_->BeginNewBoxEdit(created, kGridPartName);
      return made;
    }
    default:
      return false;
  }
}

// Ids outside the range are refused at once. JSON commands are found in the two tables, while XML
// commands are chosen by id here and in InsertXMLBox.
bool LGridDocumentModel::ExecuteViewCommand(int id) {
  if (id < 33049 || id > 33100 || !grid_) return false;
  if (format_ == kGridFormatJSON) {
    // Every id of the range counts as handled in a JSON grid.
    if (const LJSONInsertCommand* insert = FindCommand(kJSONInsertCommands, id)) {
      LGridBox* created = nullptr;
      grid_->InsertNewBoxAtSelection(insert->kind, insert->append, &created);
    } else if (const LJSONCopyCommand* copy = FindCommand(kJSONCopyCommands, id)) {
      if (events_)
        events_->OnGridClipboardText(CopyText(copy->minimized, copy->unescaped, copy->valuesOnly));
    }
    return true;
  }
  if (id == 33059) {
    LGridBox* root = grid_->GetRoot();
    if (root) {
      // An XML declaration may stand only at the very start of a document, hence the place before
      // the first child.
      LGridBox* position = root->children.empty() ? nullptr : root->children.front();
      grid_->InsertCreatedBox(root, position, CreateXMLDeclarationBox(*grid_), false, true);
    }
    return false;
  }
  return InsertXMLBox(id);
}

// The result says whether the id belongs to the grid; whether the command can be used now is the
// separate answer in enabled, which is untouched for foreign ids.
bool LGridDocumentModel::UpdateViewCommandUI(int id, bool& enabled) const {
  if (id < 33049 || id > 33100) return false;
  const bool jsonCommand =
      FindCommand(kJSONInsertCommands, id) || FindCommand(kJSONCopyCommands, id);
  if (format_ == kGridFormatJSON) {
    enabled = jsonCommand;
    return true;
  }
  if (jsonCommand) {
    enabled = false;
  } else if (id == 33059) {
    LGridBox* root = grid_ ? grid_->GetRoot() : nullptr;
    // A document takes one declaration, so the command is off while the first box already is one.
    enabled =
        !(root && root->HasChildren() && TypeOf(root->children.front()) == kXMLTypeDeclaration);
  } else if (id == 33063 || id == 33065) {
    LGridBox* first = GetCaretBox();
    enabled = first && first->kind == kGridBoxObject;
  } else {
    enabled = true;
  }
  return true;
}

// The new accessor passes to the caller. In a JSON grid, kinds other than object, array and value,
// such as the root, get null; an XML grid always gets an accessor, as text for a value box and as
// an element otherwise.
LGridBoxDataAccessorInterface* LGridDocumentModel::CreateAccessor(int kind) {
  if (format_ == kGridFormatJSON) {
    switch (kind) {
      case kGridBoxObject:
        return CreateJSONNode(kJSONNodeKindObject).release();
      case kGridBoxArray:
        return CreateJSONNode(kJSONNodeKindArray).release();
      case kGridBoxValue:
        return CreateJSONNode(kJSONNodeKindValue).release();
      default:
        return nullptr;
    }
  }
  auto* accessor = new LGridBoxXMLDataAccessor;
  accessor->AssignValueSubtype(kind == kGridBoxValue ? kXMLTypeText : kXMLTypeElement);
  return accessor;
}

void LGridDocumentModel::ShowContextMenu(int screenX, int screenY, LGridBox* /*box*/,
                                         int /*part*/) {
  // XML grids have no context menu.
  if (format_ == kGridFormatJSON && events_) events_->OnGridContextMenu(screenX, screenY);
}

void LGridDocumentModel::OnModifiedChanged(bool backToClean, bool modified) {
  if (events_) events_->OnGridModifiedChanged(backToClean, modified);
}

// An element keeps its text as its own value while it has no children; that value has to become a
// child before a dropped box joins it.
void LGridDocumentModel::OnBeforeDrop(LGridBox* newParent) {
  if (format_ == kGridFormatXML && newParent && !newParent->HasChildren())
    MoveValueToTextChild(newParent);
}

void LGridDocumentModel::OnGridFocus() {
  if (events_) events_->OnGridFocus();
}

bool LGridDocumentModel::PrepareSuggestions() {
  return events_ ? events_->OnGridPrepareSuggestions() : true;
}

// The event is sent even when there is no path; havePath tells the two cases apart. While a new
// JSON box is being named, no pointer is looked up.
void LGridDocumentModel::OnSelectionChanged() {
  std::u16string path;
  bool havePath = false;
  if (format_ == kGridFormatXML)
    havePath = GetXPathAtCaret(path);
  else if (!grid_ || !grid_->IsNamingNewBox())
    havePath = GetJSONPointerAtCaret(path);
  if (events_) events_->OnGridSelectionChanged(path, havePath);
}

// Objects and arrays in JSON have no value of their own to edit, but an XML element without
// children does: its text.
void LGridDocumentModel::ConfirmEdit(LGridBox* box, int part, bool& allow) {
  allow = true;
  if (!box || part != kGridPartValue) return;
  if (format_ == kGridFormatJSON && box->IsContainer()) allow = false;
  if (format_ == kGridFormatXML && box->IsContainer() && box->HasChildren()) allow = false;
}

void LGridDocumentModel::OnEditEnded(LGridBox* box, int part) {
  if (format_ != kGridFormatXML || part != kGridPartName || !box || !box->Data()) return;
  const std::u16string name = box->Data()->GetName();
  const std::u16string cleaned = WriteIdentifierChars(name);
  // Applied only when the cleaning changed something, so a name that was already fine causes no
  // second edit.
  if (cleaned != name) grid_->ApplyEditedText(box, cleaned, kGridPartName);
}

// Comments, text and CDATA have no name to edit, and the declaration's name is fixed. An XML
// element's value can be edited only while it has no children.
bool LGridDocumentModel::CanEdit(LGridBox* box, int part) {
  if (!box) return false;
  const int type = TypeOf(box);
  const bool container = box->IsContainer();
  if (format_ == kGridFormatJSON) {
    if (part == kGridPartName) return true;
    // A JSON null has a single spelling, so it is changed through its type instead.
    if (part == kGridPartValue) return !container && type != kJSONValueNull;
    if (part == kGridPartType) return !container;
    return false;
  }
  if (part == kGridPartName)
    return type != kXMLTypeText && type != kXMLTypeCDATA && type != kXMLTypeComment &&
           type != kXMLTypeDeclaration;
  if (part == kGridPartValue) return !(container && box->HasChildren());
  if (part == kGridPartType) return !container;
  return false;
}

// The same number can stand for different types in JSON and XML, so the format is tested first.
// False leaves color untouched.
bool LGridDocumentModel::GetTypeColor(int type, std::uint32_t& color) {
  if (format_ == kGridFormatXML) {
    if (type == kXMLTypeAttribute)
      color = GridRGB(0, 0, 150);
    else if (type == kXMLTypeInstruction)
      color = GridRGB(0, 100, 100);
    else if (type == kXMLTypeComment)
      color = GridRGB(0, 130, 0);
    else
      return false;
    return true;
  }
  if (type == kJSONValueBoolean || type == kJSONValueNull) {
    color = GridRGB(110, 60, 240);
    return true;
  }
  return false;
}

bool LGridDocumentModel::TypeHasName(int type) {
  if (format_ == kGridFormatXML)
    return type != kXMLTypeText && type != kXMLTypeCDATA && type != kXMLTypeComment;
  return true;
}

// The root has no parent and needs no name. In JSON, an array's items get false and an object's
// members true.
bool LGridDocumentModel::NeedsName(LGridBox* box) {
  if (!box || !box->parent) return false;
  // JSON names only members of objects; XML every node that shows a name.
  if (format_ == kGridFormatJSON) return box->parent->kind == kGridBoxObject;
  return TypeHasName(TypeOf(box));
}

std::u16string& LGridDocumentModel::GetEditText(std::u16string& text) {
  text.clear();
  if (grid_ && grid_->IsEditing()) text = grid_->EditorText();
  return text;
}

int LGridDocumentModel::GetEditPart() {
  return grid_ && grid_->IsEditing() ? grid_->EditPart() : 0;
}

bool LGridDocumentModel::IsBoxSelected(LGridBox* box) {
  if (!grid_) return false;
  std::vector<LGridBox*> run;
  grid_->GetSelection(run);
  return std::find(run.begin(), run.end(), box) != run.end();
}

void LGridDocumentModel::GetDisplayText(LGridBox* box, int part, std::u16string& text) {
  // Undoes for display the escaping that PrepareEditedText applies: a stored a\"b is shown as a"b.
  // Numbers, booleans and XML texts pass unchanged.
  if (format_ != kGridFormatJSON || !box) return;
  // Names and strings show their characters, not their escapes.
  if (part == kGridPartName || TypeOf(box) == kJSONValueString) text = Decoded(std::move(text));
}

// Checks typed text and turns it into its stored form. False refuses the edit; for JSON values a
// mismatch does not refuse it but changes type, which the caller gets back.
bool LGridDocumentModel::PrepareEditedText(LGridBox* box, int part, std::u16string& text,
                                           int& type) {
  text = WithoutCR(std::move(text));
  if (format_ == kGridFormatXML) {
    if (part == kGridPartName) return AcceptXMLName(box, text, TypeOf(box) == kXMLTypeAttribute);
    if (part != kGridPartValue) return true;
    if (type == kXMLTypeComment && !IsValidXMLCommentText(text)) {
      ReportEditProblem(u"A comment cannot hold \"--\"; the comment was left as it was.");
      return false;
    }
    if (type == kXMLTypeInstruction && !IsValidXMLInstructionData(text)) {
      ReportEditProblem(
          u"A processing instruction cannot hold \"?>\"; the instruction was left as it was.");
      return false;
    }
    return true;
  }
  if (part == kGridPartName) {
    text = Escaped(std::move(text));
    return true;
  }
  if (part != kGridPartValue || !box) return true;
  // Numbers and booleans are written as they are: a text that is not such a
  // literal keeps the value a string.
  const bool number = type == kJSONValueInteger || type == kJSONValueDouble;
  if (number) {
    if (IsJSONNumber(text)) {
      // The spelling decides the type: "2" and "-7" become integers, "2.0" and "1e3" doubles,
      // whichever of the two the value was before.
      type =
          text.find_first_of(u".eE") == std::u16string::npos ? kJSONValueInteger : kJSONValueDouble;
      return true;
    }
    ReportEditProblem(u"The text is not a number; the value is kept as a string.");
    type = kJSONValueString;
  } else if (type == kJSONValueBoolean) {
    if (text == u"true" || text == u"false") return true;
    ReportEditProblem(u"The text is neither true nor false; the value is kept as a string.");
    type = kJSONValueString;
  }
  // Tested after the fallbacks above, so a text that has just been demoted to a string is escaped
  // as well.
  if (type == kJSONValueString) text = Escaped(std::move(text));
  return true;
}

bool LGridDocumentModel::AcceptXMLName(LGridBox* box, const std::u16string& text, bool attribute) {
  // The name is written as its XML name characters (OnEditEnded); what is
  // left must name something, and an attribute once per element.
  const std::u16string cleaned = WriteIdentifierChars(text);
  if (cleaned.empty()) {
    ReportEditProblem(
        u"An XML name needs at least one name character; the name was left as it was.");
    return false;
  }
  if (!attribute || !box || !box->parent) return true;
  for (LGridBox* sibling : box->parent->children) {
    // The box itself is skipped, so an attribute may keep its own name.
    if (sibling == box || TypeOf(sibling) != kXMLTypeAttribute) continue;
    if (sibling->GetNodeName() == cleaned) {
      ReportEditProblem(
          u"The element already has an attribute of this name; the name was left as it was.");
      return false;
    }
  }
  return true;
}

// Checks whether the present value could be written under the new type, and reports the reason
// when it could not.
bool LGridDocumentModel::AcceptTypeChange(LGridBox* box, int type) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  if (!data) return false;
  std::u16string value;
  data->GetValueText(value);
  if (format_ == kGridFormatXML) {
    if (type == kXMLTypeComment && !IsValidXMLCommentText(value)) {
      ReportEditProblem(u"A comment cannot hold \"--\".");
      return false;
    }
    if (type == kXMLTypeInstruction && !IsValidXMLInstructionData(value)) {
      ReportEditProblem(u"A processing instruction cannot hold \"?>\".");
      return false;
    }
    // An attribute or an instruction is written with its name.
    if (type == kXMLTypeAttribute || type == kXMLTypeInstruction)
      return AcceptXMLName(box, data->GetName(), type == kXMLTypeAttribute);
    return true;
  }
  // Strings are stored with escapes, so they are decoded before being compared with number and
  // boolean spellings: the string "true" may become a boolean.
  const std::u16string shown = data->GetValueSubtype() == kJSONValueString ? Decoded(value) : value;
  if ((type == kJSONValueInteger || type == kJSONValueDouble) && !IsJSONNumber(shown)) {
    ReportEditProblem(u"The value is not a number; its type was left as it was.");
    return false;
  }
  if (type == kJSONValueBoolean && shown != u"true" && shown != u"false") {
    ReportEditProblem(u"The value is neither true nor false; its type was left as it was.");
    return false;
  }
  if (type == kJSONValueString && data->GetValueSubtype() == kJSONValueNull) {
    // A null becomes the empty string, not the text "null".
    data->SetValueText(u"");
  }
  return true;
}

// Only passes the message on; refusing or adapting the edit is up to the calling method.
void LGridDocumentModel::ReportEditProblem(const std::u16string& text) {
  if (events_) events_->OnGridEditProblem(text);
}
