#pragma once
// The place and text of a JSON document's first syntax error, for the modes
// whose formatters only say that the input did not parse.

#include <string>
#include <string_view>

// "Line l, Col c: " and the syntax check's description of the first error
// in `text`; empty when it finds none.
std::u16string FirstJSONSyntaxError(std::u16string_view text);

// The same for the local file at `path` (read whole, only once the mode's
// own pass failed); empty when it finds none or cannot read the file.
std::u16string FirstJSONSyntaxErrorOfFile(const std::u16string& path);
