// Many validations against one schema: the schema is made once and kept
// while its files stand, and what the walk keeps between instances never
// changes a verdict or a finding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValidatorTestSupport.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "tests/support/TestPaths.h"

using namespace validator_test;

namespace {

// Runs built-in validators over small files in a temporary folder and compares whole outcomes:
// whether the run was done, its verdict, and its findings in order. Each test keeps one validator
// across several calls, since a newly made one has nothing left over from earlier documents. Where
// a fresh validator runs beside the kept one, its outcome is the expected value, so those tests
// spell out no finding texts. The remaining checks state the expected flags directly.
struct Outcome {
  bool done = false;
  bool valid = false;
  std::vector<std::string> findings;
  bool operator==(const Outcome&) const = default;
};

Outcome Validate(LJSONValidatorBuiltIn& validator, const std::string& schema,
                 const std::string& instance) {
  LValidateRequest request;
  request.path = U(instance);
  request.externalSchema = U(schema);
  const auto results = validator.Validate(request);
  Outcome outcome{results->done, results->valid, {}};
  // The line is part of the text, so the same message at another line makes two outcomes unequal,
  // as does another order of findings.
  for (const auto& finding : results->findings)
    outcome.findings.push_back(A(finding->description) + " @" + std::to_string(finding->line));
  return outcome;
}

// GoogleTest finds this by argument lookup and prints both outcomes with it when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << (outcome.done ? "done" : "not done") << (outcome.valid ? ", valid" : ", invalid");
  for (const std::string& finding : outcome.findings) out << "\n  " << finding;
  return out;
}

TEST(SchemaCache, OneValidatorGivesEachDocumentTheVerdictAFreshOneGives) {
  TempFolder folder;
  // References, a cycle, a reference that leads nowhere under "anyOf",
  // patterns, formats and unevaluated members: what the kept plans, resolved
  // references and noted failures touch.
  const std::string schema = folder.Write("s.json", R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "$defs": {
      "node": {"type": "object", "properties": {"next": {"$ref": "#/$defs/node"},
                                                 "id": {"type": "integer", "minimum": 0}},
               "unevaluatedProperties": false},
      "name": {"type": "string", "pattern": "^[a-z]+$", "format": "email"}
    },
    "type": "object",
    "properties": {
      "chain": {"$ref": "#/$defs/node"},
      "names": {"type": "array", "items": {"$ref": "#/$defs/name"}},
      "either": {"anyOf": [{"type": "string"}, {"$ref": "#/$defs/missing"}]}
    },
    "patternProperties": {"^x-": {"type": "number"}}
  })");
  // The documents differ in how they end: 5 fails the string branch of "either" and leaves only
  // the dangling reference, while "text" satisfies the first branch. The sixth breaks off before
  // its braces close, and the last is an array where the root wants an object.
  const std::vector<std::string> instances = {
      R"({"chain": {"id": 1, "next": {"id": 2}}})",
      R"({"chain": {"id": -1, "next": {"id": "a", "extra": true}}})",
      R"({"names": ["ab", "a@b.org", "Zed"], "x-a": 1, "x-b": "no"})",
      R"({"either": 5})",
      R"({"either": "text", "chain": {"next": {"next": {"next": {}}}}})",
      R"({"chain": {"id": 1, "next": {"id": 2)",
      "[]",
  };
  LJSONValidatorBuiltIn kept;
  kept.forReaders = true;
  // Twice over, so that each document also meets what the others left.
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < instances.size(); ++i) {
      SCOPED_TRACE("document " + std::to_string(i) + ", round " + std::to_string(round));
      const std::string path = folder.Write("i" + std::to_string(i) + ".json", instances[i]);
      LJSONValidatorBuiltIn fresh;
      // Both validators need the same setting, or a difference could come from it and not from
      // what was kept.
      fresh.forReaders = true;
      EXPECT_EQ(Validate(kept, schema, path), Validate(fresh, schema, path));
    }
}

TEST(SchemaCache, AnEditedSchemaOrReferencedFileIsReadAgain) {
  struct Case {
    const char* name;
    const char* edited;  // the file written anew between the validations
    const char* text;
  } cases[] = {
      {"the schema", "s.json", R"({"$ref": "r.json", "required": ["b"]})"},
      {"a file its reference read", "r.json", R"({"required": ["a", "c"]})"},
      {"a referenced file that was missing", "missing.json", R"({"required": ["d"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and validator for each case keep one case's edit out of the next.
    TempFolder folder;
    const std::string schema = folder.Write(
        "s.json", R"({"$ref": "r.json", "properties": {"m": {"$ref": "missing.json"}}})");
    folder.Write("r.json", R"({"required": ["a"]})");
    const std::string instance = folder.Write("i.json", R"({"a": 1, "m": 2})");
    LJSONValidatorBuiltIn validator;
    const Outcome before = Validate(validator, schema, instance);
    EXPECT_EQ(Validate(validator, schema, instance), before) << "unchanged files, same verdict";
    folder.Write(c.edited, c.text);
    // For the instance {"a": 1, "m": 2}, the second case now lacks "c". In the third, "required"
    // says nothing about the number 2, so the change comes from the reference resolving at last.
    const Outcome after = Validate(validator, schema, instance);
    LJSONValidatorBuiltIn fresh;
    EXPECT_EQ(after, Validate(fresh, schema, instance));
    // Without this, an edit that changed no finding would let a stale schema pass the comparison
    // above.
    EXPECT_NE(after, before);
  }
}

TEST(SchemaCache, DocumentsNamingDifferentSchemasEachGetTheirs) {
  TempFolder folder;
  const std::string strings = folder.Write("strings.json", R"({"type": "string"})");
  const std::string numbers = folder.Write("numbers.json", R"({"type": "number"})");
  const std::string text = folder.Write("t.json", R"("x")");
  const std::string number = folder.Write("n.json", "1");
  LJSONValidatorBuiltIn validator;
  // Each call names another schema than the call before it, also across the rounds, and a schema
  // wrongly carried over would flip the verdict.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Validate(validator, strings, text).valid);
    EXPECT_TRUE(Validate(validator, numbers, number).valid);
    EXPECT_FALSE(Validate(validator, strings, number).valid);
    EXPECT_FALSE(Validate(validator, numbers, text).valid);
  }
}

TEST(SchemaCache, ASchemaThatCannotBeHadIsAskedForAgain) {
  TempFolder folder;
  const std::string instance = folder.Write("i.json", "1");
  // Only the path is built here; the file is not written until after the first validation.
  const std::string schema = (folder / "later.json").string();
  LJSONValidatorBuiltIn validator;
  EXPECT_FALSE(Validate(validator, schema, instance).done);
  folder.Write("later.json", R"({"type": "integer"})");
  // The same validator must now read the file, so an earlier failure may not be remembered as the
  // answer for this path.
  const Outcome outcome = Validate(validator, schema, instance);
  EXPECT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.valid);
}

}  // namespace
