// The validation a document's worker runs over a text snapshot, and whether
// its results still belong to the document when they come back.
#include "editor/document/DocumentValidationRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"
#include "jsonschema/validator/ValidationFixPatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

std::string A(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

class ValidationRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                                R"({"type": "object", "required": ["id"],
  "properties": {"id": {"type": "integer"}, "items": {"type": "array",
    "items": {"type": "string"}}}})");
    run.loader = &loader;
    run.documentPath = Utf8ToUtf16((folder.path() / "order.json").string());
    run.schemaSource.kind = kSchemaSourcePath;
    run.schemaSource.location = u"order.schema.json";  // from the document's folder
    run.runNumber = 7;
  }

  testsupport::TempFolder folder{"docvalid"};
  LFileDocumentLoader loader;
  LDocumentValidationRun run;
};

TEST_F(ValidationRunTest, FindingCarriesLineColumnAndPointer) {
  run.text = u"{\n  \"id\": 1,\n  \"items\": [\"a\",\n            42]\n}\n";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  EXPECT_TRUE(run.results->wellFormed);
  EXPECT_EQ(run.results->runNumber, 7);
  EXPECT_EQ(A(run.results->path), A(run.documentPath));
  ASSERT_EQ(run.results->GetErrorCount(), 1);
  const LValidateResult* error = nullptr;
  for (const auto& finding : run.results->findings)
    if (finding->kind == kValidateResultError) error = finding.get();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(A(error->jsonpointerInstance), "#/items/1");
  EXPECT_EQ(error->line, 4u);
  EXPECT_EQ(error->column, 13u);
}

// Findings about instance nodes take their node's place from the tree the
// validator walked: the finding of the 700th wrong item has its line and the
// length of its token, far past the distinct pointers a look-up by text
// would cover.
TEST_F(ValidationRunTest, FindingsPastTheLookupLimitHaveTheirPlace) {
  std::u16string text = u"{\"id\": 1,\n \"items\": [\n";
  const int count = static_cast<int>(kMaxLocatedFindingPointers) + 200;
  for (int i = 0; i < count; ++i) text += (i ? u",\n  " : u"  ") + Utf8ToUtf16(std::to_string(i));
  text += u"]}";
  run.text = text;
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  std::vector<const LValidateResult*> errors;
  for (const auto& finding : run.results->findings)
    if (finding->kind == kValidateResultError) errors.push_back(finding.get());
  ASSERT_EQ(errors.size(), static_cast<size_t>(count));
  for (const int i : {0, 1, 499, 500, 501, count - 1}) {
    SCOPED_TRACE(i);
    const LValidateResult& error = *errors[static_cast<size_t>(i)];
    EXPECT_EQ(A(error.jsonpointerInstance), "#/items/" + std::to_string(i));
    EXPECT_EQ(error.line, static_cast<std::uint32_t>(i + 3));
    EXPECT_EQ(error.column, 3u);
    EXPECT_EQ(error.length, static_cast<std::int32_t>(std::to_string(i).size()));
  }
}

TEST_F(ValidationRunTest, ValidTextAndAFixForAMissingMember) {
  run.text = u"{\"id\": 3}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_TRUE(run.results->valid);
  EXPECT_EQ(BuildFixSuggestions(run)->GetCount(), 0u);

  run.text = u"{\"items\": []}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  const auto fixes = BuildFixSuggestions(run);
  ASSERT_GE(fixes->GetCount(), 1u);
  EXPECT_EQ(fixes->runNumber, 7);
  ASSERT_TRUE(fixes->findings[0]->IsFixPatch());
  EXPECT_EQ(static_cast<const LValidateResultPatch&>(*fixes->findings[0]).runNumber, 7);
}

TEST_F(ValidationRunTest, SyntaxErrorsComeFirstAndAreNeverValid) {
  run.text = u"{\"id\": 1,\n \"items\": [\"a\" \"b\"]}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->wellFormed);
  EXPECT_FALSE(run.results->valid);
  ASSERT_GE(run.results->GetCount(), 1u);
  EXPECT_EQ(A(run.results->findings[0]->description).rfind("Unexpected character(s): ", 0), 0u);
  EXPECT_EQ(run.results->findings[0]->line, 2u);
}

TEST_F(ValidationRunTest, NoSchemaNoLoaderOrCancelledGiveNoResults) {
  // A schema that cannot be had is reported, with the instance's syntax findings.
  run.text = u"{,}";
  run.schemaSource.location = u"missing.schema.json";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  EXPECT_FALSE(run.results->wellFormed);
  ASSERT_GE(run.results->GetCount(), 2u);
  EXPECT_EQ(A(run.results->findings.back()->description).rfind("The schema ", 0), 0u);
  EXPECT_NE(A(run.results->findings.back()->description)
                .find("missing.schema.json could not be loaded: "),
            std::string::npos);
  run.text = u"{}";

  run.schemaSource.location = u"order.schema.json";
  run.loader = nullptr;
  RunDocumentJSONValidation(run);
  EXPECT_FALSE(run.results);

  run.loader = &loader;
  std::atomic<bool> cancel{true};
  RunDocumentJSONValidation(run, {}, &cancel);
  EXPECT_FALSE(run.results);
}

// Every finding of a run as one line: kind, place, pointers and text.
std::string FindingLines(const LValidateResults& results) {
  std::string lines;
  for (const auto& f : results.findings)
    lines += std::to_string(f->kind) + " " + std::to_string(f->line) + ":" +
             std::to_string(f->column) + " " + A(f->jsonpointerInstance) + " " +
             A(f->jsonpointerSchema) + " " + A(f->description) + "\n";
  return lines;
}

// A schema document is checked as Quorri checks a schema: against the
// meta-schema its "$schema" names, draft-07 when it names none, with the
// same findings at the same places; one whose "$schema" names no draft is
// validated against the document's source.
TEST_F(ValidationRunTest, ASchemaDocumentGetsTheMetaSchemaCheck) {
  SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir()));
  const struct {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"{\n  \"type\": \"strin\",\n  \"minLength\": -1\n}", false},
      {u"{\"$schema\": \"http://json-schema.org/draft-04/schema#\",\n \"minItems\": 1.5}", false},
      {u"{\"$schema\": \"https://json-schema.org/draft/2020-12/schema\",\n"
       u" \"$defs\": {\"a\": {\"maxProperties\": \"2\"}}}",
       false},
      {u"{\"type\": [\"string\", \"null\"], \"minLength\": 0}", true},
  };
  run.schemaDocument = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(A(c.text));
    run.text = c.text;
    RunDocumentJSONValidation(run);
    ASSERT_TRUE(run.results);
    std::u16string error;
    const auto quorri = CheckSchemaAgainstMetaSchema(c.text, run.documentPath, error);
    ASSERT_TRUE(quorri) << A(error);
    EXPECT_EQ(run.results->valid, c.valid);
    EXPECT_EQ(quorri->valid, c.valid);
    EXPECT_EQ(FindingLines(*run.results), FindingLines(*quorri));
  }
  // "$schema" naming a meta-schema of its own: the source's schema decides.
  run.text = u"{\"$schema\": \"http://example.com/meta\", \"id\": \"x\"}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  EXPECT_NE(FindingLines(*run.results).find("#/id"), std::string::npos)
      << FindingLines(*run.results);
  SetSchemasFolder(u"");
}

// A document validated against a schema its meta-schema rejects is not
// valid: the rejections come first, each naming its place in the schema.
TEST_F(ValidationRunTest, WhatTheMetaSchemaRejectsInTheSchemaComesFirst) {
  SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir()));
  testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                              R"({"properties": {"id": {"minLength": -1}}})");
  run.text = u"{\"id\": \"a\"}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  ASSERT_GE(run.results->GetCount(), 1u);
  EXPECT_EQ(run.results->findings[0]->kind, kValidateResultError);
  EXPECT_EQ(A(run.results->findings[0]->jsonpointerSchema), "#/properties/id/minLength");
  EXPECT_EQ(A(run.results->findings[0]->description)
                .rfind("Schema error at #/properties/id/minLength: ", 0),
            0u)
      << FindingLines(*run.results);
  SetSchemasFolder(u"");
}

// Answers from the texts of open documents first, then from files, as the
// window's loader does.
class OpenDocumentsLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override {
    const auto open = texts.find(std::u16string(location));
    if (open != texts.end()) {
      text = open->second;
      return true;
    }
    return !openDocumentsOnly &&
           files.LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB);
  }
  std::map<std::u16string, std::u16string> texts;
  LFileDocumentLoader files;
};

// The history of a run: each instance pointer with the schema place shown
// for it.
std::string EvaluationLines(const LDocumentValidationRun& run) {
  std::string lines;
  for (const auto& [pointer, record] : run.evaluationMap)
    lines +=
        A(pointer) + " " + A(record.context.schemaPath) + A(record.context.schemaPointer) + "\n";
  return lines;
}

// Runs that share the document's compiled schemas find what runs that build
// their schema find, in every order of the options that change the walk;
// a schema document's meta-schema comes from the cache too.
TEST_F(ValidationRunTest, RunsWithCompiledSchemasFindWhatFreshRunsFind) {
  SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir()));
  const std::u16string texts[] = {
      u"{\"id\": 1, \"items\": [\"a\", 2, {}]}",
      u"{\"items\": \"x\", \"more\": 1}",
      u"{\"id\": \"7\",\n \"items\": [\"a\" \"b\"]}",
      u"{\"id\": 3}",
  };
  struct Options {
    bool evaluation, unevaluated, fixes, schemaDocument;
  };
  const Options options[] = {{false, false, false, false}, {true, false, true, false},
                             {false, true, false, false},  {false, false, true, false},
                             {true, true, true, false},    {false, false, false, true},
                             {true, false, false, true},   {false, false, false, false}};
  LDocumentValidationRun cached;
  cached.schemaSource = run.schemaSource;
  cached.documentPath = run.documentPath;
  cached.loader = &loader;
  cached.schemaCache = std::make_shared<LJSONSharedSchemaCache>();
  for (const Options& o : options)
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(A(text) + " " + std::to_string(o.evaluation) + std::to_string(o.unevaluated) +
                   std::to_string(o.fixes) + std::to_string(o.schemaDocument));
      for (LDocumentValidationRun* each : {&run, &cached}) {
        each->text = text;
        each->evaluation = o.evaluation;
        each->unevaluatedProperties = o.unevaluated;
        each->generateFixes = o.fixes;
        each->schemaDocument = o.schemaDocument;
        each->fixes = LValidationFixList();
        RunDocumentJSONValidation(*each);
        ASSERT_TRUE(each->results);
      }
      EXPECT_EQ(FindingLines(*cached.results), FindingLines(*run.results));
      EXPECT_EQ(cached.results->valid, run.results->valid);
      EXPECT_EQ(cached.fixes.fixes.size(), run.fixes.fixes.size());
      EXPECT_EQ(EvaluationLines(cached), EvaluationLines(run));
    }
  SetSchemasFolder(u"");
}

// A compiled schema serves the document's checks until a text it was made
// from reads differently: an unsaved edit of the schema or of a schema it
// refers to shows at the next check; one lent to a check is not lent twice.
TEST_F(ValidationRunTest, CompiledSchemaFollowsEditsOfItsTexts) {
  const std::u16string schemaPath = Utf8ToUtf16((folder.path() / "order.schema.json").string());
  const std::u16string partsPath = Utf8ToUtf16((folder.path() / "parts.json").string());
  testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                              R"({"properties": {"id": {"$ref": "parts.json#/id"}}})");
  testsupport::WriteWholeFile(folder.path() / "parts.json", R"({"id": {"type": "integer"}})");
  OpenDocumentsLoader open;
  auto cache = std::make_shared<LJSONSharedSchemaCache>();
  run.loader = &open;
  run.schemaCache = cache;
  auto check = [&](const char16_t* text) {
    run.text = text;
    RunDocumentJSONValidation(run);
    return run.results && run.results->valid;
  };
  EXPECT_TRUE(check(u"{\"id\": 1}"));
  EXPECT_FALSE(check(u"{\"id\": \"1\"}"));

  // The referenced schema edited in its open document, not on disk.
  open.texts[partsPath] = u"{\"id\": {\"type\": \"string\"}}";
  EXPECT_FALSE(check(u"{\"id\": 1}"));
  EXPECT_TRUE(check(u"{\"id\": \"1\"}"));

  // The schema itself edited, then saved as it was edited.
  open.texts[schemaPath] =
      u"{\"properties\": {\"id\": {\"$ref\": \"parts.json#/id\"}}, "
      u"\"required\": [\"name\"]}";
  EXPECT_FALSE(check(u"{\"id\": \"1\"}"));
  EXPECT_TRUE(check(u"{\"id\": \"1\", \"name\": 2}"));
  testsupport::WriteWholeFile(folder.path() / "order.schema.json", A(open.texts[schemaPath]));
  testsupport::WriteWholeFile(folder.path() / "parts.json", A(open.texts[partsPath]));
  open.texts.clear();
  EXPECT_TRUE(check(u"{\"id\": \"1\", \"name\": 2}"));
  EXPECT_FALSE(check(u"{\"id\": 1, \"name\": 2}"));

  std::u16string error;
  auto first = cache->Take(schemaPath, &open, error);
  ASSERT_TRUE(first) << A(error);
  auto second = cache->Take(schemaPath, &open, error);
  EXPECT_NE(second, first) << "lent to one check at a time";
  std::weak_ptr<LJSONCompiledSchema> given = second;
  second.reset();
  first.reset();
  second = cache->Take(schemaPath, &open, error);
  EXPECT_EQ(second, given.lock()) << "given back, lent again";
  second.reset();
}

TEST_F(ValidationRunTest, ProgressIsToldEveryThousandSteps) {
  std::u16string text = u"{\"id\": 1, \"items\": [";
  for (int i = 0; i < 2500; ++i) text += i ? u",\"x\"" : u"\"x\"";
  run.text = text + u"]}";
  std::vector<std::uint64_t> told;
  RunDocumentJSONValidation(run, [&](std::uint64_t steps) { told.push_back(steps); });
  ASSERT_TRUE(run.results);
  EXPECT_TRUE(run.results->valid);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told[0], 1000u);
  EXPECT_EQ(told[1], 2000u);
  EXPECT_GE(run.steps.load(), 2500u);
}

// Every entry of a recorded evaluation map as one line per place, in
// pointer order.
std::string EntryLines(const LSchemaEvaluationMap& map, const std::vector<std::u16string>& at) {
  std::string lines;
  for (const std::u16string& pointer : at)
    map.ForEachOf(pointer, [&](const LSchemaEvaluationEntry& entry) {
      std::string names;
      for (const LElementsInfoData& row : entry.propertyRows) names += A(row.name) + ",";
      lines += A(pointer) + " " + A(entry.schemaPath) + A(entry.schemaPointer) + " [" + names +
               "] " + std::to_string(entry.valueTexts.size()) + " " +
               std::to_string(entry.informationText.size()) + "\n";
    });
  return lines;
}

// The background run notes what the schema says at each location without
// the history: the entries are those the history gives, and the findings
// and fixes those of a run that notes nothing (the interactive check), with
// the document's compiled schemas or without.
TEST_F(ValidationRunTest, RecordedEvaluationsMatchTheHistoryAndLeaveTheFindings) {
  testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                              R"({"type": "object", "required": ["id"],
  "definitions": {"part": {"type": "object", "properties": {"n": {"enum": ["a", "b"]}}}},
  "properties": {"id": {"type": "integer"}, "items": {"type": "array",
    "items": {"oneOf": [{"type": "string"}, {"$ref": "#/definitions/part"}]}},
    "a/b": {"type": "integer"}, "a": {"properties": {"b": {"type": "string"}}},
    "more": {"allOf": [{"properties": {"k": {"type": "string"}}},
                       {"properties": {"k": {"maxLength": 3}}}]}}})");
  const std::u16string texts[] = {
      u"{\"id\": 1, \"items\": [\"a\", {\"n\": \"a\"}, {\"n\": \"c\"}, 4]}",
      u"{\"items\": \"x\", \"more\": 1}",
      u"{\"id\": \"7\",\n \"items\": [\"a\" \"b\"]}",
      // Names that hold "/", a location walked twice (both branches of the
      // "allOf"), items 1, 10 and 11.
      u"{\"id\": 1, \"a/b\": 2, \"a\": {\"b\": \"x\"}, \"more\": {\"k\": \"long\"}, \"items\": "
      u"[\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\", \"k\", {\"n\": "
      u"\"b\"}]}",
  };
  const std::vector<std::u16string> pointers = {
      u"",         u"/id",      u"/items",    u"/items/0",  u"/items/1",    u"/items/1/n",
      u"/items/2", u"/items/3", u"/items/10", u"/items/11", u"/items/11/n", u"/a",
      u"/a/b",     u"/more",    u"/more/k"};
  for (const bool compiled : {false, true}) {
    run.schemaCache = compiled ? std::make_shared<LJSONSharedSchemaCache>() : nullptr;
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(A(text) + (compiled ? " compiled" : ""));
      run.text = text;
      run.fixes = LValidationFixList();
      run.evaluation = true;
      run.recordEvaluations = false;
      RunDocumentJSONValidation(run);
      ASSERT_TRUE(run.results);
      LSchemaEvaluationMap history;
      TakeSchemaEvaluationMap(run.evaluationMap, history);

      run.evaluation = false;
      run.fixes = LValidationFixList();
      RunDocumentJSONValidation(run);
      ASSERT_TRUE(run.results);
      const std::string plain = FindingLines(*run.results);
      const std::size_t plainFixes = run.fixes.fixes.size();
      EXPECT_TRUE(run.evaluations.empty());

      run.recordEvaluations = true;
      run.fixes = LValidationFixList();
      RunDocumentJSONValidation(run);
      ASSERT_TRUE(run.results);
      EXPECT_EQ(FindingLines(*run.results), plain);
      EXPECT_EQ(run.fixes.fixes.size(), plainFixes);
      EXPECT_EQ(run.evaluations.size(), history.size());
      EXPECT_EQ(EntryLines(run.evaluations, pointers), EntryLines(history, pointers));
      EXPECT_NE(EntryLines(run.evaluations, pointers), "");
    }
  }
}

// A cancel in the middle of the walk stops it there and leaves nothing: no
// results to apply and no evaluation map.
TEST_F(ValidationRunTest, CancelInTheMiddleStopsTheWalkAndLeavesNoResults) {
  std::u16string text = u"{\"id\": 1, \"items\": [";
  for (int i = 0; i < 20000; ++i) text += i ? u",\"x\"" : u"\"x\"";
  run.text = text + u"]}";
  run.recordEvaluations = true;
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  const std::uint64_t whole = run.steps.exchange(0);
  ASSERT_FALSE(run.evaluations.empty());

  std::atomic<bool> cancel{false};
  RunDocumentJSONValidation(
      run, [&](std::uint64_t) { cancel.store(true); }, &cancel);
  EXPECT_FALSE(run.results);
  EXPECT_TRUE(run.evaluations.empty());
  EXPECT_LT(run.steps.load(), whole / 2) << "the walk went on after the cancel";
}

TEST(ValidationStaleness, BackgroundResultsOfOlderContentAreDropped) {
  EXPECT_TRUE(IsValidationResultCurrent(5, 5, false));
  EXPECT_FALSE(IsValidationResultCurrent(5, 6, false));
  EXPECT_TRUE(IsValidationResultCurrent(5, 6, true));
}

TEST(LocateFindings, PointersBecomePositionsOnce) {
  LValidateResults results;
  auto add = [&](std::u16string pointer, std::u16string schemaPointer, std::uint32_t line) {
    auto finding = std::make_unique<LValidateResult>();
    finding->jsonpointerInstance = std::move(pointer);
    finding->jsonpointerSchema = std::move(schemaPointer);
    finding->line = line;
    results.Add(std::move(finding));
  };
  add(u"/a/b", u"/properties/a", 0);
  add(u"", u"/required", 0);          // the root
  add(u"/nowhere", u"/x", 0);         // not in the text
  add(u"", u"", 0);                   // a note of the run: no place
  add(u"/a/b", u"/properties/a", 9);  // has a line already
  std::map<std::uint32_t, std::int32_t> lengths;
  LocateFindingsInText(results, u"{\n \"a\": {\"b\": true}}", &lengths);
  EXPECT_EQ(results.findings[0]->line, 2u);
  EXPECT_EQ(results.findings[0]->column, 8u);  // the member name "b"
  EXPECT_EQ(lengths[0], 3);
  EXPECT_EQ(results.findings[1]->line, 1u);
  EXPECT_EQ(results.findings[2]->line, 0u);
  EXPECT_EQ(results.findings[3]->line, 0u);
  EXPECT_EQ(results.findings[4]->line, 9u);
}

}  // namespace
