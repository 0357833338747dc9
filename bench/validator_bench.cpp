// JSON Schema validation from disk to verdict: reads a schema and an instance
// file, parses both, validates, and prints MB/s and peak memory. The
// "generate..." forms write a schema and an instance of about the given size
// in megabytes (or number of items):
//   generate          2020-12 records with nested objects, strings with
//                     patterns and formats, numbers with bounds; all valid
//   generate-records  draft-07 records whose every third "nickname" is null
//                     under "maxLength": a warning per such record
//   generate-deep     draft-07, objects nested eight deep, reached through
//                     "$ref", "oneOf" and "patternProperties"; all valid
//   generate-unique   an array of distinct items (numbers, strings, small
//                     objects) under "uniqueItems"; the count is the size

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

// Generate's values are chosen to stay inside these limits, so a change to a bound, pattern or
// enum here needs a check of the expressions there.
const char* const kSchema = R"({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "array",
  "items": {"$ref": "#/$defs/record"},
  "$defs": {
    "record": {
      "type": "object",
      "required": ["id", "name", "email", "created", "score", "tags", "address"],
      "additionalProperties": false,
      "properties": {
        "id": {"type": "integer", "minimum": 1},
        "name": {"type": "string", "minLength": 1, "maxLength": 40, "pattern": "^[A-Z][a-z]+ [A-Z][a-z]+$"},
        "email": {"type": "string", "format": "email"},
        "created": {"type": "string", "format": "date-time"},
        "score": {"type": "number", "minimum": 0, "maximum": 100, "multipleOf": 0.25},
        "active": {"type": "boolean"},
        "tags": {"type": "array", "items": {"type": "string", "enum": ["red", "green", "blue", "gold", "grey"]}, "uniqueItems": true, "maxItems": 5},
        "address": {
          "type": "object",
          "required": ["street", "city", "zip"],
          "properties": {
            "street": {"type": "string"},
            "city": {"type": "string", "minLength": 2},
            "zip": {"type": "string", "pattern": "^[0-9]{5}$"},
            "geo": {"type": "array", "prefixItems": [{"type": "number", "minimum": -90, "maximum": 90}, {"type": "number", "minimum": -180, "maximum": 180}], "items": false}
          }
        }
      }
    }
  }
})";

// Appends whole records until the count of bytes reaches the target, so the file can exceed it by
// part of a record and the closing bracket. A megabyte is 1e6 bytes here. With a size of 0 the
// loop does not run and the result is an empty array.
int Generate(const char* schemaPath, const char* instancePath, double megabytes) {
  std::ofstream(schemaPath) << kSchema;
  std::ofstream out(instancePath);
  const char* first[] = {"Anna", "Boris", "Clara", "Dmitri", "Elena", "Farid", "Greta"};
  const char* last[] = {"Smith", "Novak", "Ortega", "Lindqvist", "Moreau", "Tanaka"};
  const char* tags[] = {"red", "green", "blue", "gold", "grey"};
  const double target = megabytes * 1e6;
  // Starts at 1 for the opening bracket.
  double written = 1;
  out << "[";
  for (long i = 1; written < target; ++i) {
    std::ostringstream record;
    // For i = 1 this gives "Boris Novak", created "2024-02-11T12:31:00Z", score 1.5, tags "green"
    // and "blue", zip "10001" and geo [-88.1, -178.25]. The remainders keep each field valid:
    // months run from 01 to 09, days from 10 to 18, minutes from 30 to 39, zips from 10000 to
    // 99998, and scores end in a multiple of 0.25 below 100. The two tags are neighbours in a list
    // of five, so they differ and satisfy "uniqueItems".
    record << (i > 1 ? ",\n" : "\n") << "{\"id\": " << i << ", \"name\": \"" << first[i % 7] << " "
           << last[i % 6] << "\", \"email\": \"" << first[i % 7] << "." << i
           << "@example.com\", \"created\": \"2024-0" << (i % 9 + 1) << "-1" << (i % 9) << "T12:3"
           << (i % 10) << ":00Z\", \"score\": " << (i % 100)
           << (i % 3 == 0   ? ".25"
               : i % 3 == 1 ? ".5"
                            : ".75")
           << ", \"active\": " << (i % 2 ? "true" : "false") << ", \"tags\": [\"" << tags[i % 5]
           << "\", \"" << tags[(i + 1) % 5] << "\"], \"address\": {\"street\": \"" << (i % 400)
           << " Main Street\", \"city\": \"Springfield\", \"zip\": \"" << (10000 + i % 89999)
           << "\", \"geo\": [" << (i % 179) - 89 << "." << (i % 7) << ", " << (i % 359) - 179
           << ".25]}}";
    // The record is built as a string first so that its length can be added to written.
    const std::string text = record.str();
    out << text;
    written += static_cast<double>(text.size());
  }
  out << "\n]\n";
  return 0;
}

// "nickname" allows null by its type while "maxLength" concerns strings only; GenerateRecords
// writes both kinds of value to exercise that combination.
const char* const kRecordsSchema = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "array",
  "items": {"$ref": "#/definitions/record"},
  "definitions": {
    "record": {
      "type": "object",
      "required": ["id", "name", "email", "score", "tags"],
      "properties": {
        "id": {"type": "integer", "minimum": 1},
        "name": {"type": "string", "minLength": 1, "maxLength": 40},
        "nickname": {"type": ["string", "null"], "maxLength": 30},
        "email": {"type": "string", "format": "email"},
        "score": {"type": "number", "minimum": 0, "maximum": 100},
        "tags": {"type": "array", "items": {"type": "string"}, "maxItems": 5},
        "address": {
          "type": "object",
          "properties": {"city": {"type": "string", "minLength": 2}, "zip": {"type": "string", "pattern": "^[0-9]{5}$"}}
        }
      }
    }
  }
})";

// Hands the array and the size limit to WriteRecordArray and supplies only the body of each
// record. Its success flag becomes the exit code, 0 for true and 1 for false.
int GenerateRecords(const char* schemaPath, const char* instancePath, double megabytes) {
  std::ofstream(schemaPath) << kRecordsSchema;
  const char* first[] = {"Anna", "Boris", "Clara", "Dmitri", "Elena", "Farid", "Greta"};
  return WriteRecordArray(instancePath, static_cast<unsigned long long>(megabytes * 1e6),
                          [&](unsigned long long i, std::string& text) {
                            std::ostringstream record;
                            // The id is i + 1 so that index 0 still meets the minimum of 1. The
                            // text begins with a key because the record's brace is already open.
                            record << "\"id\": " << i + 1 << ", \"name\": \"" << first[i % 7]
                                   << " Smith\", \"nickname\": ";
                            // Indexes divisible by 3 get null. Others get a name three places
                            // further on with a "y" added: i = 1 gives "Elenay".
                            if (i % 3 == 0)
                              record << "null";
                            else
                              record << "\"" << first[(i + 3) % 7] << "y\"";
                            // The last two braces close "address" and then the record.
                            record << ", \"email\": \"" << first[i % 7] << "." << i
                                   << "@example.com\", \"score\": " << i % 100
                                   << ".5, \"tags\": [\"red\", \"blue\"], \"address\": "
                                      "{\"city\": \"Springfield\", \"zip\": \""
                                   << 10000 + i % 89999 << "\"}}";
                            text += record.str();
                          })
             ? 0
             : 1;
}

// The three "oneOf" branches of "leaf" differ in the constant required for "kind", so a leaf can
// match one of them at most. "node" refers to itself through "children", which gives the depth.
// Since "additionalProperties" is false, a key written by WriteDeepNode must be listed or match
// one of the two patterns.
const char* const kDeepSchema = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "array",
  "items": {"$ref": "#/definitions/node"},
  "definitions": {
    "leaf": {
      "oneOf": [
        {"type": "object", "required": ["kind", "value"], "properties": {"kind": {"const": "number"}, "value": {"type": "number", "minimum": -1000, "maximum": 1000}}},
        {"type": "object", "required": ["kind", "value"], "properties": {"kind": {"const": "text"}, "value": {"type": "string", "maxLength": 64}}},
        {"type": "object", "required": ["kind", "items"], "properties": {"kind": {"const": "list"}, "items": {"type": "array", "items": {"type": "integer"}, "maxItems": 8}}}
      ]
    },
    "node": {
      "type": "object",
      "required": ["id"],
      "properties": {
        "id": {"type": "string", "pattern": "^n[0-9]+$"},
        "label": {"type": "string"},
        "children": {"type": "array", "items": {"$ref": "#/definitions/node"}, "maxItems": 4},
        "leaf": {"$ref": "#/definitions/leaf"}
      },
      "patternProperties": {
        "^x-[a-z]+$": {"type": ["string", "integer", "boolean"]},
        "^m[0-9]+$": {"$ref": "#/definitions/leaf"}
      },
      "additionalProperties": false
    }
  }
})";

// One node of the deep document, `depth` levels above its leaves.
void WriteDeepNode(std::ostringstream& out, unsigned long long& counter, int depth) {
  // The counter is shared by the whole recursion and advances before the children are written, so
  // a parent has a lower id than its descendants and no id repeats.
  const unsigned long long id = counter++;
  out << "{\"id\": \"n" << id << "\", \"label\": \"node " << id << "\", \"x-"
      << (id % 2 ? "color" : "size") << "\": " << (id % 2 ? "\"green\"" : "12");
  // The id picks which leaf form the node carries, so the "oneOf" branches are used in turn. Id 7
  // gives remainder 1 and writes a text leaf under "m7", which is reached through
  // "patternProperties" instead of the "leaf" property.
  switch (id % 3) {
    case 0:
      // The cast to a signed type lets the subtraction go below zero instead of wrapping. Values
      // run from -999.5 (id 0) to 999.5, inside the schema's bounds of -1000 and 1000.
      out << ", \"leaf\": {\"kind\": \"number\", \"value\": " << static_cast<long>(id % 1999) - 999
          << ".5}";
      break;
    case 1:
      out << ", \"m" << id % 10 << "\": {\"kind\": \"text\", \"value\": \"text of " << id << "\"}";
      break;
    default:
      out << ", \"leaf\": {\"kind\": \"list\", \"items\": [1, 2, " << id % 100 << "]}";
  }
  if (depth > 0) {
    out << ", \"children\": [";
    // The upper levels have one child and the lower ones two, which adds depth without multiplying
    // the size. From depth 8 the levels hold 1, 1, 1, 1, 2, 4, 8, 16 and 32 nodes, 66 in all. The
    // schema allows up to four children.
    const int fanOut = depth > 5 ? 1 : 2;
    for (int c = 0; c < fanOut; ++c) {
      if (c) out << ", ";
      WriteDeepNode(out, counter, depth - 1);
    }
    out << "]";
  }
  out << "}";
}

int GenerateDeep(const char* schemaPath, const char* instancePath, double megabytes) {
  std::ofstream(schemaPath) << kDeepSchema;
  // Lives outside the callback so that ids run on from one record to the next; the record index is
  // not used.
  unsigned long long counter = 0;
  return WriteRecordArray(instancePath, static_cast<unsigned long long>(megabytes * 1e6),
                          [&](unsigned long long, std::string& text) {
                            std::ostringstream node;
                            // Depth 8 puts eight levels of children below the record's own node.
                            WriteDeepNode(node, counter, 8);
                            // WriteRecordArray has opened the record's brace.
                            text += node.str().substr(1);
                          })
             ? 0
             : 1;
}

// Cycles through four kinds of item, each carrying its index, so no two are equal. The first five
// are 0, "item 1", {"b": 2, "a": [2, "x"]}, 3.5 and 4. The count is cut to a whole number, and 0
// gives an empty array.
int GenerateUnique(const char* schemaPath, const char* instancePath, double count) {
  std::ofstream(schemaPath) << R"({"type": "array", "uniqueItems": true})";
  std::ofstream out(instancePath);
  out << "[";
  const auto items = static_cast<unsigned long long>(count);
  for (unsigned long long i = 0; i < items; ++i) {
    if (i) out << ",";
    switch (i % 4) {
      case 0:
        out << i;
        break;
      case 1:
        out << "\"item " << i << "\"";
        break;
      case 2:
        // The first element of "a" repeats every seven indexes, so it is "b" that keeps these
        // objects distinct.
        out << "{\"b\": " << i << ", \"a\": [" << i % 7 << ", \"x\"]}";
        break;
      default:
        // The added half keeps these numbers from equalling the whole ones of the first case.
        out << i << ".5";
    }
  }
  out << "]\n";
  // Reports 1 if the stream has recorded a failure, such as a path that could not be opened.
  return out ? 0 : 1;
}

// Opening at the end makes tellg return the file's size, so the buffer is allocated once; the
// position then goes back to the start for the read. Binary mode keeps that size equal to the
// bytes read.
std::u16string ReadUtf16(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return Utf8ToUtf16(bytes);
}

}  // namespace

// Four arguments generate files and two validate. An unknown form with four arguments falls
// through to the usage text, because argc is then 5 and not 3. The exit code is 2 for wrong usage,
// 1 for a failure or an invalid instance, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc == 5) {
    const std::string form = argv[1];
    const double size = std::atof(argv[4]);
    if (form == "generate") return Generate(argv[2], argv[3], size);
    if (form == "generate-records") return GenerateRecords(argv[2], argv[3], size);
    if (form == "generate-deep") return GenerateDeep(argv[2], argv[3], size);
    if (form == "generate-unique") return GenerateUnique(argv[2], argv[3], size);
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s SCHEMA INSTANCE | generate[-records|-deep|-unique] SCHEMA INSTANCE "
                 "MB|COUNT\n",
                 argv[0]);
    return 2;
  }
  // The total time starts here, so it includes reading and parsing both files and building the
  // schema.
  const auto start = std::chrono::steady_clock::now();
  // Opened only to learn the instance's size for the speed figure, in units of 1e6 bytes.
  std::ifstream probe(argv[2], std::ios::binary | std::ios::ate);
  const double megabytes = static_cast<double>(probe.tellg()) / 1e6;

  bool wellFormed = false;
  // The temporary text lives until the end of this statement, which covers the whole parse.
  // wellFormed is set again by the instance's parse, so the exit code at the end reflects the
  // instance and not the schema.
  auto schemaDoc = ParseJSONTextToTree(std::u16string_view(ReadUtf16(argv[1])), true, wellFormed);
  LJSONSchemaReferenceSets sets;
  auto schema =
      schemaDoc ? CreateSchemaFromJSONDocument(schemaDoc.get(), u"", true, sets) : nullptr;
  if (!schema) {
    std::fprintf(stderr, "the schema could not be read\n");
    return 1;
  }
  // Declared outside the block so that the tree outlives the text. The UTF-16 text, two bytes for
  // each ASCII character, is released at the end of the block and does not take up memory during
  // validation.
  std::unique_ptr<LJSONNodeDoc> instance;
  {
    const std::u16string text = ReadUtf16(argv[2]);
    instance = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  }
  // Divides the run: the total counts from start, while "validation alone" counts from here and
  // includes setting the root schema.
  const auto parsed = std::chrono::steady_clock::now();
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(schema.get(), kSchemaDraftUnknown, sets);
  LJSONSchemaSubSchemaResultList results;
  LValidationFixList fixes;
  validator.Validate(instance.get(), nullptr, results, false, fixes);
  const auto end = std::chrono::steady_clock::now();

  size_t errors = 0;
  for (const auto& result : results) {
    // Results marked valid are not counted as errors, so they do not affect the exit code.
    if (result.valid) continue;
    // The increment comes first in the condition, so all errors are counted while only the first
    // three can be printed, each with its first message.
    if (++errors <= 3 && !result.messages.empty())
      std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(result.instancePointer).c_str(),
                   Utf16ToUtf8(result.messages[0].second).c_str());
  }
  const double seconds = std::chrono::duration<double>(end - start).count();
  const double validating = std::chrono::duration<double>(end - parsed).count();
  std::printf(
      "tesloom: %.1f MB in %.2f s = %.1f MB/s (validation alone %.2f s), %zu errors, peak RSS "
      "%ld MB\n",
      megabytes, seconds, megabytes / seconds, validating, errors, PeakRssKilobytes() / 1024);
  // The conditional applies to the whole "and": 0 needs both a well-formed instance and no errors.
  return wellFormed && errors == 0 ? 0 : 1;
}
