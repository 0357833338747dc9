// The "format" step of the scalar keyword checks, over the format checks and
// the custom formats table the run took at its start.

#include "foundation/JSONEscape.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/FormatChecks.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

// Gathers what CheckFormatValue needs and files its findings in `result`. The value text and its
// `decoded` flag belong to the caller and may be changed here; a schema without the keyword leaves
// both untouched.
void LJSONSchemaValidatorDraft4::ValidateFormatKeyword(std::u16string& valueText, bool& decoded,
                                                       uint32_t typeFlag,
                                                       const LJSONSchemaWalkContext& context,
                                                       LJSONSchemaSubSchemaResult& result,
                                                       LJSONSchemaValidationRun& run) {
  const LJSONSchemaNode* schema = context.schemaNode;
  if (!schema) return;
  static const std::u16string kFormat = u"format";
  auto format = schema->GetKeywords().find(kFormat);
  if (format == schema->GetKeywords().end()) return;
  // The flag keeps the text from being decoded twice, which would alter it: two backslashes and an
  // n decode to one backslash and an n, and a second pass would make that a line feed.
  if (!decoded) {
    decoded = true;
    int count = 0;
    if (valueText.find(u'\\') != std::u16string::npos) UnescapeJSONString(valueText, count);
  }
  // Fetched when the run first needs it and then held, so later values are judged by the same
  // table.
  if (!run.customFormats) run.customFormats = GetJSONSchemaValidatorFormat().GetTable();
  LFormatCheckInput input;
  input.formatText = &format->second.text;
  input.formatCode = context.formatCode;
  input.decodedValue = valueText;
  input.isString = typeFlag == kSchemaTypeString;
  std::vector<LFormatFinding> findings;
  CheckFormatValue(*run.customFormats, input, run.formatCache, findings);
  if (findings.empty()) return;
  const bool failure = FormatFindingsAreFailures(draft);
  for (const LFormatFinding& finding : findings) {
    result.messages.emplace_back(failure ? kSubSchemaMessageError : kSubSchemaMessageWarning,
                                 finding.description);
    // The last finding decides the keyword: an internal error followed by a built-in mismatch ends
    // as `format`.
    result.keyword = finding.namesFormatKeyword ? u"format" : u"";
    if (failure) result.valid = false;
  }
  // A place already noted in the result is kept. When pointers are deferred, only the node is
  // stored, and its pointer is not worked out here.
  if (result.schemaPointer.empty() && !result.pendingSchema) {
    if (DefersPointers()) {
      result.pendingSchema = schema;
      return;
    }
    const LJSONSchemaValidationRun::SchemaPlace& place = run.PlaceOf(schema);
    result.schemaPointer = place.pointer;
    result.schemaDocument = place.document;
  }
}
