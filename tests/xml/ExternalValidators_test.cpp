// The external validators: Saxon's output parser and the run of a Java
// runtime without Saxon's validator classes, XSV's log reader and the missing
// XSV program, MSXML's answer on Linux, and the CSE HTML engine's calls with
// an engine that plays back canned values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "foundation/UserMessage.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/external/LCSEHTMLValidator.h"
#include "xml/validators/external/LMSXMLValidator.h"
#include "xml/validators/external/LSaxonValidator.h"
#include "xml/validators/external/LXSVValidator.h"

namespace {

// Output without an error marker counts as a valid document, and the whole text, final line feed
// included, is kept as the validator's output. A null pointer is refused with false, so a caller
// has to tell "no output" from "no errors" by the return value.
TEST(SaxonOutput, WithoutMarkerTheDocumentIsValid) {
  LSaxonValidateResults results;
  const std::string output = "Validation of file:/a.xml succeeded.\n";
  EXPECT_TRUE(ParseSaxonOutput(results, &output));
  EXPECT_TRUE(results.done);
  EXPECT_TRUE(results.valid);
  EXPECT_EQ(results.GetCount(), 0u);
  EXPECT_EQ(results.validatorOutput, u"Validation of file:/a.xml succeeded.\n");
  EXPECT_FALSE(ParseSaxonOutput(results, nullptr));
}

// Two markers split the output into three parts: the text before them and one block for each
// error. The second marker carries no position, so the parser has to cope with a marker line of
// either form.
TEST(SaxonOutput, EachMarkerIsAnErrorWithItsPosition) {
  LSaxonValidateResults results;
  const std::string output =
      "Saxon 9 validating\n"
      "Validation error on line 3 column 14 of a.xml:\r\n  FORG0001: bad value\n"
      "Validation error on document end\nthe root is incomplete\n";
  ASSERT_TRUE(ParseSaxonOutput(results, &output));
  EXPECT_TRUE(results.done);
  EXPECT_FALSE(results.valid);
  // The text before the first marker, without the character just before it.
  EXPECT_EQ(results.validatorOutput, u"Saxon 9 validating");
  ASSERT_EQ(results.GetCount(), 2u);
  EXPECT_EQ(results.findings[0]->line, 3u);
  EXPECT_EQ(results.findings[0]->column, 14u);
  // The description starts after the CR LF that ends the marker line, and its indentation is kept.
  // Its own line feed stays too, because the character dropped before the next marker is not part
  // of this block's expected text.
  EXPECT_EQ(results.findings[0]->description, u"  FORG0001: bad value\n");
  EXPECT_EQ(results.findings[0]->kind, kValidateResultError);
  // No " line " and no " column ": no position; the last block stops before
  // the output's last character.
  EXPECT_EQ(results.findings[1]->line, 0u);
  EXPECT_EQ(results.findings[1]->column, 0u);
  EXPECT_EQ(results.findings[1]->description, u"the root is incomplete");
  // Every error is counted.
  EXPECT_EQ(results.GetErrorCount(), 2);
}

TEST(SaxonOutput, MissingValidatorClassesSayThatSaxonIsNotInstalled) {
  // The braces hold character pointers, so each pass builds its own string, whose address the
  // parser can take. The two texts are the two ways in which a Java runtime reports a class it
  // cannot load.
  for (const std::string output :
       {"Exception in thread \"main\" java.lang.NoClassDefFoundError: com/saxonica/Validate\n",
        "Error: Could not find or load main class com.saxonica.Validate\nCaused by: "
        "java.lang.ClassNotFoundException: com.saxonica.Validate\n"}) {
    LSaxonValidateResults results;
    ASSERT_TRUE(ParseSaxonOutput(results, &output));
    // The return value says that there was output to parse, done says that a validation took
    // place. Here the first is true and the second false, so callers must look at both.
    EXPECT_FALSE(results.done) << output;
    ASSERT_EQ(results.GetCount(), 2u);
    EXPECT_EQ(results.findings[0]->kind, kValidateResultError);
    EXPECT_EQ(results.findings[0]->description, Utf8ToUtf16(output));
    EXPECT_EQ(results.findings[1]->kind, kValidateResultMessage);
    EXPECT_EQ(results.findings[1]->description, u"It seems Saxon is not installed.");
    // Two findings but one error: the hint about the installation is a message, and messages are
    // not counted.
    EXPECT_EQ(results.GetErrorCount(), 1);
  }
}

// Adds two documents and a record of user messages to the XML fixture. One document has a DTD and
// a space in its name, so it tests both the search for a schema reference and the handling of
// paths; the other has no reference at all.
class ExternalValidatorTest : public XMLFileTest {
protected:
  void SetUp() override {
    XMLFileTest::SetUp();
    // The handler captures this fixture, which dies after its test. TearDown therefore has to
    // replace it, or a later message would write into a destroyed vector.
    SetUserMessageHandler([this](std::u16string_view text) { shown.emplace_back(text); });
    withDTD = Write("with dtd.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>");
    plain = Write("plain.xml", "<r/>");
  }
  void TearDown() override {
    SetUserMessageHandler({});
    XMLFileTest::TearDown();
  }
  std::vector<std::u16string> shown;
  std::u16string withDTD;
  std::u16string plain;
};

// The command is a list of separate arguments, so the space in the document's name needs no
// quoting. The two options stand between the class name and the path.
TEST_F(ExternalValidatorTest, SaxonRunsJavaWithAnArgumentVector) {
  LSaxonValidator validator;
  validator.laxValidation = validator.timing = true;
  EXPECT_EQ(
      validator.CommandLine(withDTD),
      (std::vector<std::u16string>{u"java", u"com.saxonica.Validate", u"-vlax", u"-t", withDTD}));

  // A document without schema or DTD is not handed on.
  LValidateRequest request;
  request.path = plain;
  auto results = validator.Validate(request);
  ASSERT_TRUE(results);
  // A results object comes back even though nothing ran: done is false and there are no findings,
  // which differs from the two findings of a failed start below.
  EXPECT_FALSE(results->done);
  EXPECT_EQ(results->GetCount(), 0u);

  // Debian's Saxon-HE has no validator: the Java runtime says so.
  request.path = withDTD;
  request.timeout = 60000;
  results = validator.Validate(request);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->schemaDtdRef);
  EXPECT_FALSE(results->done);
  ASSERT_EQ(results->GetCount(), 2u);
  // Index 0 holds the runtime's own output as an error, index 1 the explanation, in the same order
  // as the parser test above.
  EXPECT_EQ(results->GetAt(1)->description, u"It seems Saxon is not installed.");
  // The findings are lent, not copied.
  EXPECT_EQ(results->GetAt(0).get(), results->findings[0].get());
}

TEST_F(ExternalValidatorTest, XSVLogGivesTheVerdictAndTheErrors) {
  struct Case {
    const char* root;
    bool done;
    bool valid;
  };
  // Both verdicts need instanceAssessed to be true. Beyond that, done depends on schemaErrors and
  // valid on instanceErrors: with one schema error and no instance error the result is done false,
  // valid true. Missing attributes give false for both.
  const Case cases[] = {
      {R"(<xsv instanceAssessed="true" instanceErrors="0" schemaErrors="0"/>)", true, true},
      {R"(<xsv instanceAssessed="true" instanceErrors="0" schemaErrors="1"/>)", false, true},
      {R"(<xsv instanceAssessed="true" instanceErrors="2" schemaErrors="0"/>)", true, false},
      {R"(<xsv instanceAssessed="false" instanceErrors="0" schemaErrors="0"/>)", false, false},
      {R"(<xsv/>)", false, false},
  };
  for (const Case& c : cases) {
    LXSVValidateResults results;
    ReadXSVLog(results, Write("log.xml", c.root));
    EXPECT_EQ(results.done, c.done) << c.root;
    EXPECT_EQ(results.valid, c.valid) << c.root;
  }

  LXSVValidateResults results;
  // The description is the element's first piece of text, trimmed. In the first entry the comment
  // splits the text, so "second part" is left out; in the second the comment comes first and is
  // passed over.
  ReadXSVLog(results,
             Write("log.xml", R"(<xsv instanceAssessed="true" instanceErrors="2" schemaErrors="0">
<invalid line="4" char="7" code="cvc">
  first part<!-- split -->second part
</invalid>
<invalid line="9"><!-- blank first -->only text
</invalid>
</xsv>)"));
  ASSERT_EQ(results.GetCount(), 2u);
  EXPECT_EQ(results.findings[0]->line, 4u);
  EXPECT_EQ(results.findings[0]->column, 7u);
  EXPECT_EQ(results.findings[0]->description, u"first part");
  EXPECT_EQ(results.findings[1]->line, 9u);
  EXPECT_EQ(results.findings[1]->description, u"only text");
  EXPECT_EQ(results.GetErrorCount(), 2);

  // A log that cannot be read, or breaks off, keeps what was read.
  LXSVValidateResults missing;
  ReadXSVLog(missing, PathOf("no-such-log.xml"));
  EXPECT_FALSE(missing.done);
  LXSVValidateResults broken;
  // The root's attributes were read before the log breaks off, so done is already true. The second
  // entry is opened but not closed and adds no finding, which leaves a count of 1.
  ReadXSVLog(broken, Write("broken.xml", R"(<xsv instanceAssessed="true" instanceErrors="1"
      schemaErrors="0"><invalid line="1">kept</invalid><invalid>)"));
  EXPECT_TRUE(broken.done);
  EXPECT_EQ(broken.GetCount(), 1u);
}

TEST_F(ExternalValidatorTest, XSVThatCannotBeStartedIsReported) {
  LXSVValidator validator;
  // This test creates neither folder, so starting the program has to fail while the command line
  // can still be checked.
  validator.logFolder = PathOf("logs");
  validator.xsvFolder = PathOf("XSV");
  const std::vector<std::u16string> command = validator.CommandLine(withDTD);
  ASSERT_EQ(command.size(), 4u);
  EXPECT_EQ(command[0], PathOf("XSV/xsv.exe"));
  EXPECT_EQ(command[1], u"-o");
  // The log is named after the document without its extension: "with dtd.xml" gives "with
  // dtd_xsvlog.xml". The log path stays a plain path, while the document is passed as a file URL
  // with its space escaped as %20.
  EXPECT_EQ(command[2], PathOf("logs/with dtd_xsvlog.xml"));
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(command[3].rfind(u"file:///", 0), 0u);
  EXPECT_NE(command[3].find(u"with%20dtd.xml"), std::u16string::npos);

  LValidateRequest request;
  request.path = withDTD;
  auto results = validator.Validate(request);
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->done);
  EXPECT_EQ(results->general, u"Unable to execute: " + PathOf("XSV/xsv.exe"));
  // The failure is reported twice, in the results and through the user message handler that the
  // fixture recorded.
  EXPECT_FALSE(shown.empty());
}

TEST_F(ExternalValidatorTest, MSXMLIsNotAvailable) {
  LMSXMLValidator validator;
  LValidateRequest request;
  request.path = withDTD;
  auto results = validator.Validate(request);
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->done);
  EXPECT_EQ(results->general, u"MSXML is not available!");
  // The document is still examined for a reference to a schema or DTD, although no validation
  // follows.
  EXPECT_TRUE(results->schemaDtdRef);
}

// Plays the engine: records option calls and answers values from a table.
class FakeCSEHTMLEngine : public LCSEHTMLEngine {
public:
  int CreateObject(int kind) override {
    created.push_back(kind);
    // The validator's handle can be changed by the test, while the options object is fixed at 20
    // so that its release can be recognised. Any other kind gets 0.
    return kind == 9 ? validatorHandle : kind == 2 ? 20 : 0;
  }
  void ReleaseObject(int handle) override { released.push_back(handle); }
  // The handles of the option calls below are left out of the record, but Configure keeps the
  // validator's, so the expected list shows that the handle from CreateObject was passed on.
  void Configure(int /*mode*/, int validator, int value) override {
    calls.push_back("configure " + std::to_string(validator) + " " + std::to_string(value));
  }
  void SetIntOption(int, int code, int value) override {
    calls.push_back(std::to_string(code) + "=" + std::to_string(value));
  }
  void SetPairOption(int, int code, int first, int second) override {
    calls.push_back(std::to_string(code) + "=" + std::to_string(first) + "," +
                    std::to_string(second));
  }
  void SetTextOption(int, int code, std::u16string_view value) override {
    calls.push_back(std::to_string(code) + "=" + Utf16ToUtf8(value));
  }
  int Validate(int, int /*validator*/, int /*options*/, int) override { return 30; }
  // Looking up a key that was not filled in inserts and returns 0, and GetText likewise gives an
  // empty string. A query that the test did not foresee therefore reads as "nothing there" and
  // does not stop the test.
  int GetInt(int handle, int code, int index) override { return ints[{handle, code, index}]; }
  std::u16string GetText(int handle, int code, int index) override {
    return texts[{handle, code, index}];
  }
  // The handles 40 and 41 are the keys under which the test stores the links and their types; -1
  // stands for an unknown list.
  int LookupList(int, int, std::u16string_view name) override {
    return name == u"links" ? 40 : name == u"linkstypes" ? 41 : -1;
  }

  int validatorHandle = 7;
  std::vector<int> created;
  std::vector<int> released;
  std::vector<std::string> calls;
  // The keys are handle, code and index, in the order of the arguments of GetInt and GetText.
  std::map<std::tuple<int, int, int>, int> ints;
  std::map<std::tuple<int, int, int>, std::u16string> texts;
};

// Without an engine Initialize fails, and Validate gives null rather than an empty results object.
TEST(CSEHTMLValidator, WithoutEngineThereAreNoResults) {
  LCSEHTMLValidator validator;
  EXPECT_FALSE(validator.Initialize(nullptr, nullptr, false));
  LValidateRequest request;
  request.path = u"/a.html";
  EXPECT_FALSE(validator.Validate(request));
}

TEST(CSEHTMLValidator, MessagesAndLinksOfTheEngine) {
  FakeCSEHTMLEngine engine;
  engine.ints[{30, 6003, 0}] = 3;
  // Type 1 becomes an error and 2 a warning; 9 becomes a finding of undefined kind and is not
  // dropped.
  const int types[] = {1, 2, 9};
  // Messages are stored from index 1, the links further down from index 0. The loops that read
  // them have to start accordingly.
  for (int i = 1; i <= 3; ++i) {
    engine.texts[{30, 12001, i}] = u"message " + Utf8ToUtf16(std::to_string(i));
    engine.ints[{30, 15000, i}] = types[i - 1];
    engine.ints[{30, 15001, i}] = 10 * i;
    engine.ints[{30, 15002, i}] = i;
  }
  engine.ints[{40, 15008, 0}] = 2;
  engine.texts[{40, 20000, 0}] = u"a.html";
  engine.texts[{40, 20000, 1}] = u"b.css";
  engine.texts[{41, 20000, 0}] = u"href";
  engine.texts[{41, 20000, 1}] = u"stylesheet";
  {
    // The block ends the lives of the results and the validator before the engine's, so that what
    // they release can be checked afterwards.
    LCSEHTMLValidator validator(&engine);
    validator.engineOption = 3;
    ASSERT_TRUE(validator.Initialize(nullptr, nullptr, false));
    LValidateRequest request;
    request.path = u"/site/index.html";
    auto results = validator.Validate(request);
    ASSERT_TRUE(results);
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"configure 7 1", "5001=6", "5003=0", "2000=8,0", "5000=1",
                                        "8000=/site/index.html", "5004=3"}));
    ASSERT_EQ(results->GetCount(), 3u);
    EXPECT_EQ(results->findings[0]->kind, kValidateResultError);
    EXPECT_EQ(results->findings[1]->kind, kValidateResultWarning);
    EXPECT_EQ(results->findings[2]->kind, kValidateResultUndefined);
    EXPECT_EQ(results->findings[1]->description, u"message 2");
    EXPECT_EQ(results->findings[1]->line, 20u);
    EXPECT_EQ(results->findings[1]->column, 2u);
    EXPECT_EQ(results->GetErrorCount(), 1);
    // Validate returns the base type; the link lists exist only in the derived results, which this
    // validator creates.
    auto* cse = static_cast<LCSEHTMLValidateResults*>(results.get());
    EXPECT_EQ(cse->links, (std::vector<std::u16string>{u"a.html", u"b.css"}));
    EXPECT_EQ(cse->linkTypes, (std::vector<std::u16string>{u"href", u"stylesheet"}));
    // The options are released at once, the result with the results.
    EXPECT_EQ(engine.released, (std::vector<int>{20}));
  }
  // Locals are destroyed in reverse order: the results go first and release 30, then the validator
  // releases 7.
  EXPECT_EQ(engine.released, (std::vector<int>{20, 30, 7}));

  // A handle of 0 means that the engine could not create the object, and Initialize must report
  // it.
  engine.validatorHandle = 0;
  LCSEHTMLValidator failing(&engine);
  EXPECT_FALSE(failing.Initialize(nullptr, nullptr, false));
}

}  // namespace
