// The XSLT engine in a real Java machine with Saxon-HE: the six variants,
// messages of broken stylesheets and failing transformations, sources that
// cannot be made, base paths, and result files.
#include "xml/java/LTransformXSL_Saxon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/TempFolder.h"
#include "tests/xml/java/JavaTestSupport.h"

using javatest::Describe;
using javatest::N;
using javatest::U;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// Copies the input's <item> texts into "a,b," lines.
const std::string kListStylesheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:for-each select="//item"><xsl:value-of select="."/>,</xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
)";
// The emoji takes four bytes in UTF-8 and two units in UTF-16, so a conversion that handles only
// the basic plane would spoil the result.
const std::string kListInput = "<list><item>a</item><item>b\xF0\x9F\x98\x80</item></list>";
const std::u16string kListOutput = u"a,b\U0001F600,";

// Every test gets its own folder, engine and message list, while the Java machine is shared by the
// whole process. Tests that need another stylesheet overwrite list.xsl before they transform.
class TransformTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test uses the engine
    // pointer while it is still null.
    REQUIRE_JAVA();
    // The engine finds its classes when it is built, after the machine.
    engine = std::make_unique<LTransformXSL_Saxon>();
    xsl = folder / "list.xsl";
    input = folder / "list.xml";
    WriteWholeFile(xsl, kListStylesheet);
    WriteWholeFile(input, kListInput);
  }
  std::u16string P(const std::filesystem::path& path) const { return U(path.string()); }

  TempFolder folder{"tesloom-xsl"};
  std::filesystem::path xsl;
  std::filesystem::path input;
  std::unique_ptr<LTransformXSL_Saxon> engine;
  LXSLMessageList messages;
};

TEST_F(TransformTest, EachVariantTransforms) {
  const std::u16string xslPath = P(xsl), inputPath = P(input);
  const std::u16string xslText = U(kListStylesheet), inputText = U(kListInput);
  std::u16string out;

  EXPECT_TRUE(engine->TransformFileToText(xslPath.c_str(), inputPath.c_str(), out, messages))
      << Describe(messages);
  EXPECT_EQ(out, kListOutput);
  // Emptied before each variant, so that one which writes nothing cannot pass on the result of the
  // one before.
  out.clear();
  EXPECT_TRUE(engine->TransformTextToText(xslPath.c_str(), inputText, nullptr, out, messages))
      << Describe(messages);
  EXPECT_EQ(out, kListOutput);
  out.clear();
  EXPECT_TRUE(
      engine->TransformFileToTextWithXSLText(xslText, nullptr, inputPath.c_str(), out, messages))
      << Describe(messages);
  EXPECT_EQ(out, kListOutput);
  out.clear();
  EXPECT_TRUE(
      engine->TransformTextToTextWithXSLText(xslText, nullptr, inputText, nullptr, out, messages))
      << Describe(messages);
  EXPECT_EQ(out, kListOutput);

  const std::u16string file1 = P(folder / "out1.txt"), file2 = P(folder / "out2.txt");
  EXPECT_TRUE(
      engine->TransformFileToFile(xslPath.c_str(), inputPath.c_str(), file1.c_str(), messages))
      << Describe(messages);
  // The result file is UTF-8, so the emoji comes back as the same four bytes that the input had.
  EXPECT_EQ(ReadWholeFile(N(file1)), "a,b\xF0\x9F\x98\x80,");
  EXPECT_TRUE(engine->TransformTextToFileWithXSLText(xslText, nullptr, inputText, nullptr,
                                                     file2.c_str(), messages))
      << Describe(messages);
  EXPECT_EQ(ReadWholeFile(N(file2)), "a,b\xF0\x9F\x98\x80,");
  EXPECT_TRUE(messages.empty()) << Describe(messages);
  // Only the two results are left: no temporary file stays behind.
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"list.xml", "list.xsl", "out1.txt", "out2.txt"}));
}

TEST_F(TransformTest, MissingArgumentsFailWithoutMessage) {
  std::u16string out = u"kept";
  const std::u16string empty;
  const std::u16string inputPath = P(input);
  // A null stylesheet path, a null target path and empty texts each count as a missing argument.
  // The call returns false and adds no message, so the return value is all the caller has to go
  // by.
  EXPECT_FALSE(engine->TransformFileToText(nullptr, inputPath.c_str(), out, messages));
  EXPECT_FALSE(engine->TransformFileToFile(P(xsl).c_str(), inputPath.c_str(), nullptr, messages));
  EXPECT_FALSE(
      engine->TransformTextToTextWithXSLText(empty, nullptr, empty, nullptr, out, messages));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(out, u"kept");
}

TEST_F(TransformTest, BrokenStylesheetGivesListenerMessagesWithPositions) {
  WriteWholeFile(xsl, R"(<?xml version="1.0"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:value-of select="1 +"/>
  </xsl:template>
</xsl:stylesheet>
)");
  std::u16string out = u"kept";
  EXPECT_FALSE(engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages));
  EXPECT_EQ(out, u"kept");
  // At least one message from the listener and the closing exception.
  ASSERT_GE(messages.size(), 2u) << Describe(messages);
  const LXSLMessage& first = messages.front();
  EXPECT_TRUE(first.IsError()) << Describe(messages);
  EXPECT_TRUE(first.stylesheet);
  EXPECT_EQ(first.line, 4) << Describe(messages);
  EXPECT_GT(first.column, 0) << Describe(messages);
  // The compiler's closing exception comes last, as an error of the call.
  EXPECT_EQ(messages.back().type, LXSLMessage::kError);
  EXPECT_FALSE(messages.back().stylesheet);
  EXPECT_FALSE(messages.back().text.empty());
  // The helper returns the first error, which names the cause and its line, rather than the
  // closing summary.
  EXPECT_EQ(FirstXSLErrorText(messages), first.text);
}

TEST_F(TransformTest, MissingFileNamesThePathAndKeepsEarlierMessages) {
  LXSLMessage earlier;
  earlier.text = u"earlier";
  messages.push_back(earlier);
  const std::u16string missing = P(folder / "missing.xsl");
  std::u16string out;
  EXPECT_FALSE(engine->TransformFileToText(missing.c_str(), P(input).c_str(), out, messages));
  ASSERT_EQ(messages.size(), 2u) << Describe(messages);
  EXPECT_EQ(messages[0].text, u"earlier");
  // Only the beginning is compared, as the reason after the colon comes from Java and its wording
  // may differ. The size check below makes sure that some reason follows.
  const std::u16string prefix = u"Unable to create source from " + missing + u": ";
  EXPECT_EQ(messages[1].text.substr(0, prefix.size()), prefix) << Describe(messages);
  EXPECT_GT(messages[1].text.size(), prefix.size());
  EXPECT_EQ(messages[1].type, LXSLMessage::kFatalError);

  // A missing input file is reported the same way.
  const std::u16string missingInput = P(folder / "missing.xml");
  EXPECT_FALSE(engine->TransformFileToText(P(xsl).c_str(), missingInput.c_str(), out, messages));
  EXPECT_EQ(messages.back().text.rfind(u"Unable to create source from " + missingInput, 0), 0u);
}

TEST_F(TransformTest, ReachingTheTransformationClearsEarlierMessages) {
  LXSLMessage earlier;
  earlier.text = u"earlier";
  messages.push_back(earlier);
  std::u16string out;
  // Unlike a source that cannot be made, which adds to the list, a call that gets as far as
  // transforming starts with an empty one. A caller that wants to keep older messages has to save
  // them first.
  EXPECT_TRUE(engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages));
  EXPECT_TRUE(messages.empty()) << Describe(messages);
}

TEST_F(TransformTest, TextInputResolvesAgainstItsBasePath) {
  WriteWholeFile(folder / "other.xml", "<list><item>from-other</item></list>");
  // document() receives the attribute node and not a string, so the relative name is resolved
  // against the base of the input. As a string it would be resolved against the stylesheet, which
  // has no base path here.
  const std::u16string xslText = U(R"(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="document(/ref/@href)//item"/></xsl:template>
</xsl:stylesheet>)");
  const std::u16string inputText = u"<ref href='other.xml'/>";
  // No file of this name exists. The path only supplies the folder in which other.xml is looked
  // up.
  const std::u16string base = P(folder / "virtual.xml");
  std::u16string out;
  EXPECT_TRUE(engine->TransformTextToTextWithXSLText(xslText, nullptr, inputText, base.c_str(), out,
                                                     messages))
      << Describe(messages);
  EXPECT_EQ(out, u"from-other");

  // A stylesheet text includes a module beside its base path.
  WriteWholeFile(folder / "module.xsl", R"(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template name="hello">hello</xsl:template>
</xsl:stylesheet>)");
  const std::u16string including = U(R"(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="module.xsl"/>
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:call-template name="hello"/></xsl:template>
</xsl:stylesheet>)");
  const std::u16string xslBase = P(folder / "main.xsl");
  EXPECT_TRUE(engine->TransformTextToTextWithXSLText(including, xslBase.c_str(), inputText, nullptr,
                                                     out, messages))
      << Describe(messages);
  // The string still held "from-other" from the first call, so this also shows that a result
  // replaces the old content and is not appended.
  EXPECT_EQ(out, u"hello");
}

TEST_F(TransformTest, FailingTransformationReportsAndKeepsTheOldFile) {
  WriteWholeFile(xsl, R"(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <out>partial</out>
    <xsl:message terminate="yes">stopped here</xsl:message>
  </xsl:template>
</xsl:stylesheet>)");
  const std::filesystem::path target = folder / "out.xml";
  WriteWholeFile(target, "old content");
  const std::u16string targetPath = P(target);
  // The stylesheet has already produced `<out>partial</out>` when it stops, so there is output
  // that could have reached the target.
  EXPECT_FALSE(
      engine->TransformFileToFile(P(xsl).c_str(), P(input).c_str(), targetPath.c_str(), messages));
  EXPECT_EQ(ReadWholeFile(target), "old content");
  // The message's own text comes first, as the fatal error.
  EXPECT_EQ(FirstXSLErrorText(messages), u"stopped here") << Describe(messages);
  EXPECT_EQ(messages.front().line, 5) << Describe(messages);
  // Neither the partial result nor a temporary file may stay in the folder after a failure.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.xml", "list.xsl", "out.xml"}));
}

}  // namespace

namespace {

TEST_F(TransformTest, WarningsOnlySucceedWithTheirMessages) {
  // Two templates with the same pattern match every item: Saxon warns and
  // takes the last one.
  WriteWholeFile(xsl, R"(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="item">one</xsl:template>
  <xsl:template match="item">two</xsl:template>
  <xsl:template match="/"><xsl:apply-templates select="//item[1]"/></xsl:template>
</xsl:stylesheet>)");
  std::u16string out;
  EXPECT_TRUE(engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages))
      << Describe(messages);
  // `//item[1]` picks the first item of its list only, so the text appears once.
  EXPECT_EQ(out, u"two");
  // Checked first, because the loop below would pass on an empty list without testing anything.
  ASSERT_FALSE(messages.empty());
  for (const LXSLMessage& m : messages)
    EXPECT_EQ(m.type, LXSLMessage::kWarning) << Describe(messages);
}

TEST_F(TransformTest, MessagesOfTheStylesheetAreCollected) {
  // The raw string needs the delimiter xsl, because `count(//item)"` contains the very characters
  // that would end a plain one.
  WriteWholeFile(xsl, R"xsl(<xsl:stylesheet version="2.0"
      xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:message>items: <xsl:value-of select="count(//item)"/></xsl:message>done</xsl:template>
</xsl:stylesheet>)xsl");
  std::u16string out;
  EXPECT_TRUE(engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages))
      << Describe(messages);
  EXPECT_EQ(out, u"done");
  ASSERT_EQ(messages.size(), 1u) << Describe(messages);
  // A message that does not terminate is neither a warning nor an error, and the transformation
  // succeeds with it in the list.
  EXPECT_EQ(messages[0].type, LXSLMessage::kOther);
  EXPECT_EQ(messages[0].text, u"items: 2");
  EXPECT_EQ(messages[0].line, 5);
}

TEST_F(TransformTest, OtherThreadsSeeNoJava) {
  // Starts as true, so the check after the join proves that the call really returned false.
  bool ok = true;
  std::thread other([&] {
    // A JNI environment belongs to one thread. This thread was never attached to the machine, so
    // it gets null although the machine is running.
    EXPECT_EQ(LJavaVM::GetEnv(), nullptr);
    std::u16string out;
    ok = engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages);
  });
  // The thread uses the test's variables by reference, so they may be read only after it has
  // ended.
  other.join();
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            u"No Java environment available. Please check if the Saxon classpath setting is "
            u"correct.");
  // The machine's own thread goes on as before.
  std::u16string out;
  messages.clear();
  EXPECT_TRUE(engine->TransformFileToText(P(xsl).c_str(), P(input).c_str(), out, messages));
}

}  // namespace
