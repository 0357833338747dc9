// JSON Schema test collections and test-suite files at size
// (run_schema_testing_bench.sh).
//   schema_testing_bench generate <folder> <count>  writes "schema.json" and count instances
//   schema_testing_bench collection <folder>        runs a collection over <folder>/tests twice
//                                                   (the second against the first as reference)
//   schema_testing_bench suite <folder>             runs every test-suite file below <folder>
// Prints seconds, files (or cases) per second and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/JSONSchemaTestTasks.h"
#include "batch/LJSONSchemaTestingEnvironment.h"
#include "batch/LQuorriDB.h"
#include "bench/BenchSupport.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/MetaSchemas.h"

namespace fs = std::filesystem;

namespace {

// A mid-size schema: nested objects, arrays, formats, patterns, enums,
// references into $defs and a oneOf.
constexpr const char* kSchema = R"({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "required": ["id", "customer", "items", "status"],
  "properties": {
    "id": {"type": "string", "pattern": "^o[0-9]+$"},
    "status": {"enum": ["new", "paid", "shipped", "closed"]},
    "created": {"type": "string", "format": "date-time"},
    "customer": {"$ref": "#/$defs/customer"},
    "items": {"type": "array", "minItems": 1, "items": {"$ref": "#/$defs/item"}},
    "payment": {"oneOf": [{"$ref": "#/$defs/card"}, {"$ref": "#/$defs/invoice"}]},
    "notes": {"type": "array", "items": {"type": "string", "maxLength": 200}}
  },
  "additionalProperties": false,
  "$defs": {
    "customer": {"type": "object", "required": ["name", "email"], "properties": {
      "name": {"type": "string", "minLength": 1},
      "email": {"type": "string", "format": "email"},
      "address": {"type": "object", "properties": {
        "street": {"type": "string"}, "city": {"type": "string"},
        "zip": {"type": "string", "pattern": "^[0-9]{5}$"}}}}},
    "item": {"type": "object", "required": ["sku", "qty", "price"], "properties": {
      "sku": {"type": "string", "pattern": "^[A-Z]{3}-[0-9]{4}$"},
      "qty": {"type": "integer", "minimum": 1, "maximum": 1000},
      "price": {"type": "number", "exclusiveMinimum": 0}}},
    "card": {"type": "object", "required": ["card"], "properties": {
      "card": {"type": "string", "pattern": "^[0-9]{16}$"}}, "additionalProperties": false},
    "invoice": {"type": "object", "required": ["invoice"], "properties": {
      "invoice": {"type": "integer"}}, "additionalProperties": false}
  }
})";

// Fills the folder that Collection later reads: the schema at its top and the instances under
// tests. A count of zero or less still writes the schema but no instances. Files already in tests
// stay unless their name is written again, so a smaller count needs a fresh folder to give exactly
// that many files.
int Generate(const std::string& folder, int count) {
  fs::create_directories(fs::path(folder) / "tests");
  std::ofstream(folder + "/schema.json") << kSchema;
  for (int i = 0; i < count; ++i) {
    char name[40];
    // The name starts with a slash because it is appended straight to the folder. Index 7 gives
    // "/tests/i000007.json"; indexes beyond six digits only make the name longer, and 40 bytes
    // hold any int.
    std::snprintf(name, sizeof name, "/tests/i%06d.json", i);
    std::ofstream out(folder + name);
    // Every ninth instance, from index 0 on, gets the status "lost", which the schema's enum does
    // not list; its other values still conform. With a count of 10, instances 0 and 9 are invalid,
    // so a run meets both outcomes.
    const bool bad = i % 9 == 0;
    out << "{\"id\": \"o" << i << "\", \"status\": \"" << (bad ? "lost" : "paid")
        << "\", \"created\": \"2024-05-01T10:00:00Z\", \"customer\": {\"name\": \"N" << i
        << "\", \"email\": \"n" << i << "@example.test\", \"address\": {\"street\": \"S\", "
        << "\"city\": \"C\", \"zip\": \"12345\"}}, \"items\": [";
    // The four items stay within the schema's limits: sku runs from ABC-1000 to ABC-1003 and qty
    // from 1 to 4.
    for (int j = 0; j < 4; ++j)
      out << (j ? ", " : "") << "{\"sku\": \"ABC-" << 1000 + j << "\", \"qty\": " << j + 1
          << ", \"price\": 9.5}";
    // The payment must match exactly one branch of the oneOf. Its 16 digits satisfy "card", while
    // "invoice" fails because its required member is absent and extra members are forbidden.
    out << "], \"payment\": {\"card\": \"1234567812345678\"}, \"notes\": [\"a\", \"b\"]}\n";
  }
  return 0;
}

// Files, with the draft meta-schemas from the build's Schemas folder (as
// the programs' loaders serve them), so that nothing waits for the network.
class BenchLoader : public LDocumentLoader {
public:
  // An empty result from MetaSchemaFileForURI means that the location is loaded as given;
  // otherwise the returned file takes its place. The view passed on points into meta, which
  // therefore has to live until the inner call returns.
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override {
    const std::u16string meta = MetaSchemaFileForURI(location);
    return files_.LoadDocument(meta.empty() ? location : std::u16string_view(meta), text, error,
                               openDocumentsOnly, sizeLimitMB);
  }

private:
  LFileDocumentLoader files_;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Needs the folder as Generate leaves it. The collection is inserted into the database first and
// then loaded from it into the environment, so the order of these calls matters. Returns 1 if the
// database does not open, no collection is loaded or a run fails.
int Collection(const std::string& folder) {
  // Settings sit beside tests, not inside it, so the database is not counted among the instance
  // files.
  const fs::path settings = fs::path(folder) / "settings";
  fs::create_directories(settings);
  LQuorriDB db;
  if (!db.Open(Utf8ToUtf16(settings.string()))) return 1;
  db.InsertTestCollection(u"bench", Utf8ToUtf16(folder + "/schema.json"), u"",
                          Utf8ToUtf16(folder + "/tests"), u"");
  LJSONSchemaTestingEnvironment environment;
  environment.testingFolder = Utf8ToUtf16((settings / "JSONSchemaTesting").string());
  environment.LoadSchemaTestCollections(db);
  if (environment.collections.empty()) return 1;
  BenchLoader loader;
  // Counted before the clock starts and without descending into subfolders; the number serves only
  // the printed rate.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(folder) / "tests"))
    files += entry.is_regular_file();
  for (int round = 0; round < 2; ++round) {
    LQuorriSchemaTestingEntry& collection = environment.collections.front();
    std::int32_t passed = 0;
    std::u16string error;
    const auto start = std::chrono::steady_clock::now();
    if (!environment.RunSchemaTestCollection(&collection, &loader, nullptr, &db, passed, false,
                                             nullptr, &error)) {
      std::fprintf(stderr, "run failed: %s\n", Utf16ToUtf8(error).c_str());
      return 1;
    }
    const double seconds = Seconds(start);
    std::printf("%s run: %zu files in %.2f s, %.0f files/s, passed state %d\n",
                round == 0 ? "first" : "reference", files, seconds, files / seconds, passed);
    // Set after the time is taken, so the work of marking the reference counts in neither round.
    // The second round then runs with a reference in place.
    if (round == 0) environment.SetSchemaTestRunAsReference(&collection.runs.front(), &db);
  }
  // The peak covers the whole process, both rounds and the setup included.
  std::printf("peak RSS %.0f MB\n", PeakRssKilobytes() / 1024.0);
  return 0;
}

// Mismatches are only reported: the result is 0 however many there are. The time includes walking
// the folder tree.
int Suite(const std::string& folder) {
  BenchLoader loader;
  std::size_t cases = 0, files = 0, mismatches = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The comparison is case-sensitive, so a file ending in ".JSON" is passed over.
    if (entry.path().extension() != ".json") continue;
    // A new task for each file keeps the results apart, so the sums below count no finding twice;
    // the loader is shared by all of them.
    LJSONSchemaTestSuiteTask task;
    task.filePath = Utf8ToUtf16(entry.path().string());
    task.documentLoader = &loader;
    task.draft = 4;
    task.Run();
    ++files;
    cases += task.GetResults().findings.size();
    mismatches += static_cast<std::size_t>(task.GetResults().GetErrorCount());
  }
  const double seconds = Seconds(start);
  std::printf("suite: %zu files, %zu cases in %.2f s, %.0f cases/s, %zu mismatches\n", files, cases,
              seconds, cases / seconds, mismatches);
  std::printf("peak RSS %.0f MB\n", PeakRssKilobytes() / 1024.0);
  return 0;
}

}  // namespace

// With fewer than two arguments the mode stays empty and the usage text follows, as it does when
// the number of arguments does not fit the mode. The count must start with a number that fits an
// int, since std::stoi throws otherwise. Exit code 2 stands for wrong usage, 1 for a collection
// run that failed.
int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "generate" && argc == 4) return Generate(argv[2], std::stoi(argv[3]));
  if (mode == "collection" && argc == 3) return Collection(argv[2]);
  if (mode == "suite" && argc == 3) return Suite(argv[2]);
  std::fprintf(stderr,
               "usage: schema_testing_bench generate <folder> <count> | collection <folder> | "
               "suite <folder>\n");
  return 2;
}
