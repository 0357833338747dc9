/*
 * Checks how a pools file becomes a list of schema pools and how a pool's entries are found by
 * path, by registered identifier or as the root. The file cases write schemas and a pools file
 * into a temporary folder, load them through a container and compare a one-line text made by
 * Describe. The pool cases build trees with BuildSchema and add each one together with the
 * reference sets filled for it. Entries share their trees with copies of the pool, which the
 * replacement case depends on.
 */
#include <gtest/gtest.h>

#include "foundation/DocumentLoader.h"
#include "foundation/PathUtils.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/sources/JSONSchemaPool.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"

using validator_test::A;
using validator_test::TempFolder;
using validator_test::U;

namespace {

// The sets are filled while the tree is built and hold pointers to its nodes, so a caller passes
// both to AddSchemaToPool as a pair. The parsed document is destroyed on return.
std::unique_ptr<LJSONSchemaNode> BuildSchema(const std::string& json,
                                             LJSONSchemaReferenceSets& sets,
                                             const std::string& location = "") {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(std::u16string_view(U(json)), true, wellFormed);
  EXPECT_TRUE(document && wellFormed);
  return CreateSchemaFromJSONDocument(document.get(), U(location), true, sets);
}

// The file names of a pool's entries, then "root=" and the root entry's file name.
std::string Describe(const LJSONSchemaPool& pool) {
  std::string out;
  for (const LJSONSchemaPoolEntry& entry : pool.entries) {
    std::u16string folder;
    out += A(SplitPathFileAndFolder(entry.path, folder)) + " ";
  }
  // The result is false when the pool has no entry at the root index, which covers both an empty
  // pool and a root that failed to load.
  LJSONSchemaPoolEntry root;
  if (pool.GetRootEntry(root)) {
    std::u16string folder;
    out += "root=" + A(SplitPathFileAndFolder(root.path, folder));
  } else {
    out += "no root";
  }
  return out;
}

struct PoolsCase {
  const char* name;
  const char* poolsFile;
  const char* expected;  // "id[title]: Describe(pool)|" per pool
};

// Each case is one pools file and the text expected for the pools read from it.
class PoolsFile : public ::testing::TestWithParam<PoolsCase> {};

TEST_P(PoolsFile, Reads) {
  TempFolder folder;
  for (const char* name : {"a.json", "b.json", "c.json", "schemas/main.json"})
    folder.Write(name, R"({"type":"object"})");
  folder.Write("broken.json", R"({"type":)");
  // The pools file lies beside the schemas, so the relative entries in the cases are found in this
  // folder.
  const std::string path = folder.Write("json-schema-pools.json", GetParam().poolsFile);
  LFileDocumentLoader loader;
  LJSONSchemaPoolsContainer container;
  // Loading must replace what the container held; otherwise this pool would stand at the front of
  // every result.
  container.pools.emplace_back(u"stale");
  container.LoadFromFile(U(path), &loader);
  std::string out;
  for (const LJSONSchemaPool& pool : container.pools)
    out += A(pool.id) + "[" + A(pool.title) + "]: " + Describe(pool) + "|";
  EXPECT_EQ(out, GetParam().expected);
}

// rootIndex counts from zero over the entries as listed, failed ones included. In
// FailedEntryBeforeRoot index 2 names c.json, which stays the root although the loss of
// missing.json moves it to position 1. If the root itself fails, the pool has no root and no
// neighbour takes its place. An index of -1 also gives no root, while "x" and 2147483647 fall back
// to the first entry. A pool whose entries all fail is kept, but an object without an id or an
// entries array is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolsFile,
    ::testing::Values(
        PoolsCase{"OnePool", R"([{"id":"p","title":"T","entries":["a.json","b.json"]}])",
                  "p[T]: a.json b.json root=a.json|"},
        PoolsCase{"RootIndexSelects",
                  R"([{"id":"p","rootIndex":2,"entries":["a.json","b.json","c.json"]}])",
                  "p[]: a.json b.json c.json root=c.json|"},
        // An entry left out before the root does not move the root onto another schema.
        PoolsCase{"FailedEntryBeforeRoot",
                  R"([{"id":"p","rootIndex":2,"entries":["missing.json","b.json","c.json"]}])",
                  "p[]: b.json c.json root=c.json|"},
        PoolsCase{"FailedEntryAfterRoot",
                  R"([{"id":"p","rootIndex":1,"entries":["a.json","b.json","broken.json"]}])",
                  "p[]: a.json b.json root=b.json|"},
        PoolsCase{"FailedRootEntry",
                  R"([{"id":"p","rootIndex":1,"entries":["a.json","broken.json","c.json"]}])",
                  "p[]: a.json c.json no root|"},
        PoolsCase{"AllEntriesFail", R"([{"id":"p","entries":["missing.json", 5]}])",
                  "p[]: no root|"},
        PoolsCase{"EscapedBackslashIsAFolderSeparator",
                  R"([{"id":"p","entries":["schemas\\main.json"]}])",
                  "p[]: main.json root=main.json|"},
        PoolsCase{"RootIndexOutOfRange", R"([{"id":"p","rootIndex":-1,"entries":["a.json"]}])",
                  "p[]: a.json no root|"},
        PoolsCase{"RootIndexNotAnInteger",
                  R"([{"id":"p","rootIndex":"x","entries":["a.json","b.json"]},
                      {"id":"q","rootIndex":2147483647,"entries":["a.json","b.json"]}])",
                  "p[]: a.json b.json root=a.json|q[]: a.json b.json root=a.json|"},
        PoolsCase{"TitleOnlyAsPlainValue",
                  R"([{"id":"p","title":{"x":1},"version":"1","entries":["a.json"]}])",
                  "p[]: a.json root=a.json|"},
        PoolsCase{"SkipsObjectsWithoutIdOrEntriesArray",
                  R"([{"entries":["a.json"]},{"id":"","entries":[]},{"id":"s","entries":"a.json"},
                      7,{"id":"ok","entries":[]}])",
                  "ok[]: no root|"},
        PoolsCase{"RootIsNoArray", R"({"id":"p","entries":["a.json"]})", ""},
        PoolsCase{"NotJSON", "nothing here", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PoolsFileLoad, MissingFileOrEmptyPathGivesNoPools) {
  LFileDocumentLoader loader;
  LJSONSchemaPoolsContainer container;
  container.pools.emplace_back(u"stale");
  container.LoadFromFile(u"/nonexistent/json-schema-pools.json", &loader);
  EXPECT_TRUE(container.pools.empty());
  // Added again, as the first load emptied the list and the second check would otherwise pass
  // without any work done.
  container.pools.emplace_back(u"stale");
  container.LoadFromFile(u"", &loader);
  EXPECT_TRUE(container.pools.empty());
}

// Two pools share the id p, and the a.json entry tells which one was found. P is a separate pool
// because ids are compared with regard to case.
TEST(PoolsFileLoad, FindPoolByIdTakesTheFirstAndComparesExactly) {
  TempFolder folder;
  folder.Write("a.json", "{}");
  folder.Write("b.json", "{}");
  const std::string path = folder.Write("pools.json", R"([{"id":"p","entries":["a.json"]},
      {"id":"p","entries":["b.json"]}, {"id":"P","title":"upper","entries":[]}])");
  LFileDocumentLoader loader;
  LJSONSchemaPoolsContainer container;
  container.LoadFromFile(U(path), &loader);
  LJSONSchemaPool pool;
  ASSERT_TRUE(container.FindPoolById(u"p", pool));
  EXPECT_EQ(Describe(pool), "a.json root=a.json");
  ASSERT_TRUE(container.FindPoolById(u"P", pool));
  EXPECT_EQ(pool.title, u"upper");
  // The pool still holds the last hit, so a changed title would show that a failed search wrote to
  // it.
  pool.title = u"unchanged";
  EXPECT_FALSE(container.FindPoolById(u"q", pool));
  EXPECT_EQ(pool.title, u"unchanged");
}

// The searched path has outer spaces, backslashes, other letter case and a trailing slash, and
// still matches. The last two entries differ only in case, so both fit and the earlier one is
// returned, with its path as stored.
TEST(SchemaPool, FindsEntriesByNormalisedPathWithoutRegardToCase) {
  LJSONSchemaPool pool;
  for (const char* path : {"", "/Schemas/Other.json", "/Schemas/Main.json", "/schemas/main.json"}) {
    LJSONSchemaReferenceSets sets;
    ASSERT_TRUE(AddSchemaToPool(pool, BuildSchema("{}", sets), sets, U(path)));
  }
  LJSONSchemaPool::EntryList::const_iterator position;
  ASSERT_TRUE(FindPoolEntryByPath(pool, u" \\schemas\\MAIN.json/ ", position));
  EXPECT_EQ(position->path, u"/Schemas/Main.json");
  EXPECT_FALSE(FindPoolEntryByPath(pool, u"/schemas/none.json", position));
  // A failed search leaves the position at the end of the list, so check the result before
  // dereferencing it.
  EXPECT_TRUE(position == pool.entries.end());
  // An empty path finds nothing, even though the first entry was added with one.
  EXPECT_FALSE(FindPoolEntryByPath(pool, u"", position));
}

TEST(SchemaPool, RegisteredIdentifierOfTheEarliestEntryWins) {
  LJSONSchemaPool pool;
  LJSONSchemaReferenceSets first, second;
  auto firstRoot = BuildSchema(R"({"$id":"http://x.org/s.json","title":"first"})", first);
  auto secondRoot = BuildSchema(R"({"$id":"http://x.org/s.json","title":"second"})", second);
  // Taken from the first tree's sets before they go to the pool, so the later searches can be
  // compared with this very node.
  LJSONSchemaNode* expected =
      LJSONSchemaReferenceSets::FindFirst(first.identifiers, u"http://x.org/s.json");
  ASSERT_NE(expected, nullptr);
  AddSchemaToPool(pool, std::move(firstRoot), first, u"1.json");
  AddSchemaToPool(pool, std::move(secondRoot), second, u"2.json");
  LJSONSchemaPool::EntryList::const_iterator position;
  EXPECT_EQ(FindRegisteredSchema(pool, u"http://x.org/s.json", position), expected);
  EXPECT_EQ(position->path, u"1.json");
  EXPECT_EQ(pool.FindRegisteredSchema(u"http://x.org/s.json"), expected);
  // Identifiers are matched with regard to case, unlike entry paths.
  EXPECT_EQ(FindRegisteredSchema(pool, u"http://x.org/S.json", position), nullptr);
  EXPECT_TRUE(position == pool.entries.end());
}

TEST(SchemaPool, CopiesShareTreesThatOutliveTheirReplacement) {
  LJSONSchemaPool pool;
  LJSONSchemaReferenceSets sets;
  // A null tree is refused and leaves no entry behind.
  EXPECT_FALSE(AddSchemaToPool(pool, nullptr, sets, u"x.json"));
  EXPECT_TRUE(pool.entries.empty());
  AddSchemaToPool(pool, BuildSchema(R"({"title":"old"})", sets), sets, u"x.json");
  const LJSONSchemaPool copy = pool;
  EXPECT_EQ(copy.entries.front().schemaRoot, pool.entries.front().schemaRoot);
  LJSONSchemaReferenceSets newSets;
  // This swaps the tree in the pool's own entry. The copy has its own entry, whose shared pointer
  // keeps the old tree alive.
  pool.entries.front().SetSchema(BuildSchema(R"({"title":"new"})", newSets), newSets, u"y.json");
  // The copy still holds the old tree, whole.
  LJSONSchemaPoolEntry root;
  ASSERT_TRUE(copy.GetRootEntry(root));
  EXPECT_EQ(root.path, u"x.json");
  ASSERT_EQ(root.schemaRoot->GetChildCount(), 1u);
  std::u16string title;
  // The title is read from the root's single child, because the keywords of the schema object sit
  // there and not on the root node.
  EXPECT_TRUE(root.schemaRoot->GetChildren()[0]->GetKeywordValue(u"title", title));
  EXPECT_EQ(title, u"old");
  EXPECT_NE(root.schemaRoot, pool.entries.front().schemaRoot);
  pool.Clear();
  EXPECT_EQ(pool.id, copy.id);
}

TEST(SchemaPool, GetRootEntryLeavesTheEntryAloneWhenThereIsNone) {
  LJSONSchemaPool pool;
  LJSONSchemaPoolEntry entry;
  entry.path = u"kept";
  EXPECT_FALSE(pool.GetRootEntry(entry));
  EXPECT_EQ(entry.path, u"kept");
}

}  // namespace
