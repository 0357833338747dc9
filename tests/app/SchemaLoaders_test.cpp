// The pieces of the application's schema loaders that need no window: the
// loader a worker uses without a main frame, and the catalog download with
// its cancel flag.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/AppDocumentLoader.h"
#include "foundation/StringConvert.h"
#include "frame/messages/LWorkerJob.h"
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

namespace {

TEST(SchemaLoaders, AWorkersLoaderWithoutAFrameReadsFilesOnly) {
  testsupport::TempFolder folder("schema-loaders");
  testsupport::WriteWholeFile(folder.path() / "pools.json", "[]");
  const std::u16string path = Utf8ToUtf16((folder.path() / "pools.json").string());
  std::atomic<bool> stop{false};
  LAppDocumentLoader loader(nullptr, &stop);
  std::u16string text, error;
  ASSERT_TRUE(loader.LoadDocument(path, text, error, kAnyDocument, kNoSizeLimit));
  EXPECT_EQ(text, u"[]");
  text.clear();
  EXPECT_FALSE(loader.LoadDocument(path, text, error, kOpenDocumentsOnly, kNoSizeLimit));
  EXPECT_TRUE(text.empty());
}

TEST(SchemaLoaders, TheCatalogComesFromItsAddressAndAStalledDownloadIsCancelled) {
  testsupport::TempFolder folder("schema-catalog");
  testsupport::WriteWholeFile(
      folder.path() / "catalog.json",
      R"({"schemas": [{"name": "Order", "description": "Orders", "url": "https://e.test/o.json",)"
      R"( "fileMatch": ["order.json"]}, {"name": "Person", "url": "https://e.test/p.json"}]})");
  testsupport::TestHttpServer server({"--files", folder.path().string()});
  LJSONSchemaCatalog catalog;
  DownloadSchemaCatalog(catalog, Utf8ToUtf16(server.Url("/files/catalog.json")));
  const auto entries = catalog.GetEntries();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, u"Order");
  EXPECT_EQ((*entries)[0].fileMatch, std::vector<std::u16string>{u"order.json"});
  EXPECT_EQ((*entries)[1].name, u"Person");

  // An empty address fetches nothing and leaves the catalog empty.
  DownloadSchemaCatalog(catalog, u"");
  EXPECT_TRUE(catalog.GetEntries()->empty());

  // A download that gets no body ends soon after its worker is cancelled,
  // as at shut-down; the catalog stays empty.
  DownloadSchemaCatalog(catalog, Utf8ToUtf16(server.Url("/files/catalog.json")));
  LWorkerJob job;
  std::atomic<bool> started{false};
  ASSERT_TRUE(job.Start(
      [&](const std::atomic<bool>& cancel) {
        started = true;
        DownloadSchemaCatalog(catalog, Utf8ToUtf16(server.Url("/slow")), &cancel);
      },
      16000));
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto before = std::chrono::steady_clock::now();
  job.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_TRUE(catalog.GetEntries()->empty());
}

}  // namespace
