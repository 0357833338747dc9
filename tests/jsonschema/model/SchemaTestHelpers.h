#pragma once
// Small helpers of the schema model tests: building trees from JSON text.

#include <memory>
#include <string>

#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"

// A schema tree built from `text` (the document root node on top); the sets
// receive its identifiers and anchors.
inline std::unique_ptr<LJSONSchemaNode> LoadTestSchema(std::u16string_view text,
                                                       LJSONSchemaReferenceSets& sets,
                                                       std::u16string_view location = u"") {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
  if (!document || !wellFormed) return nullptr;
  return CreateSchemaFromJSONDocument(document.get(), location, true, sets);
}

inline std::unique_ptr<LJSONSchemaNode> LoadTestSchema(std::u16string_view text) {
  LJSONSchemaReferenceSets sets;
  return LoadTestSchema(text, sets);
}

// The top-level schema of a tree made by LoadTestSchema.
inline LJSONSchemaNode* TopSchema(const std::unique_ptr<LJSONSchemaNode>& root) {
  return root && root->GetChildCount() == 1 ? root->GetChildren()[0] : nullptr;
}
