#pragma once
// The File Explorer's data: one record per file, folder or drive entry with
// its file information and the result sets of the last validation and
// signature run on it; storages (lists of records) that every record also
// holds for its children, which makes a tree; and the one shared storage of
// the application, guarded by a lock that knows which thread holds it.
//
// Icons are the windowed program's business and are kept there.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "foundation/LValidateResults.h"

class WSFileStorage;

// File information as a folder listing delivers it.
struct WSFileFindData {
  std::uint64_t size = 0;
  std::int64_t modificationTime = 0;  // seconds since 1970
  std::uint32_t attributes = 0;       // foundation/FileAttributes.h
  // Nanoseconds since 1970; 0: only the seconds are known.
  std::int64_t modificationTimeNs = 0;
};

// Sort modes of CompareFileRecords.
enum WSFileSortMode : int {
  kSortNewestFirst = -1,  // every mode below 0: time stamp, newest first
  kSortPathAscending = 0,
  kSortPathDescending = 1,
  kSortFoldersFirst = 2,  // then path ascending
  kSortFilesFirst = 3,    // then path descending
  kSortTimeStampAscending = 4,
  kSortTimeStampDescending = 5,
  kSortModificationAscending = 6,
  kSortModificationDescending = 7,
  kSortSizeAscending = 8,
  kSortSizeDescending = 9,
  kSortValidationAscending = 10,  // not plain files, unchecked, unfinished, invalid, valid
  kSortValidationDescending = 11,
};

class WSFileRecord {
public:
  WSFileRecord();
  virtual ~WSFileRecord();
  WSFileRecord(const WSFileRecord&) = delete;
  WSFileRecord& operator=(const WSFileRecord&) = delete;

  void SetPath(const char16_t* path) { path_ = path ? path : u""; }
  const std::u16string& GetPath() const { return path_; }
  const std::u16string& GetDisplayName() const { return displayName_; }
  void SetTimeStamp(std::int64_t time) { timeStamp_ = time; }
  std::int64_t GetTimeStamp() const { return timeStamp_; }
  // Seconds since 1970, for display.
  std::int64_t GetModificationTime() const { return modificationTime_; }
  // Nanoseconds since 1970: what tells a change within the second after a
  // read or a save.
  std::int64_t GetModificationTimeNs() const { return modificationTimeNs_; }
  std::uint32_t GetAttributes() const { return attributes_; }

  // Lets the set held before go and keeps the new one (null: none). The
  // validation set is frozen: the record shares it with the panes.
  void SetValidationResults(std::shared_ptr<const LValidateResults> results);
  void SetSignatureResults(std::unique_ptr<LValidateResults> results);
  const std::shared_ptr<const LValidateResults>& GetValidationResults() const {
    return validationResults_;
  }
  LValidateResults* GetSignatureResults() const { return signatureResults_.get(); }

  WSFileStorage& GetChildren() { return *children_; }
  const WSFileStorage& GetChildren() const { return *children_; }

  // A file: neither folder nor drive, with a path that does not end in "..".
  bool IsNormalEntry() const;
  // A plain file whose content is not on the disk (never the case on local
  // Linux file systems; kept for records filled from elsewhere).
  bool IsOnlineOnlyFile() const;

  // The "entry" element of this record with the elements of its children
  // appended inside it; null for the parent entry (a path ending in "..").
  xercesc::DOMElement* ToXMLElement(xercesc::DOMDocument* document, bool nameOnly,
                                    std::u16string_view rootFolder) const;

  std::u16string path_;
  std::u16string displayName_;
  bool isFolder = false;
  bool isDrive = false;
  std::uint64_t size = 0;
  std::int64_t timeStamp_ = 0;
  std::int32_t value1 = -1;
  std::int32_t value2 = -1;
  std::vector<std::int32_t> integers;
  std::u16string secondText;
  std::int64_t reserved = 0;
  std::int64_t modificationTime_ = 0;
  std::int64_t modificationTimeNs_ = 0;
  std::uint32_t attributes_ = 0;
  bool mark = false;

private:
  std::shared_ptr<const LValidateResults> validationResults_;
  std::unique_ptr<LValidateResults> signatureResults_;
  std::unique_ptr<WSFileStorage> children_;
};

// A list of records; with the delete flag of RemoveAll / RemoveRecord, and in
// its destructor, it deletes the records it holds.
class WSFileStorage : public std::list<WSFileRecord*> {
public:
  WSFileStorage() = default;
  virtual ~WSFileStorage();
  WSFileStorage(const WSFileStorage&) = delete;
  WSFileStorage& operator=(const WSFileStorage&) = delete;

  // Appends a record for `path` (null when a name filter is given and the file
  // name does not match it, ignoring case), with the current time as its time
  // stamp; with `readInfo` its file information is read, from `findData` when
  // given.
  WSFileRecord* AddRecord(const char16_t* path, bool readInfo, std::int32_t value1,
                          std::int32_t value2, const WSFileFindData* findData,
                          const char16_t* nameFilter);
  void RemoveAll(bool deleteRecords);
  void RemoveRecord(iterator position, bool deleteRecord);
  // The record of this storage (not of its children) whose path equals `path`
  // ignoring case and separators; null and end() when there is none.
  WSFileRecord* FindRecordByPath(std::u16string_view path, iterator& position);
  void SetMarkRecursive(bool mark);
  bool RefreshRecord(WSFileRecord& record);

  bool GetLoadIcons() const { return loadIcons_; }
  void SetLoadIcons(bool load) { loadIcons_ = load; }

  // A new document with the root "entry" for this storage's folder and an
  // "entry" element for every record of the tree; null when no document can
  // be created. The caller releases it.
  xercesc::DOMDocument* WriteListingXML(bool nameOnly) const;

  std::u16string folder;

private:
  bool loadIcons_ = true;
};

// Fills the record's file information, from `findData` when given, else from
// the file itself. A parent entry (a path ending in "..") is marked a folder
// and nothing else is read. False when the file cannot be examined (its
// attributes are then kInvalidFileAttributes).
bool ReadShellItemInfo(WSFileRecord& record, const WSFileFindData* findData);
// Reads the file information of the record's path afresh.
bool UpdateFileRecordFromShell(WSFileRecord& record);

// A file time as nanoseconds since 1970, and those as whole seconds (rounded
// down, also before 1970).
std::int64_t ModificationTimeNs(std::filesystem::file_time_type written);
std::int64_t FloorSeconds(std::int64_t nanoseconds);

// Negative, 0 or positive as `a` sorts before, with or after `b` in `mode`.
int CompareFileRecords(const WSFileRecord& a, const WSFileRecord& b, int mode);

// The shared storage of the application with its lock. The lock is recursive
// for the thread that holds it (entering again through the same accessor does
// nothing) and knows its holder, so one thread never releases another's hold.
class WSFileStorageThreadSafeAccess {
public:
  WSFileStorageThreadSafeAccess() = default;
  virtual ~WSFileStorageThreadSafeAccess();
  WSFileStorageThreadSafeAccess(const WSFileStorageThreadSafeAccess&) = delete;
  WSFileStorageThreadSafeAccess& operator=(const WSFileStorageThreadSafeAccess&) = delete;

  void Enter();
  // Leaves when the calling thread holds the lock; otherwise nothing.
  void Leave();
  // True when the calling thread holds the lock.
  bool IsHeld() const;
  // Enters unless the calling thread holds the lock, and hands out the storage.
  WSFileStorage& GetStorage();

private:
  std::mutex mutex_;
  mutable std::mutex holderMutex_;
  std::thread::id holder_;
  WSFileStorage storage_;
};

class WSFileStorageLock {
public:
  explicit WSFileStorageLock(WSFileStorageThreadSafeAccess& access) : access_(&access) {
    entered_ = !access.IsHeld();
    if (entered_) access.Enter();
  }
  ~WSFileStorageLock() {
    if (entered_) access_->Leave();
  }
  WSFileStorageLock(const WSFileStorageLock&) = delete;
  WSFileStorageLock& operator=(const WSFileStorageLock&) = delete;
  WSFileStorage& GetStorage() { return access_->GetStorage(); }

private:
  WSFileStorageThreadSafeAccess* access_;
  bool entered_ = false;
};
