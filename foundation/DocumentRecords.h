#pragma once
// Records that documents, views and validators hold: their fields and start
// values, and the few operations that belong to the records themselves. The
// meaning of the numbers, maps and flags is the business of the objects that
// own the records; here only their layout and start values are fixed.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/LMemChunkBuffer.h"

class LJSONNode;
class LJSONSchemaNode;

// The JSON state of a document, copied between the document and its parse and
// validation workers by assignment.
struct LJSONDocumentState {
  std::shared_ptr<LJSONNode> documentTree;
  std::shared_ptr<LJSONSchemaNode> schemaTree;
  std::map<const LJSONSchemaNode*, const LJSONNode*> schemaToDataNodes;
  std::map<const LJSONNode*, const LJSONSchemaNode*> dataToSchemaNodes;
  std::int64_t number = 100;
  std::set<std::int64_t> values;
  std::u16string text;
};

// The quick associations of a document.
struct LDocumentAssociations {
  std::u16string stylesheetPath;
  std::u16string schematronPath;
  bool isJSONSchema = false;
  std::u16string jsonSchemaPath;
  std::u16string schemaPoolName;
};

// A document's schema reference; the owner resolves the path against the
// document's folder.
struct LDocumentSchemaReference {
  std::u16string text;
  std::u16string schemaPath;
  std::int32_t kind = 3;
  bool flag = true;
  std::int32_t number = 0;
};

// The target of a "$ref" under the caret.
struct LJSONReferenceTarget {
  std::u16string reference;
  std::u16string documentPath;
  std::u16string pointer;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int64_t offset = 0;
  std::int64_t startPosition = -1;
  std::int64_t endPosition = -1;
  std::u16string targetText;
  std::u16string message;
};

// What the XML Schema model tells of an element or attribute.
struct LXMLElementInfoBase {
  std::vector<std::u16string> enumeration;  // enumeration facet values
  std::vector<std::u16string> patterns;     // pattern facet values
  std::u16string documentation;
  std::u16string typeName;      // the element's named simple type
  std::u16string contentModel;  // formatted content model of a DTD element
};

struct LXMLElementInfo : LXMLElementInfoBase {
  std::u16string name;
  std::u16string namespaceURI;
  std::int32_t minOccurs = 0;   // 0 when unknown
  std::int32_t maxOccurs = -1;  // -1 for unbounded or unknown
  bool inherited = false;       // from the content of a base type

  // Back to the start values.
  void Clear() { *this = LXMLElementInfo(); }
};

// A copy of a document's text handed to a worker, with two values the view
// sets together with the text.
struct LDocumentTextSnapshot {
  LMemChunkBuffer text;
  std::int64_t version = 0;
  std::int32_t value = 0;

  // Replaces this snapshot by a copy of `other`.
  void CopyFrom(const LDocumentTextSnapshot& other);
};

// Deletes every value of a map whose values are owned raw pointers, in key
// order, then empties the map.
template <class Map>
void DeleteMapWithOwnedValues(Map& map) {
  for (auto& entry : map) {
    delete entry.second;
    entry.second = nullptr;
  }
  map.clear();
}
