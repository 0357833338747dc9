#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"

namespace {

bool IsNumberSubtype(int subtype) {
  return subtype == kJSONValueInteger || subtype == kJSONValueDouble;
}

using NamedChild = std::pair<std::u16string, const LJSONNode*>;

// The members of an object with their decoded names, sorted by name; true
// when no name occurs twice.
bool SortedMembers(const LJSONNode* object, std::vector<NamedChild>& members) {
  members.clear();
  members.reserve(object->children.size());
  for (const LJSONNode* child : object->children) {
    if (child) members.emplace_back(DecodeJSONStringText(child->name), child);
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const NamedChild& x, const NamedChild& y) { return x.first < y.first; });
  for (size_t i = 1; i < members.size(); ++i) {
    if (members[i - 1].first == members[i].first) return false;
  }
  return true;
}

size_t CountChildren(const LJSONNode* node) {
  return static_cast<size_t>(std::count_if(node->children.begin(), node->children.end(),
                                           [](const LJSONNode* c) { return c != nullptr; }));
}

}  // namespace

bool LJSONNode::CompareValue(const LJSONNode* other) const {
  if (!other || kind != kJSONNodeKindValue || other->kind != kJSONNodeKindValue) return false;
  const auto& mine = static_cast<const LJSONNodeValue*>(this)->valueText;
  const auto& theirs = static_cast<const LJSONNodeValue*>(other)->valueText;
  if (IsNumberSubtype(valueSubtype) && IsNumberSubtype(other->valueSubtype)) {
    return mine == theirs || JSONNumberTextsEqual(mine, theirs);
  }
  if (valueSubtype != other->valueSubtype) return false;
  if (valueSubtype == kJSONValueString) return JSONStringTextsEqual(mine, theirs);
  return mine == theirs;
}

bool LJSONNode::IsEqualTo(const LJSONNode* other) const {
  if (!other || kind != other->kind) return false;
  bool isArrayItem = parent && parent->kind == kJSONNodeKindArray;
  if (!isArrayItem && !JSONStringTextsEqual(name, other->name)) return false;

  // Pairs still to compare; a work list instead of recursion keeps any depth
  // safe. Members of objects are paired by name, so their names are equal
  // once they are on the list.
  std::vector<std::pair<const LJSONNode*, const LJSONNode*>> work;
  work.emplace_back(this, other);
  std::vector<NamedChild> mine, theirs;
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (a->kind != b->kind) return false;
    if (a->kind == kJSONNodeKindValue) {
      if (!a->CompareValue(b)) return false;
      continue;
    }
    if (CountChildren(a) != CountChildren(b)) return false;
    if (a->kind == kJSONNodeKindObject) {
      bool uniqueA = SortedMembers(a, mine);
      bool uniqueB = SortedMembers(b, theirs);
      if (!uniqueA || !uniqueB) {
        // Repeated member names leave no single pairing by name; the
        // canonical texts compare such objects as multisets of members.
        if (MakeCanonicalJSONNodeText(a) != MakeCanonicalJSONNodeText(b)) return false;
        continue;
      }
      for (size_t i = 0; i < mine.size(); ++i) {
        if (mine[i].first != theirs[i].first) return false;
        work.emplace_back(mine[i].second, theirs[i].second);
      }
      continue;
    }
    // Arrays and documents: item by item, in order.
    auto ia = a->children.begin(), ib = b->children.begin();
    while (true) {
      while (ia != a->children.end() && !*ia) ++ia;
      while (ib != b->children.end() && !*ib) ++ib;
      if (ia == a->children.end() || ib == b->children.end()) break;
      work.emplace_back(*ia++, *ib++);
    }
  }
  return true;
}

bool FindFirstEqualItems(const LJSONNode* array, size_t& first, size_t& second) {
  // Items are sorted by the hash of their canonical text (and by position
  // within one hash) and compared only within a run of one hash. A run keeps
  // one item per class of equal items, the first of its class; the smallest
  // item with a later equal one is always the first of its class, and the
  // first later item of a class that meets it is its smallest partner. One
  // flat array of (hash, position) pairs, sorted once, costs no allocation
  // per item (a hash map did, which dominated arrays of a million items).
  const LJSONNode::ChildList& items = array->children;
  std::vector<std::pair<size_t, size_t>> byHash;  // (hash, position)
  byHash.reserve(items.size());
  const std::hash<std::u16string> hash;
  for (size_t j = 0; j < items.size(); ++j)
    if (items[j]) byHash.emplace_back(hash(MakeCanonicalJSONNodeText(items[j])), j);
  std::sort(byHash.begin(), byHash.end());

  bool found = false;
  std::vector<size_t> classes;  // first item of each class in the current run
  for (size_t runStart = 0; runStart < byHash.size();) {
    size_t runEnd = runStart + 1;
    while (runEnd < byHash.size() && byHash[runEnd].first == byHash[runStart].first) ++runEnd;
    classes.clear();
    for (size_t k = runStart; k < runEnd; ++k) {
      const size_t j = byHash[k].second;
      bool matched = false;
      for (size_t head : classes) {
        if (!items[head]->IsEqualTo(items[j])) continue;
        // `head` is the first of its class and `j` its first later member.
        if (!found || head < first) {
          found = true;
          first = head;
          second = j;
        }
        matched = true;
        break;
      }
      if (!matched) classes.push_back(j);
    }
    runStart = runEnd;
  }
  return found;
}
