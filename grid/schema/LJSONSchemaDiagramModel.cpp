/*
 * Turns schema text into a tree of grid boxes and answers pointer lookups, selection copies and
 * profile marks on that tree. Text is parsed into a JSON tree, converted into schema nodes, and
 * boxes are then built over the nodes. The build moves the nodes from their parents' child lists
 * to the boxes, so afterwards the shape of the tree is read from the boxes. The grid is borrowed
 * and has to be attached first; without it SetText refuses its text.
 */
#include "grid/schema/LJSONSchemaDiagramModel.h"

#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONParseLevel.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaPointers.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"

namespace {

// Null for a null box and for one of another class, so callers may pass the parent of the root.
// The tag check is what makes the static_cast valid.
LJSONSchemaNode* NodeOf(const LGridBox* box) {
  if (!box || box->classTag != kSchemaBoxClass) return nullptr;
  return static_cast<const LJSONSchemaGridBox*>(box)->GetSchemaNode();
}

}  // namespace

// Reset works on the borrowed grid, so an attached grid must still be alive when the model is
// destroyed.
LJSONSchemaDiagramModel::~LJSONSchemaDiagramModel() {
  Reset();
}

void LJSONSchemaDiagramModel::Attach(LJSONSchemaGridBase* grid, LSchemaDiagramEvents* events) {
  grid_ = grid;
  events_ = events;
}

bool LJSONSchemaDiagramModel::SetText(std::u16string_view text) {
  if (!grid_) return false;
  bool wellFormed = false;
  // Parsed before Reset, so that a refused text leaves the current boxes and the kept text in
  // place.
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, !kStrictNumbers, wellFormed);
  if (!tree || !wellFormed) return false;
  Reset();
  keptText_.assign(text);
  LJSONSchemaReferenceSets sets;
  schemaRoot_ = CreateSchemaFromJSONDocument(tree.get(), u"", false, sets);
  LGridBox* rootBox = nullptr;
  // A document root with no child or with several leaves rootBox null: the grid is emptied, the
  // text is kept, and the call still returns true.
  if (schemaRoot_ && schemaRoot_->GetChildCount() == 1) {
    LJSONSchemaNode* schema = schemaRoot_->GetChildren().front();
    rootBox = grid_->CreateBox(true);
    if (rootBox) {
      rootBox->SetAccessor(schema);
      // Boxes are built while the child list is still filled. It is emptied afterwards, because
      // the boxes own the nodes from then on and a filled list would give them two owners.
      for (LJSONSchemaNode* child : schema->GetChildren()) BuildSchemaBoxes(child, rootBox, 1);
      rootBox->ownsNode = true;
      schema->ClearChildList();
      // The schema belongs to the root box now; it keeps its parent link.
      schemaRoot_->ClearChildList();
    }
  }
  grid_->SetRoot(rootBox);
  return true;
}

void LJSONSchemaDiagramModel::BuildSchemaBoxes(LJSONSchemaNode* node, LGridBox* parent, int depth) {
  if (!node) return;
  LGridBox* box = grid_->CreateBox(true);
  // The caller empties the parent's child list later, so a node left without a box would have no
  // owner; it is released here instead.
  if (!box) {
    node->Release();
    return;
  }
  box->parent = parent;
  parent->children.push_back(box);
  box->collapsed = depth >= 1;
  box->SetAccessor(node);
  for (LJSONSchemaNode* child : node->GetChildren()) BuildSchemaBoxes(child, box, depth + 1);
  box->ownsNode = true;
  node->ClearChildList();
}

// The selection is dropped before the boxes it refers to. The document root goes after the boxes,
// because the node of the top-level schema still links to it as its parent.
void LJSONSchemaDiagramModel::Reset() {
  if (grid_ && grid_->GetRoot()) {
    grid_->ClearSelection();
    grid_->SetRoot(nullptr);
  }
  schemaRoot_.reset();
  keptText_.clear();
}

void LJSONSchemaDiagramModel::GetText(std::u16string& text) const {
  if (HasDiagram()) text = keptText_;
}

// Walks down one pointer segment at a time. For /properties/name the first segment moves to the
// child box named properties, the second to the child named name inside it. A segment without a
// match ends the walk with null.
LGridBox* LJSONSchemaDiagramModel::FindBoxByPath(std::u16string_view pointer, LGridBox* box) const {
  if (pointer.empty() || !box) return nullptr;
  // "/" is what the root box's own pointer reads.
  if (pointer == u"/") return box;
  std::u16string remaining(pointer);
  while (box) {
    std::u16string segment;
    int index = -1;
    if (!PopJSONPointerSegment(remaining, segment, index)) return nullptr;
    LJSONSchemaNode* node = NodeOf(box);
    if (segment == u"#") {
      // The diagram's root box is the document's top-level schema.
      box = grid_ ? grid_->GetRoot() : box;
    } else if (index >= 0) {
      if (!node || node->GetJSONKind() != kJSONNodeKindArray || !box->HasChildren() ||
          index >= static_cast<int>(box->children.size()))
        return nullptr;
      box = box->children[index];
    } else if (segment == u"type" || segment == u"required") {
      // Stays at the schema that has the keyword.
    } else {
      if (!node || node->GetJSONKind() == kJSONNodeKindArray) return nullptr;
      std::u16string value;
      // A keyword with a value is shown as a row of its box and has no box of its own, so the walk
      // stays where it is.
      if (!node->GetKeywordValue(segment, value)) {
        LGridBox* found = nullptr;
        for (LGridBox* child : box->children) {
          if (child->classTag == kSchemaBoxClass &&
              static_cast<LJSONSchemaGridBox*>(child)->SchemaNodeName() == segment) {
            found = child;
            break;
          }
        }
        box = found;
      }
    }
    if (remaining.empty()) return box;
  }
  return nullptr;
}

bool LJSONSchemaDiagramModel::SelectBoxByPath(std::u16string_view pointer) {
  if (!grid_) return false;
  LGridBox* box = FindBoxByPath(pointer, grid_->GetRoot());
  if (!box) return false;
  grid_->ClearSelection();
  grid_->SelectBox(box);
  grid_->ScrollToBox(box, false, true);
  grid_->Redraw();
  return true;
}

bool LJSONSchemaDiagramModel::GetJSONPointerAtCaret(std::u16string& pointer) const {
  if (!grid_) return false;
  std::vector<LGridBox*> selected;
  grid_->GetSelection(selected);
  if (selected.empty()) return false;
  pointer.clear();
  // Climbs from the box and puts each token in front: name, then properties, gives
  // /properties/name. The root has no parent and adds no token, so selecting it gives a lone
  // slash.
  for (const LGridBox* box = selected.front(); box && box->parent; box = box->parent) {
    if (box->classTag != kSchemaBoxClass) continue;
    const std::u16string token = static_cast<const LJSONSchemaGridBox*>(box)->SchemaPointerToken();
    if (token.empty()) continue;
    pointer = pointer.empty() ? token : token + u"/" + pointer;
  }
  pointer.insert(pointer.begin(), u'/');
  return true;
}

// The child lists of the nodes were emptied when the boxes were built, so the copy takes its
// children from the boxes.
std::unique_ptr<LJSONSchemaNode> LJSONSchemaDiagramModel::CloneSchemaTreeFromBoxes(
    const LGridBox* box) const {
  const LJSONSchemaNode* node = NodeOf(box);
  if (!node) return nullptr;
  auto clone = std::make_unique<LJSONSchemaNode>(node->GetKeywordGroup(), node->GetTypeFlags(),
                                                 node->GetMinDraft());
  CopySchemaNodeForView(*clone, *node);
  for (const LGridBox* child : box->children) {
    if (child->classTag != kSchemaBoxClass) continue;
    if (std::unique_ptr<LJSONSchemaNode> copy = CloneSchemaTreeFromBoxes(child))
      clone->AddChild(copy.release());
  }
  return clone;
}

void LJSONSchemaDiagramModel::CopySelectionAsJSON(std::u16string& text) const {
  if (!grid_ || !grid_->HasSelection()) return;
  text.clear();
  std::vector<LGridBox*> selected;
  grid_->GetSelection(selected);
  LMemChunkBuffer buffer;
  bool any = false;
  for (const LGridBox* box : selected) {
    if (box->classTag != kSchemaBoxClass) continue;
    std::unique_ptr<LJSONSchemaNode> clone = CloneSchemaTreeFromBoxes(box);
    if (!clone) continue;
    // The parent link lets the node write itself as its parent sees it (a
    // member with its name, an item without).
    clone->SetParent(NodeOf(box->parent));
    if (any) buffer.AppendString(u",\n");
    clone->WriteJSON(buffer, 0);
    any = true;
    clone->SetParent(nullptr);
  }
  buffer.ToString(text, true);
}

void LJSONSchemaDiagramModel::SetAllExpanded(bool expand) {
  if (!grid_ || !grid_->GetRoot()) return;
  grid_->GetRoot()->SetExpandedDeep(expand);
  grid_->Relayout();
  grid_->Redraw();
}

// An empty pointer matches nothing here, so the validator's root location has to go through
// SchemaViewPointer first. Marking changes the counters without a repaint; RefreshGrid shows them.
LGridBox* LJSONSchemaDiagramModel::MarkSchemaLocation(std::u16string_view schemaPointer,
                                                      std::int32_t milliseconds) {
  if (!grid_) return nullptr;
  LGridBox* box = FindBoxByPath(schemaPointer, grid_->GetRoot());
  if (LJSONSchemaNode* node = NodeOf(box)) {
    node->IncrementHitCount();
    node->AddValidationTime(milliseconds);
  }
  return box;
}

void LJSONSchemaDiagramModel::ClearSchemaLocationMarks(LGridBox* box) {
  std::vector<LGridBox*> pending;
  if (box) pending.push_back(box);
  while (!pending.empty()) {
    LGridBox* at = pending.back();
    pending.pop_back();
    if (LJSONSchemaNode* node = NodeOf(at)) node->ResetProfilingCounters();
    pending.insert(pending.end(), at->children.begin(), at->children.end());
  }
}

void LJSONSchemaDiagramModel::BeginProfileMarks(int mode) {
  // Painting raises this figure and does not lower it, so it has to start from zero, or the new
  // run would be coloured against the old maximum.
  largestProfileFigure = 0;
  if (grid_) ClearSchemaLocationMarks(grid_->GetRoot());
  profileMode = mode;
}

void LJSONSchemaDiagramModel::RefreshGrid() {
  if (!grid_) return;
  grid_->Relayout();
  grid_->Redraw();
}

void LJSONSchemaDiagramModel::ShowContextMenu(int screenX, int screenY, LGridBox* /*box*/,
                                              int /*part*/) {
  if (events_) events_->OnDiagramContextMenu(screenX, screenY);
}

void LJSONSchemaDiagramModel::OnModifiedChanged(bool backToClean, bool modified) {
  if (events_) events_->OnDiagramModifiedChanged(backToClean, modified);
}

void LJSONSchemaDiagramModel::OnGridFocus() {
  if (events_) events_->OnDiagramFocus();
}

void LJSONSchemaDiagramModel::OnSelectionChanged() {
  std::u16string pointer;
  const bool have = GetJSONPointerAtCaret(pointer);
  if (events_) events_->OnDiagramSelectionChanged(pointer, have);
}

bool LJSONSchemaDiagramModel::GetTypeColor(int type, std::uint32_t& color) {
  if (type != 4 && type != 5) return false;
  // Packs 110 into the low byte, 60 into the next and 240 into the third, which gives 0xF03C6E.
  color = 110 | (60 << 8) | (240u << 16);
  return true;
}

bool LJSONSchemaDiagramModel::IsBoxSelected(LGridBox* box) {
  if (!grid_ || !box) return false;
  if (grid_->SelectionSize() <= 1) return grid_->IsSelected(box);
  std::vector<LGridBox*> selected;
  grid_->GetSelection(selected);
  for (LGridBox* b : selected)
    if (b == box) return true;
  return false;
}
