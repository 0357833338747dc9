#pragma once
// One box of a grid: an object, array or value (or an XML element and its
// nodes) drawn as a row with its children nested inside it. A box owns its
// children and, when told so, its data node. Layout, painting and JSON output
// walk the tree without recursion, so documents of any depth are safe.

#include <cstdint>
#include <string>
#include <vector>

#include "json/GridBoxDataAccessor.h"

class LGridCanvas;
class LGridViewBase;
class LGridViewManager;
class LMemChunkBuffer;

// Box kinds.
inline constexpr int kGridBoxObject = 0;
inline constexpr int kGridBoxArray = 1;
inline constexpr int kGridBoxValue = 2;
inline constexpr int kGridBoxRoot = 3;
inline constexpr int kGridBoxUnset = 15;

// The drag areas the hit test reports.
inline constexpr int kGridDragContainer = 256;
inline constexpr int kGridDragValue = 257;

class LGridBox : public LGridBoxDataAccessorEvents {
public:
  explicit LGridBox(LGridViewBase* owner) : ownerGrid(owner) {}
  // A copy of every field but the children.
  LGridBox* CloneWithoutChildren() const;
  // Deletes the children (the whole subtree, without recursion), then lets go
  // of the node, releasing it when owned.
  virtual ~LGridBox();
  LGridBox(const LGridBox&) = delete;
  LGridBox& operator=(const LGridBox&) = delete;

  void OnDataChanged() override { ownHeight = 0; }
  // Ignored for null or a node of another family than 0; the caller sets
  // ownsNode itself.
  virtual void SetAccessor(LGridBoxDataAccessorInterface* node);
  LGridBoxDataAccessorInterface* GetAccessor() const { return node; }
  // The node as a JSON or XML node, or null.
  LJSON_XMLGridBoxDataAccessorInterface* Data() const;

  bool IsContainer() const { return kind == kGridBoxObject || kind == kGridBoxArray; }
  bool HasChildren() const { return !children.empty() || pendingChildren > 0; }
  // The children, built or not.
  size_t ChildCount() const { return children.size() + pendingChildren; }
  // Builds the children its node still holds (see pendingChildren).
  void EnsureChildren() {
    if (pendingChildren > 0) BuildPendingChildren();
  }
  // Position among the parent's children; -1 without a parent.
  int IndexInParent() const;
  bool ParentIsArray() const { return parent && parent->kind == kGridBoxArray; }

  // Height of the box's own row for text `width` pixels wide.
  int MeasureHeight(int width, int rowHeight, LGridBox* editBox, LGridViewManager* manager,
                    LGridCanvas& canvas);
  // The box under a content point and the part hit (kGridPart...), the drag
  // area (kGridDrag... or 0) and `extra` (-1; for derived boxes).
  LGridBox* HitTest(int x, int y, int rowHeight, int nameColumnWidth, int indent, int& part,
                    int& dragArea, int& extra);
  // Appends the subtree as JSON text (UTF-16) to `buffer`.
  void WriteJSON(LMemChunkBuffer& buffer, int depth, int parentKind, bool compact,
                 const std::u16string& indentUnit);
  void WriteJSON(std::u16string& out, int depth, int parentKind, bool compact,
                 const std::u16string& indentUnit);
  // The box's JSON Pointer token and its step of a dotted path.
  std::u16string GetPointerToken() const;
  std::u16string GetPathStep() const;

  // The node's name; empty without a node of family 0.
  std::u16string GetNodeName() const;
  void SetExpandedDeep(bool expand);
  // With `ancestors`, expands every ancestor (not the box); else the box.
  void ExpandFrom(bool ancestors);
  void DeleteChildren();
  // The n-th child (from 0) whose name equals `name`; null when none.
  LGridBox* FindChild(std::u16string_view name, int n) const;
  // Searches the name (part 0 or 1) and then the value (part 0 or 3) from
  // `position`; a hit sets position and part. Without `matchCase` the texts
  // are lower-cased (the search text is expected in lower case).
  bool FindText(std::u16string_view text, bool matchCase, bool wholeWord, int& position, int& part);

  int classTag = 0;
  int kind = kGridBoxUnset;
  LGridViewBase* ownerGrid = nullptr;
  LGridBoxDataAccessorInterface* node = nullptr;
  bool ownsNode = false;
  bool collapsed = false;
  // A collapsed box of a large document gets boxes for its children only
  // when something reaches them (expanding, a search, a path, writing): until
  // then its node holds them, this many. Only collapsed boxes have any.
  std::uint32_t pendingChildren = 0;
  int x = 0;
  int y = 0;
  int ownHeight = 0;
  int totalHeight = 0;
  int nameWidth = 0;
  int buttonSize = 0;
  int buttonMargin = 4;
  LGridBox* parent = nullptr;
  std::vector<LGridBox*> children;  // owned, in document order

private:
  void BuildPendingChildren();
};

// Whether a character ends a word for whole-word searches.
bool IsGridWordSeparator(char16_t c);
