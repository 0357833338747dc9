#pragma once
// Inputs that once gave a wrong verdict, with the right one: the validator's
// front-door test and the console program's test run every row.

#include <string>

namespace testsupport {

struct VerdictCase {
  const char* name;
  std::string schema;
  std::string instance;
  bool valid;
  const char* finding;  // a text some finding holds; null: none is asked for
  const char* absent;   // a text no finding may hold; null: none
};

inline std::string Letters(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

inline const VerdictCase kVerdictCases[] = {
    {"MetaSchemaByReference", R"({"$ref": "http://json-schema.org/draft-07/schema#"})",
     R"({"type": 1})", false, nullptr, "Unable to resolve"},
    {"UnresolvableReference", R"({"properties": {"a": {"$ref": "http://example.invalid/x.json"}}})",
     R"({"a": 1})", false, "Unable to resolve reference http://example.invalid/x.json: ", nullptr},
    {"FragmentLeadsNowhere", R"({"properties": {"a": {"$ref": "#/definitions/missing"}}})",
     R"({"a": 1})", false, "Unable to resolve reference #/definitions/missing", nullptr},
    {"RecursionStaysSilent",
     R"({"definitions": {"n": {"anyOf": [{"$ref": "#/definitions/n"}, {"type": "integer"}]}},
         "$ref": "#/definitions/n"})",
     "1", true, nullptr, nullptr},
    {"MaximumBeyondDoubles", R"({"maximum": 1e309})", "1", true, nullptr, nullptr},
    {"MaxLengthBeyond32Bits", R"({"maxLength": 4294967296})", R"("abc")", true, nullptr, nullptr},
    {"MaxLengthWithExponent", R"({"maxLength": 1e3})", R"("abcd")", true, nullptr, nullptr},
    {"MinLengthWrittenAsDecimal", R"({"minLength": 5.0})", R"("abcd")", false,
     "Length of 4 is less than minLength of 5", nullptr},
    {"CountThatIsNoInteger", R"({"maxLength": 1.5})", R"("a")", false,
     "the value of \"maxLength\" must be a non-negative integer", nullptr},
    {"NegativeCount", R"({"minItems": -1})", "[]", false,
     "the value of \"minItems\" must be a non-negative integer", nullptr},
    {"UnknownTypeName", R"({"type": "integr"})", "1", false, "\"integr\" is not a type name",
     nullptr},
    {"TypeThatIsNoName", R"({"type": ["string", 5]})", R"("a")", false,
     "\"5\" is not a type name", nullptr},
    {"RequiredThatIsNoArray", R"({"required": "a"})", "{}", false,
     "the value of \"required\" must be an array of strings", nullptr},
    {"PropertiesThatAreNoObject", R"({"properties": [1]})", "{}", false,
     "the value of \"properties\" must be an object of schemas", nullptr},
    {"TypeThatIsAnObject", R"({"type": {}})", "1", false, "\"{}\" is not a type name", nullptr},
    {"PatternThatIsNoString", R"({"pattern": 5})", R"("a")", false,
     "the value of \"pattern\" must be a string, not 5", nullptr},
    {"PatternThatIsAnObject", R"({"pattern": {"x": 1}})", R"("a")", false,
     "the value of \"pattern\" must be a string", nullptr},
    {"MinimumThatIsNoNumber", R"({"minimum": "a"})", "1", false,
     "the value of \"minimum\" must be a number, not a", nullptr},
    {"UniqueItemsThatIsNoBoolean", R"({"uniqueItems": 1})", "[1, 1]", false,
     "the value of \"uniqueItems\" must be a boolean, not 1", nullptr},
    {"MultipleOfZero", R"({"multipleOf": 0})", "1", false,
     "the value of \"multipleOf\" must be a number greater than 0, not 0", nullptr},
    {"RequiredItemsThatAreNoStrings", R"({"required": ["a", 1]})", R"({"a": 1})", false,
     "item 1 of \"required\" must be a string", nullptr},
    {"PropertyThatIsNoSchema", R"({"properties": {"a": 5}})", "{}", false,
     "the value of \"a\" in \"properties\" must be a schema", nullptr},
    {"AllOfItemThatIsNoSchema", R"({"allOf": [{}, 1]})", "1", false,
     "item 1 of \"allOf\" must be a schema", nullptr},
    {"EmptyAnyOf", R"({"anyOf": []})", "1", false,
     "the value of \"anyOf\" must be a non-empty array of schemas", nullptr},
    {"NotThatIsNoSchema", R"({"not": 5})", "1", false,
     "the value of \"not\" must be a schema", nullptr},
    {"KeywordValuesOfTheirKinds",
     R"({"pattern": "^a", "minimum": 0, "multipleOf": 0.5, "uniqueItems": true,
         "exclusiveMinimum": -1, "required": [], "properties": {"b": true},
         "allOf": [true, {}], "not": false, "items": [{}, true]})",
     R"("a")", true, nullptr, "Schema error"},
    {"PropertiesNamedLikeKeywords",
     R"({"properties": {"required": {"type": "integer"}, "type": {}, "enum": {}}})",
     R"({"required": 1, "type": "x"})", true, nullptr, "Schema error"},
    {"EscapedRequiredName",
     R"({"required": ["caf\u00e9"], "properties": {"caf\u00e9": {"type": "string"}}})",
     R"({"café": 5})", false, "doesn't match one of the schema type(s): [string]",
     "Did not find the following required properties"},
    {"EscapedInstanceName", R"({"required": ["café"], "properties": {"café": {"type": "string"}}})",
     R"({"caf\u00e9": "x"})", true, nullptr, nullptr},
    {"LongMatchingPattern", R"({"pattern": "^([a-z]|-)+$"})", "\"" + Letters(6000) + "\"", true,
     nullptr, "pattern"},
    {"CatastrophicPatternIsAWarning", R"({"pattern": "^(a+)+$"})",
     "\"" + std::string(40, 'a') + "!\"", true, "too complex to evaluate", nullptr},
    {"RawTabInString", R"({"type": "string"})", "\"a\tb\"", false, nullptr, nullptr},
    // Integers beyond 64 bits and numbers beyond doubles meet every numeric
    // keyword by their exact value.
    {"MaximumAtInt64Max", R"({"maximum": 10})", "9223372036854775807", false,
     "is larger than maximum value of", nullptr},
    {"MaximumBeyond64Bits", R"({"maximum": 10})", "99999999999999999999", false,
     "Value of 99999999999999999999 is larger than maximum value of 10", nullptr},
    {"MinimumBeyond64Bits", R"({"minimum": -10})", "-99999999999999999999", false,
     "is less than minimum value of -10", nullptr},
    {"ExclusiveMaximumBeyond64Bits", R"({"exclusiveMaximum": 18446744073709551616})",
     "18446744073709551616", false, "exclusive maximum", nullptr},
    {"ExclusiveMinimumBeyond64Bits", R"({"exclusiveMinimum": 18446744073709551615})",
     "18446744073709551616", true, nullptr, nullptr},
    {"MultipleOfBeyond64Bits", R"({"multipleOf": 2})", "18446744073709551617", false,
     "is not a multiple of", nullptr},
    {"MultipleOfBeyond64BitsPasses", R"({"multipleOf": 2})", "18446744073709551618", true, nullptr,
     nullptr},
    {"MaximumBeyondDoublesFails", R"({"maximum": 1e400})", "1e401", false,
     "Value of 1e401 is larger than maximum value of 1e400", nullptr},
    {"MultipleOfHugeNumber", R"({"multipleOf": 3})", "1e400", false, "is not a multiple of",
     nullptr},
    {"IntegerTypeBeyond64Bits", R"({"type": "integer"})", "99999999999999999999", true, nullptr,
     nullptr},
    // A reference that leads nowhere is an error also where "not", a
    // combinator or "if" would have turned its failure into a pass.
    {"MissingReferenceUnderNot", R"({"not": {"$ref": "missing.json"}})", "1", false,
     "Unable to resolve reference missing.json", nullptr},
    {"MissingReferenceInAnyOf", R"({"anyOf": [{"$ref": "missing.json"}, {}]})", "1", false,
     "Unable to resolve reference missing.json", nullptr},
    {"MissingReferenceInOneOf", R"({"oneOf": [{"$ref": "missing.json"}, {}]})", "1", false,
     "Unable to resolve reference missing.json", nullptr},
    {"MissingReferenceInIf", R"({"if": {"$ref": "missing.json"}, "else": {}})", "1", false,
     "Unable to resolve reference missing.json", nullptr},
    {"MissingReferenceUnderNotInProperties",
     R"({"properties": {"a": {"not": {"$ref": "missing.json"}}}})", R"({"a": {"b": 1}})", false,
     "Unable to resolve reference missing.json", nullptr},
    {"MissingDynamicReferenceInAnyOf",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "anyOf": [{"$dynamicRef": "#nowhere"}, {}]})",
     "1", false, "Unable to resolve reference #nowhere", nullptr},
    // The failure of a member name inside a combinator branch outlives the
    // name's node.
    {"PropertyNamesInAnyOfBranch",
     R"({"anyOf": [{"allOf": [{"propertyNames": {"maxLength": 1}}]}, {"required": ["z"]}]})",
     R"({"ab": 1})", false, "anyOf: no sub-schema of 2 is valid", nullptr},
    // The keywords of 2019-09 and 2020-12 on objects and arrays.
    {"DynamicReferenceThroughItems",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema", "$dynamicAnchor": "e",
         "type": "object", "properties": {"n": {"type": "integer"},
         "kids": {"type": "array", "items": {"$dynamicRef": "#e"}}}})",
     R"({"kids": [{"n": "x"}]})", false, nullptr, nullptr},
    {"RecursiveReferenceThroughProperties",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema", "$recursiveAnchor": true,
         "properties": {"n": {"type": "integer"}, "next": {"$recursiveRef": "#"}}})",
     R"({"next": {"next": {"n": 1.5}}})", false, nullptr, nullptr},
    {"DependentRequired",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
         "dependentRequired": {"a": ["b"]}})",
     R"({"a": 1})", false, "Dependency not found: \"b\"", nullptr},
    {"DependentSchemas",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "dependentSchemas": {"a": {"properties": {"b": {"type": "string"}}}}})",
     R"({"a": 1, "b": 2})", false, nullptr, nullptr},
    {"UnevaluatedPropertiesOverAllOf",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "allOf": [{"properties": {"a": true}}], "unevaluatedProperties": false})",
     R"({"a": 1, "b": 2})", false, "unevaluatedProperties is false constraint violated", nullptr},
    {"UnevaluatedItemsAfterPrefixItems",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "items": {"unevaluatedItems": false, "prefixItems": [true]}})",
     "[[1], [1, 2]]", false, "unevaluatedItems is false constraint violated", nullptr},
    {"ContainsCountsUnderMaxContains",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
         "contains": {"type": "integer"}, "maxContains": 1})",
     "[1, 2, \"a\"]", false, nullptr, nullptr},
};

}  // namespace testsupport
