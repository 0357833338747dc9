// The layout in which schema trees are written back as JSON text: every
// opening bracket of a keyed object or array on its own line below the key.

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONNameUtils.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// `first` belongs to the caller and is updated here, so children that follow a type or keyword
// line start with a comma, and nothing is left trailing after the last one.
void WriteChildren(const std::vector<LJSONSchemaNode*>& children, LMemChunkBuffer& buffer,
                   int depth, bool& first) {
  for (LJSONSchemaNode* child : children) {
    if (!first) buffer.AppendString(u",\n");
    first = false;
    child->WriteJSON(buffer, depth);
  }
}

}  // namespace

void LJSONSchemaNode::WriteJSON(LMemChunkBuffer& buffer, int depth) {
  // A negative depth is raised to 0, since its cast to size_t would ask for a huge string.
  const std::u16string indent(static_cast<size_t>(std::max(depth, 0)), u'\t');
  // Children of the document root do not count as keyed, so they get a name only when they stand
  // for a keyword group.
  const bool realParent = parent && !parent->IsDocumentRoot();
  const bool parentIsArray = parent && parent->jsonKind == kJSONNodeKindArray;
  const bool keyed = realParent && !parentIsArray;

  if (keywordGroup != kSchemaGroupNone || keyed)
    buffer.AppendString(indent)
        .AppendString(u"\"")
        .AppendString(GetKeywordName())
        .AppendString(u"\":");

  switch (jsonKind) {
    case kJSONNodeKindObject: {
      if (keyed) buffer.AppendString(u"\n");
      buffer.AppendString(indent).AppendString(u"{\n");
      bool first = true;
      // Run before each entry of the object. It shares `first` with the children written at the
      // end, so separators stay right whichever of the parts are absent.
      auto item = [&]() {
        if (!first) buffer.AppendString(u",\n");
        first = false;
      };
      static const uint32_t kTypeOrder[] = {
          kSchemaTypeObject, kSchemaTypeArray,   kSchemaTypeString, kSchemaTypeInteger,
          kSchemaTypeNumber, kSchemaTypeBoolean, kSchemaTypeNull};
      std::vector<std::u16string> types;
      // The types come out in the order of the table: flags for null and string give [ "string",
      // "null" ], a single flag gives a plain string.
      for (uint32_t flag : kTypeOrder)
        if (typeFlags & flag) types.push_back(SchemaTypeFlagToName(flag));
      if (!types.empty()) {
        item();
        buffer.AppendString(indent).AppendString(u"\t\"type\": ");
        if (types.size() == 1) {
          buffer.AppendString(u"\"").AppendString(types[0]).AppendString(u"\"");
        } else {
          buffer.AppendString(u"[ ");
          for (size_t i = 0; i < types.size(); ++i) {
            if (i) buffer.AppendString(u", ");
            buffer.AppendString(u"\"").AppendString(types[i]).AppendString(u"\"");
          }
          buffer.AppendString(u" ]");
        }
      }
      for (const auto& [key, value] : keywords) {
        item();
        buffer.AppendString(indent).AppendString(u"\t\"").AppendString(key).AppendString(u"\": ");
        WriteJSONScalarValue(this, value.text, value.kind, buffer);
      }
      // "required" is rebuilt from the flags of the property nodes. Pointers to their names
      // suffice, as the tree does not change while it is written.
      if (const LJSONSchemaNode* properties = GetPropertiesGroup()) {
        std::vector<const std::u16string*> required;
        for (const LJSONSchemaNode* child : properties->children)
          if (child->isRequired) required.push_back(&child->name);
        if (!required.empty()) {
          item();
          buffer.AppendString(indent).AppendString(u"\t\"required\": [ ");
          for (size_t i = 0; i < required.size(); ++i) {
            if (i) buffer.AppendString(u", ");
            buffer.AppendString(u"\"").AppendString(*required[i]).AppendString(u"\"");
          }
          buffer.AppendString(u" ]");
        }
      }
      // One level deeper matches the extra tab that the type, keyword and required lines above put
      // after `indent`.
      WriteChildren(children, buffer, depth + 1, first);
      // Entries end without a line break, so it is added here before the closing bracket.
      buffer.AppendString(u"\n").AppendString(indent).AppendString(u"}");
      break;
    }
    case kJSONNodeKindValue: {
      // An array item starts its own line and needs the indent; otherwise a space sets the value
      // off from what precedes it.
      buffer.AppendString(parentIsArray ? indent : std::u16string(u" "));
      WriteJSONScalarValue(this, valueText, valueSubtype, buffer);
      bool first = true;
      // The value is already written while `first` is still true, so WriteChildren would not put a
      // comma before the first child.
      if (!children.empty()) buffer.AppendString(u",\n");
      WriteChildren(children, buffer, depth + 1, first);
      break;
    }
    case kJSONNodeKindArray: {
      buffer.AppendString(u"\n").AppendString(indent).AppendString(u"[\n");
      bool first = true;
      WriteChildren(children, buffer, depth + 1, first);
      buffer.AppendString(u"\n").AppendString(indent).AppendString(u"]");
      break;
    }
    // Other kinds add no brackets of their own; their children are still written, one level
    // deeper.
    default: {
      bool first = true;
      WriteChildren(children, buffer, depth + 1, first);
      break;
    }
  }
}
