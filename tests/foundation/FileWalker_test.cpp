#include "foundation/FileWalker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Collects the files offered, relative to the walked folder, and accepts
// all but those named "reject.*"; stops the walk at "stop.*" when asked.
class Collector : public LFileWalkerCallBack {
public:
  Collector(const fs::path& root, LFileWalkerFolder* stopper = nullptr)
      : root_(root.string() + "/"), stopper_(stopper) {}
  bool OnFile(const std::u16string& path) override {
    std::string relative = Utf16ToUtf8(path);
    if (relative.compare(0, root_.size(), root_) == 0) relative = relative.substr(root_.size());
    offered.push_back(relative);
    const std::string name = fs::path(relative).filename().string();
    if (stopper_ && name.rfind("stop.", 0) == 0) stopper_->Stop();
    return name.rfind("reject.", 0) != 0;
  }
  std::vector<std::string> Sorted() const {
    std::vector<std::string> names = offered;
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> offered;

private:
  std::string root_;
  LFileWalkerFolder* stopper_;
};

class FileWalkerTree : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"a.json", "B.JSON", "c.xml", "noext", ".hidden", ".conf.json",
                             "reject.json", "sub/d.json", "sub/deeper/e.xml"}) {
      fs::create_directories((temp_ / name).parent_path());
      testsupport::WriteWholeFile(temp_ / name, "{}");
    }
    ::mkfifo((temp_ / "pipe.json").c_str(), 0600);
    fs::create_directory_symlink(temp_.path(), temp_ / "sub" / "loop");
  }
  std::u16string Root() const { return Utf8ToUtf16(temp_.path().string()); }
  testsupport::TempFolder temp_{"file-walker"};
};

}  // namespace

TEST_F(FileWalkerTree, FilterSubfoldersAndNamesWithoutExtension) {
  struct Case {
    bool subfolders;
    std::vector<std::u16string> extensions;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      {false, {u"json"}, {".conf.json", "B.JSON", "a.json", "reject.json"}},
      {true, {u"json"}, {".conf.json", "B.JSON", "a.json", "reject.json", "sub/d.json"}},
      {true, {u"xml"}, {"c.xml", "sub/deeper/e.xml"}},
      // Only the file's extension is lower-cased: an upper-case entry never matches.
      {true, {u"JSON"}, {}},
      // No filter: every file with an extension; never "noext" or ".hidden",
      // never the FIFO, and the link back up is not followed.
      {true,
       {},
       {".conf.json", "B.JSON", "a.json", "c.xml", "reject.json", "sub/d.json",
        "sub/deeper/e.xml"}},
  };
  for (const Case& c : cases) {
    LFileWalkerFolder walker;
    Collector collector(temp_.path());
    const std::u16string root = Root();
    walker.SetFolder(root.c_str());
    walker.SetIncludeSubfolders(c.subfolders);
    walker.SetExtensions(c.extensions);
    walker.SetCallBack(&collector);
    EXPECT_TRUE(walker.Walk());
    EXPECT_EQ(collector.Sorted(), c.offered);
    const int rejected = static_cast<int>(
        std::count(c.offered.begin(), c.offered.end(), std::string("reject.json")));
    EXPECT_EQ(walker.GetFileCount(), static_cast<int>(c.offered.size()) - rejected);
  }
}

TEST_F(FileWalkerTree, StartFolderForms) {
  const std::string root = temp_.path().string();
  std::string backslashed = root + "\\sub\\";
  const struct {
    std::string folder;
    bool walked;
  } cases[] = {
      {root + "/", true},         {backslashed, true},
      {root + "/a.json", false},  // a single file is not walked
      {root + "/missing", false}, {"", false},
  };
  for (const auto& c : cases) {
    LFileWalkerFolder walker;
    Collector collector(temp_.path());
    const std::u16string folder = Utf8ToUtf16(c.folder);
    walker.SetFolder(folder.c_str());
    walker.SetCallBack(&collector);
    EXPECT_EQ(walker.Walk(), c.walked) << c.folder;
  }
  LFileWalkerFolder walker;
  walker.SetFolder(nullptr);
  EXPECT_FALSE(walker.Walk());
}

TEST_F(FileWalkerTree, StopFromTheCallbackEndsEveryLevel) {
  testsupport::WriteWholeFile(temp_ / "sub" / "deeper" / "stop.xml", "<a/>");
  LFileWalkerFolder walker;
  Collector collector(temp_.path(), &walker);
  const std::u16string root = Root();
  walker.SetFolder(root.c_str());
  walker.SetIncludeSubfolders(true);
  walker.SetCallBack(&collector);
  EXPECT_TRUE(walker.Walk());
  ASSERT_FALSE(collector.offered.empty());
  EXPECT_EQ(fs::path(collector.offered.back()).filename(), "stop.xml");
}

TEST(FileWalker, WithoutCallbackNothingMatches) {
  LFileWalkerFolder walker;
  bool matched = true;
  EXPECT_FALSE(walker.MatchesExtensionFilter(u"/d/a.json", matched));
  EXPECT_FALSE(matched);
}

namespace {

// Collects the entries skipped, as "NAME: REASON" relative to the walked folder.
class SkipCollector : public Collector {
public:
  using Collector::Collector;
  void OnSkipped(const std::u16string& path, const std::u16string& reason) override {
    const std::string shown = Utf16ToUtf8(path);
    skipped.push_back(shown.substr(shown.rfind('/') + 1) + ": " + Utf16ToUtf8(reason));
  }
  std::vector<std::string> skipped;
};

}  // namespace

// Entries the filter lets through that cannot be opened by their name are
// told with the reason, never offered: a name that is not UTF-8 would decode
// to the name of another file.
TEST_F(FileWalkerTree, EntriesThatCannotBeOpenedAreSkippedWithAReason) {
  testsupport::WriteWholeFile(temp_ / "b\xFF.json", "{");
  testsupport::WriteWholeFile(temp_ / "b\xEF\xBF\xBD.json", "{}");
  fs::create_symlink(temp_ / "missing", temp_ / "gone.json");
  fs::create_symlink(temp_ / "loop.json", temp_ / "loop.json");
  ::mkfifo((temp_ / "pipe.xml").c_str(), 0600);  // not a json name: not told
  fs::create_directory(temp_ / "dir\xC3(");
  testsupport::WriteWholeFile(temp_ / "dir\xC3(" / "f.json", "{}");

  const struct {
    bool subfolders;
    std::vector<std::string> skipped;
  } cases[] = {
      {false,
       {"b\\xFF.json: its name is not valid UTF-8.", "gone.json: No such file or directory",
        "loop.json: Too many levels of symbolic links",
        "pipe.json: it is a FIFO, not a regular file."}},
      {true,
       {"b\\xFF.json: its name is not valid UTF-8.",
        "dir\\xC3(: the folder's name is not valid UTF-8.", "gone.json: No such file or directory",
        "loop.json: Too many levels of symbolic links",
        "pipe.json: it is a FIFO, not a regular file."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subfolders);
    LFileWalkerFolder walker;
    SkipCollector collector(temp_.path());
    walker.SetFolder(Root().c_str());
    walker.SetIncludeSubfolders(c.subfolders);
    walker.SetExtensions({u"json"});
    walker.SetCallBack(&collector);
    ASSERT_TRUE(walker.Walk());
    std::sort(collector.skipped.begin(), collector.skipped.end());
    EXPECT_EQ(collector.skipped, c.skipped);
    const std::vector<std::string> offered = collector.Sorted();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "b\xEF\xBF\xBD.json"), 1);
    EXPECT_EQ(walker.GetFileCount(), static_cast<int>(offered.size()) - 1);  // reject.json
  }
}

namespace {

// Takes every name: offered as the bytes of the name, each file read back
// through them.
class AnyNameCollector : public SkipCollector {
public:
  using SkipCollector::SkipCollector;
  bool OnFile(const std::u16string& path) override {
    const std::string bytes = FileNameToBytes(path);
    contents.push_back(bytes.substr(bytes.rfind('/') + 1) + "=" +
                       testsupport::ReadWholeFile(fs::path(bytes)));
    return true;
  }
  bool OpensAnyName() const override { return true; }
  std::vector<std::string> contents;
};

}  // namespace

// A callback that opens names by their bytes gets those that are not UTF-8
// too, each distinct from the name its decoding would give.
TEST_F(FileWalkerTree, NamesThatAreNotUTF8GoToACallbackThatOpensThem) {
  testsupport::WriteWholeFile(temp_ / "b\xFF.json", "{");
  testsupport::WriteWholeFile(temp_ / "b\xEF\xBF\xBD.json", "{}");
  fs::create_symlink(temp_ / "missing", temp_ / "gone.json");
  fs::create_directory(temp_ / "dir\xC3(");
  testsupport::WriteWholeFile(temp_ / "dir\xC3(" / "f.json", "[]");
  LFileWalkerFolder walker;
  AnyNameCollector collector(temp_.path());
  walker.SetFolder(Root().c_str());
  walker.SetIncludeSubfolders(true);
  walker.SetExtensions({u"json"});
  walker.SetCallBack(&collector);
  ASSERT_TRUE(walker.Walk());
  std::sort(collector.skipped.begin(), collector.skipped.end());
  for (const char* expected : {"b\xFF.json={", "b\xEF\xBF\xBD.json={}", "f.json=[]"}) {
    EXPECT_EQ(std::count(collector.contents.begin(), collector.contents.end(), expected), 1)
        << expected;
  }
  EXPECT_EQ(collector.skipped,
            (std::vector<std::string>{"gone.json: No such file or directory",
                                      "pipe.json: it is a FIFO, not a regular file."}));
}
