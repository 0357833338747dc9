// The application's validation services: what Start loads and how documents
// see it through schema resolution.
#include "app/AppValidationServices.h"

#include <gtest/gtest.h>

#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

TEST(AppValidationServices, PoolsAndMetaSchemasReachSchemaResolution) {
  testsupport::TempFolder folder("docvalid-services");
  testsupport::WriteWholeFile(folder.path() / "order.json", R"({"type": "object"})");
  testsupport::WriteWholeFile(folder.path() / "pools.json",
                              R"([{"id": "shop", "title": "Shop", "entries": ["order.json"]}])");
  LAppOptions options;
  options.JSONSchemaPoolsConfigPath = Utf8ToUtf16((folder.path() / "pools.json").string());
  options.JSONSchemaDraft202012 = Utf8ToUtf16(testsupport::BuildDir() + "/Schemas/draft202012");
  options.StdXMLCatalog = Utf8ToUtf16((folder.path() / "none.xml").string());
  options.UseWinInetNetAccessor = false;
  LFileExtensionTable extensions;

  LAppValidationServices services;
  ASSERT_TRUE(services.Start(options, Utf8ToUtf16(folder.path().string()), nullptr));
  LFileDocumentLoader files;
  services.SchemaPools().LoadFromFile(options.JSONSchemaPoolsConfigPath, &files);
  EXPECT_NE(services.DocumentValidator(), nullptr);
  EXPECT_NE(services.SchemaValidator(), nullptr);
  EXPECT_NE(services.XMLCatalog(), nullptr);
  const LSchemaResolutionServices resolution = services.ResolutionServices(options, extensions);

  LDocumentAssociations pool;
  pool.schemaPoolName = u"Shop";
  const LJSONSchemaSource shop = ResolveSchemaSource(pool, 0, u"a.json", &resolution);
  EXPECT_EQ(shop.kind, kSchemaSourcePool);
  EXPECT_TRUE(shop.HasSchema());

  LDocumentAssociations schema;
  schema.isJSONSchema = true;
  const LJSONSchemaSource meta = ResolveSchemaSource(schema, 4, u"s.json", &resolution);
  EXPECT_EQ(meta.kind, kSchemaSourcePool);
  EXPECT_TRUE(meta.HasSchema());

  services.Stop();
  EXPECT_EQ(services.DocumentValidator(), nullptr);
  EXPECT_FALSE(services.IsXMLStarted());
}

}  // namespace
