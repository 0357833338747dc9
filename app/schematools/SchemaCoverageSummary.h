#pragma once
// The summary of a JSON Schema coverage run: which resolved locations of the
// collection's schema resources its test data reached and which it did not.
// Needs no window.

#include <functional>
#include <set>
#include <string>
#include <utility>

class LJSONSchemaTestingEnvironment;
class LQuorriSchemaTestingEntry;

// (schema resource as the environment keys it, schema location) pairs the
// data of the last coverage run reached.
std::set<std::pair<std::u16string, std::u16string>> CoveredSchemaLocations(
    const LJSONSchemaTestingEnvironment& environment);

// The summary document as JSON text indented by two spaces. `date` is the
// local time shown. `onResource` is told of each resource of both lists;
// answering false leaves the remaining resources out of the uncovered list
// (the full list is always complete).
std::u16string BuildCoverageSummaryText(
    const LQuorriSchemaTestingEntry& collection, const LJSONSchemaTestingEnvironment& environment,
    const std::u16string& date,
    const std::function<bool(const std::u16string& resource)>& onResource = {});

// "<collection name>-coverage-results.json".
std::u16string CoverageResultsName(const std::u16string& collectionName);
