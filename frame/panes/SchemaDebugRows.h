#pragma once
// The rows of the Schema Debugger pane's two lists, worked out without a
// window: one row per entry of the validator's validation path (innermost
// last), and the dynamic anchors and dynamic scope of the selected entry.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/GridBoxDataAccessor.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"

class LJSONSchemaNode;

// Box kinds of the two lists: their root and their rows.
enum : int {
  kDebugListRoot = 3,
  kDebugPathRow = 6,
  kDebugAnchorsHeader = 7,   // "Current Anchors"
  kDebugAnchorRow = 8,       // one dynamic anchor (two lines)
  kDebugScopeHeader = 9,     // "Resolved Dynamic Scope"
  kDebugDynamicRefRow = 10,  // "$dynamicRef: " and the reference
  kDebugScopeRow = 11,       // one entry of the resolved scope (two lines)
};

// Scope kinds of a scope row.
inline constexpr std::int32_t kDebugScopeOutermost = 1;
inline constexpr std::int32_t kDebugScopeBookending = 2;

// One path entry: a copy of the validator's context of the entry, the
// dynamic anchors known there, and whether its schema lies in another schema
// tree than the entry before (then it shows the document's file name).
class LSchemaValidationPathGridData : public LGridBoxDataAccessorInterface {
public:
  LSchemaValidationPathGridData() = default;
  LSchemaValidationPathGridData(const LSchemaValidationPathGridData&) = default;
  LSchemaValidationPathGridData& operator=(const LSchemaValidationPathGridData&) = default;
  virtual ~LSchemaValidationPathGridData() = default;

  int GetAccessorKind() override { return 4; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents*) override {}
  void DetachBox() override {}

  LJSONSchemaWalkContext context;
  std::map<std::u16string, LJSONSchemaNode*> dynamicAnchors;  // nodes not owned
  bool newResource = false;
};

// One row of the dynamic-scope list; `rowKind` says which fields it uses.
class LSchemaDynamicScopeGridData : public LGridBoxDataAccessorInterface {
public:
  LSchemaDynamicScopeGridData() = default;
  LSchemaDynamicScopeGridData(const LSchemaDynamicScopeGridData&) = default;
  LSchemaDynamicScopeGridData& operator=(const LSchemaDynamicScopeGridData&) = default;
  virtual ~LSchemaDynamicScopeGridData() = default;

  int GetAccessorKind() override { return 5; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents*) override {}
  void DetachBox() override {}

  int rowKind = kDebugAnchorsHeader;
  std::u16string anchorName;        // anchor rows
  std::u16string anchorPointer;     // the anchor's schema pointer and "/$dynamicAnchor"
  std::u16string anchorSchemaPath;  // the document that holds the anchor
  std::u16string dynamicReference;  // the "$dynamicRef" row
  std::int32_t scopeKind = 0;       // scope rows: kDebugScopeOutermost or kDebugScopeBookending
  LJSONSchemaNode* scopeNode = nullptr;  // not owned
  std::u16string scopePointer;           // "#" for a document root
  std::u16string scopeSchemaPath;
  bool childOf = false;  // the anchor lies inside the schema of the entry where it was found
};

// The path rows, outermost first. `anchors` holds the dynamic anchors known
// at each entry (missing entries: none). A row whose schema lies in another
// tree than the last entry with a schema is a new resource, and its empty
// pointer becomes "#".
std::vector<LSchemaValidationPathGridData> BuildValidationPathRows(
    const LJSONSchemaWalkStack& path,
    const std::vector<std::map<std::u16string, LJSONSchemaNode*>>& anchors = {});

// The scope rows of the selected path row (none without one): the anchors
// header, one row per known anchor by name, and, for a resolved reference,
// the scope header, the reference and one row per scope record in order.
std::vector<LSchemaDynamicScopeGridData> BuildDynamicScopeRows(
    const LSchemaValidationPathGridData* selected,
    const std::vector<LJSONSchemaDynamicScopeRecord>& scope, bool resolved,
    const std::u16string& reference);

// What a row shows: its first line, and the second line of the two-line rows
// (empty for the others).
std::u16string DebugPathRowText(const LSchemaValidationPathGridData& row);
std::u16string DebugScopeRowText(const LSchemaDynamicScopeGridData& row);
std::u16string DebugScopeRowSecondLine(const LSchemaDynamicScopeGridData& row);
// The file name of a path (either separator), the whole text without one.
std::u16string DebugFileNameOf(const std::u16string& path);
// Where a click on a scope row leads (anchor and scope rows only); false
// for the other rows and for a row without a pointer.
bool DebugScopeRowLocation(const LSchemaDynamicScopeGridData& row, std::u16string& schemaPath,
                           std::u16string& pointer);
