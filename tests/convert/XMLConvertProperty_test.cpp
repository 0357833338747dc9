// Generated documents (namespaces, mixed content, CDATA, references, wide and
// deep) through both SAX converters: every JSON output parses and keeps the
// names and the non-blank text; every pretty-printed output parses again and
// keeps the elements, the attributes and the non-blank text.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>

#include "foundation/JSONEscape.h"
#include "json/JSONParseCall.h"
#include "tests/convert/XMLConvertTestSupport.h"

namespace {

using namespace xercesc;

// Drops the four XML white space characters wherever they stand, so "x y" and "xy" compare equal.
// That lets a converter move or add blanks around text without failing the comparison, while any
// other lost or added character still shows.
std::u16string WithoutBlanks(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') out += c;
  }
  return out;
}

// What a document holds, as the XML library reads it.
struct XMLFacts {
  int errors = 0;
  std::vector<std::u16string> elements;    // qualified names in document order
  std::vector<std::u16string> attributes;  // name=value in document order
  std::set<std::u16string> memberNames;    // the JSON member names the converter should write
  std::u16string values;                   // attribute values and text, in document order
};

// Serves as content handler and error handler at once and fills a struct the caller owns, which
// must outlive the parse.
class FactsHandler : public DefaultHandler {
public:
  explicit FactsHandler(XMLFacts& facts) : facts_(facts) {}
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const Attributes& attrs) override {
    std::u16string name = qname;
    facts_.elements.push_back(name);
    // The qualified name is already stored in elements, so just the copy meant for the JSON side
    // changes: p:root is expected there as p_root. Attribute names take another path below and
    // lose their prefix, so q:c is expected as c.
    for (char16_t& c : name)
      if (c == u':') c = u'_';
    facts_.memberNames.insert(name);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      facts_.attributes.push_back(std::u16string(attrs.getQName(i)) + u"=" + attrs.getValue(i));
      std::u16string local = attrs.getLocalName(i);
      // With an empty local name the prefix is cut from the qualified name: xmlns:p leaves p. A
      // plain xmlns has no colon, find gives npos, npos + 1 wraps to 0, and nothing is erased.
      if (local.empty()) {
        local = attrs.getQName(i);
        local.erase(0, local.find(u':') + 1);
      }
      facts_.memberNames.insert(local);
      // Attribute values go in before the text of the element, since startElement comes before its
      // characters calls. The JSON side collects in reading order, so a member written in another
      // place makes the two strings differ.
      facts_.values += attrs.getValue(i);
    }
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    // The parser may hand over one run of text in several calls. Appending them makes the split
    // invisible, and the length is needed because the piece need not end in a null character.
    facts_.values.append(chars, length);
  }
  void error(const SAXParseException&) override { ++facts_.errors; }
  // The inherited handler would throw here. Counting instead lets ReadXML return its facts, and
  // the caller decides what an error means.
  void fatalError(const SAXParseException&) override { ++facts_.errors; }

private:
  XMLFacts& facts_;
};

XMLFacts ReadXML(const std::string& xml) {
  XMLFacts facts;
  std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
  // Makes namespace declarations arrive as ordinary attributes, so xmlns:p='urn:p' is part of the
  // comparison and a printer that lost it would be noticed.
  reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  FactsHandler handler(facts);
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "doc");
  reader->parse(source);
  return facts;
}

// What a JSON text holds, as main's parser reads it.
class JSONFacts : public LJSON_ANTLR_Interface {
public:
  int errors = 0;
  std::set<std::u16string> names;
  std::u16string values;

  void OnMemberName(const char16_t* t, const LJSONParsePosition* p) override {
    // A set, because the same member name occurs in many objects. It shows that no name is missing
    // or extra, not how often one occurs.
    names.insert(Decoded(t, p));
  }
  void OnBeginObject(const LJSONParsePosition*) override {}
  void OnEndObject(const LJSONParsePosition*) override {}
  void OnBeginArray(const LJSONParsePosition*) override {}
  void OnEndArray(const LJSONParsePosition*) override {}
  void OnComma(const LJSONParsePosition*) override {}
  void OnString(const char16_t* t, const LJSONParsePosition* p) override {
    values += Decoded(t, p);
  }
  void OnInteger(const char16_t* t, const LJSONParsePosition* p) override {
    // Numbers are taken as spelled, without their value being computed: 1.5e3 in the document must
    // be 1.5e3 in the JSON, and 1500 would count as a difference.
    values.append(t, static_cast<std::size_t>(p->length));
  }
  void OnDouble(const char16_t* t, const LJSONParsePosition* p) override {
    values.append(t, static_cast<std::size_t>(p->length));
  }
  void OnTrue(const LJSONParsePosition*) override { values += u"true"; }
  void OnFalse(const LJSONParsePosition*) override { values += u"false"; }
  // The generator writes true and null as plain text. If they come out as JSON literals, spelling
  // them here keeps them equal to the source text.
  void OnNull(const LJSONParsePosition*) override { values += u"null"; }
  void OnParserError(bool, const char16_t*, const LJSONParsePosition*) override { ++errors; }
  void OnLexerError(const char16_t*, const LJSONParsePosition*) override { ++errors; }
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}
  bool ReadsTextsByLength() const override { return true; }

private:
  // Turns a token into the text it stands for: the outer quotes go first, then the escapes are
  // resolved. The size test keeps a lone quote character from being taken for both the opening and
  // the closing one.
  static std::u16string Decoded(const char16_t* t, const LJSONParsePosition* p) {
    std::u16string text(t, static_cast<std::size_t>(p->length));
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
      text = text.substr(1, text.size() - 2);
    int count = 0;
    UnescapeJSONString(text, count);
    return text;
  }
};

// Builds random documents from a fixed seed.
class DocumentGenerator {
public:
  // The same seed gives the same document with the same standard library. The distributions may
  // map the engine's numbers differently in another library, so a failing seed need not fail
  // everywhere.
  explicit DocumentGenerator(unsigned seed) : random_(seed) {}

  std::string Make(int maxDepth, int maxChildren) {
    std::string xml = "<?xml version='1.0'?>\n";
    if (Chance(3)) xml += "<!--lead-->";
    // Binds the default namespace and the prefixes p and q, which the names picked further down
    // use. Without these declarations p:x or q:c would be a namespace error.
    xml += "<p:root xmlns:p='urn:p' xmlns='urn:d' xmlns:q='urn:q'" + Attributes() + ">";
    Children(xml, maxDepth, maxChildren);
    xml += "</p:root>";
    if (Chance(3)) xml += "<?tail data?>";
    return xml;
  }

private:
  bool Chance(int inN) { return std::uniform_int_distribution<int>(0, inN - 1)(random_) == 0; }
  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Atom() {
    // Each atom is legal as it stands in element text: none holds a raw < or an ampersand that
    // does not start a reference. Several look like JSON numbers or literals, or need escaping
    // there. &#x1F600; takes two UTF-16 units.
    static const char* const kAtoms[] = {"word",     "Text",      "12",   "-3",   "1.5e3", "0",
                                         "007",      "true",      "null", "&lt;", "&gt;",  "&amp; ",
                                         "&#233;",   "&#x1F600;", "\"",   "'",    "\\",    "\t",
                                         "\xC3\xA9", "x y",       " "};
    return kAtoms[Pick(sizeof kAtoms / sizeof *kAtoms)];
  }

  std::string TextRun() {
    std::string text;
    for (int i = Pick(4) + 1; i > 0; --i) text += Atom();
    return text;
  }

  std::string Attributes() {
    std::string out;
    static const char* const kNames[] = {"a", "b", "q:c", "v", "id"};
    std::set<std::string> used;
    for (int i = Pick(3); i > 0; --i) {
      std::string name = kNames[Pick(5)];
      // A repeated attribute name would make the document ill-formed, so the second one is skipped
      // and the element just gets fewer attributes.
      if (!used.insert(name).second) continue;
      std::string value = TextRun();
      std::string quoted;
      // The value is written between double quotes, so a raw one inside would end it early.
      // Apostrophes may stay.
      for (char c : value) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
      out += " " + name + "=\"" + quoted + "\"";
    }
    return out;
  }

  void Children(std::string& xml, int depth, int maxChildren) {
    static const char* const kNames[] = {"v", "w", "p:x", "q:x", "item"};
    const int count = Pick(maxChildren + 1);
    for (int i = 0; i < count; ++i) {
      // At depth 0 the choice is limited to the first three cases, none of which recurses, so the
      // nesting ends. Above that, half of the draws (3, 4 and 5) give an element.
      switch (Pick(depth > 0 ? 6 : 3)) {
        case 0:
          xml += TextRun();
          break;
        case 1:
          // Written as it stands: the converter reads references left in text.
          xml += "<![CDATA[" + std::string(Chance(2) ? "<&> \\ \"" : "cdata ") + "]]>";
          break;
        case 2:
          xml += Chance(2) ? "\n  " : "<!--c-->";
          break;
        default: {
          const std::string name = kNames[Pick(5)];
          xml += "<" + name + Attributes();
          if (Chance(4)) {
            xml += "/>";
          } else {
            xml += ">";
            Children(xml, depth - 1, maxChildren);
            xml += "</" + name + ">";
          }
        }
      }
    }
  }

  // One engine serves all draws, so adding, removing or reordering a draw changes what every seed
  // produces from there on.
  std::mt19937 random_;
};

// The ASSERT macros leave just this function, not the test that called it, so a caller that goes
// on must ask for failures itself.
void CheckBothOutputs(const std::string& xml) {
  const XMLFacts source = ReadXML(xml);
  // Checks the generator first: an ill-formed document would otherwise look like a converter
  // failure.
  ASSERT_EQ(source.errors, 0) << xml;

  XMLConvertRun json = RunXMLToJSON(xml);
  ASSERT_TRUE(json.ok) << xml;
  const std::u16string jsonText = Utf8ToUtf16(json.text);
  JSONFacts facts;
  LJSONParseCall call(jsonText);
  ASSERT_TRUE(call.Run(&facts));
  EXPECT_EQ(facts.errors, 0) << xml << "\n" << json.text;
  EXPECT_EQ(facts.names, source.memberNames) << xml;
  EXPECT_EQ(WithoutBlanks(facts.values), WithoutBlanks(source.values)) << xml << "\n" << json.text;

  XMLConvertRun printed = RunPrettyPrint(xml);
  ASSERT_TRUE(printed.ok) << xml;
  const XMLFacts again = ReadXML(printed.text);
  EXPECT_EQ(again.errors, 0) << xml << "\n" << printed.text;
  // Elements are compared as a sequence of start tags, so order and number count. Attributes are
  // compared with their blanks, unlike the text below.
  EXPECT_EQ(again.elements, source.elements) << xml;
  EXPECT_EQ(again.attributes, source.attributes) << xml;
  EXPECT_EQ(WithoutBlanks(again.values), WithoutBlanks(source.values)) << xml;
}

TEST(XMLConvertProperty, SmallDeepAndMixedDocuments) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    DocumentGenerator generator(seed);
    CheckBothOutputs(generator.Make(6, 5));
    // Stops at the first failing seed, so one defect does not print up to 150 documents.
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

TEST(XMLConvertProperty, WideAndVeryDeepDocuments) {
  DocumentGenerator generator(7);
  std::string wide = "<r xmlns:p='urn:p'>";
  for (int i = 0; i < 6000; ++i) {
    DocumentGenerator child(static_cast<unsigned>(i));
    // An XML declaration may stand only at the very start of a document, so it is cut from each
    // fragment. The text must match what Make writes first. Comments and processing instructions
    // around the fragment's root are legal inside r.
    wide += child.Make(1, 3).substr(std::string("<?xml version='1.0'?>\n").size());
  }
  wide += "</r>";
  // Nested documents repeat their namespace declarations; they stay well-formed.
  CheckBothOutputs(std::string(wide));

  std::string deep;
  for (int i = 0; i < 150; ++i)
    deep += "<d" + std::to_string(i % 3) + " n='" + std::to_string(i) + "'>t";
  // Closes in reverse, so the names match again: the innermost element has i = 149 and is d2, and
  // the last one closed is d0.
  for (int i = 149; i >= 0; --i) deep += "</d" + std::to_string(i % 3) + ">";
  CheckBothOutputs(deep);
}

}  // namespace
