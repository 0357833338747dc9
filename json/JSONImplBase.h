#pragma once
// LJSON_ANTLR_ImplBase: what every parse-event sink shares. It holds the
// output buffer the sink writes into, the member name waiting for its value,
// the stack of open objects and arrays (LJSONParseLevel), the node tree that
// the tree-building sink fills, and the path builder that turns the level
// stack into the path of the current position.
//
// A sink derives from LJSON_ANTLR_Interface first and from this class second,
// is made for one parse, and never outlives the text it parsed.

#include <antlr3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONNode.h"
#include "json/JSONNodeBlocks.h"
#include "json/JSONParseLevel.h"

// Observer of member names, supplied by the JSON Pointer sink's users.
class LJSON_ANTLR_ImplBaseCallbacks;

class LJSON_ANTLR_ImplBase {
public:
  explicit LJSON_ANTLR_ImplBase(LMemChunkBuffer* outputBuffer);
  // Deletes the root document (the whole tree) unless it was taken.
  virtual ~LJSON_ANTLR_ImplBase();

  LJSON_ANTLR_ImplBase(const LJSON_ANTLR_ImplBase&) = delete;
  LJSON_ANTLR_ImplBase& operator=(const LJSON_ANTLR_ImplBase&) = delete;

  // Appends the indentation of `depth` levels: one tab per level when
  // indentWidth is negative, indentWidth blanks per level when positive,
  // nothing when 0.
  void WriteIndent(int depth, LMemChunkBuffer* buffer) const;
  // When the innermost level is an array, counts one more item in it.
  void CountContainerItem();
  // Hands the tree over to the caller; null when already taken.
  std::unique_ptr<LJSONNodeDoc> TakeRootDocument();
  // When there is a current node: a new value node under it (parent linked),
  // with that name, subtype (not range-checked) and text, which is copied
  // into the node's block. Null otherwise.
  LJSONNodeValue* AddValueNode(LJSONNodeName name, std::u16string_view text, int subtype);
  // The name for the next scalar: the pending name (taken); otherwise in tree
  // mode the current node's name; otherwise the innermost level's name;
  // otherwise empty.
  std::u16string TakeCurrentMemberName();
  // The same for a node of the tree: the pending name (taken, as the text
  // already handed out for an equal name of this document), else the
  // current node's name, shared.
  LJSONNodeName TakeTreeMemberName();
  // The pending name (taken) as a node's name; empty when there is none.
  LJSONNodeName TakePendingTreeName();

  // Opens an object level. Inside an array it takes the array's name (marked
  // as named); otherwise the pending name. The pending name is cleared.
  LJSONParseLevel& PushObjectLevel();
  // Opens an array level with the pending name (cleared), or "array_element"
  // (not marked as named) when there is none.
  LJSONParseLevel& PushArrayLevel();
  // Closes the innermost level; nothing when none is open.
  void PopLevel();

  // The path of the current position from the level stack, in the style of
  // pathStyle (kJSONPathStylePointer or kJSONPathStyleDotted). `name` (empty
  // for none) is appended unless the innermost level ends with an index;
  // `dropLast` leaves out the innermost level; `quote` puts member names
  // between double quotes.
  std::u16string BuildCurrentPath(std::u16string_view name, bool dropLast, bool quote) const;
  static constexpr bool kKeepLastLevel = false;
  static constexpr bool kDropLastLevel = true;
  static constexpr bool kPlainNames = false;
  static constexpr bool kQuotedNames = true;

  // The stream being parsed, set by entry points that copy input text.
  pANTLR3_INPUT_STREAM input = nullptr;
  // True for in-memory text (positions point into it); false for file input.
  bool fromMemory = true;
  LJSON_ANTLR_ImplBaseCallbacks* memberNameObserver = nullptr;  // not owned
  // The tree-building sink builds nodes only when set.
  bool buildsTree = false;
  int32_t indentWidth = -1;
  uint8_t pathStyle = kJSONPathStylePointer;
  LMemChunkBuffer* output;  // not owned
  std::u16string pendingName;
  bool hasPendingName = false;
  std::vector<LJSONParseLevel> levels;  // outermost first
  LJSONNode* currentNode = nullptr;     // not owned: the container receiving new nodes
  // Where the tree's objects, arrays and values are made; the document node
  // itself comes from the heap, so sinks that build no tree take no block.
  LJSONNodeBlocks nodeBlocks;
  std::unique_ptr<LJSONNodeDoc> rootDocument;
  // Containers open below the document while the tree is built.
  uint32_t treeDepth = 0;

private:
  // Names handed out to the tree, by text, so that a member name repeated
  // through a document (the same fields in every record) is held once. Full
  // at kMaxSharedNames distinct names: a document whose names are all
  // different (an object used as a map) gains nothing from it, and then
  // later new names are simply not entered.
  static constexpr size_t kMaxSharedNames = 4096;
  std::unordered_map<std::u16string_view, LJSONNodeName> sharedNames_;
  // The name last given at each depth and member index (folded into a few
  // slots): records of one kind repeat their names in the same order, so
  // most names are found here by one comparison instead of a hash lookup.
  static constexpr size_t kRecentNames = 256;
  std::array<LJSONNodeName, kRecentNames> recentNames_;
};
