// The JSON validator front end: loading instance and schema, relative schema
// paths, its error texts and the validity of what it ran.
#include "jsonschema/validator/JSONValidatorBuiltIn.h"

#include <gtest/gtest.h>

#include "ValidatorTestSupport.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TestPaths.h"

using namespace validator_test;

namespace {

struct FrontEnd {
  TempFolder folder;
  LJSONValidatorBuiltIn validator;

  std::unique_ptr<LValidateResults> Run(const std::string& instancePath,
                                        const std::string& schemaPath,
                                        const std::u16string* text = nullptr) {
    LValidateRequest request;
    request.path = U(instancePath);
    request.externalSchema = U(schemaPath);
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
  const std::string schema = f.folder.Write("s.json", "{}");
  const std::string instance = f.folder.Write("i.json", "[1, 2");
  auto results = f.Run(instance, schema);
  EXPECT_TRUE(results->done);
  EXPECT_FALSE(results->valid);
  EXPECT_FALSE(results->wellFormed);
  ASSERT_GE(results->GetCount(), 1u);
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
  const std::string bad = f.folder.Write("bad.json", R"({"type": 12})");
  EXPECT_TRUE(f.Run(good, schema)->valid);
  EXPECT_FALSE(f.Run(bad, schema)->valid);
  // The schema given to the run may be a meta-schema, by its URI.
  EXPECT_TRUE(f.Run(good, "http://json-schema.org/draft-07/schema#")->valid);
  EXPECT_FALSE(f.Run(bad, "https://json-schema.org/draft-07/schema")->valid);
  SetSchemasFolder(u"");
}

}  // namespace
