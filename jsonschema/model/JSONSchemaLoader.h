#pragma once
// Building a schema tree from a parsed JSON document: draft detection from
// "$schema", the keyword chains of each draft, and the registration of
// identifiers and anchors for reference resolution.

#include <memory>
#include <string>
#include <string_view>

#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"

class LJSONNode;

// A new tree for a document node with exactly one child, else null. On top
// stands the document root node (type flags 2) whose single child is the
// top-level schema; a non-empty `location` is kept as its "schema-path".
// `requiredAsGroup` true keeps "required" as a group node; false marks the
// named properties instead (the schema view's form). Identifiers and anchors
// are registered in `sets`.
std::unique_ptr<LJSONSchemaNode> CreateSchemaFromJSONDocument(const LJSONNode* document,
                                                              std::u16string_view location,
                                                              bool requiredAsGroup,
                                                              LJSONSchemaReferenceSets& sets);

// The one way from a schema text to a schema tree: the text is parsed and
// must be well-formed JSON whose value is an object or a boolean; the tree is
// built as CreateSchemaFromJSONDocument builds it, with `location` as its
// "schema-path". Null when the text is not well-formed ("<location> is not
// well-formed JSON") or its value is no schema ("<location> gives no JSON
// Schema"); `error` then holds the reason.
std::unique_ptr<LJSONSchemaNode> LoadJSONSchemaFromText(std::u16string_view text,
                                                        std::u16string_view location,
                                                        LJSONSchemaReferenceSets& sets,
                                                        std::u16string& error,
                                                        bool requiredAsGroup = true);

// The same for a text parsed already into `document`; `wellFormed` as the
// parse found it.
std::unique_ptr<LJSONSchemaNode> LoadJSONSchemaFromDocument(
    const LJSONNode* document, bool wellFormed, std::u16string_view location,
    LJSONSchemaReferenceSets& sets, std::u16string& error, bool requiredAsGroup = true);

// Makes a group 0 node under `parent` and loads it from `json`; null when
// either is missing. The parent owns the new node.
LJSONSchemaNode* CreateSchemaChildFromJSON(const LJSONNode* json, LJSONSchemaNode* parent,
                                           bool requiredAsGroup, LJSONSchemaReferenceSets& sets);

// The draft number that a "$schema" text names (5 when it names none).
int32_t DetectSchemaDraft(std::u16string_view schemaText);

// The type flags of an object's first "type" member; names that are no JSON
// type are appended to `unknownNames`.
uint32_t ParseSchemaTypeKeyword(const LJSONNode* object, std::vector<std::u16string>& unknownNames);

// For a member named exactly "required" that is an array: appends the texts of
// its string items and answers true.
bool ReadRequiredArray(const LJSONNode* member, std::vector<std::u16string>& names);

// The identifier of `node` as resolved against the identifiers of its
// ancestors (`keyword` is "id" for draft-04, "$id" otherwise); empty when no
// node on the way up has the keyword.
std::u16string ResolveSchemaIdentifier(std::u16string_view keyword, const LJSONSchemaNode* node);
