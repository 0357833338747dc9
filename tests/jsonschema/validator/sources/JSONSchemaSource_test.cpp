/*
 * Checks how a schema source turns its kind and content into a schema root. Path and catalog
 * sources read their location through a document loader, a tree source hands out the tree it
 * holds, and a pool source hands out its pool's root entry. Each call also reports whether the
 * tree was built just now and fills the reference sets that go with it. The in-memory loader
 * records its requests, which shows what address a location was resolved to and how often the text
 * was read.
 */
#include "jsonschema/validator/sources/JSONSchemaSource.h"

#include <gtest/gtest.h>

#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"

using validator_test::MemoryDocumentLoader;
using validator_test::U;

namespace {

std::unique_ptr<LJSONSchemaNode> BuildSchema(const std::string& json,
                                             LJSONSchemaReferenceSets& sets) {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(std::u16string_view(U(json)), true, wellFormed);
  return CreateSchemaFromJSONDocument(document.get(), u"", true, sets);
}

struct Loaded {
  std::shared_ptr<LJSONSchemaNode> root;
  // Starts as true, so a false seen in a test must have been written by GetSchemaRoot.
  bool loadedNow = true;
  LJSONSchemaReferenceSets sets;
};

Loaded Get(const LJSONSchemaSource& source, const std::u16string& basePath,
           LDocumentLoader* loader) {
  Loaded loaded;
  loaded.root = source.GetSchemaRoot(basePath, loaded.loadedNow, loaded.sets, loader);
  return loaded;
}

TEST(SchemaSource, RelativeLocationLoadsAndRecordsThePathBesideTheDocument) {
  MemoryDocumentLoader loader;
  loader.documents[u"/work/schema.json"] =
      uR"({"$id":"http://x.org/s","properties":{"a":{"$ref":"defs.json"}}})";
  LJSONSchemaSource source;
  source.kind = kSchemaSourcePath;
  source.location = u"schema.json";
  Loaded loaded = Get(source, u"/work/data.json", &loader);
  ASSERT_TRUE(loaded.root);
  EXPECT_TRUE(loaded.loadedNow);
  EXPECT_EQ(loader.requests, std::vector<std::string>{"/work/schema.json"});
  // The tree knows where it came from, so its relative references are taken
  // from /work; the source keeps the text as typed.
  EXPECT_EQ(loaded.root->GetRootSchemaPath(), u"/work/schema.json");
  EXPECT_EQ(source.location, u"schema.json");
  EXPECT_NE(LJSONSchemaReferenceSets::FindFirst(loaded.sets.identifiers, u"http://x.org/s"),
            nullptr);
}

// The loader holds no documents, so nothing loads here; what counts is the address each request
// carries.
TEST(SchemaSource, LocationIsHandedOnUnchangedWithoutABaseOrWhenNotRelative) {
  MemoryDocumentLoader loader;
  LJSONSchemaSource source;
  source.kind = kSchemaSourceCatalog;
  for (const char16_t* location : {u"schema.json", u"https://x.org/s.json", u"/abs/s.json"}) {
    source.location = location;
    // Only the plain file name starts with s, and it gets an empty base. The other two get a real
    // base, which must not alter them.
    Get(source, location[0] == u's' ? u"" : u"/work/data.json", &loader);
  }
  EXPECT_EQ(loader.requests,
            (std::vector<std::string>{"schema.json", "https://x.org/s.json", "/abs/s.json"}));
}

TEST(SchemaSource, NothingToLoadGivesNoRootAndNoOwnership) {
  MemoryDocumentLoader loader;
  loader.documents[u"bad.json"] = u"{\"type\":";
  struct Case {
    int32_t kind;
    const char16_t* location;
    LDocumentLoader* loader;
  };
  // Covers no kind, empty locations, a document that is not there, text that does not parse and a
  // null loader. Each must end without a root and with the flag set to false.
  for (const Case& c :
       {Case{kSchemaSourceNone, u"", &loader}, Case{kSchemaSourcePath, u"", &loader},
        Case{kSchemaSourceCatalog, u"", &loader}, Case{kSchemaSourcePath, u"missing.json", &loader},
        Case{kSchemaSourcePath, u"bad.json", &loader},
        Case{kSchemaSourcePath, u"bad.json", nullptr}}) {
    LJSONSchemaSource source;
    source.kind = c.kind;
    source.location = c.location;
    Loaded loaded = Get(source, u"", c.loader);
    EXPECT_FALSE(loaded.root) << c.kind;
    EXPECT_FALSE(loaded.loadedNow) << c.kind;
  }
}

TEST(SchemaSource, TreeAndPoolSourcesShareTheirSchema) {
  LJSONSchemaReferenceSets sets;
  LJSONSchemaSource tree;
  tree.kind = kSchemaSourceTree;
  tree.schemaRoot = BuildSchema("{}", sets);
  // A null loader is enough here, since the tree is handed out without reading anything.
  Loaded fromTree = Get(tree, u"", nullptr);
  EXPECT_EQ(fromTree.root, tree.schemaRoot);
  EXPECT_FALSE(fromTree.loadedNow);

  LJSONSchemaSource pool;
  pool.kind = kSchemaSourcePool;
  EXPECT_FALSE(pool.HasSchema());
  LJSONSchemaReferenceSets poolSets;
  AddSchemaToPool(pool.pool, BuildSchema(R"({"$id":"http://x.org/p"})", poolSets), poolSets,
                  u"p.json");
  EXPECT_TRUE(pool.HasSchema());
  Loaded fromPool = Get(pool, u"", nullptr);
  EXPECT_EQ(fromPool.root, pool.pool.entries.front().schemaRoot);
  // The sets come from the pool's entry, so references can be resolved although nothing was loaded
  // in this call.
  EXPECT_NE(LJSONSchemaReferenceSets::FindFirst(fromPool.sets.identifiers, u"http://x.org/p"),
            nullptr);
  // Entries, but a root index outside them: a schema is set, yet there is no root.
  pool.pool.rootIndex = 1;
  // With one entry only index 0 is valid. HasSchema looks at whether the pool has entries, so a
  // true result does not promise a root.
  EXPECT_TRUE(pool.HasSchema());
  EXPECT_FALSE(Get(pool, u"", nullptr).root);
}

TEST(SchemaSource, CopiesShareAndResetKeepsThePoolIdentity) {
  LJSONSchemaReferenceSets sets;
  LJSONSchemaSource source;
  source.kind = kSchemaSourcePool;
  source.location = u"x.json";
  source.name = u"n";
  source.fileMatch = {u"*.x"};
  source.pool.id = u"pool";
  source.pool.rootIndex = 0;
  AddSchemaToPool(source.pool, BuildSchema("{}", sets), sets, u"p.json");
  const LJSONSchemaSource copy = source;
  EXPECT_EQ(copy.pool.entries.front().schemaRoot, source.pool.entries.front().schemaRoot);
  // Reset drops the kind, the texts, the patterns and the pool's entries but leaves the pool's id.
  // The copy has its own entry list and keeps its schema.
  source.Reset();
  EXPECT_EQ(source.kind, kSchemaSourceNone);
  EXPECT_TRUE(source.location.empty() && source.name.empty() && source.fileMatch.empty());
  EXPECT_TRUE(source.pool.entries.empty());
  EXPECT_EQ(source.pool.id, u"pool");
  EXPECT_FALSE(source.HasSchema());
  EXPECT_TRUE(copy.HasSchema());
}

}  // namespace

// A document's checks run on copies of its source: the tree built from a
// text is built again only when the text read for it changed, and is never
// shared with a caller that still holds it.
TEST(SchemaSource, AnUnchangedTextGivesTheTreeBuiltBeforeAndAnEditedTextANewOne) {
  MemoryDocumentLoader loader;
  loader.documents[u"/work/schema.json"] = uR"({"$id": "http://x.org/s", "title": "one"})";
  LJSONSchemaSource document;
  document.kind = kSchemaSourcePath;
  document.location = u"schema.json";
  // The source passed in is a temporary copy, so a tree reused by a later call must be kept in
  // something that copies of the document share.
  Loaded first = Get(LJSONSchemaSource(document), u"/work/data.json", &loader);
  ASSERT_TRUE(first.root);
  EXPECT_TRUE(first.loadedNow);
  const LJSONSchemaNode* built = first.root.get();
  // The tree is let go so that the next call may reuse it. The plain pointer kept above serves
  // just for comparing addresses.
  first.root.reset();

  Loaded again = Get(LJSONSchemaSource(document), u"/work/data.json", &loader);
  EXPECT_EQ(again.root.get(), built);
  EXPECT_FALSE(again.loadedNow);
  // The sets must be filled for a reused tree too, because each call starts with empty ones.
  EXPECT_NE(LJSONSchemaReferenceSets::FindFirst(again.sets.identifiers, u"http://x.org/s"),
            nullptr);
  // Two calls give two requests: the text is read first, and only then is it known whether the
  // kept tree still fits.
  EXPECT_EQ(loader.requests.size(), 2u) << "the text is read for every check";

  // Held by one check, the tree is not handed to another.
  Loaded meanwhile = Get(document, u"/work/data.json", &loader);
  ASSERT_TRUE(meanwhile.root);
  EXPECT_NE(meanwhile.root.get(), built);
  EXPECT_TRUE(meanwhile.loadedNow);
  // Both holders let go, so the new tree below is due to the edited text and not to a tree still
  // in use.
  again.root.reset();
  meanwhile.root.reset();

  // The schema edited between two checks.
  loader.documents[u"/work/schema.json"] = uR"({"$id": "http://x.org/t", "title": "two"})";
  Loaded edited = Get(document, u"/work/data.json", &loader);
  ASSERT_TRUE(edited.root);
  EXPECT_TRUE(edited.loadedNow);
  EXPECT_NE(LJSONSchemaReferenceSets::FindFirst(edited.sets.identifiers, u"http://x.org/t"),
            nullptr);
  // The old identifier must be gone, or references could still lead to nodes of the tree built
  // from the earlier text.
  EXPECT_EQ(LJSONSchemaReferenceSets::FindFirst(edited.sets.identifiers, u"http://x.org/s"),
            nullptr);
  edited.root.reset();

  // The same text at another location is another schema.
  loader.documents[u"/other/schema.json"] = uR"({"title": "two"})";
  // The source is the same, but its relative location now resolves beside another document, so a
  // tree built for /work must not be returned.
  Loaded elsewhere = Get(document, u"/other/data.json", &loader);
  ASSERT_TRUE(elsewhere.root);
  EXPECT_TRUE(elsewhere.loadedNow);
  EXPECT_EQ(elsewhere.root->GetRootSchemaPath(), u"/other/schema.json");
}
