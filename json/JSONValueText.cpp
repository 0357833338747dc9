#include "json/JSONValueText.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "json/JSONNodeBlocks.h"

const LJSONValueText::Constant LJSONValueText::kEmpty = {0, u""};

namespace {

constexpr size_t kCountUnits = LJSONValueText::kCountUnits;

}  // namespace

// The literals every node of that value shares instead of a copy, with their
// counts in front like every other text. Asked for every value of a parsed
// tree: the length decides first.
const char16_t* LJSONValueText::ConstantUnits(std::u16string_view text) {
  static constexpr Constant kTrue = {4, u"true"}, kFalse = {5, u"false"}, kNull = {4, u"null"};
  switch (text.size()) {
    case 0:
      return kEmpty.units;
    case 4:
      if (text == std::u16string_view(kTrue.units, 4)) return kTrue.units;
      if (text == std::u16string_view(kNull.units, 4)) return kNull.units;
      return nullptr;
    case 5:
      return text == std::u16string_view(kFalse.units, 5) ? kFalse.units : nullptr;
    default:
      return nullptr;
  }
}

bool LJSONValueText::IsConstant(std::u16string_view text) {
  return ConstantUnits(text) != nullptr;
}

void LJSONValueText::Steal(LJSONValueText& other) {
  bits_ = other.bits_;
  other.bits_ = Bits(kEmpty.units, Storage::Constant);
}

LJSONValueText::LJSONValueText(LJSONValueText&& other) {
  if (other.storage() == Storage::Heap) {
    Steal(other);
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
  if (other.storage() != Storage::Heap) return *this = other.view();
  Drop();
  Steal(other);
  return *this;
}

// A heap text keeps its capacity in the two units before its count, so that
// a node whose text is set over and over (the streaming validator reuses one
// node for every scalar) allocates only when a text outgrows it.
constexpr size_t kCapacityUnits = 2;

uint32_t LJSONValueText::HeapCapacity() const {
  uint32_t capacity = 0;
  std::memcpy(&capacity, data() - kCountUnits - kCapacityUnits, sizeof capacity);
  return capacity;
}

namespace {

void WriteCount(char16_t* units, size_t count) {
  const auto value = static_cast<uint32_t>(count);
  std::memcpy(units - kCountUnits, &value, sizeof value);
}

}  // namespace

void LJSONValueText::Assign(std::u16string_view text) {
  if (storage() == Storage::Heap && text.size() <= HeapCapacity()) {
    // memmove: `text` may view these very characters.
    auto* units = const_cast<char16_t*>(data());
    std::memmove(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = 0;
    WriteCount(units, text.size());
    return;
  }
  if (const char16_t* constant = ConstantUnits(text)) {
    Drop();
    bits_ = Bits(constant, Storage::Constant);
    return;
  }
  constexpr size_t kHeadUnits = kCapacityUnits + kCountUnits;
  if (text.size() >= std::numeric_limits<uint32_t>::max() - kHeadUnits - 1)
    throw std::length_error("JSON value text too long");
  // The new characters are made before the old ones go: `text` may view them.
  // The room of new[] is aligned far beyond the four bytes the storage bits
  // need.
  const auto capacity = static_cast<uint32_t>(text.size());
  auto* room = new char16_t[kHeadUnits + text.size() + 1];
  std::memcpy(room, &capacity, sizeof capacity);
  char16_t* units = room + kHeadUnits;
  std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
  units[text.size()] = 0;
  WriteCount(units, text.size());
  Drop();
  bits_ = Bits(units, Storage::Heap);
}

void LJSONValueText::SetBlockText(char16_t* units, size_t size) {
  Drop();
  WriteCount(units, size);
  bits_ = Bits(units, Storage::Block);
}

void LJSONValueText::Drop() {
  if (storage() == Storage::Heap) {
    delete[](data() - kCountUnits - kCapacityUnits);
  } else if (storage() == Storage::Block) {
    LJSONNodeBlocks::ReleaseText(data() - kCountUnits, kCountUnits + size() + 1);
  }
  bits_ = Bits(kEmpty.units, Storage::Constant);
}
