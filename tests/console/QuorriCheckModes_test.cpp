// End-to-end tests of Quorri's checking modes: -jsl and -jsdoc.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "json/JSONParser.h"
#include "foundation/StringConvert.h"

namespace {

constexpr int Shell(int code) { return code & 0xFF; }

// A schema with one definition that nothing refers to.
const std::string kSchemaWithUnused =
    "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",\"type\":\"object\","
    "\"properties\":{\"a\":{\"$ref\":\"#/definitions/used\"}},"
    "\"definitions\":{\"used\":{\"type\":\"string\"},\"spare\":{\"type\":\"number\"}}}";
const std::string kCleanSchema =
    "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",\"type\":\"string\"}";

}  // namespace

TEST(QuorriSchemaLint, ListsIssuesOrWritesThemAsXMLAndJSONLogs) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json", kSchemaWithUnused);

  const QuorriResult listed = RunQuorri({"-jsl", "schema.json"}, dir.path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("Definition never used in local schema."), std::string::npos)
      << listed.out;

  const QuorriResult xml = RunQuorri({"-jsl", "-ox", "lint.xml", "schema.json"}, dir.path());
  EXPECT_EQ(xml.status, 0);
  EXPECT_NE(xml.out.find("\nOutput written to: lint.xml"), std::string::npos) << xml.out;
  const std::string log = ReadWholeFile(dir / "lint.xml");
  EXPECT_NE(log.find("<log>"), std::string::npos) << log;
  EXPECT_NE(log.find("path=\"schema.json\""), std::string::npos) << log;
  EXPECT_NE(log.find("is_schema=\"true\""), std::string::npos) << log;
  EXPECT_NE(log.find("Definition never used in local schema."), std::string::npos) << log;
  EXPECT_NE(log.find("<jsonpointerInstance>/definitions/spare</jsonpointerInstance>"),
            std::string::npos)
      << log;

  const QuorriResult json = RunQuorri({"-jsl", "-oj", "lint.json", "schema.json"}, dir.path());
  EXPECT_EQ(json.status, 0);
  const std::string text = ReadWholeFile(dir / "lint.json");
  bool wellFormed = false;
  EXPECT_NE(ParseJSONTextToTree(Utf8ToUtf16(text), true, wellFormed), nullptr);
  EXPECT_TRUE(wellFormed) << text;
  EXPECT_NE(text.find("\"is_schema\": true"), std::string::npos) << text;
  EXPECT_NE(text.find("/definitions/spare"), std::string::npos) << text;
}

TEST(QuorriSchemaLint, CleanSchemaWritesNothingAndBadSchemasFailWithAReason) {
  TempFolder dir;
  WriteWholeFile(dir / "clean.json", kCleanSchema);
  WriteWholeFile(dir / "broken.json", "{\"type\": ");
  const QuorriResult clean = RunQuorri({"-jsl", "-ox", "lint.xml", "clean.json"}, dir.path());
  EXPECT_EQ(clean.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "lint.xml"));

  const std::string prefix = "The JSON Schema file can't be loaded. ";
  const std::vector<std::vector<std::string>> calls = {
      {"-jsl", "broken.json"},
      {"-jsl", "missing.json"},
      // argc 4: the output form needs a schema after the path, so the path is the schema.
      {"-jsl", "-ox", "missing-out.xml"},
  };
  for (const auto& args : calls) {
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.status, 101) << args.back();
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    EXPECT_GT(r.err.size(), prefix.size() + 1) << "the reason is named: " << r.err;
  }
  EXPECT_EQ(RunQuorri(calls[0], dir.path()).err, prefix + "The text is not well-formed JSON.\n");
}

TEST(QuorriSchemaDocumentation, WritesThePageAndRefusesBadArguments) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json",
                 "{\"title\":\"Orders </script>\",\"type\":\"object\","
                 "\"properties\":{\"id\":{\"type\":\"integer\"}}}");
  WriteWholeFile(dir / "true.json", "true");
  WriteWholeFile(dir / "array.json", "[1]");
  WriteWholeFile(dir / "broken.json", "{");
  WriteWholeFile(dir / "keep.html", "old page");

  const QuorriResult written = RunQuorri({"-jsdoc", "-o", "Doc.HTML", "schema.json"}, dir.path());
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find("Documentation written to: Doc.HTML"), std::string::npos);
  const std::string page = ReadWholeFile(dir / "Doc.HTML");
  EXPECT_NE(page.find("<html"), std::string::npos);
  EXPECT_EQ(page.find("Orders </script>"), std::string::npos) << "schema texts are escaped";
  EXPECT_EQ(RunQuorri({"-jsdoc", "-o", "t.htm", "true.json"}, dir.path()).status, 0);

  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"-jsdoc", "-o", "doc.html"}, 2,
       "The JSON Schema documentation command requires: -jsdoc -o <output.html> "
       "<json-schema-file>."},
      {{"-jsdoc", "-x", "doc.html", "schema.json"}, 2,
       "The -jsdoc command requires -o before the output path."},
      {{"-jsdoc", "-o", "doc.xml", "schema.json"}, 2,
       "The documentation output path must use the .html or .htm extension."},
      {{"-jsdoc", "-o", "a.html/doc", "schema.json"}, 2,
       "The documentation output path must use the .html or .htm extension."},
      {{"-jsdoc", "-o", "doc.html", "https://example.org/s.json"}, 2,
       "The -jsdoc command supports local JSON Schema files only; HTTP and HTTPS input is not "
       "supported."},
      {{"-jsdoc", "-o", "keep.html", "./keep.html"}, 2,
       "The JSON Schema input and documentation output must be different files."},
      {{"-jsdoc", "-o", "doc.html", "missing.json"}, 701,
       "Unable to access JSON Schema input: missing.json"},
      {{"-jsdoc", "-o", "keep.html", "array.json"}, 702,
       "Unable to parse the input as a JSON Schema: array.json"},
      {{"-jsdoc", "-o", "keep.html", "broken.json"}, 702,
       "Unable to parse the input as a JSON Schema: broken.json"},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.status, Shell(c.status)) << c.args[2] << " " << c.args.back();
    EXPECT_EQ(r.err.rfind(c.message + "\n", 0), 0u) << r.err;
  }
  EXPECT_EQ(ReadWholeFile(dir / "keep.html"), "old page");
  EXPECT_FALSE(std::filesystem::exists(dir / "doc.html"));
}
