#pragma once
// The HTML documentation of a JSON Schema: one self-contained UTF-8 page with
// its stylesheet embedded and the schema diagram as inline SVG. It loads
// nothing from outside and runs no script; its content security policy
// forbids both.

#include <string>

#include "jsonschema/documentation/SchemaDocModel.h"

class LJSONSchemaNode;

// The page of a schema tree (a loaded document's root node or any schema
// node); the tree is only read and the caller owns both it and the result.
std::string GenerateSchemaDocumentation(const LJSONSchemaNode* tree);

// The page of a model and its diagram text (UTF-8 svg element, or empty when
// there is none).
std::string WriteDocumentationPage(const SchemaDocModel& model, const std::string& diagram);

// The heading of a documented location: its name, "Root schema",
// "Array items", "oneOf option 2", ...
std::string GetSchemaDocHeading(const SchemaDocNode& node);

// The embedded stylesheet (without the style element).
const char* SchemaDocStylesheet();
