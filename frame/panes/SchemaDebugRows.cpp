// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "frame/panes/SchemaDebugRows.h"

#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// Climbs the parents to the root of the node's schema tree. The node must not be null.
const LJSONSchemaNode* TopNodeOf(const LJSONSchemaNode* node) {
  while (node->GetParent() != nullptr) node = node->GetParent();
  return node;
}

}  // namespace

// Builds one row per path entry in the same order, so a row index is also a path index. Two
// neighbouring nodes belong to the same resource when their topmost nodes are the same object.
std::vector<LSchemaValidationPathGridData> BuildValidationPathRows(
    const LJSONSchemaWalkStack& path,
    const std::vector<std::map<std::u16string, LJSONSchemaNode*>>& anchors) {
  std::vector<LSchemaValidationPathGridData> rows;
  rows.reserve(path.size());
  const LJSONSchemaNode* lastTop = nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    LSchemaValidationPathGridData& row = rows.emplace_back();
    row.context = path[i];
    // The anchors may be fewer than the path entries; rows past their end get none.
    if (i < anchors.size()) row.dynamicAnchors = anchors[i];
    // A row without a node stays in the list but does not touch `lastTop`, so the next row is
    // compared with the last one that had a node.
    if (row.context.schemaNode == nullptr) continue;
    const LJSONSchemaNode* top = TopNodeOf(row.context.schemaNode);
    // Compares only with the row before: tops A, A, B, A mark rows 0, 2 and 3. The first row with
    // a node is marked, as `lastTop` starts out null.
    row.newResource = top != lastTop;
    lastTop = top;
    // Only a row that enters a resource gets "#" for an empty pointer; elsewhere an empty pointer
    // stays empty.
    if (row.newResource && row.context.schemaPointer.empty()) row.context.schemaPointer = u"#";
  }
  return rows;
}

// No selection gives no rows at all. Otherwise the anchors header comes even without anchors, and
// the scope part follows only when the reference was resolved. Anchor rows come in the name order
// of the map.
std::vector<LSchemaDynamicScopeGridData> BuildDynamicScopeRows(
    const LSchemaValidationPathGridData* selected,
    const std::vector<LJSONSchemaDynamicScopeRecord>& scope, bool resolved,
    const std::u16string& reference) {
  std::vector<LSchemaDynamicScopeGridData> rows;
  if (selected == nullptr) return rows;
  rows.emplace_back().rowKind = kDebugAnchorsHeader;
  for (const auto& [name, node] : selected->dynamicAnchors) {
    LSchemaDynamicScopeGridData& row = rows.emplace_back();
    row.rowKind = kDebugAnchorRow;
    row.anchorName = name;
    // An anchor without a node still shows its name, but gets no pointer or schema path here.
    if (node == nullptr) continue;
    node->BuildSchemaPointer(row.anchorPointer);
    // The pointer leads to the keyword and not just to its schema: "/$defs/node" becomes
    // "/$defs/node/$dynamicAnchor".
    row.anchorPointer += u"/$dynamicAnchor";
    row.anchorSchemaPath = node->GetRootSchemaPath();
  }
  if (!resolved) return rows;
  rows.emplace_back().rowKind = kDebugScopeHeader;
  // This reference must be used up before the loop appends more rows, since a growing vector may
  // move its elements.
  LSchemaDynamicScopeGridData& referenceRow = rows.emplace_back();
  referenceRow.rowKind = kDebugDynamicRefRow;
  referenceRow.dynamicReference = reference;
  for (const LJSONSchemaDynamicScopeRecord& record : scope) {
    LSchemaDynamicScopeGridData& row = rows.emplace_back();
    row.rowKind = kDebugScopeRow;
    // The hit the reference resolved to is the outermost declaration.
    row.scopeKind =
        record.kind == kDynamicScopeHitTaken ? kDebugScopeOutermost : kDebugScopeBookending;
    row.scopeNode = record.anchor;
    // An empty text stands for the schema root, so a scope row has a pointer to go to in either
    // case.
    row.scopePointer = record.text.empty() ? u"#" : record.text;
    row.scopeSchemaPath = record.schemaPath;
    row.childOf = record.matchedThroughAncestry;
  }
  return rows;
}

std::u16string DebugFileNameOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  // Without a separator the whole text is the name.
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string DebugPathRowText(const LSchemaValidationPathGridData& row) {
  return row.context.schemaPointer;
}

std::u16string DebugScopeRowText(const LSchemaDynamicScopeGridData& row) {
  switch (row.rowKind) {
    case kDebugAnchorsHeader:
      return u"Current Anchors";
    case kDebugScopeHeader:
      return u"Resolved Dynamic Scope";
    case kDebugAnchorRow:
      return row.anchorName;
    case kDebugDynamicRefRow:
      return u"$dynamicRef: " + row.dynamicReference;
    case kDebugScopeRow:
      return row.scopePointer;
    default:
      return {};
  }
}

// An anchor row gives file name and pointer, such as "tree.json#/$defs/node/$dynamicAnchor"; with
// no schema path it begins at "#". A scope row gives its full schema path.
std::u16string DebugScopeRowSecondLine(const LSchemaDynamicScopeGridData& row) {
  if (row.rowKind == kDebugAnchorRow) {
    std::u16string text;
    if (!row.anchorSchemaPath.empty()) text = DebugFileNameOf(row.anchorSchemaPath);
    text += u"#";
    text += row.anchorPointer;
    return text;
  }
  if (row.rowKind == kDebugScopeRow) return row.scopeSchemaPath;
  return {};
}

// Header and reference rows return false and leave both outputs as they were.
bool DebugScopeRowLocation(const LSchemaDynamicScopeGridData& row, std::u16string& schemaPath,
                           std::u16string& pointer) {
  if (row.rowKind == kDebugAnchorRow) {
    schemaPath = row.anchorSchemaPath;
    pointer = row.anchorPointer;
  } else if (row.rowKind == kDebugScopeRow) {
    schemaPath = row.scopeSchemaPath;
    pointer = row.scopePointer;
  } else {
    return false;
  }
  // An anchor row with an empty pointer also gives false, though both outputs have been written by
  // then, so callers must go by the result.
  return !pointer.empty();
}
