#pragma once
// Writing a JSON tree again so that everything the edits left alone keeps
// its bytes. While a tree stands for a text (a grid's boxes, a document
// being patched), the layout keeps that text and where each node stood in
// it; the writer then copies the white space and separators around every
// member and item that is still where it was read, writes names and values
// from the nodes (they keep the characters of the text) and lays out only
// new members and changed member lists in the text's own style: its
// indentation unit, line ends and colon spacing, or none in a compact text.
//
// Trees come in two shapes, nodes and grid boxes; both are walked through a
// small adapter (`Tree`):
//   static int Kind(Item)          kJSONLayoutDocument, ...Object, ...Array, ...Value
//   static LJSON_XMLGridBoxDataAccessorInterface* Data(Item)
//   static size_t ChildCount(Item)
//   static Item Child(Item, size_t)
// and, where parts of a tree wait to be walked (the grid's collapsed boxes
// of a large document):
//   static bool Waits(Item)        the container's children are not walked yet
// The layout keeps only where a waiting container's text lies; the writer
// copies that text as it was read, and RecordWaited walks the container once
// its children are there. Both walk with their own stack, so trees of any
// depth are safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/GridBoxDataAccessor.h"

inline constexpr int kJSONLayoutDocument = 0;
inline constexpr int kJSONLayoutObject = 1;
inline constexpr int kJSONLayoutArray = 2;
inline constexpr int kJSONLayoutValue = 3;

// Where one node stood in the text (offsets in UTF-16 code units).
struct LJSONTextSpan {
  const void* parent = nullptr;  // the parent's node when read
  std::int32_t index = 0;        // among the parent's children when read
  std::int32_t start = 0;        // the member's name, else the value
  std::int32_t colon = 0;        // just after the name (the value's start without one)
  std::int32_t valueStart = 0;
  std::int32_t valueEnd = 0;  // just after the value
  // Containers and the document: the children when read.
  std::int32_t childCount = 0;
  std::int32_t firstChildStart = 0;
  std::int32_t lastChildEnd = 0;
  // The separator between the first two children.
  std::int32_t betweenStart = 0;
  std::int32_t betweenEnd = 0;
  // A container whose children were not walked (they waited): only its own
  // span is known, and its text is written as it was read.
  bool unwalked = false;
};

class LJSONTextLayout {
public:
  // Walks `text` along the tree read from it. False, with nothing kept, when
  // the two do not agree (the tree was not read from this text).
  template <class Tree, class Item>
  bool Record(std::u16string_view text, Item top, const std::u16string& fallbackUnit);
  // Walks the children of a container that waited when it was recorded, now
  // that they are there. A container that did not wait is left as it is; a
  // text that does not agree clears the layout.
  template <class Tree, class Item>
  void RecordWaited(Item container);
  void Clear();
  bool Empty() const { return spans_.empty(); }
  const std::u16string& Source() const { return source_; }
  // The span of a node as it was read; null for nodes made since.
  const LJSONTextSpan* Find(const void* node) const {
    auto found = spans_.find(node);
    return found == spans_.end() ? nullptr : &found->second;
  }

  // The text's style, for what the text did not have.
  std::u16string Open(int depth) const;  // before the first child of a container at `depth`
  std::u16string Close(int depth) const;
  // Between two children of a container at `depth`.
  std::u16string Separator(int depth) const;
  const std::u16string& Colon() const { return colon_; }
  bool IsCompact() const { return compact_; }
  // The text between two offsets when it holds only blanks and `separator`
  // (u',' or u':') exactly `count` times; else `otherwise`. The writer
  // copies nothing else from the text: names and values always come from
  // the nodes, so a stale offset can never copy content.
  std::u16string Between(std::int32_t from, std::int32_t to, char16_t separator, int count,
                         std::u16string otherwise) const;

  // The text of a container that waited, as it was read.
  std::u16string_view UnwalkedText(const LJSONTextSpan& span) const {
    return std::u16string_view(source_).substr(span.valueStart, span.valueEnd - span.valueStart);
  }

private:
  template <class Item>
  struct Frame {
    Item item;
    const void* node;
    LJSONTextSpan* span;  // the node's, in spans_ (which keeps its place)
    size_t next;
    int depth;
  };
  // Walks the text from `at` along the frames' items until the stack is
  // empty; false where the two do not agree. With `noteStyle` the facts the
  // style is inferred from are noted on the way.
  template <class Tree, class Item>
  bool Walk(std::vector<Frame<Item>>& stack, size_t& at, bool noteStyle);
  // Moves `at` past one value token (string, number or literal); false at a
  // structural character or the end.
  bool SkipToken(size_t& at) const;
  void SkipBlanks(size_t& at) const;
  bool Expect(size_t& at, char16_t c) const;
  // Moves `at` past the member name and colon starting there; `colon` is the
  // name's end. False where there is none.
  bool SkipName(size_t& at, std::int32_t& colon) const;
  // Moves `at` past the container starting there, whose depth is `depth`,
  // noting (with `noteStyle`) what a walk of its children would have noted;
  // false where it is not well-formed as the walk reads JSON.
  bool SkipContainer(size_t& at, int depth, bool noteStyle);
  // The facts of a container's first child (at `childStart`) and its first
  // member's colon, for the style.
  void NoteFirstChild(std::int32_t containerStart, std::int32_t childStart, int depth);
  void NoteColon(std::int32_t colon, std::int32_t valueStart);
  void InferStyle(const std::u16string& fallbackUnit);

  std::u16string source_;
  std::unordered_map<const void*, LJSONTextSpan> spans_;
  // The first container with children whose first child is on a line of its
  // own, with its depth; -1 when none.
  std::int32_t styleSample_ = -1;
  std::int32_t styleSampleEnd_ = -1;
  int styleDepth_ = 0;
  std::int32_t firstColon_ = -1;
  std::int32_t firstColonEnd_ = -1;
  bool sawContainerWithChildren_ = false;
  std::u16string newline_ = u"\n";
  std::u16string unit_ = u"\t";
  std::u16string colon_ = u": ";
  bool compact_ = false;
};

// Appends the tree's JSON text to `out`, keeping the layout's bytes where
// the tree is as it was read.
template <class Tree, class Item>
void WriteJSONKeepingLayout(Item top, const LJSONTextLayout& layout, std::u16string& out);

// ---------------------------------------------------------------------------

template <class Tree, class Item>
bool LJSONTextLayout::Record(std::u16string_view text, Item top,
                             const std::u16string& fallbackUnit) {
  Clear();
  if (Tree::Kind(top) != kJSONLayoutDocument || Tree::ChildCount(top) != 1) return false;
  source_.assign(text);
  LJSONTextSpan& document = spans_[Tree::Data(top)];
  document.valueEnd = static_cast<std::int32_t>(text.size());
  document.childCount = 1;
  std::vector<Frame<Item>> stack;
  stack.push_back({top, Tree::Data(top), &document, 0, -1});
  size_t at = 0;
  if (!Walk<Tree>(stack, at, true)) {
    Clear();
    return false;
  }
  InferStyle(fallbackUnit);
  return true;
}

template <class Tree, class Item>
void LJSONTextLayout::RecordWaited(Item container) {
  const void* node = Tree::Data(container);
  auto found = spans_.find(node);
  if (found == spans_.end() || !found->second.unwalked) return;
  LJSONTextSpan& span = found->second;
  span.unwalked = false;
  const int kind = Tree::Kind(container);
  size_t at = static_cast<size_t>(span.valueStart);
  std::vector<Frame<Item>> stack;
  stack.push_back({container, node, &span, 0, 0});
  // The style was inferred from the whole text when it was recorded.
  if (!Expect(at, kind == kJSONLayoutObject ? u'{' : u'[') || !Walk<Tree>(stack, at, false))
    Clear();
}

template <class Tree, class Item>
bool LJSONTextLayout::Walk(std::vector<Frame<Item>>& stack, size_t& at, bool noteStyle) {
  const std::u16string_view text = source_;
  // A child's end is its parent's too where it is the first or last child.
  auto noteEnd = [](LJSONTextSpan& parent, const LJSONTextSpan& child, size_t count) {
    if (child.index == 0) parent.betweenStart = child.valueEnd;
    if (static_cast<size_t>(child.index) + 1 == count) parent.lastChildEnd = child.valueEnd;
  };
  while (!stack.empty()) {
    Frame<Item>& frame = stack.back();
    const int kind = Tree::Kind(frame.item);
    const size_t count = Tree::ChildCount(frame.item);
    SkipBlanks(at);
    if (frame.next == count) {
      if (kind == kJSONLayoutDocument) {
        if (at != text.size()) return false;
      } else {
        if (!Expect(at, kind == kJSONLayoutObject ? u'}' : u']')) return false;
        frame.span->valueEnd = static_cast<std::int32_t>(at);
      }
      const LJSONTextSpan& ended = *frame.span;
      stack.pop_back();
      if (!stack.empty()) noteEnd(*stack.back().span, ended, Tree::ChildCount(stack.back().item));
      continue;
    }
    if (frame.next > 0 && kind != kJSONLayoutDocument) {
      if (!Expect(at, u',')) return false;
      SkipBlanks(at);
    }
    const size_t index = frame.next++;
    const Item child = Tree::Child(frame.item, index);
    const void* node = Tree::Data(child);
    LJSONTextSpan& parent = *frame.span;
    const int depth = frame.depth + 1;
    LJSONTextSpan span;
    span.parent = frame.node;
    span.index = static_cast<std::int32_t>(index);
    span.start = static_cast<std::int32_t>(at);
    if (kind == kJSONLayoutObject) {
      if (!SkipName(at, span.colon)) return false;
      if (noteStyle) NoteColon(span.colon, static_cast<std::int32_t>(at));
    } else {
      span.colon = span.start;
    }
    span.valueStart = static_cast<std::int32_t>(at);
    if (index == 0) {
      parent.firstChildStart = span.start;
      if (noteStyle && kind != kJSONLayoutDocument)
        NoteFirstChild(parent.valueStart, span.start, frame.depth);
    }
    if (index == 1) parent.betweenEnd = span.start;
    parent.childCount = static_cast<std::int32_t>(index + 1);
    const int childKind = Tree::Kind(child);
    const bool container = childKind == kJSONLayoutObject || childKind == kJSONLayoutArray;
    bool waits = false;
    if constexpr (requires { Tree::Waits(child); }) waits = container && Tree::Waits(child);
    if (container && !waits) {
      if (!Expect(at, childKind == kJSONLayoutObject ? u'{' : u'[')) return false;
      LJSONTextSpan& stored = spans_[node] = span;
      // `frame` and `parent` may move when the stack grows.
      stack.push_back({child, node, &stored, 0, depth});
      continue;
    }
    if (waits) {
      if (at >= text.size() || text[at] != (childKind == kJSONLayoutObject ? u'{' : u'['))
        return false;
      if (!SkipContainer(at, depth, noteStyle)) return false;
      span.unwalked = true;
    } else if (!SkipToken(at)) {
      return false;
    }
    span.valueEnd = static_cast<std::int32_t>(at);
    noteEnd(parent, span, count);
    spans_[node] = span;
  }
  return true;
}

template <class Tree, class Item>
void WriteJSONKeepingLayout(Item top, const LJSONTextLayout& layout, std::u16string& out) {
  struct Frame {
    Item item;
    const void* node;
    const LJSONTextSpan* span;
    size_t next;
    int depth;
  };
  // The span of a child still under the parent it was read in.
  auto spanUnder = [&layout](const void* node, const void* parent) -> const LJSONTextSpan* {
    const LJSONTextSpan* span = layout.Find(node);
    return span && span->parent == parent ? span : nullptr;
  };
  std::vector<Frame> stack;
  auto enter = [&](Item item, int depth) {
    LJSON_XMLGridBoxDataAccessorInterface* data = Tree::Data(item);
    const int kind = Tree::Kind(item);
    if (kind == kJSONLayoutValue) {
      const int type = data ? data->GetValueSubtype() : 0;
      if (type == 5) {
        out += u"null";
        return;
      }
      std::u16string value;
      if (data) data->GetValueText(value);
      if (type == 1) out += u'"';
      out += value;
      if (type == 1) out += u'"';
      return;
    }
    const LJSONTextSpan* span = layout.Find(data);
    if constexpr (requires { Tree::Waits(item); }) {
      // A container whose children still wait is as it was read.
      if (span && span->unwalked && Tree::Waits(item)) {
        const std::u16string_view text = layout.UnwalkedText(*span);
        if (!text.empty() && text.front() == (kind == kJSONLayoutObject ? u'{' : u'[')) {
          out += text;
          return;
        }
      }
    }
    if (kind == kJSONLayoutObject) out += u'{';
    if (kind == kJSONLayoutArray) out += u'[';
    stack.push_back({item, data, span, 0, depth});
  };
  enter(top, Tree::Kind(top) == kJSONLayoutDocument ? -1 : 0);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const int kind = Tree::Kind(frame.item);
    const size_t count = Tree::ChildCount(frame.item);
    const LJSONTextSpan* span = frame.span;
    const bool hadChildren = span && span->childCount > 0;
    if (frame.next == count) {
      if (kind == kJSONLayoutDocument) {
        if (span) out += layout.Between(span->lastChildEnd, span->valueEnd, 0, 0, u"");
      } else if (count == 0) {
        if (span && span->childCount == 0)
          out += layout.Between(span->valueStart + 1, span->valueEnd - 1, 0, 0, u"");
      } else {
        const LJSONTextSpan* last =
            spanUnder(Tree::Data(Tree::Child(frame.item, count - 1)), frame.node);
        const std::u16string close = layout.Close(frame.depth);
        if (last && hadChildren && last->index == span->childCount - 1)
          out += layout.Between(last->valueEnd, span->valueEnd - 1, 0, 0, close);
        else if (hadChildren)
          out += layout.Between(span->lastChildEnd, span->valueEnd - 1, 0, 0, close);
        else
          out += close;
      }
      if (kind == kJSONLayoutObject) out += u'}';
      if (kind == kJSONLayoutArray) out += u']';
      stack.pop_back();
      continue;
    }
    const size_t index = frame.next++;
    Item child = Tree::Child(frame.item, index);
    const void* childNode = Tree::Data(child);
    const LJSONTextSpan* childSpan = spanUnder(childNode, frame.node);
    const int depth = frame.depth + 1;
    if (kind == kJSONLayoutDocument) {
      if (index == 0 && span) out += layout.Between(0, span->firstChildStart, 0, 0, u"");
      if (index > 0) out += u",";
    } else if (index == 0) {
      const std::u16string open = layout.Open(frame.depth);
      if (hadChildren)
        out += layout.Between(span->valueStart + 1, span->firstChildStart, 0, 0, open);
      else
        out += open;
    } else {
      const LJSONTextSpan* previous =
          spanUnder(Tree::Data(Tree::Child(frame.item, index - 1)), frame.node);
      // The separator read there, else the container's first one, else the
      // container's indentation, else the text's style.
      std::u16string separator = layout.Separator(frame.depth);
      if (hadChildren && !layout.IsCompact())
        separator = u"," + layout.Between(span->valueStart + 1, span->firstChildStart, 0, 0,
                                          layout.Open(frame.depth));
      if (hadChildren && span->childCount >= 2)
        separator = layout.Between(span->betweenStart, span->betweenEnd, u',', 1, separator);
      if (childSpan && previous && childSpan->index == previous->index + 1)
        separator = layout.Between(previous->valueEnd, childSpan->start, u',', 1, separator);
      out += separator;
    }
    if (kind == kJSONLayoutObject) {
      LJSON_XMLGridBoxDataAccessorInterface* data = Tree::Data(child);
      out += u'"';
      if (data) out += data->GetName();
      out += u'"';
      out += childSpan
                 ? layout.Between(childSpan->colon, childSpan->valueStart, u':', 1, layout.Colon())
                 : layout.Colon();
    }
    // `frame` may move when the stack grows.
    enter(child, depth);
  }
}
