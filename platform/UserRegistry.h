#pragma once
// The per-user key/value store that stands in for the current user's registry
// hive. Keys form a tree addressed by paths with '\' between the names
// ("Software\Tesloom"); each key holds typed values (32-bit numbers, strings,
// expandable strings, bytes). Key and value names are compared without regard
// to case and keep the spelling they were created with.
//
// The whole store is one text file per user, shared by every program of the
// user. A change takes the store's lock (flock on a lock file beside it),
// reads the file afresh, applies the change and writes a new file that is
// renamed over the old one, so concurrent writers never lose each other's
// changes and readers always see a complete file. Reads take no lock; they
// reuse the parsed tree while the file is unchanged.
//
// A store file that cannot be parsed is never overwritten: every operation
// then fails with RegistryStatus::StoreError and the file stays for the user
// to inspect.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryValueType {
  DWord,         // a 32-bit unsigned number
  String,        // text
  ExpandString,  // text that may hold references to environment variables
  Binary,        // raw bytes
};

struct RegistryValue {
  RegistryValueType type = RegistryValueType::String;
  std::uint32_t number = 0;          // DWord
  std::u16string text;               // String and ExpandString
  std::vector<unsigned char> bytes;  // Binary

  static RegistryValue DWord(std::uint32_t number);
  static RegistryValue String(std::u16string_view text);
  static RegistryValue ExpandString(std::u16string_view text);
  static RegistryValue Binary(std::vector<unsigned char> bytes);

  bool IsText() const {
    return type == RegistryValueType::String || type == RegistryValueType::ExpandString;
  }
  // The size a reader has to provide: 4 for a number, the text's UTF-16 code
  // units and a terminating zero for texts, the byte count for bytes.
  std::size_t DataSize() const;

  bool operator==(const RegistryValue& other) const;
};

enum class RegistryStatus {
  Ok,
  NotFound,    // the key or value does not exist (or the index is past the end)
  StoreError,  // the store file could not be read, parsed or written; see ErrorText
};

class UserRegistry {
public:
  // A store kept in `filePath` (UTF-8). The file and its folder are created by
  // the first change; a missing file is an empty store.
  explicit UserRegistry(std::string filePath);
  ~UserRegistry();
  UserRegistry(const UserRegistry&) = delete;
  UserRegistry& operator=(const UserRegistry&) = delete;

  // "$XDG_CONFIG_HOME/tesloom/user-registry.txt" (~/.config when the variable
  // is unset); empty when no home folder is known.
  static std::string DefaultFilePath();

  // The store of the current user that the programs use. It lives at
  // DefaultFilePath() unless UseFileForCurrentUser chose another file.
  static UserRegistry& ForCurrentUser();
  // Points the current user's store at another file (tests keep their stores
  // in temporary folders). Keys opened before keep using the old store.
  static void UseFileForCurrentUser(std::string filePath);

  const std::string& FilePath() const { return path_; }

  // Keys. An empty path names the root; empty names between separators are
  // ignored. CreateKey creates every missing key along the path; DeleteKey
  // removes the key with everything below it (the root cannot be deleted).
  RegistryStatus CreateKey(std::u16string_view path);
  RegistryStatus KeyExists(std::u16string_view path);
  RegistryStatus DeleteKey(std::u16string_view path);
  // The names of the key's sub-keys, in the order of their names ignoring case.
  RegistryStatus ListSubKeys(std::u16string_view path, std::vector<std::u16string>& names);

  // Values of an existing key. WriteValue replaces a value of any type.
  RegistryStatus ReadValue(std::u16string_view path, std::u16string_view name, RegistryValue& out);
  RegistryStatus WriteValue(std::u16string_view path, std::u16string_view name,
                            const RegistryValue& value);
  RegistryStatus DeleteValue(std::u16string_view path, std::u16string_view name);
  // The names of the key's values, in the order in which they were created.
  RegistryStatus ListValues(std::u16string_view path, std::vector<std::u16string>& names);

  // What went wrong in the last operation that answered StoreError.
  std::string ErrorText() const;

  struct Node;

private:
  struct Snapshot;
  // Makes `snapshot_` reflect the file; caller holds mutex_.
  RegistryStatus Refresh();
  // Runs `change` on a fresh copy of the tree under the file lock and writes
  // the result; caller holds mutex_.
  template <class Change>
  RegistryStatus Modify(Change&& change);
  RegistryStatus Fail(std::string text);

  std::string path_;
  mutable std::mutex mutex_;
  std::unique_ptr<Snapshot> snapshot_;
  std::string error_;
};

// An open key of a store: a store and a key path. The key is looked up again on
// every call, so a key that another program deleted reports NotFound.
class RegistryKey {
public:
  // Null when the key does not exist or the store cannot be read.
  static std::unique_ptr<RegistryKey> Open(UserRegistry& store, std::u16string_view path);
  // Creates the key (and the keys above it) when missing; null on failure.
  static std::unique_ptr<RegistryKey> Create(UserRegistry& store, std::u16string_view path);

  std::unique_ptr<RegistryKey> OpenSubKey(std::u16string_view name) const;
  std::unique_ptr<RegistryKey> CreateSubKey(std::u16string_view name) const;
  RegistryStatus DeleteSubKey(std::u16string_view name) const;

  RegistryStatus Query(std::u16string_view name, RegistryValue& out) const;
  RegistryStatus Set(std::u16string_view name, const RegistryValue& value) const;
  RegistryStatus SetDWord(std::u16string_view name, std::uint32_t number) const;
  RegistryStatus SetString(std::u16string_view name, std::u16string_view text) const;
  RegistryStatus SetExpandString(std::u16string_view name, std::u16string_view text) const;
  RegistryStatus SetBinary(std::u16string_view name, std::vector<unsigned char> bytes) const;
  RegistryStatus DeleteValue(std::u16string_view name) const;

  // The name of the sub-key or value at `index` in the order of
  // ListSubKeys / ListValues; NotFound past the end.
  RegistryStatus EnumSubKey(std::size_t index, std::u16string& name) const;
  RegistryStatus EnumValue(std::size_t index, std::u16string& name) const;

  const std::u16string& Path() const { return path_; }
  UserRegistry& Store() const { return *store_; }

private:
  RegistryKey(UserRegistry& store, std::u16string path) : store_(&store), path_(std::move(path)) {}
  std::u16string SubPath(std::u16string_view name) const;

  UserRegistry* store_;
  std::u16string path_;
};

}  // namespace platform
