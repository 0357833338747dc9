// The "format" step of the scalar keyword checks.

#include "jsonschema/validator/JSONSchemaValidator.h"

void LJSONSchemaValidatorDraft4::ValidateFormatKeyword(std::u16string& valueText, bool& decoded,
                                                       uint32_t typeFlag,
                                                       const LJSONSchemaWalkContext& context,
                                                       LJSONSchemaSubSchemaResult& result,
                                                       LJSONSchemaValidationRun& run) {
  (void)valueText;
  (void)decoded;
  (void)typeFlag;
  (void)context;
  (void)result;
  (void)run;
}
