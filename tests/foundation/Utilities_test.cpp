/*
 * Checks small helpers for elapsed time, folder paths and resource lookup, then the start values,
 * copying and cleanup of the document records. The path tests that depend on the user's documents
 * folder first redirect the environment to a temporary home, so results do not depend on who runs
 * them. The others work on plain values.
 */
#include "foundation/Utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/DocumentRecords.h"
#include "foundation/StringConvert.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// Points HOME and XDG_CONFIG_HOME at a fresh folder for the life of the object,
// so that the documents folder is <folder>/Docs (through the user-dirs file)
// or, without the xdg-user-dir helper, <folder>/Documents.
class FakeHome {
public:
  FakeHome() { folder_.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"); }
  std::string path() const { return path_; }
  std::u16string documents() const {
    // Repeats the choice that depends on the machine, so the expected folder is right whether or
    // not the helper is installed.
    const bool helper = std::filesystem::exists("/usr/bin/xdg-user-dir");
    return Utf8ToUtf16(path_ + (helper ? "/Docs" : "/Documents"));
  }

private:
  // The order of these members matters: the path is taken from the folder, and both variables are
  // set from the path. Destruction runs in reverse, so the variables go before the folder they
  // point to.
  testsupport::TempFolder folder_{"utilities"};
  std::string path_ = folder_.path().string();
  testsupport::ScopedEnv home_{"HOME", path_};
  testsupport::ScopedEnv configHome_{"XDG_CONFIG_HOME", path_ + "/config"};
};

}  // namespace

TEST(Utilities, FormatsElapsedTimeWithinADay) {
  struct Case {
    std::int64_t seconds;
    std::u16string text;
  };
  // Whole days are dropped: 90000 seconds are 86400 + 3600 and show as one hour. A negative time
  // shows as zero.
  const Case cases[] = {
      {0, u"00:00:00 (h:m:s)"},     {59, u"00:00:59 (h:m:s)"},    {3725, u"01:02:05 (h:m:s)"},
      {86399, u"23:59:59 (h:m:s)"}, {90000, u"01:00:00 (h:m:s)"}, {-5, u"00:00:00 (h:m:s)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatElapsedTime(c.seconds), c.text) << c.seconds;
}

TEST(Utilities, TrimsAndJoinsFolderPaths) {
  struct Case {
    std::u16string text, expected;
  };
  // Backslashes count as separators, and blanks are cut at both ends. A path made just of
  // separators becomes "/" and not an empty text, which would lose the root.
  const Case cases[] = {
      {u"/data\\\\", u"/data"},
      {u"  /data/ \t", u"/data"},
      {u"/", u"/"},
      {u"\\\\", u"/"},
      {u"rel//", u"rel"},
      {u"", u""},
      {u"   ", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimFolderPath(c.text), c.expected);

  EXPECT_EQ(JoinResourcePath(u"/opt/app", u""), u"/opt/app");
  EXPECT_EQ(JoinResourcePath(u"/opt/app", u"res/a.xsl"), u"/opt/app/res/a.xsl");
  EXPECT_EQ(JoinResourcePath(u"/", u"a.xsl"), u"/a.xsl");
  // Without a base folder the result is empty, so the bare name is not taken as a path relative to
  // the current folder.
  EXPECT_EQ(JoinResourcePath(u"", u"a.xsl"), u"");
}

TEST(Utilities, ResourcePathsFallBackToTheDocumentsFolder) {
  // Must exist before the first lookup and stay until the last, since the functions find the
  // documents folder through the environment.
  FakeHome home;
  const std::u16string documents = home.documents();
  EXPECT_EQ(GetDocumentsProductPath(u"Schemas/a.json"), documents + u"/Quorrimark/Schemas/a.json");
  EXPECT_EQ(GetDocumentsProductPath(u""), documents + u"/Quorrimark/");

  // The folder already ends in a slash, and the expected paths show that no second one is added.
  const std::u16string folder = Utf8ToUtf16(home.path()) + u"/app/";
  std::filesystem::create_directories(home.path() + "/app");
  std::ofstream(home.path() + "/app/here.xsl").put('x');
  // Found beside the program: that path.
  EXPECT_EQ(ResolveResourcePath(folder, u"here.xsl"), folder + u"here.xsl");
  // Found nowhere: the documents path, not the candidate.
  EXPECT_EQ(ResolveResourcePath(folder, u"missing.xsl"), documents + u"/Quorrimark/missing.xsl");
  EXPECT_EQ(ResolveResourcePath(u"", u""), documents + u"/Quorrimark/");
}

TEST(DocumentRecords, StartValuesAndClear) {
  LJSONDocumentState state;
  EXPECT_EQ(state.documentTree, nullptr);
  EXPECT_EQ(state.number, 100);
  LDocumentSchemaReference reference;
  EXPECT_EQ(reference.kind, 3);
  EXPECT_TRUE(reference.flag);
  LJSONReferenceTarget target;
  EXPECT_EQ(target.startPosition, -1);
  EXPECT_EQ(target.endPosition, -1);
  EXPECT_EQ(target.line, 0);

  LXMLElementInfo info;
  // Each field gets a value other than its cleared one, so a field that Clear skipped would be
  // noticed. The upper bound returns to -1, not 0.
  info.enumeration = {u"a"};
  info.documentation = u"doc";
  info.name = u"n";
  info.minOccurs = 2;
  info.maxOccurs = 5;
  info.inherited = true;
  info.Clear();
  EXPECT_TRUE(info.enumeration.empty());
  EXPECT_TRUE(info.documentation.empty());
  EXPECT_TRUE(info.name.empty());
  EXPECT_EQ(info.minOccurs, 0);
  EXPECT_EQ(info.maxOccurs, -1);
  EXPECT_FALSE(info.inherited);
}

TEST(DocumentRecords, SnapshotCopiesTextAndValues) {
  LDocumentTextSnapshot source;
  source.text.AppendString(u"{\"a\":1}");
  source.version = 7;
  source.value = 3;
  LDocumentTextSnapshot copy;
  // The target starts with text of its own to show that copying replaces it and does not append.
  copy.text.AppendString(u"old text");
  copy.CopyFrom(source);
  std::u16string text;
  ASSERT_TRUE(copy.text.ToString(text, false));
  EXPECT_EQ(text, u"{\"a\":1}");
  EXPECT_EQ(copy.version, 7);
  EXPECT_EQ(copy.value, 3);
  // Copying onto itself must keep the text; emptying the target before reading the source would
  // lose it.
  copy.CopyFrom(copy);
  ASSERT_TRUE(copy.text.ToString(text, false));
  EXPECT_EQ(text, u"{\"a\":1}");
}

TEST(DocumentRecords, DeletesOwnedMapValues) {
  int deleted = 0;
  // Counts destructor calls through a pointer, so the total can still be read after the objects
  // are gone.
  struct Counted {
    int* counter;
    ~Counted() { ++*counter; }
  };
  std::map<int, Counted*> map = {{2, new Counted{&deleted}}, {1, new Counted{&deleted}}};
  // Both values are deleted and the entries removed too, so no dangling pointers stay in the map.
  DeleteMapWithOwnedValues(map);
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(map.empty());
}
