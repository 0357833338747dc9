#pragma once
// Writing schema values as JSON text (the node's own WriteJSON writes whole
// schema trees).

#include <cstdint>
#include <string_view>

class LJSONSchemaNode;
class LMemChunkBuffer;

// Appends a scalar by kind: 1 between double quotes (no escaping added: texts
// are stored escaped), 2, 3 and 4 as written, 5 "null", anything else nothing.
void WriteSchemaValue(const LJSONSchemaNode* node, std::u16string_view text, int32_t kind,
                      LMemChunkBuffer& buffer);
