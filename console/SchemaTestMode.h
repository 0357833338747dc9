#pragma once
// The mode "-jst": runs a JSON Schema test collection, found by its name,
// that the user configured in the windowed program. It works in that
// program's settings folder (its history database, which records the run,
// and its testing folder) and validates with the schema pools that program
// reads, so a pool collection runs with the pools it was configured with.
// Exit codes:
//   0 the tests passed, or the collection has no reference run to compare
//   with ("Unknown"); 501 the run could not be carried out; 502 wrong number
//   of arguments; 503 no collection has that name; 504 the tests failed.

#include <string>
#include <string_view>

inline constexpr int kExitSchemaTestNotRun = 501;
inline constexpr int kExitSchemaTestArguments = 502;
inline constexpr int kExitSchemaTestNoCollection = 503;
inline constexpr int kExitSchemaTestFailed = 504;

// The collection name of the command line: double quotes at its end, then
// at its start, removed (inner ones stay).
std::u16string SchemaTestCollectionName(std::u16string_view argument);

int RunSchemaTest(int argc, const char16_t* const* argv);
