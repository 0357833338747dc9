#pragma once
// The RDF class vocabularies that the editor offers as values of "@type" in
// JSON-LD documents. Each vocabulary is read from one JSON-LD document holding
// a class tree: every class is an object with "@type" "rdfs:Class", a "name"
// and an optional array "children" of sub-classes; "/@context/schema" names
// the vocabulary's namespace.

#include <map>
#include <memory>
#include <string>
#include <vector>

class LJSONNode;

// One vocabulary: the parsed document and its classes by name.
class LRDFClassCatalogEntry {
public:
  // Class name -> class object; ordered by UTF-16 code units, case-sensitive.
  // The nodes belong to `document`.
  using ClassMap = std::map<std::u16string, const LJSONNode*>;

  LRDFClassCatalogEntry() = default;
  LRDFClassCatalogEntry(const LRDFClassCatalogEntry&) = delete;
  LRDFClassCatalogEntry& operator=(const LRDFClassCatalogEntry&) = delete;
  virtual ~LRDFClassCatalogEntry();

  // Takes ownership of `tree` (the document node of a parsed text), dropping
  // the document held before, and rebuilds the class map and the namespace.
  void LoadFromJSON(std::unique_ptr<LJSONNode> tree);

  const LJSONNode* GetDocument() const { return document.get(); }
  const std::u16string& GetSchemaNamespace() const { return schemaNamespace; }
  const ClassMap& GetClasses() const { return classes; }

private:
  std::unique_ptr<LJSONNode> document;
  std::u16string schemaNamespace;  // "/@context/schema", empty when absent
  ClassMap classes;
};

// Every vocabulary read during a run, in the order they were added.
class LRDFClassCatalog {
public:
  LRDFClassCatalog() = default;
  LRDFClassCatalog(const LRDFClassCatalog&) = delete;
  LRDFClassCatalog& operator=(const LRDFClassCatalog&) = delete;
  virtual ~LRDFClassCatalog();

  // Parses `text` and adds its vocabulary. Null (and nothing added) for a null
  // text or a text that is not well-formed JSON. The catalog owns the entry.
  LRDFClassCatalogEntry* AddFromJSONText(const char16_t* text);

  size_t GetEntryCount() const { return entries.size(); }
  LRDFClassCatalogEntry* GetEntry(size_t index) const {
    return index < entries.size() ? entries[index].get() : nullptr;
  }

private:
  std::vector<std::unique_ptr<LRDFClassCatalogEntry>> entries;
};

// The class walk: records `node` when it is a named class (the first class of a
// name wins) and walks its "children" items in index order, whatever its type.
void CollectRDFClasses(LRDFClassCatalogEntry& entry, const LJSONNode* node,
                       LRDFClassCatalogEntry::ClassMap& map);
