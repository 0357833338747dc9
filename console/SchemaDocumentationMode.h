#pragma once
// The mode -jsdoc: the self-contained HTML documentation of a local JSON
// Schema file, written to an ".html" or ".htm" file that is not the input.
//
//   Quorri -jsdoc -o <output.html> <json-schema.json>
//
// Exit codes: 0 written; 2 argument error (nothing read); 701 the input can't
// be accessed or loaded; 702 it is no JSON Schema; 703 the page is empty or
// not valid UTF-8; 704 the page can't be written (an existing output file is
// then unchanged).

#include <string_view>

int RunSchemaDocumentation(int argc, const char16_t* const* argv);

// True when the file name (after the last '/' or '\') ends in ".html" or
// ".htm", in any case.
bool HasHTMLExtension(std::u16string_view path);
// True when the path begins with "http://" or "https://", in any case.
bool IsHttpURL(std::u16string_view path);
