/*
 * Tests the XSL transformation task, the schema documentation task and the callback that runs the
 * latter for the files of a folder walk. A FakeXSLEngine takes the place of a real engine: the
 * task works out its paths and passes them on, and the test reads them back from engine.calls, so
 * paths such as /in/a.xml need not exist. A task keeps its paths and its message from one run to
 * the next, which matters where a test runs the same task twice. Real files appear where the
 * comparison of two paths or the walk depends on the file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "tasks/LSchemaDocFileWalkerCallBack.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "tasks/LXS3PSchemaDocTask.h"
#include "tests/support/FakeXSLEngine.h"
#include "tests/support/TempFolder.h"

using namespace xercesc;

namespace {

class XercesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { XMLPlatformUtils::Initialize(); }
  void TearDown() override { XMLPlatformUtils::Terminate(); }
};
::testing::Environment* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

std::u16string U(const std::string& text) {
  return Utf8ToUtf16(text);
}
// Comparing as UTF-8 lets googletest print a failed path as readable text.
std::string N(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

std::unique_ptr<XercesDOMParser> Parse(const std::string& xml) {
  auto parser = std::make_unique<XercesDOMParser>();
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test");
  parser->parse(source);
  EXPECT_EQ(parser->getErrorCount(), 0u) << xml;
  return parser;
}

// An engine that fails without naming an error (only a warning).
class SilentlyFailingEngine : public testsupport::FakeXSLEngine {
public:
  bool TransformFileToFile(const char16_t*, const char16_t*, const char16_t*,
                           LXSLMessageList& messages) override {
    // The list holds a warning and no error, so the task finds no error text to take over as its
    // message.
    messages = {{LXSLMessage::kWarning, u"just a warning", 0, 0, true}};
    return false;
  }
};

TEST(XSLTransformationTask, DerivedOutputsFollowTheNamingRules) {
  struct Case {
    const char* name;
    const char16_t* input;
    const char16_t* folder;
    const char16_t* nameTemplate;
    std::int32_t number;
    bool createFolders;
    bool takeInputName;
    const char16_t* extension;
    const char16_t* output;
  };
  // A number is padded to four digits and goes between the stem and the extension of the template:
  // result.xml with 3 gives result0003.xml. An empty template has neither stem nor extension but
  // still gets its dot, hence "0000.". With takeInputName the template is not used and the
  // extension replaces that of the input, with or without a leading dot; an empty extension keeps
  // the input's own. An empty folder means the folder of the input, and createFolders adds a level
  // named after the input's stem.
  const Case cases[] = {
      {"numbered template", u"/in/a.xml", u"/out", u"result.xml", 3, false, false, u"",
       u"/out/result0003.xml"},
      {"input name, html", u"/x/a.xml", u"", u"", 0, false, true, u"html", u"/x/a.html"},
      {"input name, .html", u"/x/a.xml", u"", u"", 0, false, true, u".html", u"/x/a.html"},
      {"input name, no extension", u"/x/a.xml", u"/out", u"", 0, false, true, u"", u"/out/a.xml"},
      {"empty template", u"/in/a.xml", u"/out", u"", 0, false, false, u"", u"/out/0000."},
      {"create folders", u"/in/doc.xml", u"/out", u"", 0, true, true, u"html",
       u"/out/doc/doc.html"},
      {"create folders, numbered", u"/in/doc.xml", u"/out", u"r.txt", 12, true, false, u"",
       u"/out/doc/r0012.txt"},
      {"trailing separators", u"/in/a.xml", u"/out//\\", u"r.xml", 1, false, false, u"",
       u"/out/r0001.xml"},
      {"root folder", u"/in/a.xml", u"/", u"r.xml", 7, false, false, u"", u"/r0007.xml"},
      {"input without folder", u"a.xml", u"", u"", 0, false, true, u"html", u"a.html"},
      {"input without folder, create folders", u"a.xml", u"", u"", 0, true, true, u"html",
       u"a/a.html"},
      {"empty input takes the template", u"", u"/out", u"t.xml", 2, false, true, u"html",
       u"/out/t0002.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine and task are new for each case, because calls accumulate in the engine and a run
    // leaves its derived path in outputPath, where the next run would take it as given.
    testsupport::FakeXSLEngine engine;
    LTaskElementXSLTransformation task;
    task.SetXSLEngine(&engine);
    task.inputPath = c.input;
    task.stylesheetPath = u"/s.xsl";
    task.outputFolder = c.folder;
    task.outputNameTemplate = c.nameTemplate;
    task.runningNumber = c.number;
    task.createFolders = c.createFolders;
    task.takeInputName = c.takeInputName;
    task.outputFileExtension = c.extension;
    EXPECT_TRUE(task.Run()) << N(task.GetMessage());
    EXPECT_EQ(N(task.outputPath), N(c.output));
    // Stops the test unless there was exactly one call, so that calls[0] below is valid.
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(N(engine.calls[0].output), N(c.output));
    EXPECT_FALSE(std::filesystem::exists(N(c.output))) << "the run itself creates nothing";
  }
}

TEST(XSLTransformationTask, AGivenOutputIsUsedAndASeriesDerivesOneOutputPerRun) {
  testsupport::FakeXSLEngine engine;
  LTaskElementXSLTransformation task;
  task.SetXSLEngine(&engine);
  task.inputPath = u"/in/a.xml";
  task.stylesheetPath = u"/s.xsl";
  task.outputPath = u"/given/o.html";
  // Set to show that it has no effect next to a given output: a name derived from these settings
  // would be /in/a.xml, the input itself.
  task.takeInputName = true;
  ASSERT_TRUE(task.Run());
  EXPECT_EQ(engine.calls.back().output, u"/given/o.html");

  task.takeInputName = false;
  task.outputFolder = u"/out";
  task.outputNameTemplate = u"n.xml";
  for (int number = 1; number <= 2; ++number) {
    // Run stores the path it derived in outputPath. Without the reset, the pass for number 2 would
    // find n0001.xml there and use it again.
    task.outputPath.clear();
    task.runningNumber = number;
    ASSERT_TRUE(task.Run());
  }
  // Index 0 still holds the run with the given output, so the series starts at 1.
  EXPECT_EQ(engine.calls[1].output, u"/out/n0001.xml");
  EXPECT_EQ(engine.calls[2].output, u"/out/n0002.xml");
}

TEST(XSLTransformationTask, InputAndOutputTheSameFileAreRefused) {
  testsupport::TempFolder folder("tesloom-xsl-same");
  const std::string d = folder.path().string();
  // The input has to exist on disk, as the symbolic link and the path through sub/.. can only be
  // recognised as the same file by way of the file system.
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "in.xml", "<a/>"));
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "in.xml", folder / "link.xml");
  struct Case {
    std::string output;
    bool refused;
  };
  // The refused spellings all lead to in.xml: with a trailing slash, a backslash, surrounding
  // blanks, through the link, or by way of sub and back. IN.xml counts as another file, so the
  // comparison respects case.
  const Case cases[] = {
      {d + "/in.xml", true},         {d + "/in.xml/", true},    {d + "\\in.xml", true},
      {" " + d + "/in.xml\t", true}, {d + "/link.xml", true},   {d + "/sub/../in.xml", true},
      {d + "/IN.xml", false},        {d + "/other.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    testsupport::FakeXSLEngine engine;
    LTaskElementXSLTransformation task;
    task.SetXSLEngine(&engine);
    task.inputPath = U(d + "/in.xml");
    task.stylesheetPath = u"/s.xsl";
    task.outputPath = U(c.output);
    EXPECT_EQ(task.Run(), !c.refused);
    // A refusal comes before the engine is called, so the input cannot be overwritten by a run
    // that then reports failure.
    EXPECT_EQ(engine.calls.size(), c.refused ? 0u : 1u);
    EXPECT_EQ(task.GetMessage(),
              c.refused ? u"Path to input document is equal to output path." : u"");
  }

  // The derived output equal to the input (input name, no extension, no folder).
  testsupport::FakeXSLEngine engine;
  LTaskElementXSLTransformation derived;
  derived.SetXSLEngine(&engine);
  derived.inputPath = U(d + "/in.xml");
  derived.takeInputName = true;
  // The task has no stylesheet either, yet the message names the equal paths.
  EXPECT_FALSE(derived.Run());
  EXPECT_EQ(derived.GetMessage(), u"Path to input document is equal to output path.");
  EXPECT_TRUE(engine.calls.empty());
}

TEST(XSLTransformationTask, FailuresLeaveTheirReasonInTheMessage) {
  // Created without an engine. The same task then goes through four engine states, so each
  // expected message also depends on what the run before it left behind.
  LTaskElementXSLTransformation task;
  task.inputPath = u"/in/a.xml";
  task.outputPath = u"/out/a.html";
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"No XSL engine is available.");

  testsupport::FakeXSLEngine failing;
  failing.defaultAnswer.ok = false;
  task.SetXSLEngine(&failing);
  EXPECT_FALSE(task.Run());
  // The text comes from the error among the engine's messages and replaces the one about the
  // missing engine.
  EXPECT_EQ(task.GetMessage(), u"fake transformation failed");

  // No error among the engine's messages: the earlier message stays.
  SilentlyFailingEngine silent;
  task.SetXSLEngine(&silent);
  // Sets a known text, so that a run which writes no message can be told from one that clears it
  // or repeats an old one.
  task.SetMessage(u"earlier");
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"earlier");

  // Success does not clear it either.
  testsupport::FakeXSLEngine working;
  task.SetXSLEngine(&working);
  EXPECT_TRUE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"earlier");
}

TEST(XSLTransformationTask, RelativePathsResolveAgainstTheBaseFolder) {
  testsupport::FakeXSLEngine engine;
  LTaskElementXSLTransformation task;
  task.SetXSLEngine(&engine);
  task.SetBaseFolder(u"/batch/settings");
  // The backslash is turned into a slash when the path is resolved, so the engine gets
  // /batch/settings/logs/log.xml.
  task.inputPath = u"logs\\log.xml";
  // The .. step takes away the last folder of the base: /batch/settings and ../xsl/report.xsl give
  // /batch/xsl/report.xsl.
  task.stylesheetPath = u"../xsl/report.xsl";
  task.outputPath = u"/abs/report.html";
  ASSERT_TRUE(task.Run()) << N(task.GetMessage());
  EXPECT_EQ(engine.calls[0].input, u"/batch/settings/logs/log.xml");
  EXPECT_EQ(engine.calls[0].stylesheet, u"/batch/xsl/report.xsl");
  EXPECT_EQ(engine.calls[0].output, u"/abs/report.html");
  // The task keeps its own texts.
  EXPECT_EQ(task.inputPath, u"logs\\log.xml");
  // Resolved paths go to the engine only. If they were stored back, saving the task would turn
  // relative settings into absolute ones.
  EXPECT_EQ(task.stylesheetPath, u"../xsl/report.xsl");

  // A web address is neither joined to the base folder nor normalised; it reaches the engine
  // exactly as set.
  task.stylesheetPath = u"https://example.org/r.xsl";
  task.outputPath = u"out.html";
  ASSERT_TRUE(task.Run());
  EXPECT_EQ(engine.calls[1].stylesheet, u"https://example.org/r.xsl");
  EXPECT_EQ(engine.calls[1].output, u"/batch/settings/out.html");

  LTaskElementXSLTransformation noBase;
  // Without a base folder, a relative path comes back as it is.
  EXPECT_EQ(noBase.ResolvePath(u"a/b.xml"), u"a/b.xml");
}

TEST(XSLTransformationTask, LoadAndSaveUseTheParametersElement) {
  auto parser = Parse(
      "<task type=\"transformxsl\"><parameters input=\"i.xml\" stylesheet=\"s.xsl\" "
      "output=\"o.html\" output_fileext=\"htm\" output_create_folders=\"TRUE\" "
      "output_take_inputname=\"1\"/></task>");
  DOMElement* element = parser->getDocument()->getDocumentElement();
  LTaskElementXSLTransformation task;
  ASSERT_TRUE(task.Load(element));
  EXPECT_EQ(task.inputPath, u"i.xml");
  EXPECT_EQ(task.stylesheetPath, u"s.xsl");
  EXPECT_EQ(task.outputPath, u"o.html");
  EXPECT_EQ(task.outputFileExtension, u"htm");
  EXPECT_TRUE(task.createFolders);
  EXPECT_TRUE(task.takeInputName);

  // The parser's document also creates the saved element, so the parser has to outlive saved and
  // parameters.
  DOMElement* saved = task.CreateXML(parser->getDocument());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(std::u16string(saved->getAttribute(u"type")), u"transformxsl");
  const DOMElement* parameters = saved->getFirstElementChild();
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(std::u16string(parameters->getTagName()), u"parameters");
  const DOMNamedNodeMap* attributes = parameters->getAttributes();
  // Exactly the six attributes that were read come back; a setting such as the running number is
  // not added.
  ASSERT_EQ(attributes->getLength(), 6u);
  // Saving writes one spelling for true, so "TRUE" and "1" from the source both come out as
  // "true".
  EXPECT_EQ(std::u16string(parameters->getAttribute(u"output_create_folders")), u"true");
  EXPECT_EQ(std::u16string(parameters->getAttribute(u"output_take_inputname")), u"true");
  // A second task reads the saved element, which shows that Load accepts what CreateXML writes.
  LTaskElementXSLTransformation reread;
  ASSERT_TRUE(reread.Load(saved));
  EXPECT_EQ(reread.inputPath, u"i.xml");
  EXPECT_EQ(reread.outputFileExtension, u"htm");
  EXPECT_TRUE(reread.createFolders);

  // Absent booleans keep their defaults; no parameters element: false.
  auto bare = Parse("<task><parameters input=\"x\"/></task>");
  LTaskElementXSLTransformation defaults;
  ASSERT_TRUE(defaults.Load(bare->getDocument()->getDocumentElement()));
  EXPECT_FALSE(defaults.createFolders);
  EXPECT_FALSE(defaults.takeInputName);
  EXPECT_EQ(defaults.outputPath, u"");
  auto none = Parse("<task type=\"transformxsl\"/>");
  EXPECT_FALSE(defaults.Load(none->getDocument()->getDocumentElement()));
  // The failed Load has not touched the fields, so the value from the earlier Load is still there.
  EXPECT_EQ(defaults.inputPath, u"x");
  // A null element has to be tolerated. There is no result to compare; getting past the call is
  // the check.
  task.Save(parser->getDocument(), nullptr);
}

TEST(SchemaDocTask, NeedsAStylesheetAndAnEngineAndReportsTheEngine) {
  auto parser = Parse(
      "<task type=\"xs3p_schemadoc\"><parameters schema=\"/s/a.xsd\" output=\"/d/a.html\"/>"
      "</task>");
  LXS3PSchemaDocTask task;
  ASSERT_TRUE(task.Load(parser->getDocument()->getDocumentElement()));
  EXPECT_EQ(task.schemaPath, u"/s/a.xsd");
  EXPECT_EQ(task.outputPath, u"/d/a.html");
  // The stylesheet is not one of the attributes that Load fills, so the program has to set it on
  // the task before Run.
  EXPECT_EQ(task.stylesheetPath, u"");
  EXPECT_EQ(task.GetTaskType(), kTaskTypeXS3PSchemaDoc);

  // Read from an element, the task has no stylesheet.
  testsupport::FakeXSLEngine engine;
  task.SetXSLEngine(&engine);
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"The path to the XS3P stylesheet is not set.");

  task.stylesheetPath = u"xs3p/xs3p.xsl";
  // Passing null detaches the engine. The stylesheet is set by now, so only the missing engine can
  // make the run fail.
  task.SetXSLEngine(nullptr);
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"No XSL engine is available.");

  task.SetXSLEngine(&engine);
  ASSERT_TRUE(task.Run());
  ASSERT_EQ(engine.calls.size(), 1u);
  // No base folder is set, so even a relative stylesheet path is passed on unchanged.
  EXPECT_EQ(engine.calls[0].stylesheet, u"xs3p/xs3p.xsl");
  EXPECT_EQ(engine.calls[0].input, u"/s/a.xsd");
  EXPECT_EQ(engine.calls[0].output, u"/d/a.html");

  // The fake engine records a call even when it answers with failure, so this run is the second of
  // the two calls counted at the end.
  engine.defaultAnswer.ok = false;
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"fake transformation failed");

  // A page is never written over its own schema.
  engine.defaultAnswer.ok = true;
  task.outputPath = task.schemaPath;
  EXPECT_FALSE(task.Run());
  EXPECT_EQ(task.GetMessage(), u"Path to input document is equal to output path.");
  // Still two, one successful and one failed: the refused run never got as far as the engine.
  EXPECT_EQ(engine.calls.size(), 2u);

  DOMElement* saved = task.CreateXML(parser->getDocument());
  EXPECT_EQ(std::u16string(saved->getAttribute(u"type")), u"xs3p_schemadoc");
  ASSERT_NE(saved->getFirstElementChild(), nullptr);
  // Only schema and output are saved. The stylesheet path was set above, but it does not become a
  // third attribute.
  EXPECT_EQ(saved->getFirstElementChild()->getAttributes()->getLength(), 2u);
  EXPECT_EQ(std::u16string(saved->getFirstElementChild()->getAttribute(u"schema")), u"/s/a.xsd");
}

TEST(SchemaDocFileWalkerCallBack, NamesEachPageAfterItsSchema) {
  struct Case {
    const char16_t* target;  // null: none
    const char16_t* schema;
    const char16_t* page;
  };
  const Case cases[] = {
      {nullptr, u"/s/types.xsd", u"/s/types.html"},
      {u"", u"/s/types.xsd", u"/s/types.html"},
      {u"/docs", u"/s/types.xsd", u"/docs/types.html"},
      {u"/docs/", u"/s/a.b.xsd", u"/docs/a.b.html"},
      {u"\\docs\\api\\", u"/s/t.xsd", u"/docs/api/t.html"},
      {u"/", u"/s/t.xsd", u"/t.html"},
      {u"/docs", u"/s.d/noext", u"/docs/noext.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(N(c.schema) + " into " + (c.target ? N(c.target) : "(none)"));
    testsupport::FakeXSLEngine engine;
    LXS3PSchemaDocTask task;
    task.stylesheetPath = u"/xs3p.xsl";
    task.SetXSLEngine(&engine);
    // The callback works on the task it is given: OnFile sets schemaPath and outputPath there and
    // then runs it. The task therefore has to outlive the callback and needs its stylesheet and
    // engine beforehand.
    LSchemaDocFileWalkerCallBack callBack(&task, c.target);
    EXPECT_TRUE(callBack.OnFile(c.schema));
    EXPECT_EQ(task.schemaPath, c.schema);
    EXPECT_EQ(N(task.outputPath), N(c.page));
  }

  LSchemaDocFileWalkerCallBack withoutTask(nullptr, u"/docs");
  // Without a task there is nothing to run, so the file is reported as not handled instead of null
  // being dereferenced.
  EXPECT_FALSE(withoutTask.OnFile(u"/s/a.xsd"));
  LXS3PSchemaDocTask failing;  // no stylesheet: the run fails and the file does not count
  LSchemaDocFileWalkerCallBack callBack(&failing, nullptr);
  EXPECT_FALSE(callBack.OnFile(u"/s/a.xsd"));
}

TEST(SchemaDocFileWalkerCallBack, DocumentsEverySchemaOfAWalkedFolder) {
  testsupport::TempFolder folder("tesloom-xs3p-walk");
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "a.xsd", "<x/>"));
  std::filesystem::create_directory(folder / "sub");
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "sub" / "b.xsd", "<x/>"));
  // Has an extension that is not asked for, so it must appear neither in the file count nor among
  // the engine's calls.
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "c.xml", "<x/>"));
  testsupport::FakeXSLEngine engine;
  LXS3PSchemaDocTask task;
  task.stylesheetPath = u"/xs3p.xsl";
  task.SetXSLEngine(&engine);
  LSchemaDocFileWalkerCallBack callBack(&task, nullptr);
  LFileWalkerFolder walker;
  walker.SetFolder(U(folder.path().string()).c_str());
  walker.SetIncludeSubfolders(true);
  // The extension is given without its dot.
  walker.SetExtensions({u"xsd"});
  walker.SetCallBack(&callBack);
  ASSERT_TRUE(walker.Walk());
  EXPECT_EQ(walker.GetFileCount(), 2);
  ASSERT_EQ(engine.calls.size(), 2u);
  for (const auto& call : engine.calls) {
    // The test does not depend on the order in which the walk visits the files: each output is
    // compared with the input of its own call. As there is no target folder, the page of sub/b.xsd
    // has to stay in sub.
    EXPECT_EQ(RemoveFileExtension(call.input) + u".html", call.output);
  }
}

}  // namespace
