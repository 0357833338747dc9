#pragma once
// LJSONSchemaNode: one node of a schema tree. Every JSON node of a schema
// document becomes one schema node: a schema object, the value of a keyword that
// holds sub-schemas or values (a keyword group), each member or item below such a
// group, and the scalar values under "enum", "required", "examples", "const" and
// "default". Scalar keywords of a schema ("minLength", "$ref" ...) are no nodes;
// they live in the schema's keyword map.
//
// A node owns its children. Texts are stored as the JSON node tree stores them:
// escape sequences undecoded, strings without their quotes.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/GridBoxDataAccessor.h"
#include "json/JSONNode.h"

class LElementsInfoData;
class LJSONNode;
class LJSONSchemaSubSchemaWalkListener;
class LJSONSchemaWalkContext;
class LMemChunkBuffer;
struct LDiagramBoxGeometry;
struct LDiagramMeasureCache;
struct LJSONSchemaReferenceSets;
struct LJSONSchemaSubSchemaWalk;

// Keyword group ids: which keyword a node stands for.
enum : int32_t {
  kSchemaGroupNone = 0,  // a schema, a member or item under a group, an unknown member
  kSchemaGroupEnum = 1,
  kSchemaGroupProperties = 2,
  kSchemaGroupItems = 3,
  kSchemaGroupRequired = 4,
  kSchemaGroupAdditionalProperties = 5,
  kSchemaGroupPatternProperties = 6,
  kSchemaGroupOneOf = 7,
  kSchemaGroupAnyOf = 8,
  kSchemaGroupAllOf = 9,
  kSchemaGroupDefinitions = 10,  // "definitions" or "$defs"
  kSchemaGroupDefault = 11,
  kSchemaGroupDependencies = 12,
  kSchemaGroupNot = 13,
  kSchemaGroupAdditionalItems = 14,
  kSchemaGroupExamples = 15,
  kSchemaGroupPropertyNames = 16,
  kSchemaGroupContains = 17,
  kSchemaGroupConst = 18,
  kSchemaGroupIf = 19,
  kSchemaGroupThen = 20,
  kSchemaGroupElse = 21,
  kSchemaGroupVocabulary = 22,
  kSchemaGroupDependentSchemas = 23,
  kSchemaGroupDependentRequired = 24,
  kSchemaGroupUnevaluatedItems = 25,
  kSchemaGroupUnevaluatedProperties = 26,
  kSchemaGroupContentSchema = 27,
  kSchemaGroupPrefixItems = 28,
  kSchemaGroupLast = 28,
};

// Schema type flags, combined by OR.
enum : uint32_t {
  kSchemaTypeAny = 1,           // no "type", or none of its names was recognised
  kSchemaTypeDocumentRoot = 2,  // marks the document root node, never a real type
  kSchemaTypeObject = 4,
  kSchemaTypeArray = 8,
  kSchemaTypeString = 16,
  kSchemaTypeInteger = 32,
  kSchemaTypeNumber = 64,
  kSchemaTypeBoolean = 128,
  kSchemaTypeNull = 256,
};

// Draft numbers. Every test "draft at least N" lets kSchemaDraftUnknown pass.
enum : int32_t {
  kSchemaDraft04 = 0,
  kSchemaDraft06 = 1,
  kSchemaDraft07 = 2,
  kSchemaDraft2019 = 3,
  kSchemaDraft2020 = 4,
  kSchemaDraftUnknown = 5,  // no "$schema", or one that names no known draft
};

// One scalar keyword: its value text and the subtype of its JSON value
// (kJSONValueString ... kJSONValueNull).
struct LJSONSchemaKeywordValue {
  std::u16string text;
  int32_t kind = 0;
};

// The grid's view of a schema node (accessor kind 1).
class LJSONSchemaGridBoxDataAccessorInterface : public LGridBoxDataAccessorInterface {
public:
  virtual ~LJSONSchemaGridBoxDataAccessorInterface() = default;
};

// A fault of a schema document that its draft's meta-schema rejects: where
// it stands (a JSON Pointer into the document, "#/minLength") and why (the
// meta-schema check's finding, HTML).
struct LJSONSchemaFault {
  std::u16string pointer;
  std::u16string description;
};
using LJSONSchemaFaultList = std::vector<LJSONSchemaFault>;

class LJSONSchemaNode : public LJSONSchemaGridBoxDataAccessorInterface {
public:
  using ChildList = std::vector<LJSONSchemaNode*>;
  using KeywordMap = std::map<std::u16string, LJSONSchemaKeywordValue>;

  // The loader passes type flags 1 for every node it makes and 2 for the
  // document root node.
  LJSONSchemaNode(int32_t keywordGroup, uint32_t typeFlags, int32_t minDraft);
  // Deletes the whole subtree.
  ~LJSONSchemaNode() override;
  LJSONSchemaNode(const LJSONSchemaNode&) = delete;
  LJSONSchemaNode& operator=(const LJSONSchemaNode&) = delete;

  // Grid accessor: schema nodes keep no attached box.
  int GetAccessorKind() override { return 1; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents*) override {}
  void DetachBox() override {}

  // Fills the node from a JSON node and builds its subtree; a null JSON node
  // leaves the node untouched. `parent` is the schema node above (or null).
  virtual void LoadFromJSON(const LJSONNode* json, LJSONSchemaNode* parent, bool requiredAsGroup,
                            LJSONSchemaReferenceSets& sets);
  // Appends the node as JSON text; depth is the number of tabs of its lines.
  virtual void WriteJSON(LMemChunkBuffer& buffer, int depth);
  // Forgets the children without destroying them or touching their parent
  // links: for a holder whose root lists children owned elsewhere.
  virtual void ClearChildList() { children.clear(); }

  // Appends the child and makes this node its parent; null is ignored.
  void AddChild(LJSONSchemaNode* child);
  ChildList::const_iterator ChildrenBegin() const { return children.begin(); }
  ChildList::const_iterator ChildrenEnd() const { return children.end(); }
  const ChildList& GetChildren() const { return children; }
  size_t GetChildCount() const { return children.size(); }

  // The first child of the group, or null.
  LJSONSchemaNode* FindGroup(int32_t group) const;
  LJSONSchemaNode* GetEnumGroup() const { return FindGroup(kSchemaGroupEnum); }
  LJSONSchemaNode* GetPropertiesGroup() const { return FindGroup(kSchemaGroupProperties); }
  LJSONSchemaNode* GetItemsGroup() const { return FindGroup(kSchemaGroupItems); }
  LJSONSchemaNode* GetRequiredGroup() const { return FindGroup(kSchemaGroupRequired); }
  LJSONSchemaNode* GetAdditionalPropertiesGroup() const {
    return FindGroup(kSchemaGroupAdditionalProperties);
  }
  LJSONSchemaNode* GetPatternPropertiesGroup() const {
    return FindGroup(kSchemaGroupPatternProperties);
  }
  LJSONSchemaNode* GetOneOfGroup() const { return FindGroup(kSchemaGroupOneOf); }
  LJSONSchemaNode* GetAnyOfGroup() const { return FindGroup(kSchemaGroupAnyOf); }
  LJSONSchemaNode* GetAllOfGroup() const { return FindGroup(kSchemaGroupAllOf); }
  LJSONSchemaNode* GetDefinitionsGroup() const { return FindGroup(kSchemaGroupDefinitions); }
  LJSONSchemaNode* GetDefaultGroup() const { return FindGroup(kSchemaGroupDefault); }
  LJSONSchemaNode* GetDependenciesGroup() const { return FindGroup(kSchemaGroupDependencies); }
  LJSONSchemaNode* GetNotGroup() const { return FindGroup(kSchemaGroupNot); }
  LJSONSchemaNode* GetAdditionalItemsGroup() const {
    return FindGroup(kSchemaGroupAdditionalItems);
  }
  LJSONSchemaNode* GetPropertyNamesGroup() const { return FindGroup(kSchemaGroupPropertyNames); }
  LJSONSchemaNode* GetContainsGroup() const { return FindGroup(kSchemaGroupContains); }
  LJSONSchemaNode* GetConstGroup() const { return FindGroup(kSchemaGroupConst); }

  // The first child named exactly `name`; `position` receives the number of
  // children before it (the child count when none matches).
  LJSONSchemaNode* FindChildByName(std::u16string_view name, size_t& position) const;

  // True, with the entry's text, when the keyword map holds `name`.
  bool GetKeywordValue(std::u16string_view name, std::u16string& text) const;
  bool HasKeyword(std::u16string_view name) const;
  // Adds the entry when `name` is absent; an existing entry stays unchanged.
  void SetKeywordValue(std::u16string_view name, const LJSONSchemaKeywordValue& value);
  KeywordMap::const_iterator KeywordsBegin() const { return keywords.begin(); }
  KeywordMap::const_iterator KeywordsEnd() const { return keywords.end(); }
  const KeywordMap& GetKeywords() const { return keywords; }
  size_t GetKeywordCount() const { return keywords.size(); }
  // Name of the entry at `index` in key order, with its value; an index past
  // the end gives an empty name and leaves `value` unchanged.
  std::u16string GetKeywordAt(size_t index, LJSONSchemaKeywordValue& value) const;

  // The keyword text of the node's group; for group 0 the node's name; group 10
  // is "definitions" below 2019-09 and "$defs" from it on (and for draft 5).
  std::u16string GetKeywordName() const;
  // The same text without a copy; it lives as long as the node.
  std::u16string_view KeywordNameView() const;

  const std::u16string& GetName() const { return name; }
  const std::u16string& GetValueText() const { return valueText; }
  void SetValueText(const char16_t* text) { valueText = text ? text : u""; }
  int32_t GetKeywordGroup() const { return keywordGroup; }
  uint32_t GetTypeFlags() const { return typeFlags; }
  void SetTypeFlags(uint32_t flags) { typeFlags = flags; }
  int32_t GetJSONKind() const { return jsonKind; }
  int32_t GetValueSubtype() const { return valueSubtype; }
  int32_t GetMinDraft() const { return minDraft; }
  int32_t GetDraft() const { return draft; }
  void SetDraft(int32_t value) { draft = value; }
  bool IsRequired() const { return isRequired; }
  void SetRequired(bool value) { isRequired = value; }
  LJSONSchemaNode* GetParent() const { return parent; }
  void SetParent(LJSONSchemaNode* node) { parent = node; }
  const std::vector<std::u16string>& GetUnknownTypeNames() const { return unknownTypeNames; }
  // Document root: what the meta-schema check found wrong in the text the
  // tree was built from; null while the text was not checked. Set by the
  // one who built the tree, before it is shared.
  const LJSONSchemaFaultList* GetSchemaFaults() const { return faults.get(); }
  void SetSchemaFaults(LJSONSchemaFaultList list) {
    faults = std::make_unique<LJSONSchemaFaultList>(std::move(list));
  }
  // The document root node: the top of a tree built from a document.
  bool IsDocumentRoot() const { return (typeFlags & kSchemaTypeDocumentRoot) != 0; }

  // True when the instance equals the literal value this node holds (an enum
  // item, a const value): the same JSON kind, numbers by value, strings by
  // their decoded characters, booleans and null by text, object members in any
  // order and array items in order. With `compareNames` the member name must
  // match too (not for items of an array); with `refuseGroups` a node of a
  // keyword group never matches. False for a null instance.
  bool MatchesInstanceNode(const LJSONNode* instance, bool compareNames, bool refuseGroups) const;
  static constexpr bool kIgnoreNames = false;
  static constexpr bool kAcceptGroups = false;

  // The "schema-path" of the topmost ancestor, or an empty text.
  std::u16string GetRootSchemaPath() const;

  // Profiling counters of the schema view.
  void IncrementHitCount() { ++hitCount; }
  void AddValidationTime(int32_t value) { totalTime += value; }
  void ResetProfilingCounters() { hitCount = totalTime = 0; }
  int32_t GetHitCount() const { return hitCount; }
  int32_t GetTotalTime() const { return totalTime; }

  // Whether the node stands where a schema is expected, so that its members
  // are read as keywords.
  bool IsSchemaPosition() const;

  // Puts the node's schema pointer in front of `text` (JSON Pointer escaping of
  // every segment); the document root node adds nothing.
  void BuildSchemaPointer(std::u16string& text) const;

  // Keyword loaders of LoadFromJSON: each answers true when it took the member.
  bool LoadArrayKeyword(std::u16string_view keyword, const LJSONNode* member, int32_t group,
                        int32_t groupMinDraft, bool requiredAsGroup,
                        LJSONSchemaReferenceSets& sets);
  bool LoadObjectKeyword(std::u16string_view keyword, const LJSONNode* member, int32_t group,
                         int32_t groupMinDraft, bool requiredAsGroup,
                         LJSONSchemaReferenceSets& sets);
  bool LoadAnyValueKeyword(std::u16string_view keyword, const LJSONNode* member, int32_t group,
                           int32_t groupMinDraft, bool requiredAsGroup,
                           LJSONSchemaReferenceSets& sets, int32_t onlyKind = kJSONNodeKindNone);
  bool LoadSchemaOrBooleanKeyword(std::u16string_view keyword, const LJSONNode* member,
                                  int32_t group, int32_t groupMinDraft, bool requiredAsGroup,
                                  LJSONSchemaReferenceSets& sets);
  bool StoreScalarKeyword(std::u16string_view keyword, const LJSONNode* member,
                          int32_t subtype = kJSONValueNotSet);

  // For nodes built without a JSON source (the schema generator).
  void SetName(std::u16string text) { name = std::move(text); }
  void SetJSONKind(int32_t kind) { jsonKind = kind; }

  // Names declared by the node's "properties", "patternProperties" and
  // "required" groups, appended to the context's lists.
  void CollectPropertyNames(LJSONSchemaWalkContext& context) const;
  void CollectPatternPropertyNames(LJSONSchemaWalkContext& context) const;
  void CollectRequiredNames(LJSONSchemaWalkContext& context) const;
  // Appends one row per child of the "properties" group, in child order.
  void CollectElementsInfo(std::vector<LElementsInfoData>& rows) const;
  // The first child that is a JSON value with exactly this value text, or
  // null; `position` counts the children before it.
  LJSONSchemaNode* FindValueChildIndex(std::u16string_view text, size_t& position) const;

  // Appends the node's information text: type, items, format, pattern,
  // enumeration, description and, `withPath`, the schema pointer.
  void GetInfoText(std::u16string& text, bool withPath, bool spaced) const;
  static constexpr bool kInfoWithPath = true;
  static constexpr bool kInfoSpaced = true;
  // The "description" keyword, empty when absent.
  std::u16string GetDescription() const;

  // Visits every schema position of the subtree and of the schemas it
  // references, listing each schema pointer under its document's location.
  void WalkSubSchemas(const std::u16string& documentLocation, LJSONSchemaSubSchemaWalk& walk,
                      std::set<LJSONSchemaNode*>& visitedTargets,
                      LJSONSchemaSubSchemaWalkListener* listener);

  // Schema diagram (jsonschema/model/SchemaDiagram.h). The display flag marks
  // schema positions that show a type grid: not the groups that only list
  // members or values.
  bool GetDisplayFlag() const;
  // Lays out the node and its subtree at (x, y) and, unless `measureOnly`,
  // draws it; raises `rightMost` to the subtree's right edge and returns its
  // height. A cache keeps the measured extent of each subtree for one layout.
  int32_t LayoutDiagramNode(LMemChunkBuffer& body, int32_t x, int32_t y, bool measureOnly,
                            int32_t& rightMost, LDiagramMeasureCache* cache = nullptr) const;
  // The height of what the node draws itself, in pixels.
  int32_t ComputeDocWeight(int32_t textWidth, int32_t lineHeight) const;
  // Where the node's outer box, its own box and its children go.
  void ComputeDiagramBoxGeometry(int32_t x, int32_t y, int32_t columnWidth, int32_t margin,
                                 int32_t contentHeight, int32_t childrenWidth,
                                 int32_t childrenHeight, LDiagramBoxGeometry& geometry) const;
  // One row per keyword-map entry from `y` on, across `width`; returns the y
  // below the last row.
  int32_t DrawDiagramKeywordRows(LMemChunkBuffer& body, int32_t x, int32_t y, int32_t width,
                                 int32_t rowHeight) const;
  // The seven type names in two rows, the node's types marked.
  void DrawDiagramTypeGrid(LMemChunkBuffer& body, int32_t x, int32_t y, int32_t width,
                           int32_t rowHeight) const;
  void DrawDiagramTypeCell(LMemChunkBuffer& body, uint32_t typeFlag, int32_t x, int32_t y,
                           int32_t cellWidth, int32_t rowHeight) const;

  // Copies the source's own data into the target (no children); keyword
  // entries already in the target stay.
  friend void CopySchemaNodeForView(LJSONSchemaNode& target, const LJSONSchemaNode& source);

private:
  bool LoadKeywordChild(const LJSONNode* member, int32_t group, int32_t groupMinDraft,
                        bool requiredAsGroup, LJSONSchemaReferenceSets& sets);
  bool LoadMember(const LJSONNode* member, bool requiredAsGroup, LJSONSchemaReferenceSets& sets,
                  std::vector<std::u16string>& requiredNames);
  void RegisterIdentifier(std::u16string_view keyword, LJSONSchemaReferenceSets& sets);

  int32_t keywordGroup;
  uint32_t typeFlags;
  int32_t jsonKind = 0;
  int32_t valueSubtype = 0;
  int32_t minDraft;
  int32_t draft = kSchemaDraftUnknown;
  std::u16string name;
  std::u16string valueText;
  KeywordMap keywords;
  int32_t hitCount = 0;
  int32_t totalTime = 0;
  bool isRequired = false;
  std::vector<std::u16string> unknownTypeNames;
  std::unique_ptr<LJSONSchemaFaultList> faults;
  LJSONSchemaNode* parent = nullptr;
  ChildList children;
};

// "object" for 4 ... "null" for 256; empty for any other value.
std::u16string SchemaTypeFlagToName(uint32_t flag);
// The inverse for exactly those seven names; 0 for any other text.
uint32_t SchemaTypeNameToFlag(std::u16string_view name);
// Appends the names of the set flags in the order object, array, string,
// boolean, number, integer, null.
void SchemaTypeFlagsToNames(uint32_t flags, std::vector<std::u16string>& names);
// Appends each text followed by ", " (also after the last one).
void JoinStringList(const std::vector<std::u16string>& texts, std::u16string& out);
