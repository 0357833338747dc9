/*
 * Turns one proposed fix into a finding for the results list. CreateValidationFixPatch takes the
 * description and the instance pointer from two helpers that branch on the fix type, and stores a
 * full copy of the fix so that its operations travel with the finding. Clone duplicates such a
 * finding through the base class.
 */
#include "jsonschema/validator/ValidationFixPatch.h"

#include "foundation/MarkupEscape.h"

namespace {

// The name is escaped because the text around it is markup: a "<" in a property name would
// otherwise start a tag. Fix types without a case give an empty description.
std::u16string FixDescription(const LValidationFixOperation& fix) {
  const std::u16string name = EscapeHTMLText(fix.propertyName);
  switch (fix.fixType) {
    case kFixAddRequired:
      return u"Adding missing required property <strong>" + name + u"</strong>.";
    case kFixAddDependency:
      return u"Adding missing dependeny property \"" + name + u"\".";
    case kFixAddOptional:
      return u"Adding property \"" + name + u"\" to structure.";
    case kFixAddRootValue:
      return u"Adding value to structure.";
    case kFixAppendItem:
      return u"Append value defined by \"items\" schema to array.";
    case kFixRemoveAdditional:
      return u"Remove property <strong>" + name +
             u"</strong> violating \"additionalProperties\" from structure.";
    case kFixEnumValue:
      return u"Use value from enum array.";
    case kFixToString:
      return u"Change value type to string.";
    case kFixToInteger:
      return u"Change value type to integer.";
    case kFixToNumber:
      return u"Change value type to number.";
    case kFixConstValue:
      return u"Set instance to value from \"const\" keyword in schema.";
    default:
      return {};
  }
}

std::u16string FixInstancePointer(const LValidationFixOperation& fix) {
  switch (fix.fixType) {
    case kFixRemoveAdditional:
      // A removal is reported at the member itself: pointer "/address" with name "zip" gives
      // "/address/zip".
      return fix.propertyName.empty() ? fix.instancePointer
                                      : fix.instancePointer + u"/" + fix.propertyName;
    case kFixToObject:
    case kFixToArray:
    case kFixNone:
      return {};
    default:
      return fix.fixType >= kFixAddRequired && fix.fixType < kFixNone ? fix.instancePointer
                                                                      : std::u16string();
  }
}

}  // namespace

std::unique_ptr<LValidateResult> LValidateResultPatch::Clone() const {
  // Uses new because the copy constructor is protected, out of reach for std::make_unique.
  return std::unique_ptr<LValidateResult>(new LValidateResultPatch(*this));
}

std::unique_ptr<LValidateResultPatch> CreateValidationFixPatch(const LValidationFixOperation& fix) {
  auto patch = std::make_unique<LValidateResultPatch>();
  patch->kind =
      fix.buildsStructure != 0 ? kValidateResultBuildStructure : kValidateResultValidationFix;
  patch->description = FixDescription(fix);
  patch->jsonpointerInstance = FixInstancePointer(fix);
  patch->jsonpointerSchema = fix.schemaPointer;
  patch->fix = fix;
  return patch;
}
