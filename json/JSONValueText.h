#pragma once
// The text of a JSON value node (LJSONNodeValue::valueText): 8 bytes that
// read like a `const std::u16string`. The characters live in one of three
// places, always preceded by their count and followed by a zero unit
// (c_str), so that the text holds one pointer and nothing else:
//  - a constant text (the empty text and the literals "true", "false" and
//    "null", which every node of that value shares);
//  - the node's own room in a node block (the tree builder puts a parsed
//    value's characters right behind its node, so a big tree needs no heap
//    string per value and frees its texts with its blocks);
//  - a heap copy owned by this text (every assigned text, copies), whose
//    room is reused by later assignments that fit it.
// Copying or moving never hands a text in a block to another holder: the copy
// gets characters of its own, so a text taken out of a node stays valid after
// the node and its block are gone.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/JSONNodeName.h"

class LJSONValueText {
public:
  static constexpr size_t npos = std::u16string_view::npos;

  LJSONValueText() = default;
  LJSONValueText(const LJSONValueText& other) { Assign(other.view()); }
  // Steals a heap text; a text in a block is copied.
  LJSONValueText(LJSONValueText&& other);
  explicit LJSONValueText(std::u16string_view text) { Assign(text); }
  ~LJSONValueText() { Drop(); }

  LJSONValueText& operator=(const LJSONValueText& other);
  LJSONValueText& operator=(LJSONValueText&& other);
  LJSONValueText& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }
  LJSONValueText& operator=(const std::u16string& text) {
    return *this = std::u16string_view(text);
  }
  LJSONValueText& operator=(const char16_t* text) {
    return *this = text ? std::u16string_view(text) : std::u16string_view();
  }
  LJSONValueText& operator=(const LJSONNodeName& text) { return *this = text.str(); }

  // Units in front of the characters that hold their count.
  static constexpr size_t kCountUnits = 2;
  // Points at `size` characters followed by a zero unit inside a node's room
  // in a node block, which outlives this text (LJSONNodeBlocks::MakeValue),
  // and writes their count into the kCountUnits units in front of them. The
  // characters start at a multiple of four bytes.
  void SetBlockText(char16_t* units, size_t size);

  std::u16string_view view() const { return {data(), size()}; }
  operator std::u16string_view() const { return view(); }
  std::u16string str() const { return std::u16string(data(), size()); }
  operator std::u16string() const { return str(); }

  bool empty() const { return size() == 0; }
  size_t size() const {
    uint32_t count = 0;
    std::memcpy(&count, data() - kCountUnits, sizeof count);
    return count;
  }
  size_t length() const { return size(); }
  const char16_t* data() const { return reinterpret_cast<const char16_t*>(bits_ & ~kStorageBits); }
  const char16_t* c_str() const { return data(); }
  const char16_t* begin() const { return data(); }
  const char16_t* end() const { return data() + size(); }
  char16_t operator[](size_t index) const { return data()[index]; }
  char16_t front() const { return data()[0]; }
  char16_t back() const { return data()[size() - 1]; }
  size_t find(char16_t c, size_t from = 0) const { return view().find(c, from); }
  size_t find(std::u16string_view text, size_t from = 0) const { return view().find(text, from); }
  std::u16string substr(size_t position = 0, size_t count = npos) const {
    return std::u16string(view().substr(position, count));
  }
  int compare(std::u16string_view text) const { return view().compare(text); }
  // True for the texts that are held as shared constants.
  static bool IsConstant(std::u16string_view text);
  // True when the characters live in a node block (for tests).
  bool InBlock() const { return storage() == Storage::Block; }

  friend bool operator==(const LJSONValueText& a, std::u16string_view b) { return a.view() == b; }
  friend bool operator==(const LJSONValueText& a, const LJSONValueText& b) {
    return a.view() == b.view();
  }
  friend std::u16string operator+(const LJSONValueText& a, std::u16string_view b) {
    std::u16string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a.view());
    joined.append(b);
    return joined;
  }
  friend std::u16string operator+(std::u16string_view a, const LJSONValueText& b) {
    std::u16string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a);
    joined.append(b.view());
    return joined;
  }
  friend std::u16string operator+(const std::u16string& a, const LJSONValueText& b) {
    return std::u16string_view(a) + b;
  }
  friend std::u16string operator+(const char16_t* a, const LJSONValueText& b) {
    return std::u16string_view(a) + b;
  }

private:
  // Where the characters live, kept in the low bits of their address (which
  // is a multiple of four in every storage).
  enum class Storage : uintptr_t { Constant = 0, Heap = 1, Block = 2 };
  static constexpr uintptr_t kStorageBits = 3;
  // A constant text with its count in front.
  struct alignas(4) Constant {
    uint32_t count;
    char16_t units[6];
  };
  static const Constant kEmpty;
  // The shared constant with these characters, else null.
  static const char16_t* ConstantUnits(std::u16string_view text);
  static uintptr_t Bits(const char16_t* units, Storage storage) {
    return reinterpret_cast<uintptr_t>(units) | static_cast<uintptr_t>(storage);
  }
  Storage storage() const { return static_cast<Storage>(bits_ & kStorageBits); }
  void Assign(std::u16string_view text);
  void Drop();
  // Takes over the characters of `other`, which is left empty.
  void Steal(LJSONValueText& other);
  uint32_t HeapCapacity() const;

  uintptr_t bits_ = Bits(kEmpty.units, Storage::Constant);
};
