#pragma once
// The in-memory JSON document model: one node per document, object, array and
// scalar value. Every node owns its children; deleting a node deletes its whole
// subtree. Names and value texts keep the characters of the JSON text exactly,
// escape sequences included: readers that need decoded text decode it
// themselves (UnescapeJSONString).
//
// Deleting and copying work without recursion, so trees of any depth are safe.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/GridBoxDataAccessor.h"
#include "json/JSONChildList.h"
#include "json/JSONNodeName.h"
#include "json/JSONValueText.h"

// Node kinds.
enum : int32_t {
  kJSONNodeKindNone = 0,  // only while a node is being constructed
  kJSONNodeKindDocument = 1,
  kJSONNodeKindObject = 2,
  kJSONNodeKindArray = 3,
  kJSONNodeKindValue = 4,
};

// Value subtypes (meaningful for value nodes), which are also the value kinds
// that sinks report with a position and the instance tables record; there
// 0 stands for a member name or no value, and objects and arrays have kinds
// of their own.
enum : int32_t {
  kJSONValueNotSet = 0,
  kJSONValueString = 1,
  kJSONValueInteger = 2,
  kJSONValueDouble = 3,  // a number with a fraction or an exponent
  kJSONValueBoolean = 4,
  kJSONValueNull = 5,
  kJSONValueObject = 6,
  kJSONValueArray = 7,
};

class LJSONNode : public LJSON_XMLGridBoxDataAccessorInterface {
public:
  using ChildList = LJSONChildList;

  // Accessor interface for the grid.
  int GetAccessorKind() override { return 0; }
  void Release() override { delete this; }
  void AttachBox(LGridBoxDataAccessorEvents* box) override;
  void DetachBox() override {
    if (Extras* extras = FindExtras()) extras->attachedBox = nullptr;
  }
  void SetName(const char16_t* text) override;
  std::u16string GetName() override { return name; }
  void SetValueText(const char16_t* /*text*/) override {}
  void GetValueText(std::u16string& /*text*/) override {}
  bool HasValue() override { return false; }
  void AssignValueSubtype(int subtype) override;
  int GetKind() override { return kind; }
  int GetValueSubtype() override { return valueSubtype; }
  std::u16string GetTypeLetter() override;
  int GetTypeChoiceCount() override { return 4; }
  std::u16string GetTypeChoiceLetter(int choice) override;
  int TypeChoiceToSubtype(int choice) override;
  int SetSubtypeFromChoice(int choice) override;
  // Deletes every child (and so the whole subtree).
  virtual ~LJSONNode();
  // Every deletion of a node comes here: a node cut from a block
  // (LJSONNodeBlocks) gives its room back to the block, any other node goes
  // back to the heap.
  static void operator delete(LJSONNode* node, std::destroying_delete_t);

  LJSONNode(const LJSONNode&) = delete;
  LJSONNode& operator=(const LJSONNode&) = delete;

  // Appends the pointer and takes ownership; null is ignored. The caller sets
  // the child's parent.
  void AddChild(LJSONNode* node);
  // Inserts before `position` (at the end when position >= count); null is
  // ignored. The caller sets the child's parent.
  void InsertChildAt(LJSONNode* node, size_t position);
  // Removes the first occurrence of the pointer without deleting it; ownership
  // passes back to the caller.
  void RemoveChild(LJSONNode* node);
  size_t GetChildCount() const { return children.size(); }
  // Null when index is not below the count.
  LJSONNode* GetChild(size_t index) const {
    return index < children.size() ? children[index] : nullptr;
  }
  ChildList::iterator ChildrenBegin() { return children.begin(); }
  ChildList::iterator ChildrenEnd() { return children.end(); }
  // First child whose name equals `text` exactly (case-sensitive), else null.
  LJSONNode* FindChildByName(std::u16string_view text) const;
  // First child whose name, with its JSON escapes decoded, is `text`; else
  // null. Nodes with many children keep an index of the decoded names for
  // this (so that patching big objects stays fast), which follows appends and
  // removals (of a name held once) and is dropped by every other change of
  // the children made through the methods here; code that changes the list
  // itself, or renames or replaces a linked child directly, calls
  // ForgetMemberIndex on the parent.
  LJSONNode* FindMemberByDecodedName(std::u16string_view text);
  void ForgetMemberIndex() {
    if (Extras* extras = FindExtras()) extras->memberIndex.reset();
  }
  // Position of `child` among the children (from 0); -1 when it is no child
  // of this node. Constant time for children linked through the methods
  // here (each child notes its position), except for the members behind one
  // removed from an object, which are not renumbered; a scan otherwise.
  int64_t IndexOfChild(const LJSONNode* child) const;
  // Length in UTF-16 code units of the token at textLine/textColumn, from
  // the node's name or value text: a member's quoted name, a string value
  // with its quotes, a number or literal as written, 1 for a container.
  int32_t TextLength() const;
  // Replaces `pointer` by the JSON pointer of the parent (BuildJSONPointer);
  // without a parent the text stays as it is.
  void GetParentPointer(std::u16string& pointer) const;
  // Sets the subtype without a range check.
  void SetValueSubtype(int subtype) { valueSubtype = subtype; }
  // A detached copy of the subtree (names, subtypes and value texts); null only
  // when the node itself cannot be created.
  std::unique_ptr<LJSONNode> DeepCopy() const;
  // The first child named `memberName` when it is a boolean value node, else
  // null; `value` is then set to whether its text is "true" (untouched when
  // null is returned). Defined with the value-node helpers.
  LJSONNode* GetBooleanMember(std::u16string_view memberName, bool& value) const;
  // The first child named `memberName` when it is a string value node, else
  // null; `value` is then set to its text with the escapes decoded.
  LJSONNode* GetStringMember(std::u16string_view memberName, std::u16string& value) const;
  // Deep comparison (JSONNodeCompare.cpp): equal kinds and, unless this node
  // is an array item, equal decoded names; values as CompareValue; arrays and
  // documents item by item in order; object members in any order, matched by
  // decoded name. False for a null `other`.
  bool IsEqualTo(const LJSONNode* other) const;
  // Compares two value nodes: numbers (integer or double) by exact decimal
  // value, strings by decoded characters, booleans and null by text; values
  // of different kinds are never equal.
  bool CompareValue(const LJSONNode* other) const;

  // The grid box showing this node (AttachBox), else null; not owned.
  LGridBoxDataAccessorEvents* AttachedBox() const {
    const Extras* extras = FindExtras();
    return extras ? extras->attachedBox : nullptr;
  }
  // Offsets (UTF-16 code units) of the node's text in the last text written
  // by the tree serialiser when it was asked to note them; -1 until then.
  int32_t OutputStart() const {
    const Extras* extras = FindExtras();
    return extras ? extras->outputStart : -1;
  }
  int32_t OutputEnd() const {
    const Extras* extras = FindExtras();
    return extras ? extras->outputEnd : -1;
  }
  void SetOutputStart(int32_t offset) { EnsureExtras().outputStart = offset; }
  void SetOutputEnd(int32_t offset) { EnsureExtras().outputEnd = offset; }

  // Member name as written between the quotes; empty for documents, root
  // values and object or array elements of arrays. Shared with other nodes
  // of the same name (LJSONNodeName).
  LJSONNodeName name;
  // The fields are ordered so that they pack without padding: a big tree is
  // mostly nodes.
  const int8_t kind;
  int8_t valueSubtype = kJSONValueNotSet;

private:
  // Made by LJSONNodeBlocks, in one of its blocks.
  bool inBlock_ = false;
  // The node has a record of Extras (see there).
  bool hasExtras_ = false;
  // Where this node was last placed among its parent's children: right
  // unless the children were changed directly, which IndexOfChild notices.
  uint32_t positionHint_ = 0;

public:
  // Where the node stands in the text it was parsed from: for a member of an
  // object its name, for any other node its value's first token ('{' or '['
  // for a container), the place a JSON pointer to it leads to. Line from 1 (a
  // line ends at each line feed), column from 1 in characters (a surrogate
  // pair is one); 0 for nodes no parse made. Copies keep them; edits leave
  // them as they were. TextLength gives the length of the token there.
  uint32_t textLine = 0;
  uint32_t textColumn = 0;
  LJSONNode* parent = nullptr;  // not owned; null for a root or detached node
  ChildList children;           // owned, in document order

protected:
  explicit LJSONNode(int32_t nodeKind) : kind(static_cast<int8_t>(nodeKind)) {}

private:
  // Decoded name -> the first child with it, for the first `indexed`
  // children. A removal takes its child out unless some name is held twice,
  // when the next holder would have to be searched for.
  struct MemberIndex {
    std::unordered_map<std::u16string, LJSONNode*> firstChild;
    size_t indexed = 0;
    bool repeatedNames = false;
  };
  // What few nodes need: made on first use and kept apart from the node, in
  // one table for all nodes keyed by the node's address, so that the nodes
  // of a big tree carry no field for it (the node's hasExtras_ says whether
  // it has one). It belongs to the node and so goes wherever the node goes
  // (moved to another tree, cut and pasted, held for an undo) and goes with
  // the node.
  struct Extras {
    LGridBoxDataAccessorEvents* attachedBox = nullptr;  // not owned
    int32_t outputStart = -1;
    int32_t outputEnd = -1;
    std::unique_ptr<MemberIndex> memberIndex;
  };
  // The node's record, else null; it stays where it is until the node goes.
  Extras* FindExtras() const { return hasExtras_ ? LookUpExtras() : nullptr; }
  struct ExtrasTable;
  Extras* LookUpExtras() const;
  Extras& EnsureExtras();
  // Takes the record out of the table (hasExtras_ set).
  void DropExtras();
  friend class LJSONNodeBlocks;
  void MarkInBlock() { inBlock_ = true; }
  // Renumbers the hints of the children from `first` on.
  void NoteChildPositions(size_t first);
};

class LJSONNodeDoc : public LJSONNode {
public:
  LJSONNodeDoc() : LJSONNode(kJSONNodeKindDocument) {}
  // Path of the file the document was read from, set by the caller that knows
  // it; not part of the JSON content (a deep copy leaves it empty).
  std::u16string filePath;
};

class LJSONNodeObject : public LJSONNode {
public:
  LJSONNodeObject() : LJSONNode(kJSONNodeKindObject) {}
};

class LJSONNodeArray : public LJSONNode {
public:
  LJSONNodeArray() : LJSONNode(kJSONNodeKindArray) {}
};

class LJSONNodeValue : public LJSONNode {
public:
  LJSONNodeValue() : LJSONNode(kJSONNodeKindValue) {}

  // Sets the text (null gives empty) and tells the attached box.
  void SetValueText(const char16_t* text) override;
  void SetValueText(std::u16string text);
  void GetValueText(std::u16string& text) override { text = valueText; }
  bool HasValue() override { return !valueText.empty(); }

  // Reads the value text as a whole base-10 64-bit integer; values beyond the
  // range read as the nearest limit.
  bool GetInt64(int64_t& value) const;
  // Reads the value text as a whole decimal floating-point number.
  bool GetDouble(double& value) const;

  // The value as written: string content between the quotes with escapes
  // kept, numbers as written, "true", "false", "null". A parsed tree keeps
  // the characters in the node's block (LJSONValueText).
  LJSONValueText valueText;
};

// A new node of the given kind (1 document, 2 object, 3 array, 4 value); null
// for any other kind.
std::unique_ptr<LJSONNode> CreateJSONNode(int kind);
// A new value node of `subtype` (not range-checked), named when `name` is set,
// with an empty value text.
std::unique_ptr<LJSONNodeValue> CreateJSONValueNode(int subtype, const char16_t* name);
// Replaces `pointer` by the JSON pointer of `node`: member names as stored
// (no pointer escaping), array items by position; "" for the root value.
void BuildJSONPointer(const LJSONNode* node, std::u16string& pointer);
// For a string value node: copies its (still escaped) text and returns true.
bool GetJSONStringValue(const LJSONNode* node, std::u16string& text);
