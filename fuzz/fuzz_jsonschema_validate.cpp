// Fuzz target: a schema and an instance, the text split at its first U+0000
// (without one, the text is also its own instance). The schema text is loaded
// into a schema tree in both forms, and the instance checked against it by the
// tree walk (with fixes when asked) and by the streaming run, under a draft
// the option byte picks. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingValidation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  const std::u16string_view text(input.text);
  const std::size_t split = text.find(u'\0');
  const std::u16string_view schemaText = text.substr(0, split);
  const std::u16string_view instanceText =
      split == std::u16string_view::npos ? text : text.substr(split + 1);
  const bool fixes = (input.options & 2) != 0;
  const bool streaming = (input.options & 4) != 0;
  const int32_t drafts[] = {kSchemaDraftUnknown, kSchemaDraft04, kSchemaDraft06, kSchemaDraft07};
  const int32_t draft = drafts[(input.options >> 3) & 3];

  bool wellFormed = false;
  auto schemaDocument = ParseJSONTextToTree(schemaText, true, wellFormed);
  if (!schemaDocument) return 0;
  {
    // The schema view's form, with "required" spread over the properties.
    LJSONSchemaReferenceSets viewSets;
    CreateSchemaFromJSONDocument(schemaDocument.get(), u"", false, viewSets);
  }
  LJSONSchemaReferenceSets sets;
  auto schema = CreateSchemaFromJSONDocument(schemaDocument.get(), u"", true, sets);
  if (!schema) return 0;

  LSampleRandom random;
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRandomSource(&random);
  validator.SetRootSchema(schema.get(), draft, sets);
  if (auto instance = ParseJSONTextToTree(instanceText, true, wellFormed)) {
    LJSONSchemaSubSchemaResultList results;
    LValidationFixList fixList;
    validator.Validate(instance.get(), nullptr, results, fixes, fixList);
  }
  if (streaming) validator.ValidateLargeInstance(std::u16string(instanceText), false, nullptr);
  return 0;
}
