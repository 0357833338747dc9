/*
 * Checks parsing of a schema catalog, the lookup of an entry by file name, and the download that
 * fills or empties a catalog. Lookup cases put entries straight into a catalog with Replace, while
 * download cases fetch files that a loopback server serves from a temporary folder. Results are
 * read back through GetEntries and FindCatalogSchemaForFile, in the last case from a second thread
 * while downloads replace the content.
 */
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/jsonschema/validator/ValidatorTestSupport.h"
#include "tests/support/TestHttpServer.h"

using validator_test::A;
using validator_test::TempFolder;
using validator_test::U;

namespace {

LJSONSchemaSource Entry(const char16_t* name, std::vector<std::u16string> patterns) {
  LJSONSchemaSource source;
  source.kind = kSchemaSourceCatalog;
  source.name = name;
  source.location = std::u16string(u"https://x.org/") + name;
  source.fileMatch = std::move(patterns);
  return source;
}

// The raw string hands the parser the escape in the first name undecoded, and it is expected back
// that way. The element that is no object still takes a place, as an entry with empty texts, so
// three elements give three entries.
TEST(SchemaCatalog, ParsesEntriesInOrderWithTheirTextsAsWritten) {
  LJSONSchemaCatalogEntries entries;
  ASSERT_TRUE(
      ParseSchemaCatalog(uR"({"version":1,"schemas":[
      {"name":"a\u0041","description":"d","url":"https://x.org/a.json",
       "fileMatch":["a.json","*.a.json"],"versions":{}},
      "not an object",
      {"name":"b"}]})",
                         entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, uR"(a\u0041)");
  EXPECT_EQ(entries[0].description, u"d");
  EXPECT_EQ(entries[0].location, u"https://x.org/a.json");
  EXPECT_EQ(entries[0].fileMatch, (std::vector<std::u16string>{u"a.json", u"*.a.json"}));
  for (const LJSONSchemaSource& entry : entries) EXPECT_EQ(entry.kind, kSchemaSourceCatalog);
  EXPECT_TRUE(entries[1].name.empty() && entries[1].location.empty());
  EXPECT_TRUE(entries[2].fileMatch.empty());

  for (const char16_t* text : {u"", u"{\"schemas\":[", u"{\"other\":[]}"}) {
    LJSONSchemaCatalogEntries none;
    EXPECT_FALSE(ParseSchemaCatalog(text, none)) << A(text);
    EXPECT_TRUE(none.empty());
  }
}

struct MatchCase {
  const char* fileName;
  const char* expected;  // the entry found, or "" for none
};

class CatalogFileMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CatalogFileMatch, FindsTheFirstMatchingEntry) {
  LJSONSchemaCatalog catalog;
  // Three entries list tsconfig.json, so their order decides: the first of them wins.
  catalog.Replace({Entry(u"any-json", {u".json", u".JSON"}), Entry(u"tsconfig", {u"tsconfig.json"}),
                   Entry(u"schema", {u"*.schema.json", u"tsconfig.json"}),
                   Entry(u"nested", {u"config/app.json"}),
                   Entry(u"second-tsconfig", {u"tsconfig.json"})});
  LJSONSchemaSource found;
  found.name = u"unchanged";
  const bool matched = FindCatalogSchemaForFile(catalog, U(GetParam().fileName), found);
  // An expected text of "" starts with its terminating zero, so the right side is true when a
  // match is expected. On a miss the name set above must survive.
  EXPECT_EQ(matched, *GetParam().expected != 0);
  EXPECT_EQ(A(found.name), matched ? GetParam().expected : "unchanged");
}

// A pattern without a wildcard also matches the end of a longer name, as my-tsconfig.json shows,
// and letter case is ignored. data.json finds nothing, so a bare extension does not claim every
// file with it.
INSTANTIATE_TEST_SUITE_P(Names, CatalogFileMatch,
                         ::testing::Values(MatchCase{"tsconfig.json", "tsconfig"},
                                           MatchCase{"my-tsconfig.json", "tsconfig"},
                                           MatchCase{"TSCONFIG.JSON", "tsconfig"},
                                           MatchCase{"a.schema.json", "schema"},
                                           MatchCase{"data.json", ""}, MatchCase{"app.json", ""},
                                           MatchCase{"", ""}));

// The catalog served by a loopback server, as the start-up download fetches it.
class CatalogDownload : public ::testing::Test {
protected:
  void SetUp() override {
    folder.Write("catalog.json", R"({"schemas":[
        {"name":"one","url":"https://x.org/1.json","fileMatch":["one.json"]},
        {"name":"two","url":"https://x.org/2.json","fileMatch":["two.json"]}]})");
    folder.Write("broken.json", R"({"schemas":[{"name":"one")");
    server = std::make_unique<testsupport::TestHttpServer>(
        std::vector<std::string>{folder.path().string()}, "jsonschema/file_server.py");
    ASSERT_TRUE(server->running());
  }
  std::u16string Url(const std::string& path) const { return U(server->Url(path)); }

  // Declared before the server and so destroyed after it, which keeps the folder object alive as
  // long as the server object.
  TempFolder folder;
  std::unique_ptr<testsupport::TestHttpServer> server;
  LJSONSchemaCatalog catalog;
};

TEST_F(CatalogDownload, FillsTheCatalog) {
  DownloadSchemaCatalog(catalog, Url("/catalog.json"));
  ASSERT_EQ(catalog.GetEntries()->size(), 2u);
  LJSONSchemaSource found;
  ASSERT_TRUE(FindCatalogSchemaForFile(catalog, u"two.json", found));
  EXPECT_EQ(found.location, u"https://x.org/2.json");
}

TEST_F(CatalogDownload, AFailedDownloadLeavesTheCatalogEmpty) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/catalog.json";
  for (const std::u16string& address :
       {Url("/missing.json"), Url("/broken.json"), U(closed), std::u16string(u"not a url")}) {
    // Filled again before each failure, so the empty list shows that the failed download cleared
    // two entries.
    DownloadSchemaCatalog(catalog, Url("/catalog.json"));
    ASSERT_EQ(catalog.GetEntries()->size(), 2u);
    DownloadSchemaCatalog(catalog, address);
    EXPECT_TRUE(catalog.GetEntries()->empty()) << A(address);
  }
}

TEST_F(CatalogDownload, ReadersNeverSeeAHalfFilledCatalog) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      const auto entries = catalog.GetEntries();
      // Zero is allowed because the reader may run before the first download is done. A size of
      // one would be a list caught while filling.
      if (entries->size() != 0 && entries->size() != 2) ++torn;
      LJSONSchemaSource found;
      FindCatalogSchemaForFile(catalog, u"one.json", found);
    }
  });
  for (int i = 0; i < 5; ++i) DownloadSchemaCatalog(catalog, Url("/catalog.json"));
  // The reader loops until this is set, so it must come before the join.
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(catalog.GetEntries()->size(), 2u);
}

}  // namespace
