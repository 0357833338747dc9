#pragma once
// The child list of a JSON node (LJSONNode::children): a vector of node
// pointers in one pointer's room. Size and capacity sit in front of the items,
// so a node without children (every value node) pays 8 bytes for the list and
// allocates nothing. It offers the part of std::vector that the tree's users
// need; its iterators are plain pointers.
//
// The items live on the heap, or in a node block (the tree builder moves the
// finished list of a container there, at its exact size, next to the nodes):
// such a room is given back to its block when the list grows out of it or
// goes.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>

class LJSONNode;
class LJSONNodeBlocks;

class LJSONChildList {
public:
  using value_type = LJSONNode*;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = LJSONNode*&;
  using const_reference = LJSONNode* const&;
  using pointer = LJSONNode**;
  using const_pointer = LJSONNode* const*;
  using iterator = LJSONNode**;
  using const_iterator = LJSONNode* const*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  LJSONChildList() = default;
  LJSONChildList(std::initializer_list<LJSONNode*> items);
  // Copies the pointers (not the nodes).
  LJSONChildList(const LJSONChildList& other);
  LJSONChildList(LJSONChildList&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  ~LJSONChildList() { Free(); }
  LJSONChildList& operator=(const LJSONChildList& other);
  LJSONChildList& operator=(LJSONChildList&& other) noexcept {
    if (this != &other) {
      Free();
      head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
  }
  void swap(LJSONChildList& other) noexcept { std::swap(head_, other.head_); }

  size_t size() const { return head_ ? head_->size : 0; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return head_ ? head_->capacity : 0; }
  LJSONNode** data() { return head_ ? Items(head_) : nullptr; }
  LJSONNode* const* data() const { return head_ ? Items(head_) : nullptr; }

  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  LJSONNode*& operator[](size_t index) { return Items(head_)[index]; }
  LJSONNode* operator[](size_t index) const { return Items(head_)[index]; }
  LJSONNode*& at(size_t index) {
    if (index >= size()) throw std::out_of_range("LJSONChildList::at");
    return Items(head_)[index];
  }
  LJSONNode* at(size_t index) const {
    if (index >= size()) throw std::out_of_range("LJSONChildList::at");
    return Items(head_)[index];
  }
  LJSONNode*& front() { return Items(head_)[0]; }
  LJSONNode* front() const { return Items(head_)[0]; }
  LJSONNode*& back() { return Items(head_)[head_->size - 1]; }
  LJSONNode* back() const { return Items(head_)[head_->size - 1]; }

  void reserve(size_t count);
  void push_back(LJSONNode* node) {
    if (!head_ || head_->size == head_->capacity) Grow(size() + 1);
    Items(head_)[head_->size++] = node;
  }
  void emplace_back(LJSONNode* node) { push_back(node); }
  void pop_back() { --head_->size; }
  // Keeps the room, as std::vector does.
  void clear() {
    if (head_) head_->size = 0;
  }
  iterator insert(const_iterator position, LJSONNode* node);
  template <class InputIt>
  iterator insert(const_iterator position, InputIt first, InputIt last) {
    const auto at = static_cast<size_t>(position - begin());
    for (; first != last; ++first, ++position) position = insert(position, *first);
    return begin() + at;
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  iterator erase(const_iterator first, const_iterator last);
  void resize(size_t count);

  friend bool operator==(const LJSONChildList& a, const LJSONChildList& b);

private:
  friend class LJSONNodeBlocks;
  struct Head {
    uint32_t size;
    uint32_t capacity : 31;
    // Room in a node block (given back there), else on the heap.
    uint32_t inBlock : 1;
  };
  static constexpr size_t kHeadBytes = 8;
  static constexpr size_t kMaxItems = (size_t{1} << 31) - 1;
  static_assert(sizeof(Head) <= kHeadBytes);
  static LJSONNode** Items(Head* head) {
    return reinterpret_cast<LJSONNode**>(reinterpret_cast<char*>(head) + kHeadBytes);
  }
  static LJSONNode* const* Items(const Head* head) {
    return reinterpret_cast<LJSONNode* const*>(reinterpret_cast<const char*>(head) + kHeadBytes);
  }
  static size_t RoomBytes(size_t capacity) { return kHeadBytes + capacity * sizeof(LJSONNode*); }
  // Moves the items to a heap room for at least `needed` items.
  void Grow(size_t needed);
  void Free();
  // Puts the items into `room` (RoomBytes(size()) bytes in a node block).
  void MoveInto(void* room);

  Head* head_ = nullptr;
};
