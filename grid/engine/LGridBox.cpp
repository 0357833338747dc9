/*
 * Implements the box tree's ownership, delayed building of children, measuring, hit testing, JSON
 * output, naming and text search. Names and values are read from the data node through Data(), and
 * a box without a suitable node falls back to empty text or a single row. Writing, child lookup
 * and deep expansion build pending children as they reach them, while hit testing sees just the
 * built ones. Hit testing reads positions and sizes stored in the boxes and computes none, so a
 * layout has to come before it. Subtree walks keep their own stack or list, so depth does not use
 * up the call stack.
 */
#include "grid/engine/LGridBox.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "foundation/LMemChunkBuffer.h"
#include "grid/engine/LGridCanvas.h"
#include "grid/engine/LGridViewBase.h"
#include "grid/engine/LGridViewManager.h"
#include "json/JSONParseLevel.h"

namespace {

// Maps one UTF-16 unit at a time, so the length stays the same and a position found in the lowered
// text also fits the original.
std::u16string Lowered(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(c));
  return text;
}

std::u16string Repeated(const std::u16string& unit, int count) {
  std::u16string text;
  if (unit.empty()) return text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// Writes the JSON text of a subtree into `out`, calling `flush` whenever the
// text has grown large, so that big documents do not sit in one string twice.
template <class Flush>
void WriteJSONText(LGridBox* top, int topDepth, int topParentKind, bool compact,
                   const std::u16string& unit, std::u16string& out, Flush flush) {
  // An open box on the way down. The field next is the child to write next, and while it is 0 the
  // box's own start is still to be written. For {"a":1} the object writes its bracket and pushes
  // the member with next at 1; when the member is done, the object resumes, has no child left and
  // closes.
  struct Frame {
    LGridBox* box;
    int depth;
    int parentKind;
    size_t next;
  };
  std::vector<Frame> stack;
  stack.push_back({top, topDepth, topParentKind, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    LGridBox* box = frame.box;
    if (frame.next == 0) box->EnsureChildren();
    LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
    // A root writes no brackets and adds no depth. Its children get the root kind as parentKind,
    // which also keeps their names out.
    if (box->kind == kGridBoxRoot) {
      if (frame.next >= box->children.size()) {
        stack.pop_back();
        continue;
      }
      if (frame.next > 0) out += compact ? u"," : u",\n";
      LGridBox* child = box->children[frame.next++];
      stack.push_back({child, frame.depth, kGridBoxRoot, 0});
      continue;
    }
    if (frame.next == 0) {
      // The box's start: its name and its opening bracket or its value.
      if (frame.parentKind != kGridBoxArray && frame.parentKind != kGridBoxRoot) {
        out += u'"';
        if (data) out += data->GetName();
        out += compact ? u"\":" : u"\": ";
      }
      if (!box->IsContainer()) {
        std::u16string value;
        const int type = data ? data->GetValueSubtype() : 0;
        // Subtype 5 is written as null without reading the stored text, subtype 1 is put in
        // quotes, and other values go out as they are stored.
        if (type == 5) {
          out += u"null";
        } else {
          if (data) data->GetValueText(value);
          // The stored text is already JSON string content: its escapes stay
          // exactly as they are.
          if (type == 1) out += u'"';
          out += value;
          if (type == 1) out += u'"';
        }
        stack.pop_back();
        // The limit is 65,536 UTF-16 units, tested after a finished value or container and not
        // inside one, so a long value can make a piece larger.
        if (out.size() > (1u << 16)) flush();
        continue;
      }
      out += box->kind == kGridBoxObject ? u'{' : u'[';
      if (!compact) out += u'\n';
    }
    if (frame.next < box->children.size()) {
      if (frame.next > 0) out += compact ? u"," : u",\n";
      // Children stand one level deeper than their container: below depth 0 they get one unit, and
      // the closing bracket gets none.
      if (!compact) out += Repeated(unit, frame.depth + 1);
      LGridBox* child = box->children[frame.next++];
      const int depth = frame.depth + 1;
      const int parentKind = box->kind;
      // `frame` may move when the stack grows.
      stack.push_back({child, depth, parentKind, 0});
      continue;
    }
    if (!compact) {
      out += u'\n';
      out += Repeated(unit, frame.depth);
    }
    out += box->kind == kGridBoxObject ? u'}' : u']';
    // An empty container counts its start as done by `next`; mark it.
    stack.pop_back();
    if (out.size() > (1u << 16)) flush();
  }
}

}  // namespace

bool IsGridWordSeparator(char16_t c) {
  // An underscore is not in the set, so a whole-word search for "max" does not match in
  // "max_size".
  static constexpr std::u16string_view kSeparators = u" \n\t()[]/\\-+*'{}<>.,;:#!\u00A7$%&=?";
  return kSeparators.find(c) != std::u16string_view::npos;
}

LGridBox* LGridBox::CloneWithoutChildren() const {
  auto* copy = new LGridBox(ownerGrid);
  copy->classTag = classTag;
  copy->kind = kind;
  copy->node = node;
  copy->ownsNode = ownsNode;
  copy->collapsed = collapsed;
  copy->x = x;
  copy->y = y;
  copy->ownHeight = ownHeight;
  copy->totalHeight = totalHeight;
  copy->nameWidth = nameWidth;
  copy->buttonSize = buttonSize;
  copy->buttonMargin = buttonMargin;
  // The copy knows its parent but is not in that parent's child list, so IndexInParent gives -1
  // for it.
  copy->parent = parent;
  return copy;
}

// The count is cleared before the factory is called, so a nested EnsureChildren does not start a
// second build and ChildCount does not count the new boxes twice.
void LGridBox::BuildPendingChildren() {
  // Asked once, also when nothing builds them.
  pendingChildren = 0;
  if (ownerGrid && ownerGrid->NodeFactory()) ownerGrid->NodeFactory()->BuildPendingChildren(*this);
}

LGridBox::~LGridBox() {
  DeleteChildren();
  if (node) {
    // A node that is not owned can outlive the box, so it is detached in both cases and released
    // just when owned.
    node->DetachBox();
    if (ownsNode) node->Release();
    node = nullptr;
  }
}

void LGridBox::DeleteChildren() {
  // Each box's children are taken out before it is deleted, so no destructor
  // ever meets a child: the subtree goes without recursion.
  std::vector<LGridBox*> pending = std::move(children);
  children.clear();
  while (!pending.empty()) {
    LGridBox* box = pending.back();
    pending.pop_back();
    // The grandchildren join the list before their parent is deleted, so their pointers are not
    // lost.
    pending.insert(pending.end(), box->children.begin(), box->children.end());
    box->children.clear();
    delete box;
  }
}

void LGridBox::SetAccessor(LGridBoxDataAccessorInterface* accessor) {
  if (!accessor || accessor->GetAccessorKind() != 0) return;
  node = accessor;
  node->AttachBox(this);
}

// The family test is what makes the cast valid. Callers have to handle null.
LJSON_XMLGridBoxDataAccessorInterface* LGridBox::Data() const {
  if (!node || node->GetAccessorKind() != 0) return nullptr;
  return static_cast<LJSON_XMLGridBoxDataAccessorInterface*>(node);
}

// Searches the siblings from the front, so the cost grows with their number. A box whose parent
// does not list it also gets -1.
int LGridBox::IndexInParent() const {
  if (!parent) return -1;
  const auto at = std::find(parent->children.begin(), parent->children.end(), this);
  return at == parent->children.end() ? -1 : static_cast<int>(at - parent->children.begin());
}

int LGridBox::MeasureHeight(int width, int rowHeight, LGridBox* editBox, LGridViewManager* manager,
                            LGridCanvas& canvas) {
  LJSON_XMLGridBoxDataAccessorInterface* data = Data();
  if (!data) return rowHeight;
  std::u16string text;
  // While this box's value is being edited, the height follows the text in the editor and not the
  // stored one.
  if (editBox == this && manager && manager->GetEditPart() == 3) {
    manager->GetEditText(text);
  } else {
    data->GetValueText(text);
    if (manager) manager->GetDisplayText(this, 3, text);
  }
  if (text.empty()) return rowHeight;
  const int h = canvas.MeasureWrappedHeight(text, width);
  // The test for a row height of 0 or less also protects the remainder below from a division by
  // zero. With rows of 20, a text height of 45 gives 20 + 45 - 5 = 60, and 40 gives 60 too.
  if (h <= rowHeight || rowHeight <= 0) return rowHeight;
  return rowHeight + h - (h % rowHeight);
}

// Goes down from this box, one child per level, until a box claims the point. A root claims
// nothing itself and just passes the point on.
LGridBox* LGridBox::HitTest(int px, int py, int rowHeight, int nameColumnWidth, int indent,
                            int& part, int& dragArea, int& extra) {
  part = 0;
  extra = -1;
  LGridBox* box = this;
  while (box) {
    const bool inRow = py >= box->y && px >= box->x && py < box->y + box->ownHeight;
    // The band is the strip of width indent at the box's left edge, running down beside all its
    // children. It is tested before going down, so a point there hits the container and not a
    // child.
    const bool inBand =
        px >= box->x && py >= box->y && px < box->x + indent && py < box->y + box->totalHeight;
    if (box->kind != kGridBoxRoot && (inRow || inBand)) {
      if (box->kind == kGridBoxValue) {
        dragArea = kGridDragValue;
        // With a name column of 200 and rows of 20, x 150 hits the name, 190 the type and 200 the
        // value.
        if (px < nameColumnWidth - rowHeight) {
          part = kGridPartName;
        } else if (px > nameColumnWidth - rowHeight && px < nameColumnWidth) {
          part = kGridPartType;
        } else {
          part = kGridPartValue;
          dragArea = 0;
        }
      } else if (box->IsContainer()) {
        const int m = box->buttonMargin;
        if (!inRow) {
          // The button is tested before the strip that surrounds it, which would otherwise swallow
          // the click and report part 0.
          part = 0;
        } else if (px >= box->x + m && px < box->x + m + box->buttonSize && py >= box->y + m &&
                   py < box->y + m + box->buttonSize) {
          part = kGridPartButton;
        } else if (px <= box->x + rowHeight) {
          part = 0;
        } else {
          dragArea = kGridDragContainer;
          // A known name width limits the name to its text: with x 20, width 60 and rows of 20 it
          // ends before 100. Without one, the name column decides.
          const bool onName = box->nameWidth > 0 ? px < box->x + box->nameWidth + rowHeight
                                                 : px < nameColumnWidth - rowHeight;
          if (onName)
            part = kGridPartName;
          else
            part = px > nameColumnWidth ? kGridPartValue : 0;
        }
      } else {
        part = 0;
      }
      return box;
    }
    if (box->collapsed) return nullptr;
    // Only the child whose subtree spans the point can hold it.
    LGridBox* next = nullptr;
    for (LGridBox* child : box->children) {
      if (py >= child->y && py < child->y + std::max(child->totalHeight, child->ownHeight)) {
        next = child;
        break;
      }
    }
    box = next;
  }
  return nullptr;
}

void LGridBox::WriteJSON(std::u16string& out, int depth, int parentKind, bool compact,
                         const std::u16string& indentUnit) {
  // The flush does nothing here, so the whole text collects in out, after anything it already
  // held.
  WriteJSONText(this, depth, parentKind, compact, indentUnit, out, [] {});
}

void LGridBox::WriteJSON(LMemChunkBuffer& buffer, int depth, int parentKind, bool compact,
                         const std::u16string& indentUnit) {
  std::u16string out;
  WriteJSONText(this, depth, parentKind, compact, indentUnit, out, [&] {
    buffer.AppendString(out);
    out.clear();
  });
  // The last piece is usually below the flush limit and has to be handed over here.
  if (!out.empty()) buffer.AppendString(out);
}

std::u16string LGridBox::GetPointerToken() const {
  if (ParentIsArray()) {
    const std::string index = std::to_string(IndexInParent());
    return std::u16string(index.begin(), index.end());
  }
  std::u16string name = GetNodeName();
  std::u16string token;
  // Escaping in a single pass keeps the tilde of a new ~1 from being escaped again: "a/b~c"
  // becomes "a~1b~0c".
  for (char16_t c : name) {
    if (c == u'~')
      token += u"~0";
    else if (c == u'/')
      token += u"~1";
    else
      token += c;
  }
  return token;
}

// An array item's step already contains the array's name, as in items[2], so joining it to the
// array's own step would name the array twice. An array without a name, such as one inside another
// array, gives just [2].
std::u16string LGridBox::GetPathStep() const {
  if (ParentIsArray()) {
    const std::string index = "[" + std::to_string(IndexInParent()) + "]";
    std::u16string step = parent->GetNodeName().empty()
                              ? std::u16string()
                              : QuoteJSONPathMemberName(parent->GetNodeName());
    return step + std::u16string(index.begin(), index.end());
  }
  return QuoteJSONPathMemberName(GetNodeName());
}

std::u16string LGridBox::GetNodeName() const {
  LJSON_XMLGridBoxDataAccessorInterface* data = Data();
  return data ? data->GetName() : std::u16string();
}

// Changes this box and everything below it. Expanding builds pending children on the way and
// expands them too, so on a large document it can create very many boxes.
void LGridBox::SetExpandedDeep(bool expand) {
  std::vector<LGridBox*> pending{this};
  while (!pending.empty()) {
    LGridBox* box = pending.back();
    pending.pop_back();
    box->collapsed = !expand;
    // Collapsing leaves children not built as they are.
    if (expand) box->EnsureChildren();
    pending.insert(pending.end(), box->children.begin(), box->children.end());
  }
}

void LGridBox::ExpandFrom(bool ancestors) {
  if (!ancestors) {
    EnsureChildren();
    collapsed = false;
    return;
  }
  for (LGridBox* box = parent; box; box = box->parent) box->collapsed = false;
}

LGridBox* LGridBox::FindChild(std::u16string_view name, int n) const {
  // Building the children changes no content: a lookup may do it.
  const_cast<LGridBox*>(this)->EnsureChildren();
  for (LGridBox* child : children) {
    if (child->GetNodeName() != name) continue;
    // Only matching names count down: among a, b, a the name "a" with n 1 gives the third child. A
    // negative n finds nothing.
    if (n-- == 0) return child;
  }
  return nullptr;
}

// Both position and part are input and output. Part 0 tries the name from position and then the
// value from its start; a miss sets position to -1, which a later call treats as 0.
bool LGridBox::FindText(std::u16string_view text, bool matchCase, bool wholeWord, int& position,
                        int& part) {
  LJSON_XMLGridBoxDataAccessorInterface* data = Data();
  if (!data || text.empty()) return false;
  auto search = [&](std::u16string haystack) {
    if (!matchCase) haystack = Lowered(std::move(haystack));
    size_t from = static_cast<size_t>(std::max(position, 0));
    while (from <= haystack.size()) {
      const size_t at = haystack.find(text, from);
      if (at == std::u16string::npos) break;
      const size_t end = at + text.size();
      const bool before = at == 0 || IsGridWordSeparator(haystack[at - 1]);
      const bool after = end >= haystack.size() || IsGridWordSeparator(haystack[end]);
      if (!wholeWord || (before && after)) {
        position = static_cast<int>(at);
        return true;
      }
      // A hit that is not a whole word moves the search on by one unit. For "cat" in "concat cat",
      // the hit at 3 follows an n and is passed over, and the one at 7 is accepted.
      from = at + 1;
    }
    position = -1;
    return false;
  };
  if (part == 0 || part == kGridPartName) {
    if (search(data->GetName())) {
      part = kGridPartName;
      return true;
    }
    if (part == kGridPartName) return false;
    position = 0;
  }
  if (part == 0 || part == kGridPartValue) {
    std::u16string value;
    data->GetValueText(value);
    if (search(value)) {
      part = kGridPartValue;
      return true;
    }
  }
  return false;
}
