#pragma once
// The member name of a JSON node: an unchangeable text that nodes share. The
// scalar items of an array all carry the array's name, and the tree builder
// hands the members of one document that have the same name one text, so a
// name costs its length once however many nodes carry it (a node holds one
// pointer). It reads like a `const std::u16string`; assigning a text gives
// the node a text of its own and leaves the other holders as they were.
//
// Copies share the text; the count of holders is atomic, so trees that share
// names (a deep copy shares them) may live in different threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class LJSONNodeName {
public:
  LJSONNodeName() = default;
  explicit LJSONNodeName(std::u16string text) { Adopt(std::move(text)); }
  explicit LJSONNodeName(std::u16string_view text) { Adopt(std::u16string(text)); }
  explicit LJSONNodeName(const char16_t* text) {
    if (text) Adopt(std::u16string(text));
  }
  LJSONNodeName(const LJSONNodeName& other) noexcept : shared_(other.shared_) { Retain(); }
  LJSONNodeName(LJSONNodeName&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  ~LJSONNodeName() { Drop(); }

  LJSONNodeName& operator=(const LJSONNodeName& other) noexcept {
    if (shared_ != other.shared_) {
      Drop();
      shared_ = other.shared_;
      Retain();
    }
    return *this;
  }
  LJSONNodeName& operator=(LJSONNodeName&& other) noexcept {
    if (this != &other) {
      Drop();
      shared_ = std::exchange(other.shared_, nullptr);
    }
    return *this;
  }
  LJSONNodeName& operator=(std::u16string text) {
    Drop();
    Adopt(std::move(text));
    return *this;
  }
  LJSONNodeName& operator=(std::u16string_view text) { return *this = std::u16string(text); }
  LJSONNodeName& operator=(const char16_t* text) {
    return *this = text ? std::u16string(text) : std::u16string();
  }

  const std::u16string& str() const { return shared_ ? shared_->text : EmptyText(); }
  operator const std::u16string&() const { return str(); }
  operator std::u16string_view() const { return str(); }

  bool empty() const { return shared_ == nullptr; }
  size_t size() const { return str().size(); }
  size_t length() const { return str().size(); }
  const char16_t* c_str() const { return str().c_str(); }
  const char16_t* data() const { return str().data(); }
  char16_t operator[](size_t index) const { return str()[index]; }
  std::u16string::const_iterator begin() const { return str().begin(); }
  std::u16string::const_iterator end() const { return str().end(); }
  template <typename... Args>
  size_t find(Args&&... args) const {
    return str().find(std::forward<Args>(args)...);
  }
  std::u16string substr(size_t position = 0, size_t count = std::u16string::npos) const {
    return str().substr(position, count);
  }
  void clear() { Drop(); }
  // True when both hold the very same text (not only equal characters).
  bool SharesTextWith(const LJSONNodeName& other) const { return shared_ == other.shared_; }

  friend bool operator==(const LJSONNodeName& a, const LJSONNodeName& b) {
    return a.shared_ == b.shared_ || a.str() == b.str();
  }
  friend bool operator==(const LJSONNodeName& a, std::u16string_view b) { return a.str() == b; }
  friend std::u16string operator+(const LJSONNodeName& a, std::u16string_view b) {
    std::u16string joined;
    joined.reserve(a.size() + b.size());
    joined += a.str();
    joined += b;
    return joined;
  }
  friend std::u16string operator+(std::u16string_view a, const LJSONNodeName& b) {
    std::u16string joined;
    joined.reserve(a.size() + b.size());
    joined += a;
    joined += b.str();
    return joined;
  }

private:
  struct Shared {
    std::atomic<uint32_t> holders{1};
    std::u16string text;
  };
  static const std::u16string& EmptyText() {
    static const std::u16string empty;
    return empty;
  }
  // An empty text is held as no text at all, so unnamed nodes allocate nothing.
  void Adopt(std::u16string text) {
    shared_ = text.empty() ? nullptr : new Shared{{1}, std::move(text)};
  }
  void Retain() const {
    if (shared_) shared_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void Drop() {
    if (shared_ && shared_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
    shared_ = nullptr;
  }

  Shared* shared_ = nullptr;
};
