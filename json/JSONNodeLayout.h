#pragma once
// The node tree as LJSONTextLayout walks it (json/JSONTextLayout.h).

#include "json/JSONNode.h"
#include "json/JSONTextLayout.h"

struct LJSONNodeLayoutTree {
  static int Kind(LJSONNode* node) {
    switch (node->kind) {
      case kJSONNodeKindDocument:
        return kJSONLayoutDocument;
      case kJSONNodeKindObject:
        return kJSONLayoutObject;
      case kJSONNodeKindArray:
        return kJSONLayoutArray;
      default:
        return kJSONLayoutValue;
    }
  }
  static LJSON_XMLGridBoxDataAccessorInterface* Data(LJSONNode* node) { return node; }
  static size_t ChildCount(LJSONNode* node) { return node->GetChildCount(); }
  static LJSONNode* Child(LJSONNode* node, size_t index) { return node->GetChild(index); }
};

// Records where the nodes of `root` stand in `text` (before an edit of the
// tree); an empty or unmatched text records nothing.
void RecordJSONTreeLayout(LJSONTextLayout& layout, std::u16string_view text, LJSONNode* root,
                          std::u16string_view indentUnit);
// The tree's text: through `layout` when it holds the text the tree was read
// from, so that only what changed is written anew; else serialised afresh
// with `indentUnit`.
void WriteJSONTreeText(LJSONNode* root, const LJSONTextLayout& layout,
                       std::u16string_view indentUnit, std::u16string& out);
