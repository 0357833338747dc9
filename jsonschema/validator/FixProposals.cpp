// The record of one proposed fix: which node it is about, where it writes and
// which schema node asked for it. The patch operations of each fix type are
// built by the fix builder of the validation-fix module.

#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

void LJSONSchemaValidatorDraft4::AddFixOperation(int32_t fixType, const LJSONNode* instance,
                                                 const LJSONSchemaWalkContext& context,
                                                 const std::u16string& propertyName,
                                                 LJSONSchemaValidationRun& run) {
  if (!context.schemaNode || !run.fixList) return;
  LValidationFixOperation fix;
  fix.fixType = fixType;
  fix.propertyName = propertyName;
  if (instance) BuildJSONPointer(instance, fix.instancePointer);
  context.schemaNode->BuildSchemaPointer(fix.schemaPointer);
  switch (fixType) {
    case kFixAddRequired:
    case kFixAddDependency:
    case kFixAddOptional:
      fix.targetPointer = fix.instancePointer + u"/" + propertyName;
      break;
    case kFixAppendItem:
      fix.targetPointer = fix.instancePointer + u"/" +
                          std::u16string(u"0");  // the array is empty when this fix is proposed
      break;
    default:
      fix.targetPointer = fix.instancePointer;
      break;
  }
  fix.buildsStructure =
      fixType == kFixAddOptional || fixType == kFixAddRootValue || fixType == kFixAppendItem ? 1
                                                                                             : 0;
  run.fixList->fixes.push_back(std::move(fix));
}
