// The SAX pretty printer: its layout, the references and declarations it keeps
// as written, and its behaviour on wide and broken documents.

#include <gtest/gtest.h>

#include "tests/convert/XMLConvertTestSupport.h"

namespace {

// Each expected text starts with this line, whether the source has no declaration at all or a
// shorter one with other quotes.
constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Covers the main layout choices in one document. The text in <c> is 40 characters long, so it
// gets a line of its own without indentation, and the end tag after it is indented instead. The
// single space in <e> is dropped, yet the element keeps its separate start and end tags, while
// <b/> and <d/> stay in the short form.
TEST(XMLPrettyPrintLayout, Example) {
  XMLConvertRun run = RunPrettyPrint(
      "<r><a>1</a><b x='2'/><c>a text of forty characters or more, here</c><d/><e> </e></r>");
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.text, std::string(kDecl) +
                          "<r>\n"
                          "  <a>1</a>\n"
                          "  <b x=\"2\"/>\n"
                          "  <c>\n"
                          "a text of forty characters or more, here  </c>\n"
                          "  <d/>\n"
                          "  <e></e>\n"
                          "</r>\n");
}

// One row of the table below. The body leaves out the declaration because the test puts kDecl in
// front of it.
struct PrintCase {
  const char* name;
  const char* xml;
  const char* body;  // the output after the declaration line
};

class XMLPrettyPrintEdge : public ::testing::TestWithParam<PrintCase> {};

TEST_P(XMLPrettyPrintEdge, WritesExactText) {
  XMLConvertRun run = RunPrettyPrint(GetParam().xml);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.text, std::string(kDecl) + GetParam().body);
}

// Two rows show what whitespace does. In IndentedSourceGainsBlankLines the line break and space
// between <a/> and <b/> are kept and the printer adds its own, so <b/> follows an empty line with
// three spaces, one from the source and two of indentation. In MixedContent the indentation of <b>
// likewise lands after "Hello ". The last argument turns each row's name into the test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLPrettyPrintEdge,
    ::testing::Values(
        PrintCase{"ShortTextStaysOnItsLine", "<r><a>thirty-nine characters of text here.</a></r>",
                  "<r>\n  <a>thirty-nine characters of text here.</a>\n</r>\n"},
        PrintCase{"ReferencesKept", "<r a='&lt;&amp;&#65;'>&lt;&amp;&#x42;&gt;</r>",
                  "<r a=\"&lt;&amp;&#65;\">&lt;&amp;&#x42;&gt;</r>\n"},
        PrintCase{"ApostrophesBecomeQuotes", "<r a='x'/>", "<r a=\"x\"/>\n"},
        PrintCase{"QuoteInsideApostrophes", "<r a='say \"hi\"'/>",
                  "<r a=\"say &quot;hi&quot;\"/>\n"},
        PrintCase{"CommentsAroundRoot", "<!--before--><r/><!--after-->",
                  "<!--before-->\n<r/>\n<!--after-->\n"},
        PrintCase{"DeeperCommentDoesNotEndLine", "<r><a><!--c--></a></r>",
                  "<r>\n  <a><!--c--></a>\n</r>\n"},
        PrintCase{"ProcessingInstructionInRoot", "<r><?pi data?></r>", "<r><?pi data?>\n</r>\n"},
        PrintCase{"CDATAKept", "<r><![CDATA[<x>&]]></r>", "<r><![CDATA[<x>&]]></r>\n"},
        PrintCase{"IndentedSourceGainsBlankLines", "<r>\n <a/>\n <b/>\n</r>",
                  "<r>\n  <a/>\n\n   <b/>\n</r>\n"},
        PrintCase{"MixedContent", "<p>Hello <b>bold</b> end</p>",
                  "<p>\nHello   <b>bold</b>\n end</p>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XMLPrettyPrintSettings, TabsAndSingleLine) {
  LXML2PrettyPrintSettings tabs;
  // A negative value selects tabs, one for each level.
  tabs.Indentation = -1;
  EXPECT_EQ(RunPrettyPrint("<r><a><b/></a></r>", tabs).text,
            std::string(kDecl) + "<r>\n\t<a>\n\t\t<b/>\n\t</a>\n</r>\n");
  LXML2PrettyPrintSettings single;
  // No breaks or indentation are added, not even at the end of the output, but the line break
  // inside the text of <a> is content and stays.
  single.SingleLine = true;
  EXPECT_EQ(RunPrettyPrint("<!--c--><r><a>x\ny</a><b/></r>", single).text,
            std::string(kDecl) + "<!--c--><r><a>x\ny</a><b/></r>");
  LXML2PrettyPrintSettings none;
  // Zero removes the indentation only; the line breaks remain.
  none.Indentation = 0;
  EXPECT_EQ(RunPrettyPrint("<r><a/></r>", none).text, std::string(kDecl) + "<r>\n<a/>\n</r>\n");
}

TEST(XMLPrettyPrintSettings, StripNamespace) {
  LXML2PrettyPrintSettings settings;
  // Only the prefixes of the element names go. The xmlns:p declaration is still written.
  settings.StripNamespace = true;
  EXPECT_EQ(RunPrettyPrint("<p:r xmlns:p='urn:p'><p:a/></p:r>", settings).text,
            std::string(kDecl) + "<r xmlns:p=\"urn:p\">\n  <a/>\n</r>\n");
}

TEST(XMLPrettyPrintDocument, KeepsDocumentTypeDeclarationAsWritten) {
  // The quoted entity value holds both "]" and ">", and the comment holds "]>", so a search for
  // the first "]>" would cut the declaration short.
  const std::string doctype =
      "<!DOCTYPE r [\n  <!ENTITY e \"value with ] and > inside\">\n  <!-- ]> -->\n"
      "  <!ELEMENT r ANY>\n]>";
  XMLConvertRun run = RunPrettyPrint("<?xml version='1.0'?>\n" + doctype + "\n<r>&e;</r>");
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.text, std::string(kDecl) + doctype + "\n<r>&e;</r>\n");
  // The output declares what it refers to, so it reads again.
  XMLConvertRun again = RunPrettyPrint(run.text);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.text, run.text);
}

// The expected text grows beside the source, so one wrong break or indent among the 5000 children
// fails the test.
TEST(XMLPrettyPrintDocument, WideElementIsWrittenAsInOnePiece) {
  std::string xml = "<r>";
  std::string expected = std::string(kDecl) + "<r>\n";
  for (int i = 0; i < 5000; ++i) {
    xml += "<c n='" + std::to_string(i) + "'/>";
    expected += "  <c n=\"" + std::to_string(i) + "\"/>\n";
  }
  xml += "</r>";
  expected += "</r>\n";
  XMLConvertRun run = RunPrettyPrint(xml);
  EXPECT_TRUE(run.ok);
  // Compared inside EXPECT_TRUE so that a failure prints 400 characters instead of both long
  // texts.
  EXPECT_TRUE(run.text == expected) << run.text.substr(0, 400);
}

// The children sit two levels deep, and after all of them the end tags must still return to two
// spaces and then none.
TEST(XMLPrettyPrintDocument, WideNestedElementKeepsItsLevels) {
  std::string xml = "<r><w>";
  std::string expected = std::string(kDecl) + "<r>\n  <w>\n";
  for (int i = 0; i < 5000; ++i) {
    xml += "<c>" + std::to_string(i) + "</c>";
    expected += "    <c>" + std::to_string(i) + "</c>\n";
  }
  xml += "</w></r>";
  expected += "  </w>\n</r>\n";
  EXPECT_TRUE(RunPrettyPrint(xml).text == expected);
}

// The finished <a> must not show up as partial output; even the declaration is absent.
TEST(XMLPrettyPrintDocument, RootThatNeverEndsLeavesOutputEmpty) {
  XMLConvertRun run = RunPrettyPrint("<r><a>1</a>");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.text, "");
}

}  // namespace
