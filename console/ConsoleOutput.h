#pragma once
// The console program's two output streams, both written as UTF-8.
//
// Progress and outcome lines go to standard output, error messages and the
// usage text to standard error. Every print is followed by a line end and a
// flush, so the two streams interleave in the order they were written.
// Control characters other than line ends and tabs (C0, DEL and C1) are
// written as "\u001B"-style escapes, so no text from a document can send
// commands to the terminal.

#include <string>
#include <string_view>

// The text with those control characters as "\u001B"-style escapes; line
// ends and tabs are kept. Text files meant to be shown on a terminal (the
// Markdown log) are written the same way.
std::u16string EscapeControlCharacters(std::u16string_view text);

// Writes `text` and a line end to standard output and flushes it.
void PrintOut(std::u16string_view text);
// Writes `text` to standard output without a line end and flushes it.
void WriteOut(std::u16string_view text);
// Writes `text` and a line end to standard error.
void PrintErr(std::u16string_view text);

// Appends to `out` the bytes PrintOut (lineEnd true) or WriteOut writes for
// `text`, for output that is put together before it is written.
void AppendOutBytes(std::u16string_view text, bool lineEnd, std::string& out);
// Writes bytes made by AppendOutBytes to standard output and flushes it.
void WriteOutBytes(std::string_view bytes);
