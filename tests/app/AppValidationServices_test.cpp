// The application's validation services: what Start loads and how documents
// see it through schema resolution.
#include "app/AppValidationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/SchemaFileLists.h"
#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Follows two routes to a schema through one resolution object: a pool the document names, and the
// meta-schema for a document that is itself a JSON Schema.
TEST(AppValidationServices, PoolsAndMetaSchemasReachSchemaResolution) {
  testsupport::TempFolder folder("docvalid-services");
  testsupport::WriteWholeFile(folder.path() / "order.json", R"({"type": "object"})");
  // The pool entry is a relative name, and order.json lies beside the configuration file. The id
  // and the title differ in letter case, so the two can be told apart below.
  testsupport::WriteWholeFile(folder.path() / "pools.json",
                              R"([{"id": "shop", "title": "Shop", "entries": ["order.json"]}])");
  LAppOptions options;
  options.JSONSchemaPoolsConfigPath = Utf8ToUtf16((folder.path() / "pools.json").string());
  options.JSONSchemaDraft202012 = Utf8ToUtf16(testsupport::BuildDir() + "/Schemas/draft202012");
  // The test does not create this file, so Start has to succeed without a catalog on disk.
  options.StdXMLCatalog = Utf8ToUtf16((folder.path() / "none.xml").string());
  options.UseWinInetNetAccessor = false;
  LFileExtensionTable extensions;

  LAppValidationServices services;
  // An assertion ends the test here, since everything after it depends on started services.
  ASSERT_TRUE(services.Start(options, Utf8ToUtf16(folder.path().string()), nullptr));
  LFileDocumentLoader files;
  // The pools are loaded by a call of their own after Start, and before the resolution services
  // are taken from the object.
  services.SchemaPools().LoadFromFile(options.JSONSchemaPoolsConfigPath, &files);
  EXPECT_NE(services.DocumentValidator(), nullptr);
  EXPECT_NE(services.SchemaValidator(), nullptr);
  EXPECT_NE(services.XMLCatalog(), nullptr);
  const LSchemaResolutionServices resolution = services.ResolutionServices(options, extensions);

  LDocumentAssociations pool;
  // This is the spelling of the pool's title, not of its id "shop".
  pool.schemaPoolName = u"Shop";
  const LJSONSchemaSource shop = ResolveSchemaSource(pool, 0, u"a.json", &resolution);
  EXPECT_EQ(shop.kind, kSchemaSourcePool);
  EXPECT_TRUE(shop.HasSchema());

  LDocumentAssociations schema;
  // No pool is named this time, yet the source is again of the pool kind, because the document is
  // marked as a schema.
  schema.isJSONSchema = true;
  const LJSONSchemaSource meta = ResolveSchemaSource(schema, 4, u"s.json", &resolution);
  EXPECT_EQ(meta.kind, kSchemaSourcePool);
  EXPECT_TRUE(meta.HasSchema());

  // After Stop the validator getter gives null, so pointers fetched earlier should not be kept
  // beyond this call.
  services.Stop();
  EXPECT_EQ(services.DocumentValidator(), nullptr);
  EXPECT_FALSE(services.IsXMLStarted());
}

// What the services say in the status bar.
class LStatusPanes : public LValidationPanes {
public:
  void AddToReportsPane(std::shared_ptr<const LValidateResults>) override {}
  void RefreshResultsPane(bool) override {}
  void SetResultsPaneCaption(std::u16string_view) override {}
  void SelectJSONSchema(LQuorriDocument&) override {}
  // Status texts and the idle notice go into one list, so a test can check their order as well as
  // their wording.
  void ShowStatusText(std::u16string_view text) override { texts->emplace_back(text); }
  void ShowIdleStatusText() override { texts->emplace_back(u"idle"); }
  // Lent by the test and used without a null check, so it must be set before the panes are handed
  // over.
  std::vector<std::u16string>* texts = nullptr;
};

TEST(AppValidationServices, TheSchemaValidatorLoadsTheBuiltInSchemasOnFirstUse) {
  testsupport::TempFolder folder("builtin-schemas");
  // The target namespace is made up for this test, so finding it in the validator's model later
  // proves that this very file was loaded.
  testsupport::WriteWholeFile(folder.path() / "xslt.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:builtin-xslt">
  <xs:element name="stylesheet" type="xs:string"/>
</xs:schema>
)");
  // The tag is cut off, which makes the file malformed and its loading fail.
  testsupport::WriteWholeFile(folder.path() / "broken.xsd", "<xs:schema");
  LAppOptions options;
  options.StdXMLCatalog = Utf8ToUtf16((folder.path() / "none.xml").string());
  options.UseWinInetNetAccessor = false;
  options.SchemaForW3CSchema = Utf8ToUtf16((folder.path() / "broken.xsd").string());
  options.SchemaForXSLT20 = Utf8ToUtf16((folder.path() / "xslt.xsd").string());
  // With this setting empty, no third loading text may appear in the list.
  options.SchemaForISOSchematron.clear();
  LFileExtensionTable extensions;
  // Declared before the services, the list is destroyed after them, so the panes they own never
  // hold a dangling pointer to it. The options and the extension table, passed by address, outlive
  // the services for the same reason.
  std::vector<std::u16string> texts;
  auto panes = std::make_unique<LStatusPanes>();
  panes->texts = &texts;

  LAppValidationServices services;
  services.SetApplicationStores(&options, &extensions);
  services.SetPanes(std::move(panes));
  ASSERT_TRUE(services.Start(options, Utf8ToUtf16(folder.path().string()), nullptr));
  EXPECT_TRUE(texts.empty());  // nothing before the first use

  // The first request triggers the loading. The broken schema comes first in the list, so the XSLT
  // text after it shows that a failure does not stop the remaining ones.
  LXercesValidator* validator = services.SchemaValidator();
  ASSERT_NE(validator, nullptr);
  // A schema that does not load is passed over silently; an empty setting is skipped.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Loading schema for W3C schema...",
                                                u"Loading schema for XSLT...", u"idle"}));
  // The texts only show that loading was attempted; the namespaces of the model show what really
  // arrived.
  const std::vector<std::u16string> spaces = SchemaNamespaces(validator->GetXSModel());
  EXPECT_NE(std::find(spaces.begin(), spaces.end(), u"urn:builtin-xslt"), spaces.end());

  // Later uses find them loaded.
  EXPECT_EQ(services.SchemaValidator(), validator);
  // Two loading texts and one idle notice make three; a second round of loading would have added
  // more.
  EXPECT_EQ(texts.size(), 3u);
}

}  // namespace
