/*
 * Parses small UTF-16 documents with the XML library and checks what its DOM, SAX and serializer
 * extensions make of them. ParseText is the way in for the DOM tests: it picks the scanner, parses
 * the string and hands the document over to the caller, which then queries it or passes it to
 * Serialize. The document and the position map outlive the parser that filled them. The library
 * must be started before either helper runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"
#include "xml/parsers/LQuorriXMLScanner.h"
#include "xml/parsers/LSAXParser.h"
#include "xml/parsers/LTaggingDOMParser.h"

using namespace xercesc;

namespace {

// Null becomes an empty string, because building a std::u16string from a null pointer is
// undefined.
std::u16string Str(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

// Parses `text` into a DOM the caller owns, with or without the scanner that
// keeps references.
std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> ParseText(
    const std::u16string& text, bool keepReferences, LTaggedNodePositionMap* positions = nullptr) {
  LTaggingDOMParser parser(positions);
  // The scanner is swapped before the settings below, since the parser forwards them to the
  // scanner it holds at that moment.
  if (keepReferences) ReplaceDOMParserScanner(parser);
  parser.setCalculateSrcOfs(true);
  parser.setDoNamespaces(true);
  LStringInputSource source(text);
  parser.parse(source);
  // adoptDocument takes the document out of the parser, which would otherwise destroy it on
  // leaving this function. DOM documents are given back with release(), not delete.
  return {parser.adoptDocument(), [](DOMDocument* d) {
            if (d) d->release();
          }};
}

TEST(LQuorriXMLScanner, ReferencesStayAsWrittenOnlyWithTheOwnScanner) {
  struct Case {
    const char16_t* document;
    bool keep;
    const char16_t* text;       // of the root's first child
    const char16_t* attribute;  // the root's attribute a
  };
  // Each document runs once per scanner. With references kept, `&#65;` stays five characters long;
  // the library's own scanner turns it into `A`. The last pair shows the same for an entity
  // declared in the internal subset.
  const Case cases[] = {
      {u"<r a='a&amp;b'>x &amp; &lt;y&gt; &#65;</r>", true, u"x &amp; &lt;y&gt; &#65;", u"a&amp;b"},
      {u"<r a='a&amp;b'>x &amp; &lt;y&gt; &#65;</r>", false, u"x & <y> A", u"a&b"},
      {u"<!DOCTYPE r [<!ENTITY e 'expanded'>]><r a='&e;'>&e;</r>", true, u"&e;", u"&e;"},
      {u"<!DOCTYPE r [<!ENTITY e 'expanded'>]><r a='&e;'>&e;</r>", false, u"expanded", u"expanded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.document));
    auto document = ParseText(c.document, c.keep);
    ASSERT_TRUE(document);
    DOMElement* root = document->getDocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(Str(root->getTextContent()), c.text);
    EXPECT_EQ(Str(root->getAttribute(u"a")), c.attribute);
  }
}

TEST(LTaggingDOMParser, RecordsWhereTagsEnd) {
  LTaggedNodePositionMap positions;
  auto document = ParseText(u"<r>\n  <a/>\n</r>", false, &positions);
  ASSERT_TRUE(document);
  DOMElement* r = document->getDocumentElement();
  DOMNode* a = r->getElementsByTagName(u"a")->item(0);
  ASSERT_EQ(positions.size(), 2u);
  const LTaggedNodePosition& pr = positions.at(r);
  const LTaggedNodePosition& pa = positions.at(a);
  EXPECT_EQ(pr.startLine, 1);
  // `<r>` fills columns 1 to 3, so the recorded start is the position just after the tag. Offsets
  // count bytes of UTF-16 text, hence the division by two.
  EXPECT_EQ(pr.startColumn, 4);
  EXPECT_EQ(pr.startOffset / 2, 3);
  EXPECT_EQ(pr.endLine, 3);
  EXPECT_EQ(pr.endColumn, 5);
  EXPECT_EQ(pa.startLine, 2);
  EXPECT_EQ(pa.startColumn, 7);  // after "/>"
  // Three characters for `<r>`, one line break, two spaces and four for `<a/>` make ten.
  EXPECT_EQ(pa.startOffset / 2, 10);
  // An empty-element tag ends where it starts.
  EXPECT_EQ(pa.endLine, 2);
  EXPECT_EQ(pa.endColumn, 7);
  EXPECT_EQ(pa.endOffset, pa.startOffset);
}

TEST(LSAXParser, RecordsDeclarationAndDoctypeWithoutReadingTheDTD) {
  LSAXParser parser;
  // Both features must be off: the library loads the external DTD regardless of the second one
  // while validation is on.
  parser.setFeature(XMLUni::fgSAX2CoreValidation, false);
  parser.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  // A DTD that cannot be read: reading it would end the parse with an error.
  LStringInputSource source(
      u"<?xml version='1.0' encoding='UTF-16' standalone='no'?>"
      u"<!DOCTYPE h:html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' "
      u"'/nonexistent/xhtml1-strict.dtd'><h:html xmlns:h='urn:h'/>");
  parser.parse(source);
  EXPECT_EQ(parser.getErrorCount(), 0u);
  EXPECT_TRUE(parser.doctypeSeen);
  EXPECT_EQ(parser.doctypeRootPrefix, u"h");
  EXPECT_EQ(parser.doctypeRootName, u"html");
  EXPECT_EQ(parser.doctypePublicId, u"-//W3C//DTD XHTML 1.0 Strict//EN");
  EXPECT_EQ(parser.doctypeSystemId, u"/nonexistent/xhtml1-strict.dtd");
  EXPECT_EQ(parser.declVersion, u"1.0");
  EXPECT_EQ(parser.declEncoding, u"UTF-16");
  EXPECT_EQ(parser.declStandalone, u"no");
}

std::string Serialize(DOMNode* node, bool omitStandalone, bool omitDeclaration = false) {
  LDOMLSSerializerImpl serializer;
  serializer.omitStandalone = omitStandalone;
  serializer.SetOmitXMLDeclaration(omitDeclaration);
  MemBufFormatTarget target;
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                              [](DOMLSOutput* o) { o->release(); });
  output->setByteStream(&target);
  // This encoding ends up in the declaration; the test's source document names none.
  output->setEncoding(u"UTF-8");
  // An ASSERT cannot stand here, as it returns without a value and this function returns a string.
  EXPECT_TRUE(serializer.write(node, output.get()));
  return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

TEST(LDOMLSSerializerImpl, DeclarationCarriesVersionAndEncodingOnly) {
  auto document =
      ParseText(u"<?xml version='1.0' standalone='yes'?><r a='1'><c>t &amp; u</c></r>", false);
  ASSERT_TRUE(document);
  EXPECT_EQ(Serialize(document.get(), true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\"><c>t &amp; u</c></r>");
  // The value comes from the parsed document, which was declared standalone.
  EXPECT_EQ(Serialize(document.get(), false),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<r a=\"1\"><c>t &amp; u</c></r>");
  EXPECT_EQ(Serialize(document.get(), true, true), "<r a=\"1\"><c>t &amp; u</c></r>");
  // A node below the document is written without any declaration.
  EXPECT_EQ(Serialize(document->getDocumentElement()->getFirstChild(), true), "<c>t &amp; u</c>");
}

}  // namespace
