#pragma once
// Runs the validator over schema and instance texts and flattens its results
// into records that tests compare.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace validator_test {

// One message of a result, with where it points.
struct Finding {
  std::string instance;
  std::string schema;
  std::string keyword;
  int kind = 0;  // 1 error, 2 warning
  std::string text;
  int depth = 0;  // 0 for a top-level result, 1 for one nested in it ...

  bool operator==(const Finding&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Finding& f) {
  return out << "{" << f.instance << " " << f.schema << " " << f.keyword << " " << f.kind << " \""
             << f.text << "\" " << f.depth << "}";
}

inline std::unique_ptr<LJSONNodeDoc> ParseText(std::string_view json) {
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(Utf8ToUtf16(json)), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed) << json;
  return doc;
}

inline void Flatten(const LJSONSchemaSubSchemaResult& result, int depth,
                    std::vector<Finding>& out) {
  for (const auto& [kind, text] : result.messages)
    out.push_back({Utf16ToUtf8(result.instancePointer), Utf16ToUtf8(result.schemaPointer),
                   Utf16ToUtf8(result.keyword), kind, Utf16ToUtf8(text), depth});
  for (const auto& nested : result.nested) Flatten(nested, depth + 1, out);
}

// A schema text made into a tree, ready for runs.
struct SchemaRun {
  std::unique_ptr<LJSONSchemaNode> root;
  LJSONSchemaReferenceSets sets;
  LJSONSchemaValidatorDraft4 validator;
  LJSONSchemaSubSchemaResultList results;
  LValidationFixList fixes;

  explicit SchemaRun(std::string_view schema, int32_t draft = kSchemaDraftUnknown) {
    auto doc = ParseText(schema);
    if (doc) root = CreateSchemaFromJSONDocument(doc.get(), u"", true, sets);
    EXPECT_TRUE(root) << schema;
    validator.SetRootSchema(root.get(), draft, sets);
  }

  // Validates the instance text (an empty text: a document without a value)
  // and returns every message, nested ones after their parent.
  std::vector<Finding> Run(std::string_view instance, LDocumentLoader* loader = nullptr,
                           bool fixGeneration = false) {
    std::unique_ptr<LJSONNodeDoc> doc;
    if (instance.empty())
      doc = std::make_unique<LJSONNodeDoc>();
    else
      doc = ParseText(instance);
    results.clear();
    fixes.fixes.clear();
    if (doc) validator.Validate(doc.get(), loader, results, fixGeneration, fixes);
    std::vector<Finding> out;
    for (const auto& result : results) Flatten(result, 0, out);
    return out;
  }

  // The texts of the error messages only.
  std::vector<std::string> Errors(std::string_view instance) {
    std::vector<std::string> texts;
    for (const Finding& f : Run(instance))
      if (f.kind == kSubSchemaMessageError && f.depth == 0) texts.push_back(f.text);
    return texts;
  }
};

}  // namespace validator_test
