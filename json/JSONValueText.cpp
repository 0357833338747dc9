#include "json/JSONValueText.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "json/JSONNodeBlocks.h"

namespace {

// The literals every node of that value shares instead of a copy.
// Asked for every value of a parsed tree: the length decides first.
const char16_t* ConstantText(std::u16string_view text) {
  constexpr std::u16string_view kTrue = u"true", kFalse = u"false", kNull = u"null";
  switch (text.size()) {
    case 0:
      return u"";
    case 4:
      if (text == kTrue) return kTrue.data();
      if (text == kNull) return kNull.data();
      return nullptr;
    case 5:
      return text == kFalse ? kFalse.data() : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

bool LJSONValueText::IsConstant(std::u16string_view text) {
  return ConstantText(text) != nullptr;
}

LJSONValueText::LJSONValueText(LJSONValueText&& other) {
  if (other.storage_ == Storage::Heap) {
    data_ = other.data_;
    size_ = other.size_;
    storage_ = Storage::Heap;
    other.data_ = u"";
    other.size_ = 0;
    other.storage_ = Storage::Constant;
  } else {
    Assign(other.view());
  }
}

LJSONValueText& LJSONValueText::operator=(const LJSONValueText& other) {
  if (this != &other) Assign(other.view());
  return *this;
}

LJSONValueText& LJSONValueText::operator=(LJSONValueText&& other) {
  if (this == &other) return *this;
  if (other.storage_ != Storage::Heap) return *this = other.view();
  Drop();
  data_ = other.data_;
  size_ = other.size_;
  storage_ = Storage::Heap;
  other.data_ = u"";
  other.size_ = 0;
  other.storage_ = Storage::Constant;
  return *this;
}

// A heap text keeps its capacity in the two units before its characters, so
// that a node whose text is set over and over (the streaming validator reuses
// one node for every scalar) allocates only when a text outgrows it.
constexpr size_t kCapacityUnits = 2;

uint32_t LJSONValueText::HeapCapacity() const {
  uint32_t capacity = 0;
  std::memcpy(&capacity, data_ - kCapacityUnits, sizeof capacity);
  return capacity;
}

void LJSONValueText::Assign(std::u16string_view text) {
  if (storage_ == Storage::Heap && text.size() <= HeapCapacity()) {
    // memmove: `text` may view these very characters.
    auto* units = const_cast<char16_t*>(data_);
    std::memmove(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = 0;
    size_ = static_cast<uint32_t>(text.size());
    return;
  }
  if (const char16_t* constant = ConstantText(text)) {
    Drop();
    data_ = constant;
    size_ = static_cast<uint32_t>(text.size());
    return;
  }
  if (text.size() >= std::numeric_limits<uint32_t>::max() - kCapacityUnits - 1)
    throw std::length_error("JSON value text too long");
  // The new characters are made before the old ones go: `text` may view them.
  const auto capacity = static_cast<uint32_t>(text.size());
  auto* room = new char16_t[kCapacityUnits + text.size() + 1];
  std::memcpy(room, &capacity, sizeof capacity);
  char16_t* units = room + kCapacityUnits;
  std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
  units[text.size()] = 0;
  Drop();
  data_ = units;
  size_ = capacity;
  storage_ = Storage::Heap;
}

void LJSONValueText::SetBlockText(const char16_t* units, size_t size) {
  Drop();
  data_ = units;
  size_ = static_cast<uint32_t>(size);
  storage_ = Storage::Block;
}

void LJSONValueText::Drop() {
  if (storage_ == Storage::Heap) {
    delete[](data_ - kCapacityUnits);
  } else if (storage_ == Storage::Block) {
    LJSONNodeBlocks::ReleaseText(data_, size_ + 1);
  }
  data_ = u"";
  size_ = 0;
  storage_ = Storage::Constant;
}
