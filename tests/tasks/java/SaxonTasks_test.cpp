// The XSL transformation and schema documentation tasks over the real XSLT
// engine (Saxon-HE in a Java machine), with the project's own schema
// documentation stylesheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tasks/LSchemaDocFileWalkerCallBack.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "tasks/LXS3PSchemaDocTask.h"
#include "tests/support/TempFolder.h"
#include "tests/xml/java/JavaTestSupport.h"

using javatest::N;
using javatest::U;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// Joins the path attributes of all file elements with a comma and a blank. Because the output
// method is text, an ampersand written as an entity in the input arrives as a plain &.
const std::string kReportStylesheet = R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/">files: <xsl:value-of select="string-join(//file/@path, ', ')"/></xsl:template>
</xsl:stylesheet>
)XSL";

class SaxonTasks : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_JAVA();
    // Built here and not in the member declaration, so that the Java check comes before an engine
    // is created.
    engine = std::make_unique<LTransformXSL_Saxon>();
  }
  TempFolder folder{"tesloom-saxon-tasks"};
  std::unique_ptr<LTransformXSL_Saxon> engine;
};

TEST_F(SaxonTasks, TransformationTaskWritesTheDerivedOutputBesideItsInput) {
  std::filesystem::create_directories(folder / "xsl");
  std::filesystem::create_directories(folder / "batch");
  ASSERT_TRUE(WriteWholeFile(folder / "xsl" / "report.xsl", kReportStylesheet));
  ASSERT_TRUE(WriteWholeFile(folder / "batch" / "log.xml",
                             "<log><file path=\"a.json\"/><file path=\"b &amp; c.xml\"/></log>"));
  LTaskElementXSLTransformation task;
  task.SetXSLEngine(engine.get());
  // Both relative paths below start from batch: log.xml lies in it, and ../xsl/report.xsl leads to
  // the folder next to it.
  task.SetBaseFolder(U((folder / "batch").string()));
  task.inputPath = u"log.xml";
  task.stylesheetPath = u"../xsl/report.xsl";
  task.takeInputName = true;
  task.outputFileExtension = u"txt";
  ASSERT_TRUE(task.Run()) << N(task.GetMessage());
  // The task keeps the derived path relative to its base folder; only the engine gets the full
  // one, which is why the file turns up in batch.
  EXPECT_EQ(task.outputPath, u"log.txt");
  EXPECT_EQ(ReadWholeFile(folder / "batch" / "log.txt"), "files: a.json, b & c.xml");

  // A broken stylesheet: the engine's first error becomes the message.
  ASSERT_TRUE(WriteWholeFile(folder / "xsl" / "broken.xsl", "<xsl:stylesheet"));
  task.stylesheetPath = u"../xsl/broken.xsl";
  // The first run left log.txt here, and without a new value the failing run would aim at that
  // finished file.
  task.outputPath = u"broken.txt";
  EXPECT_FALSE(task.Run());
  // The wording comes from the engine, so the test only asks that there is some text.
  EXPECT_FALSE(task.GetMessage().empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "batch" / "broken.txt"));
}

TEST_F(SaxonTasks, SchemaPagesEscapeEveryTextOfTheSchema) {
  LXS3PSchemaDocTask task;
  task.SetXSLEngine(engine.get());
  // Set by hand, as the stylesheet path is the one setting that OnFile does not supply.
  task.stylesheetPath = U(testsupport::ResourcesDir() + "/xs3p/xs3p.xsl");
  // Copied under a shorter name, because both the page's file name and the title checked below
  // come from the name of the schema.
  std::filesystem::copy_file(testsupport::TestDataDir() + "/batch/annotated-orders.xsd",
                             folder / "orders.xsd");
  LSchemaDocFileWalkerCallBack callBack(&task, U((folder / "docs").string()).c_str());
  // The target folder is made before OnFile is called, so the engine has a place to write the
  // page.
  std::filesystem::create_directories(folder / "docs");
  ASSERT_TRUE(callBack.OnFile(U((folder / "orders.xsd").string()))) << N(task.GetMessage());
  const std::string page = ReadWholeFile(folder / "docs" / "orders.html");
  ASSERT_FALSE(page.empty());

  // The annotation's markup arrives as text only.
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("</script"), std::string::npos);
  // The counterpart of the two searches above: the annotation must not vanish either, but appear
  // with its angle brackets escaped.
  EXPECT_NE(page.find("An order.&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // In text content only the ampersand needs escaping here; the double quotes stay as they are.
  EXPECT_NE(page.find("Orders &amp; \"quotes\""), std::string::npos);
  EXPECT_NE(page.find("id \" onmouseover=\"x"), std::string::npos)
      << "a quote in text content stays text";
  EXPECT_NE(page.find("amp &amp; enum"), std::string::npos);
  EXPECT_NE(page.find("A&amp;B"), std::string::npos);

  // The components and their links.
  for (const char* expected :
       {"<title>Schema documentation: orders.xsd</title>", "id=\"element_order\"",
        "id=\"complexType_OrderType\"", "id=\"simpleType_Sku\"",
        "<a href=\"#complexType_OrderType\"><code>t:OrderType</code></a>",
        "<a href=\"#simpleType_Sku\"><code>t:Sku</code></a>",
        "<a href=\"#element_note\"><code>t:note</code></a>", "<code>qty</code>",
        "<td>1..unbounded</td>", "<td>pattern</td>", "[A-Z]{3}-\\d+", "<td>urn:t</td>"}) {
    // Each id starts with the kind of its component, so an element and a type of the same name
    // cannot clash. A link works only if its target after # equals such an id, as with
    // #complexType_OrderType, so both sides are checked.
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
}

TEST_F(SaxonTasks, ADocumentThatIsNoSchemaGetsAPageSayingSo) {
  // Well-formed XML with a root outside the schema vocabulary, so the stylesheet has no components
  // to document.
  ASSERT_TRUE(WriteWholeFile(folder / "plain.xml", "<notes><n>&lt;script&gt;</n></notes>"));
  LXS3PSchemaDocTask task;
  task.SetXSLEngine(engine.get());
  task.stylesheetPath = U(testsupport::ResourcesDir() + "/xs3p/xs3p.xsl");
  task.schemaPath = U((folder / "plain.xml").string());
  task.outputPath = U((folder / "plain.html").string());
  // Such a document is not a failure: the run succeeds, and the page itself carries the
  // explanation along with the name of the root element.
  ASSERT_TRUE(task.Run()) << N(task.GetMessage());
  const std::string page = ReadWholeFile(folder / "plain.html");
  EXPECT_NE(page.find("The document is not an XML Schema"), std::string::npos) << page;
  EXPECT_NE(page.find("<code>notes</code>"), std::string::npos);
}

}  // namespace
