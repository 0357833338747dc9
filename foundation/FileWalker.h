#pragma once
// Visiting every file of a folder, optionally of its subfolders, filtered by
// extension: batch runs and folder-wide commands hand each accepted file to a
// callback and count the files the callback processed.
//
// Calling order: construct, SetFolder, SetIncludeSubfolders, SetExtensions,
// SetCallBack, Walk, then GetFileCount.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class LFileWalkerCallBack {
public:
  virtual ~LFileWalkerCallBack() = default;
  // Processes one file; true when it counts as processed.
  virtual bool OnFile(const std::u16string& path) = 0;
  // An entry that would have been offered by its name but cannot be
  // processed: not a regular file, a link that leads to none, or a name that
  // is not UTF-8 while OpensAnyName is false (`path` shows its other bytes
  // as "\xHH", and no other file is opened in its place). `reason` is plain
  // text. Nothing by default.
  virtual void OnSkipped(const std::u16string& /*path*/, const std::u16string& /*reason*/) {}
  // True when everything OnFile does opens paths by FileNameToBytes
  // (foundation/ShownBytes.h): then names that are not UTF-8 are offered too,
  // in the FileNameToText form, shown with ShownFileName.
  virtual bool OpensAnyName() const { return false; }
  // Why a name that is not UTF-8 is not offered while OpensAnyName is false
  // (plain text); what the callback's readers would do with it.
  virtual std::u16string RawNameReason() const { return u"its name is not valid UTF-8."; }
};

class LFileWalkerBase {
public:
  virtual ~LFileWalkerBase() = default;

  virtual bool Walk() = 0;

  void SetCallBack(LFileWalkerCallBack* callBack) { callBack_ = callBack; }
  int GetFileCount() const { return fileCount_; }

protected:
  // Extensions without the dot, lower case; empty = every file.
  std::vector<std::u16string> extensions_;
  std::vector<std::u16string> unused_;
  std::atomic<bool> stop_{false};
  int fileCount_ = 0;
  LFileWalkerCallBack* callBack_ = nullptr;
};

class LFileWalkerFolder : public LFileWalkerBase {
public:
  void SetFolder(const char16_t* folder) { folder_ = folder ? folder : u""; }
  void SetExtensions(const std::vector<std::u16string>& extensions) { extensions_ = extensions; }
  void SetIncludeSubfolders(bool include) { includeSubfolders_ = include; }
  // A running walk ends after the entry it is working on; a callback may call it.
  void Stop() { stop_ = true; }

  // True when the start folder is a folder and was walked. A start folder
  // written with '\' separators or one trailing separator is found too; a
  // path naming a single file is not walked.
  bool Walk() override;
  // Walks one folder, and its subfolders with include-subfolders. Symbolic
  // links to folders are not followed, so a link cannot lead the walk in
  // circles or out of the tree; links to files are offered like files.
  // Entries whose extension passes the filter but which are no regular files,
  // or have a name that is not UTF-8 while the callback opens only such
  // names, go to the callback's OnSkipped.
  void WalkFolder(const std::u16string& folder);
  // Offers one file to the callback when its extension passes the filter; a
  // name without a dot, or whose only dot starts it, never passes. True when
  // the callback processed it.
  bool MatchesExtensionFilter(const std::u16string& path, bool& matched);

private:
  // Whether the name of `path` has an extension the filter lets through.
  bool PassesExtensionFilter(const std::u16string& path) const;

  std::u16string folder_;
  bool includeSubfolders_ = false;
};
