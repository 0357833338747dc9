#pragma once
// The text of a JSON value node (LJSONNodeValue::valueText): 16 bytes that
// read like a `const std::u16string`. The characters live in one of three
// places:
//  - a constant text (the empty text and the literals "true", "false" and
//    "null", which every node of that value shares);
//  - the node's own room in a node block (the tree builder puts a parsed
//    value's characters right behind its node, so a big tree needs no heap
//    string per value and frees its texts with its blocks);
//  - a heap copy owned by this text (every assigned text, copies), whose
//    room is reused by later assignments that fit it.
// Copying or moving never hands a text in a block to another holder: the copy
// gets characters of its own, so a text taken out of a node stays valid after
// the node and its block are gone. The characters are always followed by a
// zero unit (c_str).

#include <cstddef>
#include <cstdint>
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

  // Points at `units` characters followed by a zero unit inside a node's room
  // in a node block, which outlives this text (LJSONNodeBlocks::MakeValue).
  void SetBlockText(const char16_t* units, size_t size);

  std::u16string_view view() const { return {data_, size_}; }
  operator std::u16string_view() const { return view(); }
  std::u16string str() const { return std::u16string(data_, size_); }
  operator std::u16string() const { return str(); }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  size_t length() const { return size_; }
  const char16_t* data() const { return data_; }
  const char16_t* c_str() const { return data_; }
  const char16_t* begin() const { return data_; }
  const char16_t* end() const { return data_ + size_; }
  char16_t operator[](size_t index) const { return data_[index]; }
  char16_t front() const { return data_[0]; }
  char16_t back() const { return data_[size_ - 1]; }
  size_t find(char16_t c, size_t from = 0) const { return view().find(c, from); }
  size_t find(std::u16string_view text, size_t from = 0) const { return view().find(text, from); }
  std::u16string substr(size_t position = 0, size_t count = npos) const {
    return std::u16string(view().substr(position, count));
  }
  int compare(std::u16string_view text) const { return view().compare(text); }
  // True for the texts that are held as shared constants.
  static bool IsConstant(std::u16string_view text);
  // True when the characters live in a node block (for tests).
  bool InBlock() const { return storage_ == Storage::Block; }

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
  enum class Storage : uint8_t { Constant, Heap, Block };
  void Assign(std::u16string_view text);
  void Drop();
  uint32_t HeapCapacity() const;

  const char16_t* data_ = u"";
  uint32_t size_ = 0;
  Storage storage_ = Storage::Constant;
};
