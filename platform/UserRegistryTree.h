#pragma once
// The in-memory tree of a user registry store and its text form. Internal to
// the store (platform/UserRegistry.cpp); exposed only for its tests.
//
// Text form: a header line, then for every key that exists (in tree order) a
// line "[" path "]" with '\' between the names, followed by one line per value:
// type, tab, name, tab, data. Types are "dword" (decimal), "sz" and
// "expand_sz" (text) and "binary" (hexadecimal digits, two per byte). Names
// and texts are kept as UTF-16 code units: printable ASCII characters other
// than '%' stand for themselves, every other code unit is '%' and four
// hexadecimal digits, so any text (also lone surrogates and zeros) survives.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/UserRegistry.h"

namespace platform {

// The form of a name used for comparisons: every code unit in upper case.
std::u16string FoldRegistryName(std::u16string_view name);

// Splits "a\b\\c" into {"a", "b", "c"}.
std::vector<std::u16string> SplitRegistryPath(std::u16string_view path);

struct UserRegistry::Node {
  struct NamedValue {
    std::u16string name;
    std::u16string folded;
    RegistryValue value;
  };

  std::u16string name;
  std::u16string folded;
  std::vector<NamedValue> values;               // in order of creation
  std::vector<std::unique_ptr<Node>> children;  // ordered by folded name

  Node* FindChild(std::u16string_view foldedName) const;
  // The child of that name, created when missing.
  Node& ChildForName(std::u16string_view name);
  bool RemoveChild(std::u16string_view foldedName);

  // Null when a key of the path is missing.
  Node* Find(const std::vector<std::u16string>& names);

  NamedValue* FindValue(std::u16string_view foldedName);
  void SetValue(std::u16string_view name, const RegistryValue& value);
  bool RemoveValue(std::u16string_view foldedName);
};

std::string SerializeRegistryTree(const UserRegistry::Node& root);
// False with a message naming the line when the text is not a store file.
bool ParseRegistryTree(std::string_view text, UserRegistry::Node& root, std::string& error);

}  // namespace platform
