/*
 * Checks how a reference becomes a schema node, which takes two steps: the URI step picks a
 * document or an embedded resource and leaves a fragment, and the pointer step walks that fragment
 * to a node. Follow joins both with an empty walk stack, while the tests for recursive references
 * and scope bases build the stack by hand, outermost schema first. Fetched documents gather in
 * LJSONSchemaLoadedDocuments, which has to be handed from call to call for a later reference to
 * find them again. Where the loader is null, the reference has to resolve inside what is already
 * there.
 */
#include "jsonschema/model/JSONSchemaReferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

using namespace schema_test;

namespace {

const std::string kDataDir = testsupport::TestDataDir() + "/jsonschema/refs";
const std::string kRemotes = testsupport::TestSuitesDir() + "/JSON-Schema-Test-Suite/remotes";

// Resolves the "$ref" of `node` and applies the fragment, as a validator does.
LJSONSchemaNode* Follow(LJSONSchemaNode* node, LJSONSchemaReferenceSets& sets,
                        LJSONSchemaLoadedDocuments& documents, LDocumentLoader* loader,
                        LJSONSchemaReferenceResolution* out = nullptr) {
  // A fresh result for each call, so nothing from an earlier resolution can show through when a
  // caller passes the same out variable twice.
  LJSONSchemaReferenceResolution result;
  LJSONSchemaWalkStack stack;
  if (!ResolveSchemaReferenceUri(node, u"$ref", stack, nullptr, documents, loader, sets, result))
    return nullptr;
  // Copied before the fragment is applied, so location and loaded can be checked even if the
  // fragment leads nowhere. When the URI step fails, out keeps its old content.
  if (out) *out = result;
  return ApplyReferenceFragment(result);
}

// Lookup starts at the document node, so pointers in the tests are written from the top of the
// document, with the leading "#".
LJSONSchemaNode* At(const LoadedSchema& schema, std::string_view pointer) {
  return FindSchemaNodeByPointer(schema.root.get(), U(pointer));
}

std::u16string Keyword(const LJSONSchemaNode* node, const char16_t* name) {
  std::u16string text;
  // A null node yields an empty text, so a failed lookup shows up as a wrong title and not as a
  // crash.
  if (node) node->GetKeywordValue(name, text);
  return text;
}

// The recursive flag comes from the caller and is not read from the schema, which lets a test
// combine a schema with a flag it does not declare. The draft falls back to 5 for a null node.
LJSONSchemaWalkContext ContextOf(LJSONSchemaNode* node, bool recursiveAnchor = false) {
  LJSONSchemaWalkContext context;
  context.schemaNode = node;
  context.draft = node ? node->GetDraft() : 5;
  context.recursiveAnchor = recursiveAnchor;
  return context;
}

}  // namespace

TEST(SchemaPointerLookupTest, PointersAndEscapes) {
  auto s = Load(R"({
    "$schema": "http://json-schema.org/draft-07/schema#",
    "definitions": {"a b": {"title": "space"}, "a/b": {"title": "slash"}, "a~b": {"title": "tilde"},
                    "q\"": {"title": "quote"}},
    "properties": {"0": {"title": "zero"}, "foo": {"minLength": 2, "type": "string"}},
    "items": [{"title": "first"}, {"title": "second"}],
    "additionalItems": {"title": "more"}
  })");
  // Percent escapes are decoded before tilde escapes: "a%7E1b" becomes "a~1b" and then "a/b", so
  // it finds "slash" just as "a~1b" does. The "items" array has two entries, so index 2 has no
  // target, and "additionalItems" is reached by its own name.
  struct Case {
    const char* ref;
    const char* title;  // expected title, or "" for the top-level schema, null for no target
  } cases[] = {
      {"#", ""},
      {"#/definitions/a%20b", "space"},
      {"#/definitions/a~1b", "slash"},
      {"#/definitions/a~0b", "tilde"},
      {"#/definitions/a%7E1b", "slash"},
      {"#/definitions/q%22", "quote"},
      {"#/properties/0", "zero"},
      {"#/items/0", "first"},
      {"#/items/1", "second"},
      {"#/items/2", nullptr},
      {"#/additionalItems", "more"},
      {"#/definitions/missing", nullptr},
      {"#/nothing/here", nullptr},
  };
  for (const auto& c : cases) {
    auto ref =
        Load(std::string(R"({"$schema": "http://json-schema.org/draft-07/schema#", "$ref": ")") +
             c.ref + R"("})");
    // The reference is followed inside `s`: graft by resolving from its top.
    LJSONSchemaReferenceResolution result;
    // Stays empty, and no loader is passed: a reference that starts with "#" needs no other
    // document.
    LJSONSchemaLoadedDocuments documents;
    LJSONSchemaWalkStack stack;
    ASSERT_TRUE(ResolveSchemaReferenceUri(ref.top(), u"$ref", stack, nullptr, documents, nullptr,
                                          ref.sets, result));
    // The URI step stops at the schema's own top and leaves the fragment unapplied, which is what
    // allows it to be looked up in the other tree next.
    EXPECT_EQ(result.target, ref.top()) << c.ref;
    LJSONSchemaNode* node = FindSchemaNodeByPointer(s.top(), result.fragment);
    if (!c.title) {
      EXPECT_EQ(node, nullptr) << c.ref;
    } else if (*c.title == 0) {
      EXPECT_EQ(node, s.top()) << c.ref;
    } else {
      EXPECT_EQ(A(Keyword(node, u"title")), c.title) << c.ref;
    }
  }
  // A keyword or "type" segment answers the schema that holds it.
  LJSONSchemaNode* foo = At(s, "#/properties/foo");
  // Has to stop the test here: with foo null, the two comparisons below would also hold for
  // lookups that find nothing.
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(At(s, "#/properties/foo/type"), foo);
  EXPECT_EQ(At(s, "#/properties/foo/minLength"), foo);
  // "items" as a single schema has no member 0.
  auto single = Load(R"({"items": {"title": "one"}})");
  EXPECT_EQ(At(single, "#/items/0"), nullptr);
  EXPECT_EQ(A(Keyword(At(single, "#/items"), u"title")), "one");
}

TEST(SchemaPointerLookupTest, HashStepsToTheEnclosingResource) {
  // The "$id" makes "inner" a resource of its own, so "#" means different nodes inside and outside
  // it.
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$defs": {"inner": {"$id": "http://x/inner.json", "$defs": {"leaf": {"title": "leaf"}}}}})");
  LJSONSchemaNode* leaf = At(s, "#/$defs/inner/$defs/leaf");
  ASSERT_NE(leaf, nullptr);
  // From "leaf" the search climbs to the nearest schema with an "$id", which is "inner". The
  // "$defs" group of the outer schema has none above it but the top.
  EXPECT_EQ(FindSchemaNodeByPointer(leaf, u"#"), At(s, "#/$defs/inner"));
  EXPECT_EQ(FindSchemaNodeByPointer(At(s, "#/$defs"), u"#"), s.top());
  // A very long pointer is followed without running out of stack.
  std::u16string deep = u"#";
  // The first round reaches "inner", but its own "$defs" holds just "leaf", so the second round
  // has no match and the answer is null.
  for (int i = 0; i < 200000; ++i) deep += u"/$defs/inner";
  EXPECT_EQ(FindSchemaNodeByPointer(s.top(), deep), nullptr);
}

TEST(SchemaReferenceTest, HashInDraft7ResolvesToTheTopLevelSchema) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#",
                    "properties": {"self": {"$ref": "#"}}})");
  LJSONSchemaLoadedDocuments documents;
  // The referring node lies two levels down, yet no "$id" stands in between, so "#" means the
  // whole document.
  EXPECT_EQ(Follow(At(s, "#/properties/self"), s.sets, documents, nullptr), s.top());
}

TEST(SchemaReferenceTest, IdentifiersAndPlainNameFragments) {
  // In draft 7 an "$id" that is only a fragment names the schema, as an anchor does in later
  // drafts. The "$id" "other.json" is resolved against the root's, so the relative and the
  // absolute reference below lead to the same node.
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#",
    "$id": "http://x/root.json",
    "definitions": {"n": {"$id": "#name", "title": "named"}, "o": {"$id": "other.json", "title": "other"}},
    "properties": {"byName": {"$ref": "#name"}, "byId": {"$ref": "other.json"},
                   "abs": {"$ref": "http://x/other.json"}}})");
  LJSONSchemaLoadedDocuments documents;
  EXPECT_EQ(A(Keyword(Follow(At(s, "#/properties/byName"), s.sets, documents, nullptr), u"title")),
            "named");
  EXPECT_EQ(A(Keyword(Follow(At(s, "#/properties/byId"), s.sets, documents, nullptr), u"title")),
            "other");
  EXPECT_EQ(A(Keyword(Follow(At(s, "#/properties/abs"), s.sets, documents, nullptr), u"title")),
            "other");
  // Embedded identifiers are found in the reference sets, so nothing counts as loaded.
  EXPECT_TRUE(documents.empty());
}

TEST(SchemaReferenceTest, AnchorsIn2019AndDynamicAnchorsIn2020) {
  // The same two kinds of anchor are tried under both drafts; "$dynamicAnchor" counts as a name
  // only from 2020-12 on.
  auto s2019 = Load(R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
    "$defs": {"a": {"$anchor": "foo", "title": "anchor"}, "b": {"$dynamicAnchor": "bar"}},
    "properties": {"p": {"$ref": "#foo"}, "q": {"$ref": "#bar"}}})");
  LJSONSchemaLoadedDocuments documents;
  LJSONSchemaReferenceResolution result;
  EXPECT_EQ(Follow(At(s2019, "#/properties/p"), s2019.sets, documents, nullptr, &result),
            At(s2019, "#/$defs/a"));
  EXPECT_TRUE(result.found);
  // 2019-09 knows no dynamic anchors: "#bar" finds nothing.
  LJSONSchemaNode* q = Follow(At(s2019, "#/properties/q"), s2019.sets, documents, nullptr);
  // This rules out the dynamic anchor as target and leaves open what is returned in its place.
  EXPECT_NE(q, At(s2019, "#/$defs/b"));

  // "foo" is declared twice, as a plain anchor on "a" and a dynamic one on "c": "$ref" must take
  // the plain one. "bar" exists only as a dynamic anchor, and there "$ref" accepts it.
  auto s2020 = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$defs": {"a": {"$anchor": "foo"}, "b": {"$dynamicAnchor": "bar"}, "c": {"$dynamicAnchor": "foo"}},
    "properties": {"p": {"$ref": "#foo"}, "q": {"$ref": "#bar"}}})");
  EXPECT_EQ(Follow(At(s2020, "#/properties/p"), s2020.sets, documents, nullptr),
            At(s2020, "#/$defs/a"));
  EXPECT_EQ(Follow(At(s2020, "#/properties/q"), s2020.sets, documents, nullptr),
            At(s2020, "#/$defs/b"));
}

TEST(SchemaReferenceTest, AnchorLookupByBase) {
  LJSONSchemaReferenceSets sets;
  // Both resources use the anchor name "node", so only the base URI can tell them apart.
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema", "$defs": {
    "a": {"$id": "http://x/a.json", "$anchor": "node"},
    "b": {"$id": "http://x/b.json", "$anchor": "node"}}})");
  EXPECT_EQ(LookupSchemaAnchor(s.sets.anchors, u"node", u"http://x/b.json"), At(s, "#/$defs/b"));
  // An empty base puts no limit on the resource, and the first declaration wins. A base that is
  // given but unknown matches nothing, as the next check shows.
  EXPECT_EQ(LookupSchemaAnchor(s.sets.anchors, u"node", u""), At(s, "#/$defs/a"));
  EXPECT_EQ(LookupSchemaAnchor(s.sets.anchors, u"node", u"http://x/c.json"), nullptr);
  // Names must match in full. In the check after this one, "a" is a key under "$defs" and no
  // anchor, so it is not found either.
  EXPECT_EQ(LookupSchemaAnchor(s.sets.anchors, u"nod", u""), nullptr);
  EXPECT_EQ(LookupSchemaAnchor(s.sets.anchors, u"a", u""), nullptr);
}

TEST(SchemaReferenceTest, CrossDocumentReferenceIsLoadedOnceAndFoundAgain) {
  for (const char* schema : {"http://json-schema.org/draft-07/schema#",
                             "https://json-schema.org/draft/2019-09/schema"}) {
    // The path given as location is what relative references build on: "Other.json" becomes
    // "/schemas/Other.json".
    auto s = Load(std::string(R"({"$schema": ")") + schema + R"(",
      "properties": {"a": {"$ref": "Other.json#/definitions/x"}, "b": {"$ref": "other.json"}}})",
                  "/schemas/main.json");
    MemoryDocumentLoader loader;
    loader.documents[u"/schemas/Other.json"] = U(R"({"definitions": {"x": {"title": "x"}}})");
    // Differs from the first key by case alone and has its own title, so the test can tell which
    // of the two documents was used.
    loader.documents[u"/schemas/other.json"] = U(R"({"title": "whole"})");
    LJSONSchemaLoadedDocuments documents;
    // A copy, because the resolver takes the sets by mutable reference.
    LJSONSchemaReferenceSets sets = s.sets;
    LJSONSchemaReferenceResolution result;
    EXPECT_EQ(
        A(Keyword(Follow(At(s, "#/properties/a"), sets, documents, &loader, &result), u"title")),
        "x")
        << schema;
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.location, u"/schemas/Other.json");
    // The second reference finds the loaded document by its location, compared
    // without regard to case, and loads nothing.
    LJSONSchemaNode* whole = Follow(At(s, "#/properties/b"), sets, documents, &loader, &result);
    // Follow has overwritten result, so this flag belongs to the second reference.
    EXPECT_FALSE(result.loaded) << schema;
    EXPECT_EQ(documents.size(), 1u);
    // The loader counts what it was asked for, which shows that the second reference did not even
    // try to load.
    EXPECT_EQ(loader.requests.size(), 1u);
    // Locations compare without regard to case, so "other.json" is the
    // document loaded for "Other.json".
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(A(Keyword(whole, u"title")), "whole");
  }
}

TEST(SchemaReferenceTest, FileReferencesFromAbsolutePathsKeepTheRoot) {
  for (const char* file : {"main-draft7.json", "main-2020.json"}) {
    const std::string path = kDataDir + "/" + file;
    LFileDocumentLoader loader;
    std::u16string text, error;
    ASSERT_TRUE(loader.LoadDocument(U(path), text, error, false, 0)) << A(error);
    bool wellFormed = false;
    auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    LoadedSchema s;
    // The absolute path becomes the schema's location. References are resolved against its folder,
    // and the leading slash has to survive that.
    s.root = CreateSchemaFromJSONDocument(doc.get(), U(path), true, s.sets);
    LJSONSchemaLoadedDocuments documents;
    LJSONSchemaReferenceResolution result;
    LJSONSchemaNode* name =
        Follow(At(s, "#/properties/other"), s.sets, documents, &loader, &result);
    EXPECT_EQ(A(result.location), kDataDir + "/other.json") << file;
    ASSERT_NE(name, nullptr) << file;
    EXPECT_EQ(name->GetTypeFlags(), kSchemaTypeString);
    LJSONSchemaNode* leaf = Follow(At(s, "#/properties/sub"), s.sets, documents, &loader, &result);
    EXPECT_EQ(A(result.location), kDataDir + "/sub/leaf.json") << file;
    ASSERT_NE(leaf, nullptr) << file;
    // Without a fragment the reference leads to the document's top-level schema.
    if (leaf->IsDocumentRoot()) leaf = leaf->GetChildren()[0];
    EXPECT_EQ(leaf->GetTypeFlags(), kSchemaTypeInteger) << file;
    // One entry for other.json and one for sub/leaf.json. The main schema was built directly and
    // never entered the collection.
    EXPECT_EQ(documents.size(), 2u);
  }
}

TEST(SchemaReferenceTest, MissingDocumentsAndCyclesEndWithoutTarget) {
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
                    "properties": {"a": {"$ref": "missing.json#/x"}, "b": {"$ref": "missing.json"}}})",
                "/schemas/main.json");
  // Holds no documents yet, so the requests made through it fail.
  MemoryDocumentLoader loader;
  LJSONSchemaLoadedDocuments documents;
  LJSONSchemaReferenceResolution result;
  LJSONSchemaNode* a = Follow(At(s, "#/properties/a"), s.sets, documents, &loader, &result);
  // With a fragment the resolver answers the referring node, whose pointer
  // then does not resolve.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(Follow(At(s, "#/properties/b"), s.sets, documents, &loader), nullptr);
  // A failed load leaves no entry behind.
  EXPECT_TRUE(documents.empty());
  // A text that is no JSON is not added either.
  loader.documents[u"/schemas/bad.json"] = u"{ nope";
  EXPECT_EQ(LoadReferencedSchemaDocument(u"/schemas/bad.json", documents, &loader), nullptr);
  EXPECT_TRUE(documents.empty());

  // Documents that refer to each other resolve one step at a time.
  LFileDocumentLoader files;
  const std::u16string aPath = U(kDataDir + "/cycle-a.json");
  LJSONSchemaNode* root = LoadReferencedSchemaDocument(aPath, documents, &files);
  ASSERT_NE(root, nullptr);
  // The collection is keyed by a document's root node, and each entry carries the reference sets
  // built for that document.
  LJSONSchemaReferenceSets sets = documents.at(root).sets;
  LJSONSchemaNode* toB = FindSchemaNodeByPointer(root, u"#/properties/b");
  LJSONSchemaNode* b = Follow(toB, sets, documents, &files);
  ASSERT_NE(b, nullptr);
  // The search starts at b, so "#" is the top of the second document and not of the first.
  LJSONSchemaNode* toA = FindSchemaNodeByPointer(b, u"#/properties/a");
  // Getting the very same node back shows that the first document was recognised by its location
  // and not built a second time, which would give another pointer. The count of two below confirms
  // it.
  EXPECT_EQ(Follow(toA, sets, documents, &files), root);
  EXPECT_EQ(documents.size(), 2u);
}

TEST(SchemaReferenceTest, TestSuiteRemotesAsCrossDocumentFixtures) {
  TESLOOM_REQUIRE_TEST_SUITE(kRemotes);
  MemoryDocumentLoader loader;
  // References that begin with this prefix are served from the folder set next, so the rest of the
  // URI, such as draft7/subSchemas.json, is a path below it.
  loader.remotePrefix = u"http://localhost:1234/";
  loader.remoteFolder = kRemotes;
  // The type is that of the first target. For "refToInteger" this is any, because that schema only
  // refers onwards; the integer type shows up after one more step in the loop.
  struct Case {
    const char* schema;
    const char* ref;
    uint32_t type;
  } cases[] = {
      {"http://json-schema.org/draft-07/schema#",
       "http://localhost:1234/draft7/subSchemas.json#/definitions/integer", kSchemaTypeInteger},
      {"http://json-schema.org/draft-04/schema#",
       "http://localhost:1234/draft4/subSchemas.json#/definitions/integer", kSchemaTypeInteger},
      {"https://json-schema.org/draft/2019-09/schema",
       "http://localhost:1234/draft2019-09/subSchemas.json#/$defs/integer", kSchemaTypeInteger},
      {"https://json-schema.org/draft/2020-12/schema",
       "http://localhost:1234/draft2020-12/subSchemas.json#/$defs/refToInteger", kSchemaTypeAny},
      {"https://json-schema.org/draft/2020-12/schema",
       "http://localhost:1234/draft2020-12/locationIndependentIdentifier.json#/$defs/refToInteger",
       kSchemaTypeAny},
  };
  for (const auto& c : cases) {
    auto s = Load(std::string(R"({"$schema": ")") + c.schema + R"(", "$ref": ")" + c.ref + "\"}");
    LJSONSchemaLoadedDocuments documents;
    LJSONSchemaReferenceSets sets = s.sets;
    LJSONSchemaNode* target = Follow(s.top(), sets, documents, &loader);
    ASSERT_NE(target, nullptr) << c.ref;
    EXPECT_EQ(target->GetTypeFlags(), c.type) << c.ref;
    // A reference inside the loaded document resolves there too.
    if (target->HasKeyword(u"$ref")) {
      LJSONSchemaNode* inner = Follow(target, sets, documents, &loader);
      ASSERT_NE(inner, nullptr) << c.ref;
      EXPECT_EQ(inner->GetTypeFlags(), kSchemaTypeInteger) << c.ref;
    }
    // Still one document after the inner reference, which therefore stayed inside the file already
    // loaded.
    EXPECT_EQ(documents.size(), 1u) << c.ref;
  }
}

TEST(SchemaReferenceTest, RecursiveRefTakesTheOutermostFlaggedResource) {
  // Both the root and "tree" carry the recursive anchor, so the target of "kids" depends on the
  // path by which it was entered, and that path is the walk stack.
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
    "$id": "http://x/root.json", "$recursiveAnchor": true,
    "$defs": {"tree": {"$id": "tree.json", "$recursiveAnchor": true,
      "properties": {"kids": {"$recursiveRef": "#"}, "bad": {"$recursiveRef": "#/x"}}}}})");
  LJSONSchemaNode* tree = At(s, "#/$defs/tree");
  LJSONSchemaNode* kids = At(s, "#/$defs/tree/properties/kids");
  LJSONSchemaReferenceSets sets = s.sets;
  LJSONSchemaDynamicAnchorIndex index;
  std::vector<LJSONSchemaDynamicScopeRecord> records;
  LJSONSchemaNode* target = nullptr;
  // Entered from the root: the root is the outermost flagged resource.
  LJSONSchemaWalkStack stack{ContextOf(s.top(), true), ContextOf(tree, true), ContextOf(kids)};
  ASSERT_TRUE(ResolveRecursiveOrDynamicRef(kids, stack, target, 3, index, sets, nullptr, records));
  EXPECT_EQ(target, s.top());
  // Entered directly: the tree itself.
  LJSONSchemaWalkStack direct{ContextOf(tree, true), ContextOf(kids)};
  ASSERT_TRUE(ResolveRecursiveOrDynamicRef(kids, direct, target, 3, index, sets, nullptr, records));
  EXPECT_EQ(target, tree);
  // Without the flag on the innermost resource the outer one is not consulted.
  LJSONSchemaWalkStack unflagged{ContextOf(s.top(), true), ContextOf(tree, false), ContextOf(kids)};
  ASSERT_TRUE(
      ResolveRecursiveOrDynamicRef(kids, unflagged, target, 3, index, sets, nullptr, records));
  EXPECT_EQ(target, tree);
  // "$recursiveRef" takes no value but "#", so a longer pointer is refused.
  LJSONSchemaNode* bad = At(s, "#/$defs/tree/properties/bad");
  EXPECT_FALSE(ResolveRecursiveOrDynamicRef(bad, stack, target, 3, index, sets, nullptr, records));
  // 2020-12 has no "$recursiveRef"; an empty walk stack resolves nothing.
  EXPECT_FALSE(ResolveRecursiveOrDynamicRef(kids, stack, target, 4, index, sets, nullptr, records));
  LJSONSchemaWalkStack empty;
  EXPECT_FALSE(ResolveRecursiveOrDynamicRef(kids, empty, target, 3, index, sets, nullptr, records));
}

TEST(SchemaReferenceTest, DynamicRefWithoutFragmentResolvesNothing) {
  // A dynamic reference needs a fragment to name its anchor. This one names just a document, so
  // the call fails and target keeps its null.
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
                    "$defs": {"a": {"$dynamicRef": "other.json"}}})");
  LJSONSchemaNode* a = At(s, "#/$defs/a");
  LJSONSchemaWalkStack stack{ContextOf(s.top()), ContextOf(a)};
  LJSONSchemaDynamicAnchorIndex index;
  std::vector<LJSONSchemaDynamicScopeRecord> records;
  LJSONSchemaNode* target = nullptr;
  EXPECT_FALSE(ResolveRecursiveOrDynamicRef(a, stack, target, 4, index, s.sets, nullptr, records));
  EXPECT_EQ(target, nullptr);
}

TEST(SchemaReferenceTest, ScopeBaseAndLocationsInScope) {
  auto s = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "http://x/a/root.json", "$defs": {"b": {"$id": "sub/b.json", "$defs": {"c": {}}}}})",
                "/home/u/s/main.json");
  // The innermost schema "c" has no "$id", so the base comes from "b": "sub/b.json" replaces the
  // last segment of "a/root.json" and gives "a/sub/b.json". "d.json" then lands beside it, in
  // "a/sub". The file path given to Load plays no part once an "$id" is in scope.
  LJSONSchemaWalkStack stack{ContextOf(s.top()), ContextOf(At(s, "#/$defs/b")),
                             ContextOf(At(s, "#/$defs/b/$defs/c"))};
  EXPECT_EQ(ComputeScopeBaseURI(stack), u"http://x/a/sub/b.json");
  EXPECT_EQ(ResolveReferenceLocationInScope(u"d.json", stack), u"http://x/a/sub/d.json");
  EXPECT_EQ(ResolveReferenceLocationInScope(u"http://y/z.json", stack), u"http://y/z.json");
  auto plain = Load("{}", "/home/u/s/main.json");
  LJSONSchemaWalkStack fileStack{ContextOf(plain.top())};
  // Without an "$id" there is no base URI; relative references then go by the location of the
  // file, as the next check shows.
  EXPECT_EQ(ComputeScopeBaseURI(fileStack), u"");
  // The root of an absolute path survives the resolution.
  EXPECT_EQ(ResolveReferenceLocationInScope(u"other.json", fileStack), u"/home/u/s/other.json");
  EXPECT_EQ(ResolveReferenceLocationInScope(u"/abs/x.json", fileStack), u"/abs/x.json");
  EXPECT_EQ(ResolveReferenceLocation(u"other.json", plain.top(), 2), u"/home/u/s/other.json");
  // The folder of the location is "/home/u/s"; ".." drops the "s". An empty reference, checked
  // next, gives the document's own location.
  EXPECT_EQ(ResolveReferenceLocation(u"../other.json", plain.top(), 2), u"/home/u/other.json");
  EXPECT_EQ(ResolveReferenceLocation(u"", plain.top(), 2), u"/home/u/s/main.json");
}
