/*
 * Tests how XML text becomes a DOM document and how nodes in it are found again, by text position
 * or by a simple path. Parsing to a tagged DOM fills a position map that the position lookup later
 * needs together with the same text, while findings about the text go into a separate results
 * object. Path building and path following are checked against each other on one small document
 * with prefixed and default namespaces. Parsing from a file is tested for its exact messages and
 * for input it has to refuse, such as a pipe or nested entities.
 */
#include "xml/parsers/DOMPositions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <xercesc/dom/DOM.hpp>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"

using namespace xercesc;

namespace {

// Turns a missing node into "(none)", so a table can expect it like any other name and a failed
// comparison prints text instead of a pointer.
std::u16string Name(const DOMNode* node) {
  if (!node) return u"(none)";
  if (node->getNodeType() == DOMNode::DOCUMENT_NODE) return u"#document";
  return node->getNodeName();
}

TEST(FindDOMNodeAtPosition, InnermostElementAtTheTextPosition) {
  const std::u16string text =
      u"<?xml version='1.0'?>\n<r>\n  <a>text of a</a>\n  <b x='1'/>\n  <c>\n  </c>\n</r>";
  std::unique_ptr<LXercesValidateResults> results;
  LTaggedNodePositionMap positions;
  // The map is filled during this parse. It fits only this document and this text, so all three go
  // together into the lookups below.
  LDOMDocumentPtr document = ParseXMLToTaggedDOM(text, results, &positions, true, false, false);
  ASSERT_TRUE(document);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->done);
  EXPECT_EQ(results->GetCount(), 0u);
  // Computes an offset from a piece of the text, so the table stays right if the literal is
  // edited. A delta of 5 on </a> skips its four characters and the line break and lands on the
  // indent of the next line.
  auto at = [&](std::u16string_view mark, std::int64_t delta) {
    return static_cast<std::int64_t>(text.find(mark)) + delta;
  };
  struct Case {
    std::int64_t offset;
    std::int32_t line, column;
    const char16_t* expected;
  };
  const Case cases[] = {
      {at(u"x='1'", 0), 0, 0, u"b"},  // inside b's start tag
      {at(u"<b", 0), 0, 0, u"b"},     // on its '<'
      {at(u"of a", 0), 0, 0, u"a"},   // in a's text
      {at(u"</a>", 5), 0, 0, u"a"},   // between a's end and b's start
      {at(u"</c>", -1), 0, 0, u"c"},  // inside c, before its end tag
      {at(u"</r>", 0), 0, 0, u"r"},   // after the last child
      {3, 0, 0, u"#document"},        // in the prolog
      {-1, 3, 8, u"a"},               // by line and column, in a's text
      {-1, 4, 6, u"a"},               // inside the empty tag b: the element before it
      {-1, 1, 5, u"#document"},       // the prolog by line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.line << ":" << c.column);
    EXPECT_EQ(
        Name(FindDOMNodeAtPosition(document.get(), text, c.offset, c.line, c.column, &positions)),
        c.expected);
  }
  // Without the position map there is no way to place the offset, so the answer is null and not
  // the document.
  EXPECT_EQ(FindDOMNodeAtPosition(document.get(), text, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(FindDOMNodeAtPosition(nullptr, text, 0, 0, 0, &positions), nullptr);
}

TEST(ParseXMLToTaggedDOM, ErrorsBecomeFindings) {
  std::unique_ptr<LXercesValidateResults> results;
  EXPECT_EQ(ParseXMLToTaggedDOM(u"", results, nullptr, true, false, false), nullptr);
  // Empty text is turned away before a results object is made, so a caller has to test results for
  // null before reading the count.
  EXPECT_EQ(results, nullptr);

  // The end tag of c does not match the open b, and d follows the mistake, so d shows whether
  // parsing went on after it.
  const std::u16string broken = u"<r><a>1</a><b>2</c><d/></r>";
  LDOMDocumentPtr all = ParseXMLToTaggedDOM(broken, results, nullptr, true, false, false);
  // An error does not mean a null document: the parser carries on and returns what it could build,
  // along with the findings.
  ASSERT_TRUE(all);
  ASSERT_GE(results->GetCount(), 1u);
  EXPECT_EQ(results->findings[0]->kind, kValidateResultError);
  EXPECT_EQ(results->findings[0]->line, 1u);
  EXPECT_GT(results->findings[0]->column, 0u);

  // The last argument ends the parse at the first error. One finding is left, and d, which comes
  // after the error, never reaches the document.
  LDOMDocumentPtr cut = ParseXMLToTaggedDOM(broken, results, nullptr, true, false, true);
  ASSERT_TRUE(cut);
  EXPECT_EQ(results->GetCount(), 1u);
  EXPECT_EQ(cut->getElementsByTagName(u"d")->getLength(), 0u);

  // References stay as written when asked; nothing external is read.
  LDOMDocumentPtr kept =
      ParseXMLToTaggedDOM(u"<!DOCTYPE r [<!ENTITY e SYSTEM '/etc/hostname'>]><r>&e;&amp;</r>",
                          results, nullptr, true, true, false);
  ASSERT_TRUE(kept);
  // Even the predefined &amp; is kept as written, not only the declared entity.
  EXPECT_EQ(std::u16string(kept->getDocumentElement()->getTextContent()), u"&e;&amp;");
  LDOMDocumentPtr expanded =
      ParseXMLToTaggedDOM(u"<!DOCTYPE r [<!ENTITY e SYSTEM '/etc/hostname'>]><r>&e;&amp;</r>",
                          results, nullptr, true, false, false);
  ASSERT_TRUE(expanded);
  // Now &amp; becomes a plain ampersand, while the external entity adds nothing, as its file is
  // not read.
  EXPECT_EQ(std::u16string(expanded->getDocumentElement()->getTextContent()), u"&");
}

class ParseXMLFileToDOMTest : public XMLFileTest {};

TEST_F(ParseXMLFileToDOMTest, FileOrMessage) {
  std::u16string error;
  LDOMDocumentPtr good = ParseXMLFileToDOM(Write("good.xml", "<r><a/></r>"), error);
  ASSERT_TRUE(good);
  EXPECT_EQ(error, u"");
  // A document that is not well-formed: where and why, after the file.
  const struct {
    const char* xml;
    const char* place;
  } broken[] = {
      {"<r><a></r>", "Line 1, column 9: expected end of tag 'a'"},
      {"<r>\n  <a/>\n",
       "Line 3, column 1: input ended before all started tags were ended; last tag started is 'r'"},
      {"<r>\n<x:a/></r>", "Line 2, column 7: prefix 'x' can not be resolved to namespace URI"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.xml);
    const std::u16string path = Write("bad.xml", c.xml);
    // The same error variable serves each pass, so the exact comparison also shows that a new
    // message replaces the old one and is not appended to it.
    EXPECT_EQ(ParseXMLFileToDOM(path, error), nullptr);
    EXPECT_EQ(Utf16ToUtf8(error),
              "Unexpected exception during parsing: " + Utf16ToUtf8(path) + "\n" + c.place + "\n");
  }
  // Emptied first, so that the text found below can only come from this call.
  error.clear();
  EXPECT_EQ(ParseXMLFileToDOM(PathOf("absent.xml"), error), nullptr);
  EXPECT_NE(error.find(u"absent.xml"), std::u16string::npos);
}

TEST_F(ParseXMLFileToDOMTest, RefusesWhatTheParseBoundsRefuse) {
  // A FIFO is never waited for; bombs and deep nesting end the parse with
  // the bound that was passed.
  const std::u16string fifo = PathOf("pipe.xml");
  // No process ever writes to this pipe, so simply opening it for reading would block the test for
  // good.
  ASSERT_EQ(mkfifo(Utf16ToUtf8(fifo).c_str(), 0600), 0);
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<a>";
  std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity refers ten times to the one before it. The entity a has 10 characters, b has 100,
  // and after nine such levels j would stand for 10 to the power of 10 characters, all from a file
  // of less than 500 bytes.
  for (char c = 'b'; c <= 'j'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><r>&j;</r>";
  const struct {
    const char* name;
    std::u16string path;
    const char16_t* reason;
  } cases[] = {
      {"fifo", fifo, u"pipe.xml"},
      {"folder", PathOf(""), u"Is a directory"},
      {"deep", Write("deep.xml", deep), u"deep.xml"},
      {"laughs", Write("laughs.xml", laughs), u"laughs.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string error;
    EXPECT_EQ(ParseXMLFileToDOM(c.path, error), nullptr);
    // The message has to name the file, except for the folder, where the system's reason is
    // expected.
    EXPECT_NE(error.find(c.reason), std::u16string::npos) << Utf16ToUtf8(error);
  }
}

class XPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::unique_ptr<LXercesValidateResults> results;
    // The prefixed x:p stands between two plain p elements to show whether it is counted with
    // them. The two default namespaces contain an apostrophe, and the second also double quotes,
    // to test the quoting in built paths.
    document_ = ParseXMLToTaggedDOM(
        u"<html><body><p/><x:p xmlns:x='urn:x'/><p class='c'>t<!--n--></p></body>"
        u"<ns:q xmlns:ns='urn:n'/><d xmlns='urn:it&apos;s'><p/><p/></d>"
        u"<e xmlns='urn:&quot;it&apos;s&quot;'><p/></e></html>",
        results, nullptr, true, false, false);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a null
    // document.
    ASSERT_TRUE(document_);
  }
  DOMNode* Find(const char16_t* path) { return FindDOMNodeByXPath(document_.get(), path); }
  std::u16string PathOf(const DOMNode* node, bool nameTests = false,
                        std::u16string_view attribute = u"") {
    // Starts with a marker, so a builder that reports success without writing a path is noticed.
    std::u16string path = u"untouched";
    EXPECT_TRUE(BuildXPathForDOMNode(document_.get(), node, attribute, path, nameTests));
    return path;
  }
  LDOMDocumentPtr document_;
};

TEST_F(XPathTest, BuildsStepsWithPositions) {
  // The second p without a prefix, although it is the third child element of body: x:p does not
  // count.
  DOMNode* p2 = Find(u"html/body/p[2]");
  ASSERT_TRUE(p2);
  EXPECT_EQ(PathOf(p2), u"html[1]/body[1]/p[2]");
  EXPECT_EQ(PathOf(p2->getFirstChild()), u"html[1]/body[1]/p[2]/text()");
  EXPECT_EQ(PathOf(p2->getLastChild()), u"html[1]/body[1]/p[2]/comment()");
  EXPECT_EQ(PathOf(static_cast<DOMElement*>(p2)->getAttributeNode(u"class")),
            u"html[1]/body[1]/p[2]/@class");
  // This p has no id attribute. The given name is appended without being looked up, so a path can
  // also be built for an attribute that does not exist yet.
  EXPECT_EQ(PathOf(p2, false, u"id"), u"html[1]/body[1]/p[2]/@id");
  EXPECT_EQ(PathOf(Find(u"html/body/x:p")), u"html[1]/body[1]/x:p[1]");
  EXPECT_EQ(PathOf(document_.get()), u"/");
  // A default namespace gives name tests; quotes in it stay inside their literal.
  EXPECT_EQ(PathOf(Find(u"html/d/p[2]"), true),
            u"html[1]/*[local-name() = 'd' and namespace-uri() = \"urn:it's\"][1]/"
            u"*[local-name() = 'p' and namespace-uri() = \"urn:it's\"][2]");
  // This namespace contains both kinds of quote, so no single literal can hold it. It is split at
  // the apostrophe, which becomes a piece of its own in double quotes, and concat joins the three
  // pieces.
  EXPECT_EQ(PathOf(Find(u"html/e"), true),
            u"html[1]/*[local-name() = 'e' and namespace-uri() = "
            u"concat('urn:\"it', \"'\", 's\"')][1]");
  std::u16string path = u"untouched";
  EXPECT_FALSE(BuildXPathForDOMNode(nullptr, p2, u"", path, false));
  EXPECT_FALSE(BuildXPathForDOMNode(document_.get(), nullptr, u"", path, false));
  // A refused call leaves the caller's string alone, so the return value has to be checked before
  // the path is used.
  EXPECT_EQ(path, u"untouched");
}

TEST(XPathStringLiteral, EveryQuoteMix) {
  // Single quotes are the normal form. Double quotes are used when the text has an apostrophe, and
  // concat only when it has both kinds.
  EXPECT_EQ(XPathStringLiteral(u"plain"), u"'plain'");
  EXPECT_EQ(XPathStringLiteral(u"it's"), u"\"it's\"");
  EXPECT_EQ(XPathStringLiteral(u"'\"'"), u"concat(\"'\", '\"', \"'\")");
}

TEST_F(XPathTest, FollowsSimplePaths) {
  struct Case {
    const char16_t* path;
    const char16_t* expected;  // node name, "#document", or "(none)"
  };
  // Empty steps, as in html//body/, are skipped, and a path without steps means the document
  // itself. Positions start at 1, so 0 finds nothing; neither does one that is empty, not a
  // number, unclosed or beyond the last match. The failures all end in null, and the caller is not
  // told which of them it was.
  const Case cases[] = {
      {u"html/body/p[2]/@class", u"class"},
      {u"/html/body", u"body"},
      {u"html//body/", u"body"},
      {u"", u"#document"},
      {u"html/body/x:p", u"x:p"},
      {u"html/body/p[3]", u"(none)"},  // only two p without prefix
      {u"html/body/p[0]", u"(none)"},
      {u"html/body/p[]", u"(none)"},
      {u"html/body/p[x]", u"(none)"},
      {u"html/body/p[2", u"(none)"},
      {u"html/nothing", u"(none)"},
      {u"html/body/p[2]/@missing", u"(none)"},
      {u"@class", u"(none)"},  // the document has no attributes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    EXPECT_EQ(Name(Find(c.path)), c.expected);
  }
  EXPECT_EQ(FindDOMNodeByXPath(document_.get(), nullptr), nullptr);
  EXPECT_EQ(FindDOMNodeByXPath(nullptr, u"html"), nullptr);
}

TEST_F(XPathTest, BuiltPathsLeadBackToTheirElements) {
  DOMNodeList* all = document_->getElementsByTagName(u"*");
  // Makes sure that the loop below has elements to check; with an empty list it would pass without
  // testing anything.
  ASSERT_GT(all->getLength(), 5u);
  for (XMLSize_t i = 0; i < all->getLength(); ++i) {
    DOMNode* element = all->item(i);
    const std::u16string path = PathOf(element);
    SCOPED_TRACE(Utf16ToUtf8(path));
    // Elements in a default namespace share their name with elements outside
    // it, so their positions count within their own namespace only.
    if (element->lookupNamespaceURI(nullptr) == nullptr) {
      // Compares the node pointers, not the names, since the plain p elements share one name and
      // only the position tells them apart. Of the eleven elements, the six outside d and e are
      // checked this way.
      EXPECT_EQ(Find(path.c_str()), element);
    }
  }
}

}  // namespace
