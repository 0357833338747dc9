/*
 * Finds the help text for the JSON Schema keyword at the caret, with wording that depends on the
 * schema draft. BuildJSONSchemaKeywordHelp checks that the innermost entry of a caret context is
 * styled as a schema keyword and hands its name and the draft number to FindJSONSchemaKeywordHelp.
 * That function walks a constant table from the top, where a row ties a keyword to a group of
 * drafts, and AppliesTo decides whether the draft belongs to the group. The first row to pass both
 * tests has its pieces joined into the caller's string. If none passes, the string keeps its
 * earlier content.
 */
#include "editor/document/JSONSchemaKeywordHelp.h"

#include <string_view>
#include <vector>

#include "editor/document/JSONCaretContext.h"

namespace {

// The drafts a row applies to.
enum LKeywordDrafts : int {
  // AppliesTo accepts this group without looking at the draft, so its rows answer for any number,
  // even a negative one. Keywords that have newer counterparts sit here too: "definitions",
  // "dependencies" and "additionalItems" still give help at draft 4.
  kAllDrafts = 1,
  // Used for the older "items" text, in which the value is a schema or an array of schemas. Its
  // counterpart is kFrom202012. The two meet without a gap or an overlap: draft 3 gets this text
  // and draft 4 gets the other.
  kUpTo201909 = 2,  // drafts 0 to 3
  // Used for the boolean form of "exclusiveMaximum" and "exclusiveMinimum", which only modifies
  // "maximum" and "minimum". Draft numbers in this table are an index and not the published
  // number: JSON Schema Draft 4 is 0 here, while the number 4 selects the 2020-12 texts.
  kDraft4Only = 3,  // draft 0
  // Takes over "exclusiveMaximum" and "exclusiveMinimum" where kDraft4Only ends, now described as
  // numbers and not booleans. The other keywords in this group, such as "const" and "contains",
  // have no row for draft 0, so looking them up there finds nothing.
  kFromDraft6 = 4,  // 1 and later
  // Holds among others "if", "then" and "else", whose texts refer to one another, so they belong
  // in the same group: if one moved, a draft could show help that mentions a keyword without help
  // of its own. Drafts 0 and 1 get no text for them.
  kFromDraft7 = 5,  // 2 and later
  // Closed at both ends, unlike the "from" groups. It holds "$recursiveRef" and
  // "$recursiveAnchor", which give no text at draft 4; there "$dynamicRef" and "$dynamicAnchor"
  // have rows in kFrom202012.
  kOnly201909 = 6,  // exactly 3
  // Rows of this group stand beside older keywords and do not replace them. At draft 3 both
  // "$defs" and "definitions" are found, and "dependentSchemas" and "dependentRequired" are found
  // along with "dependencies"; at draft 2 only the older names are.
  kFrom201909 = 7,  // 3 and later
  // Has no upper limit, so a draft number of 5 would be given the same texts as 4. Any change to
  // where this group starts must be matched in kUpTo201909, or "items" would have two matching
  // rows or none for some draft.
  kFrom202012 = 8,  // 4 and later
};

// The only place where a group gets its range of drafts; the table and the search know just the
// group's number. A new enumerator therefore needs a case here, or its rows fall to the default
// and are never shown. For draft 3 the answer is true for all groups but kDraft4Only and
// kFrom202012; for draft 0 it is true for kAllDrafts, kUpTo201909 and kDraft4Only alone.
bool AppliesTo(int group, std::int32_t draft) {
  switch (group) {
    case kAllDrafts:
      return true;
    case kUpTo201909:
      // There is no lower limit, so a negative draft passes as well: -1 is given the older "items"
      // text.
      return draft <= 3;
    case kDraft4Only:
      // An exact match, so a negative draft fails here and in kFromDraft6 alike. For -1 neither
      // row of "exclusiveMaximum" applies and the lookup reports nothing, while "maximum", in
      // kAllDrafts, is still explained.
      return draft == 0;
    case kFromDraft6:
      // Together with the test for kDraft4Only this covers every draft from 0 up exactly once,
      // which is what gives "exclusiveMinimum" one text and not two: 0 takes the boolean wording,
      // 1 and above the numeric one.
      return draft >= 1;
    case kFromDraft7:
      return draft >= 2;
    case kOnly201909:
      // Equality keeps the group from reaching into later drafts; with >= it would be the same as
      // kFrom201909, and "$recursiveRef" would be explained at draft 4 too.
      return draft == 3;
    case kFrom201909:
      return draft >= 3;
    case kFrom202012:
      // For integers this is the same as draft >= 4. Written so, it is the exact opposite of the
      // kUpTo201909 test, and for any draft number just one of the two "items" rows applies.
      return draft > 3;
    default:
      // Reached for a number that is no enumerator, such as 0, the value a group left
      // zero-initialized would have. The answer false makes the search skip such a row, so its
      // text is not shown for a draft it was not meant for.
      return false;
  }
}

// One entry of the help table. The keyword alone is not a unique key: "items", "exclusiveMaximum"
// and "exclusiveMinimum" have two rows each, told apart by groups that share no draft. The row
// owns no characters, only views of them, so whatever it is built from must live as long as the
// table. String literals and the constexpr views above the table do; a view of a temporary
// std::u16string would be left dangling.
struct LKeywordHelpRow {
  // Holds an LKeywordDrafts value as a plain int. The enum is unscoped, so its enumerators convert
  // by themselves both in the rows and in the case labels of AppliesTo; as an enum class it would
  // need casts, or this type changed.
  int group;
  // Compared whole and with case, and a leading "$" belongs to the name. "ref" does not find
  // "$ref", and "Title" does not find "title". Store it without the quotes that surround it in the
  // document.
  std::u16string_view keyword;
  // Pieces of the text in the order they are shown. Nothing is put between them, so a blank line
  // must be written out, either inside a literal or as a piece of its own; the table has both
  // forms. Neighbouring literals without a comma merge into one piece, and a comma starts the
  // next, with the same text as the result. The vector takes its memory at run time, so the table
  // is filled during static initialization and should not be searched from another file's static
  // initializer.
  std::vector<std::u16string_view> parts;
};

// Shared by the rows for "id" and "$id". Both are in kAllDrafts, so either spelling is found at
// any draft and shows this same wording, which speaks of "id" in both cases. An edit here changes
// the help for both; to word them differently, give "$id" a text of its own. Being constexpr, the
// view is ready before the table is filled at run time.
constexpr std::u16string_view kIdText =
    u"The \"id\" keyword defines a URI for the schema, and the base URI that other URI "
    u"references within the schema are resolved against. A subschema's \"id\" is resolved "
    u"against the base URI of its parent schema. If no parent sets an explicit base with "
    u"\"id\", the base URI is that of the entire document.\n\n"
    u"The root schema of a JSON Schema document SHOULD contain an \"id\" keyword with an "
    u"absolute URI (containing a scheme, but no fragment), or this absolute URI but with an "
    u"empty fragment.";

// Despite its name this also closes the text of "deprecated", so the sentence must stay true of a
// boolean keyword that defaults to false and must not name one. "uniqueItems", "readOnly" and
// "writeOnly" carry the same sentence inside their own literals, and a change here does not reach
// them.
constexpr std::u16string_view kRecursiveAnchorEnd =
    u"Omitting this keyword has the same behavior as a value of false.";

// Tried in this order; the first row whose keyword matches and whose drafts
// include the document's gives the text.
const LKeywordHelpRow kKeywordHelp[] = {
    {kAllDrafts, u"id", {kIdText}},
    {kAllDrafts, u"$id", {kIdText}},
    {kAllDrafts,
     u"$schema",
     {u"The \"$schema\" keyword is both used as a JSON Schema version identifier and the "
      u"location of a resource which is itself a JSON Schema, which describes any schema "
      u"written for this particular version.\n\n"
      u"The value of this keyword MUST be a URI [RFC3986] (containing a scheme) and this URI "
      u"MUST be normalized. The current schema MUST be valid against the meta-schema "
      u"identified by this URI."}},
    {kAllDrafts,
     u"title",
     {u"The value of \"title\" MUST be a string.\n\n"
      u"A title can be used to decorate a user interface with information about the data "
      u"produced by this user interface. A title will preferably be short."}},
    {kAllDrafts,
     u"description",
     {u"Metadata keyword that can be used to decorate a user interface with information about "
      u"the data produced by this user interface. The value of \"description\" MUST be a "
      u"string; a description will provide explanation about the purpose of the instance "
      u"described by this schema."}},
    {kAllDrafts,
     u"multipleOf",
     {u"The value of \"multipleOf\" MUST be a number, strictly greater than 0.\n\n"
      u"A numeric instance is valid only if division by this keyword's value results in an "
      u"integer."}},
    {kAllDrafts,
     u"maximum",
     {u"The value of \"maximum\" MUST be a number, representing an upper limit for a numeric "
      u"instance.\n\n"
      u"If the instance is a number, then this keyword validates only if the instance is less "
      u"than or exactly equal to \"maximum\"."}},
    {kAllDrafts,
     u"minimum",
     {u"The value of \"minimum\" MUST be a number, representing a lower limit for a numeric "
      u"instance.\n\n"
      u"If the instance is a number, then this keyword validates only if the instance is "
      u"greater than or exactly equal to \"minimum\"."}},
    {kAllDrafts,
     u"maxLength",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"A string instance is valid against this keyword if its length is less than, or equal "
      u"to, the value of this keyword. The length of a string instance is defined as the "
      u"number of its characters as defined by RFC 7159 [RFC7159]."}},
    {kAllDrafts,
     u"minLength",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"A string instance is valid against this keyword if its length is greater than, or "
      u"equal to, the value of this keyword.\n\n"
      u"Omitting this keyword has the same behavior as a value of 0."}},
    {kAllDrafts,
     u"pattern",
     {u"The value of this keyword MUST be a string. This string SHOULD be a valid regular "
      u"expression, according to the ECMA 262 regular expression dialect.\n\n"
      u"A string instance is considered valid if the regular expression matches the instance "
      u"successfully. Recall: regular expressions are not implicitly anchored."}},
    {kAllDrafts,
     u"additionalItems",
     {u"The value of \"additionalItems\" MUST be a valid JSON Schema.\n\n"
      u"If \"items\" is an array of schemas, validation succeeds if every instance element at "
      u"a position greater than the size of \"items\" validates against \"additionalItems\". "
      u"Otherwise, \"additionalItems\" MUST be ignored, as the \"items\" schema (possibly the "
      u"default value of an empty schema) is applied to all elements."}},
    {kAllDrafts,
     u"maxItems",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"An array instance is valid against \"maxItems\" if its size is less than, or equal "
      u"to, the value of this keyword."}},
    {kAllDrafts,
     u"minItems",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"An array instance is valid against \"minItems\" if its size is greater than, or equal "
      u"to, the value of this keyword.\n\n"
      u"Omitting this keyword has the same behavior as a value of 0."}},
    {kAllDrafts,
     u"uniqueItems",
     {u"The value of this keyword MUST be a boolean.\n\n"
      u"If this keyword has boolean value false, the instance validates successfully. If it "
      u"has boolean value true, the instance validates successfully if all of its elements "
      u"are unique.\n\n"
      u"Omitting this keyword has the same behavior as a value of false."}},
    {kAllDrafts,
     u"maxProperties",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"An object instance is valid against \"maxProperties\" if its number of properties is "
      u"less than, or equal to, the value of this keyword."}},
    {kAllDrafts,
     u"minProperties",
     {u"The value of this keyword MUST be a non-negative integer.\n\n"
      u"An object instance is valid against \"minProperties\" if its number of properties is "
      u"greater than, or equal to, the value of this keyword.\n\n"
      u"Omitting this keyword has the same behavior as a value of 0."}},
    {kAllDrafts,
     u"required",
     {u"The value of this keyword MUST be an array. Elements of this array, if any, MUST be "
      u"strings, and MUST be unique.\n\n"
      u"An object instance is valid against this keyword if every item in the array is the "
      u"name of a property in the instance.\n\n"
      u"Omitting this keyword has the same behavior as an empty array."}},
    {kAllDrafts,
     u"properties",
     {u"The value of \"properties\" MUST be an object. Each value of this object MUST be a "
      u"valid JSON Schema.\n\n"
      u"Validation succeeds if, for each name that appears in both the instance and as a "
      u"name within this keyword's value, the child instance for that name successfully "
      u"validates against the corresponding schema.\n\n"
      u"Omitting this keyword has the same behavior as an empty object."}},
    {kAllDrafts,
     u"patternProperties",
     {u"The value of \"patternProperties\" MUST be an object. Each property name of this "
      u"object SHOULD be a valid regular expression, according to the ECMA 262 regular "
      u"expression dialect. Each property value of this object MUST be a valid JSON "
      u"Schema.\n\n"
      u"Validation succeeds if, for each instance name that matches any regular expressions "
      u"that appear as a property name in this keyword's value, the child instance for that "
      u"name successfully validates against each schema that corresponds to a matching "
      u"regular expression."}},
    {kAllDrafts,
     u"additionalProperties",
     {u"The value of \"additionalProperties\" MUST be a valid JSON Schema.\n\n"
      u"This keyword determines how child instances validate for objects, and does not "
      u"directly validate the immediate instance itself. Validation with "
      u"\"additionalProperties\" applies only to the child values of instance names that do "
      u"not match any names in \"properties\", and do not match any regular expression in "
      u"\"patternProperties\". For all such properties, validation succeeds if the child "
      u"instance validates against the \"additionalProperties\" schema."}},
    {kAllDrafts,
     u"dependencies",
     {u"This keyword specifies rules that are evaluated if the instance is an object and "
      u"contains a certain property. This keyword's value MUST be an object. Each property "
      u"specifies a dependency. Each dependency value MUST be an array or a valid JSON "
      u"Schema.\n\n"
      u"If the dependency value is a subschema, and the dependency key is a property in the "
      u"instance, the entire instance must validate against the dependency value. If the "
      u"dependency value is an array, each element in the array, if any, MUST be a string, "
      u"and MUST be unique. If the dependency key is a property in the instance, each of the "
      u"items in the dependency value must be a property that exists in the instance."}},
    {kAllDrafts,
     u"enum",
     {u"The value of this keyword MUST be an array. This array SHOULD have at least one "
      u"element. Elements in the array SHOULD be unique.\n\n"
      u"An instance validates successfully against this keyword if its value is equal to one "
      u"of the elements in this keyword's array value. Elements in the array might be of any "
      u"value, including null."}},
    {kAllDrafts,
     u"type",
     {u"The value of this keyword MUST be either a string or an array. If it is an array, "
      u"elements of the array MUST be strings and MUST be unique.\n\n"
      u"String values MUST be one of the six primitive types (\"null\", \"boolean\", "
      u"\"object\", \"array\", \"number\", or \"string\"), or \"integer\" which matches any "
      u"number with a zero fractional part.\n\n"
      u"An instance validates if and only if the instance is in any of the sets listed for "
      u"this keyword."}},
    {kAllDrafts,
     u"allOf",
     {u"This keyword's value MUST be a non-empty array. Each item of the array MUST be a "
      u"valid JSON Schema.\n\n"
      u"An instance validates successfully against this keyword if it validates successfully "
      u"against all schemas defined by this keyword's value."}},
    {kAllDrafts,
     u"anyOf",
     {u"This keyword's value MUST be a non-empty array. Each item of the array MUST be a "
      u"valid JSON Schema.\n\n"
      u"An instance validates successfully against this keyword if it validates successfully "
      u"against at least one schema defined by this keyword's value."}},
    {kAllDrafts,
     u"oneOf",
     {u"This keyword's value MUST be a non-empty array. Each item of the array MUST be a "
      u"valid JSON Schema.\n\n"
      u"An instance validates successfully against this keyword if it validates successfully "
      u"against exactly one schema defined by this keyword's value."}},
    {kAllDrafts,
     u"not",
     {u"This keyword's value MUST be a valid JSON Schema.\n\n"
      u"An instance is valid against this keyword if it fails to validate successfully "
      u"against the schema defined by this keyword."}},
    {kAllDrafts,
     u"definitions",
     {u"This keyword's value MUST be an object. Each member value of this object MUST be a "
      u"valid JSON Schema.\n\n"
      u"This keyword plays no role in validation per se. Its role is to provide a "
      u"standardized location for schema authors to inline re-usable JSON Schemas into a "
      u"more general schema. The keyword does not directly affect the validation result."}},
    {kAllDrafts,
     u"default",
     {u"There are no restrictions placed on the value of this keyword. When multiple "
      u"occurrences of this keyword are applicable to a single sub-instance, implementations "
      u"SHOULD remove duplicates.\n\n"
      u"This keyword can be used to supply a default JSON value associated with a particular "
      u"schema. It is RECOMMENDED that a default value be valid against the associated "
      u"schema."}},
    {kAllDrafts,
     u"$ref",
     {u"String holding a JSON pointer as reference to a schema. The pound symbol (#) refers "
      u"to the current document, a relative or absolute URI in front of it to another "
      u"schema document.\n\n"
      u"The \"$ref\" keyword is used to reference a schema, and provides the ability to "
      u"validate recursive structures through self-reference. The value of the property "
      u"MUST be a URI-reference, resolved against the current base URI."}},
    {kUpTo201909,
     u"items",
     {u"The value of \"items\" MUST be either a schema or array of schemas.\n\n"
      u"If \"items\" is a schema, validation succeeds if all elements in the array "
      u"successfully validate against that schema. If \"items\" is an array of schemas, "
      u"validation succeeds if each element of the instance validates against the schema at "
      u"the same position, if any.\n\n"
      u"Omitting this keyword has the same behavior as an empty schema."}},
    {kDraft4Only,
     u"exclusiveMaximum",
     {u"The value of \"exclusiveMaximum\" MUST be a boolean, representing whether the limit in "
      u"\"maximum\" is exclusive or not. An undefined value is the same as false.\n\n"
      u"If \"exclusiveMaximum\" is true, then a numeric instance SHOULD NOT be equal to the "
      u"value specified in \"maximum\". If \"exclusiveMaximum\" is false (or not specified), "
      u"then a numeric instance MAY be equal to the value of \"maximum\"."}},
    {kDraft4Only,
     u"exclusiveMinimum",
     {u"The value of \"exclusiveMinimum\" MUST be a boolean, representing whether the limit in "
      u"\"minimum\" is exclusive or not. An undefined value is the same as false.\n\n"
      u"If \"exclusiveMinimum\" is true, then a numeric instance SHOULD NOT be equal to the "
      u"value specified in \"minimum\". If \"exclusiveMinimum\" is false (or not specified), "
      u"then a numeric instance MAY be equal to the value of \"minimum\"."}},
    {kFromDraft6,
     u"propertyNames",
     {u"The value of \"propertyNames\" MUST be a valid JSON Schema.\n\n"
      u"If the instance is an object, this keyword validates if every property name in the "
      u"instance validates against the provided schema. Note the property name that the "
      u"schema is testing will always be a string.\n\n"
      u"Omitting this keyword has the same behavior as an empty schema."}},
    {kFromDraft6,
     u"contains",
     {u"The value of this keyword MUST be a valid JSON Schema.\n\n"
      u"An array instance is valid against \"contains\" if at least one of its elements is "
      u"valid against the given schema."}},
    {kFromDraft6,
     u"const",
     {u"The value of this keyword MAY be of any type, including null.\n\n"
      u"An instance validates successfully against this keyword if its value is equal to the "
      u"value of the keyword."}},
    {kFromDraft6,
     u"examples",
     {u"The value of this keyword MUST be an array. There are no restrictions placed on the "
      u"values within the array.\n\n"
      u"This keyword can be used to provide sample JSON values associated with a particular "
      u"schema, for the purpose of illustrating usage. It is RECOMMENDED that these values be "
      u"valid against the associated schema."}},
    {kFromDraft6,
     u"exclusiveMaximum",
     {u"The value of \"exclusiveMaximum\" MUST be number, representing an exclusive upper "
      u"limit for a numeric instance.\n\n"
      u"If the instance is a number, then the instance is valid only if it has a value "
      u"strictly less than (not equal to) \"exclusiveMaximum\"."}},
    {kFromDraft6,
     u"exclusiveMinimum",
     {u"The value of \"exclusiveMinimum\" MUST be number, representing an exclusive lower "
      u"limit for a numeric instance.\n\n"
      u"If the instance is a number, then the instance is valid only if it has a value "
      u"strictly greater than (not equal to) \"exclusiveMinimum\"."}},
    {kFromDraft7,
     u"if",
     {u"This keyword's value MUST be a valid JSON Schema.\n\n"
      u"This validation outcome of this keyword's subschema has no direct effect on the "
      u"overall validation result. Rather, it controls which of the \"then\" or \"else\" "
      u"keywords are evaluated. Instances that successfully validate against this keyword's "
      u"subschema MUST also be valid against the subschema value of the \"then\" keyword, if "
      u"present. Instances that fail to validate against this keyword's subschema MUST also "
      u"be valid against the subschema value of the \"else\" keyword, if present."}},
    {kFromDraft7,
     u"then",
     {u"This keyword's value MUST be a valid JSON Schema.\n\n"
      u"When \"if\" is present, and the instance successfully validates against its "
      u"subschema, then validation succeeds against this keyword if the instance also "
      u"successfully validates against this keyword's subschema. This keyword has no effect "
      u"when \"if\" is absent, or when the instance fails to validate against its "
      u"subschema."}},
    {kFromDraft7,
     u"else",
     {u"This keyword's value MUST be a valid JSON Schema.\n\n"
      u"When \"if\" is present, and the instance fails to validate against its subschema, "
      u"then validation succeeds against this keyword if the instance successfully validates "
      u"against this keyword's subschema. This keyword has no effect when \"if\" is absent, "
      u"or when the instance successfully validates against its subschema."}},
    {kFromDraft7,
     u"$comment",
     {u"This keyword is reserved for comments from schema authors to readers or maintainers "
      u"of the schema. The value of this keyword MUST be a string. Implementations MUST NOT "
      u"present this string to end users. Tools for editing schemas SHOULD support "
      u"displaying and editing this keyword.\n\n"
      u"Implementations MAY strip \"$comment\" values at any point during processing."}},
    {kFromDraft7,
     u"readOnly",
     {u"The value of this keyword MUST be a boolean. When multiple occurrences of this "
      u"keyword are applicable to a single sub-instance, the resulting value MUST be true if "
      u"any occurrence specifies a true value, and MUST be false otherwise.\n\n"
      u"If \"readOnly\" has a value of boolean true, it indicates that the value of the "
      u"instance is managed exclusively by the owning authority, and attempts by an "
      u"application to modify the value of this property are expected to be ignored or "
      u"rejected by that owning authority.\n\n"
      u"Omitting this keyword has the same behavior as a value of false."}},
    {kFromDraft7,
     u"writeOnly",
     {u"The value of this keyword MUST be a boolean. When multiple occurrences of this "
      u"keyword are applicable to a single sub-instance, the resulting value MUST be true if "
      u"any occurrence specifies a true value, and MUST be false otherwise.\n\n"
      u"If \"writeOnly\" has a value of boolean true, it indicates that the value is never "
      u"present when the instance is retrieved from the owning authority. It can be present "
      u"when sent to the owning authority to update or create the document.\n\n"
      u"Omitting this keyword has the same behavior as a value of false."}},
    {kFromDraft7,
     u"contentEncoding",
     {u"If the instance value is a string, this property defines that the string SHOULD be "
      u"interpreted as binary data and decoded using the encoding named by this property. "
      u"RFC 2045, Sec 6.1 [RFC2045] lists the possible values for this property.\n\n"
      u"The value of this property MUST be a string. If this keyword is absent, but "
      u"\"contentMediaType\" is present, this indicates that the media type could be encoded "
      u"into UTF-8 like any other JSON string value, and does not require additional "
      u"decoding."}},
    {kFromDraft7,
     u"contentMediaType",
     {u"If the instance is a string, this property indicates the media type of the contents "
      u"of the string. If \"contentEncoding\" is present, this property describes the decoded "
      u"string.\n\n"
      u"The value of this property MUST be a string, which MUST be a media type, as defined "
      u"by RFC 2046 [RFC2046]."}},
    {kOnly201909,
     u"$recursiveRef",
     {u"The value of the \"$recursiveRef\" property MUST be a string which is a URI-reference. "
      u"It is a by-reference applicator that uses a dynamically calculated base URI to "
      u"resolve its value.",
      u"\n\n",
      u"The behavior of this keyword is defined only for the value \"#\". Implementations MAY "
      u"choose to consider other values to be errors.",
      u"\n\n",
      u"The value of \"$recursiveRef\" is initially resolved against the current base URI, in "
      u"the same manner as for \"$ref\". If the initially resolved starting point URI "
      u"includes \"$recursiveAnchor\": true, the base URI is replaced by the outermost such "
      u"schema in the dynamic scope.",
      u"\n\n",
      u"As with \"$ref\", the results of this keyword are the results of the referenced "
      u"schema."}},
    {kOnly201909,
     u"$recursiveAnchor",
     {u"The value of the \"$recursiveAnchor\" property MUST be a boolean.", u"\n\n",
      u"\"$recursiveAnchor\" is used to dynamically identify a base URI at runtime for "
      u"\"$recursiveRef\", by marking where such a calculation can start, and where it stops. "
      u"If set to true, then when the containing schema object is used as a target of "
      u"\"$recursiveRef\", a new base URI is determined by examining the dynamic scope for "
      u"the outermost schema that also contains \"$recursiveAnchor\" with a value of true.",
      u"\n\n", u"If set to false, it has no effect.", u"\n\n", kRecursiveAnchorEnd}},
    {kFrom201909,
     u"$vocabulary",
     {u"The \"$vocabulary\" keyword is used in meta-schemas to identify the vocabularies "
      u"available for use in schemas described by that meta-schema.",
      u"\n\n",
      u"The value of this keyword MUST be an object. The property names in the object MUST "
      u"be URIs (containing a scheme) and this URI MUST be normalized. The values MUST be "
      u"booleans: true means the vocabulary is required, false that it is optional.",
      u"\n\n", u"This keyword is only used in meta-schemas; in other schemas it MUST be ignored."}},
    {kFrom201909,
     u"dependentSchemas",
     {u"This keyword specifies subschemas that are evaluated if the instance is an object "
      u"and contains a certain property.",
      u"\n\n",
      u"This keyword's value MUST be an object. Each value in the object MUST be a valid "
      u"JSON Schema. If the object key is a property in the instance, the entire instance "
      u"must validate against the subschema.",
      u"\n\n", u"Omitting this keyword has the same behavior as an empty object."}},
    {kFrom201909,
     u"dependentRequired",
     {u"The value of this keyword MUST be an object. Properties in this object, if any, MUST "
      u"be arrays. Elements in each array, if any, MUST be strings, and MUST be unique.",
      u"\n\n",
      u"This keyword specifies properties that are required if a specific other property is "
      u"present. Validation succeeds if, for each name that appears in both the instance and "
      u"as a name within this keyword's value, every item in the corresponding array is also "
      u"the name of a property in the instance.",
      u"\n\n", u"Omitting this keyword has the same behavior as an empty object."}},
    {kFrom201909,
     u"unevaluatedItems",
     {u"The value of \"unevaluatedItems\" MUST be a valid JSON Schema.", u"\n\n",
      u"Validation depends on the annotation results of adjacent keywords that apply to the "
      u"instance location being validated. This keyword applies its subschema to the array "
      u"elements that no \"prefixItems\", \"items\" or \"contains\" keyword, including those "
      u"of adjacent in-place applicators, has evaluated successfully.",
      u"\n\n", u"Omitting this keyword has the same behavior as an empty schema."}},
    {kFrom201909,
     u"unevaluatedProperties",
     {u"The value of \"unevaluatedProperties\" MUST be a valid JSON Schema.", u"\n\n",
      u"Validation depends on the annotation results of adjacent keywords that apply to the "
      u"instance location being validated. This keyword applies its subschema to the "
      u"properties that no \"properties\", \"patternProperties\" or \"additionalProperties\" "
      u"keyword, including those of adjacent in-place applicators, has evaluated "
      u"successfully.",
      u"\n\n", u"Omitting this keyword has the same behavior as an empty schema."}},
    {kFrom201909,
     u"contentSchema",
     {u"If the instance is a string, and if \"contentMediaType\" is present, this property "
      u"contains a schema which describes the structure of the string.",
      u"\n\n",
      u"This keyword MAY be used with any media type that can be mapped into JSON Schema's "
      u"data model. The value of this property MUST be a valid JSON schema. It SHOULD be "
      u"ignored if \"contentMediaType\" is not present."}},
    {kFrom201909,
     u"$defs",
     {u"The \"$defs\" keyword reserves a location for schema authors to inline re-usable JSON "
      u"Schemas into a more general schema.",
      u"\n\n",
      u"This keyword's value MUST be an object. Each member value of this object MUST be a "
      u"valid JSON Schema. The keyword does not directly affect the validation result."}},
    {kFrom201909,
     u"$anchor",
     {u"Using JSON Pointer fragments requires knowledge of the structure of the schema. The "
      u"\"$anchor\" keyword is used to specify a plain name fragment instead.",
      u"\n\n",
      u"If present, the value of this keyword MUST be a string and MUST start with a letter "
      u"([A-Za-z]) or underscore (\"_\"), followed by any number of letters, digits "
      u"([0-9]), hyphens (\"-\"), underscores (\"_\") and periods (\".\")."}},
    {kFrom201909,
     u"maxContains",
     {u"The value of this keyword MUST be a non-negative integer.", u"\n\n",
      u"An instance array is valid against \"maxContains\" in two ways, depending on the form "
      u"of the annotation result of an adjacent \"contains\" keyword: it is valid when the "
      u"number of elements that are valid against the \"contains\" schema is less than, or "
      u"equal to, the value of this keyword.",
      u"\n\n",
      u"If \"contains\" is not present within the same schema object, then this keyword has "
      u"no effect."}},
    {kFrom201909,
     u"minContains",
     {u"The value of this keyword MUST be a non-negative integer.", u"\n\n",
      u"An instance array is valid against \"minContains\" when the number of elements that "
      u"are valid against the adjacent \"contains\" schema is greater than, or equal to, the "
      u"value of this keyword. A value of 0 makes \"contains\" always pass.",
      u"\n\n",
      u"If \"contains\" is not present within the same schema object, then this keyword has "
      u"no effect.",
      u"\n\n", u"Omitting this keyword has the same behavior as a value of 1."}},
    {kFrom201909,
     u"deprecated",
     {u"The value of this keyword MUST be a boolean. When multiple occurrences of this "
      u"keyword are applicable to a single sub-instance, applications SHOULD consider the "
      u"instance location to be deprecated if any occurrence specifies a true value.",
      u"\n\n",
      u"If \"deprecated\" has a value of boolean true, it indicates that applications SHOULD "
      u"refrain from usage of the declared property. It MAY mean the property is going to be "
      u"removed in the future.",
      u"\n\n", kRecursiveAnchorEnd}},
    {kFrom202012,
     u"prefixItems",
     {u"The value of \"prefixItems\" MUST be a non-empty array of valid JSON Schemas.", u"\n\n",
      u"Validation succeeds if each element of the instance validates against the schema at "
      u"the same position, if any. This keyword does not constrain the length of the array. "
      u"If the array is longer than this keyword's value, this keyword validates only the "
      u"prefix of matching length.",
      u"\n\n", u"Omitting this keyword has the same assertion behavior as an empty array."}},
    {kFrom202012,
     u"items",
     {u"The value of \"items\" MUST be a valid JSON Schema.", u"\n\n",
      u"This keyword applies its subschema to all instance elements at indexes greater than "
      u"the length of the \"prefixItems\" array in the same schema object. If \"prefixItems\" "
      u"is absent, it applies its subschema to all instance array elements.",
      u"\n\n", u"Omitting this keyword has the same assertion behavior as an empty schema."}},
    {kFrom202012,
     u"$dynamicRef",
     {u"The \"$dynamicRef\" keyword is an applicator that allows for deferring the full "
      u"resolution until runtime, at which point it is resolved each time it is encountered "
      u"while evaluating an instance.",
      u"\n\n",
      u"Its value MUST be a URI-reference. If the initially resolved starting point URI "
      u"includes a fragment that was created by the \"$dynamicAnchor\" keyword, the initial "
      u"URI MUST be replaced by the URI of the outermost schema resource in the dynamic scope "
      u"that defines an identically named fragment with \"$dynamicAnchor\"."}},
    {kFrom202012,
     u"$dynamicAnchor",
     {u"The \"$dynamicAnchor\" keyword creates a plain name fragment that, unlike one made by "
      u"\"$anchor\", is significant when resolving \"$dynamicRef\".",
      u"\n\n",
      u"If present, the value of this keyword MUST be a string and MUST start with a letter "
      u"([A-Za-z]) or underscore (\"_\"), followed by any number of letters, digits "
      u"([0-9]), hyphens (\"-\"), underscores (\"_\") and periods (\".\")."}},
};

}  // namespace

// Scans the table from the top and returns at the first row that fits both keyword and draft. For
// "items" at draft 4, the kUpTo201909 row matches by name but fails on 4 <= 3; the scan goes on to
// the kFrom202012 row, where 4 > 3 holds, and joins its five pieces. The result false does not
// tell an unknown keyword from one that is known but not in this draft: "foo" at any draft and
// "if" at draft 1 look the same to the caller.
bool FindJSONSchemaKeywordHelp(std::u16string_view keyword, std::int32_t draft,
                               std::u16string& text) {
  for (const LKeywordHelpRow& row : kKeywordHelp) {
    // A row with the right name but the wrong draft must lead to the next row and not end the
    // search, since the fitting one may come later. "exclusiveMaximum" at draft 2 first meets the
    // kDraft4Only row, fails there, and is answered by the kFromDraft6 row further down. The name
    // is compared first, so the draft is tested only for rows that carry the keyword.
    if (row.keyword != keyword || !AppliesTo(row.group, draft)) continue;
    // Needed because the loop below appends; without it, text from an earlier lookup would stay in
    // front of the new one. It comes only after a match, which is how a failed lookup leaves the
    // caller's string alone. The keyword is not read again from here on, so it may even be a view
    // into this same string.
    text.clear();
    // Each pass copies a view, a pointer and a length; the characters are copied once, by the
    // append. For "$recursiveAnchor" seven pieces are joined, three of them the blank lines
    // between paragraphs and the last one kRecursiveAnchorEnd.
    for (std::u16string_view part : row.parts) text += part;
    // Ends the search, so a later row that also fits would never be seen. When adding a second row
    // for a keyword, keep the groups apart; if they must overlap, the narrower one has to stand
    // higher in the table. A second "title" row below the present one, which is in kAllDrafts,
    // would have no effect.
    return true;
  }
  // An empty keyword ends here as well, because no row has an empty name.
  return false;
}

// Fills in the help for the innermost entry of the caret's path and returns nothing, so a caller
// can tell the outcome only from the string. It stays as it was passed in when the context is not
// done or has no entries, when the innermost entry is not styled as a schema keyword, when its
// name is empty, and when the table has no row for the name and draft. A caller that reuses a
// string should therefore clear it first, or old help could pass for new.
void BuildJSONSchemaKeywordHelp(const LJSONCaretContext& context, std::u16string& text,
                                std::int32_t draft) {
  // The test for no entries has to come before front(), which may not be called on an empty
  // container. A context that is not done is dropped even if it holds entries already.
  if (!context.done || context.entries.empty()) return;
  // The innermost entry is at the front of the list, so only that one decides: with the caret on a
  // member that is no keyword, the keywords around it are not explained. This is a reference into
  // the context, which must stay unchanged until the name has been read.
  const LCaretPathEntry& innermost = context.entries.front();
  // The style decides, not the name alone. Words such as "title" or "type" are also common as
  // ordinary member names, and without this test any member so called would be given keyword help.
  // The cast brings the style constant to the unsigned 64-bit type for the comparison.
  if (innermost.lexerStyle != static_cast<std::uint64_t>(kJSONScanStyleSchemaKeyword)) return;
  // Kept in a local string because it is used twice and because the lookup takes only a view,
  // which needs the characters to stay in place while the table is searched.
  const std::u16string keyword = innermost.tagName.ToText();
  // Covers a path of one entry without a name, for which there is nothing to look up. In a longer
  // path an empty name goes on to the lookup, finds no row and leaves the string unchanged too.
  if (context.entries.size() == 1 && keyword.empty()) return;
  // The result is dropped on purpose of the contract above: a miss has not touched the string, so
  // there is nothing to undo. With "const" at draft 0, for example, the style test may pass, yet
  // no row applies and the caller's text remains.
  FindJSONSchemaKeywordHelp(keyword, draft, text);
}
