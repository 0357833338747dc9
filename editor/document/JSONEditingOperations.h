#pragma once
// The text work of the three JSON editing commands: finding the string token
// to unescape at the caret, moving a subschema of a JSON Schema into
// "definitions" behind a "$ref", and decoding escapes. The document applies
// the results to its view (LQuorriDocument::UnescapeJSONText,
// ConvertSubschemaToRef, SurroundWithArray).

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/document/StyledTextReader.h"

// The range to select when nothing is selected: the member name or string
// value whose style holds `selectionStart`, from the first position before
// it with another style (or 0) up to the first position after it with another
// style. False for other styles and for a token that runs to the text's end.
bool FindUnescapeTokenRange(const LStyledTextReader& text, std::int64_t selectionStart,
                            std::int64_t& start, std::int64_t& end);

// The text with its JSON escape sequences decoded.
std::u16string UnescapeJSONTextForEditor(std::u16string_view text);

// Why ConvertSubschemaToRefInText changed nothing.
enum class LConvertToRefOutcome {
  kConverted,
  kNotWellFormed,
  kNoSubschemaKeyword,   // no keyword before the last segment
  kSingleSchemaKeyword,  // under not, additionalProperties or object-form items
  kDefinitionExists,     // "definitions" already holds the name
  kPatchFailed,
};

// What the user is told when the conversion refuses to change the schema:
// under a single-schema keyword, and when the definition exists already.
// Empty for the other outcomes, which leave the text unchanged silently.
std::u16string ConvertToRefRefusalText(LConvertToRefOutcome outcome, std::u16string_view pointer);

// Moves the subschema that `pointer` (as written, escapes kept) lies in to
// "/definitions/<name>" and puts {"$ref": "#/definitions/<name>"} in its
// place. The deepest of "properties", "additionalProperties", "items",
// "not", "oneOf", "anyOf" and "allOf" that the pointer passes through
// decides: the segment after it names the subschema and the definition. A
// single-schema keyword ("not", "additionalProperties", "items" with an
// object) has no such segment: its value is a schema, not a member, so
// nothing is converted; nor is anything when the definition exists.
// On success `converted` holds the rewritten text (indented by `indentUnit`)
// and `referencePointer` the pointer of the new "$ref".
LConvertToRefOutcome ConvertSubschemaToRefInText(std::u16string_view text,
                                                 std::u16string_view pointer,
                                                 std::u16string_view indentUnit,
                                                 std::u16string& converted,
                                                 std::u16string& referencePointer);
