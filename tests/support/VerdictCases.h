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
};

}  // namespace testsupport
