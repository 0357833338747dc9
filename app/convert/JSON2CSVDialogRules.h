#pragma once
// What the JSON-to-CSV dialog computes without a window: the row limit of a
// column scan, the text a preview cell shows, and the column-definitions
// file it saves and loads.

#include <string>
#include <string_view>
#include <vector>

// The scan's row limit: 0 (none) when the limit is off, else the number in
// `text` when the whole text is a decimal number, else 20.
int ScanRowLimit(bool limitOn, std::u16string_view text);

// A preview cell: the first 200 characters; a text holding "|" ends before
// the first one, followed by "..." (the grid keeps its cells apart with "|").
std::u16string PreviewCellText(std::u16string_view text);
// A preview column's caption: the definition cut to 79 characters.
std::u16string PreviewHeaderText(std::u16string_view definition);

// The column-definitions file: "[", then per definition a blank and the
// definition as a JSON string (quotes, backslashes and control characters
// escaped) followed by a comma, the last comma dropped, then " ]"; "[ ]"
// for none. One line, no line end.
std::u16string ColumnDefinitionsFileText(const std::vector<std::u16string>& definitions);
// Reads such a file, or any JSON text whose top level is an array: each
// element gives one definition, strings decoded. False when the text is not
// well-formed or holds no top-level array.
bool ReadColumnDefinitions(std::u16string_view text, std::vector<std::u16string>& definitions);
// "<input file name without folder and extension>-column-definitions.json",
// "json-to-csv-column-definitions.json" without an input file.
std::u16string ColumnDefinitionsFileName(std::u16string_view inputPath);
