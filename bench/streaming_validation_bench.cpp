// Validates a generated JSON array of records from disk against a schema in
// one streaming run, and a slice of the same data with the tree validator
// (parse to a tree, then walk it), reporting MB/s and peak RSS of each.
//
//   streaming_validation_bench [size in MB (default 2048)] [slice in MB (default 200)]
//       [stream|tree|both (default both)]
//
// Files go to $TMPDIR (or /tmp) and are removed at the end. Run "stream" and
// "tree" as separate processes to get each mode's own peak RSS.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingValidation.h"

namespace {

// Generate must write records that satisfy this schema, so that findings point to the validator
// rather than the data. Because "additionalProperties" is false, a key added to the generator has
// to be added here as well.
const char kSchema[] = R"({
  "type": "array",
  "items": {
    "type": "object",
    "required": ["id", "name", "price", "active"],
    "properties": {
      "id": {"type": "integer", "minimum": 0},
      "name": {"type": "string", "maxLength": 80},
      "price": {"type": "number"},
      "active": {"type": "boolean"},
      "note": {"type": ["null", "string"]},
      "tags": {"type": "array", "items": {"enum": ["alpha", "beta", "gamma"]}, "uniqueItems": true},
      "nested": {"type": "object", "properties": {"a": {"type": "array", "maxItems": 5},
                                                 "b": {"required": ["c"]}}}
    },
    "additionalProperties": false
  }
})";

// The callback starts with a key and no opening brace, since WriteRecordArray has already opened
// the record. The closing run of three braces ends "b", "nested" and the record itself. For i =
// 100 the price is 100.3 (100 % 1000, then 100 % 97) and "active" is true, as 100 % 3 is 1. The
// two bytes after "caf" are one UTF-8 character, so the data is not pure ASCII.
bool Generate(const std::string& path, unsigned long long bytes) {
  return WriteRecordArray(path, bytes, [](unsigned long long i, std::string& text) {
    text += "\"id\": " + std::to_string(i) + ", \"name\": \"record " + std::to_string(i) +
            " caf\xC3\xA9\", \"price\": " + std::to_string(i % 1000) + "." +
            std::to_string(i % 97) + ", \"active\": " + (i % 3 ? "true" : "false") +
            ", \"note\": null, \"tags\": [\"alpha\", \"beta\", \"gamma\"], \"nested\": {\"a\": "
            "[1, 2, 3], \"b\": {\"c\": \"deep\"}}}";
  });
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Keeps the parsed document, the schema tree and its reference sets together for the whole of
// main, because the validators receive a raw pointer to root. Members are destroyed in reverse
// order, so root goes before the doc it was built from.
struct Schema {
  std::unique_ptr<LJSONNodeDoc> doc;
  std::unique_ptr<LJSONSchemaNode> root;
  LJSONSchemaReferenceSets sets;
  Schema() {
    bool wellFormed = false;
    doc = ParseJSONTextToTree(std::u16string_view(Utf8ToUtf16(kSchema)), true, wellFormed);
    root = CreateSchemaFromJSONDocument(doc.get(), u"", true, sets);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2048;
  const unsigned long long slice = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200;
  // Each half below runs unless the other one is named, so a word other than "stream" or "tree"
  // runs both.
  const std::string mode = argc > 3 ? argv[3] : "both";
  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps the files of two runs at the same time apart.
  const std::string base =
      std::string(tmp ? tmp : "/tmp") + "/tesloom-stream-bench-" + std::to_string(getpid());
  Schema schema;
  if (!schema.root) return 1;

  if (mode != "tree") {
    const std::string path = base + ".json";
    // A megabyte here is 2^20 bytes: 2048 becomes 2147483648. The speed printed below divides by
    // the same unit.
    if (!Generate(path, megabytes << 20)) return 1;
    LJSONSchemaValidatorDraft4 validator;
    validator.SetRootSchema(schema.root.get(), kSchemaDraftUnknown, schema.sets);
    const auto start = std::chrono::steady_clock::now();
    // The validator is given the path, not the text, so the measured time includes reading the
    // file.
    const LJSONSchemaStreamingResult result =
        validator.ValidateLargeInstance(Utf8ToUtf16(path), true, nullptr);
    const double seconds = Seconds(start);
    std::printf(
        "stream %llu MB: %.1f MB/s, %.2f s, findings %zu, parse error %d, peak RSS %ld MB\n",
        megabytes, static_cast<double>(megabytes) / seconds, seconds, result.results.size(),
        result.wellFormed ? 0 : 1, PeakRssKilobytes() / 1024);
    std::remove(path.c_str());
  }
  if (mode != "stream") {
    const std::string path = base + "-slice.json";
    if (!Generate(path, slice << 20)) return 1;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char block[1 << 16];
    // If the file did not open, the loop is skipped and bytes stays empty.
    size_t got = 0;
    while (in && (got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    if (in) std::fclose(in);
    std::remove(path.c_str());
    // The clock starts after the file has been read, so unlike the stream figure this one leaves
    // out the disk and covers conversion, parsing and validation.
    const auto start = std::chrono::steady_clock::now();
    std::u16string text = Utf8ToUtf16(bytes);
    // Drops the UTF-8 copy before the tree is built, so that it does not add to the peak memory.
    // clear alone would keep the capacity.
    bytes.clear();
    bytes.shrink_to_fit();
    bool wellFormed = false;
    auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    LJSONSchemaValidatorDraft4 validator;
    validator.SetRootSchema(schema.root.get(), kSchemaDraftUnknown, schema.sets);
    LJSONSchemaSubSchemaResultList results;
    LValidationFixList fixes;
    validator.Validate(doc.get(), nullptr, results, false, fixes);
    const double seconds = Seconds(start);
    std::printf("tree %llu MB: %.1f MB/s, %.2f s, findings %zu, peak RSS %ld MB\n", slice,
                static_cast<double>(slice) / seconds, seconds, results.size(),
                PeakRssKilobytes() / 1024);
  }
  return 0;
}
