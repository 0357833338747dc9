#include "foundation/FileRecordStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/FileAttributes.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace xercesc;

namespace {

class XercesUser : public ::testing::Test {
protected:
  static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
  static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

  static std::string Serialize(DOMDocument* document) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    XMLCh* text = serializer->writeToString(document->getDocumentElement());
    std::string result = Utf16ToUtf8(text);
    XMLString::release(&text);
    serializer->release();
    return result;
  }
};

std::unique_ptr<LValidateResults> Results(bool done, bool valid) {
  auto results = std::make_unique<LValidateResults>();
  results->done = done;
  results->valid = valid;
  return results;
}

WSFileRecord* Add(WSFileStorage& storage, const char16_t* path, bool folder = false) {
  WSFileRecord* record = storage.AddRecord(path, false, -1, -1, nullptr, nullptr);
  record->isFolder = folder;
  return record;
}

}  // namespace

TEST(WSFileStorage, NameFilterIgnoresCaseAndParentEntriesAreFolders) {
  WSFileStorage storage;
  EXPECT_NE(storage.AddRecord(u"/d/a.JSON", false, 1, 2, nullptr, u"*.json"), nullptr);
  EXPECT_EQ(storage.AddRecord(u"/d/a.xml", false, 1, 2, nullptr, u"*.json"), nullptr);
  ASSERT_EQ(storage.size(), 1u);
  EXPECT_EQ(storage.front()->value1, 1);
  EXPECT_GT(storage.front()->GetTimeStamp(), 0);

  WSFileRecord* parent = storage.AddRecord(u"/d/..", true, -1, -1, nullptr, nullptr);
  EXPECT_TRUE(parent->isFolder);
  EXPECT_FALSE(parent->IsNormalEntry());
}

TEST(WSFileStorage, FindsByPathIgnoringCaseAndSeparatorsButNotInChildren) {
  WSFileStorage storage;
  WSFileRecord* top = Add(storage, u"c:\\data\\a.json");
  WSFileRecord* folder = Add(storage, u"/data/sub", true);
  Add(folder->GetChildren(), u"/data/sub/b.json");
  WSFileStorage::iterator position;
  EXPECT_EQ(storage.FindRecordByPath(u"C:/Data/A.json", position), top);
  EXPECT_EQ(*position, top);
  EXPECT_EQ(storage.FindRecordByPath(u"/data/sub/b.json", position), nullptr);
  EXPECT_EQ(position, storage.end());
}

TEST(WSFileStorage, ReadsFileInformationOrReportsTheVanishedFile) {
  testsupport::TempFolder temp("file-records");
  testsupport::WriteWholeFile(temp / "a.json", "12345");
  fs::create_directories(temp / "sub");
  WSFileStorage storage;
  WSFileRecord* file = storage.AddRecord(Utf8ToUtf16((temp / "a.json").string()).c_str(), true, -1,
                                         -1, nullptr, nullptr);
  EXPECT_EQ(file->size, 5u);
  EXPECT_FALSE(file->isFolder);
  EXPECT_NE(file->GetModificationTime(), 0);
  EXPECT_TRUE(file->IsNormalEntry());
  WSFileRecord* folder = storage.AddRecord(Utf8ToUtf16((temp / "sub").string()).c_str(), true, -1,
                                           -1, nullptr, nullptr);
  EXPECT_TRUE(folder->isFolder);

  fs::remove(temp / "a.json");
  EXPECT_FALSE(storage.RefreshRecord(*file));
  EXPECT_EQ(file->GetAttributes(), kInvalidFileAttributes);
}

TEST_F(XercesUser, ListingXMLOfATree) {
  WSFileStorage storage;
  storage.folder = u"/root";
  Add(storage, u"/root/..", true);
  WSFileFindData big{5000000000ull, 0, kFileAttributeArchive | kFileAttributeHidden};
  storage.AddRecord(u"/root/.big.bin", true, -1, -1, &big, nullptr);
  WSFileRecord* sub = Add(storage, u"/root/sub", true);
  WSFileFindData small{2, 0, kFileAttributeArchive};
  sub->GetChildren().AddRecord(u"/root/sub/a&b.json", true, -1, -1, &small, nullptr);

  for (bool nameOnly : {false, true}) {
    DOMDocument* document = storage.WriteListingXML(nameOnly);
    ASSERT_NE(document, nullptr);
    const std::string xml = Serialize(document);
    document->release();
    const std::string inner = nameOnly ? "a&amp;b.json" : "sub/a&amp;b.json";
    EXPECT_NE(xml.find("<entry name=\"/root\" type=\"folder\">"), std::string::npos) << xml;
    EXPECT_NE(
        xml.find("<entry hidden=\"yes\" name=\".big.bin\" type=\"file\"><size>5000000000</size>"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<entry hidden=\"no\" name=\"" + inner + "\" type=\"file\"><size>2</size>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find(".."), std::string::npos) << "the parent entry is left out: " << xml;
  }
}

TEST(CompareFileRecords, SortModes) {
  WSFileStorage storage;
  WSFileRecord* parent = Add(storage, u"/d/..", true);
  WSFileRecord* folder = Add(storage, u"/d/Zeta", true);
  WSFileRecord* a = Add(storage, u"/d/a.json");
  WSFileRecord* b = Add(storage, u"/d/B.json");
  a->size = 10;
  b->size = 10;
  a->SetValidationResults(Results(true, true));
  b->SetValidationResults(Results(true, false));
  WSFileRecord* unchecked = Add(storage, u"/d/c.json");
  WSFileRecord* running = Add(storage, u"/d/d.json");
  running->SetValidationResults(Results(false, false));

  auto sorted = [&](int mode) {
    std::vector<WSFileRecord*> records(storage.begin(), storage.end());
    std::stable_sort(records.begin(), records.end(), [mode](WSFileRecord* x, WSFileRecord* y) {
      return CompareFileRecords(*x, *y, mode) < 0;
    });
    return records;
  };
  EXPECT_EQ(sorted(kSortFoldersFirst),
            (std::vector<WSFileRecord*>{parent, folder, a, b, unchecked, running}));
  EXPECT_EQ(sorted(kSortValidationAscending),
            (std::vector<WSFileRecord*>{parent, folder, unchecked, running, b, a}));
  EXPECT_EQ(CompareFileRecords(*a, *b, kSortSizeAscending), 1);  // equal keys never compare equal
  EXPECT_EQ(CompareFileRecords(*a, *b, kSortValidationDescending),
            -CompareFileRecords(*a, *b, kSortValidationAscending));
  EXPECT_EQ(CompareFileRecords(*a, *b, 99), 0);
}

TEST(WSFileStorageThreadSafeAccess, HoldIsPerThreadAndOthersCannotRelease) {
  WSFileStorageThreadSafeAccess access;
  std::atomic<bool> otherEntered{false};
  std::thread other;
  {
    WSFileStorageLock outer(access);
    {
      WSFileStorageLock inner(access);  // entering again on the same thread does not block
      EXPECT_TRUE(access.IsHeld());
    }
    EXPECT_TRUE(access.IsHeld()) << "the inner lock must not release the outer hold";
    other = std::thread([&] {
      EXPECT_FALSE(access.IsHeld());
      access.Leave();  // not the holder: must not release our hold
      WSFileStorageLock lock(access);
      otherEntered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherEntered);
  }
  other.join();
  EXPECT_TRUE(otherEntered);
}
