#include "jsonschema/validator/MetaSchemaCheck.h"

#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"

namespace {

constexpr char16_t kDraft07MetaSchema[] = u"http://json-schema.org/draft-07/schema#";

}  // namespace

std::u16string MetaSchemaURIForSchemaText(std::u16string_view schemaText) {
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(schemaText, true, wellFormed);
  if (!document || !wellFormed) return {};
  const LJSONNode* root = document->GetChildCount() == 1 ? document->GetChild(0) : nullptr;
  if (!root || root->kind != kJSONNodeKindObject) return {};
  std::u16string uri;
  if (!root->GetStringMember(u"$schema", uri)) return kDraft07MetaSchema;
  return MetaSchemaFileForURI(uri).empty() ? std::u16string() : uri;
}

std::unique_ptr<LJSONValidatorResults> CheckSchemaAgainstMetaSchema(
    std::u16string_view schemaText, const std::u16string& schemaPath, std::u16string& error) {
  error.clear();
  const std::u16string uri = MetaSchemaURIForSchemaText(schemaText);
  if (uri.empty()) return nullptr;
  LJSONValidationSetup setup;
  // No loader: the meta-schemas and their vocabularies come from the
  // installation, nothing is fetched.
  setup.schema = LoadJSONSchemaFromLocation(uri, nullptr, setup.sets, error);
  if (!setup.schema) return nullptr;
  setup.documentPath = schemaPath;
  setup.findingPlaces = true;
  LJSONSchemaValidatorDraft4 validator;
  return ValidateJSONTree(validator, schemaText, setup, nullptr);
}
