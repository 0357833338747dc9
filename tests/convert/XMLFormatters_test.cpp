// Both XML formatters, the DOM formatter of the XML pretty-print command and
// the SAX pretty printer of the pretty-print task, on small documents that
// carry what a rewrite easily gets wrong: declarations of the internal
// subset, references to entities the formatter cannot resolve, mixed content
// and the order of the prolog. Each output is read again and compared as a
// tree with its input; the DOM formatter's output must also come back
// unchanged from a second run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "tests/convert/XMLConvertTestSupport.h"
#include "xml/commands/FormatXMLDocument.h"
#include "xml/parsers/XMLParseSafety.h"

namespace {

using namespace xercesc;

// How far the blank text of a formatter's output may differ from its input.
enum class Whitespace {
  // Blank text between the children of an element that holds elements and
  // no other text, outside xml:space="preserve" (the DOM formatter).
  BetweenElements,
  // Also blanks at the ends of every text, under xml:space="preserve" too
  // (the SAX printer, which looks neither at mixed content nor at
  // xml:space and puts every element on a line of its own).
  AtTextEnds,
};

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

std::u16string Trimmed(const std::u16string& text) {
  // For blank text the first loop runs to the end, both bounds meet and the result is empty, which
  // the callers use as the test for blank.
  std::size_t from = 0, to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// A document as the XML library reads it, entities expanded, written as
// one line per node in a form where only what counts is left.
class TreeText {
public:
  // The document type is left out when the formatter under test may drop it, since its absence
  // would otherwise count as a difference.
  TreeText(Whitespace whitespace, bool withDocumentType)
      : whitespace_(whitespace), withDocumentType_(withDocumentType) {}

  // Moves the collected text out, so an object is good for one document.
  std::u16string Of(const DOMDocument& document) {
    Children(document, false);
    return std::move(out_);
  }

private:
  struct Item {
    // For merged text, node is the first of the nodes joined and its own value is incomplete; use
    // text instead. The pointer is borrowed from the document.
    short type;
    std::u16string text;
    const DOMNode* node;
  };

  // Flattens the children of a node: the content of an entity reference is put in its place, and
  // neighbouring text is joined. With e standing for x, a&e;b becomes the single text axb, however
  // the parser cut it. CDATA sections stay separate items.
  static void Collect(const DOMNode& parent, std::vector<Item>& items) {
    for (const DOMNode* child = parent.getFirstChild(); child; child = child->getNextSibling()) {
      const short type = child->getNodeType();
      // Elements have no node value and return null, which a string cannot be built from.
      const std::u16string value = child->getNodeValue() ? child->getNodeValue() : u"";
      if (type == DOMNode::ENTITY_REFERENCE_NODE)
        Collect(*child, items);
      else if (type == DOMNode::TEXT_NODE && !items.empty() &&
               items.back().type == DOMNode::TEXT_NODE)
        items.back().text += value;
      else
        items.push_back({type, value, child});
    }
  }

  void Children(const DOMNode& parent, bool preserve) {
    std::vector<Item> items;
    Collect(parent, items);
    // Together the two flags tell element content from mixed content. In <d> <e/> </d> both are
    // true, so its blanks are layout. In <p>Some <b>bold</b> and</p> the second is false, so the
    // blanks count. CDATA is not looked at as text here.
    const bool hasElements = std::any_of(items.begin(), items.end(), [](const Item& item) {
      return item.type == DOMNode::ELEMENT_NODE;
    });
    const bool onlyBlankText = std::all_of(items.begin(), items.end(), [](const Item& item) {
      return item.type != DOMNode::TEXT_NODE || Trimmed(item.text).empty();
    });
    for (Item& item : items) {
      // The SAX printer does not look at xml:space.
      if (item.type == DOMNode::TEXT_NODE && (!preserve || whitespace_ == Whitespace::AtTextEnds)) {
        if (whitespace_ == Whitespace::AtTextEnds) item.text = Trimmed(item.text);
        // Without child elements blank text is content: the blank in <e> </e> is kept under
        // BetweenElements. Under AtTextEnds it has just been trimmed to nothing and is dropped.
        if (item.text.empty() || (hasElements && onlyBlankText)) continue;
      }
      switch (item.type) {
        case DOMNode::ELEMENT_NODE: {
          const auto& element = static_cast<const DOMElement&>(*item.node);
          // The namespace is written beside the tag name, so p:x bound to another URI is a
          // difference although the tag looks the same.
          out_ += u"<" + std::u16string(element.getTagName());
          if (element.getNamespaceURI())
            out_ += u" {" + std::u16string(element.getNamespaceURI()) + u"}";
          // Attributes that the DTD supplies by default are in this map too. So if the declaration
          // is dropped, the output must spell out d='dflt' to give the same tree.
          std::vector<std::u16string> attributes;
          const DOMNamedNodeMap* map = element.getAttributes();
          for (XMLSize_t i = 0; map && i < map->getLength(); ++i)
            attributes.push_back(std::u16string(map->item(i)->getNodeName()) + u"=" +
                                 map->item(i)->getNodeValue());
          // Attribute order has no meaning in XML, so sorting keeps a mere reordering from
          // counting as a difference.
          std::sort(attributes.begin(), attributes.end());
          for (const std::u16string& attribute : attributes) out_ += u" " + attribute;
          out_ += u">\n";
          // The nearest xml:space decides. An absent attribute reads as an empty string and, like
          // any unknown value, leaves the inherited setting in force.
          bool keep = preserve;
          const std::u16string space = element.getAttribute(u"xml:space");
          if (space == u"preserve") keep = true;
          if (space == u"default") keep = false;
          Children(element, keep);
          // The end mark needs no name but must be there: without it <a><b/></a> and <a/><b/>
          // would give the same lines.
          out_ += u"</>\n";
          break;
        }
        case DOMNode::DOCUMENT_TYPE_NODE:
          if (withDocumentType_) {
            const auto& type = static_cast<const DOMDocumentType&>(*item.node);
            // Only the name goes into the tree. Declarations of the internal subset are checked by
            // the kept text of the fixtures.
            out_ += u"DOCTYPE " + std::u16string(type.getName()) + u"\n";
          }
          break;
        case DOMNode::PROCESSING_INSTRUCTION_NODE: {
          const auto& pi = static_cast<const DOMProcessingInstruction&>(*item.node);
          out_ += u"PI " + std::u16string(pi.getTarget()) + u" " + pi.getData() + u"\n";
          break;
        }
        case DOMNode::COMMENT_NODE:
          out_ += u"COMMENT " + item.text + u"\n";
          break;
        case DOMNode::CDATA_SECTION_NODE:
          // Marked apart from TEXT, so a formatter that turns a CDATA section into escaped text
          // fails the comparison.
          out_ += u"CDATA " + item.text + u"\n";
          break;
        default:
          out_ += u"TEXT " + item.text + u"\n";
          break;
      }
    }
  }

  Whitespace whitespace_;
  bool withDocumentType_;
  std::u16string out_;
};

// The tree text of `xml`, or why it cannot be read.
struct ReadTree {
  // Stays false on each early return of Read, and tree is then empty.
  bool wellFormed = false;
  std::u16string tree;
};

ReadTree Read(const std::u16string& xml, Whitespace whitespace, bool withDocumentType) {
  ReadTree read;
  XercesDOMParser parser;
  // Without namespace processing the elements would carry no namespace URI, and the tree could not
  // tell bindings apart.
  parser.setDoNamespaces(true);
  // No external DTD is loaded, so a document that names E19.dtd is read without it and its &ent;
  // stays undeclared.
  parser.setLoadExternalDTD(false);
  parser.setCreateEntityReferenceNodes(false);
  parser.setSecurityManager(GetXMLSecurityManager());
  parser.setXMLEntityResolver(GetNoExternalEntityResolver());
  LXercesValidateResults findings;
  parser.setErrorHandler(&findings.saxHandler);
  const std::string bytes = Utf16ToUtf8(xml);
  // The text is handed over as UTF-8 whatever its declaration names.
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "doc");
  source.setEncoding(u"UTF-8");
  // The library throws several unrelated exception types. For these tests each means the same: the
  // text could not be read.
  try {
    parser.parse(source);
  } catch (...) {
    return read;
  }
  // A parse can also end normally after reporting errors to the handler, so the count has to be
  // asked as well.
  if (findings.GetErrorCount() != 0 || !parser.getDocument()) return read;
  read.wellFormed = true;
  // The parser owns the document and frees it when this function returns, so the tree is turned
  // into strings here.
  read.tree = TreeText(whitespace, withDocumentType).Of(*parser.getDocument());
  return read;
}

std::u16string Format(const std::u16string& xml, bool& ok) {
  std::u16string formatted, errorText;
  std::unique_ptr<LXercesValidateResults> results = FormatXMLDocument(xml, formatted, errorText);
  // Empty output counts as failure even without a reported error, since no XML document is empty.
  ok = results && results->GetErrorCount() == 0 && !formatted.empty();
  return formatted;
}

// Has the same signature as Format, so the figures test below can take either one as a function
// pointer.
std::u16string PrettyPrint(const std::u16string& xml, bool& ok) {
  LStringInputSource source(xml);
  LMemChunkBuffer output;
  std::unique_ptr<LXercesValidateResults> results;
  ok = PrettyPrintXMLWithSAX(&source, u"test.xml", output, results, {}, nullptr);
  std::u16string text;
  output.ReadWholeString(text);
  ok = ok && !text.empty();
  return text;
}

struct Fixture {
  // Also becomes the test name once other characters are replaced by underscores, so two entries
  // must still differ after that: gtest wants unique names.
  const char* what;
  const char* xml;
  // Written by both formatters exactly so (a declaration or a reference).
  const char* kept;
  // The SAX printer keeps the document type declaration.
  bool printerKeepsDocumentType;
};

// The kept texts cover what the tree cannot show. The tree holds expanded values, so &#34; and a
// rewritten &quot; would look the same there, while the search compares the spelling character by
// character. A new entry therefore needs the quotes and references exactly as its xml has them.
const Fixture kFixtures[] = {
    {"NOTATION list",
     "<!DOCTYPE doc [<!NOTATION n1 SYSTEM 'n1'><!NOTATION n2 SYSTEM 'n2'>"
     "<!ATTLIST doc a NOTATION (n1|n2) #IMPLIED>]><doc a='n1'><x/></doc>",
     "<!ATTLIST doc a NOTATION (n1|n2) #IMPLIED>", false},
    {"parameter entity with a public id",
     "<!DOCTYPE doc [<!ENTITY % e PUBLIC 'whatever' \"e.dtd\"><!ELEMENT doc ANY>]><doc><a/></doc>",
     "<!ENTITY % e PUBLIC 'whatever' \"e.dtd\">", false},
    {"quote in an entity value", "<!DOCTYPE doc [<!ENTITY e \"&#34;\">]><doc><a>&e;</a><b/></doc>",
     "<!ENTITY e \"&#34;\">", true},
    {"CR in an entity value", "<!DOCTYPE doc [<!ENTITY e 'a&#13;b'>]><doc><a>&e;</a><b/></doc>",
     "<!ENTITY e 'a&#13;b'>", true},
    {"empty system literal", "<!DOCTYPE doc [<!ENTITY unref SYSTEM ''>]><doc><a/></doc>",
     "<!ENTITY unref SYSTEM ''>", false},
    {"parameter entity reference in the subset",
     "<!DOCTYPE doc [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]><doc><a>&q;</a></doc>", "%p;]>", true},
    {"reference to an entity of an external DTD that is not read",
     "<!DOCTYPE foo SYSTEM 'E19.dtd'><foo>&ent;</foo>", "<foo>&ent;</foo>", true},
    {"same reference between elements",
     "<!DOCTYPE foo SYSTEM 'E19.dtd'><foo><a/>&ent;<b x='&ent;'/></foo>", "&ent;", true},
    {"character references the declared encoding cannot hold",
     "<?xml version='1.0' encoding='US-ASCII'?><r><a>caf&#233; &#x1F600;</a><b c='&#xE9;'/></r>",
     "caf&#233; &#x1F600;", false},
    {"mixed content", "<r><p>Some <b>bold</b> and <i>it</i>.</p>\n<p>a <q><s/> <t/></q></p></r>",
     "<p>Some <b>bold</b> and <i>it</i>.</p>", false},
    {"xml:space preserve",
     "<r><pre xml:space='preserve'>  <a/>  <b> <c/> </b> </pre><d> <e/> </d></r>",
     "  <a/>  <b> <c/> </b> ", false},
    {"comments in the subset",
     "<!DOCTYPE doc [\n<!-- one -->\n<!ELEMENT doc ANY>\n<!-- two -->\n]><doc><a/></doc>",
     "<!-- one -->\n<!ELEMENT doc ANY>\n<!-- two -->", false},
    {"prolog order",
     "<!--before--><?pi before?><!DOCTYPE doc [<!ENTITY e 'x'>]><!--after--><doc>&e;</doc>"
     "<!--end-->",
     "<!--before-->", true},
    {"attribute values with quotes and references",
     "<r a='say \"hi\"' b=\"&lt;&amp;&#x22;\"><c/></r>", "&lt;&amp;&#x22;", false},
    {"character references in an attribute the DTD normalizes",
     "<!DOCTYPE doc [<!ATTLIST doc a NMTOKENS #IMPLIED>]><doc "
     "a=\"&#32;x&#32;&#32;y&#32;\"><b/></doc>",
     "a=\"&#32;x&#32;&#32;y&#32;\"", true},
    {"CDATA and a default attribute",
     "<!DOCTYPE r [<!ATTLIST r d CDATA 'dflt'>]><r><![CDATA[<x>&]]><a/></r>", "<![CDATA[<x>&]]>",
     false},
};

class XMLFormatters : public ::testing::TestWithParam<Fixture> {};

TEST_P(XMLFormatters, DOMFormatterKeepsTheContentAndIsStable) {
  const std::u16string input = Utf8ToUtf16(GetParam().xml);
  bool ok = false;
  const std::u16string once = Format(input, ok);
  ASSERT_TRUE(ok) << GetParam().xml;
  EXPECT_NE(once.find(Utf8ToUtf16(GetParam().kept)), std::u16string::npos) << Utf16ToUtf8(once);
  // If the input itself could not be read, its tree would be empty and could not equal that of a
  // readable output, which has at least a root element.
  const ReadTree before = Read(input, Whitespace::BetweenElements, true);
  const ReadTree after = Read(once, Whitespace::BetweenElements, true);
  ASSERT_TRUE(after.wellFormed) << Utf16ToUtf8(once);
  EXPECT_EQ(Utf16ToUtf8(after.tree), Utf16ToUtf8(before.tree)) << Utf16ToUtf8(once);
  // The output is compared as plain text here, so even one more blank in the second run fails.
  const std::u16string twice = Format(once, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Utf16ToUtf8(twice), Utf16ToUtf8(once));
}

TEST_P(XMLFormatters, SAXPrinterKeepsTheContent) {
  const std::u16string input = Utf8ToUtf16(GetParam().xml);
  bool ok = false;
  const std::u16string once = PrettyPrint(input, ok);
  ASSERT_TRUE(ok) << GetParam().xml;
  // Works in both directions: a declaration that appears unexpectedly fails like one that is lost.
  // Where it is kept, the content may depend on it. Declared as NMTOKENS,
  // a="&#32;x&#32;&#32;y&#32;" reads as "x y"; without the declaration the outer and double blanks
  // would stay.
  EXPECT_EQ(once.find(u"<!DOCTYPE") != std::u16string::npos, GetParam().printerKeepsDocumentType)
      << Utf16ToUtf8(once);
  // The document type is left out of both trees because the printer drops it for some fixtures;
  // the check above covers it.
  const ReadTree before = Read(input, Whitespace::AtTextEnds, false);
  const ReadTree after = Read(once, Whitespace::AtTextEnds, false);
  ASSERT_TRUE(after.wellFormed) << Utf16ToUtf8(once);
  EXPECT_EQ(Utf16ToUtf8(after.tree), Utf16ToUtf8(before.tree)) << Utf16ToUtf8(once);
  // A second run may add blank lines (blank text between elements is kept)
  // but nothing else.
  const std::u16string twice = PrettyPrint(once, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Utf16ToUtf8(Read(twice, Whitespace::AtTextEnds, false).tree), Utf16ToUtf8(before.tree));
}

INSTANTIATE_TEST_SUITE_P(Documents, XMLFormatters, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           std::string name;
                           // gtest takes only letters, digits and underscores in a name, so
                           // "xml:space preserve" becomes xml_space_preserve. The cast is needed
                           // because isalnum must not be given a negative char.
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(XMLFormatters, PrologKeepsItsOrder) {
  const std::u16string input =
      u"<!--before--><?pi before?><!DOCTYPE doc [<!ENTITY e 'x'>]><!--after--><doc>&e;</doc>";
  bool ok = false;
  // The DOM formatter adds no XML declaration to an input that has none, while the SAX printer
  // below starts with one. Both put each prolog node on its own line and leave &e; unexpanded.
  EXPECT_EQ(Format(input, ok),
            u"<!--before-->\n<?pi before?>\n<!DOCTYPE doc [<!ENTITY e 'x'>]>\n<!--after-->\n"
            u"<doc>&e;</doc>\n");
  EXPECT_EQ(PrettyPrint(input, ok),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--before-->\n<?pi before?>\n"
            u"<!DOCTYPE doc [<!ENTITY e 'x'>]>\n<!--after-->\n<doc>&e;</doc>\n");
}

TEST(XMLFormatters, DOMFormatterIndentsOnlyElementContent) {
  bool ok = false;
  // r holds just elements, a comment and blanks, so its children are indented. m has text beside b
  // and stays on one line, and the blank in e stays because e has no child elements.
  EXPECT_EQ(Format(u"<r> <!--c--> <a>x</a><m>t <b/></m>\n<e> </e></r>", ok),
            u"<r>\n  <!--c-->\n  <a>x</a>\n  <m>t <b/></m>\n  <e> </e>\n</r>\n");
}

// Figures over a list of documents (one path a line, in the file that
// TESLOOM_XML_DOCUMENT_LIST names), such as the well-formed documents of the
// W3C XML conformance suite: run with --gtest_also_run_disabled_tests.
TEST(XMLFormatters, DISABLED_FiguresOverADocumentList) {
  const char* list = std::getenv("TESLOOM_XML_DOCUMENT_LIST");
  // Ends the test as skipped, so running the disabled tests without the variable does not fail.
  if (!list) GTEST_SKIP() << "TESLOOM_XML_DOCUMENT_LIST names no list";
  std::ifstream paths(list);
  struct Figures {
    // The first four exclude each other and add up to the number of documents. changedAgain is
    // counted separately, so a document can be both equal and changed by a second run.
    int equal = 0, notWellFormed = 0, different = 0, refused = 0, changedAgain = 0;
  } dom, sax;
  int documents = 0, unreadable = 0, rejected = 0;
  for (std::string path; std::getline(paths, path);) {
    // Skips blank lines, so they do not count as unreadable files.
    if (path.empty()) continue;
    std::u16string text, error;
    int code = 0;
    TextEncoding encoding = kEncodingNotSet;
    bool hadMark = false, notLittleEndian = false;
    if (!LoadTextFile(Utf8ToUtf16(path), text, error, code, 0, encoding, hadMark, notLittleEndian,
                      0)) {
      ++unreadable;
      continue;
    }
    // Such a document has no tree to compare with, so it is left out of the figures of both
    // formatters.
    if (!Read(text, Whitespace::BetweenElements, true).wellFormed) {
      // Not even the library's own reader takes it (an unknown version).
      ++rejected;
      continue;
    }
    ++documents;
    // Runs one formatter on the current text and files the result under one outcome. The
    // whitespace rule has to fit the formatter passed as run, or its normal layout would count as
    // different.
    const auto judge = [&](Figures& figures, Whitespace whitespace, bool withDocumentType,
                           std::u16string (*run)(const std::u16string&, bool&)) {
      bool ok = false;
      const std::u16string once = run(text, ok);
      if (!ok) {
        ++figures.refused;
        std::cout << "refused: " << path << "\n";
        return;
      }
      const ReadTree after = Read(once, whitespace, withDocumentType);
      if (!after.wellFormed) {
        ++figures.notWellFormed;
        std::cout << "not well-formed: " << path << "\n";
      } else if (after.tree != Read(text, whitespace, withDocumentType).tree) {
        ++figures.different;
        std::cout << "different: " << path << "\n";
      } else {
        ++figures.equal;
      }
      // Compares plain text and ignores ok, so a second run that fails and returns other text
      // counts as changed. The SAX printer may add blank lines, which count here although the
      // trees agree.
      if (run(once, ok) != once) ++figures.changedAgain;
    };
    judge(dom, Whitespace::BetweenElements, true, Format);
    judge(sax, Whitespace::AtTextEnds, false, PrettyPrint);
  }
  // The figures are copied into the pairs, so this must come after the loop. They are printed
  // without any expectation, so differences do not fail the test.
  for (const auto& [name, figures] :
       {std::pair{"DOM formatter", dom}, std::pair{"SAX printer", sax}})
    std::cout << name << ": " << documents << " documents (" << unreadable << " unreadable, "
              << rejected << " not read by the library): " << figures.equal << " equal, "
              << figures.notWellFormed << " not well-formed, " << figures.different
              << " different, " << figures.refused << " refused, " << figures.changedAgain
              << " changed by a second run\n";
}

}  // namespace
