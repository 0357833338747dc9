// The four conversion tasks: what each reports, and that no run, whatever
// fails, leaves the target emptied, half-written or beside a temporary file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

#include "convert/LJSON2CSVConvertTask.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "convert/LXML2JSONConvertTask.h"
#include "convert/LXML2PrettyPrintConvertTask.h"
#include "foundation/StringConvert.h"
#include "tests/convert/ConvertTestFolder.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/support/FakeXSLEngine.h"
#include "tests/support/HostileTargets.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ListTree;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// Kind and description of every finding, "error: text" / "message: text".
std::vector<std::string> Findings(const LValidateResults& results) {
  // The order of the results is kept, so comparing with a list checks both the texts and their
  // sequence. A kind that is neither error nor message gets "other: " and so fails such a
  // comparison instead of passing as one of the two.
  std::vector<std::string> out;
  for (const auto& finding : results.findings) {
    const char* kind = finding->kind == kValidateResultError     ? "error: "
                       : finding->kind == kValidateResultMessage ? "message: "
                                                                 : "other: ";
    out.push_back(kind + Utf16ToUtf8(finding->description));
  }
  return out;
}

// The word "text" is looked for later in the converted JSON, to tell that the file itself was
// converted and not a stylesheet's output.
const char kXML[] = "<?xml version=\"1.0\"?><root><a x=\"1\">text</a><b/></root>";
// The only top-level name is "root", so a converted file can be recognised by its <root> element.
const char kJSON[] = "{\"root\": {\"a\": [1, 2], \"b\": \"text\"}}";

// A tmpfs of `size` mounted on a folder of its own, for a full disk or a
// read-only file system; tests skip where the process may not mount.
class ScopedTmpfs {
public:
  // `size` goes to mount() as the option string, for example "size=64k". A refused mount throws
  // nothing: mounted() tells the caller, who must ask before relying on the size limit.
  ScopedTmpfs(const fs::path& where, const char* size) : where_(where) {
    fs::create_directories(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, size) == 0;
  }
  ~ScopedTmpfs() {
    // Only a mount made here is undone. MNT_DETACH takes the folder out of the tree even while
    // something in it is still open, so the surrounding temporary folder can be deleted
    // afterwards. The object must therefore end before that folder does.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool MakeReadOnly() {
    // MS_REMOUNT changes the flags of the mount already there and keeps its files. A file that has
    // to exist on the read-only system must be written before this call.
    return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

private:
  fs::path where_;
  bool mounted_ = false;
};

// The base gives each test its folder temp_ and the helpers that name, write and read files in it.
// WriteFile also returns the UTF-16 path, ready to be used as a task's input.
class ConversionTasks : public ConvertTestFolder {};

// --- XML to JSON --------------------------------------------------------

TEST_F(ConversionTasks, XMLToJSONReportsEachOutcome) {
  // One run of the task. The input is literal XML, null, or a short form such as "DEPTH 1000" that
  // the loop expands into nested elements.
  struct Case {
    const char* name;
    const char* input;  // null: no input file
    // When set, the target holds "kept" before the run, which a failed run must leave there.
    bool targetExists;
    bool overwrite;
    bool wellFormedCheck;
    bool ok;
    // The complete list in order: one finding more or less fails the case.
    std::vector<std::string> findings;  // "%t" stands for the target path, "%i" for the input
  };
  const std::vector<Case> cases = {
      {"target kept without overwrite",
       kXML,
       true,
       false,
       false,
       false,
       {"error: Already existing %t"}},
      {"malformed input",
       "<root><a></root>",
       false,
       false,
       false,
       false,
       {"error: Parser error on converting XML to JSON.", "error: expected end of tag 'a'",
        "error: input ended before all started tags were ended; last tag started is 'root'"}},
      {"missing input",
       nullptr,
       false,
       false,
       false,
       false,
       {"error: Parser error on converting XML to JSON.",
        "error: Unable to read the input file %i: No such file or directory"}},
      // A JSON reader takes 1000 levels: 1000 nested elements give that many.
      {"as deep as a JSON reader reads",
       "DEPTH 1000",
       false,
       false,
       true,
       true,
       {"message: Target path: %t", "message: The output JSON is well-formed."}},
      {"deeper than a JSON reader reads",
       "DEPTH 1001",
       false,
       false,
       false,
       false,
       {"error: Parser error on converting XML to JSON.",
        "error: The JSON of this document would nest objects and arrays deeper than 1000 "
        "levels, more than a JSON reader accepts."}},
      // Text beside a child makes an array holding the child in an object:
      // two levels for each element.
      {"deeper through mixed content than a JSON reader reads",
       "MIXED 600",
       false,
       false,
       false,
       false,
       {"error: Parser error on converting XML to JSON.",
        "error: The JSON of this document would nest objects and arrays deeper than 1000 "
        "levels, more than a JSON reader accepts."}},
      {"written", kXML, false, false, false, true, {"message: Target path: %t"}},
      {"replaced with overwrite", kXML, true, true, false, true, {"message: Target path: %t"}},
      {"checked after writing",
       kXML,
       false,
       false,
       true,
       true,
       {"message: Target path: %t", "message: The output JSON is well-formed."}},
  };
  // Each case gets a folder of its own, so a target left by one case cannot count as existing in
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path input = dir / "in.xml";
    const fs::path target = dir / "out.json";
    // A std::string must not be built from a null pointer, so a missing input becomes empty text
    // here. Whether the file gets written is decided further down by the pointer, not by this
    // text.
    std::string text = c.input ? c.input : "";
    // Both prefixes are six characters long, so substr(6) of "MIXED 600" is "600". The kind and
    // the number are read before the text is cleared. "MIXED 600" becomes 600 times "<a>t" and
    // then 600 end tags; at two levels for each element that is about 1200 levels, over the limit
    // of 1000, though 600 plain elements would fit.
    if (text.rfind("DEPTH ", 0) == 0 || text.rfind("MIXED ", 0) == 0) {
      const bool mixed = text[0] == 'M';
      const int depth = std::stoi(text.substr(6));
      text.clear();
      for (int i = 0; i < depth; ++i) text += mixed ? "<a>t" : "<a>";
      for (int i = 0; i < depth; ++i) text += "</a>";
    }
    if (c.input) WriteWholeFile(input, text);
    if (c.targetExists) WriteWholeFile(target, "kept");
    LXML2JSONConvertTask task;
    task.inputPath = Utf8ToUtf16(input.string());
    task.outputPath = Utf8ToUtf16(target.string());
    task.overwrite = c.overwrite;
    task.settings.WellFormedCheckOutput = c.wellFormedCheck;
    EXPECT_EQ(task.Run(), c.ok);
    std::vector<std::string> expected;
    // The loop works on a copy, which hides the outer `text`. The placeholders are filled in only
    // now because the paths depend on the folder made for this case. Each is replaced once, at its
    // first occurrence.
    for (std::string text : c.findings) {
      if (const auto at = text.find("%t"); at != std::string::npos)
        text.replace(at, 2, target.string());
      if (const auto at = text.find("%i"); at != std::string::npos)
        text.replace(at, 2, input.string());
      expected.push_back(text);
    }
    // The whole list is compared, so a follow-up error that goes missing or changes its place is
    // noticed too.
    EXPECT_EQ(Findings(task.results), expected);
    // The count is derived from the expected texts: rfind with position 0 matches only at the
    // start. "malformed input" gives 3, and "checked after writing" gives 0 because its two
    // findings are messages.
    EXPECT_EQ(task.results.GetErrorCount(),
              std::count_if(expected.begin(), expected.end(),
                            [](const std::string& f) { return f.rfind("error: ", 0) == 0; }));
    // Status, path and time are expected after failed runs as well, since these checks stand
    // outside any test of c.ok.
    EXPECT_EQ(task.results.GetStatus(), kValidateStatusConversion);
    EXPECT_EQ(task.results.path, task.inputPath);
    EXPECT_GT(task.results.time, 0);
    if (c.ok) {
      // Only the opening brace is checked here. The cases with the well-formed check cover the
      // rest of the output through their second message.
      EXPECT_EQ(ReadWholeFile(target).substr(0, 1), "{");
    } else if (c.targetExists) {
      EXPECT_EQ(ReadWholeFile(target), "kept");
    } else {
      // A failed run must not create the target, not even as an empty file.
      EXPECT_FALSE(fs::exists(target));
    }
    // Nothing but the input and the target.
    EXPECT_LE(ListTree(dir).size(), 2u);
  }
}

// Three situations are covered: the engine transforms, the engine fails, and one of engine and
// stylesheet is missing. The fake engine records its calls, which shows whether it was asked at
// all.
TEST_F(ConversionTasks, XMLToJSONRunsTheStylesheetOnlyWithEngineAndPath) {
  const std::u16string input = WriteFile("in.xml", kXML);
  testsupport::FakeXSLEngine engine;
  // This answer serves stylesheets without an entry of their own, such as good.xsl. Its words do
  // not occur in kXML, so finding them in the JSON shows that the transformed text was converted
  // and not the file.
  engine.defaultAnswer.output = u"<other>from the stylesheet</other>";
  // This stylesheet fails with no output, which the task has to report under the stylesheet's
  // name, followed by the engine's own error.
  engine.answers[u"broken.xsl"] = {false, u""};

  LXML2JSONConvertTask transformed;
  transformed.inputPath = input;
  transformed.outputPath = Path16("transformed.json");
  transformed.settings.TransformFirst = true;
  transformed.settings.StylesheetPath = u"good.xsl";
  // The task is given a pointer, so the engine is declared before the tasks and lives longer than
  // they do.
  transformed.SetXSLEngine(&engine);
  EXPECT_TRUE(transformed.Run());
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].stylesheet, u"good.xsl");
  EXPECT_EQ(engine.calls[0].input, input);
  EXPECT_NE(ReadFile("transformed.json").find("from the stylesheet"), std::string::npos);

  LXML2JSONConvertTask failing;
  failing.inputPath = input;
  failing.outputPath = Path16("failing.json");
  failing.settings.TransformFirst = true;
  failing.settings.StylesheetPath = u"broken.xsl";
  failing.SetXSLEngine(&engine);
  EXPECT_FALSE(failing.Run());
  EXPECT_EQ(
      Findings(failing.results),
      (std::vector<std::string>{"error: Error on transforming input XML with stylesheet broken.xsl",
                                "error: fake transformation failed"}));
  // The transformation comes before any writing, and its failure must leave no output file.
  EXPECT_FALSE(fs::exists(PathOf("failing.json")));

  // Without an engine, or without a stylesheet, the file itself is converted.
  engine.calls.clear();
  // The first pass has a stylesheet but no engine, the second an engine but an empty stylesheet
  // path. TransformFirst is on in both, so the missing half alone makes the task convert the file
  // as it is.
  for (const bool withEngine : {false, true}) {
    LXML2JSONConvertTask plain;
    plain.inputPath = input;
    plain.outputPath = Path16(withEngine ? "no-stylesheet.json" : "no-engine.json");
    plain.overwrite = true;
    plain.settings.TransformFirst = true;
    plain.settings.StylesheetPath = withEngine ? u"" : u"good.xsl";
    if (withEngine) plain.SetXSLEngine(&engine);
    EXPECT_TRUE(plain.Run());
    EXPECT_NE(ReadFile(withEngine ? "no-stylesheet.json" : "no-engine.json").find("text"),
              std::string::npos);
  }
  // The calls were cleared before the loop, so an entry here could only come from the pass that
  // had an engine and no stylesheet.
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(ConversionTasks, WellFormedCheckCopiesTheCheckersFindings) {
  // Attribute prefixes that are not valid JSON names do not exist, so the
  // check is run on output that is well-formed: it adds exactly its message.
  const std::u16string input = WriteFile("in.xml", "<r><v>1</v><v>2</v></r>");
  LXML2JSONConvertTask task;
  task.inputPath = input;
  // Neither "sub" nor "sub/folder" exists before the run; the task has to make them.
  task.outputPath = Path16("sub/folder/out.json");
  task.settings.WellFormedCheckOutput = true;
  task.settings.MinifyOutput = true;
  ASSERT_TRUE(task.Run());
  // The check runs on the finished output, so its message comes after the one naming the target
  // path.
  EXPECT_EQ(Findings(task.results).back(), "message: The output JSON is well-formed.");
  EXPECT_TRUE(task.results.done);
  EXPECT_FALSE(ReadFile("sub/folder/out.json").empty());
}

// --- JSON to XML --------------------------------------------------------

TEST_F(ConversionTasks, JSONToXMLSaveThenLoadKeepsItsParameters) {
  // The document made here belongs to the test and is freed by release() at the end, together with
  // its nodes. The element must not be used after that.
  auto* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
  xercesc::DOMDocument* document =
      implementation->createDocument(nullptr, u"batch_settings", nullptr);
  LJSON2XMLConvertTask saved;
  saved.inputPath = u"in & out.json";
  saved.outputPath = u"/data/out.xml";
  saved.overwrite = true;
  // CreateXML returns an element of this document without putting it into the tree; the caller
  // appends it where it belongs.
  xercesc::DOMElement* element = saved.CreateXML(document);
  document->getDocumentElement()->appendChild(element);
  EXPECT_EQ(std::u16string(element->getAttribute(u"type")), u"json2xml");

  LJSON2XMLConvertTask loaded;
  // Loading into a fresh task shows that the three values come from the element and not from what
  // the first task still holds.
  ASSERT_TRUE(loaded.Load(element));
  EXPECT_EQ(loaded.inputPath, saved.inputPath);
  EXPECT_EQ(loaded.outputPath, saved.outputPath);
  EXPECT_TRUE(loaded.overwrite);

  // Without parameters nothing changes.
  LJSON2XMLConvertTask untouched;
  // The path is set beforehand, so a Load that cleared the members before finding no parameters
  // would show up. An element without parameters and a null element both have to return false.
  untouched.inputPath = u"kept";
  EXPECT_FALSE(untouched.Load(document->createElement(u"task")));
  EXPECT_EQ(untouched.inputPath, u"kept");
  EXPECT_FALSE(untouched.Load(nullptr));
  // The call has no result to compare; the test passes this point if a null document is tolerated.
  saved.Save(nullptr, element);  // nothing to write into
  document->release();
}

TEST_F(ConversionTasks, JSONToXMLReportsEachOutcome) {
  struct Case {
    const char* name;
    const char* input;
    bool targetExists;
    bool overwrite;
    bool ok;
    // A text ending in a blank is completed with the target path; any other is the whole finding.
    std::string finding;
  };
  const Case cases[] = {
      {"target kept without overwrite", kJSON, true, false, false, "error: Already existing "},
      {"malformed input", "{\"a\": [1, }", false, false, false,
       "error: Parser error(s) on converting JSON to XML."},
      {"written", kJSON, false, false, true, "message: Target path: "},
      {"replaced with overwrite", kJSON, true, true, true, "message: Target path: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    WriteWholeFile(dir / "in.json", c.input);
    if (c.targetExists) WriteWholeFile(dir / "out.xml", "kept");
    LJSON2XMLConvertTask task;
    task.inputPath = Utf8ToUtf16((dir / "in.json").string());
    task.outputPath = Utf8ToUtf16((dir / "out.xml").string());
    task.overwrite = c.overwrite;
    EXPECT_EQ(task.Run(), c.ok);
    // "error: Already existing " ends in a blank and gets the path of out.xml appended, while
    // "error: Parser error(s) on converting JSON to XML." ends in a full stop and is taken as it
    // stands. back() needs a text that is not empty, which holds for the four cases.
    const std::string expected =
        c.finding.back() == ' ' ? c.finding + (dir / "out.xml").string() : c.finding;
    EXPECT_EQ(Findings(task.results), std::vector<std::string>{expected});
    EXPECT_EQ(task.results.done, c.ok);
    // An absent file reads as empty text here, so the malformed case compares with "". That alone
    // would not tell an absent target from an empty one; the count of files at the end of the loop
    // does.
    const std::string written = ReadWholeFile(dir / "out.xml");
    if (c.ok) {
      EXPECT_NE(written.find("<root>"), std::string::npos) << written;
    } else {
      EXPECT_EQ(written, c.targetExists ? "kept" : "");
    }
    // Two entries are the input and the target, whether written or kept. The malformed case has no
    // target, so only in.json may remain: 1.
    EXPECT_EQ(ListTree(dir).size(), c.ok || c.targetExists ? 2u : 1u);
  }
}

// --- JSON to CSV --------------------------------------------------------

const char kCSVJSON[] = "[{\"name\": \"a\", \"n\": 1}, {\"name\": \"b\", \"n\": 2}]";

// The two columns of kCSVJSON.
LJSON2CSVSettings CSVSettings() {
  // The header row repeats these definitions as they stand, so a CSV file made with them starts
  // with "/name". The fields are separated by semicolons, which gives rows such as "b;2".
  LJSON2CSVSettings settings;
  settings.columnDefinitions = {u"/name", u"/n"};
  return settings;
}

TEST_F(ConversionTasks, JSONToCSVWritesAByteOrderMarkOnlyForUTF16) {
  const std::u16string input = WriteFile("in.json", kCSVJSON);
  for (const TextEncoding encoding : {kEncodingUtf16, kEncodingUtf8, kEncodingAscii}) {
    SCOPED_TRACE(encoding);
    LJSON2CSVConvertTask task;
    task.inputPath = input;
    // The number of the encoding is part of the name, so the three outputs do not meet and
    // overwrite can stay off.
    task.outputPath = Path16("out" + std::to_string(encoding) + ".csv");
    task.settings = CSVSettings();
    // The encoding is set after the settings are assigned as a whole; the other way round it would
    // be lost.
    task.settings.encoding = encoding;
    ASSERT_TRUE(task.Run());
    EXPECT_TRUE(task.results.done);
    EXPECT_EQ(task.results.GetStatus(), kValidateStatusJSONToCSV);
    EXPECT_EQ(Findings(task.results),
              std::vector<std::string>{"message: Output path: " + Utf16ToUtf8(task.outputPath)});
    // Once the text is in the file, the task's buffer has to be empty again.
    EXPECT_EQ(task.output.GetTotalSize(), 0u);
    const std::string bytes = ReadFile("out" + std::to_string(encoding) + ".csv");
    if (encoding == kEncodingUtf16) {
      // The length 4 is given because the expected bytes contain a zero, at which the constructor
      // would otherwise stop after three. They are the mark FF FE and then "/" as 2F 00, low byte
      // first.
      EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE/\0", 4));
    } else {
      // The header has to start at the very first byte, so a mark of any kind in front of it would
      // fail here.
      EXPECT_EQ(bytes.substr(0, 5), "/name");
      EXPECT_NE(bytes.find("b;2"), std::string::npos) << bytes;
    }
  }
}

TEST_F(ConversionTasks, JSONToCSVWithoutOutputPathKeepsItsText) {
  LJSON2CSVConvertTask task;
  task.inputPath = WriteFile("in.json", kCSVJSON);
  task.settings = CSVSettings();
  // The result false does not mean an error here: no finding is reported, and the CSV text waits
  // in task.output for the caller. `done` stays false because no file was written.
  EXPECT_FALSE(task.Run());
  EXPECT_TRUE(task.results.findings.empty());
  EXPECT_FALSE(task.results.done);
  const std::string csv = Utf16ToUtf8(Text(task.output));
  EXPECT_NE(csv.find("name"), std::string::npos);
  EXPECT_NE(csv.find("b"), std::string::npos);
}

// The three runs share the target out.csv and fail at different points: before converting, while
// reading the input, and after a conversion that gave no text. The old content has to survive each
// of them.
TEST_F(ConversionTasks, JSONToCSVReportsItsFailures) {
  WriteFile("in.json", kCSVJSON);
  WriteFile("out.csv", "kept");
  LJSON2CSVConvertTask existing;
  existing.settings = CSVSettings();
  existing.inputPath = Path16("in.json");
  existing.outputPath = Path16("out.csv");
  EXPECT_FALSE(existing.Run());
  EXPECT_EQ(Findings(existing.results),
            std::vector<std::string>{"error: Already existing " + PathOf("out.csv")});
  EXPECT_EQ(ReadFile("out.csv"), "kept");

  LJSON2CSVConvertTask missing;
  missing.settings = CSVSettings();
  missing.inputPath = Path16("missing.json");
  missing.outputPath = Path16("out.csv");
  // With overwrite on, the existing target cannot be what stops this run; only the missing input
  // can.
  missing.overwrite = true;
  EXPECT_FALSE(missing.Run());
  EXPECT_EQ(Findings(missing.results).back(), "error: Parser error on converting JSON to CSV.");
  EXPECT_EQ(ReadFile("out.csv"), "kept");

  LJSON2CSVConvertTask empty;
  empty.inputPath = WriteFile("empty.json", "[]");
  empty.outputPath = Path16("out.csv");
  empty.overwrite = true;
  empty.settings = CSVSettings();
  // A header row would be output in itself. Without it the empty array produces no text at all,
  // which is the case wanted here.
  empty.settings.createHeaderRow = false;
  EXPECT_FALSE(empty.Run());
  EXPECT_EQ(Findings(empty.results).back(), "error: The generated CSV output is empty.");
  EXPECT_EQ(ReadFile("out.csv"), "kept");
  // The three files are in.json, out.csv and empty.json. A temporary file left by one of the runs
  // would be a fourth.
  EXPECT_EQ(ListTree(temp_).size(), 3u);
}

// Streaming into the output file writes the bytes the buffered road writes,
// holds no text in the buffer, and names each way a run can end.
TEST_F(ConversionTasks, JSONToCSVStreamedIntoTheFileWritesWhatTheBufferedRunWrites) {
  const std::u16string input = WriteFile("in.json", kCSVJSON);
  for (const TextEncoding encoding : {kEncodingUtf16, kEncodingUtf8, kEncodingAscii}) {
    SCOPED_TRACE(encoding);
    // Indexed by `stream`: 0 holds the bytes of the buffered run, 1 those of the streamed one.
    std::string written[2];
    for (const bool stream : {false, true}) {
      const std::string name = "out" + std::to_string(encoding) + (stream ? "s" : "b") + ".csv";
      LJSON2CSVConvertTask task;
      task.inputPath = input;
      task.outputPath = Path16(name);
      task.settings = CSVSettings();
      task.settings.encoding = encoding;
      task.streamOutput = stream;
      ASSERT_TRUE(task.Run());
      EXPECT_EQ(task.outcome, LJSON2CSVOutcome::Written);
      EXPECT_TRUE(task.results.done);
      EXPECT_EQ(Findings(task.results),
                std::vector<std::string>{"message: Output path: " + PathOf(name)});
      // This holds for both ways of running: buffered text is dropped after it was written, and
      // streamed text must not stay behind either.
      EXPECT_EQ(task.output.GetTotalSize(), 0u);
      written[stream] = ReadFile(name);
    }
    EXPECT_EQ(written[1], written[0]);
  }
}

TEST_F(ConversionTasks, JSONToCSVStreamedKeepsTheOldFileOnEveryFailure) {
  WriteFile("good.json", kCSVJSON);
  // The first record is complete and the second breaks off, so the error comes when a row may
  // already have been produced. That row must not reach the old file.
  WriteFile("broken.json", "[{\"name\": \"a\", \"n\": 1}, {\"name\":");
  WriteFile("empty.json", "[]");
  // A folder exists under this name but cannot be read as a file, which is a different failure
  // from a missing input.
  fs::create_directory(PathOf("folder.json"));
  struct Case {
    const char* what;
    const char* input;
    const char* output;
    bool createFolders;
    LJSON2CSVOutcome outcome;
    std::string lastFinding;  // "%o" stands for the output path
  };
  const Case cases[] = {
      {"input with errors", "broken.json", "out.csv", true, LJSON2CSVOutcome::NotConverted,
       "error: Parser error on converting JSON to CSV."},
      {"no input", "missing.json", "out.csv", true, LJSON2CSVOutcome::NotConverted,
       "error: Parser error on converting JSON to CSV."},
      {"a folder as input", "folder.json", "out.csv", true, LJSON2CSVOutcome::NotConverted,
       "error: Parser error on converting JSON to CSV."},
      {"nothing produced", "empty.json", "out.csv", true, LJSON2CSVOutcome::Empty,
       "error: The generated CSV output is empty."},
      {"a missing folder not made", "good.json", "new/out.csv", false, LJSON2CSVOutcome::NotWritten,
       "error: Error on saving CSV output:\n%o\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old content is written anew for each case, so a case that damaged it does not make the
    // following ones fail as well.
    WriteFile("out.csv", "kept");
    LJSON2CSVConvertTask task;
    task.inputPath = Path16(c.input);
    task.outputPath = Path16(c.output);
    task.settings = CSVSettings();
    // The input is turned into a std::string because comparing two char pointers would compare
    // addresses and not the text. Only the empty input goes without a header, so that its output
    // is really empty.
    task.settings.createHeaderRow = std::string(c.input) != "empty.json";
    task.overwrite = true;
    task.streamOutput = true;
    task.createFolders = c.createFolders;
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(task.outcome, c.outcome);
    EXPECT_FALSE(task.results.done);
    ASSERT_FALSE(task.results.findings.empty());
    std::string expected = c.lastFinding;
    if (const auto at = expected.find("%o"); at != std::string::npos)
      expected.replace(at, 2, PathOf(c.output));
    const std::string last = Findings(task.results).back();
    // Only the start is compared, as long as the expected text. What may follow the path and the
    // blank line in the saving error is left open.
    EXPECT_EQ(last.substr(0, expected.size()), expected) << last;
    EXPECT_EQ(ReadFile("out.csv"), "kept");
    // The folder must not appear even in the last case, whose output path lies in it, because
    // createFolders is off there.
    EXPECT_FALSE(fs::exists(PathOf("new")));
  }
  // An unreadable input is named with the reason.
  LJSON2CSVConvertTask missing;
  // The loop looked at the last finding, the general parser error. This run checks the first one,
  // which has to name the file and be followed by a reason.
  missing.inputPath = Path16("missing.json");
  missing.outputPath = Path16("out.csv");
  missing.overwrite = true;
  missing.streamOutput = true;
  missing.settings = CSVSettings();
  missing.Run();
  EXPECT_EQ(Findings(missing.results)
                .front()
                .rfind("error: Unable to read the input file " + PathOf("missing.json") + ": ", 0),
            0u)
      << Findings(missing.results).front();
  // The folders are made when asked for; an existing file is kept unless
  // overwrite is on.
  LJSON2CSVConvertTask made;
  // createFolders is left at its default, which has to make both "new" and "deeper". No file is
  // there yet, so overwrite is not needed.
  made.inputPath = Path16("good.json");
  made.outputPath = Path16("new/deeper/out.csv");
  made.settings = CSVSettings();
  made.streamOutput = true;
  EXPECT_TRUE(made.Run());
  EXPECT_NE(ReadFile("new/deeper/out.csv").find("b;2"), std::string::npos);
  // The file still holds "kept" from the last pass of the loop. Overwrite is left at its default,
  // which must keep it and say so through the outcome.
  LJSON2CSVConvertTask existing;
  existing.inputPath = Path16("good.json");
  existing.outputPath = Path16("out.csv");
  existing.settings = CSVSettings();
  existing.streamOutput = true;
  EXPECT_FALSE(existing.Run());
  EXPECT_EQ(existing.outcome, LJSON2CSVOutcome::TargetExists);
  EXPECT_EQ(ReadFile("out.csv"), "kept");
}

// A long output goes into the file while it is produced; the caller still
// hears of every row.
TEST_F(ConversionTasks, JSONToCSVStreamedPassesTheRowsToTheCallerAndTheTextToTheFile) {
  std::string json = "[";
  const int rows = 30000;
  // A comma goes before each record but the first, so the array stays valid JSON. The number in
  // the record is its index, from 0 to 29999, which lets the end of the output be recognised.
  for (int i = 0; i < rows; ++i)
    json += (i ? "," : "") + std::string("{\"name\": \"") + std::string(40, 'v') +
            "\", \"n\": " + std::to_string(i) + "}";
  json += "]";
  // Counts the rows and leaves the growing buffer alone, so taking the text out of it remains the
  // task's own work.
  struct Rows : LCSVOutputFromJSONCallbackInterface {
    int seen = 0;
    void OnRowWritten(std::int32_t) override { ++seen; }
    void OnOutputGrown(LMemChunkBuffer&) override {}
  } counted;
  LJSON2CSVConvertTask task;
  task.inputPath = WriteFile("long.json", json);
  task.outputPath = Path16("long.csv");
  task.settings = CSVSettings();
  task.streamOutput = true;
  task.callbacks = &counted;
  ASSERT_TRUE(task.Run());
  // A lower bound, so a further call, for instance for the header row, does no harm.
  EXPECT_GE(counted.seen, rows);
  // A row is 40 letters, a semicolon, the number and a line end: 43 to 47 bytes. The 30000 rows
  // come to about 1.4 million bytes, or 2.8 million when held as UTF-16, which is above the
  // 2097152 compared with below.
  const std::string csv = ReadFile("long.csv");
  // Past the size at which the text goes out to the file, more than once.
  EXPECT_GT(2 * csv.size(), std::size_t{2} << 20);
  // One line end for each row and one for the header, so 30001. The last row has its line end too,
  // and the seven characters compared next are the end of that row.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), rows + 1);
  EXPECT_EQ(csv.substr(csv.size() - 7), ";29999\n");
}

// --- XML pretty print ---------------------------------------------------

// Enough elements below the root for its text to go out in many pieces:
// the printer hands a parent's text on every 2000 children.
std::string ManyItemsXML(int items = 24000) {
  // At one piece for 2000 children, the default 24000 items allow 12 pieces, and 4500 items allow
  // 2 before the end. The items are numbered from 0, so the last of the default is 23999.
  std::string xml = "<?xml version=\"1.0\"?>\n<list>";
  for (int i = 0; i < items; ++i) xml += "<i n=\"" + std::to_string(i) + "\">v</i>";
  return xml + "</list>";
}

// Overwrite is on because a test may name the input as the output too. The number of pieces is
// handed back only to callers that pass a pointer.
std::string PrettyPrintOf(const fs::path& input, const fs::path& output, std::uint64_t pieceBytes,
                          std::uint64_t* pieces = nullptr) {
  LXML2PrettyPrintConvertTask task;
  task.inputPath = Utf8ToUtf16(input.string());
  task.outputPath = Utf8ToUtf16(output.string());
  task.overwrite = true;
  task.pieceBytes = pieceBytes;
  // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning a
  // string does not allow.
  EXPECT_TRUE(task.Run());
  if (pieces) *pieces = task.lastRunPieces;
  return ReadWholeFile(output);
}

TEST_F(ConversionTasks, PrettyPrintInPiecesEqualsTheOnePieceOutput) {
  const std::u16string input = WriteFile("in.xml", ManyItemsXML());
  std::uint64_t pieces = 0;
  const std::string whole =
      PrettyPrintOf(PathOf("in.xml"), PathOf("whole.xml"), kPrettyPrintPieceBytes, &pieces);
  // With the standard piece size this document stays below the limit and is written in one go,
  // counted as 0 pieces. With 4096 bytes, 2000 items are far more than one piece, so the text goes
  // out nearly each time the printer hands it on.
  EXPECT_EQ(pieces, 0u);
  const std::string pieced = PrettyPrintOf(PathOf("in.xml"), PathOf("pieced.xml"), 4096, &pieces);
  EXPECT_GT(pieces, 5u);
  EXPECT_EQ(pieced, whole);
  EXPECT_NE(whole.find("\n  <i n=\"23999\">v</i>"), std::string::npos);
}

TEST_F(ConversionTasks, PrettyPrintOntoItsOwnInputReplacesItWhole) {
  const std::string source = ManyItemsXML(12000);
  WriteFile("reference.xml", source);
  // The expected text comes from a separate copy with a separate output, so it does not depend on
  // how a run onto its own input behaves.
  const std::string expected =
      PrettyPrintOf(PathOf("reference.xml"), PathOf("expected.xml"), kPrettyPrintPieceBytes);
  for (const std::uint64_t pieceBytes : {kPrettyPrintPieceBytes, std::uint64_t{4096}}) {
    SCOPED_TRACE(pieceBytes);
    // The previous pass replaced the file with its printed form, so the source is put back first.
    WriteFile("self.xml", source);
    EXPECT_EQ(PrettyPrintOf(PathOf("self.xml"), PathOf("self.xml"), pieceBytes), expected);
  }
  // The three files are reference.xml, expected.xml and self.xml; nothing temporary may be left
  // beside them.
  EXPECT_EQ(ListTree(temp_).size(), 3u);
}

TEST_F(ConversionTasks, FailedPrettyPrintLeavesTheTargetAsItWas) {
  // The parse error comes after many pieces went out.
  std::string broken = ManyItemsXML();
  // An item near the end is 18 characters long, so the break lies about ten items before the end.
  // Nearly all of the text has been printed by the time the parser stops.
  broken.insert(broken.size() - 200, "<unclosed>");
  WriteFile("broken.xml", broken);
  WriteFile("target.xml", "the user's file");
  LXML2PrettyPrintConvertTask task;
  task.inputPath = Path16("broken.xml");
  task.outputPath = Path16("target.xml");
  task.overwrite = true;
  task.pieceBytes = 4096;
  EXPECT_FALSE(task.Run());
  // The count is kept for a failed run too. It shows that pieces had really gone out before the
  // error, without which the unchanged target would prove little.
  EXPECT_GT(task.lastRunPieces, 5u);
  EXPECT_EQ(Findings(task.results),
            std::vector<std::string>{"error: Parser error on converting XML."});
  EXPECT_EQ(ReadFile("target.xml"), "the user's file");
  EXPECT_EQ(ListTree(temp_), (std::vector<std::string>{"broken.xml", "target.xml"}));

  // Here the input is good and overwrite is left off, so the existing target alone stops the run.
  LXML2PrettyPrintConvertTask kept;
  kept.inputPath = WriteFile("good.xml", kXML);
  kept.outputPath = Path16("target.xml");
  EXPECT_FALSE(kept.Run());
  EXPECT_EQ(Findings(kept.results),
            std::vector<std::string>{"error: Already existing " + PathOf("target.xml")});
  EXPECT_EQ(ReadFile("target.xml"), "the user's file");
}

// --- Every task's writer -------------------------------------------------

// Runs `run` (input path, output path) → result over the shared hostile
// targets, with the bytes a plain run writes.
void CheckTaskWriter(const std::string& inputName, const std::string& input,
                     const std::function<bool(const std::u16string&, const std::u16string&)>& run) {
  // The expected bytes come from a plain run of the same task in a folder of its own. The check is
  // therefore about how the bytes reach the target; whether they are the right conversion is left
  // to the tests above.
  TempFolder reference;
  WriteWholeFile(reference / inputName, input);
  ASSERT_TRUE(run(Utf8ToUtf16((reference / inputName).string()),
                  Utf8ToUtf16((reference / "expected").string())));
  const std::string bytes = ReadWholeFile(reference / "expected");
  // Empty expected bytes would also match a target that was merely emptied, so the comparison is
  // not begun with them. ASSERT leaves only this function, and the caller goes on with its next
  // task.
  ASSERT_FALSE(bytes.empty());
  testsupport::CheckHostileTargets(
      bytes,
      [&](const TempFolder& dir, const std::string& target) {
        // The target name comes from the shared check, while the input keeps its name, under which
        // the callable that follows puts it into the folder.
        return run(Utf8ToUtf16((dir / inputName).string()), Utf8ToUtf16((dir / target).string()));
      },
      [&](const TempFolder& dir, const std::string&) { WriteWholeFile(dir / inputName, input); });
}

TEST(ConversionTaskWriters, EveryTaskWritesHostileTargetsSafely) {
  {
    SCOPED_TRACE("xml2json");
    CheckTaskWriter("in.xml", kXML, [](const std::u16string& in, const std::u16string& out) {
      LXML2JSONConvertTask task;
      task.inputPath = in;
      task.outputPath = out;
      task.overwrite = true;
      return task.Run();
    });
  }
  {
    SCOPED_TRACE("json2xml");
    CheckTaskWriter("in.json", kJSON, [](const std::u16string& in, const std::u16string& out) {
      LJSON2XMLConvertTask task;
      task.inputPath = in;
      task.outputPath = out;
      task.overwrite = true;
      return task.Run();
    });
  }
  // Both ways of producing the CSV are run, since streaming writes to the file during the
  // conversion and the buffered way only after it.
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "json2csv, streamed" : "json2csv");
    CheckTaskWriter("in.json", kCSVJSON,
                    [stream](const std::u16string& in, const std::u16string& out) {
                      LJSON2CSVConvertTask task;
                      task.inputPath = in;
                      task.outputPath = out;
                      task.overwrite = true;
                      task.streamOutput = stream;
                      task.settings = CSVSettings();
                      return task.Run();
                    });
  }
  // The 4500 items are handed on at 2000 and at 4000 children, each time far more than 256 bytes,
  // so the second pass writes in pieces.
  for (const std::uint64_t pieceBytes : {kPrettyPrintPieceBytes, std::uint64_t{256}}) {
    SCOPED_TRACE("pretty print, pieces of " + std::to_string(pieceBytes));
    CheckTaskWriter("in.xml", ManyItemsXML(4500),
                    [pieceBytes](const std::u16string& in, const std::u16string& out) {
                      LXML2PrettyPrintConvertTask task;
                      task.inputPath = in;
                      task.outputPath = out;
                      task.overwrite = true;
                      task.pieceBytes = pieceBytes;
                      return task.Run();
                    });
  }
}

TEST(ConversionTaskWriters, FullDiskAndReadOnlyFolderLeaveTheTargetAsItWas) {
  TempFolder dir;
  WriteWholeFile(dir / "big.xml", ManyItemsXML());
  WriteWholeFile(dir / "in.json", kJSON);
  {
    // The block ends the mount before the next one is made and before the folder is deleted.
    ScopedTmpfs disk(dir / "small", "size=64k");
    // A process without the right to mount skips the whole test, including the read-only part
    // below.
    if (!disk.mounted()) TESLOOM_ENVIRONMENT_SKIP("this process may not mount a tmpfs");
    WriteWholeFile(dir / "small" / "target.xml", "the user's file");
    // The printed text is some 500000 bytes, well above the 64k of the disk, so the space runs out
    // with either piece size: once when writing in one go, once between pieces.
    for (const std::uint64_t pieceBytes : {kPrettyPrintPieceBytes, std::uint64_t{4096}}) {
      SCOPED_TRACE(pieceBytes);
      LXML2PrettyPrintConvertTask task;
      task.inputPath = Utf8ToUtf16((dir / "big.xml").string());
      task.outputPath = Utf8ToUtf16((dir / "small" / "target.xml").string());
      task.overwrite = true;
      task.pieceBytes = pieceBytes;
      EXPECT_FALSE(task.Run());
      // ASSERT, because the next check reads the first finding and there must be one. A full disk
      // is to be reported once, not once for each piece.
      ASSERT_EQ(task.results.findings.size(), 1u);
      EXPECT_NE(Utf16ToUtf8(task.results.findings[0]->description).find("Unable to write"),
                std::string::npos);
      EXPECT_EQ(ReadWholeFile(dir / "small" / "target.xml"), "the user's file");
      EXPECT_EQ(ListTree(dir).size(), 4u);  // big.xml, in.json, small, small/target.xml
    }
  }
  {
    ScopedTmpfs readOnly(dir / "ro", "size=1m");
    // A mount has already succeeded at this point, so a refusal here is a failure and no reason to
    // skip.
    ASSERT_TRUE(readOnly.mounted());
    // The old target has to be written while the file system still accepts it; after MakeReadOnly
    // this would fail.
    WriteWholeFile(dir / "ro" / "out.xml", "kept");
    ASSERT_TRUE(readOnly.MakeReadOnly());
    LJSON2XMLConvertTask task;
    // The input lies outside the read-only mount, so reading and converting succeed and only the
    // writing can fail.
    task.inputPath = Utf8ToUtf16((dir / "in.json").string());
    task.outputPath = Utf8ToUtf16((dir / "ro" / "out.xml").string());
    task.overwrite = true;
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(ReadWholeFile(dir / "ro" / "out.xml"), "kept");
    // A failed write must not look like a success: the task either stays not done or holds at
    // least one error.
    EXPECT_FALSE(task.results.done && task.results.GetErrorCount() == 0);
  }
}

}  // namespace
