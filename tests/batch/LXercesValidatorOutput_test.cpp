/*
 * Checks the XML log that a batch run writes, both as a DOM tree and as text. A test gives the
 * sink a root element, begins a unit, sends results and messages, and then has the log written by
 * Finish or WriteProgress. The outcome is parsed back, or compared with what the DOM serializer
 * makes of the same content. In streaming mode a unit's entries go to a part file that the main
 * log includes through XInclude. Sinks of one test share the fixture's document, so tests that
 * reuse the root empty it between sinks.
 */
#include "batch/LXercesValidatorOutput.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "batch/LBatchUnit.h"
#include "batch/ResultLogXML.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "platform/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

// Keeps Xerces initialised for the whole test run. It is registered by a namespace-scope variable,
// hence before main, and GoogleTest owns and deletes the object.
class XercesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { XMLPlatformUtils::Initialize(); }
  void TearDown() override { XMLPlatformUtils::Terminate(); }
};
::testing::Environment* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

// Makes a set that differs between calls just in path and validity. The general text holds markup
// characters, so a test that leaves it alone also checks escaping.
std::unique_ptr<LValidateResults> Results(std::u16string path, bool valid) {
  auto results = std::make_unique<LValidateResults>();
  results->path = std::move(path);
  results->done = true;
  results->valid = valid;
  results->schemaDtdRef = true;
  // A fixed time keeps the written text the same from run to run.
  results->time = 1700000000;
  results->general = u"general <text> & more";
  return results;
}

// Position, pointer and file are the same for each finding, so tests can check them as constants
// and vary the kind and description alone.
void AddFinding(LValidateResults& results, std::int32_t kind, std::u16string description) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = 3;
  finding->column = 14;
  finding->description = std::move(description);
  finding->jsonpointerInstance = u"/a/0";
  finding->file = u"/d/inc.xsd";
  results.AddFinding(std::move(finding));
}

// Fills the fields that end up as attributes of the unit: the validator kind appears as
// JSONSchema, the folder with its path and subfolders flag, and the schema path.
std::unique_ptr<LValidationBatchUnit> Unit(std::u16string folder, std::u16string schema) {
  auto unit = std::make_unique<LValidationBatchUnit>();
  unit->validatorKind = kValidatorJSONSchema;
  unit->folderSettings = std::make_unique<LBatchFolderSettings>();
  unit->folderSettings->path = std::move(folder);
  unit->folderSettings->includeSubfolders = true;
  unit->externalSchema = std::move(schema);
  return unit;
}

// Parses the text; the caller's parser owns the document.
DOMDocument* Parse(XercesDOMParser& parser, const std::string& text) {
  // The source reads the caller's bytes in place, so the text must stay alive until parse returns.
  // The DOM built from it holds its own copies.
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "log");
  // With namespaces on, a prefix that is used but not declared counts as an error, which matters
  // for logs that use XInclude elements.
  parser.setDoNamespaces(true);
  parser.parse(source);
  // Any counted error gives null, so a damaged log stops the caller at its null check instead of
  // yielding a partial tree.
  return parser.getErrorCount() == 0 ? parser.getDocument() : nullptr;
}

// An absent attribute reads as an empty string, the same as an empty one. Tests that care about
// the difference ask hasAttribute.
std::string Attribute(DOMElement* element, const char16_t* name) {
  return Utf16ToUtf8(element->getAttribute(name));
}

// Finds the element child with the given name and zero-based index, or null if there are too few.
// Names are compared with their prefix, and the parent must not be null.
DOMElement* Child(DOMNode* parent, const char16_t* name, int index = 0) {
  for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
    // The index goes down only after type and name have matched, because of the order of the
    // conditions. For children file, error, file and index 1, the first file lowers it to 0, error
    // leaves it alone, and the second file is returned.
    if (child->getNodeType() == DOMNode::ELEMENT_NODE &&
        XMLString::equals(child->getNodeName(), name) && index-- == 0)
      return static_cast<DOMElement*>(child);
  }
  return nullptr;
}

// Gives each test its own document with an empty log root, plus a temporary folder. The sinks
// borrow the document and root, and the fixture keeps ownership.
class ResultLog : public ::testing::Test {
protected:
  void SetUp() override {
    implementation_ = DOMImplementationRegistry::getDOMImplementation(u"LS");
    document_ = implementation_->createDocument();
    root_ = document_->createElement(u"log");
    document_->appendChild(root_);
  }
  // Releasing the document also frees the nodes it created that were never attached, such as the
  // file elements the limit test builds.
  void TearDown() override { document_->release(); }

  DOMImplementation* implementation_ = nullptr;
  DOMDocument* document_ = nullptr;
  DOMElement* root_ = nullptr;
  testsupport::TempFolder temp_{"result-log"};
};

}  // namespace

TEST_F(ResultLog, TwoUnitBatchParsesBackWithEveryField) {
  LXercesValidatorOutput output(document_);
  output.SetRootElement(root_);
  output.isoTime = true;
  // No unit has begun yet, so there is no element to hold the message and the sink answers false.
  EXPECT_FALSE(output.OutputMessage(u"before any unit"));

  auto first = Unit(u"/data/a", u"/s/schema.json");
  EXPECT_TRUE(output.BeginBatchUnit(*first));
  auto invalid = Results(u"/data/a/x&y.json", false);
  // Three hazards in one text: markup that is dropped, the sequence that closes a CDATA section,
  // and the control character U+0001. XML 1.0 does not allow the last, and the log is expected to
  // hold U+FFFD in its place, the bytes EF BF BD.
  AddFinding(*invalid, kValidateResultError, u"<b>bad</b> ]]> \x01 value");
  // Covers a kind written as undefined together with an empty description, whose element must
  // still be there but without children.
  AddFinding(*invalid, kValidateResultValidationFix, u"");
  EXPECT_TRUE(output.OutputResults(*invalid));
  EXPECT_TRUE(output.OutputMessage(u"Unable to start batch at /nowhere"));

  // The base class has neither a validator nor a folder, so its element must come out without
  // those attributes.
  LBatchUnit plain;
  EXPECT_TRUE(output.BeginBatchUnit(plain));
  auto wellFormed = Results(u"/data/b.xml", true);
  // In this mode the log carries well_formed in place of valid.
  wellFormed->wellFormedMode = true;
  wellFormed->wellFormed = true;
  EXPECT_TRUE(output.OutputResults(*wellFormed));

  const std::string logPath = (temp_ / "run.xml").string();
  output.Finish(Utf8ToUtf16(logPath));
  EXPECT_TRUE(output.GetWriteError().empty());

  // Has to outlive the elements looked at below, because it owns their document.
  XercesDOMParser parser;
  DOMDocument* log = Parse(parser, testsupport::ReadWholeFile(logPath));
  ASSERT_NE(log, nullptr);
  DOMElement* unit = Child(log->getDocumentElement(), u"batch_unit");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Attribute(unit, u"validator"), "JSONSchema");
  EXPECT_EQ(Attribute(unit, u"external_schema"), "/s/schema.json");
  EXPECT_EQ(Attribute(Child(unit, u"folder"), u"path"), "/data/a");
  EXPECT_EQ(Attribute(Child(unit, u"folder"), u"subfolders"), "true");
  DOMElement* file = Child(unit, u"file");
  EXPECT_EQ(Attribute(file, u"path"), "/data/a/x&y.json");
  EXPECT_EQ(Attribute(file, u"valid"), "false");
  EXPECT_EQ(Attribute(file, u"schema_dtd_ref"), "true");
  // The form yyyy-mm-ddThh:mm:ss has 14 digits and 5 separators, hence 19 characters. Checking
  // just the length keeps the test independent of the time zone.
  EXPECT_EQ(Attribute(file, u"time").size(), 19u);  // ISO form
  EXPECT_EQ(Utf16ToUtf8(Child(file, u"general")->getTextContent()), "general <text> & more");
  DOMElement* result = Child(Child(file, u"results"), u"result");
  EXPECT_EQ(Attribute(result, u"type"), "error");
  // The path on a result comes from the finding's own file, which may differ from the file that
  // was checked.
  EXPECT_EQ(Attribute(result, u"path"), "/d/inc.xsd");
  EXPECT_EQ(Attribute(Child(result, u"position"), u"line"), "3");
  EXPECT_EQ(Attribute(Child(result, u"position"), u"col"), "14");
  // The log holds the description's plain text.
  EXPECT_EQ(Utf16ToUtf8(Child(result, u"description")->getTextContent()),
            "bad ]]> \xEF\xBF\xBD value");
  EXPECT_EQ(Utf16ToUtf8(Child(result, u"jsonpointer_instance")->getTextContent()), "/a/0");
  DOMElement* fix = Child(Child(file, u"results"), u"result", 1);
  EXPECT_EQ(Attribute(fix, u"type"), "undefined");
  EXPECT_FALSE(Child(fix, u"description")->hasChildNodes());
  EXPECT_EQ(Utf16ToUtf8(Child(unit, u"error")->getTextContent()),
            "Unable to start batch at /nowhere");

  DOMElement* second = Child(log->getDocumentElement(), u"batch_unit", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->hasAttribute(u"validator"));
  EXPECT_FALSE(Child(second, u"folder")->hasAttribute(u"path"));
  DOMElement* checked = Child(second, u"file");
  EXPECT_EQ(Attribute(checked, u"well_formed"), "true");
  EXPECT_FALSE(checked->hasAttribute(u"valid"));
  // A set without findings gets no results element at all, rather than an empty one.
  EXPECT_EQ(Child(checked, u"results"), nullptr);
  // Readers of the log must expect this last file element without a path. The kill test below uses
  // the missing path to know where the real files end.
  EXPECT_NE(Child(second, u"file", 1), nullptr) << "the written log ends with an empty file";
}

TEST_F(ResultLog, FindingsLimitAndOmissions) {
  auto results = Results(u"/d/a.json", false);
  AddFinding(*results, kValidateResultError, u"one");
  AddFinding(*results, kValidateResultWarning, u"two");
  // A limit of -1 writes both findings, 1 writes one, and 0 writes none but still leaves an empty
  // results element. Omitting the findings removes the element itself.
  const struct {
    int limit;
    bool omitFindings;
    bool omitTime;
    int resultCount;  // -1: no "results" element
  } cases[] = {
      {-1, false, false, 2}, {1, false, false, 1}, {0, false, true, 0}, {-1, true, false, -1}};
  for (const auto& c : cases) {
    LXercesValidatorOutput output(document_);
    output.SetFindingsLimit(c.limit);
    output.omitFindings = c.omitFindings;
    output.omitTime = c.omitTime;
    // The element is created in the fixture's document without being attached to it, so it does
    // not show up in the log of a later case.
    DOMElement* file = output.BuildFileElement(*results);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->hasAttribute(u"time"), !c.omitTime);
    DOMElement* list = Child(file, u"results");
    if (c.resultCount < 0) {
      EXPECT_EQ(list, nullptr);
    } else {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(static_cast<int>(list->getChildElementCount()), c.resultCount);
    }
  }
  auto clean = Results(u"/d/b.json", true);
  EXPECT_EQ(Child(LXercesValidatorOutput(document_).BuildFileElement(*clean), u"results"), nullptr);
}

// The text written directly for a plain set is byte for byte what
// serializing its element gives, in every style, and so is a whole log of
// such sets; a set with a text the serializer changes or escapes is left to
// it.
TEST_F(ResultLog, PlainFileTextIsWhatSerializingTheElementGives) {
  // Names what a case does to the basic set. The general text is copied in for all cases, so
  // kGeneral needs no branch of its own.
  enum Change { kNone, kWellFormed, kGeneral, kFindings, kHTMLFinding, kNullAndEmpty };
  const struct {
    const char* name;
    std::u16string path;
    std::u16string general;
    Change change;
    bool includeTime, isoTime, includeFindings;
    int limit;
    // True when the direct writer should take the set, false when it should decline and leave the
    // work to the serializer.
    bool plain;
  } cases[] = {
      {"valid, no findings", u"/d/a.xml", u"", kNone, true, false, true, -1, true},
      {"well-formed mode", u"/d/a.xml", u"", kWellFormed, true, true, true, -1, true},
      {"general text", u"/d/\u00e9t\u00e9 \U0001F600.xml", u"Read in 2 passes", kGeneral, false,
       false, true, -1, true},
      {"findings", u"/d/a.xml", u"", kFindings, true, true, true, -1, true},
      {"findings limited", u"/d/a.xml", u"", kFindings, true, false, true, 1, true},
      {"findings limit 0", u"/d/a.xml", u"", kFindings, true, false, true, 0, true},
      {"findings omitted", u"/d/a.xml", u"", kFindings, false, false, false, -1, true},
      {"description markup", u"/d/a.xml", u"", kHTMLFinding, true, false, true, -1, true},
      {"null and empty findings", u"/d/a.xml", u"", kNullAndEmpty, true, false, true, -1, true},
      {"path with markup", u"/d/a&b<c>.xml", u"", kNone, true, false, true, -1, false},
      {"path with a quote", u"/d/it's.xml", u"", kNone, true, false, true, -1, false},
      {"general with markup", u"/d/a.xml", u"a < b", kGeneral, true, false, true, -1, false},
      {"general ends in a blank", u"/d/a.xml", u"text ", kGeneral, true, false, true, -1, false},
      {"general of blanks", u"/d/a.xml", u"   ", kGeneral, true, false, true, -1, false},
      {"general with a line feed", u"/d/a.xml", u"a\nb", kGeneral, true, false, true, -1, false},
      {"finding with ]]>", u"/d/a.xml", u"", kFindings, true, false, true, -1, false},
  };
  const auto plainSet = Results(u"/d/plain.xml", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the kFindings cases count as invalid; the other cases that add findings leave the set
    // marked valid.
    auto results = Results(c.path, c.change != kFindings);
    results->general = c.general;
    if (c.change == kWellFormed) {
      results->wellFormedMode = true;
      results->wellFormed = true;
    }
    if (c.change == kFindings) {
      // The same change serves both outcomes: a plain case gets a harmless text, the other gets
      // the CDATA end sequence, which makes the direct writer decline.
      AddFinding(*results, kValidateResultError, c.plain ? u"bad value" : u"bad ]]> value");
      AddFinding(*results, kValidateResultWarning, u"second");
      // Gives the second finding an XPath and leaves the first without one, so both forms occur in
      // one set.
      results->findings.back()->xpath = u"/order[1]/item[2]";
    }
    if (c.change == kHTMLFinding)
      AddFinding(*results, kValidateResultError, u"<b>bad</b> &lt;value&gt;");
    if (c.change == kNullAndEmpty) {
      // The list may hold null entries, and both ways of writing have to treat them alike.
      results->findings.push_back(nullptr);
      AddFinding(*results, 5, u"");
    }
    LResultLogFileStyle style;
    style.includeTime = c.includeTime;
    style.isoTime = c.isoTime;
    style.includeFindings = c.includeFindings;
    style.findingsLimit = c.limit;
    // A whole log of the set twice and of the set after a plain one is the
    // document's text, whether it is written directly or not.
    const LValidateResults* twice[] = {results.get(), results.get()};
    // Puts the set behind one that can be written directly. For a case that is not plain, the log
    // then mixes both ways of writing, and the join between them must not show.
    const LValidateResults* afterPlain[] = {plainSet.get(), results.get()};
    for (const std::span<const LValidateResults* const> sets :
         {std::span<const LValidateResults* const>(twice),
          std::span<const LValidateResults* const>(afterPlain)}) {
      std::string written, built;
      ASSERT_TRUE(WriteResultLogText(sets, style, written));
      ASSERT_TRUE(WriteResultLogTextWithDOM(sets, style, built));
      EXPECT_EQ(written, built);
    }
    // Existing content makes both rules visible: a success appends after it, and a refusal leaves
    // it untouched.
    std::string direct = "kept";
    EXPECT_EQ(AppendPlainResultLogFileText(*results, style, 2, direct), c.plain);
    if (!c.plain) {
      EXPECT_EQ(direct, "kept");
      continue;
    }
    // The element route is the reference for the direct text. Level 2 is the depth of a file in
    // the log, below the root and its unit, and so decides the indentation.
    DOMElement* element = BuildResultLogFileElement(document_, *results, style);
    ASSERT_NE(element, nullptr);
    std::string serialized;
    LPrettyPrintState state;
    ASSERT_TRUE(SerializeDOMNodeToUTF8AtLevel(element, 2, serialized, state));
    element->release();
    // Text can change how the tag after it is written. A clean state shows that a plain set leaves
    // nothing behind that the next file would depend on.
    EXPECT_TRUE(state.Clean());
    EXPECT_EQ(direct, "kept" + serialized);
  }
}

TEST_F(ResultLog, StreamingPartFilesStartAfreshInEveryRun) {
  const std::string logPath = (temp_ / "run.xml").string();
  // Both runs use the same log path, so the second finds the part files of the first and has to
  // start them over instead of appending.
  for (int run = 0; run < 2; ++run) {
    LXercesValidatorOutput output(document_);
    output.SetRootElement(root_);
    output.SetStreaming(true);
    const std::u16string log = Utf8ToUtf16(logPath);
    output.SetLogPath(log.c_str());
    auto unit = Unit(u"/data", u"");
    output.BeginBatchUnit(*unit);
    // Parts are numbered by unit and a new sink starts again at 1. Beginning a unit a second time
    // moves on to part 2, even though it is the same unit object.
    EXPECT_EQ(output.GetPartPath(), Utf8ToUtf16((temp_ / "run_files1.xml").string()));
    auto results = Results(run == 0 ? u"/data/old.json" : u"/data/new.json", true);
    EXPECT_TRUE(output.OutputResults(*results));
    // The same set is sent twice so that the part file must hold two entries.
    EXPECT_TRUE(output.OutputResults(*results));
    output.BeginBatchUnit(*unit);
    EXPECT_EQ(output.GetPartPath(), Utf8ToUtf16((temp_ / "run_files2.xml").string()));
    EXPECT_TRUE(output.GetWriteError().empty());
    while (root_->getFirstChild()) root_->removeChild(root_->getFirstChild())->release();
  }
  const std::string part = testsupport::ReadWholeFile(temp_ / "run_files1.xml");
  // The name from the first run must be gone. First and last position of the new name differ only
  // if it occurs at least twice, so the second entry did not overwrite the first.
  EXPECT_EQ(part.find("old.json"), std::string::npos) << part;
  EXPECT_NE(part.find("new.json"), part.rfind("new.json")) << "both files of the run: " << part;
}

// The streamed log reads whole through XInclude after every element: each
// unit's "xi:include" takes in its part file, which holds the unit's files
// and messages in order under one root.
TEST_F(ResultLog, StreamedLogResolvesThroughXIncludeAfterEveryElement) {
  LXercesValidatorOutput output(document_);
  output.SetRootElement(root_);
  output.SetStreaming(true);
  const std::string logPath = (temp_ / "run.xml").string();
  const std::u16string log = Utf8ToUtf16(logPath);
  output.SetLogPath(log.c_str());
  // Per unit, its entries: a file path, or a message after "!".
  const std::vector<std::vector<std::u16string>> units = {
      {u"/d/a&b <c>.json", u"!Unable to start batch at /d ]]>", u"/d/e.json"}, {u"/f/g.json"}};
  platform::ChildProcessOptions options;
  options.timeoutMs = 60000;
  // The captured output is parsed as XML further down, so just the standard output is wanted.
  options.captureStandardError = false;
  for (std::size_t u = 0; u < units.size(); ++u) {
    auto unit = Unit(u"/d", u"");
    output.BeginBatchUnit(*unit);
    for (std::size_t e = 0; e < units[u].size(); ++e) {
      const std::u16string& entry = units[u][e];
      SCOPED_TRACE(Utf16ToUtf8(entry));
      // The mark tells messages from file paths within the table and is cut off before the message
      // is sent.
      if (entry.front() == u'!') {
        ASSERT_TRUE(output.OutputMessage(entry.substr(1)));
      } else {
        auto results = Results(entry, false);
        AddFinding(*results, kValidateResultError, u"bad <value> ]]> & more");
        ASSERT_TRUE(output.OutputResults(*results));
      }
      // Finish is called after each entry, not just at the end, so the sink has to stay usable
      // after it.
      ASSERT_TRUE(output.Finish(log)) << Utf16ToUtf8(output.GetWriteError());
      // Needs the xmllint program. It replaces the include elements with the content of the part
      // files and fails if one cannot be read as XML.
      const auto lint = platform::RunChildProcess({"xmllint", "--xinclude", logPath}, options);
      ASSERT_EQ(lint.exitCode, 0) << testsupport::ReadWholeFile(logPath);
      XercesDOMParser parser;
      DOMDocument* resolved = Parse(parser, lint.output);
      ASSERT_NE(resolved, nullptr) << lint.output;
      DOMElement* unitElement = Child(resolved->getDocumentElement(), u"batch_unit", int(u));
      ASSERT_NE(unitElement, nullptr) << lint.output;
      // An include element still present would mean that the part file was not taken in.
      EXPECT_EQ(Child(unitElement, u"xi:include"), nullptr) << lint.output;
      DOMElement* files = Child(unitElement, u"files");
      ASSERT_NE(files, nullptr) << lint.output;
      std::vector<std::u16string> seen;
      for (DOMElement* child = files->getFirstElementChild(); child;
           child = child->getNextElementSibling()) {
        // Rebuilds the entries in the notation of the table, with the mark before messages, so
        // that order and content can be compared in one step.
        if (XMLString::equals(child->getNodeName(), u"error")) {
          seen.push_back(u"!" + std::u16string(child->getTextContent()));
        } else {
          seen.push_back(child->getAttribute(u"path"));
          DOMElement* list = Child(child, u"results");
          DOMElement* result = list ? Child(list, u"result") : nullptr;
          DOMElement* description = result ? Child(result, u"description") : nullptr;
          ASSERT_NE(description, nullptr) << lint.output;
          EXPECT_EQ(std::u16string(description->getTextContent()), u"bad <value> ]]> & more");
        }
      }
      // Just the entries sent so far may appear. For the first unit and e = 1 these are its first
      // two, the file and the message.
      EXPECT_EQ(seen, std::vector<std::u16string>(units[u].begin(), units[u].begin() + e + 1))
          << lint.output;
    }
  }
}

// The extension is looked for in the file name alone, so the dot in the folder logs.d is ignored.
// A name that begins with its one dot has no extension, and the suffix goes at its end.
TEST(ResultLogPartPath, SuffixGoesBeforeTheExtensionOfTheFileName) {
  EXPECT_EQ(ResultLogPartPath(u"/logs/run.xml", 1), u"/logs/run_files1.xml");
  EXPECT_EQ(ResultLogPartPath(u"/logs/run", 2), u"/logs/run_files2");
  EXPECT_EQ(ResultLogPartPath(u"/logs.d/run", 1), u"/logs.d/run_files1");
  EXPECT_EQ(ResultLogPartPath(u"/logs/.log", 3), u"/logs/.log_files3");
}

// The log is joined from kept texts; at every step it must be what
// serializing a document holding every element gives, for logs with
// findings, messages, texts of white space and line ends (which change how
// the next tag is written, also across a unit's end), several units and the
// streamed form.
TEST_F(ResultLog, PeriodicLogTextIsTheWholeDocumentSerialized) {
  // Per file of a unit: its general text, a finding's description and
  // XPath, or a message written after it.
  const struct {
    std::u16string general, description, xpath, message;
  } files[] = {
      {u"general <text> & more", u"bad <value>\n  ", u"", u""},
      {u"", u"", u"", u""},
      {u"  \n ", u"", u"", u"Unable to start batch at /x\n"},
      {u"\n", u"", u"", u"\n    "},
      {u"", u"second", u" \n", u""},
      {u"\r\n      ", u"", u"", u""},
      {u"", u"", u"", u"\n  "},
  };
  for (const bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streaming" : "kept in memory");
    while (root_->getFirstChild()) root_->removeChild(root_->getFirstChild())->release();
    // The value needs escaping, which also checks how the root's own start tag is written. It is
    // set before the root is cloned below, so the copy has it too.
    root_->setAttribute(u"version", u"1 & \"2\"");
    LXercesValidatorOutput output(document_);
    output.SetRootElement(root_);
    output.SetStreaming(streaming);
    const std::u16string log = Utf8ToUtf16((temp_ / "periodic.xml").string());
    output.SetLogPath(log.c_str());
    // The document as it would be with every element: the sink's frame
    // with each file and message added.
    DOMElement* whole = static_cast<DOMElement*>(root_->cloneNode(false));
    int written = 0;
    // Compares the sink's text with the full document at this point. A temporary empty file
    // element goes at the end of the last unit, because the sink's log ends with one too.
    auto expectWhole = [&] {
      DOMElement* unit = static_cast<DOMElement*>(whole->getLastChild());
      DOMElement* marker = document_->createElement(u"file");
      unit->appendChild(marker);
      std::string joined, serialized;
      ASSERT_TRUE(output.LogText(joined));
      // The full copy takes the root's place so that the whole document can be serialized. LogText
      // has to run before this, while the sink's own root is still attached.
      document_->replaceChild(whole, root_);
      const bool done = SerializeDOMNodeToUTF8(document_, serialized);
      // The root goes back before the result is asserted, so a failed check does not leave the
      // sink's root outside the document.
      document_->replaceChild(root_, whole);
      unit->removeChild(marker)->release();
      ASSERT_TRUE(done);
      EXPECT_EQ(joined, serialized) << "after " << written << " files";
    };
    for (int unitIndex = 0; unitIndex < 3; ++unitIndex) {
      auto unit = Unit(u"/data/" + Utf8ToUtf16(std::to_string(unitIndex)), u"/s.json");
      output.BeginBatchUnit(*unit);
      // Copies the unit as the sink has just begun it, with its attributes and children. In
      // streaming mode nothing is added later, so this frame must already stand for the unit's
      // finished form in the main log.
      DOMNode* unitCopy = whole->appendChild(root_->getLastChild()->cloneNode(true));
      expectWhole();
      for (const auto& file : files) {
        // The counter runs on across units, so no two files share a name. A row without a
        // description gives a valid set without findings.
        auto results = Results(u"/data/f" + Utf8ToUtf16(std::to_string(written)) + u".json",
                               file.description.empty());
        results->general = file.general;
        if (!file.description.empty()) {
          AddFinding(*results, kValidateResultError, file.description);
          results->findings.back()->xpath = file.xpath;
        }
        output.OutputResults(*results);
        // A second element is built for the copy; the sink keeps its own record of the set it was
        // sent.
        if (!streaming) unitCopy->appendChild(output.BuildFileElement(*results));
        if (!file.message.empty()) {
          output.OutputMessage(file.message);
          if (!streaming) {
            DOMElement* error = document_->createElement(u"error");
            error->appendChild(document_->createTextNode(file.message.c_str()));
            unitCopy->appendChild(error);
          }
        }
        ++written;
        expectWhole();
      }
    }
    // The copy is not attached to the document at this point, so it is released by hand.
    whole->release();
  }
}

// Progress writes come at most once per period; the first one and Finish
// always write.
TEST_F(ResultLog, ProgressIsWrittenOncePerPeriod) {
  LXercesValidatorOutput output(document_);
  output.SetRootElement(root_);
  // An hour is far longer than the test runs, so a second progress write within the period must be
  // held back.
  output.SetProgressPeriod(std::chrono::hours(1));
  auto unit = Unit(u"/data", u"");
  output.BeginBatchUnit(*unit);
  const std::string logPath = (temp_ / "progress.xml").string();
  output.OutputResults(*Results(u"/data/first.json", true));
  ASSERT_TRUE(output.WriteProgress(Utf8ToUtf16(logPath)));
  output.OutputResults(*Results(u"/data/second.json", true));
  // Holding a write back counts as success, so the result is true although the file stays as it
  // was.
  ASSERT_TRUE(output.WriteProgress(Utf8ToUtf16(logPath)));
  std::string text = testsupport::ReadWholeFile(logPath);
  EXPECT_NE(text.find("first.json"), std::string::npos) << text;
  EXPECT_EQ(text.find("second.json"), std::string::npos) << text;
  // Finish does not wait for the period, so the second file reaches the log now.
  ASSERT_TRUE(output.Finish(Utf8ToUtf16(logPath)));
  text = testsupport::ReadWholeFile(logPath);
  EXPECT_NE(text.find("second.json"), std::string::npos) << text;
}

// A batch killed while it writes its log leaves the last log it wrote:
// well-formed, each file complete, from the first file on.
TEST_F(ResultLog, PeriodicLogSurvivesAKill) {
  const std::string logPath = (temp_ / "killed.xml").string();
  // Different delays let the kill fall at different points, from right after the first log appears
  // to well into the growing one.
  for (const int delayMs : {0, 40, 150}) {
    SCOPED_TRACE(delayMs);
    // The wait below takes the file's existence as the sign that the child has written, so a log
    // from the previous round must not remain.
    std::filesystem::remove(logPath);
    // The child works on its own copy of the fixture's memory, so the parent's document is not
    // touched by what it adds.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes after every file until it is killed, with findings that make
      // the log grow quickly.
      LXercesValidatorOutput output(document_);
      output.SetRootElement(root_);
      output.SetProgressPeriod(std::chrono::milliseconds(0));
      auto unit = Unit(u"/data", u"");
      output.BeginBatchUnit(*unit);
      // Runs without end on purpose: the child must never return into the test framework, and the
      // parent's signal is what stops it.
      for (int i = 0;; ++i) {
        auto results = Results(u"/data/f" + Utf8ToUtf16(std::to_string(i)) + u".json", false);
        for (int k = 0; k < 20; ++k) AddFinding(*results, kValidateResultError, u"bad <value>");
        output.OutputResults(*results);
        output.WriteProgress(Utf8ToUtf16(logPath));
      }
    }
    // Waits up to 2000 times 5 ms, about 10 seconds, for the first log.
    for (int wait = 0; wait < 2000 && !std::filesystem::exists(logPath); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write in
    // progress.
    kill(child, SIGKILL);
    int status = 0;
    // Collects the child, so that it does not stay as a zombie and is certainly gone before its
    // log is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    XercesDOMParser parser;
    DOMDocument* log = Parse(parser, testsupport::ReadWholeFile(logPath));
    ASSERT_NE(log, nullptr);
    DOMElement* unit = Child(log->getDocumentElement(), u"batch_unit");
    ASSERT_NE(unit, nullptr);
    int files = 0;
    // The count doubles as the index of the next file. The loop ends at the closing element
    // without a path, or when there are no more.
    for (DOMElement* file = Child(unit, u"file"); file && file->hasAttribute(u"path");
         file = Child(unit, u"file", files)) {
      EXPECT_EQ(Attribute(file, u"path"), "/data/f" + std::to_string(files) + ".json");
      DOMElement* findings = Child(file, u"results");
      // Index 19 is the twentieth finding, the last one the child adds to a set, so its presence
      // shows that the file's entry is complete.
      EXPECT_TRUE(findings && Child(findings, u"result", 19));
      ++files;
    }
    // Without this, a log holding no files would pass, since the loop would check nothing.
    EXPECT_GE(files, 1);
  }
}
