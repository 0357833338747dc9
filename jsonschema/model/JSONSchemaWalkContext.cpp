/*
 * Translates format names into codes, and tests, merges and names the constraints of a walk
 * context through one shared set of indexes. IsConstraintDefined reads a sentinel or a flag to
 * decide whether a context holds a constraint, and MergeConstraints asks it about both contexts
 * before it copies a value. The indexes that a merge reports as conflicts can be turned back into
 * keywords by ConstraintKeywordName.
 */
#include "jsonschema/model/JSONSchemaWalkContext.h"

int32_t SchemaFormatCode(const std::u16string& format, int32_t current) {
  // The position in this table is the returned code, so it must follow the kSchemaFormat values.
  // Slot 0 is null and the loop starts at 1, because a string must not be compared with a null
  // pointer. "ipv4" gives 4, while "IPv4" matches nothing and leaves `current`.
  static const char16_t* const kFormats[] = {nullptr,     u"date-time",    u"email",
                                             u"hostname", u"ipv4",         u"ipv6",
                                             u"uri",      u"json-pointer", u"relative-json-pointer",
                                             u"date",     u"time",         u"uuid"};
  for (int32_t code = 1; code <= kSchemaFormatUUID; ++code)
    if (format == kFormats[code]) return code;
  return current;
}

// Counts use -1 for "not given", so a minItems of 0 is defined. Numbers and booleans have no spare
// value to mark absence and rely on their own flag.
bool LJSONSchemaWalkContext::IsConstraintDefined(int32_t index) const {
  switch (index) {
    case kConstraintMinItems:
      return minItems >= 0;
    case kConstraintMaxItems:
      return maxItems >= 0;
    case kConstraintUniqueItems:
      return uniqueItemsSet;
    case kConstraintAdditionalItems:
      return additionalItemsSet;
    case kConstraintMinimum:
      return minimumSet;
    case kConstraintMaximum:
      return maximumSet;
    case kConstraintMultipleOf:
      return multipleOfSet;
    case kConstraintMinLength:
      return minLength >= 0;
    case kConstraintMaxLength:
      return maxLength >= 0;
    case kConstraintFormat:
      return formatCode != 0;
    case kConstraintMinContains:
      return minContains >= 0;
    case kConstraintMaxContains:
      return maxContains >= 0;
    default:
      return false;
  }
}

void LJSONSchemaWalkContext::MergeConstraints(const LJSONSchemaWalkContext& source,
                                              std::set<int32_t>& conflicts) {
  // An index missing from this list would not be merged. The order does not change the result,
  // since each case writes only its own fields.
  static const int32_t kOrder[] = {
      kConstraintFormat,          kConstraintMinItems,    kConstraintMaxItems,
      kConstraintMinContains,     kConstraintMaxContains, kConstraintUniqueItems,
      kConstraintAdditionalItems, kConstraintMinimum,     kConstraintMaximum,
      kConstraintMinLength,       kConstraintMaxLength,   kConstraintMultipleOf};
  for (int32_t index : kOrder) {
    if (!source.IsConstraintDefined(index)) continue;
    // This test must come before the copy, which makes the constraint defined here. The source
    // wins, and equal values are reported too: minItems 2 merged with 5 becomes 5 and adds index 0
    // to `conflicts`.
    if (IsConstraintDefined(index)) conflicts.insert(index);
    switch (index) {
      case kConstraintMinItems:
        minItems = source.minItems;
        break;
      case kConstraintMaxItems:
        maxItems = source.maxItems;
        break;
      case kConstraintUniqueItems:
        uniqueItems = source.uniqueItems;
        uniqueItemsSet = true;
        break;
      case kConstraintAdditionalItems:
        additionalItems = source.additionalItems;
        additionalItemsSet = true;
        break;
      case kConstraintMinimum:
        minimum = source.minimum;
        // The text travels with the number because limits are compared by their exact written
        // value.
        minimumText = source.minimumText;
        minimumSet = true;
        break;
      case kConstraintMaximum:
        maximum = source.maximum;
        maximumText = source.maximumText;
        maximumSet = true;
        break;
      case kConstraintMultipleOf:
        multipleOf = source.multipleOf;
        multipleOfSet = true;
        break;
      case kConstraintMinLength:
        minLength = source.minLength;
        break;
      case kConstraintMaxLength:
        maxLength = source.maxLength;
        break;
      case kConstraintFormat:
        formatCode = source.formatCode;
        break;
      case kConstraintMinContains:
        minContains = source.minContains;
        break;
      case kConstraintMaxContains:
        maxContains = source.maxContains;
        break;
    }
  }
}

// Only the flags of the context decide; the node is ignored.
bool IsInCombinatorContext(const LJSONSchemaNode*, const LJSONSchemaWalkContext& context) {
  return context.underOneOf || context.underAnyOf || context.underAllOf;
}

std::u16string ConstraintKeywordName(int32_t index) {
  // Listed in the order of the kConstraint values, with the last one serving as the upper bound
  // below.
  static const char16_t* const kNames[] = {u"minItems",        u"maxItems",    u"uniqueItems",
                                           u"additionalItems", u"minimum",     u"maximum",
                                           u"multipleOf",      u"minLength",   u"maxLength",
                                           u"format",          u"minContains", u"maxContains"};
  if (index < 0 || index > kConstraintMaxContains) return {};
  return kNames[index];
}
