// A stylesheet applied to a JSON document's XML form with the real XSLT
// engine (Saxon-HE in a Java machine): from a file or from an open
// document's text, and what a stylesheet error or no JSON at all gives.
#include "convert/JSONStylesheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/xml/java/JavaTestSupport.h"

using javatest::N;
using javatest::U;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// Lists the texts of the document, whatever elements carry them.
const std::string kTextsStylesheet = R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/"><p><xsl:value-of select="string-join(//text()[normalize-space()], ',')"/></p></xsl:template>
</xsl:stylesheet>
)XSL";

// Each test gets its own folder and engine. The folder is declared first, so it outlives the
// engine when the members are destroyed.
class JSONStylesheet : public ::testing::Test {
protected:
  void SetUp() override {
    // Stands before the engine is made, since that engine needs a Java machine.
    REQUIRE_JAVA();
    // Held by pointer because plain members are built before SetUp runs, which would be ahead of
    // the Java check.
    engine = std::make_unique<LTransformXSL_Saxon>();
    ASSERT_TRUE(WriteWholeFile(folder / "texts.xsl", kTextsStylesheet));
  }
  // Only builds the name of a file in the test's folder. people.json and a.json are never written:
  // the JSON comes from the text argument.
  std::u16string Path(const char* name) const { return U((folder / name).string()); }
  TempFolder folder{"tesloom-json-stylesheet"};
  std::unique_ptr<LTransformXSL_Saxon> engine;
};

// The three string values are joined with commas, and the ampersand comes out escaped as the
// output is HTML. The second half passes a changed stylesheet text together with the path of the
// unchanged file, so <div> in the result tells which of them was used.
TEST_F(JSONStylesheet, TheJSONTextsReachTheStylesheetFromAFileOrFromAnEditedText) {
  const std::u16string json = u"{\"name\": \"Ada & Co\", \"tags\": [\"x\", \"y\"]}";
  LJSONStylesheetRun run;
  ASSERT_TRUE(ApplyStylesheetToJSONText(*engine, json, Path("people.json"), Path("texts.xsl"),
                                        nullptr, run))
      << javatest::Describe(run.messages);
  EXPECT_EQ(N(run.output), "<p>Ada &amp; Co,x,y</p>");

  // The open stylesheet's unsaved text wins over its file.
  std::string edited = kTextsStylesheet;
  edited.replace(edited.find("<p>"), 3, "<div>");
  edited.replace(edited.find("</p>"), 4, "</div>");
  const std::u16string text = U(edited);
  // The same run object is used again, so its output has to be replaced, not added to.
  ASSERT_TRUE(
      ApplyStylesheetToJSONText(*engine, json, Path("people.json"), Path("texts.xsl"), &text, run))
      << javatest::Describe(run.messages);
  EXPECT_EQ(N(run.output), "<div>Ada &amp; Co,x,y</div>");
}

// The expression "1 +" lacks its right operand and stands on the third line of the file, which is
// the line the finding must carry.
TEST_F(JSONStylesheet, AStylesheetErrorBecomesAFindingOfTheStylesheetWithItsLine) {
  ASSERT_TRUE(
      WriteWholeFile(folder / "broken.xsl",
                     "<?xml version=\"1.0\"?>\n"
                     "<xsl:stylesheet version=\"2.0\" "
                     "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                     "  <xsl:template match=\"/\"><xsl:value-of select=\"1 +\"/></xsl:template>\n"
                     "</xsl:stylesheet>\n"));
  LJSONStylesheetRun run;
  EXPECT_FALSE(ApplyStylesheetToJSONText(*engine, u"{\"a\": 1}", Path("a.json"), Path("broken.xsl"),
                                         nullptr, run));
  // The JSON itself is valid, so the failure must not be put down to it.
  EXPECT_FALSE(run.jsonError);
  ASSERT_FALSE(run.messages.empty());
  bool concerned = false;
  // The same messages are turned into findings twice. Only the file differs: it is empty while the
  // stylesheet is not open, and its path once it is.
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "stylesheet open" : "stylesheet not open");
    const std::unique_ptr<LValidateResults> findings = StylesheetFailureFindings(
        run.messages, Path("a.json"), Path("broken.xsl"), open, concerned);
    EXPECT_TRUE(concerned);
    ASSERT_GT(findings->GetCount(), 0u) << javatest::Describe(run.messages);
    const LValidateResult& first = *findings->findings[0];
    EXPECT_EQ(first.kind, kValidateResultError);
    EXPECT_EQ(first.line, 3u) << javatest::Describe(run.messages);
    EXPECT_EQ(N(first.file), open ? N(Path("broken.xsl")) : "");
  }
}

// One text lacks a value and the other is empty. Both must set jsonError and leave messages and
// output empty, which sets them apart from a stylesheet failure.
TEST_F(JSONStylesheet, TextThatIsNoJSONIsNeverTransformed) {
  for (const char16_t* text : {u"{\"a\": }", u""}) {
    // Made anew for each text, so the first result cannot satisfy the checks on the second.
    LJSONStylesheetRun run;
    EXPECT_FALSE(
        ApplyStylesheetToJSONText(*engine, text, Path("a.json"), Path("texts.xsl"), nullptr, run));
    EXPECT_TRUE(run.jsonError);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_TRUE(run.output.empty());
  }
}

}  // namespace
