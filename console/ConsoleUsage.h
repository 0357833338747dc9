#pragma once
// The usage text of the console program.

#include <string>
#include <string_view>

// The whole usage text, with `programName` in its first line (no final line end).
std::u16string UsageText(std::u16string_view programName);

// Writes the usage text and a line end to standard error.
void PrintUsage(std::u16string_view programName);
