// The -verbose listing of -v made while the validation runs: its ranges give
// the bytes PrintResultLine gives for the same findings, in memory and past
// the spill to the temporary file, and the program's whole output is the one
// of a listing made from the complete result sets.
#include "console/StreamedFindingLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/PlatformUtils.hpp>

#include "console/ConsoleOutput.h"
#include "console/PrintResultLine.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "tests/console/QuorriRun.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Finding `i` of a run: every kind of line PrintResultLine writes, texts of
// varied length, characters outside ASCII and a control character.
std::unique_ptr<LValidateResult> MakeFinding(std::size_t i) {
  auto f = std::make_unique<LValidateResult>();
  f->kind = i % 3 == 0 ? kValidateResultWarning : kValidateResultError;
  f->line = static_cast<std::uint32_t>(i + 1);
  f->column = static_cast<std::uint32_t>(i % 17);
  f->description = u"Finding " + Utf8ToUtf16(std::to_string(i)) + u" \u00e9\U0001F600 " +
                   std::u16string(i % 40, u'x') + (i % 7 == 0 ? u"\x1b[1m" : u"");
  if (i % 2 == 0) f->jsonpointerInstance = u"#/" + Utf8ToUtf16(std::to_string(i));
  if (i % 5 != 0) f->jsonpointerSchema = u"#/items/maxLength";
  return f;
}

// The part of the program's output between its banner and its closing line.
std::string Listed(const QuorriResult& run) {
  const std::size_t start = run.out.find("Executing ");
  const std::size_t end = run.out.rfind("\nFinished processing\n");
  if (start == std::string::npos || end == std::string::npos || end < start) return run.out;
  return run.out.substr(start, end - start);
}

// Where two long texts first differ, with what stands around it in each.
std::string FirstDifference(const std::string& listed, const std::string& expected) {
  std::size_t at = 0;
  while (at < std::min(listed.size(), expected.size()) && listed[at] == expected[at]) ++at;
  const std::size_t from = at - std::min<std::size_t>(at, 200);
  return std::to_string(listed.size()) + " bytes against " + std::to_string(expected.size()) +
         ", first difference at " + std::to_string(at) + ":\n" + listed.substr(from, 400) +
         "\nagainst\n" + expected.substr(from, 400);
}

std::string Printed(std::size_t first, std::size_t count) {
  LValidateResults results;
  for (std::size_t i = first; i < first + count; ++i) results.Add(MakeFinding(i));
  testing::internal::CaptureStdout();
  PrintResultLine(results);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Files of findings handed over in batches; each file's range printed after
// all of them were taken gives that file's findings as PrintResultLine does.
TEST(StreamedFindingLines, RangesGiveThePrintedFindings) {
  struct Case {
    const char* name;
    std::vector<std::size_t> filesFindings;  // findings per file
    std::size_t batch;                       // findings per hand-over
    bool spills;
  };
  const Case cases[] = {
      {"FewInMemory", {3, 0, 5}, 2, false},
      {"OneFileSpilled", {40000}, 1000, true},
      // The second file's range begins in the temporary file and ends in
      // memory; the third lies in memory only.
      {"RangesAcrossTheSpill", {9000, 15000, 4}, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LStreamedFindingLines listing(true);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::size_t next = 0;
    for (const std::size_t count : c.filesFindings) {
      const std::uint64_t begin = listing.Size();
      for (std::size_t done = 0; done < count;) {
        LValidateResultList batch;
        for (std::size_t k = 0; k < c.batch && done < count; ++k, ++done)
          batch.push_back(MakeFinding(next + done));
        listing.OnStreamFindings(batch);
        EXPECT_TRUE(batch.empty()) << "the listing takes the findings over";
      }
      ranges.emplace_back(begin, listing.Size());
      next += count;
    }
    EXPECT_EQ(listing.Spilled(), c.spills);
    next = 0;
    for (std::size_t f = 0; f < ranges.size(); ++f) {
      SCOPED_TRACE(f);
      testing::internal::CaptureStdout();
      EXPECT_TRUE(listing.WriteOut(ranges[f].first, ranges[f].second));
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_TRUE(out == Printed(next, c.filesFindings[f]))
          << out.size() << " bytes against " << Printed(next, c.filesFindings[f]).size();
      next += c.filesFindings[f];
    }
  }
}

// Without -verbose nothing is listed: the findings are let go as they come.
TEST(StreamedFindingLines, WithoutAListingFindingsAreDropped) {
  LStreamedFindingLines listing(false);
  LValidateResultList batch;
  for (std::size_t i = 0; i < 100; ++i) batch.push_back(MakeFinding(i));
  listing.OnStreamFindings(batch);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(listing.Size(), 0u);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(listing.WriteOut(0, 100));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The whole output of `-v -verbose` over several JSON files (one with a
// listing of several megabytes, one valid, one not well-formed) is the one
// made from each file's complete result set: the verdict lines after the
// "Executing" lines, each file's findings after its verdict, in order.
TEST(StreamedFindingLines, ProgramOutputIsTheListingOfTheWholeResults) {
  TempFolder dir;
  const std::string schema =
      R"({"type": "array", "items": {"type": "object", "required": ["id"],
          "properties": {"id": {"type": "integer"}, "nick": {"type": ["string", "null"],
          "maxLength": 4}}}})";
  WriteWholeFile(dir / "schema.json", schema);
  std::string many = "[";
  for (int i = 0; i < 30000; ++i) {
    if (i) many += ",\n";
    many += i % 3 == 0   ? R"({"id": 1, "nick": null})"
            : i % 3 == 1 ? R"({"nick": "longer"})"
                         : R"({"id": "x\u00e9"})";
  }
  many += "]";
  WriteWholeFile(dir / "many.json", many);
  WriteWholeFile(dir / "fine.json", R"([{"id": 1}])");
  WriteWholeFile(dir / "broken.json", "[{\"id\": 1,, \"nick\": \"abcdef\"}, {\"id\": \"q\"}");
  const std::vector<std::string> names = {"many.json", "fine.json", "broken.json"};

  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i)
    expected += "Executing JSON validation against schema.\n";
  for (const std::string& name : names) {
    // The program resolves the schema path and reads the document from its
    // working folder.
    LValidateRequest request;
    request.path = Utf8ToUtf16((dir / name).string());
    request.externalSchema = Utf8ToUtf16((dir / "schema.json").string());
    LJSONValidatorBuiltIn validator;
    validator.Initialize(nullptr, nullptr, false);
    validator.forReaders = true;  // as the program's run
    const std::unique_ptr<LValidateResults> results = validator.Validate(request);
    ASSERT_TRUE(results && results->done) << name;
    expected += name + (results->valid ? "; valid" : "; invalid") +
                (results->wellFormed ? "\n" : " (not well-formed JSON)\n");
    testing::internal::CaptureStdout();
    PrintResultLine(*results);
    expected += testing::internal::GetCapturedStdout();
  }
  ASSERT_GT(expected.size(), LStreamedFindingLines::kPendingBytes * 2);

  std::vector<std::string> args = {"-v", "-verbose", "-s", "schema.json"};
  args.insert(args.end(), names.begin(), names.end());
  const QuorriResult run = RunQuorri(args, dir.path());
  EXPECT_EQ(run.status, 255) << run.err;
  EXPECT_EQ(run.err, "");
  // The program's banner comes first, its closing line last.
  const std::size_t start = run.out.find("Executing ");
  const std::size_t end = run.out.rfind("\nFinished processing\n");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos && start < end) << run.out;
  const std::string listed = run.out.substr(start, end - start);
  std::size_t differs = 0;
  while (differs < std::min(listed.size(), expected.size()) && listed[differs] == expected[differs])
    ++differs;
  EXPECT_TRUE(listed == expected) << listed.size() << " bytes against " << expected.size()
                                  << ", first difference at " << differs << ":\n"
                                  << listed.substr(differs - std::min<std::size_t>(differs, 200),
                                                   400)
                                  << "\nagainst\n"
                                  << expected.substr(differs - std::min<std::size_t>(differs, 200),
                                                     400);
}

// The same for XML files, with and without -s: one with a listing of several
// megabytes, a valid one, the findings of a DTD, a document that is not
// well-formed, one cut inside a character, a JSON file read as XML (against
// the schema; without it, it names none), and files that are not validated at
// all, whose findings are not listed.
TEST(StreamedFindingLines, XMLProgramOutputIsTheListingOfTheWholeResults) {
  TempFolder dir;
  WriteWholeFile(dir / "numbers.xsd",
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                 "  <xs:element name='r'><xs:complexType><xs:sequence>\n"
                 "    <xs:element name='n' type='xs:integer' maxOccurs='unbounded'/>\n"
                 "  </xs:sequence></xs:complexType></xs:element>\n"
                 "</xs:schema>\n");
  std::string many = "<r>\n";
  for (int i = 0; i < 30000; ++i)
    many += (i % 4 == 0 ? "<n>" : "<n>x\u00e9") + std::to_string(i) + "</n>\n";
  WriteWholeFile(dir / "many.xml", many + "</r>\n");
  WriteWholeFile(dir / "good.xml", "<r><n>1</n></r>\n");
  WriteWholeFile(dir / "broken.xml", "<r>\n<n>1</n>\n<n>2</n\n<m>&undefined;</m>\n</r>\n");
  WriteWholeFile(dir / "unfinished.xml", "<r><n>1</n><n>y</n></r>\n\xc3");
  WriteWholeFile(dir / "data.json", R"({"id": 1})");
  WriteWholeFile(dir / "located.xml",
                 "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                 "xsi:noNamespaceSchemaLocation='numbers.xsd'><n>1</n><n>one</n><q/></r>\n");
  WriteWholeFile(dir / "dtd.xml",
                 "<!DOCTYPE r [<!ELEMENT r (a+)><!ELEMENT a (#PCDATA)>"
                 "<!ATTLIST a id ID #REQUIRED>]><r><a id='x'/><a/><b/><a id='x'/></r>\n");
  WriteWholeFile(dir / "noschema.xml", "<r/>\n");

  struct File {
    std::string name;
    const char* notDone;  // the verdict of a file that is not validated; null when it is
  };
  struct Run {
    const char* name;
    bool externalSchema;
    std::vector<File> files;
  };
  const Run runs[] = {
      {"WithSchema",
       true,
       {{"many.xml", nullptr},
        {"good.xml", nullptr},
        {"broken.xml", nullptr},
        {"unfinished.xml", nullptr},
        {"data.json", nullptr}}},
      {"NamedInTheDocuments",
       false,
       {{"located.xml", nullptr},
        {"noschema.xml", "no schema/DTD reference"},
        {"dtd.xml", nullptr},
        {"missing.xml", "File does not exist: missing.xml"},
        // Not XML at all: the verdict says so with the first error.
        {"data.json",
         "no schema/DTD reference; not well-formed: Line 1, Col 1: invalid document structure"}}},
  };
  xercesc::XMLPlatformUtils::Initialize();
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    std::string expected;
    for (std::size_t i = 0; i < r.files.size(); ++i)
      expected += "Executing XML validation against schema.\n";
    for (const File& file : r.files) {
      if (file.notDone) {
        expected += file.name + "; " + file.notDone + "\n";
        continue;
      }
      LValidateRequest request;
      request.path = Utf8ToUtf16((dir / file.name).string());
      if (r.externalSchema) request.externalSchema = Utf8ToUtf16((dir / "numbers.xsd").string());
      LXercesValidator validator(nullptr);
      validator.SetSAXMode(true);
      ASSERT_TRUE(validator.Initialize(nullptr, nullptr, false));
      const std::unique_ptr<LValidateResults> results = validator.Validate(request);
      ASSERT_TRUE(results && results->done) << file.name;
      expected += file.name + (results->valid ? "; valid\n" : "; invalid\n");
      testing::internal::CaptureStdout();
      PrintResultLine(*results);
      expected += testing::internal::GetCapturedStdout();
    }
    if (r.externalSchema) {
      EXPECT_GT(expected.size(), LStreamedFindingLines::kPendingBytes * 2);
    }

    std::vector<std::string> args = {"-v", "-verbose"};
    if (r.externalSchema) args.insert(args.end(), {"-s", "numbers.xsd"});
    for (const File& file : r.files) args.push_back(file.name);
    const QuorriResult run = RunQuorri(args, dir.path());
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string listed = Listed(run);
    EXPECT_TRUE(listed == expected) << FirstDifference(listed, expected);
  }
  xercesc::XMLPlatformUtils::Terminate();
}
