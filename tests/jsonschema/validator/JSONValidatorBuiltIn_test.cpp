// The JSON validator front end: loading instance and schema, relative schema
// paths, its error texts and the validity of what it ran.
#include "jsonschema/validator/JSONValidatorBuiltIn.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ValidatorTestSupport.h"
#include "foundation/DocumentText.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TestPaths.h"

using namespace validator_test;

namespace {

// Drives the whole validator front end with real files in a temporary folder and checks what the
// results say about the run. Run turns two paths and an optional text into a request, and
// Descriptions reduces the results to their messages. The first tests cover where instance and
// schema come from and which failures stop a run before it is done. The later ones build files
// larger than one read block and compare, through Shown, a run on the file with a run on its
// loaded text.
struct FrontEnd {
  TempFolder folder;
  LJSONValidatorBuiltIn validator;

  std::unique_ptr<LValidateResults> Run(const std::string& instancePath,
                                        const std::string& schemaPath,
                                        const std::u16string* text = nullptr) {
    LValidateRequest request;
    request.path = U(instancePath);
    request.externalSchema = U(schemaPath);
    // Null makes the validator read the instance from its path. Otherwise the request borrows the
    // caller's string, which must outlive the call.
    request.text = text;
    return validator.Validate(request);
  }
  static std::vector<std::string> Descriptions(const LValidateResults& results) {
    std::vector<std::string> out;
    for (const auto& f : results.findings) out.push_back(A(f->description));
    return out;
  }
};

TEST(JSONValidatorBuiltIn, RelativeSchemaPathResolvesAgainstTheInstanceFolder) {
  FrontEnd f;
  f.folder.Write("schemas/a.json", R"({"required": ["x"]})");
  const std::string instance = f.folder.Write("data/../x.json", R"({"y": 1})");
  // The instance path is absolute and the schema path relative, so the schema is found only if the
  // instance's folder serves as the base.
  auto results = f.Run((f.folder / "x.json").string(), "schemas/a.json");
  EXPECT_TRUE(results->done);
  EXPECT_FALSE(results->valid);
  EXPECT_EQ(FrontEnd::Descriptions(*results),
            std::vector<std::string>{"Did not find the following required properties: [x]"});
  EXPECT_EQ(A(results->schemaPath), (f.folder / "schemas/a.json").string());
  (void)instance;
}

TEST(JSONValidatorBuiltIn, ValidInstance) {
  FrontEnd f;
  const std::string schema = f.folder.Write("s.json", R"({"type": "array"})");
  const std::string instance = f.folder.Write("i.json", "[1, 2]");
  auto results = f.Run(instance, schema);
  EXPECT_TRUE(results->done);
  EXPECT_TRUE(results->valid);
  EXPECT_TRUE(results->externalSchema);
}

TEST(JSONValidatorBuiltIn, TextOfTheRequestIsUsedWithoutReadingTheFile) {
  FrontEnd f;
  const std::string schema = f.folder.Write("s.json", R"({"type": "string"})");
  const std::u16string text = u"\"in memory\"";
  auto results = f.Run((f.folder / "does-not-exist.json").string(), schema, &text);
  EXPECT_TRUE(results->valid);
}

TEST(JSONValidatorBuiltIn, RelativeSchemaWithoutFolderIsReported) {
  FrontEnd f;
  const std::u16string text = u"1";
  // The instance name has no folder part, so there is no base for the schema path. The text is
  // supplied, which rules out the missing instance as the cause.
  auto results = f.Run("nofolder.json", "no-such-schema-file.json", &text);
  auto lines = FrontEnd::Descriptions(*results);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Unable to resolve relative schema path. No base path is provided.");
  EXPECT_FALSE(results->done);
  EXPECT_FALSE(results->valid);
}

TEST(JSONValidatorBuiltIn, FailuresBeforeTheRunLeaveItNotDoneAndNotValid) {
  FrontEnd f;
  const std::string good = f.folder.Write("good.json", "{}");
  const std::string broken = f.folder.Write("broken.json", "{\"type\": ");
  const std::string empty = f.folder.Write("empty.json", "");
  const std::string instance = f.folder.Write("i.json", "1");

  auto missingInstance = f.Run((f.folder / "none.json").string(), good);
  EXPECT_EQ(missingInstance->GetCount(), 1u);
  auto noSchemaPath = f.Run(instance, "");
  EXPECT_EQ(noSchemaPath->GetCount(), 1u);
  auto brokenSchema = f.Run(instance, broken);
  EXPECT_EQ(A(brokenSchema->general), "Error on parsing JSON schema.");
  auto emptySchema = f.Run(instance, empty);
  for (auto* results :
       {missingInstance.get(), noSchemaPath.get(), brokenSchema.get(), emptySchema.get()}) {
    EXPECT_FALSE(results->done);
    EXPECT_FALSE(results->valid);
  }
}

TEST(JSONValidatorBuiltIn, InstanceThatIsNotWellFormedIsNeverValid) {
  FrontEnd f;
  // An empty schema accepts every value, so the run can become invalid only through the syntax
  // error. It still counts as done, unlike the failures of the test before.
  const std::string schema = f.folder.Write("s.json", "{}");
  const std::string instance = f.folder.Write("i.json", "[1, 2");
  auto results = f.Run(instance, schema);
  EXPECT_TRUE(results->done);
  EXPECT_FALSE(results->valid);
  EXPECT_FALSE(results->wellFormed);
  ASSERT_GE(results->GetCount(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(A(results->findings[0]->description).rfind("Unexpected character(s): ", 0), 0u);
}

TEST(JSONValidatorBuiltIn, MetaSchemasComeFromTheSchemasFolder) {
  FrontEnd f;
  SetSchemasFolder(U(testsupport::SchemasDir()));
  // A schema validated against the draft-07 meta-schema, which is never
  // downloaded.
  const std::string schema =
      f.folder.Write("s.json", R"({"$ref": "http://json-schema.org/draft-07/schema#"})");
  const std::string good = f.folder.Write("good.json", R"({"type": "string"})");
  // In draft-07 "type" must be a string or an array of strings, so 12 breaks the meta-schema.
  const std::string bad = f.folder.Write("bad.json", R"({"type": 12})");
  EXPECT_TRUE(f.Run(good, schema)->valid);
  EXPECT_FALSE(f.Run(bad, schema)->valid);
  // The schema given to the run may be a meta-schema, by its URI.
  EXPECT_TRUE(f.Run(good, "http://json-schema.org/draft-07/schema#")->valid);
  // The URI is also recognised with https and without the closing "#".
  EXPECT_FALSE(f.Run(bad, "https://json-schema.org/draft-07/schema")->valid);
  // The folder is set by a free function and outlives this test's validator, so it is set back
  // here. The checks above are EXPECT, which carry on after a failure, so this line is still
  // reached.
  SetSchemasFolder(u"");
}

// Everything a run's results tell, one finding a line.
std::string Shown(const LValidateResults& results) {
  // One string holds the flags, the general text and every finding, so a single comparison covers
  // them all. The flags print as 0 or 1.
  std::ostringstream out;
  out << "done " << results.done << " valid " << results.valid << " well-formed "
      << results.wellFormed << " general " << A(results.general) << "\n";
  for (const auto& f : results.findings)
    out << f->kind << " " << f->line << ":" << f->column << "+" << f->length << " "
        << A(f->jsonpointerInstance) << " " << A(f->jsonpointerSchema) << " " << A(f->description)
        << "\n";
  return out.str();
}

// Records of about 1.3 MB, so that blocks of 1 MB end inside them, with
// two-, three- and four-byte characters everywhere (a block may end inside
// any of them) and a finding every seventh record, after them on its line.
std::string Records(size_t count) {
  std::string text = "[\n";
  for (size_t i = 0; i < count; ++i) {
    // The fixed part of the name is 9 code points long. With i % 5 letters added it reaches 13,
    // above the schema's maxLength of 12, only when i % 5 is 4.
    text += "  {\"n\": \"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    text += std::string(i % 5, 'x');
    text += "\", \"k\": " + std::to_string(i % 7 == 0 ? -1 : static_cast<int>(i)) + "}";
    text += i + 1 < count ? ",\n" : "\n";
  }
  return text + "]\n";
}

TEST(JSONValidatorBuiltIn, AFileReadInBlocksGetsWhatItsLoadedTextGets) {
  FrontEnd f;
  f.validator.forReaders = true;
  const std::string schema = f.folder.Write(
      "s.json", R"({"items": {"properties": {"n": {"maxLength": 12}, "k": {"minimum": 0}}}})");
  const std::string records = Records(30000);
  // The records must stay first, because the checks after the loop use the first case's results.
  // The tab case adds a second value after the closing bracket. The not well-formed case cuts the
  // last three characters, a line break, the bracket and a line break, and puts two stray braces
  // in their place.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"records", records},
      {"records with a UTF-8 mark", "\xEF\xBB\xBF" + records},
      {"records in UTF-16", std::string("\xFF\xFE", 2) +
                                [&] {
                                  std::string wide;
                                  // Each character is ASCII, so appending a zero byte gives its
                                  // UTF-16 little-endian form, matching the FF FE mark in front.
                                  for (const char c :
                                       std::string(R"([{"n": "a long name here"}, 1])")) {
                                    wide += c;
                                    wide += '\0';
                                  }
                                  return wide;
                                }()},
      {"a raw tab in a string past the first block", records + std::string(" \"a\tb\"")},
      {"not well-formed past the first block", records.substr(0, records.size() - 3) + "}}"},
      {"empty", ""},
      {"a bare value", "\"\xF0\x9F\x98\x80\""},
  };
  std::unique_ptr<LValidateResults> results;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string instance = f.folder.Write("i.json", c.bytes);
    std::u16string text, error;
    ASSERT_TRUE(LoadDocumentText(U(instance), 0, text, error));
    // The same file is judged twice, first from the text the loader made of it and then by the
    // validator's own reading. Both must show the same, errors included.
    const std::string loaded = Shown(*f.Run(instance, schema, &text));
    auto read = f.Run(instance, schema);
    EXPECT_EQ(Shown(*read), loaded);
    // True only in the first round, so the records' results are kept; they are moved after their
    // last use in the loop.
    if (!results) results = std::move(read);
  }
  // The records' findings all came: "n" too long in every fifth record, "k"
  // below 0 in every seventh, each at its member's name, a surrogate pair
  // counting as one column.
  ASSERT_EQ(results->findings.size(), 30000u / 5 + 30000u / 7 + 1);
  // The last three findings are n of record 29994, k of 29995 (7 * 4285) and n of 29999, so the
  // last but one is a k. Record i stands on line i + 2, which gives 29997. The name has no added
  // letters there, and its emoji takes one column, which puts the quote of "k" at 22.
  const LValidateResult& last = *results->findings[results->findings.size() - 2];
  EXPECT_EQ(A(last.jsonpointerInstance), "#/29995/k");
  EXPECT_EQ(last.line, 29997u);
  EXPECT_EQ(last.column, 22u);
}

TEST(JSONValidatorBuiltIn, AFileNotValidInUtf8IsReportedAsTheLoaderReportsIt) {
  FrontEnd f;
  const std::string schema = f.folder.Write("s.json", R"({"items": {"maxLength": 3}})");
  const std::string records = Records(30000);
  for (const size_t at : {size_t{10}, records.size() / 2, records.size() - 2}) {
    SCOPED_TRACE(at);
    std::string bytes = records;
    // C3 opens a two-byte sequence and "(" can't continue it. The three places are near the start,
    // in the middle and just before the closing bracket, past the first block.
    bytes.insert(at, "\xC3(");
    const std::string instance = f.folder.Write("i.json", bytes);
    std::u16string text, error;
    ASSERT_FALSE(LoadDocumentText(U(instance), 0, text, error));
    const auto results = f.Run(instance, schema);
    // The full text is compared, so the loader's message must be the sole finding, even where many
    // good records come before the bad bytes.
    EXPECT_EQ(Shown(*results), "done 0 valid 0 well-formed 0 general " + A(error) + "\n" +
                                   std::to_string(kValidateResultMessage) + " 0:0+0   " + A(error) +
                                   "\n");
    // The loader's reason comes first, also when the schema cannot be had.
    EXPECT_EQ(A(f.Run(instance, (f.folder / "missing.json").string())->general), A(error));
  }
  // A sequence cut by the file's end.
  const std::string cut = f.folder.Write("cut.json", "[\"\xE6\x97");
  std::u16string text, error;
  ASSERT_FALSE(LoadDocumentText(U(cut), 0, text, error));
  // E6 announces three bytes, but the file ends after the second.
  EXPECT_EQ(A(f.Run(cut, schema)->general), A(error));
}

}  // namespace
