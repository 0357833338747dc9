/*
 * Builds and maintains trees of file records, fills them with file information, sorts and searches
 * them, and writes them out as XML. A storage is a list of raw record pointers and each record
 * owns a child storage, so deleting a record also deletes the records below it. AddRecord creates
 * a record and can fill it through ReadShellItemInfo, which a later refresh uses again.
 * WriteListingXML and ToXMLElement walk the tree by calling each other through AppendChildren. The
 * accessor class at the end guards one storage with a mutex and remembers which thread holds it.
 */
#include "foundation/FileRecordStore.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/FileAttributes.h"
#include "foundation/FormatTime.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

namespace fs = std::filesystem;
using xercesc::DOMDocument;
using xercesc::DOMElement;

namespace {

// Looks at the last two characters only, so a name such as "notes.." counts as well; IsParentEntry
// also asks for a separator before the dots.
bool EndsWithParentMarker(std::u16string_view path) {
  return path.size() >= 2 && path.substr(path.size() - 2) == u"..";
}

bool IsParentEntry(const WSFileRecord& record) {
  const std::u16string& path = record.GetPath();
  return path.size() >= 3 && EndsWithParentMarker(path) &&
         (path[path.size() - 3] == u'/' || path[path.size() - 3] == u'\\');
}

// Both sides of a comparison must pass through here: "C:\Data" and "c:/data" both become
// "c:/data".
std::u16string ComparablePath(std::u16string_view path) {
  std::u16string text = LowerCaseText(path);
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
  return text;
}

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose the high bits:
// 4294967296 would become 0 and look equal.
int Sign(std::int64_t difference) {
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Modes 4 to 9 never answer "equal": equal keys compare as greater.
int NeverEqual(int order) {
  return order == 0 ? 1 : order;
}

// Ignores case but, unlike ComparablePath, keeps '\' and '/' distinct.
int ComparePaths(const WSFileRecord& a, const WSFileRecord& b) {
  const std::u16string left = LowerCaseText(a.GetPath());
  const std::u16string right = LowerCaseText(b.GetPath());
  return left < right ? -1 : (left == right ? 0 : 1);
}

// The rank of a record in the validation order (mode 10).
int ValidationRank(const WSFileRecord& record) {
  // Higher ranks sort later in the ascending mode. A finished invalid file has 3 and a finished
  // valid one 4, so mode 10 puts the invalid file first. The result set is consulted for normal
  // entries only.
  if (!record.IsNormalEntry()) return 0;
  const LValidateResults* results = record.GetValidationResults().get();
  if (!results) return 1;
  if (!results->done) return 2;
  return results->valid ? 4 : 3;
}

// The view need not end in a null character, which the DOM call requires, hence the temporary
// string.
void SetAttribute(DOMElement* element, const char16_t* name, std::u16string_view value) {
  element->setAttribute(name, std::u16string(value).c_str());
}

DOMElement* AppendTextElement(DOMDocument* document, DOMElement* parent, const char16_t* name,
                              const std::u16string& text) {
  DOMElement* child = document->createElement(name);
  child->appendChild(document->createTextNode(text.c_str()));
  parent->appendChild(child);
  return child;
}

// Gives the name shown in a listing: the part after the last separator, or the path relative to
// the root folder. With root "/a", "/a/b.txt" is cut after 2 + 1 characters, the extra one being
// the separator, and gives "b.txt". The prefix itself is not compared, so the path must lie under
// the root.
std::u16string ListingName(const std::u16string& path, bool nameOnly,
                           std::u16string_view rootFolder) {
  if (nameOnly) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  if (rootFolder.empty() || path.size() <= rootFolder.size()) return path;
  return path.substr(rootFolder.size() + 1);
}

// Null list entries are passed over, and a record that yields no element is left out together with
// its children.
void AppendChildren(const WSFileStorage& storage, DOMDocument* document, DOMElement* parent,
                    bool nameOnly, std::u16string_view rootFolder) {
  for (const WSFileRecord* record : storage) {
    if (!record) continue;
    if (DOMElement* element = record->ToXMLElement(document, nameOnly, rootFolder))
      parent->appendChild(element);
  }
}

}  // namespace

// The epoch of the file clock is up to the library, so the time is converted to the system clock
// before it is counted from 1970.
std::int64_t ModificationTimeNs(std::filesystem::file_time_type written) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::file_clock::to_sys(written).time_since_epoch())
      .count();
}

// Division truncates toward zero, so a negative remainder needs one more step down: -1500000000
// gives -1 with remainder -500000000, and the result is -2.
std::int64_t FloorSeconds(std::int64_t nanoseconds) {
  constexpr std::int64_t kPerSecond = 1000000000;
  std::int64_t seconds = nanoseconds / kPerSecond;
  if (nanoseconds % kPerSecond < 0) --seconds;
  return seconds;
}

// The child storage exists from the start and is not replaced, which lets GetChildren dereference
// it without a check.
WSFileRecord::WSFileRecord() : children_(std::make_unique<WSFileStorage>()) {}

// Defined here because destroying children_ needs the complete WSFileStorage, which is only
// forward declared where the record class is defined.
WSFileRecord::~WSFileRecord() = default;

void WSFileRecord::SetValidationResults(std::shared_ptr<const LValidateResults> results) {
  validationResults_ = std::move(results);
}

// The record is the sole owner, so replacing the set destroys the old one and pointers from
// GetSignatureResults become invalid.
void WSFileRecord::SetSignatureResults(std::unique_ptr<LValidateResults> results) {
  signatureResults_ = std::move(results);
}

bool WSFileRecord::IsNormalEntry() const {
  return !isFolder && !isDrive && !path_.empty() && !EndsWithParentMarker(path_);
}

bool WSFileRecord::IsOnlineOnlyFile() const {
  constexpr std::uint32_t kRecallOnDataAccess = 0x400000;
  return IsNormalEntry() && (attributes_ & kRecallOnDataAccess) != 0;
}

// The document owns the nodes created here. When a DOM exception ends the work, the unfinished
// element stays unattached and goes when the document is released.
DOMElement* WSFileRecord::ToXMLElement(DOMDocument* document, bool nameOnly,
                                       std::u16string_view rootFolder) const {
  if (!document || EndsWithParentMarker(path_)) return nullptr;
  try {
    DOMElement* element = document->createElement(u"entry");
    if (isDrive) {
      SetAttribute(element, u"name", displayName_.empty() ? path_ : displayName_);
      SetAttribute(element, u"type", u"drive");
    } else {
      SetAttribute(element, u"name", ListingName(path_, nameOnly, rootFolder));
      SetAttribute(element, u"type", isFolder ? u"folder" : u"file");
      SetAttribute(element, u"hidden", (attributes_ & kFileAttributeHidden) ? u"yes" : u"no");
      if (!isFolder) {
        AppendTextElement(document, element, u"size", Utf8ToUtf16(std::to_string(size)));
        std::u16string date;
        AppendTextElement(document, element, u"modification_date",
                          FormatTime(modificationTime_, date, u"%c"));
      }
    }
    // Children come after the record's own text elements, and drives and files go through this
    // step as well as folders.
    AppendChildren(*children_, document, element, nameOnly, rootFolder);
    return element;
  } catch (const xercesc::DOMException&) {
    return nullptr;
  }
}

// Deleting a record destroys its child storage, which comes back here, so a whole tree is taken
// down recursively.
WSFileStorage::~WSFileStorage() {
  RemoveAll(true);
}

// The storage owns the new record; the returned pointer is for use only. A failed read of the file
// information does not stop the record from being added.
WSFileRecord* WSFileStorage::AddRecord(const char16_t* path, bool readInfo, std::int32_t value1,
                                       std::int32_t value2, const WSFileFindData* findData,
                                       const char16_t* nameFilter) {
  const std::u16string_view text = path ? path : u"";
  // The filter sees only the part after the last separator, and it runs before anything is
  // allocated.
  if (nameFilter) {
    const std::size_t slash = text.find_last_of(u"/\\");
    const std::u16string_view name =
        slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    if (!MatchWildcardPattern(LowerCaseText(name), LowerCaseText(nameFilter))) return nullptr;
  }
  auto record = std::make_unique<WSFileRecord>();
  record->SetPath(path);
  record->SetTimeStamp(static_cast<std::int64_t>(std::time(nullptr)));
  record->value1 = value1;
  record->value2 = value2;
  if (readInfo) ReadShellItemInfo(*record, findData);
  // The record is released only after it is in the list, so it is still freed if push_back throws.
  push_back(record.get());
  return record.release();
}

// Without the delete flag the pointers are merely dropped, and the caller must already have them
// elsewhere or they leak.
void WSFileStorage::RemoveAll(bool deleteRecords) {
  if (deleteRecords) {
    for (WSFileRecord* record : *this) delete record;
  }
  clear();
}

// The end iterator is accepted and does nothing, so the position from a failed FindRecordByPath
// can be passed straight in.
void WSFileStorage::RemoveRecord(iterator position, bool deleteRecord) {
  if (position == end()) return;
  if (deleteRecord) delete *position;
  erase(position);
}

// A linear search that normalizes each stored path again; with duplicates the first in list order
// wins.
WSFileRecord* WSFileStorage::FindRecordByPath(std::u16string_view path, iterator& position) {
  const std::u16string wanted = ComparablePath(path);
  for (auto it = begin(); it != end(); ++it) {
    if (*it && ComparablePath((*it)->GetPath()) == wanted) {
      position = it;
      return *it;
    }
  }
  position = end();
  return nullptr;
}

void WSFileStorage::SetMarkRecursive(bool mark) {
  // An explicit stack: listed trees can be deep.
  std::vector<WSFileStorage*> pending{this};
  while (!pending.empty()) {
    WSFileStorage* storage = pending.back();
    pending.pop_back();
    for (WSFileRecord* record : *storage) {
      if (!record) continue;
      record->mark = mark;
      pending.push_back(&record->GetChildren());
    }
  }
}

bool WSFileStorage::RefreshRecord(WSFileRecord& record) {
  return UpdateFileRecordFromShell(record);
}

// Xerces must be initialized before this call. The storage's folder serves as the root for the
// names, so entries are listed relative to it unless nameOnly is set.
DOMDocument* WSFileStorage::WriteListingXML(bool nameOnly) const {
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return nullptr;
  DOMDocument* document = nullptr;
  try {
    document = implementation->createDocument();
    DOMElement* root = document->createElement(u"entry");
    SetAttribute(root, u"name", folder);
    SetAttribute(root, u"type", u"folder");
    document->appendChild(root);
    AppendChildren(*this, document, root, nameOnly, folder);
    return document;
  } catch (const xercesc::DOMException&) {
    // Releasing the document also frees the nodes created from it so far.
    if (document) document->release();
    return nullptr;
  }
}

// With find data the disk is not touched. Otherwise size and times are stored only after both were
// read, so a failure there leaves their earlier values beside the new attributes.
bool ReadShellItemInfo(WSFileRecord& record, const WSFileFindData* findData) {
  if (EndsWithParentMarker(record.GetPath())) {
    record.isFolder = true;
    return true;
  }
  record.isFolder = false;
  if (findData) {
    record.modificationTime_ = findData->modificationTime;
    // A zero means only seconds are known, so 5 seconds become 5000000000 nanoseconds.
    record.modificationTimeNs_ = findData->modificationTimeNs != 0
                                     ? findData->modificationTimeNs
                                     : findData->modificationTime * 1000000000;
    record.attributes_ = findData->attributes;
    record.isFolder = (findData->attributes & kFileAttributeDirectory) != 0;
    record.size = findData->size;
    return true;
  }
  const fs::path path(Utf16ToUtf8(record.GetPath()));
  record.attributes_ = GetFileAttributesOf(path);
  if (record.attributes_ == kInvalidFileAttributes) return false;
  record.isFolder = (record.attributes_ & kFileAttributeDirectory) != 0;
  // Folders stop here, leaving size and modification times as they were.
  if (record.isFolder) return true;
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return false;
  const auto written = fs::last_write_time(path, error);
  if (error) return false;
  record.size = size;
  record.modificationTimeNs_ = ModificationTimeNs(written);
  record.modificationTime_ = FloorSeconds(record.modificationTimeNs_);
  return true;
}

bool UpdateFileRecordFromShell(WSFileRecord& record) {
  if (record.GetPath().empty()) return false;
  return ReadShellItemInfo(record, nullptr);
}

int CompareFileRecords(const WSFileRecord& a, const WSFileRecord& b, int mode) {
  // Tested before the mode, so descending orders also keep a parent entry given as `a` in front.
  if (IsParentEntry(a) && a.isFolder) return -1;
  // The operands are swapped for newest first: stamps 200 for `a` and 100 for `b` give -100, so
  // `a` leads.
  if (mode < 0) return Sign(b.GetTimeStamp() - a.GetTimeStamp());
  switch (mode) {
    case kSortPathAscending:
      return ComparePaths(a, b);
    case kSortPathDescending:
      return -ComparePaths(a, b);
    case kSortFoldersFirst:
      if (a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
      return ComparePaths(a, b);
    case kSortFilesFirst:
      if (a.isFolder != b.isFolder) return a.isFolder ? 1 : -1;
      return -ComparePaths(a, b);
    case kSortTimeStampAscending:
      return NeverEqual(Sign(a.GetTimeStamp() - b.GetTimeStamp()));
    case kSortTimeStampDescending:
      return NeverEqual(Sign(b.GetTimeStamp() - a.GetTimeStamp()));
    case kSortModificationAscending:
      return NeverEqual(Sign(a.GetModificationTimeNs() - b.GetModificationTimeNs()));
    case kSortModificationDescending:
      return NeverEqual(Sign(b.GetModificationTimeNs() - a.GetModificationTimeNs()));
    case kSortSizeAscending:
      // Sizes are unsigned, so they are compared directly; a subtraction would wrap around when
      // `a` is smaller.
      return NeverEqual(a.size < b.size ? -1 : (a.size > b.size ? 1 : 0));
    case kSortSizeDescending:
      return NeverEqual(a.size > b.size ? -1 : (a.size < b.size ? 1 : 0));
    case kSortValidationAscending:
      return Sign(ValidationRank(a) - ValidationRank(b));
    case kSortValidationDescending:
      return Sign(ValidationRank(b) - ValidationRank(a));
    default:
      return 0;
  }
}

WSFileStorageThreadSafeAccess::~WSFileStorageThreadSafeAccess() {
  Leave();
}

// Locking a std::mutex twice from one thread is undefined, hence the check first. Entries are not
// counted: a single Leave gives the lock up however often Enter was called.
void WSFileStorageThreadSafeAccess::Enter() {
  if (IsHeld()) return;
  mutex_.lock();
  std::lock_guard<std::mutex> guard(holderMutex_);
  holder_ = std::this_thread::get_id();
}

void WSFileStorageThreadSafeAccess::Leave() {
  {
    // The holder is cleared before mutex_ is unlocked. The other way round, the next thread could
    // record itself and have its id wiped.
    std::lock_guard<std::mutex> guard(holderMutex_);
    if (holder_ != std::this_thread::get_id()) return;
    holder_ = std::thread::id();
  }
  mutex_.unlock();
}

bool WSFileStorageThreadSafeAccess::IsHeld() const {
  std::lock_guard<std::mutex> guard(holderMutex_);
  // A default thread id stands for "nobody" and equals no running thread's id.
  return holder_ == std::this_thread::get_id();
}

// The lock is still held on return, so the thread must call Leave later unless an enclosing
// WSFileStorageLock does so.
WSFileStorage& WSFileStorageThreadSafeAccess::GetStorage() {
  Enter();
  return storage_;
}
