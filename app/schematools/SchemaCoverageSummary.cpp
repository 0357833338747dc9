/*
 * Builds the report of a coverage run as JSON text by joining strings, with no JSON tree in
 * between. CoveredSchemaLocations flattens the run's records into a set of (resource, location)
 * pairs, and BuildCoverageSummaryText looks up the locations of endpointMap in it to fill two
 * fragments, the unreached locations and the full set. AppendResource adds one resource to a
 * fragment and AppendList wraps the finished fragment in its section, so the line breaks and
 * indentation of the two must fit together.
 */
#include "app/schematools/SchemaCoverageSummary.h"

#include <vector>

#include "batch/LJSONSchemaTestingEnvironment.h"
#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"

namespace {

// Takes a copy because the escaping works in place.
std::u16string Quoted(std::u16string text) {
  EscapeJSONStringValue(text);
  return u"\"" + text + u"\"";
}

// One resource object of a list at the indentation of the list's items.
void AppendResource(std::u16string& out, bool first, const std::u16string& path,
                    const std::vector<const std::u16string*>& locations) {
  // The separator goes before the item, so the list never ends in a comma; the caller clears
  // `first` after its first item.
  out += first ? u"\n" : u",\n";
  out += u"        {\n          \"path\": " + Quoted(path) + u",\n          \"locations\": [";
  for (std::size_t i = 0; i < locations.size(); ++i)
    out += (i == 0 ? u"\n            " : u",\n            ") + Quoted(*locations[i]);
  out += locations.empty() ? u"]\n        }" : u"\n          ]\n        }";
}

// `name` is written unescaped and must be a plain key; `empty` must match `resources`, since it
// decides where the bracket closes.
void AppendList(std::u16string& out, const char16_t* name, const char16_t* description,
                const std::u16string& resources, bool empty) {
  out += u"  \"";
  out += name;
  out += u"\": {\n    \"description\": " + Quoted(description) + u",\n    \"schema-resources\": [";
  out += resources;
  out += empty ? u"]\n  }" : u"\n    ]\n  }";
}

}  // namespace

std::set<std::pair<std::u16string, std::u16string>> CoveredSchemaLocations(
    const LJSONSchemaTestingEnvironment& environment) {
  std::set<std::pair<std::u16string, std::u16string>> covered;
  for (const LSchemaCoverageRecord& record : environment.coverageRecords) {
    for (const auto& [instancePointer, visit] : record.instanceSchemaMap) {
      std::u16string resource = visit.context.schemaPath;
      // The lookup compares strings exactly, so the path has to take the form of the endpointMap
      // keys.
      NormalizeFolderPath(resource, true);
      covered.emplace(std::move(resource), visit.context.schemaPointer);
    }
  }
  return covered;
}

std::u16string BuildCoverageSummaryText(
    const LQuorriSchemaTestingEntry& collection, const LJSONSchemaTestingEnvironment& environment,
    const std::u16string& date,
    const std::function<bool(const std::u16string& resource)>& onResource) {
  const auto covered = CoveredSchemaLocations(environment);
  std::u16string uncovered, full;
  bool stopped = false;
  bool firstUncovered = true, firstFull = true;
  for (const auto& [resource, locations] : environment.endpointMap) {
    const bool goOn = !onResource || onResource(resource);
    // Once set, this stays set: the refused resource and those after it miss the uncovered list,
    // though onResource is still called for them.
    if (!goOn) stopped = true;
    std::vector<const std::u16string*> all, missing;
    for (const std::u16string& location : locations) {
      all.push_back(&location);
      if (!covered.count({resource, location})) missing.push_back(&location);
    }
    if (!stopped) {
      // A fully covered resource is listed too, with an empty "locations" array.
      AppendResource(uncovered, firstUncovered, resource, missing);
      firstUncovered = false;
    }
    AppendResource(full, firstFull, resource, all);
    firstFull = false;
  }
  std::u16string out = u"{\n";
  out += u"  \"title\": \"JSON Schema coverage summary\",\n";
  out += u"  \"test\": " + Quoted(collection.name) + u",\n";
  out += u"  \"data-folder\": " + Quoted(collection.testFolder) + u",\n";
  out += u"  \"include-pattern\": " + Quoted(collection.includePattern) + u",\n";
  out += u"  \"include-pattern-regex\": ";
  out += collection.includePatternIsRegex ? u"true" : u"false";
  out += u",\n  \"date\": " + Quoted(date) + u",\n";
  // firstUncovered is still true only if nothing was appended, so it doubles as the empty flag.
  AppendList(out, u"schema-locations-no-coverage",
             u"The current JSON data set does not cover the following list of resolved schema "
             u"locations.",
             uncovered, firstUncovered);
  out += u",\n";
  AppendList(out, u"schema-locations-full-set", u"Resolved schema locations (in total).", full,
             firstFull);
  out += u"\n}\n";
  return out;
}

std::u16string CoverageResultsName(const std::u16string& collectionName) {
  return collectionName + u"-coverage-results.json";
}
