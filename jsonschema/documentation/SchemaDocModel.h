#pragma once
// The documentation model: one plain record per documented location of a
// schema (the root, properties, definitions, items, compositions ...), with
// its pointer, anchor id, title, description, types, constraints, references
// and remaining keywords as compact JSON literals. The page is written from
// the model alone. All texts are UTF-8; a text of the schema tree that is not
// valid UTF-16 becomes empty.

#include <set>
#include <string>
#include <vector>

class LJSONSchemaNode;

// The role of a documented location; the names are the page's class names.
enum SchemaDocNodeKind : int {
  kSchemaDocRoot = 0,
  kSchemaDocProperty = 1,
  kSchemaDocDefinition = 2,
  kSchemaDocArrayItem = 3,  // "items" as one schema, "additionalItems"
  kSchemaDocTupleItem = 4,  // an element of an "items" array or of "prefixItems"
  kSchemaDocPatternProperty = 5,
  kSchemaDocAdditionalProperty = 6,
  kSchemaDocComposition = 7,  // an element of "oneOf", "anyOf" or "allOf"
  kSchemaDocConditional = 8,  // "if", "then", "else"
  kSchemaDocOther = 9,
};

// "root", "property", "definition", "array-item", ...
const char* SchemaDocNodeKindName(int kind);

enum ConstraintCategory : int {
  kConstraintGeneral = 0,
  kConstraintString = 1,
  kConstraintNumeric = 2,
  kConstraintArray = 3,
  kConstraintObject = 4,
};

struct SchemaDocConstraint {
  int category = kConstraintGeneral;
  std::string keyword;
  std::string value;  // compact JSON literal
};

struct SchemaDocReference {
  std::string keyword;  // "$ref", "$recursiveRef" or "$dynamicRef"
  std::string target;   // as written
  // The target without its "#" when it points into this document ("#/..."),
  // else empty.
  std::string localPointer;
};

struct SchemaDocKeyword {
  std::string keyword;
  std::string value;  // compact JSON literal
};

struct SchemaDocNode {
  int kind = kSchemaDocOther;
  int requirement = 0;    // 0 not a property, 1 optional, 2 required
  int booleanSchema = 0;  // 0 not a boolean schema, 1 true, 2 false
  std::string pointer;    // empty for the root, else starting with "/"
  std::string anchorId;
  std::string keyword;  // the keyword the location hangs under; empty for the root
  std::string name;
  std::string title;
  std::string description;
  std::vector<std::string> types;  // object, array, string, number, integer, boolean, null
  std::vector<SchemaDocConstraint> constraints;
  std::vector<SchemaDocReference> references;
  std::vector<SchemaDocKeyword> otherKeywords;
  std::vector<SchemaDocNode> children;
};

struct SchemaDocModel {
  std::string dialect;   // "$schema", else the URI of the detected draft
  std::string schemaId;  // "$id", else "id"
  std::string title;
  std::string description;
  SchemaDocNode root;  // kind root
};

// The model of a schema tree; the tree is only read. For the document root
// node of a loaded schema the documented root is its one child. A null tree
// gives an empty model.
SchemaDocModel BuildSchemaDocModel(const LJSONSchemaNode* tree);

// Fills `record` from `node` and, through the walk of the node's keyword
// groups, every record below it. `requiredNames` are the names the owning
// schema's "required" lists (for kind property), or null.
void FillSchemaDocNode(const LJSONSchemaNode* node, SchemaDocNode& record, int kind,
                       const std::string& keyword, const std::set<std::string>* requiredNames);

// Compact JSON rebuilt from the schema subtree (not copied from the source).
std::string WriteSchemaLiteral(const LJSONSchemaNode* node);
// The node's type names in model order: "" for none, one quoted name, or an
// array of them.
std::string WriteTypeListJson(const LJSONSchemaNode* node);

// The node that documentation and diagram start from: the top schema below a
// document root node, else the node itself.
const LJSONSchemaNode* FindDocumentedRoot(const LJSONSchemaNode* tree);
