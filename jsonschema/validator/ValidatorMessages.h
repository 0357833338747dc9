#pragma once
// The texts of the findings that both the tree walk and the streaming
// validator make, in one table: the two modes give the same finding for the
// same fault. Templates take their numbers and texts through FormatText.

namespace validator_messages {

inline constexpr char16_t kFalseSchema[] = u"The schema is a boolean \"false\".";
inline constexpr char16_t kNotViolated[] = u"\"not\" constraint violated";
inline constexpr char16_t kConstMismatch[] = u"Value not equal to const";
inline constexpr char16_t kRequiredMissing[] = u"Did not find the following required properties: ";
inline constexpr char16_t kAdditionalPropertiesFalse[] =
    u"additionalProperties is false constraint violated";
inline constexpr char16_t kAdditionalItems[] = u"additionalItems constraint is violated";
inline constexpr char16_t kNoContainsMatch[] = u"No array item matches the \"contains\" schema";
// %s the reference as written, %s the reason.
inline constexpr char16_t kUnresolvableReference[] = u"Unable to resolve reference %s: %s";
// A keyword that needs a whole value which a streaming run could not keep:
// the keyword and the room, "32 MB".
inline constexpr char16_t kNotCheckedInStreamingMode[] =
    u"%s not checked in streaming mode: the value is larger than the %s a streaming run keeps "
    u"of the values this keyword needs whole.";

// Combinators: %d valid, %d checked.
inline constexpr char16_t kOneOfCount[] =
    u"oneOf: %d of %d sub-schemas are valid. Exactly one schema must be valid.";
inline constexpr char16_t kAnyOfNone[] = u"anyOf: no sub-schema of %d is valid.";
inline constexpr char16_t kAllOfCount[] = u"allOf: Only %d of %d sub-schemas are valid.";

// Counts: %d found, %d the limit.
inline constexpr char16_t kMinProperties[] =
    u"Number of properties (%d) is less than value of minProperties (%d)";
inline constexpr char16_t kMaxProperties[] =
    u"Number of properties (%d) is greater than value of maxProperties (%d)";
inline constexpr char16_t kMinItems[] =
    u"Number of array items (%d) is less than value of minItems (%d)";
inline constexpr char16_t kMaxItems[] =
    u"Number of array items (%d) is greater than value of maxItems (%d)";
inline constexpr char16_t kMinContains[] =
    u"Number of valid items (%d) is less than minContains %d";
inline constexpr char16_t kMaxContains[] =
    u"Number of valid items (%d) is bigger than maxContains %d";
// %d the item, %d the earlier item it equals.
inline constexpr char16_t kUniqueItems[] =
    u"uniqueItems constraint is violated. Item [%d] is equal to [%d].";
// %s the missing name.
inline constexpr char16_t kDependencyMissing[] = u"Dependency not found: \"%s\"";
// %s the pattern, %s the member name.
inline constexpr char16_t kPatternPropertiesFailed[] =
    u"Internal error on evaluating patternProperties \"%s\" for property \"%s\"";
inline constexpr char16_t kPatternPropertiesTooComplex[] =
    u"patternProperties \"%s\" too complex to evaluate for property \"%s\"";

// The verdicts of the combinators from the number of passing branches.
inline bool OneOfHolds(size_t valid) {
  return valid == 1;
}
inline bool AnyOfHolds(size_t valid) {
  return valid > 0;
}
inline bool AllOfHolds(size_t valid, size_t checked) {
  return valid == checked;
}

}  // namespace validator_messages
