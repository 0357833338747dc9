/*
 * Checks which paths become recent-file entries, and how a list of them comes back after a save
 * and a load through a registry key kept in a temporary file. The second test works on one key in
 * three steps, so each step starts from the values the step before left behind.
 */
#include "app/RecentFileList.h"

#include <gtest/gtest.h>

#include "platform/UserRegistry.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(RecentFileList, EntriesAreNormalisedPathsAndNeverURLs) {
  struct Case {
    const char16_t* path;
    const char16_t* entry;
  };
  const Case cases[] = {
      {u"/data/a.json", u"/data/a.json"},
      {u"  /data/b.json ", u"/data/b.json"},
      {u"/data/C.JSON", u"/data/C.JSON"},  // the case is kept
      {u"https://example.org/a.json", u""},
      {u"http://example.org/a.json", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(RecentFileEntry(c.path), c.entry);
}

TEST(RecentFileList, TheListGoesThroughTheStoreInOrderAndAtMostTen) {
  TempFolder dir;
  platform::UserRegistry store((dir.path() / "registry.txt").string());
  auto key = platform::RegistryKey::Create(store, u"Software\\test\\Recent File List");
  ASSERT_NE(key, nullptr);
  std::vector<std::u16string> files;
  for (int i = 0; i < 12; ++i) files.push_back(u"/f" + std::u16string(1, u'a' + i) + u".json");
  // The URL sits second, so the limit has to count kept entries: the first ten raw items would end
  // at /fi.json, while the expected list ends at /fj.json.
  files.insert(files.begin() + 1, u"https://example.org/x.json");
  SaveRecentFiles(*key, files);
  std::vector<std::u16string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(u"/f" + std::u16string(1, u'a' + i) + u".json");
  EXPECT_EQ(LoadRecentFiles(*key), expected) << "the URL is left out, ten are kept";

  // A shorter list removes the values of the entries it no longer has.
  SaveRecentFiles(*key, {u"/only.json"});
  EXPECT_EQ(LoadRecentFiles(*key), std::vector<std::u16string>{u"/only.json"});
  platform::RegistryValue value;
  // Querying the value itself shows that it left the store and was not merely skipped by the load.
  EXPECT_EQ(key->Query(u"File2", value), platform::RegistryStatus::NotFound);

  // A URL written into the store by hand is not offered.
  key->SetString(u"File2", u"https://example.org/y.json");
  key->SetString(u"File3", u"/third.json");
  // The load passes over the refused File2 and still goes on to File3.
  EXPECT_EQ(LoadRecentFiles(*key), (std::vector<std::u16string>{u"/only.json", u"/third.json"}));
}

}  // namespace
