/*
 * Keeps a tree of keys and typed values in one text file and a parsed snapshot of it in memory.
 * Reads hold the store's mutex, let Refresh parse the file again if its stamp differs, and answer
 * from the snapshot. Changes go through Modify, which also holds a file lock against other
 * processes, edits the snapshot's tree and replaces the file. Refresh, Modify and Fail expect the
 * mutex to be held already, as it is not recursive. A RegistryKey holds a store pointer and a path
 * and forwards to the store, which must outlive it.
 */
#include "platform/UserRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ReplacementFile.h"
#include "platform/UserFolders.h"
#include "platform/UserRegistryTree.h"

namespace platform {

// ---------------------------------------------------------------------------
// RegistryValue

RegistryValue RegistryValue::DWord(std::uint32_t number) {
  RegistryValue v;
  v.type = RegistryValueType::DWord;
  v.number = number;
  return v;
}

RegistryValue RegistryValue::String(std::u16string_view text) {
  RegistryValue v;
  v.type = RegistryValueType::String;
  v.text = std::u16string(text);
  return v;
}

RegistryValue RegistryValue::ExpandString(std::u16string_view text) {
  // The two text types share the same member, so just the type differs.
  RegistryValue v = String(text);
  v.type = RegistryValueType::ExpandString;
  return v;
}

RegistryValue RegistryValue::Binary(std::vector<unsigned char> bytes) {
  RegistryValue v;
  v.type = RegistryValueType::Binary;
  v.bytes = std::move(bytes);
  return v;
}

std::size_t RegistryValue::DataSize() const {
  switch (type) {
    case RegistryValueType::DWord:
      return 4;
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
      // Counts the terminating zero at two bytes per UTF-16 unit: "abc" needs (3 + 1) * 2 = 8
      // bytes, an empty text 2.
      return (text.size() + 1) * 2;
    case RegistryValueType::Binary:
      return bytes.size();
  }
  return 0;
}

// Compares just the member that the type selects. A String and an ExpandString with the same text
// are different values.
bool RegistryValue::operator==(const RegistryValue& other) const {
  if (type != other.type) return false;
  switch (type) {
    case RegistryValueType::DWord:
      return number == other.number;
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
      return text == other.text;
    case RegistryValueType::Binary:
      return bytes == other.bytes;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Store file access

namespace {

// Identity of one version of the store file. Every change writes a new file
// and renames it over the old one, so a changed file has a new inode.
struct FileStamp {
  // False stands for a missing file, so a default stamp never equals one made by StampOf.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};

  // An inode number can be used again once the old file is gone, so the size and both times are
  // compared as well.
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileStamp StampOf(const struct stat& info) {
  FileStamp s;
  s.exists = true;
  s.device = info.st_dev;
  s.inode = info.st_ino;
  s.size = info.st_size;
  s.modified = info.st_mtim;
  s.changed = info.st_ctim;
  return s;
}

// The error code is a parameter because a caller may have to close a descriptor first, which can
// change errno.
std::string ErrnoText(const std::string& what, const std::string& path, int code) {
  return what + " " + path + ": " + std::strerror(code);
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates every missing folder of `folder`, private to the user.
bool MakeFolders(const std::string& folder, int& error) {
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading '/': "/a/b" yields "/a", then "/a/b". On the last
    // round pos is npos, so substr takes the whole text and the loop ends.
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    // EEXIST is no failure: the folder may have been there before, or another process may have
    // just created it.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = errno;
      return false;
    }
  }
  struct stat info;
  // mkdir also reports EEXIST for a plain file, so the final path is checked to be a folder.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = ENOTDIR;
    return false;
  }
  return true;
}

// An exclusive flock on "<store>.lock", held for the lifetime of the object.
// The lock file itself is never removed: removing it would let two writers
// lock different files.
class StoreLock {
public:
  // Waits until the lock is free. The lock is on a separate file because the store file is
  // replaced by rename: a lock on the old file would not keep out a writer that opens the new one.
  explicit StoreLock(const std::string& storePath) {
    const std::string lockPath = storePath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      // A signal interrupted the wait; try again.
      if (errno == EINTR) continue;
      error_ = errno;
      ::close(fd_);
      // Makes Held() false and keeps the destructor from closing the descriptor a second time.
      fd_ = -1;
      return;
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  int Error() const { return error_; }

private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace

struct UserRegistry::Snapshot {
  // Kept for a damaged file too, so that the file is not parsed again until it changes.
  FileStamp stamp;
  bool valid = false;  // the file parsed; otherwise `root` is empty and unusable
  std::string parseError;
  Node root;
};

UserRegistry::UserRegistry(std::string filePath) : path_(std::move(filePath)) {}
UserRegistry::~UserRegistry() = default;

std::string UserRegistry::DefaultFilePath() {
  const std::string config = GetConfigHomeFolder();
  if (config.empty()) return {};
  return config + (config.back() == '/' ? "" : "/") + "tesloom/user-registry.txt";
}

namespace {
std::mutex& CurrentUserMutex() {
  // A local static is created on first use, so the mutex is ready even when another static
  // initializer asks for the store.
  static std::mutex mutex;
  return mutex;
}
std::unique_ptr<UserRegistry>& CurrentUserStore() {
  static std::unique_ptr<UserRegistry> store;
  return store;
}
}  // namespace

// The reference outlives the lock taken here; it stays usable because UseFileForCurrentUser
// retires a store instead of destroying it.
UserRegistry& UserRegistry::ForCurrentUser() {
  std::lock_guard<std::mutex> lock(CurrentUserMutex());
  auto& store = CurrentUserStore();
  if (!store) store = std::make_unique<UserRegistry>(DefaultFilePath());
  return *store;
}

void UserRegistry::UseFileForCurrentUser(std::string filePath) {
  std::lock_guard<std::mutex> lock(CurrentUserMutex());
  // The previous store is kept alive: keys opened on it may still refer to it.
  static std::vector<std::unique_ptr<UserRegistry>> retired;
  auto& store = CurrentUserStore();
  // The retired list is guarded by the same mutex as the current store.
  if (store) retired.push_back(std::move(store));
  store = std::make_unique<UserRegistry>(std::move(filePath));
}

std::string UserRegistry::ErrorText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

// Records the text and hands back StoreError, so that callers can fail in one statement. The
// caller holds mutex_, which guards error_.
RegistryStatus UserRegistry::Fail(std::string text) {
  error_ = std::move(text);
  return RegistryStatus::StoreError;
}

// On Ok, snapshot_ is set and valid, and callers use its root without further checks. A missing
// file counts as an empty store, while other open errors are failures.
RegistryStatus UserRegistry::Refresh() {
  if (path_.empty()) return Fail("no folder for the user registry is known");
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return Fail(ErrnoText("cannot open", path_, errno));
    // A snapshot that already stands for a missing file is reused; one of a file since removed is
    // replaced by an empty tree.
    if (!snapshot_ || snapshot_->stamp.exists) {
      snapshot_ = std::make_unique<Snapshot>();
      snapshot_->valid = true;  // no file yet: an empty store
    }
    return RegistryStatus::Ok;
  }
  struct stat info;
  // fstat asks about the open descriptor, not the path, so the stamp belongs to the file that is
  // read below even if a writer renames a new one into place meanwhile.
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return Fail(ErrnoText("cannot read", path_, code));
  }
  const FileStamp stamp = StampOf(info);
  if (snapshot_ && snapshot_->stamp == stamp) {
    ::close(fd);
    // The failure text is built again for a damaged file, because error_ may hold the message of
    // another operation by now.
    return snapshot_->valid
               ? RegistryStatus::Ok
               : Fail("the user registry " + path_ + " is damaged (" + snapshot_->parseError + ")");
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return Fail(ErrnoText("cannot read", path_, code));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The new snapshot is built aside, so the read errors above leave the previous one in place.
  auto fresh = std::make_unique<Snapshot>();
  fresh->stamp = stamp;
  fresh->valid = ParseRegistryTree(text, fresh->root, fresh->parseError);
  snapshot_ = std::move(fresh);
  if (!snapshot_->valid) {
    // Drops whatever the parser had added before it failed.
    snapshot_->root = Node{};
    return Fail("the user registry " + path_ + " is damaged (" + snapshot_->parseError + ")");
  }
  return RegistryStatus::Ok;
}

// `change` receives the root and a flag that starts false. It must set the flag when it alters the
// tree, otherwise nothing is written. When it answers anything but Ok it must leave the tree as it
// was, because the snapshot is kept and later reads would show the alteration.
template <class Change>
RegistryStatus UserRegistry::Modify(Change&& change) {
  if (path_.empty()) return Fail("no folder for the user registry is known");
  int error = 0;
  const std::string folder = FolderOf(path_);
  // The folder comes first, since the lock file is created in it.
  if (!MakeFolders(folder, error))
    return Fail(ErrnoText("cannot create the folder", folder, error));
  // Held until this function returns, so the read, the change, the rename and the new stamp all
  // fall under one lock.
  StoreLock lock(path_);
  if (!lock.Held()) return Fail(ErrnoText("cannot lock", path_ + ".lock", lock.Error()));
  // Under the lock the file is read afresh, so a change made by another
  // process a moment ago is part of what is written back.
  const RegistryStatus status = Refresh();
  // A damaged file ends the operation here, before anything could be written over it.
  if (status != RegistryStatus::Ok) return status;
  bool changed = false;
  const RegistryStatus result = change(snapshot_->root, changed);
  if (result != RegistryStatus::Ok || !changed) return result;

  const std::string text = SerializeRegistryTree(snapshot_->root);
  // The tree in memory is ahead of the file until the rename succeeds; a
  // failure makes the next operation read the file again.
  auto forget = [&](const std::string& message) {
    snapshot_.reset();
    return Fail(message);
  };
  // The store may hold paths and other personal settings: private to the user.
  ReplacementFile file;
  // The steps run in order and stop at the first failure, whose text is then reported.
  if (!file.Open(path_, 0600) || !file.Write(text) || !file.Commit())
    return forget("cannot replace " + path_ + ": " + file.ErrorText());
  struct stat info;
  // Taking the stamp of the new file lets the next Refresh reuse this tree without parsing.
  // Writers that use the lock cannot replace the file in between.
  if (::stat(path_.c_str(), &info) == 0) {
    snapshot_->stamp = StampOf(info);
  } else {
    // Without a stamp the tree cannot be matched to the file, so the next operation reads it
    // again. The change itself has been written, so the answer is still Ok.
    snapshot_.reset();
  }
  return RegistryStatus::Ok;
}

RegistryStatus UserRegistry::CreateKey(std::u16string_view path) {
  const auto names = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  {
    // Most calls open a key that is already there: no lock, no write.
    const RegistryStatus status = Refresh();
    if (status != RegistryStatus::Ok) return status;
    // An empty path has no names and refers to the root.
    if (snapshot_->root.Find(names)) return RegistryStatus::Ok;
  }
  // Modify refreshes again under the file lock, so a key that another process created since the
  // check above is taken into account.
  return Modify([&](Node& root, bool& changed) {
    Node* node = &root;
    // Descends one name at a time: for "Software\Tesloom" node moves from the root to "Software"
    // and then to "Tesloom".
    for (const auto& name : names) node = &node->ChildForName(name);
    changed = true;
    return RegistryStatus::Ok;
  });
}

RegistryStatus UserRegistry::KeyExists(std::u16string_view path) {
  const auto names = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const RegistryStatus status = Refresh();
  if (status != RegistryStatus::Ok) return status;
  return snapshot_->root.Find(names) ? RegistryStatus::Ok : RegistryStatus::NotFound;
}

RegistryStatus UserRegistry::DeleteKey(std::u16string_view path) {
  auto names = SplitRegistryPath(path);
  // No names means the root, which has no parent to remove it from.
  if (names.empty()) return RegistryStatus::NotFound;
  std::lock_guard<std::mutex> lock(mutex_);
  return Modify([&](Node& root, bool& changed) {
    // The last name is taken off and the rest finds the parent: for "A\B\C" the parent is "A\B"
    // and "C" is removed from it. This shortens the captured list, so the lambda can run just once
    // per call.
    const std::u16string last = FoldRegistryName(names.back());
    names.pop_back();
    Node* parent = root.Find(names);
    if (!parent || !parent->RemoveChild(last)) return RegistryStatus::NotFound;
    changed = true;
    return RegistryStatus::Ok;
  });
}

RegistryStatus UserRegistry::ListSubKeys(std::u16string_view path,
                                         std::vector<std::u16string>& names) {
  // Cleared before anything can fail, so the caller never sees names from an earlier call.
  names.clear();
  const auto parts = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const RegistryStatus status = Refresh();
  if (status != RegistryStatus::Ok) return status;
  const Node* node = snapshot_->root.Find(parts);
  if (!node) return RegistryStatus::NotFound;
  // Names are copied out because the snapshot may be replaced once the mutex is released.
  for (const auto& child : node->children) names.push_back(child->name);
  return RegistryStatus::Ok;
}

RegistryStatus UserRegistry::ReadValue(std::u16string_view path, std::u16string_view name,
                                       RegistryValue& out) {
  const auto parts = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const RegistryStatus status = Refresh();
  if (status != RegistryStatus::Ok) return status;
  Node* node = snapshot_->root.Find(parts);
  if (!node) return RegistryStatus::NotFound;
  // FindValue is given the folded name, which makes the lookup ignore case.
  const Node::NamedValue* value = node->FindValue(FoldRegistryName(name));
  if (!value) return RegistryStatus::NotFound;
  // `out` is assigned on success alone; the earlier returns leave it untouched.
  out = value->value;
  return RegistryStatus::Ok;
}

RegistryStatus UserRegistry::WriteValue(std::u16string_view path, std::u16string_view name,
                                        const RegistryValue& value) {
  const auto parts = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  return Modify([&](Node& root, bool& changed) {
    Node* node = root.Find(parts);
    // A missing key is not created here: the caller gets NotFound and the file is not rewritten.
    if (!node) return RegistryStatus::NotFound;
    node->SetValue(name, value);
    changed = true;
    return RegistryStatus::Ok;
  });
}

RegistryStatus UserRegistry::DeleteValue(std::u16string_view path, std::u16string_view name) {
  const auto parts = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  return Modify([&](Node& root, bool& changed) {
    Node* node = root.Find(parts);
    // A missing key and a missing value give the same answer, and neither leads to a write.
    if (!node || !node->RemoveValue(FoldRegistryName(name))) return RegistryStatus::NotFound;
    changed = true;
    return RegistryStatus::Ok;
  });
}

RegistryStatus UserRegistry::ListValues(std::u16string_view path,
                                        std::vector<std::u16string>& names) {
  names.clear();
  const auto parts = SplitRegistryPath(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const RegistryStatus status = Refresh();
  if (status != RegistryStatus::Ok) return status;
  const Node* node = snapshot_->root.Find(parts);
  if (!node) return RegistryStatus::NotFound;
  for (const auto& v : node->values) names.push_back(v.name);
  return RegistryStatus::Ok;
}

// ---------------------------------------------------------------------------
// RegistryKey

std::unique_ptr<RegistryKey> RegistryKey::Open(UserRegistry& store, std::u16string_view path) {
  // Both a missing key and a store error give null here; KeyExists or the store's ErrorText helps
  // to tell them apart.
  if (store.KeyExists(path) != RegistryStatus::Ok) return nullptr;
  // The constructor is private, so make_unique cannot be used.
  return std::unique_ptr<RegistryKey>(new RegistryKey(store, std::u16string(path)));
}

std::unique_ptr<RegistryKey> RegistryKey::Create(UserRegistry& store, std::u16string_view path) {
  if (store.CreateKey(path) != RegistryStatus::Ok) return nullptr;
  return std::unique_ptr<RegistryKey>(new RegistryKey(store, std::u16string(path)));
}

// The root's path is empty and gets no separator: "Tesloom" stays "Tesloom", while under
// "Software" it becomes "Software\Tesloom". A name with separators of its own reaches several
// levels down.
std::u16string RegistryKey::SubPath(std::u16string_view name) const {
  if (path_.empty()) return std::u16string(name);
  return path_ + u'\\' + std::u16string(name);
}

std::unique_ptr<RegistryKey> RegistryKey::OpenSubKey(std::u16string_view name) const {
  return Open(*store_, SubPath(name));
}

std::unique_ptr<RegistryKey> RegistryKey::CreateSubKey(std::u16string_view name) const {
  return Create(*store_, SubPath(name));
}

RegistryStatus RegistryKey::DeleteSubKey(std::u16string_view name) const {
  // Without this check an empty name, or one made of separators alone, would lead to this key's
  // own path, and DeleteKey would remove this key with everything below it.
  if (SplitRegistryPath(name).empty()) return RegistryStatus::NotFound;
  return store_->DeleteKey(SubPath(name));
}

RegistryStatus RegistryKey::Query(std::u16string_view name, RegistryValue& out) const {
  return store_->ReadValue(path_, name, out);
}

RegistryStatus RegistryKey::Set(std::u16string_view name, const RegistryValue& value) const {
  return store_->WriteValue(path_, name, value);
}

RegistryStatus RegistryKey::SetDWord(std::u16string_view name, std::uint32_t number) const {
  return Set(name, RegistryValue::DWord(number));
}

RegistryStatus RegistryKey::SetString(std::u16string_view name, std::u16string_view text) const {
  return Set(name, RegistryValue::String(text));
}

RegistryStatus RegistryKey::SetExpandString(std::u16string_view name,
                                            std::u16string_view text) const {
  return Set(name, RegistryValue::ExpandString(text));
}

RegistryStatus RegistryKey::SetBinary(std::u16string_view name,
                                      std::vector<unsigned char> bytes) const {
  return Set(name, RegistryValue::Binary(std::move(bytes)));
}

RegistryStatus RegistryKey::DeleteValue(std::u16string_view name) const {
  return store_->DeleteValue(path_, name);
}

// Fetches the whole list on every call, so an index holds just for the list of that moment. After
// sub-key 0 is deleted, the former sub-key 1 answers to index 0; a loop that deletes as it goes
// should therefore keep asking for 0 or run from the end.
RegistryStatus RegistryKey::EnumSubKey(std::size_t index, std::u16string& name) const {
  std::vector<std::u16string> names;
  const RegistryStatus status = store_->ListSubKeys(path_, names);
  if (status != RegistryStatus::Ok) return status;
  if (index >= names.size()) return RegistryStatus::NotFound;
  name = names[index];
  return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::EnumValue(std::size_t index, std::u16string& name) const {
  std::vector<std::u16string> names;
  const RegistryStatus status = store_->ListValues(path_, names);
  if (status != RegistryStatus::Ok) return status;
  // Also covers a key without values, where index 0 is already past the end; `name` is left
  // unchanged.
  if (index >= names.size()) return RegistryStatus::NotFound;
  name = names[index];
  return RegistryStatus::Ok;
}

}  // namespace platform
