#pragma once
// The diagram of the documentation page: the schema diagram wrapped in a
// complete svg element sized to its layout.

#include <string>

class LJSONSchemaNode;

// The svg element as UTF-8; the tree is only read. Empty when a text of the
// schema is not valid UTF-16 (the page then says the diagram is not available).
std::string WriteSchemaDiagramSvg(const LJSONSchemaNode* tree);
