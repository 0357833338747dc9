// A proposed fix goes into the run's fix list when the fix builder finds
// something to propose; its values come from the validator's sample builder.

#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/ValidationFixOperations.h"

namespace {

class RunFixValues : public LFixValueSource {
public:
  RunFixValues(LJSONSchemaValidatorDraft4& validator, LJSONSchemaValidationRun& run)
      : validator(validator), run(run) {}
  void BuildSampleValueText(LJSONSchemaNode* schemaNode, std::u16string& text) override {
    validator.BuildSampleValueText(schemaNode, text, run);
  }
  LSampleRandom& GetRandom() override { return *run.random; }

private:
  LJSONSchemaValidatorDraft4& validator;
  LJSONSchemaValidationRun& run;
};

}  // namespace

void LJSONSchemaValidatorDraft4::AddFixOperation(int32_t fixType, const LJSONNode* instance,
                                                 const LJSONSchemaWalkContext& context,
                                                 const std::u16string& propertyName,
                                                 LJSONSchemaValidationRun& run) {
  if (!context.schemaNode || !run.fixList) return;
  RunFixValues values(*this, run);
  LValidationFixOperation fix;
  if (BuildFixOperations(fixType, instance, context.schemaNode, propertyName, values, fix))
    run.fixList->fixes.push_back(std::move(fix));
}
