// End-to-end tests of Quorri's checking modes: -v, -wf, -jsl, -jsdoc and -jsv.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "console/StreamingValidationMode.h"
#include "foundation/StringConvert.h"
#include "json/JSONParser.h"

namespace {

// A POSIX exit status keeps only the low eight bits of the value a program returns, so larger
// codes are cut the same way before they are compared. 404 becomes 148, because 404 - 256 = 148,
// while codes up to 255, such as 101, pass through unchanged.
constexpr int Shell(int code) {
  return code & 0xFF;
}

// A schema with one definition that nothing refers to.
const std::string kSchemaWithUnused =
    "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",\"type\":\"object\","
    "\"properties\":{\"a\":{\"$ref\":\"#/definitions/used\"}},"
    "\"definitions\":{\"used\":{\"type\":\"string\"},\"spare\":{\"type\":\"number\"}}}";
// With no definitions there is nothing to report as unused, so this schema stands for the lint run
// that has no issues.
const std::string kCleanSchema =
    "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",\"type\":\"string\"}";

}  // namespace

// Lints the same schema three times, once to standard output and once to each log format. The
// schema name is relative because the work folder is passed to every run, and the logs are read
// back from that folder.
TEST(QuorriSchemaLint, ListsIssuesOrWritesThemAsXMLAndJSONLogs) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json", kSchemaWithUnused);

  const QuorriResult listed = RunQuorri({"-jsl", "schema.json"}, dir.path());
  // Finding issues is not a failure: the status stays 0 although the unused definition is
  // reported.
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
  // The pointer ties the finding to the definition that nothing refers to. "used" is reached
  // through the $ref of property "a".
  EXPECT_NE(log.find("<jsonpointerInstance>/definitions/spare</jsonpointerInstance>"),
            std::string::npos)
      << log;

  const QuorriResult json = RunQuorri({"-jsl", "-oj", "lint.json", "schema.json"}, dir.path());
  EXPECT_EQ(json.status, 0);
  const std::string text = ReadWholeFile(dir / "lint.json");
  // Starts false, so the check below passes only if the parser itself sets it. The log must both
  // give a tree and be reported as well-formed.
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
  // With no issues the output file is not created at all, even though -ox named one.
  EXPECT_FALSE(std::filesystem::exists(dir / "lint.xml"));

  const std::string prefix = "The JSON Schema file can't be loaded. ";
  // Three ways to have no usable schema: text that breaks off, a file that does not exist, and an
  // output form lacking its last argument. All must end with the same status and prefix.
  const std::vector<std::vector<std::string>> calls = {
      {"-jsl", "broken.json"},
      {"-jsl", "missing.json"},
      // argc 4: the output form needs a schema after the path, so the path is the schema.
      {"-jsl", "-ox", "missing-out.xml"},
  };
  for (const auto& args : calls) {
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.status, 101) << args.back();
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // error text starts with the prefix. The same idiom is used for the other error texts and for
    // the XML declaration of the logs.
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    // The prefix followed by a bare newline has exactly prefix.size() + 1 characters, so anything
    // longer must carry a reason.
    EXPECT_GT(r.err.size(), prefix.size() + 1) << "the reason is named: " << r.err;
  }
  // The place of the first syntax error follows.
  EXPECT_EQ(RunQuorri(calls[0], dir.path())
                .err.rfind(prefix + "The text is not well-formed JSON.\nLine 1, Col ", 0),
            0u);
}

TEST(QuorriSchemaDocumentation, WritesThePageAndRefusesBadArguments) {
  TempFolder dir;
  WriteWholeFile(dir / "schema.json",
                 "{\"title\":\"Orders </script>\",\"type\":\"object\","
                 "\"properties\":{\"id\":{\"type\":\"integer\"}}}");
  // In JSON Schema a bare true is a complete schema, whereas an array is not one. The first must
  // therefore be documented and the second refused.
  WriteWholeFile(dir / "true.json", "true");
  WriteWholeFile(dir / "array.json", "[1]");
  WriteWholeFile(dir / "broken.json", "{");
  // Existing content at an output path, used further down to prove that a refused call leaves the
  // old file as it was.
  WriteWholeFile(dir / "keep.html", "old page");

  // The upper-case extension must be accepted, and the message must repeat the path as it was
  // typed.
  const QuorriResult written = RunQuorri({"-jsdoc", "-o", "Doc.HTML", "schema.json"}, dir.path());
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find("Documentation written to: Doc.HTML"), std::string::npos);
  const std::string page = ReadWholeFile(dir / "Doc.HTML");
  EXPECT_NE(page.find("<html"), std::string::npos);
  // A raw closing script tag in the title would end a script element of the page early, so the
  // title must not appear there unchanged.
  EXPECT_EQ(page.find("Orders </script>"), std::string::npos) << "schema texts are escaped";
  EXPECT_EQ(RunQuorri({"-jsdoc", "-o", "t.htm", "true.json"}, dir.path()).status, 0);

  // Each row is one refused call with its full status code, before the cut to eight bits. Row
  // order does not matter, since no call may write anything. In "a.html/doc" the extension belongs
  // to the folder, not to the last path component. "./keep.html" spells the output file
  // differently, and since its text is no JSON either, the expected message shows that the
  // same-file check comes before parsing.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"-jsdoc", "-o", "doc.html"},
       2,
       "The JSON Schema documentation command requires: -jsdoc -o <output.html> "
       "<json-schema-file>."},
      {{"-jsdoc", "-x", "doc.html", "schema.json"},
       2,
       "The -jsdoc command requires -o before the output path."},
      {{"-jsdoc", "-o", "doc.xml", "schema.json"},
       2,
       "The documentation output path must use the .html or .htm extension."},
      {{"-jsdoc", "-o", "a.html/doc", "schema.json"},
       2,
       "The documentation output path must use the .html or .htm extension."},
      {{"-jsdoc", "-o", "doc.html", "https://example.org/s.json"},
       2,
       "The -jsdoc command supports local JSON Schema files only; HTTP and HTTPS input is not "
       "supported."},
      {{"-jsdoc", "-o", "keep.html", "./keep.html"},
       2,
       "The JSON Schema input and documentation output must be different files."},
      {{"-jsdoc", "-o", "doc.html", "missing.json"},
       701,
       "Unable to access JSON Schema input: missing.json: No such file or directory"},
      {{"-jsdoc", "-o", "keep.html", "array.json"},
       702,
       "Unable to parse the input as a JSON Schema: array.json"},
      {{"-jsdoc", "-o", "keep.html", "broken.json"},
       702,
       "Unable to parse the input as a JSON Schema: broken.json"},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir.path());
    // 701 arrives as 189 and 702 as 190. The shortest row has three arguments, so index 2 exists
    // in all of them.
    EXPECT_EQ(r.status, Shell(c.status)) << c.args[2] << " " << c.args.back();
    // The newline after the message makes it the complete first line, so additional words at its
    // end would fail the test.
    EXPECT_EQ(r.err.rfind(c.message + "\n", 0), 0u) << r.err;
  }
  // Checked after all rows: two of them fail only when the schema is parsed, and even then the
  // output file must not have been opened for writing.
  EXPECT_EQ(ReadWholeFile(dir / "keep.html"), "old page");
  EXPECT_FALSE(std::filesystem::exists(dir / "doc.html"));
}

namespace {

// The minimum of 1 separates the two instances of the JSON test: id 3 passes and id 0 fails.
const std::string kOrderSchema =
    "{\"$schema\":\"http://json-schema.org/draft-07/schema#\",\"type\":\"object\","
    "\"required\":[\"id\"],\"properties\":{\"id\":{\"type\":\"integer\",\"minimum\":1}}}";
// The schema has no target namespace, which is why the documents point to it with
// noNamespaceSchemaLocation. positiveInteger accepts 7 and rejects -7.
const std::string kXSD =
    "<?xml version=\"1.0\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:element name=\"order\"><xs:complexType><xs:sequence>\n"
    "    <xs:element name=\"id\" type=\"xs:positiveInteger\"/>\n"
    "  </xs:sequence></xs:complexType></xs:element>\n"
    "</xs:schema>\n";

std::string XMLOrder(const std::string& id, bool withSchemaReference) {
  return std::string("<?xml version=\"1.0\"?>\n<order") +
         (withSchemaReference ? " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xsi:noNamespaceSchemaLocation=\"order.xsd\""
                              : "") +
         ">\n  <id>" + id + "</id>\n</order>\n";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(QuorriValidate, JSONAgainstAGivenSchema) {
  TempFolder dir;
  // The upper-case extension must still select JSON validation for the files given with -s.
  WriteWholeFile(dir / "order.schema.JSON", kOrderSchema);
  WriteWholeFile(dir / "good.json", "{\"id\": 3}");
  WriteWholeFile(dir / "bad.json", "{\n  \"id\": 0\n}");

  const QuorriResult r = RunQuorri(
      {"-v", "-verbose", "-s", "order.schema.JSON", "good.json", "bad.json", "missing.json"},
      dir.path());
  // One file that fails is enough for 255, even though good.json passed in the same run.
  EXPECT_EQ(r.status, 255);
  // Matched as one contiguous block: the three announcements, one per file, come before the first
  // verdict, and the verdicts follow in argument order.
  EXPECT_TRUE(Contains(r.out,
                       "Executing JSON validation against schema.\n"
                       "Executing JSON validation against schema.\n"
                       "Executing JSON validation against schema.\n"
                       "good.json; valid\nbad.json; invalid\n"))
      << r.out;
  // The verbose listing names where in the instance and the schema.
  EXPECT_TRUE(Contains(r.out, "Input location: #/id")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Schema location: /properties/id")) << r.out;
  // The schema named relative to the working folder is found from there.
  EXPECT_FALSE(Contains(r.out, "Unable to resolve relative schema path")) << r.out;
  // Only the start of the line is fixed here; the reason after the semicolon is left open.
  EXPECT_TRUE(Contains(r.out, "missing.json; ")) << r.out;

  const QuorriResult valid = RunQuorri({"-v", "-s", "order.schema.JSON", "good.json"}, dir.path());
  EXPECT_EQ(valid.status, 0);
  EXPECT_TRUE(Contains(valid.out, "good.json; valid\n")) << valid.out;
}

TEST(QuorriValidate, XMLAgainstItsSchemaOrAGivenOne) {
  TempFolder dir;
  WriteWholeFile(dir / "order.xsd", kXSD);
  WriteWholeFile(dir / "good.xml", XMLOrder("7", true));
  WriteWholeFile(dir / "bad.xml", XMLOrder("-7", true));
  WriteWholeFile(dir / "plain.xml", XMLOrder("7", false));
  WriteWholeFile(dir / "data.json", "{}");

  // A document without any schema or DTD reference counts as a failure, yet the same plain.xml
  // passes once -s supplies the schema. A call that names no files ends with 0.
  const struct {
    std::vector<std::string> args;
    std::string verdicts;
    int status;
  } cases[] = {
      {{"-v", "good.xml"}, "good.xml; valid\n", 0},
      {{"-v", "bad.xml"}, "bad.xml; invalid\n", 255},
      {{"-v", "plain.xml"}, "plain.xml; no schema/DTD reference\n", 255},
      {{"-v", "-s", "order.xsd", "plain.xml"}, "plain.xml; valid\n", 0},
      // Without -s every file is XML, also a .json file.
      {{"-v", "data.json"}, "data.json; ", 255},
      {{"-v", "-verbose"}, "", 0},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.args.back();
    // The row without files has no verdict line to look for, so only its status is compared.
    if (!c.verdicts.empty()) {
      EXPECT_TRUE(Contains(r.out, c.verdicts)) << r.out;
    }
  }
  const QuorriResult verbose = RunQuorri({"-v", "-verbose", "bad.xml"}, dir.path());
  EXPECT_TRUE(Contains(verbose.out, "Line: 3, Col: ")) << verbose.out;
}

TEST(QuorriWellFormed, VerdictsAndFilesThatCannotBeChecked) {
  TempFolder dir;
  WriteWholeFile(dir / "good.xml", "<a><b/></a>");
  WriteWholeFile(dir / "bad.xml", "<a>\n<b></a>");
  const QuorriResult r = RunQuorri({"-wf", "-verbose", "good.xml", "bad.xml"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(Contains(r.out, "Executing XML well-formed checking.\n")) << r.out;
  // With -verbose the verdict line is just the word and the position is listed separately. Without
  // it, as in the longer run below, position and message follow on the verdict line itself.
  EXPECT_TRUE(Contains(r.out, "good.xml; well-formed\nbad.xml; failed\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Line: 2, Col: ")) << r.out;

  EXPECT_EQ(RunQuorri({"-wf", "good.xml"}, dir.path()).status, 0);
  // A file that could not be checked at all is no pass.
  const QuorriResult missing = RunQuorri({"-wf", "missing.xml"}, dir.path());
  EXPECT_EQ(missing.status, 255) << missing.out;
  EXPECT_TRUE(Contains(missing.out, "missing.xml; ")) << missing.out;

  // One run checks one document after another: nothing of one reaches the
  // next, neither a failure nor the entities of its DTD.
  WriteWholeFile(dir / "dtd.xml", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>");
  // Refers to the entity that only dtd.xml declares, so it would pass if declarations were carried
  // over. The expected column 7 lies just behind the reference, which takes up columns 4 to 6.
  WriteWholeFile(dir / "uses.xml", "<a>&e;</a>");
  const QuorriResult run =
      RunQuorri({"-wf", "bad.xml", "dtd.xml", "uses.xml", "missing.xml", "good.xml"}, dir.path());
  // good.xml comes last on purpose: it must still pass after two failures and a missing file.
  EXPECT_TRUE(Contains(run.out,
                       "bad.xml; failed; Line 2, Col 6: expected end of tag 'b'\n"
                       "dtd.xml; well-formed\n"
                       "uses.xml; failed; Line 1, Col 7: entity 'e' not found\n"
                       "missing.xml; missing.xml: No such file or directory\n"
                       "good.xml; well-formed\n"))
      << run.out;
}

TEST(QuorriStartup, CatalogOfTheSettingsFolderIsLoaded) {
  TempFolder dir;
  // RunQuorri points XDG_CONFIG_HOME at this folder inside the work folder.
  const auto settings = dir / ".quorri-config" / "Quorrimark";
  std::filesystem::create_directories(settings);
  // Must be in place before the run, because the catalog is loaded at startup. The single uri
  // entry is what makes the "has entries" message appear.
  WriteWholeFile(settings / "validation_catalog.xml",
                 "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:"
                 "catalog\"><uri name=\"urn:x\" uri=\"x.xsd\"/></catalog>\n");
  // No files are named, so the output comes from startup alone.
  const QuorriResult r = RunQuorri({"-wf"}, dir.path());
  EXPECT_TRUE(Contains(r.out, "XML catalog loaded from: ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "XML catalog has entries.\n")) << r.out;
}

TEST(QuorriStreamingValidation, LogsTheVerdictAndTheDurationAsXML) {
  TempFolder dir;
  WriteWholeFile(dir / "order.schema.json",
                 "{\"$schema\":\"https://json-schema.org/draft/2020-12/schema\","
                 "\"type\":\"array\",\"items\":{\"type\":\"object\",\"required\":[\"id\"],"
                 "\"properties\":{\"id\":{\"type\":\"integer\",\"minimum\":1}}}}");
  WriteWholeFile(dir / "good.json", "[{\"id\":1},{\"id\":2}]");
  WriteWholeFile(dir / "bad.json", "[{\"id\":1},{\"id\":0}]");
  // The colon is missing in the second item, after a valid first one, so the parse error turns up
  // when validation is already under way.
  WriteWholeFile(dir / "broken.json", "[{\"id\":1},\n{\"id\" 2}]");

  const struct {
    std::string instance;
    std::string valid;
    std::vector<std::string> parts;
  } cases[] = {
      {"good.json", "true", {}},
      {"bad.json", "false", {"/1/id"}},
      {"broken.json",
       "false",
       {"A JSON parsing error occurred during validation. Please check for well-formed errors."}},
  };
  // All rounds write to the same log.json, so each run has to replace the previous log. A leftover
  // from good.json would still say valid="true" when bad.json is checked.
  for (const auto& c : cases) {
    // The log is XML whatever the output is named.
    const QuorriResult r =
        RunQuorri({"-jsv", "-s", "order.schema.json", "-oj", "log.json", c.instance}, dir.path());
    // The verdict is in the log, not in the status: an invalid or even malformed instance still
    // ends with 0.
    EXPECT_EQ(r.status, 0) << c.instance << r.err;
    EXPECT_TRUE(Contains(r.out, "\nOutput written to: log.json")) << r.out;
    const std::string log = ReadWholeFile(dir / "log.json");
    EXPECT_EQ(log.rfind("<?xml", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, "valid=\"" + c.valid + "\"")) << c.instance << log;
    // The open last digit allows any duration below ten seconds.
    EXPECT_TRUE(Contains(log, "Duration: 00:00:0")) << log;
    for (const std::string& part : c.parts) EXPECT_TRUE(Contains(log, part)) << part << log;
  }

  // The option letters are case-sensitive, -ox is refused in this mode, and the output option
  // cannot be left out.
  const std::vector<std::vector<std::string>> wrong = {
      {"-jsv", "-S", "order.schema.json", "-oj", "log.json", "good.json"},
      {"-jsv", "-s", "order.schema.json", "-ox", "log.json", "good.json"},
      {"-jsv", "-s", "order.schema.json", "good.json"},
  };
  for (const auto& args : wrong) {
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.status, Shell(404));
    EXPECT_EQ(r.err,
              "Wrong number or combination of arguments for streaming JSON Schema validation.\n");
  }
  const QuorriResult noSchema =
      RunQuorri({"-jsv", "-s", "missing.json", "-oj", "log2.json", "good.json"}, dir.path());
  // An unloadable schema gives 101, as it does for -jsl. The output has a name of its own because
  // log.json already exists from the runs above.
  EXPECT_EQ(noSchema.status, 101);
  EXPECT_FALSE(std::filesystem::exists(dir / "log2.json"));
}

// Findings beyond one batch go through a temporary file beside the log; the
// log holds all of them in document order and the file is gone afterwards.
TEST(QuorriStreamingValidation, LogsManyFindingsInOrder) {
  TempFolder dir;
  WriteWholeFile(dir / "order.schema.json",
                 "{\"type\":\"array\",\"items\":{\"properties\":{\"id\":{\"minimum\":1}}}}");
  std::string items = "[";
  constexpr int kItems = 4500;
  // Each item breaks the minimum once, giving one finding per item. All items but the first bring
  // a leading comma and so take nine characters, which the column check below depends on.
  for (int i = 0; i < kItems; ++i) items += (i ? ",{\"id\":0}" : "{\"id\":0}");
  WriteWholeFile(dir / "bad.json", items + "]");
  const QuorriResult r =
      RunQuorri({"-jsv", "-s", "order.schema.json", "-oj", "log.xml", "bad.json"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = ReadWholeFile(dir / "log.xml");
  EXPECT_TRUE(Contains(log, "valid=\"false\"")) << log.substr(0, 500);
  std::size_t at = 0;
  for (int i = 0; i < kItems; ++i) {
    // Searching on from the previous hit is what proves the order. The "#/" before the index and
    // the "/id<" after it keep item 1 from matching item 10 or 21.
    at = log.find("<jsonpointerInstance>#/" + std::to_string(i) + "/id<", at);
    // ASSERT leaves the test at the first gap; going on would search from npos and report every
    // remaining item as well.
    ASSERT_NE(at, std::string::npos) << i;
  }
  // at + 1 steps past the last hit, so this proves that no finding follows the one for the last
  // item.
  EXPECT_EQ(log.find("<jsonpointerInstance>", at + 1), std::string::npos);
  // Each at its member's name: item i begins at column 2 + 9 i.
  at = 0;
  for (int i = 0; i < kItems; ++i) {
    // The name starts one column after the brace. Item 0 gives column 3 and item 1 gives 3 + 9 =
    // 12.
    at = log.find("<position col=\"" + std::to_string(3 + 9 * i) + "\" line=\"1\"/>", at);
    ASSERT_NE(at, std::string::npos) << i;
  }
  // One "results" element holds them all.
  EXPECT_EQ(log.find("<results>"), log.rfind("<results>"));
  EXPECT_EQ(log.find("</results>"), log.rfind("</results>"));
  // at still marks the position of the last finding, so the element must close after it.
  EXPECT_GT(log.find("</results>"), at);
  // The whole listing is compared, so a temporary file left beside the log would show up as an
  // extra entry.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.json", "log.xml", "order.schema.json"}));
}

// The hours wrap at a full day: 90000 seconds are 86400 + 3600, which shows as one hour. 3725 is
// 3600 + 2 * 60 + 5, hence 01:02:05.
TEST(StreamingValidationMode, DurationKeepsTheHoursOfTheDay) {
  EXPECT_EQ(FormatDurationText(0), u"00:00:00 (h:m:s)");
  EXPECT_EQ(FormatDurationText(3725), u"01:02:05 (h:m:s)");
  EXPECT_EQ(FormatDurationText(90000), u"01:00:00 (h:m:s)");
}
