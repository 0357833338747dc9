// The verdicts of the console program for inputs that once gave a wrong one:
// every row through `-v -s` (exit code and verdict line, findings with
// -verbose) and through `-jsv` (the log's verdict). No row needs the network:
// meta-schemas come from the build's Schemas folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/QuorriRun.h"
#include "tests/support/VerdictCases.h"

namespace {

using testsupport::VerdictCase;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class QuorriVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(QuorriVerdicts, ValidateAndStreamingGiveTheRightVerdict) {
  const VerdictCase& c = GetParam();
  TempFolder dir;
  WriteWholeFile(dir / "schema.json", c.schema);
  WriteWholeFile(dir / "doc.json", c.instance);

  const QuorriResult v = RunQuorri({"-v", "-verbose", "-s", "schema.json", "doc.json"}, dir.path());
  EXPECT_EQ(v.status, c.valid ? 0 : 255) << v.out << v.err;
  // A schema its meta-schema rejects validates no document: the findings
  // are the meta-schema's, not the row's.
  const bool schemaRefused = Contains(
      v.out,
      "doc.json; not validated: the schema schema.json is not valid against its meta-schema\n");
  if (c.valid)
    EXPECT_TRUE(Contains(v.out, "doc.json; valid\n")) << v.out;
  else
    EXPECT_TRUE(schemaRefused || Contains(v.out, "doc.json; invalid")) << v.out;
  if (c.finding && !schemaRefused) {
    EXPECT_TRUE(Contains(v.out, c.finding)) << v.out;
  }
  if (c.absent) {
    EXPECT_FALSE(Contains(v.out, c.absent)) << v.out;
  }

  const QuorriResult s =
      RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "doc.json"}, dir.path());
  EXPECT_EQ(s.status, 0) << s.err;
  const std::string log = ReadWholeFile(dir / "log.xml");
  EXPECT_TRUE(Contains(log, c.valid ? "valid=\"true\"" : "valid=\"false\"")) << log;
}

INSTANTIATE_TEST_SUITE_P(Rows, QuorriVerdicts, testing::ValuesIn(testsupport::kVerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A schema file that is JSON but no schema checks nothing: every mode that
// takes a schema refuses it with its "not loadable" code and says why.
TEST(QuorriVerdicts, JSONThatIsNoSchemaIsRefused) {
  TempFolder dir;
  WriteWholeFile(dir / "doc.json", "{\"a\": 1}");
  for (const char* text : {"[1]", "\"x\"", "1", "null"}) {
    WriteWholeFile(dir / "schema.json", text);
    const QuorriResult v = RunQuorri({"-v", "-s", "schema.json", "doc.json"}, dir.path());
    EXPECT_EQ(v.status, 255) << text << v.out;
    EXPECT_TRUE(Contains(v.out, "schema.json gives no JSON Schema\n")) << text << v.out;
    const QuorriResult s =
        RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "doc.json"}, dir.path());
    EXPECT_EQ(s.status, 101) << text << s.err;
    EXPECT_TRUE(Contains(s.err, "schema.json gives no JSON Schema")) << text << s.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "log.xml"));
    const QuorriResult l = RunQuorri({"-jsl", "schema.json"}, dir.path());
    EXPECT_EQ(l.status, 101) << text << l.out << l.err;
    EXPECT_TRUE(Contains(l.err, "schema.json gives no JSON Schema")) << text << l.err;
  }
}

}  // namespace
