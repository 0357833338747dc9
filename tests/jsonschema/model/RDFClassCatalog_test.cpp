/*
 * Checks how a catalog turns JSON documents of RDF classes into entries that map class names to
 * their JSON nodes. AddFromJSONText parses the text and returns the new entry, or null without
 * adding one when the text is malformed. The entry then offers its classes and the namespace taken
 * from the context object. The inputs cover nested, repeated and nameless classes, reloading and
 * very deep trees.
 */
#include "jsonschema/model/RDFClassCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/JSONNode.h"

namespace {

std::vector<std::u16string> ClassNames(const LRDFClassCatalogEntry& entry) {
  std::vector<std::u16string> names;
  // The names come in the map's order, sorted by name; the order of the walk would put Thing
  // first.
  for (const auto& [name, node] : entry.GetClasses()) names.push_back(name);
  return names;
}

TEST(RDFClassCatalog, CollectsNamedClassesDepthFirstAndTheNamespace) {
  LRDFClassCatalog catalog;
  LRDFClassCatalogEntry* entry = catalog.AddFromJSONText(
      uR"({"@context": {"schema": "http://schema.org/"},
           "@type": "rdfs:Class", "name": "Thing",
           "children": [
             {"@type": "rdfs:Class", "name": "Place",
              "children": [{"@type": "rdfs:Class", "name": "Shared", "tag": "first"}]},
             {"@type": "rdfs:Class", "name": "Shared", "tag": "second"},
             {"@type": "other", "name": "NotAClass"},
             {"@type": "rdfs:Class", "name": "",
              "children": [{"@type": "rdfs:Class", "name": "UnderNameless"}]}
           ]})");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(catalog.GetEntryCount(), 1u);
  EXPECT_EQ(entry->GetSchemaNamespace(), u"http://schema.org/");
  // NotAClass is left out for its type and the nameless class for its empty name, but the walk
  // still enters the nameless one's children and finds UnderNameless.
  EXPECT_EQ(ClassNames(*entry),
            (std::vector<std::u16string>{u"Place", u"Shared", u"Thing", u"UnderNameless"}));
  // The first class of a name in depth-first order wins.
  const LJSONNode* shared = entry->GetClasses().at(u"Shared");
  // Place is walked with its children before its sibling Shared, so the node tagged "first" is met
  // first.
  const LJSONNode* tag = shared->FindChildByName(u"tag");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(static_cast<const LJSONNodeValue*>(tag)->valueText, u"first");
}

TEST(RDFClassCatalog, TopArrayGivesNoClassesAndNoContextGivesNoNamespace) {
  LRDFClassCatalog catalog;
  LRDFClassCatalogEntry* entry =
      catalog.AddFromJSONText(uR"([{"@type": "rdfs:Class", "name": "Thing"}])");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->GetClasses().empty());
  EXPECT_TRUE(entry->GetSchemaNamespace().empty());
}

TEST(RDFClassCatalog, TextsThatAreNotWellFormedAddNoEntry) {
  LRDFClassCatalog catalog;
  EXPECT_EQ(catalog.AddFromJSONText(nullptr), nullptr);
  // This text lacks its closing brace, and the next has an extra x after a complete object.
  EXPECT_EQ(catalog.AddFromJSONText(u"{\"name\": \"Thing\""), nullptr);
  EXPECT_EQ(catalog.AddFromJSONText(u"{\"a\": 1} x"), nullptr);
  EXPECT_EQ(catalog.GetEntryCount(), 0u);
  EXPECT_NE(catalog.AddFromJSONText(u"{}"), nullptr);
  EXPECT_EQ(catalog.GetEntryCount(), 1u);
}

TEST(RDFClassCatalog, ReloadingAnEntryReplacesItsClasses) {
  LRDFClassCatalog catalog;
  LRDFClassCatalogEntry* entry =
      catalog.AddFromJSONText(uR"({"@type": "rdfs:Class", "name": "Old"})");
  ASSERT_NE(entry, nullptr);
  entry->LoadFromJSON(nullptr);
  EXPECT_TRUE(entry->GetClasses().empty());
  EXPECT_EQ(entry->GetDocument(), nullptr);
}

TEST(RDFClassCatalog, DeepClassTreesDoNotExhaustTheStack) {
  std::u16string text;
  // As deep as the parser nests (an object and its "children" array per class).
  const int depth = 450;
  // Each round opens an object and an array, so 450 rounds nest 900 levels.
  for (int i = 0; i < depth; ++i)
    text += u"{\"@type\": \"rdfs:Class\", \"name\": \"C\", \"children\": [";
  for (int i = 0; i < depth; ++i) text += u"]}";
  LRDFClassCatalog catalog;
  LRDFClassCatalogEntry* entry = catalog.AddFromJSONText(text.c_str());
  ASSERT_NE(entry, nullptr);
  // All 450 classes are named C, so the map keeps one.
  EXPECT_EQ(entry->GetClasses().size(), 1u);
}

}  // namespace
