#pragma once
// The operations of the JSONPatch pane and their JSON Patch text: the record
// of one operation as the pane shows and edits it, writing the list as a
// patch document and reading a patch document back into a list. No window.

#include <string>
#include <string_view>
#include <vector>

// One operation object of a JSON Patch, as the pane's row holds it.
struct LJSONPatchOperation {
  std::u16string op = u"replace";
  std::u16string path;     // the JSON Pointer as typed, not JSON-escaped
  std::u16string from;     // the source pointer of "move" and "copy"
  std::u16string value;    // JSON text of the value, as the value editor holds it
  std::u16string status;   // "applied", "next", "not run" or "failed: ..."
  std::u16string message;  // a second text of the last run, emptied with the status
  bool flag = true;
};

// The operation names of the pane's list, in the list's order.
inline constexpr std::u16string_view kJSONPatchOpNames[] = {u"add",  u"replace", u"remove",
                                                            u"move", u"copy",    u"test"};

// The value a new operation of the "Add" command gets.
inline constexpr std::u16string_view kNewJSONPatchValue = u"null";

// The JSON Patch text of `operations`: "[", one operation object per line
// (its value as the user wrote it, lines included), "]", CR LF line ends.
// Pointers and names are written as JSON strings of their plain characters.
// False with `error` naming the first operation that cannot be written: no
// op, a "move" or "copy" without from, an "add", "replace" or "test" without
// a value or with a value that is not exactly one JSON value.
bool WritePatchDocument(const std::vector<LJSONPatchOperation>& operations, std::u16string& text,
                        std::u16string& error);

// Reads a JSON Patch text: one operation per array element. False with
// `error`, and `operations` untouched, when the text is not well-formed JSON
// or its root is no array.
bool ReadPatchDocument(std::u16string_view text, std::vector<LJSONPatchOperation>& operations,
                       std::u16string& error);

// The "value" column's text: line breaks as blanks, trimmed, and a text
// longer than 40 characters cut to 37 and "...".
std::u16string PatchValueDisplayText(std::u16string_view value);

// The index of `op` in kJSONPatchOpNames, compared without regard to case;
// the index of "replace" when none matches.
int JSONPatchOpIndex(std::u16string_view op);
