#pragma once
// The JSON format commands: each runs the JSON parser over a text (or a file)
// with one of the parse sinks and collects the sink's output. Texts are
// UTF-16; output buffers belong to the caller and receive UTF-16 text. Every
// call runs on the caller's thread and keeps nothing after it returns.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONParseEvents.h"
#include "json/JSONPrettyPrintImpl.h"
#include "json/JSONRemoveWhitespaceImpl.h"

// Pretty-prints `text`, or the file at `path` when the text is empty. The
// indentation is one tab per level for a negative `indentWidth`, that many
// blanks otherwise. True when the parse met no syntax or lexical error. After
// an error the output holds the formatted part followed, for text input, by
// the rest of the text as it was; for file input only what was complete.
// `unescapeStrings` decodes names and strings for reading: such output need
// not be JSON, so it is honoured for text input only and never for files.
// False too when neither text nor path is given or memory runs out.
bool PrettyPrintJSON(std::u16string_view text, std::u16string_view path, LMemChunkBuffer* output,
                     uint8_t unescapeStrings, int32_t indentWidth,
                     LJSON_ANTLR_PrettyPrintImplCallbacks* callbacks);

// Writes `text`, or the file at `path` when the text is empty, without white
// space between tokens. True when the parse met no syntax error.
bool RemoveJSONWhitespace(std::u16string_view text, std::u16string_view path,
                          LMemChunkBuffer* output, LJSONRemoveWhitespaceImplCallbacks* callbacks);

// Files above this size are not converted to XML (they are read whole).
inline constexpr std::uint32_t kJSONToXMLFileLimitBytes = 500000000;

// Writes the XML form of `text`, or of the file at `path` when the text is
// empty (read whole, its encoding detected, up to kJSONToXMLFileLimitBytes),
// into `output`. True when the parse met no error; false too when the file
// cannot be read or is too large.
bool ConvertJSONToXML(std::u16string_view text, std::u16string_view path, LMemChunkBuffer* output);

// The JSON Pointer (kJSONPathStylePointer) or dotted path (kJSONPathStyleDotted)
// at a 1-based line and column of `text`, with the value kind there
// (kJSONValueNotSet for a member name or none, kJSONValueString ...
// kJSONValueArray). False with "JSON parsing error at line %d" when a
// syntax error came first, else "Unable to locate JSON pointer at line %d,
// position %d". A member name that holds a line break (a string left open)
// sets `brokenName` with its position and makes the call fail.
bool FindJSONPointerAtPosition(std::u16string_view text, int32_t line, int32_t column,
                               std::u16string& pointer, int32_t& kind, std::u16string& message,
                               bool& brokenName, LJSONParsePosition& brokenNamePosition,
                               uint8_t pathStyle);

// "Surround JSON with array": turns JSON values written one after another
// into one array, putting commas between values that lack them. True with the
// array text in `output`; false when a parse makes no progress (an error that
// a comma cannot mend, such as an unterminated string).
bool ParseJSONUntilWellFormedError(std::u16string_view text, LMemChunkBuffer* output,
                                   int32_t indentWidth);
