/*
 * Checks the folder listing against a small tree on disk, and the file times that records carry. A
 * request names the folder and how to walk it; ListShellFolder fills a WSFileStorage with records,
 * which the tests compare by relative path, by kind and size, and by parent and child. Cancelling
 * goes through a flag shared with the request, which the walk's own callback sets. The last tests
 * need no tree: they check that times keep more than whole seconds and how seconds and folder
 * texts are normalised.
 */
#include "foundation/ShellFolderListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileAttributes.h"
#include "foundation/FileRecordStore.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A small tree: two files, a dot file, a folder with a file and a dot
// folder, and a link back to the top.
class ListingTree : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteWholeFile(folder_ / "a.json", "{}");
    testsupport::WriteWholeFile(folder_ / "b.xml", "<b/>");
    testsupport::WriteWholeFile(folder_ / ".hidden.json", "{}");
    fs::create_directory(folder_ / "sub");
    testsupport::WriteWholeFile(folder_ / "sub" / "c.json", "[]");
    fs::create_directory(folder_ / ".git");
    testsupport::WriteWholeFile(folder_ / ".git" / "config", "x");
    // Points back to the top, so a walk that followed it would go round in circles.
    fs::create_directory_symlink(folder_.path(), folder_ / "loop");
  }

  std::u16string Top() const { return Utf8ToUtf16(folder_.path().string()); }

  // Keeps the storage's order and cuts off the top folder, so expected lists do not depend on
  // where the temporary folder lies.
  static std::vector<std::u16string> Names(const WSFileStorage& storage,
                                           const std::u16string& top) {
    std::vector<std::u16string> names;
    for (const WSFileRecord* record : storage)
      names.push_back(record->GetPath().substr(top.size()));
    return names;
  }

  testsupport::TempFolder folder_;
};

TEST_F(ListingTree, HidesDotFilesKeepsParentLastAndEntersNoLinks) {
  struct Case {
    bool recursive, flat, hidden;
    std::vector<std::u16string> names;
  } cases[] = {
      {false, false, false, {u"/a.json", u"/b.xml", u"/loop", u"/sub", u"/.."}},
      {false,
       false,
       true,
       {u"/.git", u"/.hidden.json", u"/a.json", u"/b.xml", u"/loop", u"/sub", u"/.."}},
      // Flat: the sub-folder's file joins the list; the link is not entered.
      {true, true, false, {u"/a.json", u"/b.xml", u"/loop", u"/sub", u"/sub/c.json", u"/.."}},
  };
  for (const Case& c : cases) {
    LShellListingRequest request;
    // The added separator must not reach the storage's folder or double up in the record paths.
    request.folder = Top() + u"/";
    request.recursive = c.recursive;
    request.flat = c.flat;
    request.includeHidden = c.hidden;
    WSFileStorage storage;
    EXPECT_TRUE(ListShellFolder(request, storage));
    EXPECT_EQ(storage.folder, Top()) << "trailing separator dropped";
    EXPECT_EQ(Names(storage, Top()), c.names) << c.recursive << c.hidden;
  }
}

TEST_F(ListingTree, RecordsCarryTheirKindSizeAndTime) {
  LShellListingRequest request;
  request.folder = Top();
  request.recursive = true;  // not flat: the folder's records are its children
  WSFileStorage storage;
  ASSERT_TRUE(ListShellFolder(request, storage));
  // The lookup also hands back an iterator, which these checks have no use for.
  auto find = [&](const std::u16string& name) {
    WSFileStorage::iterator at;
    return storage.FindRecordByPath(Top() + name, at);
  };
  const WSFileRecord* sub = find(u"/sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isFolder);
  ASSERT_EQ(sub->GetChildren().size(), 1u);
  EXPECT_EQ(sub->GetChildren().front()->GetPath(), Top() + u"/sub/c.json");
  EXPECT_TRUE(find(u"/loop")->isFolder);
  EXPECT_TRUE(find(u"/loop")->GetChildren().empty()) << "a link to a folder is not entered";
  const WSFileRecord* a = find(u"/a.json");
  EXPECT_TRUE(a->IsNormalEntry());
  // Two bytes, for the "{}" written in SetUp.
  EXPECT_EQ(a->size, 2u);
  EXPECT_GT(a->GetModificationTimeNs(), 0);
  EXPECT_EQ(a->GetModificationTime(), a->GetModificationTimeNs() / 1000000000);
  // The listing puts the entry for the parent folder last, and it is a folder without being a
  // normal entry.
  const WSFileRecord* parent = storage.back();
  EXPECT_TRUE(parent->isFolder);
  EXPECT_FALSE(parent->IsNormalEntry());
  // The parent entry sorts first by name.
  EXPECT_LT(CompareFileRecords(*parent, *a, kSortFoldersFirst), 0);
}

TEST_F(ListingTree, MissingFolderAndCancelReportFailure) {
  WSFileStorage storage;
  LShellListingRequest request;
  EXPECT_FALSE(ListShellFolder(request, storage)) << "empty folder text";
  request.folder = Top() + u"/nothing-here";
  EXPECT_FALSE(ListShellFolder(request, storage));
  // The failed calls so far have left no records behind.
  EXPECT_TRUE(storage.empty());
  request.folder = Top() + u"/a.json";
  EXPECT_FALSE(ListShellFolder(request, storage)) << "a file is no folder";

  std::atomic<std::int32_t> cancel{0};
  request.folder = Top();
  request.cancel = &cancel;
  int added = 0;
  // Runs during the walk and raises the flag on the second record. The tree has more entries than
  // that, so a count of 2 shows that the flag is checked between entries.
  request.onRecordAdded = [&] {
    if (++added == 2) cancel.exchange(1);
  };
  EXPECT_FALSE(ListShellFolder(request, storage));
  EXPECT_EQ(added, 2) << "the walk stops after the entry it was on";
}

// A change within the second after a read: whole seconds would not tell it.
TEST(FileRecordTimes, ChangeWithinTheSecondIsNoticed) {
  testsupport::TempFolder folder;
  const fs::path file = folder / "doc.json";
  testsupport::WriteWholeFile(file, "{}");
  // Starting from a whole second keeps both times below, at 100 and 400 ms, inside the same second
  // whenever the test runs.
  const auto second = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(file));
  fs::last_write_time(file, second + std::chrono::milliseconds(100));
  WSFileRecord record;
  const std::u16string path = Utf8ToUtf16(file.string());
  record.SetPath(path.c_str());
  // Takes the time the file has now, so this record must be filled before the file's time is moved
  // again.
  ASSERT_TRUE(UpdateFileRecordFromShell(record));
  WSFileRecord later;
  later.SetPath(path.c_str());
  fs::last_write_time(file, second + std::chrono::milliseconds(400));
  ASSERT_TRUE(UpdateFileRecordFromShell(later));
  EXPECT_EQ(record.GetModificationTime(), later.GetModificationTime()) << "same second";
  // The times are 300 ms apart; asking for just over 250 ms leaves room for a file system that
  // stores them more coarsely.
  EXPECT_GT(later.GetModificationTimeNs() - record.GetModificationTimeNs(), 250000000);
  // Sorting tells the two apart as well, although their whole seconds are equal.
  EXPECT_GT(CompareFileRecords(later, record, kSortModificationAscending), 0);
}

TEST(FileRecordTimes, SecondsRoundDownAlsoBefore1970) {
  EXPECT_EQ(FloorSeconds(1500000000), 1);
  // Plain integer division would round -1 ns towards zero and give second 0; rounding down gives
  // -1. An exact -1000000000 must not drop further to -2.
  EXPECT_EQ(FloorSeconds(-1), -1);
  EXPECT_EQ(FloorSeconds(-1000000000), -1);
  // Backslashes become slashes and trailing separators go, but a text made up of separators keeps
  // one, since that is the root folder.
  EXPECT_EQ(ListingFolderText(u"C:\\x\\"), u"C:/x");
  EXPECT_EQ(ListingFolderText(u"///"), u"/");
}

}  // namespace
