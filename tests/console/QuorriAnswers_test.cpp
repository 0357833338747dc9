// What Quorri answers a user who gets something wrong: each call with the
// text it must print (as parts of standard output and error) and its exit
// code as the shell sees it.

#include <gtest/gtest.h>

#include "QuorriRun.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One call and what it must answer. The parts are searched for as substrings, so text around them
// may change freely, but nothing checks their order.
struct Answer {
  std::vector<std::string> args;
  // A shell sees the low eight bits of an exit code: -1 arrives as 255 and 303 as 303 - 256 = 47.
  // The rows write such codes as a remainder to keep the program's own number readable.
  int status;
  std::vector<std::string> out;     // parts of standard output, in any order
  std::vector<std::string> err;     // parts of standard error
  std::vector<std::string> notOut;  // texts standard output must not hold
};

// Runs the calls one after the other in the same folder, so a file written by one call is there
// for the next. The checks do not stop at a failure; each message carries the call, which tells
// the rows apart.
void ExpectAnswers(const std::vector<Answer>& answers, const std::filesystem::path& dir) {
  for (const Answer& a : answers) {
    std::string call;
    for (const std::string& arg : a.args) call += arg + " ";
    const QuorriResult r = RunQuorri(a.args, dir);
    EXPECT_EQ(r.status, a.status) << call << "\n" << r.out << r.err;
    for (const std::string& part : a.out)
      EXPECT_TRUE(Contains(r.out, part)) << call << ": " << part << "\nin:\n" << r.out;
    for (const std::string& part : a.err)
      EXPECT_TRUE(Contains(r.err, part)) << call << ": " << part << "\nin:\n" << r.err;
    for (const std::string& part : a.notOut)
      EXPECT_FALSE(Contains(r.out, part)) << call << ": " << part << "\nin:\n" << r.out;
  }
}

}  // namespace

// Most inputs here are built to fail in one known way, and the expected texts quote the place or
// the values that follow from them.
TEST(QuorriAnswers, ErrorsSayWhereAndWhy) {
  TempFolder dir;
  // bad.json has no email member, so validating what could be read of it would report the missing
  // name. The first call forbids "email" in the output to show that no schema check followed the
  // syntax error.
  WriteWholeFile(dir / "s.json", "{\"type\":\"object\",\"required\":[\"email\"]}");
  WriteWholeFile(dir / "bad.json", "{\n  \"name\": \"x\",\n  \"tags\" \"a\"\n}");
  WriteWholeFile(dir / "broken.xml", "<a>\n<b></a>");
  WriteWholeFile(dir / "data.json", "{\"a\":1}");
  // data.json holds 1 at /a, so this test operation gives "Expected 2, found 1"; the remove
  // operation below fails because there is no /b.
  WriteWholeFile(dir / "test.json", "[{\"op\":\"test\",\"path\":\"/a\",\"value\":2}]");
  WriteWholeFile(dir / "remove.json", "[{\"op\":\"remove\",\"path\":\"/b\"}]");
  WriteWholeFile(dir / "empty-config.json", "{}");
  ExpectAnswers(
      {
          // The syntax error with its place; no schema findings about half a document.
          {{"-v", "-verbose", "-s", "s.json", "bad.json"},
           255,
           {"bad.json; invalid (not well-formed JSON)\n",
            "Line: 3, Col: 9 : Unexpected character(s): \"a\""},
           {},
           {"email", "&quot;"}},
          {{"-v", "-s", "s.json", "missing.json"},
           255,
           {"missing.json; missing.json: No such file or directory"},
           {},
           {"no schema/DTD reference"}},
          {{"-v", "broken.xml"},
           255,
           {"broken.xml; no schema/DTD reference; not well-formed: Line 2, Col "},
           {},
           {}},
          {{"-wf", "broken.xml"}, 255, {"broken.xml; failed; Line 2, Col "}, {}, {}},
          {{"-jspp", "bad.json"},
           203,
           {},
           {"Input parsing error on running pretty-print for JSON.\nLine 3, Col 9: Unexpected "
            "character(s): \"a\""},
           {}},
          {{"-jsm", "bad.json"},
           303 % 256,
           {},
           {"Parser error on running minify operation for JSON.\nLine 3, Col 9: "},
           {}},
          {{"-patch", "test.json", "data.json"},
           110,
           {},
           {"Unable to apply patch with index 0.\nOperation \"test\" at \"/a\": Test operation "
            "failed. "
            "Expected 2, found 1."},
           {}},
          {{"-patch", "remove.json", "data.json"},
           110,
           {},
           {"Unable to apply patch with index 0.\nOperation \"remove\" at \"/b\": Unable to "
            "resolve "
            "target node from path property."},
           {}},
          {{"-patch", "bad.json", "data.json"},
           100,
           {},
           {"there is no top-level array.\nLine 3, Col 9: "},
           {}},
          {{"-jsl", "bad.json"},
           101,
           {},
           {"The JSON Schema file can't be loaded. The text is not well-formed JSON.\nLine 3, Col "
            "9: "},
           {}},
          {{"-j2csv", "-config", "empty-config.json", "-o", "out.csv", "data.json"},
           604 % 256,
           {},
           {"Configuration file can't be used: it defines no columns"},
           {}},
      },
      dir.path());
  // A failed call must not leave an output file behind, neither for the CSV conversion nor for the
  // patches.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir / "data-patched.json"));
}

TEST(QuorriAnswers, LintFindingsHaveTheirPlace) {
  TempFolder dir;
  WriteWholeFile(dir / "lint.json", "{\n  \"type\": \"strin\",\n  \"definitions\": {\"x\": {}}\n}");
  // Lint findings do not make the call fail: the exit code stays 0. "Line: 0" is forbidden, so
  // that a finding without a place shows up.
  ExpectAnswers({{{"-jsl", "lint.json"},
                  0,
                  {"Line: 2, Col: 3 : Unknown type specifier(s): strin",
                   "Line: 3, Col: 19 : Definition never used in local schema."},
                  {},
                  {"Line: 0"}}},
                dir.path());
}

// A unit whose validator reads the other format says so once, with its
// first such file; the JUnit log names the unit by what it does.
TEST(QuorriAnswers, AValidatorThatDoesNotFitItsFilesIsWarnedOf) {
  TempFolder dir;
  // Two JSON files are needed: with a single one, a warning given for each file would look the
  // same as one given for the unit.
  std::filesystem::create_directories(dir / "docs");
  WriteWholeFile(dir / "docs" / "a.json", "{}");
  WriteWholeFile(dir / "docs" / "b.json", "[]");
  // The unit names no validator and yet selects json files, so it gets XercesC, which reads XML.
  WriteWholeFile(dir / "settings.xml",
                 "<batch_settings><batch_units><log_document path='log.xml' format='junit'/>"
                 "<batch_unit type='validation'><folder_settings folder='" +
                     (dir / "docs").string() +
                     "'/><file_extensions><extension>json</extension></file_extensions>"
                     "</batch_unit></batch_units></batch_settings>");
  const QuorriResult r = RunQuorri({"settings.xml"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = ReadWholeFile(dir / "log.xml");
  // The apostrophe is written as an entity because the text is looked up in the raw XML of the
  // log.
  const std::string warning =
      "The unit&apos;s validator XercesC checks XML: its JSON files are read as XML.";
  const std::size_t first = log.find(warning);
  EXPECT_NE(first, std::string::npos) << log;
  // Searches again from one character further on, to prove that the warning occurs once. If the
  // first search found nothing, first + 1 wraps round to 0 and the whole log is searched again,
  // which does no harm.
  EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
  EXPECT_TRUE(
      Contains(log, "<testsuite name=\"Validation of " + (dir / "docs").string() + " (XercesC)\""))
      << log;
}

// A schema is checked against its draft's meta-schema: -jsl lists what it
// rejects as errors at their places, -v validates nothing against it.
TEST(QuorriAnswers, ASchemaItsMetaSchemaRejects) {
  TempFolder dir;
  // Each member breaks a rule of the meta-schema, and each finding stands at the start of the
  // member's name: "type" at column 2, "minLength" at 17, "properties" at 32.
  WriteWholeFile(dir / "row.json", "{\"type\":\"strin\",\"minLength\":-1,\"properties\":[1]}");
  WriteWholeFile(dir / "i.json", "{}");
  // The two modes differ in their exit code for the same schema: listing its errors is a
  // successful lint run with 0, while -v ends with 255 because the instance was never checked.
  ExpectAnswers(
      {
          {{"-jsl", "row.json"},
           0,
           {"Line: 1, Col: 2 : Value not found in enum array\nInput location: #/type",
            "Line: 1, Col: 17 : Value of -1 is less than minimum value of 0\n"
            "Input location: #/minLength",
            "Line: 1, Col: 32 : The node type \"array\" doesn't match one of the schema "
            "type(s): [object]\nInput location: #/properties",
            "Unknown type specifier(s): strin"},
           {},
           {}},
          {{"-v", "-s", "row.json", "i.json"},
           255,
           {"row.json; invalid schema: its meta-schema http://json-schema.org/draft-07/schema# "
            "rejects it\n",
            "i.json; not validated: the schema row.json is not valid against its meta-schema\n"},
           {},
           {"Executing JSON validation"}},
      },
      dir.path());
}
