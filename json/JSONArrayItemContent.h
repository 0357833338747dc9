#pragma once
// The content digest of one array item, for "uniqueItems" checks that cannot
// keep the items as trees: the values collected while the item was parsed are
// turned into the canonical text of JSONValueEquality.h and reduced to a
// SHA-256 digest. Two items have equal digests exactly when they are equal
// JSON values (arrays in order, object members in any order, numbers by value,
// strings by decoded characters), the same equality as LJSONNode::IsEqualTo.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONInterfaceImpl.h"

class LJSONSchemaArrayItemsContentEntry {
public:
  LJSONSchemaArrayItemsContentEntry();
  // A copy keeps the digest and a clone of the content text, with no values.
  LJSONSchemaArrayItemsContentEntry(const LJSONSchemaArrayItemsContentEntry& other);
  LJSONSchemaArrayItemsContentEntry& operator=(const LJSONSchemaArrayItemsContentEntry&) = delete;
  virtual ~LJSONSchemaArrayItemsContentEntry() = default;

  // Builds the canonical text of `values` into `contentText` and its digest
  // into `digest`; on success empties both `values` and `contentText`. Does
  // nothing when `values` is empty.
  //
  // The keys are instance paths (JSON Pointers, member tokens with or without
  // enclosing double quotes, names JSON-escaped); the item's own path is the
  // smallest key (the item's own entry), and every value is taken relative to
  // it, so items at different indexes compare by content alone.
  void ComputeContentHash();

  std::map<std::u16string, LJSONInstanceValueInfo> values;
  std::unique_ptr<LMemChunkBuffer> contentText;
  std::vector<uint8_t> digest;  // 32 bytes once computed
};

// SHA-256 of `length` bytes into `digest` (resized to 32); false, with
// `digest` untouched, when the digest cannot be computed.
bool ComputeSHA256(const void* data, size_t length, std::vector<uint8_t>& digest);
