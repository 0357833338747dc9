/*
 * Keeps the state that parse sinks share while events arrive. A member name waits in `pendingName`
 * until the value it belongs to takes it, either by pushing a level or through one of the Take
 * methods, so it is used once. `levels` is the stack of open containers from which
 * BuildCurrentPath derives a path, while `currentNode` marks where AddValueNode attaches nodes in
 * the tree. Tree names are shared between nodes to avoid storing repeated texts.
 */
#include "json/JSONImplBase.h"

#include <new>
#include <utility>

#include "foundation/TextFormat.h"

// A failed allocation leaves the document and `currentNode` null; AddValueNode then adds nothing
// and returns null.
LJSON_ANTLR_ImplBase::LJSON_ANTLR_ImplBase(LMemChunkBuffer* outputBuffer)
    : output(outputBuffer), rootDocument(new (std::nothrow) LJSONNodeDoc) {
  currentNode = rootDocument.get();
}

LJSON_ANTLR_ImplBase::~LJSON_ANTLR_ImplBase() = default;

void LJSON_ANTLR_ImplBase::WriteIndent(int depth, LMemChunkBuffer* buffer) const {
  if (!buffer || depth <= 0 || indentWidth == 0) return;
  // Indentation is written from constant runs: no string is made per line.
  static const std::u16string tabs(256, u'\t');
  static const std::u16string blanks(256, u' ');
  const std::u16string& run = indentWidth < 0 ? tabs : blanks;
  size_t units = indentWidth < 0 ? static_cast<size_t>(depth)
                                 : static_cast<size_t>(depth) * static_cast<size_t>(indentWidth);
  // Three levels of width 4 take 12 blanks from the run; 65 levels need 260, more than its 256
  // units, and get a string of their own.
  if (units <= run.size()) {
    buffer->AppendString(std::u16string_view(run).substr(0, units));
    return;
  }
  std::u16string deep(units, run[0]);
  buffer->AppendString(deep);
}

// BuildCurrentPath reads an index of -1 as no item yet; counting from there, the first item gets
// 0.
void LJSON_ANTLR_ImplBase::CountContainerItem() {
  if (!levels.empty() && levels.back().isArray) ++levels.back().itemIndex;
}

std::unique_ptr<LJSONNodeDoc> LJSON_ANTLR_ImplBase::TakeRootDocument() {
  // The caller now owns the tree, so no later event may add to it through this pointer.
  currentNode = nullptr;
  return std::move(rootDocument);
}

LJSONNodeValue* LJSON_ANTLR_ImplBase::AddValueNode(LJSONNodeName name, std::u16string_view text,
                                                   int subtype) {
  if (!currentNode) return nullptr;
  auto* node = nodeBlocks.MakeValue(text);
  node->name = std::move(name);
  node->valueSubtype = subtype;
  node->parent = currentNode;
  currentNode->AddChild(node);
  return node;
}

// A value without a name of its own, such as an array element, gets the name of its container.
// `hasPendingName` alone decides whether the pending text counts.
std::u16string LJSON_ANTLR_ImplBase::TakeCurrentMemberName() {
  if (hasPendingName) {
    hasPendingName = false;
    return std::move(pendingName);
  }
  if (buildsTree) return currentNode ? currentNode->name.str() : std::u16string();
  if (!levels.empty()) return levels.back().name;
  return {};
}

LJSONNodeName LJSON_ANTLR_ImplBase::TakeTreeMemberName() {
  if (hasPendingName) return TakePendingTreeName();
  return currentNode ? currentNode->name : LJSONNodeName();
}

LJSONNodeName LJSON_ANTLR_ImplBase::TakePendingTreeName() {
  if (!hasPendingName) {
    pendingName.clear();
    return {};
  }
  hasPendingName = false;
  if (pendingName.empty()) return {};
  const size_t index = currentNode ? currentNode->GetChildCount() : 0;
  // Records of the same shape put their n-th member in the same slot, so a repeated name is found
  // by one comparison before the map is tried. At depth 2 the member with index 2 uses slot 34
  // modulo `kRecentNames`.
  LJSONNodeName& recent = recentNames_[(treeDepth * 16 + index) % kRecentNames];
  if (!recent.empty() && recent == std::u16string_view(pendingName)) {
    pendingName.clear();
    return recent;
  }
  const auto found = sharedNames_.find(std::u16string_view(pendingName));
  if (found != sharedNames_.end()) {
    pendingName.clear();
    recent = found->second;
    return found->second;
  }
  LJSONNodeName name(std::move(pendingName));
  pendingName.clear();
  // The key views the shared text itself, which lives as long as the entry.
  if (sharedNames_.size() < kMaxSharedNames) {
    sharedNames_.emplace(std::u16string_view(name), name);
    recent = name;
  }
  return name;
}

// An object inside an array takes over the array's name and counts as named. The returned
// reference holds until the next push or pop.
LJSONParseLevel& LJSON_ANTLR_ImplBase::PushObjectLevel() {
  LJSONParseLevel level;
  if (!levels.empty() && levels.back().isArray) {
    level.name = levels.back().name;
    level.hasName = 1;
  } else {
    level.name = std::move(pendingName);
    level.hasName = hasPendingName ? 1 : 0;
  }
  pendingName.clear();
  hasPendingName = false;
  levels.push_back(std::move(level));
  return levels.back();
}

LJSONParseLevel& LJSON_ANTLR_ImplBase::PushArrayLevel() {
  LJSONParseLevel level;
  level.isArray = 1;
  if (hasPendingName) {
    level.name = std::move(pendingName);
    level.hasName = 1;
  } else {
    level.name = u"array_element";
    level.hasName = 0;
  }
  // Cleared even when unused, or the first child would inherit the container's name.
  pendingName.clear();
  hasPendingName = false;
  levels.push_back(std::move(level));
  return levels.back();
}

void LJSON_ANTLR_ImplBase::PopLevel() {
  if (!levels.empty()) levels.pop_back();
}

// As a pointer, `b` in the second item of `{"a":[1,{"b":2}]}` is built as `/` for the root, `/a/1`
// for the array with index 1, `/a/1/` for the object and `/a/1/b` with the name.
std::u16string LJSON_ANTLR_ImplBase::BuildCurrentPath(std::u16string_view name, bool dropLast,
                                                      bool quote) const {
  // The levels are read in place; leaving out the innermost one is the same as
  // working on a shortened copy.
  size_t count = levels.size();
  if (dropLast && count > 0) --count;
  const bool pointer = pathStyle == kJSONPathStylePointer;
  const char16_t separator = pointer ? u'/' : u'.';
  auto shape = [&](std::u16string_view text) {
    return pointer ? EscapeJSONPointerToken(text) : QuoteJSONPathMemberName(text);
  };

  std::u16string result;
  bool endedWithIndex = false;
  for (size_t i = 0; i < count; ++i) {
    const LJSONParseLevel& level = levels[i];
    std::u16string token;
    // The outermost level and levels directly inside an array add no name: the root has none to
    // show, and an item is identified by its index.
    if (i > 0 && !levels[i - 1].isArray) {
      token = quote ? u"\"" + level.name + u"\"" : level.name;
    }
    token = shape(token);
    if (!level.isArray || level.itemIndex == -1) {
      result += token;
      result.push_back(separator);
      endedWithIndex = false;
    } else {
      const std::u16string index = FormatText(u"%d", level.itemIndex);
      if (pointer) {
        if (i > 0) result += token;
        result.push_back(u'/');
        result += index;
      } else {
        result += token;
        result.push_back(u'[');
        result += index;
        result.push_back(u']');
      }
      endedWithIndex = true;
    }
  }
  // A name right after an index is left out, since the index already identifies the item. With no
  // name, trailing separators are cut, so the root object alone gives an empty path.
  if (!name.empty()) {
    if (!endedWithIndex) {
      const std::u16string shaped = shape(name);
      if (quote) result.push_back(u'"');
      result += shaped;
      if (quote) result.push_back(u'"');
    }
  } else {
    while (!result.empty() && result.back() == separator) result.pop_back();
  }
  return result;
}
