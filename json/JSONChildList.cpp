/*
 * Keeps node pointers in one room, a small head followed by the items, and replaces that room when
 * its size or place must change. Grow and MoveInto both fill the new room from the old one before
 * Free gives the old one back, to the heap or to its node block. The nodes themselves are neither
 * copied nor deleted.
 */
#include "json/JSONChildList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "json/JSONNodeBlocks.h"

LJSONChildList::LJSONChildList(std::initializer_list<LJSONNode*> items) {
  reserve(items.size());
  for (LJSONNode* node : items) push_back(node);
}

LJSONChildList::LJSONChildList(const LJSONChildList& other) {
  reserve(other.size());
  for (LJSONNode* node : other) push_back(node);
}

LJSONChildList& LJSONChildList::operator=(const LJSONChildList& other) {
  if (this == &other) return *this;
  clear();
  reserve(other.size());
  for (LJSONNode* node : other) push_back(node);
  return *this;
}

void LJSONChildList::reserve(size_t count) {
  if (count > capacity()) Grow(count);
}

void LJSONChildList::Grow(size_t needed) {
  if (needed > kMaxItems) throw std::length_error("LJSONChildList too long");
  // Doubles the room, with 4 as the minimum: from capacity 4, needing 5 gives 8 and needing 20
  // gives 20. The upper limit keeps the capacity within its 31 bits.
  size_t room = std::max<size_t>(4, capacity() * 2);
  room = std::max(room, needed);
  room = std::min(room, kMaxItems);
  auto* head = static_cast<Head*>(::operator new(RoomBytes(room)));
  head->size = static_cast<uint32_t>(size());
  head->capacity = static_cast<uint32_t>(room);
  head->inBlock = 0;
  if (head_) std::memcpy(Items(head), Items(head_), size() * sizeof(LJSONNode*));
  Free();
  head_ = head;
}

void LJSONChildList::Free() {
  if (!head_) return;
  if (head_->inBlock) {
    LJSONNodeBlocks::Release(head_, RoomBytes(head_->capacity));
  } else {
    ::operator delete(head_);
  }
  head_ = nullptr;
}

void LJSONChildList::MoveInto(void* room) {
  auto* head = static_cast<Head*>(room);
  head->size = static_cast<uint32_t>(size());
  // Must match the room exactly, since Free computes the bytes to release from it. With no spare
  // slot, the next push_back moves the list to the heap.
  head->capacity = static_cast<uint32_t>(size());
  head->inBlock = 1;
  if (head_) std::memcpy(Items(head), Items(head_), size() * sizeof(LJSONNode*));
  Free();
  head_ = head;
}

LJSONChildList::iterator LJSONChildList::insert(const_iterator position, LJSONNode* node) {
  // Kept as an index because Grow frees the room that position points into.
  const auto at = static_cast<size_t>(position - begin());
  if (!head_ || head_->size == head_->capacity) Grow(size() + 1);
  LJSONNode** items = Items(head_);
  std::memmove(items + at + 1, items + at, (head_->size - at) * sizeof(LJSONNode*));
  items[at] = node;
  ++head_->size;
  return items + at;
}

LJSONChildList::iterator LJSONChildList::erase(const_iterator first, const_iterator last) {
  const auto from = static_cast<size_t>(first - begin());
  const auto count = static_cast<size_t>(last - first);
  // Also covers a list without a room, where head_ is null.
  if (count == 0) return begin() + from;
  LJSONNode** items = Items(head_);
  std::memmove(items + from, items + from + count,
               (head_->size - from - count) * sizeof(LJSONNode*));
  head_->size -= static_cast<uint32_t>(count);
  return items + from;
}

void LJSONChildList::resize(size_t count) {
  if (count > capacity()) Grow(count);
  if (!head_) return;
  // Slots past the old size may still hold pointers from before a shrink, so they are set to null.
  for (size_t i = head_->size; i < count; ++i) Items(head_)[i] = nullptr;
  head_->size = static_cast<uint32_t>(count);
}

bool operator==(const LJSONChildList& a, const LJSONChildList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
