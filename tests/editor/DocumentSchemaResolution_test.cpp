// Which schema a document is checked against, from its associations, draft,
// name and the application's stores.
#include "editor/document/DocumentSchemaResolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "tests/support/TestPaths.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// Title and id are separate arguments, so the table can tell a lookup by title from one by id.
LJSONSchemaPool PoolWithOneEntry(const std::u16string& id, const std::u16string& title) {
  LJSONSchemaPool pool(id);
  pool.title = title;
  LJSONSchemaPoolEntry entry;
  entry.path = u"/pools/" + id + u".json";
  pool.entries.push_back(entry);
  return pool;
}

// The application's stores as the table's rows see them.
struct Stores {
  // The paths are plain strings that are compared and not opened, so none of these files has to
  // exist. For draft 2019-09 the option names a folder, and the resolver adds schema.json to it.
  Stores() {
    options.JSONSchemaDraft4 = u"/opt/Schemas/schema_draft4.json";
    options.JSONSchemaDraft6 = u"/opt/Schemas/schema_draft6.json";
    options.JSONSchemaDraft7 = u"/opt/Schemas/schema_draft7.json";
    options.JSONSchemaDraft201909 = u"/opt/Schemas/draft201909";
    options.JSONSchemaForJSONLD = u"/opt/Schemas/jsonld_schema.json";
    pools.pools.push_back(PoolWithOneEntry(u"shop", u"Shop schemas"));
    LJSONSchemaSource entry;
    entry.kind = kSchemaSourceCatalog;
    entry.location = u"https://schemas.example/package.json";
    entry.fileMatch = {u"package.json"};
    catalog.Replace({entry});
    // Both extensions are registered, but their last numbers differ, and just the first one leads
    // to the JSON-LD schema.
    extensions.Entries = {{u"jsonld", u"JSON-LD", 1, 0, 4}, {u"geo", u"GeoJSON", 1, 0, 0}};
    vocabulary201909 = PoolWithOneEntry(u"v201909", u"");
    vocabulary202012 = PoolWithOneEntry(u"v202012", u"");
    // Holds the addresses of this object's own members. A copy of Stores would still point into
    // the original, so the object is used in place.
    services = {&options, &pools, &catalog, &extensions, &vocabulary201909, &vocabulary202012};
  }
  LAppOptions options;
  LJSONSchemaPoolsContainer pools;
  LJSONSchemaCatalog catalog;
  LFileExtensionTable extensions;
  LJSONSchemaPool vocabulary201909, vocabulary202012;
  LSchemaResolutionServices services;
};

// One row of the table: the associations, draft and name that go in, and the source that must come
// out.
struct ResolutionCase {
  const char* name;
  LDocumentAssociations associations;
  std::int32_t draft;
  std::u16string displayName;
  std::int32_t kind;
  std::u16string location;  // kinds 0 and 1
  std::u16string poolId;    // kind 3, or the pool a kind 0 source carries
};

// The order of precedence is an associated path, then a pool, then the meta-schema of a schema
// document, then the catalog by file name, and last the file extension.
TEST(SchemaResolution, TableOfRoads) {
  auto schema = [](std::u16string path) {
    LDocumentAssociations a;
    a.jsonSchemaPath = std::move(path);
    return a;
  };
  auto pool = [](std::u16string name) {
    LDocumentAssociations a;
    a.schemaPoolName = std::move(name);
    return a;
  };
  auto schemaDocument = [] {
    LDocumentAssociations a;
    a.isJSONSchema = true;
    return a;
  };
  // Carries a path and a valid pool title together, so the first row shows that the path wins.
  LDocumentAssociations both = schema(u"order.json");
  both.schemaPoolName = u"Shop schemas";
  // Several rows use package.json, which the catalog knows, to show that an earlier road ends the
  // search. An unknown pool gives no schema at all, and a draft 7 schema document gets its
  // meta-schema. The names PACKAGE.JSON and data.JsonLD show that the folder is ignored and letter
  // case does not matter. An unknown draft is treated like 2020-12.
  const ResolutionCase cases[] = {
      {"AssociatedPathWins", both, kSchemaDraft07, u"a.json", kSchemaSourcePath, u"order.json",
       u""},
      {"PoolByTitle", pool(u"Shop schemas"), 0, u"a.json", kSchemaSourcePool, u"", u"shop"},
      {"PoolIdIsNoTitle", pool(u"shop"), 0, u"a.json", kSchemaSourceNone, u"", u""},
      {"UnknownPoolStopsTheRoad", pool(u"Gone"), 0, u"package.json", kSchemaSourceNone, u"", u""},
      {"Draft4MetaSchema", schemaDocument(), kSchemaDraft04, u"s.json", kSchemaSourcePath,
       u"/opt/Schemas/schema_draft4.json", u""},
      {"Draft6MetaSchema", schemaDocument(), kSchemaDraft06, u"s.json", kSchemaSourcePath,
       u"/opt/Schemas/schema_draft6.json", u""},
      {"Draft7MetaSchema", schemaDocument(), kSchemaDraft07, u"package.json", kSchemaSourcePath,
       u"/opt/Schemas/schema_draft7.json", u""},
      {"Draft201909FileWithVocabularies", schemaDocument(), kSchemaDraft2019, u"s.json",
       kSchemaSourcePath, u"/opt/Schemas/draft201909/schema.json", u"v201909"},
      {"Draft202012Pool", schemaDocument(), kSchemaDraft2020, u"s.json", kSchemaSourcePool, u"",
       u"v202012"},
      {"UnknownDraftTakesTheNewest", schemaDocument(), kSchemaDraftUnknown, u"s.json",
       kSchemaSourcePool, u"", u"v202012"},
      {"CatalogByFileName",
       {},
       0,
       u"/work/PACKAGE.JSON",
       kSchemaSourceCatalog,
       u"https://schemas.example/package.json",
       u""},
      {"JSONLDExtension",
       {},
       0,
       u"/work/data.JsonLD",
       kSchemaSourcePath,
       u"/opt/Schemas/jsonld_schema.json",
       u""},
      {"OtherExtensionType", {}, 0, u"map.geo", kSchemaSourceNone, u"", u""},
      {"NoExtension", {}, 0, u"untitled", kSchemaSourceNone, u"", u""},
  };
  Stores stores;
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LJSONSchemaSource source =
        ResolveSchemaSource(c.associations, c.draft, c.displayName, &stores.services);
    EXPECT_EQ(source.kind, c.kind);
    // Converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf16ToUtf8(source.location), Utf16ToUtf8(c.location));
    EXPECT_EQ(Utf16ToUtf8(source.pool.id), Utf16ToUtf8(c.poolId));
  }
}

TEST(SchemaResolution, MissingStoresAnswerNone) {
  LDocumentAssociations associated;
  associated.jsonSchemaPath = u"s.json";
  // Without the application nothing resolves, not even an association.
  EXPECT_EQ(ResolveSchemaSource(associated, 0, u"a.json", nullptr).kind, kSchemaSourceNone);

  // A services object without stores differs from a null pointer: an associated path needs no
  // store and still resolves, while the other roads find nothing.
  LSchemaResolutionServices none;
  EXPECT_EQ(ResolveSchemaSource(associated, 0, u"a.json", &none).kind, kSchemaSourcePath);
  LDocumentAssociations pool;
  pool.schemaPoolName = u"Shop schemas";
  EXPECT_EQ(ResolveSchemaSource(pool, 0, u"a.json", &none).kind, kSchemaSourceNone);
  LDocumentAssociations schema;
  schema.isJSONSchema = true;
  // The draft 7 file name comes from the options and the 2020-12 pool from its own store, so both
  // drafts are tried without them.
  EXPECT_EQ(ResolveSchemaSource(schema, kSchemaDraft07, u"s.json", &none).kind, kSchemaSourceNone);
  EXPECT_EQ(ResolveSchemaSource(schema, kSchemaDraft2020, u"s.json", &none).kind,
            kSchemaSourceNone);
  // This name would match the catalog entry if there were a catalog.
  EXPECT_EQ(ResolveSchemaSource({}, 0, u"package.json", &none).kind, kSchemaSourceNone);
}

// The first fields describe what the XML parser found in the document, and the last three what
// must be resolved from it.
struct XMLLocationCase {
  const char* name;
  std::vector<std::u16string> schemaLocations;
  std::vector<std::u16string> noNamespaceLocations;
  std::u16string doctypeSystemId;
  bool schemaNamespace;
  bool schematron;
  std::u16string location;
  bool isDTD;
  bool builtIn;
};

// A schemaLocation pair comes before a location without namespace, and that before the DOCTYPE's
// system id. The built-in grammars serve schema and Schematron documents that name nothing. In a
// pair the first part is the namespace and the second the file, with blanks and line breaks as
// separators.
TEST(SchemaResolution, XMLSchemaLocationTable) {
  const XMLLocationCase cases[] = {
      {"PairGivesItsFileFromTheFolder",
       {u"urn:books books.xsd"},
       {},
       u"",
       false,
       false,
       u"/data/docs/books.xsd",
       false,
       false},
      {"PairOverLines",
       {u"\n  urn:books\n    ../xsd/books.xsd  "},
       {},
       u"",
       false,
       false,
       u"/data/xsd/books.xsd",
       false,
       false},
      {"SchemaLocationBeforeNoNamespace",
       {u"urn:a a.xsd"},
       {u"b.xsd"},
       u"b.dtd",
       false,
       false,
       u"/data/docs/a.xsd",
       false,
       false},
      {"NoNamespaceBeforeDTD",
       {},
       {u"b.xsd"},
       u"b.dtd",
       false,
       false,
       u"/data/docs/b.xsd",
       false,
       false},
      {"DTDSystemId", {}, {}, u"note.dtd", false, false, u"/data/docs/note.dtd", true, false},
      {"AbsoluteAndURLKept",
       {},
       {u"https://x.example/s.xsd"},
       u"",
       false,
       false,
       u"https://x.example/s.xsd",
       false,
       false},
      {"SchemaDocumentUsesBuiltIns", {}, {}, u"", true, false, u"", false, true},
      {"SchematronUsesBuiltIns", {}, {}, u"", false, true, u"", false, true},
      {"NothingAtAll", {}, {}, u"", false, false, u"", false, false},
  };
  for (const XMLLocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    LXMLInfo info;
    info.schemaLocationValues = c.schemaLocations;
    info.noNamespaceSchemaLocationValues = c.noNamespaceLocations;
    // The table has no column for the DOCTYPE itself; a system id in the row implies one.
    info.hasDoctype = !c.doctypeSystemId.empty();
    info.doctypeSystemId = c.doctypeSystemId;
    info.declaresSchemaNamespace = c.schemaNamespace;
    // Relative locations start from the folder of this path: ../xsd/books.xsd leaves /data/docs
    // and becomes /data/xsd/books.xsd. A full URL is kept as it is.
    const LXMLSchemaLocation result =
        ResolveXMLSchemaLocation(info, c.schematron, u"/data/docs/doc.xml");
    EXPECT_EQ(Utf16ToUtf8(result.location), Utf16ToUtf8(c.location));
    EXPECT_EQ(result.isDTD, c.isDTD);
    EXPECT_EQ(result.useBuiltInGrammars, c.builtIn);
  }
}

TEST(SchemaResolution, AssignedRootSchemaPath) {
  LJSONSchemaSource path;
  path.kind = kSchemaSourcePath;
  path.location = u"schemas/order.json";
  // The relative path is joined to the document's folder, /data. In the next call the XML schema
  // location is not empty and takes precedence over the JSON source.
  EXPECT_EQ(GetAssignedRootSchemaPath(u"", path, u"/data/a.json"), u"/data/schemas/order.json");
  EXPECT_EQ(GetAssignedRootSchemaPath(u"/x/books.xsd", path, u"/data/a.xml"), u"/x/books.xsd");
  // A pool without a root entry names nothing.
  LJSONSchemaSource pool;
  pool.kind = kSchemaSourcePool;
  // The index -1 means that no entry of the pool is the root.
  pool.pool.rootIndex = -1;
  EXPECT_EQ(GetAssignedRootSchemaPath(u"", pool, u"/data/a.json"), u"");
}

// Reads real files, so it needs the Schemas folder in the build directory. The pool must hold the
// root schema and the vocabularies it refers to.
TEST(SchemaResolution, MetaSchemaPoolOfTheInstalledFolder) {
  LFileDocumentLoader loader;
  const std::u16string folder = Utf8ToUtf16(testsupport::BuildDir() + "/Schemas/draft202012");
  const LJSONSchemaPool pool = LoadMetaSchemaPool(folder, u"2020-12", &loader);
  // Stops the test here if the folder could not be loaded, since the checks below depend on its
  // entries.
  ASSERT_GT(pool.entries.size(), 1u);
  LJSONSchemaPoolEntry root;
  ASSERT_TRUE(pool.GetRootEntry(root));
  EXPECT_EQ(root.path, folder + u"/schema.json");
  // The vocabulary is found by its registered URI rather than by its file path, which is how
  // references between the schemas name it.
  EXPECT_NE(pool.FindRegisteredSchema(u"https://json-schema.org/draft/2020-12/meta/core"), nullptr);

  // A folder that cannot be read gives an empty pool without a root, so callers can tell it by its
  // entries or by the index.
  const LJSONSchemaPool missing = LoadMetaSchemaPool(u"/nonexistent/folder", u"x", &loader);
  EXPECT_TRUE(missing.entries.empty());
  EXPECT_EQ(missing.rootIndex, -1);
}

}  // namespace
