/*
 * Checks schema generation from large JSON files and their validation against a schema, both of
 * which report through a progress object that can ask them to stop. The tests write data files
 * into a temporary folder, run the operation with a counting progress, and look at the schema text
 * or at the order and kind of the findings. The validation also runs on a worker thread, where its
 * results must match those of the run on the calling thread.
 */
#include "app/LargeDataRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "app/NewDocuments.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONValidation.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// Counts the calls and asks to stop from call `stopAt` on (0: never).
class CountingProgress : public LLargeDataProgress {
public:
  explicit CountingProgress(int stopAt = 0) : stopAt_(stopAt) {}
  // The count goes up before the test, so stopAt 1 stops at the first call, and later calls would
  // still answer true.
  bool OnProgress(const std::u16string& file, const std::u16string& text) override {
    ++calls;
    lastFile = file;
    lastText = text;
    return stopAt_ > 0 && calls >= stopAt_;
  }
  int calls = 0;
  std::u16string lastFile, lastText;

private:
  int stopAt_;
};

std::string WriteFile(const TempFolder& dir, const std::string& name, const std::string& text) {
  const std::string path = (dir.path() / name).string();
  // The unnamed stream is closed at the end of the statement, so the data is written out before
  // the path is used; binary mode keeps line breaks as they are.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// An array of `count` objects with the member `name` holding `value`.
std::string Records(int count, const std::string& name, const std::string& value) {
  // The value goes in as raw JSON, so a string must bring its own quotes. Names cycle through
  // three suffixes: 10 records of beta have beta0, beta1 and beta2, and each record has its own
  // value of n.
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",\n";
    text += "{\"" + name + std::to_string(i % 3) + "\": " + value +
            ", \"n\": " + std::to_string(i) + "}";
  }
  return text + "]";
}

TEST(LargeDataRules, OneSchemaComesFromAllFilesInBatches) {
  TempFolder dir;
  const std::string first = WriteFile(dir, "data.json", Records(3000, "alpha", "1"));
  const std::string second = WriteFile(dir, "more.json", Records(10, "beta", "\"x\""));
  CountingProgress progress;
  std::unique_ptr<LJSONSchemaNode> root =
      GenerateSchemaFromLargeFiles({Utf8ToUtf16(first), Utf8ToUtf16(second)}, progress);
  ASSERT_NE(root, nullptr);
  EXPECT_GT(progress.calls, 0) << "the big file is merged in batches, with progress";
  EXPECT_EQ(progress.lastFile, Utf8ToUtf16(first)) << "the small one never fills a batch";
  const std::string schema = Utf16ToUtf8(GeneratedSchemaText(*root, u" "));
  for (const char* name : {"alpha0", "alpha2", "beta1", "\"n\"", "draft-07"})
    EXPECT_NE(schema.find(name), std::string::npos) << name << "\n" << schema;
  EXPECT_EQ(LargeDataSchemaDocumentName(Utf8ToUtf16(first)), u"data-generated-schema.json");
}

TEST(LargeDataRules, AStoppedGenerationKeepsWhatWasMerged) {
  TempFolder dir;
  // The member names change after the first batches: a stop on the second
  // progress call keeps the first batch and drops the later ones.
  std::string text = Records(1200, "early", "1");
  // Takes off the closing bracket so that more records can follow in the same array.
  text.pop_back();
  for (int i = 0; i < 5000; ++i) text += ",{\"late" + std::to_string(i) + "\": 1}";
  text += "]";
  const std::string path = WriteFile(dir, "big.json", text);
  CountingProgress progress(2);
  std::unique_ptr<LJSONSchemaNode> root =
      GenerateSchemaFromLargeFiles({Utf8ToUtf16(path)}, progress);
  // A stop is no failure: the schema merged so far is still returned.
  ASSERT_NE(root, nullptr);
  const std::string schema = Utf16ToUtf8(GeneratedSchemaText(*root, u" "));
  EXPECT_NE(schema.find("early0"), std::string::npos);
  // The closing quote keeps late1000 and the like from matching.
  EXPECT_EQ(schema.find("late100\""), std::string::npos)
      << "the batches after the stop are dropped";
  EXPECT_EQ(progress.calls, 2) << "no progress after the stop";
}

LJSONValidationSetup SetupFor(const std::u16string& schemaText) {
  LJSONValidationSetup setup;
  bool wellFormed = false;
  // The tree is freed when this function returns; the schema and the sets it was built with leave
  // together in the setup.
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(schemaText, false, wellFormed);
  setup.schema = CreateSchemaFromJSONDocument(tree.get(), u"schema.json", false, setup.sets);
  return setup;
}

TEST(LargeDataRules, AValidationReportsAtMostFiveHundredResults) {
  TempFolder dir;
  std::string text = "[";
  for (int i = 0; i < 700; ++i) text += (i ? "," : "") + std::to_string(i);
  text += "]";
  const std::string path = WriteFile(dir, "numbers.json", text);
  // Each of the 700 numbers breaks the string rule, which is more than the limit lets through.
  LJSONValidationSetup setup = SetupFor(u"{\"items\": {\"type\": \"string\"}}");
  ASSERT_NE(setup.schema, nullptr);
  CountingProgress progress;
  std::unique_ptr<LValidateResults> results =
      ValidateLargeDataFile(Utf8ToUtf16(path), setup, progress);
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->done);
  EXPECT_FALSE(results->valid);
  EXPECT_EQ(results->path, Utf8ToUtf16(path));
  ASSERT_GE(results->findings.size(), 2u);
  // The duration comes first and the limit notice right after it, ahead of the errors themselves.
  EXPECT_EQ(results->findings[0]->description.rfind(u"Duration: ", 0), 0u);
  EXPECT_EQ(results->findings[1]->description,
            u"Number of results exceeds size limit. Reporting stopped after limit.");
  // Notices stand in the same list, so the errors are counted by kind.
  std::size_t errors = 0;
  for (const auto& finding : results->findings)
    if (finding->kind == kValidateResultError) ++errors;
  EXPECT_EQ(errors, kStreamingResultLimit);
}

TEST(LargeDataRules, ABrokenFileIsAParseErrorAndNotValid) {
  struct Case {
    const char* text;
    bool valid;
    bool parseError;
  };
  const Case cases[] = {
      {"[\"a\", \"b\"]", true, false},
      {"[\"a\", 2]", false, false},
      {"[\"a\",\n  \"b\" \"c\"]", false, true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string path = WriteFile(dir, "x.json", c.text);
    LJSONValidationSetup setup = SetupFor(u"{\"items\": {\"type\": \"string\"}}");
    CountingProgress progress;
    std::unique_ptr<LValidateResults> results =
        ValidateLargeDataFile(Utf8ToUtf16(path), setup, progress);
    ASSERT_NE(results, nullptr) << c.text;
    EXPECT_EQ(results->valid, c.valid) << c.text;
    // A parse error takes the front place. Data that merely breaks the schema, such as the number
    // 2 in the second row, still has the duration there.
    const LValidateResult& first = *results->findings.front();
    if (c.parseError) {
      EXPECT_EQ(first.kind, kValidateResultError) << c.text;
      EXPECT_EQ(first.description,
                u"A JSON parsing error occurred during validation. Please check for well-formed "
                u"errors.");
      EXPECT_EQ(first.line, 2) << c.text;
    } else {
      EXPECT_EQ(first.description.rfind(u"Duration: ", 0), 0u) << c.text;
    }
  }
}

// The validation on a worker: the calling thread hears of it while it runs
// and gets the results the validation on this thread gives; a stop asked
// for there ends it early with the stop notice, and the findings until then.
TEST(LargeDataRules, TheValidationOnAWorkerGivesTheSameResultsAndStops) {
  TempFolder dir;
  std::string text = "[";
  for (int i = 0; i < 30000; ++i) text += (i ? "," : "") + std::to_string(i);
  const std::string path = WriteFile(dir, "numbers.json", text + "]");
  // The duration differs from run to run and is left out; the rest is joined in order, so a
  // changed order of findings shows up as well.
  const auto lines = [](const LValidateResults& results) {
    std::string all;
    for (const auto& finding : results.findings)
      if (finding->description.rfind(u"Duration: ", 0) != 0)
        all += std::to_string(finding->kind) + " " + Utf16ToUtf8(finding->jsonpointerInstance) +
               " " + Utf16ToUtf8(finding->description) + "\n";
    return all;
  };
  LJSONValidationSetup setup = SetupFor(u"{\"items\": {\"type\": \"string\"}}");
  ASSERT_NE(setup.schema, nullptr);
  CountingProgress here;
  std::unique_ptr<LValidateResults> expected =
      ValidateLargeDataFile(Utf8ToUtf16(path), setup, here);
  ASSERT_NE(expected, nullptr);

  // Told on this thread, also while the worker makes no progress to tell.
  class ThreadProgress : public CountingProgress {
  public:
    using CountingProgress::CountingProgress;
    bool OnProgress(const std::u16string& file, const std::u16string& text) override {
      // Once set, the flag stays set, so a single call from another thread is enough to fail the
      // test.
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
      return CountingProgress::OnProgress(file, text);
    }
    // Taken when the object is made, so it must be made on the thread that starts the validation.
    std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
  };
  ThreadProgress worker;
  std::unique_ptr<LValidateResults> results =
      ValidateLargeDataFileOnWorker(Utf8ToUtf16(path), setup, worker);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(lines(*results), lines(*expected));
  EXPECT_EQ(results->valid, expected->valid);
  EXPECT_EQ(results->path, Utf8ToUtf16(path));
  EXPECT_GT(worker.calls, 0);
  EXPECT_FALSE(worker.elsewhere) << "progress was told on the worker";
  EXPECT_EQ(worker.lastFile, Utf8ToUtf16(path));

  ThreadProgress stopping(1);
  results = ValidateLargeDataFileOnWorker(Utf8ToUtf16(path), setup, stopping);
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(results->valid);
  ASSERT_FALSE(results->findings.empty());
  // After a stop the notice stands in front, where a finished run has its duration.
  EXPECT_EQ(results->findings.front()->description,
            u"Validation was terminated by user request.\nResults collected until termination "
            u"are shown.");
}

}  // namespace
