#pragma once
// The mode -jsv: a JSON instance of any size validated against a JSON Schema
// as it is read, without building the instance as a tree; the findings and
// the duration go to an XML result log.
//
//   Quorri -jsv -s <json-schema.json> -oj <output> <json-instance.json>
//
// Exit codes: 0 the run took place (valid or not: the verdict is in the log);
// 404 the arguments do not have this form; 101 the schema can't be loaded or
// gives no schema (a message on standard error, no log).

#include <cstdint>
#include <string>

int RunStreamingValidation(int argc, const char16_t* const* argv);

// "%H:%M:%S (h:m:s)" of a duration in whole seconds; whole days are dropped.
std::u16string FormatDurationText(std::int64_t seconds);
