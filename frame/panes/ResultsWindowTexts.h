#pragma once
// The texts of the validation results window that follow from its result
// sets alone: the files list's cells and titles, the results list's empty-view
// text, and the preview text below a row. None needs a window.

#include <string>
#include <string_view>

class LValidateResults;
class LValidateResult;

// The files list's "Status" cell of a result set, by its kind of run and
// flags; empty for kinds of run that have none.
std::u16string ResultsFileStatusText(const LValidateResults& results);

// The title of the files list's count column for the first listed set
// (null: none): "Message count" for runs that report messages rather than
// errors (signatures, conversions, patches), else "Error count".
const char16_t* ResultsCountColumnTitle(const LValidateResults* first);

// The results list's text while it has no rows, for the first listed set.
const char16_t* ResultsEmptyViewText(const LValidateResults* first);

// The file name of a path (after its last '/' or '\'); the whole path with
// `fullPaths`.
std::u16string ResultsFileRowText(std::u16string_view path, bool fullPaths);

// The root row's text: "Files" with `fullPaths`, else the folder of the first
// set's path (before its last separator; empty when it has none).
std::u16string ResultsFilesRootText(const LValidateResults* first, bool fullPaths);

// The markup text of the preview area below a results-list row: for the
// summary row (row data -1) the set's summary, else its path and general
// message; for the validator-output row (-2) that output, else the general
// message (both plain texts, escaped); for a finding its description with its
// locations (labels in `colour`, "#rrggbb"). Every line feed becomes a line
// break.
std::u16string ResultsPreviewMarkup(const LValidateResults& results, const LValidateResult* finding,
                                    long rowData, std::u16string_view colour);

// The source line of a finding from the set's line texts (exact line), with
// tabs and line feeds trimmed at both ends; empty when there is none.
std::u16string ResultsSourceLine(const LValidateResults& results, const LValidateResult& finding);

// "#rrggbb" of a colour, two lower-case hex digits each.
std::u16string HexColourText(int red, int green, int blue);
