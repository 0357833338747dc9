#pragma once
// JSON Patch (RFC 6902) on node trees, and the tree operations it is made of:
// lookup by JSON Pointer (RFC 6901), linking a node in at a pointer, replacing
// and removing nodes.
//
// Pointer texts given to these functions hold plain characters; names in the
// tree keep their JSON escapes and are compared after decoding, so "/A" finds
// a member written "\u0041". ApplyJSONPatch decodes the "path" and "from"
// strings of the operation first. Every failure leaves the tree as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/JSONParseLevel.h"  // the pointer token decoder and index rule

class LJSONNode;

// Operation codes written by ApplyJSONPatch.
enum : int {
  kJSONPatchAdd = 0,
  kJSONPatchRemove = 1,
  kJSONPatchReplace = 2,
  kJSONPatchCopy = 3,
  kJSONPatchMove = 4,
  kJSONPatchTest = 5,
  kJSONPatchNone = 6,  // missing or unknown "op"
};

// Applies one operation object to the tree at `root` (which may be replaced,
// or cleared when the root is removed). `code` tells which operation it was;
// on failure the message says why and the tree is unchanged.
bool ApplyJSONPatch(const LJSONNode* operation, LJSONNode*& root, int& code,
                    std::u16string& message);

// The node a pointer addresses, or null. Starts below documents that hold
// exactly one child; a leading "#" token restarts at the top of the tree;
// tokens that are array indexes (ParseJSONPointerArrayIndex) address array
// items, and object members by name; a token with a bad "~" escape addresses
// nothing. A null pointer gives null; "" gives the node.
LJSONNode* FindJSONNodeByPointer(LJSONNode* node, const char16_t* pointer);
LJSONNode* FindJSONNodeByPointer(LJSONNode* node, std::u16string_view pointer);

// Links the detached `node` in at `path`: the empty path replaces the root
// value; an existing member is replaced; "-" or an index up to the item count
// inserts into an array. On success the tree owns `node`; on failure the
// caller still does.
bool AddJSONNodeAtPointer(LJSONNode*& root, std::u16string_view path, LJSONNode* node,
                          std::u16string& message);
// Puts `newNode` (detached) where `oldNode` is, with its name, and deletes
// `oldNode`; `root` follows when `oldNode` was the root.
bool ReplaceJSONNode(LJSONNode*& root, LJSONNode* oldNode, LJSONNode* newNode,
                     std::u16string& message);
// Unlinks `node` from its parent, clears `root` when it was the root, and
// deletes it.
void RemoveJSONNode(LJSONNode* node, LJSONNode*& root);

// Empty, or starting with "/".
bool IsJSONPointerText(std::u16string_view text);

// What a patched tree may be written as: true when `root` holds no value (none,
// or a document node without children), so that a patch removed it all.
bool JSONTreeHoldsNoValue(const LJSONNode* root);
// True when objects and arrays nest deeper in `root` than the JSON reader
// accepts: a document written like that could not be read back.
bool JSONTreeNestsTooDeep(const LJSONNode* root);
