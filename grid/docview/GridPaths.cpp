/*
 * Converts between a grid box and its address as text, as a JSON pointer, a JSON path or an XPath,
 * and searches the tree for text. The writers climb the parent links from a box and put the steps
 * in order from the top down; given no box, they return false and leave the output alone. The
 * finders start at the root and use up the address step by step until it ends or no child matches.
 * Pointer lookup and text search build waiting children on their way, so they can add boxes to the
 * tree.
 */
#include "grid/docview/GridPaths.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/JSONEscape.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/LGridBox.h"
#include "json/JSONParseLevel.h"

namespace {

std::u16string Number(int value) {
  const std::string text = std::to_string(value);
  // The digits and the minus sign are ASCII, so each char widens to one UTF-16 unit.
  return std::u16string(text.begin(), text.end());
}

bool IsJSONBox(const LGridBox* box) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  // A box without an accessor counts as not JSON.
  return data && dynamic_cast<LGridBoxXMLDataAccessor*>(data) == nullptr;
}

LGridBox* FindNamedChild(LGridBox* box, const std::u16string& name, int n, bool json) {
  box->EnsureChildren();
  for (LGridBox* child : box->children) {
    if (GridPathName(child, json) != name) continue;
    // `n` is the number of matches to pass over, so 0 returns the first child of that name.
    if (n-- == 0) return child;
  }
  return nullptr;
}

std::u16string PointerToken(const LGridBox* box) {
  if (box->ParentIsArray()) return Number(box->IndexInParent());
  std::u16string token;
  // Escaping in one pass keeps the tilde of a new `~1` from being escaped again: `a/b~c` becomes
  // `a~1b~0c`.
  for (char16_t c : GridPathName(box, true)) {
    if (c == u'~')
      token += u"~0";
    else if (c == u'/')
      token += u"~1";
    else
      token += c;
  }
  return token;
}

}  // namespace

std::u16string GridPathName(const LGridBox* box, bool json) {
  std::u16string name = box ? box->GetNodeName() : std::u16string();
  if (json) {
    int count = 0;
    // JSON names are kept in their escaped form, so they are decoded before being compared or
    // written; the count is not used.
    UnescapeJSONString(name, count);
  }
  return name;
}

bool GetGridJSONPointer(const LGridBox* box, std::u16string& pointer) {
  if (!box) return false;
  // Tokens from the box up, joined from the top down at the end, so that
  // deep boxes cost no more than their path's length.
  std::vector<std::u16string> tokens{PointerToken(box)};
  // Stops below the root box. The top-level box is included, and its empty name gives the leading
  // slash: tokens `b`, `a` and an empty one are joined as `/a/b`.
  for (const LGridBox* b = box->parent; b && b->parent; b = b->parent)
    tokens.push_back(PointerToken(b));
  pointer.clear();
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
    if (token != tokens.rbegin()) pointer += u'/';
    pointer += *token;
  }
  return true;
}

bool GetGridJSONPath(const LGridBox* box, std::u16string& path) {
  if (!box) return false;
  auto step = [](const LGridBox* b) {
    if (b->ParentIsArray()) {
      const std::u16string name = GridPathName(b->parent, true);
      // An item is written with its array's name, so item 2 of `list` gives `list[2]` in a single
      // step.
      return (name.empty() ? std::u16string() : QuoteJSONPathMemberName(name)) + u"[" +
             Number(b->IndexInParent()) + u"]";
    }
    return QuoteJSONPathMemberName(GridPathName(b, true));
  };
  // The top-level box has no name and makes no step.
  auto isTop = [](const LGridBox* b) { return !b->parent || !b->parent->parent; };
  if (isTop(box)) {
    path.clear();
    return true;
  }
  // For item 2 of `list` in member `a`, the path starts as `list[2]`, the loop puts `a.` before it
  // and stops at the top-level object, and the dot added at the end gives `.a.list[2]`.
  std::u16string result = step(box);
  const LGridBox* b = box;
  bool leadingDot = true;
  while (true) {
    // An item's step already names its array.
    const LGridBox* up = b->ParentIsArray() ? b->parent->parent : b->parent;
    if (!up || !up->parent) {
      // The top-level array itself was the last step's array.
      leadingDot = false;
      // An item of a top-level array ends here, as in `[2]`, with no dot before it.
      break;
    }
    if (isTop(up)) break;
    result = step(up) + u"." + result;
    b = up;
  }
  path = leadingDot ? u"." + result : result;
  return true;
}

bool GetGridXPath(const LGridBox* box, std::u16string& path) {
  if (!box) return false;
  std::vector<std::u16string> steps;
  const LGridBox* b = box;
  LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
  if (box->kind == kGridBoxValue && data && data->GetValueSubtype() == kXMLTypeAttribute) {
    steps.push_back(u"@" + data->GetName());
    // An attribute is always the last step; the climb goes on from its element.
    b = box->parent;
  }
  for (; b && b->parent; b = b->parent) {
    const std::u16string name = b->GetNodeName();
    LJSON_XMLGridBoxDataAccessorInterface* node = b->Data();
    const int type = node ? node->GetValueSubtype() : 0;
    // Nodes without a name are stepped to by their kind.
    std::u16string step = type == kXMLTypeText || type == kXMLTypeCDATA ? u"text()"
                          : type == kXMLTypeComment                     ? u"comment()"
                                                                        : b->GetPointerToken();
    int n = 1;
    // XPath positions start at 1 and count only siblings of the same name. With two earlier `item`
    // boxes the step is `item[3]`; the first one gets no number.
    for (const LGridBox* sibling : b->parent->children) {
      if (sibling == b) break;
      if (sibling->GetNodeName() == name) ++n;
    }
    if (n > 1) step += u"[" + Number(n) + u"]";
    steps.push_back(std::move(step));
  }
  path.clear();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (step != steps.rbegin()) path += u'/';
    path += *step;
  }
  return true;
}

LGridBox* FindGridBoxByPointer(std::u16string_view pointer, LGridBox* root) {
  if (!root) return nullptr;
  std::u16string remaining(pointer);
  if (!remaining.empty() && remaining.front() == u'#') remaining.erase(0, 1);
  // The first child decides for the whole tree whether names are compared unescaped.
  const bool json = !root->children.empty() && IsJSONBox(root->children.front());
  LGridBox* box = root;
  bool exhausted = false;
  while (box && !exhausted) {
    std::u16string segment;
    int index = -1;
    PopJSONPointerSegmentUnescaped(remaining, segment, index, exhausted);
    if (box->kind == kGridBoxArray) {
      box->EnsureChildren();
      // A segment that gave no index, or one past the end, makes the box null and so ends the
      // search.
      box = index >= 0 && index < static_cast<int>(box->children.size()) ? box->children[index]
                                                                         : nullptr;
    } else {
      box = FindNamedChild(box, segment, 0, json);
    }
  }
  return box;
}

// Takes the first step off `path`: `item[3]/name` leaves `name` in the path, with step `item` and
// position 3. Position 0 means that no usable number was given.
void SplitXPathStep(std::u16string& path, std::u16string& step, int& position) {
  position = 0;
  const size_t slash = path.find(u'/');
  step = path.substr(0, slash);
  path = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
  const size_t bracket = step.find(u'[', 1);
  if (bracket == std::u16string::npos || step.empty()) return;
  const size_t close = step.find(u']', bracket);
  const std::u16string number = step.substr(
      bracket + 1, close == std::u16string::npos ? std::u16string::npos : close - bracket - 1);
  // The bracket is removed before its content is checked, so a predicate that is no number is
  // ignored and the bare name is looked up.
  step.erase(bracket);
  // Nine digits at most keep the value below within an int.
  if (number.empty() || number.size() > 9) return;
  int value = 0;
  for (char16_t c : number) {
    if (c < u'0' || c > u'9') return;
    value = value * 10 + (c - u'0');
  }
  position = value;
}

LGridBox* FindGridBoxByXPath(std::u16string_view path, LGridBox* root) {
  std::u16string rest(path);
  LGridBox* box = root;
  while (box) {
    std::u16string step;
    int position = 0;
    // Has to be read before the split, which removes the step and its slash from `rest`.
    const bool last = rest.find(u'/') == std::u16string::npos;
    SplitXPathStep(rest, step, position);
    if (!step.empty() && step.front() == u'@') {
      LGridBox* attribute = nullptr;
      for (LGridBox* child : box->children) {
        LJSON_XMLGridBoxDataAccessorInterface* data = child->Data();
        if (data && data->GetValueSubtype() == kXMLTypeAttribute &&
            data->GetName() == step.substr(1)) {
          attribute = child;
          break;
        }
      }
      box = attribute;
    } else {
      // FindChild is given the number of matches to skip, so position 3 becomes 2, and both 0 and
      // 1 mean the first match.
      box = box->FindChild(step, position > 1 ? position - 1 : 0);
    }
    if (last) break;
  }
  return box;
}

// Searches in document order from `start` to the end of the tree, without wrapping round. The
// caller's `position` applies only to the first box, so a repeated call can go on inside the box
// of the last match.
LGridBox* FindNextGridMatch(LGridBox* start, std::u16string_view text, bool matchCase,
                            bool wholeWord, int& position, int& part) {
  // Each container on the way down to the box being searched, with the
  // position of the child the way goes through: the next box is then found
  // without searching a parent's children for the current one.
  std::vector<std::pair<LGridBox*, std::size_t>> way;
  for (const LGridBox* b = start; b && b->parent; b = b->parent) {
    const int index = b->IndexInParent();
    // A box its parent does not list: the search goes on after the parent.
    way.emplace_back(b->parent,
                     index >= 0 ? static_cast<std::size_t>(index) : b->parent->children.size());
  }
  std::reverse(way.begin(), way.end());
  LGridBox* box = start;
  while (box) {
    if (box->FindText(text, matchCase, wholeWord, position, part)) return box;
    // Boxes after the first are searched from their beginning.
    position = -1;
    // The search reaches what is not built yet by building it.
    box->EnsureChildren();
    if (!box->children.empty()) {
      way.emplace_back(box, 0);
      box = box->children.front();
      continue;
    }
    box = nullptr;
    while (!box && !way.empty()) {
      // Bound by reference, so that the increment stays in the stack and the next return to this
      // parent goes on to the following child.
      auto& [parent, index] = way.back();
      if (++index < parent->children.size())
        box = parent->children[index];
      else
        way.pop_back();
    }
  }
  return nullptr;
}
