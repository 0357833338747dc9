/*
 * Picks the meta-schema for a schema document, runs the validator with that document as the
 * instance, and turns the error findings into faults on the schema tree. Callers holding text go
 * through a parse first, and the parsed tree then serves both to choose the meta-schema and,
 * normally, as the instance. Each check builds its own setup and validator, so calls share no
 * state here.
 */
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
  return MetaSchemaURIForSchemaDocument(document.get());
}

std::u16string MetaSchemaURIForSchemaDocument(const LJSONNode* document) {
  // The document node wraps the root value: with no child or several there is no single root, and
  // the result is empty.
  const LJSONNode* root = document->GetChildCount() == 1 ? document->GetChild(0) : nullptr;
  if (!root || root->kind != kJSONNodeKindObject) return {};
  std::u16string uri;
  // The fallback returns before the lookup below, so it does not depend on that lookup finding a
  // file.
  if (!root->GetStringMember(u"$schema", uri)) return kDraft07MetaSchema;
  // The lookup is only a test; the URI comes back as written, including a trailing "#".
  return MetaSchemaFileForURI(uri).empty() ? std::u16string() : uri;
}

namespace {

// The setup of a check against the meta-schema at `uri`; no schema when it
// cannot be read, with the reason in `error`.
void SetUpMetaSchemaCheck(const std::u16string& uri, const std::u16string& schemaPath,
                          LJSONValidationSetup& setup, std::u16string& error) {
  // No loader: the meta-schemas and their vocabularies come from the
  // installation, nothing is fetched.
  setup.schema = LoadJSONSchemaFromLocation(uri, nullptr, setup.sets, error);
  // Results are named after the schema being checked, not after the meta-schema loaded above.
  setup.documentPath = schemaPath;
  setup.findingPlaces = true;
}

}  // namespace

std::unique_ptr<LJSONValidatorResults> CheckSchemaAgainstMetaSchema(
    std::u16string_view schemaText, const std::u16string& schemaPath, std::u16string& error) {
  // Cleared first, so that a null result with an empty `error` means nothing could be checked, not
  // a reason left from an earlier call.
  error.clear();
  bool wellFormed = false;
  bool rawControl = false;
  const std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONInstanceText(schemaText, wellFormed, rawControl);
  if (!document || !wellFormed) return nullptr;
  // One parse gives the meta-schema and the instance, unless the syntax
  // check has a raw control character to report.
  if (!rawControl) return CheckSchemaDocumentAgainstMetaSchema(*document, schemaPath, error);
  const std::u16string uri = MetaSchemaURIForSchemaDocument(document.get());
  if (uri.empty()) return nullptr;
  LJSONValidationSetup setup;
  SetUpMetaSchemaCheck(uri, schemaPath, setup, error);
  if (!setup.schema) return nullptr;
  LJSONSchemaValidatorDraft4 validator;
  // The text is handed over here; the tree parsed above served only to choose the meta-schema.
  return ValidateJSONTree(validator, schemaText, setup, nullptr);
}

std::unique_ptr<LJSONValidatorResults> CheckSchemaDocumentAgainstMetaSchema(
    LJSONNodeDoc& document, const std::u16string& schemaPath, std::u16string& error) {
  error.clear();
  const std::u16string uri = MetaSchemaURIForSchemaDocument(&document);
  if (uri.empty()) return nullptr;
  LJSONValidationSetup setup;
  SetUpMetaSchemaCheck(uri, schemaPath, setup, error);
  if (!setup.schema) return nullptr;
  LJSONSchemaValidatorDraft4 validator;
  return ValidateJSONDocument(validator, document, setup, nullptr);
}

LJSONSchemaFaultList SchemaFaultsOf(const LValidateResults& metaCheck) {
  LJSONSchemaFaultList faults;
  // Findings of other kinds are passed over, so a check without errors gives an empty list.
  for (const auto& finding : metaCheck.findings)
    if (finding->kind == kValidateResultError)
      faults.push_back({finding->jsonpointerInstance, finding->description});
  return faults;
}

void CheckSchemaTreeText(LJSONSchemaNode& root, std::u16string_view schemaText) {
  if (root.GetSchemaFaults() || schemaText.empty()) return;
  std::u16string error;
  const std::unique_ptr<LJSONValidatorResults> meta =
      CheckSchemaAgainstMetaSchema(schemaText, root.GetRootSchemaPath(), error);
  // A passing check stores its empty list too. After a null result the tree stays as it was, and
  // the reason in `error` ends here.
  if (meta) root.SetSchemaFaults(SchemaFaultsOf(*meta));
}
