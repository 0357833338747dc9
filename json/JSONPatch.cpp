/*
 * Resolves JSON Pointers in a node tree and applies single patch operations to it. ApplyJSONPatch
 * checks the parameters, then works through the add, replace and remove functions, using
 * FindJSONNodeByPointer to locate nodes. The tree owns its nodes by raw pointer: an add or replace
 * that returns true has taken the new node, while after false it still belongs to the caller. The
 * root travels by reference because an operation on the topmost node may exchange it or set it to
 * null.
 */
#include "json/JSONPatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/JSONEscape.h"
#include "json/JSONEventParser.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "json/JSONValueEquality.h"

namespace {

// A member name as the tree stores it (JSON-escaped) for a plain text.
std::u16string EscapeMemberName(std::u16string_view text) {
  std::u16string name(text);
  EscapeJSONStringValue(name);
  return name;
}

LJSONNode* FindMember(const LJSONNode* node, std::u16string_view text) {
  // The lookup may build the node's name index, which changes no content.
  return const_cast<LJSONNode*>(node)->FindMemberByDecodedName(text);
}

bool IsStringValue(const LJSONNode* node) {
  return node && node->kind == kJSONNodeKindValue && node->valueSubtype == kJSONValueString;
}

// The cast holds for value nodes only, so IsStringValue has to be true first.
const LJSONValueText& ValueText(const LJSONNode* node) {
  return static_cast<const LJSONNodeValue*>(node)->valueText;
}

// Reads a string member of the operation: false (with the message) when it is
// missing or not a string; `text` gets its decoded characters.
bool GetStringParameter(const LJSONNode* operation, std::u16string_view name,
                        const char16_t* missing, const char16_t* notString, std::u16string& text,
                        std::u16string& message) {
  const LJSONNode* member = FindMember(operation, name);
  if (!member) {
    message = missing;
    return false;
  }
  if (!IsStringValue(member)) {
    message = notString;
    return false;
  }
  text = DecodeJSONStringText(ValueText(member));
  return true;
}

// Null means failure, with `message` telling a missing value from a failed clone. The operation
// keeps its own node, and the caller owns the copy.
std::unique_ptr<LJSONNode> CopyValueParameter(const LJSONNode* operation,
                                              const char16_t* cloneError, std::u16string& message) {
  const LJSONNode* value = FindMember(operation, u"value");
  if (!value) {
    message = u"Missing 'value' property.";
    return nullptr;
  }
  std::unique_ptr<LJSONNode> copy = value->DeepCopy();
  if (!copy) message = cloneError;
  return copy;
}

size_t PositionAmongSiblings(const LJSONNode* node) {
  const auto& siblings = node->parent->children;
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
}

}  // namespace

// Refuses the fragment form such as #/a, which FindJSONNodeByPointer handles, so patch paths
// cannot use it.
bool IsJSONPointerText(std::u16string_view text) {
  return text.empty() || text.front() == u'/';
}

LJSONNode* FindJSONNodeByPointer(LJSONNode* node, const char16_t* pointer) {
  if (!pointer) return nullptr;
  return FindJSONNodeByPointer(node, std::u16string_view(pointer));
}

// Each turn takes one segment off `rest`. For /a/1 over {"a":[10,20]}, the first turn moves to the
// array, the second to the item 20, and the third finds `rest` empty and returns that item. A step
// that finds nothing makes `node` null and ends the loop.
LJSONNode* FindJSONNodeByPointer(LJSONNode* node, std::u16string_view pointer) {
  std::u16string rest(pointer);
  std::u16string token;
  while (node) {
    // A document with one value is only a wrapper here, so the empty pointer gives the value; an
    // empty document is returned itself.
    while (node->kind == kJSONNodeKindDocument && node->children.size() == 1 && node->children[0])
      node = node->children[0];
    if (rest.empty()) return node;
    // Only a "#" in front marks the fragment form; "/#" names a member "#".
    const bool fragmentMark = rest.front() == u'#';
    int index = -1;
    if (!PopJSONPointerSegment(rest, token, index)) return nullptr;
    // The mark restarts from the top of the tree, whichever node the search began at, and needs a
    // document there with exactly one value.
    if (fragmentMark) {
      while (node->parent) node = node->parent;
      if (node->kind != kJSONNodeKindDocument || node->children.size() != 1) return nullptr;
      node = node->children[0];
      continue;
    }
    if (node->kind == kJSONNodeKindArray) {
      // Items are addressed by index only; their stored names mean nothing.
      node = index >= 0 ? node->GetChild(static_cast<size_t>(index)) : nullptr;
    } else if (node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindDocument) {
      node = FindMember(node, token);
    } else {
      node = nullptr;
    }
  }
  return nullptr;
}

// Puts newNode in oldNode's place, with the same name and position among the siblings, then
// deletes oldNode. The two must be different nodes, and newNode must not be linked elsewhere.
bool ReplaceJSONNode(LJSONNode*& root, LJSONNode* oldNode, LJSONNode* newNode,
                     std::u16string& message) {
  message.clear();
  if (!oldNode || !newNode) {
    message = u"Internal error while replacing JSON node.";
    return false;
  }
  if (LJSONNode* parent = oldNode->parent) {
    auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), oldNode);
    if (it == siblings.end()) {
      message = u"Internal error: Target node is not linked to its parent.";
      return false;
    }
    newNode->name = oldNode->name;
    *it = newNode;
    newNode->parent = parent;
    // The name index may still refer to the node deleted below, so it is dropped.
    parent->ForgetMemberIndex();
  } else {
    newNode->name = oldNode->name;
    newNode->parent = nullptr;
  }
  if (oldNode == root) root = newNode;
  oldNode->parent = nullptr;
  delete oldNode;
  return true;
}

void RemoveJSONNode(LJSONNode* node, LJSONNode*& root) {
  if (!node) return;
  // Unlinking comes before the delete, so that the parent keeps no pointer to a freed node.
  if (node->parent) node->parent->RemoveChild(node);
  if (node == root) root = nullptr;
  delete node;
}

bool AddJSONNodeAtPointer(LJSONNode*& root, std::u16string_view path, LJSONNode* node,
                          std::u16string& message) {
  message.clear();
  if (!root || !node) {
    message = u"Internal error while adding JSON node.";
    return false;
  }
  // An empty path means the whole value. Under a document the value is added or replaced and the
  // document stays; a bare root value is itself replaced, which changes the caller's `root`.
  if (path.empty()) {
    if (root->kind != kJSONNodeKindDocument) return ReplaceJSONNode(root, root, node, message);
    if (root->children.empty()) {
      node->parent = root;
      root->AddChild(node);
      return true;
    }
    if (root->children.size() == 1) return ReplaceJSONNode(root, root->children[0], node, message);
    message = u"Internal error: Invalid JSON document node.";
    return false;
  }
  // The last slash splits container from key: /a/b gives the parent /a and the token b, while /a
  // leaves the empty pointer, which is the top value.
  size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) {
    message = u"Invalid JSON Pointer in path property.";
    return false;
  }
  std::u16string token;
  if (!DecodeJSONPointerToken(path.substr(slash + 1), token)) {
    message = u"Invalid escape sequence in path property.";
    return false;
  }
  LJSONNode* parent = FindJSONNodeByPointer(root, path.substr(0, slash));
  if (!parent) {
    message = u"Unable to resolve parent node from path property.";
    return false;
  }
  if (parent->kind == kJSONNodeKindObject) {
    if (LJSONNode* member = FindMember(parent, token))
      return ReplaceJSONNode(root, member, node, message);
    node->name = EscapeMemberName(token);
    node->parent = parent;
    parent->AddChild(node);
    return true;
  }
  if (parent->kind == kJSONNodeKindArray) {
    size_t count = parent->children.size();
    uint64_t index = count;
    // The token "-" means the place after the last item. An index equal to the count does the
    // same: with 3 items, 3 appends and 4 is refused.
    if (token != u"-") {
      if (!ParseJSONPointerArrayIndex(token, index)) {
        message = u"Invalid array index in path property.";
        return false;
      }
      if (index > count) {
        message = u"Array index in path property is out of bounds.";
        return false;
      }
    }
    node->parent = parent;
    parent->InsertChildAt(node, static_cast<size_t>(index));
    return true;
  }
  message = u"The path parent is neither an object nor an array.";
  return false;
}

// `code` stays kJSONPatchNone until the operation name is recognised; after that it is set even
// when the call fails.
bool ApplyJSONPatch(const LJSONNode* operation, LJSONNode*& root, int& code,
                    std::u16string& message) {
  code = kJSONPatchNone;
  message.clear();
  if (!operation || !root) {
    message = u"Missing patch operation or target document.";
    return false;
  }
  if (operation->kind != kJSONNodeKindObject || operation->children.empty()) {
    message = u"Empty patch object. No parameters defined.";
    return false;
  }
  std::u16string op;
  if (!GetStringParameter(operation, u"op", u"Missing 'op' property. No operation defined.",
                          u"The 'op' property must be a string.", op, message))
    return false;
  static constexpr std::u16string_view kNames[] = {u"add",  u"remove", u"replace",
                                                   u"copy", u"move",   u"test"};
  auto found = std::find(std::begin(kNames), std::end(kNames), op);
  if (found == std::end(kNames)) {
    message = u"Unknown operation.";
    return false;
  }
  // The position in kNames is the code, so "move" gives 4; the list has to keep the order of the
  // kJSONPatch constants.
  code = static_cast<int>(found - std::begin(kNames));

  std::u16string path;
  if (!GetStringParameter(operation, u"path", u"Missing 'path' property.",
                          u"The 'path' property must be a string.", path, message))
    return false;
  if (!IsJSONPointerText(path)) {
    message = u"Invalid JSON Pointer in path property.";
    return false;
  }

  if (code == kJSONPatchAdd) {
    std::unique_ptr<LJSONNode> copy =
        CopyValueParameter(operation, u"Unable to clone value for add operation.", message);
    if (!copy) return false;
    if (!AddJSONNodeAtPointer(root, path, copy.get(), message)) return false;
    copy.release();  // the tree owns it now
    return true;
  }

  if (code == kJSONPatchCopy || code == kJSONPatchMove) {
    std::u16string from;
    if (!GetStringParameter(operation, u"from", u"Missing 'from' property.",
                            u"The 'from' property must be a string.", from, message))
      return false;
    if (!IsJSONPointerText(from)) {
      message = u"Invalid JSON Pointer in from property.";
      return false;
    }
    LJSONNode* source = FindJSONNodeByPointer(root, from);
    if (!source) {
      message = u"Unable to resolve source node from from property.";
      return false;
    }
    if (code == kJSONPatchMove) {
      // The source was resolved first, so moving a missing node onto itself still fails; otherwise
      // nothing has to change.
      if (from == path) return true;
      // A value cannot move into itself: from /a to /a/b is refused because path[2] is a slash,
      // while /a to /ab passes because path[2] is b. An empty `from` is the whole value, which
      // holds every other path.
      if (from.empty() || (from.size() < path.size() && path.compare(0, from.size(), from) == 0 &&
                           path[from.size()] == u'/')) {
        message = u"The from location must not be a proper prefix of path.";
        return false;
      }
    }
    // Cloned before anything changes, so a failure here leaves the tree untouched.
    std::unique_ptr<LJSONNode> copy = source->DeepCopy();
    if (!copy) {
      message = u"Unable to clone source value.";
      return false;
    }
    if (code == kJSONPatchCopy) {
      if (!AddJSONNodeAtPointer(root, path, copy.get(), message)) return false;
      copy.release();
      return true;
    }
    // Move: the source goes first, so that pointers into the array it leaves
    // count without it. When the add then fails, the copy is linked back in
    // exactly where the source was, which leaves the tree as it was.
    LJSONNode* formerParent = source->parent;
    size_t formerPosition = formerParent ? PositionAmongSiblings(source) : 0;
    std::u16string formerName = source->name;
    bool wasRoot = source == root;
    RemoveJSONNode(source, root);
    if (AddJSONNodeAtPointer(root, path, copy.get(), message)) {
      copy.release();
      return true;
    }
    copy->name = formerName;
    copy->parent = formerParent;
    if (formerParent) formerParent->InsertChildAt(copy.get(), formerPosition);
    if (wasRoot) root = copy.get();
    copy.release();
    return false;
  }

  LJSONNode* target = FindJSONNodeByPointer(root, path);
  if (!target) {
    message = u"Unable to resolve target node from path property.";
    return false;
  }
  if (code == kJSONPatchRemove) {
    RemoveJSONNode(target, root);
    return true;
  }
  if (code == kJSONPatchReplace) {
    std::unique_ptr<LJSONNode> copy =
        CopyValueParameter(operation, u"Unable to clone value for replace operation.", message);
    if (!copy) return false;
    if (!ReplaceJSONNode(root, target, copy.get(), message)) return false;
    copy.release();
    return true;
  }
  // test
  std::unique_ptr<LJSONNode> copy =
      CopyValueParameter(operation, u"Unable to clone value for test operation.", message);
  if (!copy) return false;
  // The copy came from a member called "value"; taking the target's name keeps that difference out
  // of the comparison.
  copy->name = target->name;
  if (!copy->IsEqualTo(target)) {
    message = u"Test operation failed.";
    return false;
  }
  return true;
}

// Both forms can follow a removal: RemoveJSONNode sets a deleted root to null, and a document that
// loses its value stays behind empty.
bool JSONTreeHoldsNoValue(const LJSONNode* root) {
  return !root || (root->kind == kJSONNodeKindDocument && root->children.empty());
}

// Walks the tree with its own stack instead of recursion, so a deep tree cannot exhaust the call
// stack. Each entry carries the number of containers above its node; documents and plain values
// add none. For [[1]] the arrays give 1 and 2, and the number stays at 2. Exactly
// kJSONMaxNestingDepth levels pass, and one more ends the walk at once. The root must not be null.
bool JSONTreeNestsTooDeep(const LJSONNode* root) {
  std::vector<std::pair<const LJSONNode*, std::uint32_t>> pending{{root, 0}};
  while (!pending.empty()) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    const bool container = node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindArray;
    const std::uint32_t depth = above + (container ? 1 : 0);
    if (depth > kJSONMaxNestingDepth) return true;
    for (const LJSONNode* child : node->children)
      if (child) pending.emplace_back(child, depth);
  }
  return false;
}
