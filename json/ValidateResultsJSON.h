#pragma once
// The JSON form of result records. The records live in foundation, below the
// node tree, so their JSON form is built here, by free functions over them.

#include <memory>

class LJSONNode;
class LValidateResult;
class LValidateResults;

// The finding as a JSON object node named "result": "type" (not for kinds 4
// and 5), "position" when line or column is not 0, "description", then
// "xpath", "jsonpointerInstance" and "jsonpointerSchema" when not empty.
std::unique_ptr<LJSONNode> ValidateResultToJSON(const LValidateResult& result);

// The set as a JSON object node named "file": "path", "done", "general",
// "well_formed" or "is_schema" "schema_dtd_ref" "valid", "time" (unless
// omitted; ISO form or "%c"), and "results" with the findings (unless omitted
// or there are none; at most `countLimit` when it is not negative).
std::unique_ptr<LJSONNode> ValidateResultsToJSON(const LValidateResults& results, bool omitTime,
                                                 bool isoTime, bool omitFindings, int countLimit);
// The arguments of ValidateResultsToJSON by name.
inline constexpr bool kWithTime = false;  // omitTime
inline constexpr bool kWithoutTime = true;
inline constexpr bool kISOTime = true;
inline constexpr bool kLocaleTime = false;
inline constexpr bool kWithFindings = false;  // omitFindings
inline constexpr bool kWithoutFindings = true;
inline constexpr int kAllFindings = -1;
