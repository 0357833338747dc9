#pragma once
// What the conversion commands compute without a window: the names of their
// outputs, the pointer/value table of a JSON text and the application of a
// JSON Patch file to one target text, with the findings the report shows.

#include <memory>
#include <string>
#include <string_view>

class LJSONNode;
class LJSONNodeDoc;
class LValidateResults;

// The output beside an explorer input: the path without its extension
// followed by `extension` (".json", ".xml", ".csv").
std::u16string ConvertedFileName(std::u16string_view input, std::u16string_view extension);
// The input without its extension followed by "-patched.json".
std::u16string PatchedFileName(std::u16string_view input);
// The title of a document converted from the one displayed as `displayName`:
// the name without its extension followed by `extension`.
std::u16string ConvertedDocumentTitle(std::u16string_view displayName,
                                      std::u16string_view extension);

// The JSON Pointer of every value of `text` (objects and arrays included), a
// tab, the value as one tab-separated CSV field, a line feed; in ascending
// code-unit order of the pointers (so /a/10 comes before /a/2), no header.
// Numbers with leading zeros are accepted. False, with `table` empty, when
// the text is not well-formed or holds no value.
bool JSONPointerValueTable(std::u16string_view text, std::u16string& table);

// A parsed JSON Patch file: the tree, and the array of operations inside it
// (null when the text is not well-formed or its top level is no array; a
// single operation object is refused as well).
struct LParsedJSONPatch {
  std::unique_ptr<LJSONNodeDoc> tree;
  const LJSONNode* operations = nullptr;
};
LParsedJSONPatch ParseJSONPatchText(std::u16string_view text);

// Applies every operation of `operations` to the target `text` in order,
// all or nothing. True with the target written with `indentUnit` in
// `patched`; false with an error finding in `results` (the target not
// parsable, or the first operation that failed, counted from 0, with the
// reason), `patched` untouched.
bool ApplyJSONPatchToText(const LJSONNode& operations, std::u16string_view text,
                          std::u16string_view indentUnit, std::u16string& patched,
                          LValidateResults& results);
