// The octets the verification digests itself are those the signature
// library digests: both are compared on generated documents for every kind
// of Reference this system reads itself.

#include "dsig/Canonicalizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/dsig/DSIGTransformC14n.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECBinTXFMInputStream.hpp>

#include "dsig/ReferenceDigest.h"
#include "dsig/StreamedSignature.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "xml/parsers/DOMPositions.h"

namespace {

using namespace xercesc;

// A document with namespaces declared, redeclared and undeclared at random
// depths, attributes of every kind with characters that need escaping,
// comments, processing instructions, CDATA, character and entity references
// and white space; the element with Id "t" is signed by id.
std::string GeneratedDocument(unsigned seed) {
  // The standard fixes the output of mt19937, and plain remainders are used instead of the
  // distributions, whose results differ between libraries. A seed named in a failure therefore
  // gives the same document again.
  std::mt19937 random(seed);
  // True for that share of the numbers 0 to 99: with 15 it holds for 0 to 14.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const char* prefixes[] = {"", "a", "b"};
  // Never urn:two for a: a:q and b:q would then be one attribute.
  const char* uris[] = {"urn:one", "urn:three", "http://example.org/3"};
  // The carriage returns are written as references because the parser would turn literal ones into
  // line feeds. The bytes near the end are characters of two, three and four UTF-8 bytes, the last
  // a surrogate pair in the DOM's UTF-16.
  const char* texts[] = {"plain",
                         " two  words ",
                         "&amp; &lt; &gt; \"q\" 'a'",
                         "&#13;cr&#xD;",
                         "&e;",
                         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                         "\n  \t",
                         "<![CDATA[<not> & markup]]>"};
  // Tab, line feed and carriage return are references here too, since literal ones would be
  // normalized to blanks in an attribute value.
  const char* values[] = {
      "v", "&amp;&lt;&gt;&quot;", "tab&#9;lf&#10;cr&#13;", "  spaced  ", "&v;", "\xC3\xA9"};
  // The entity e brings an element along with text. Its &#38;#38; becomes &#38; when the
  // declaration is read and a plain ampersand when the entity is used, which the canonical form
  // has to escape again.
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"<i>ent</i> &#38;#38; more\"><!ENTITY v "
      "\"v-ent\">]>\n";
  if (chance(50)) xml += "<?before data?>\n<!-- before -->\n";
  int nextId = 0;
  bool targetWritten = false;
  // Elements are written depth first with a stack of open names.
  std::vector<std::string> open;
  // Writes one start tag and pushes its name, prefix included, so that the end tag can be written
  // from the stack. The root gets no prefix.
  auto startElement = [&](bool root) {
    std::string prefix = root ? "" : prefixes[random() % 3];
    std::string name = (prefix.empty() ? "" : prefix + ":") + "e" + std::to_string(random() % 4);
    std::string tag = "<" + name;
    // Declarations: the element's own prefix always in scope at the root.
    if (root) {
      // XML 1.0 namespaces cannot undeclare a prefix, so with a and b bound here any element below
      // may use them.
      tag += " xmlns:a=\"urn:one\" xmlns:b=\"urn:two\"";
      if (chance(50)) tag += " xmlns=\"urn:default\"";
      // Inclusive canonicalization of a subtree copies the xml: attributes of its ancestors to the
      // top element and the exclusive form does not, so this matters for the references by id.
      tag += " xml:lang=\"en\"";
    } else {
      // With "urn:one" this may repeat the binding in scope, with the other two it changes it. A
      // repeated declaration must vanish from the canonical form and a changed one must stay.
      if (chance(15)) tag += std::string(" xmlns:a=\"") + uris[random() % 3] + "\"";
      if (chance(15))
        tag += std::string(" xmlns=\"") + (chance(40) ? "" : uris[random() % 3]) + "\"";
      if (chance(10)) tag += " xmlns:b=\"urn:two\"";
      // No name uses c: the inclusive form keeps the declaration, the exclusive one drops it.
      if (chance(10)) tag += " xmlns:c=\"urn:unused\"";
    }
    // The attributes are written out of canonical order, in which those without a namespace come
    // first, sorted by name: A, Id, z.
    if (chance(30)) tag += std::string(" z=\"") + values[random() % 6] + "\"";
    if (chance(30)) tag += std::string(" a:q=\"") + values[random() % 6] + "\"";
    if (chance(20)) tag += std::string(" b:q=\"") + values[random() % 6] + "\"";
    if (chance(20)) tag += " A=\"1\"";
    if (chance(10)) tag += " xml:space=\"preserve\"";
    // At most one element gets the id "t", since a second would make the reference to it
    // ambiguous. The other ids are numbered and so differ from each other.
    if (!root && !targetWritten && chance(25)) {
      tag += " Id=\"t\"";
      targetWritten = true;
    } else if (chance(20)) {
      tag += " Id=\"n" + std::to_string(nextId++) + "\"";
    }
    xml += tag + ">";
    open.push_back(name);
  };
  startElement(true);
  // Runs for 60 steps and then on until only the root is open; from step 60 on each round closes
  // one element.
  for (int step = 0; step < 60 || open.size() > 1; ++step) {
    const int what = static_cast<int>(random() % 10);
    // The root is never closed here. A draw of 0 to 2 with only the root open falls through and
    // starts an element; a draw of 3 to 5 with eight elements open falls through to text.
    if (step >= 60 || (what < 3 && open.size() > 1)) {
      xml += "</" + open.back() + ">";
      open.pop_back();
    } else if (what < 6 && open.size() < 8) {
      startElement(false);
    } else if (what < 8) {
      xml += texts[random() % 8];
    } else if (what == 8) {
      xml += "<!-- comment " + std::to_string(step) + " -->";
    } else {
      // Without data a blank still stands after the target, which the canonical form leaves out.
      xml += "<?pi " + std::string(chance(50) ? "" : "some data") + "?>";
    }
  }
  // Makes sure that "#t" finds an element when no start tag drew the id.
  if (!targetWritten) xml += "<t Id=\"t\">late</t>";
  xml += "</" + open.back() + ">";
  if (chance(50)) xml += "\n<!-- after -->\n<?after?>";
  return xml;
}

// One Reference to create: what it selects and which transforms follow. The position in the table
// matters, since the comparison pairs entry i with the i-th Reference of the signature.
struct Config {
  const char* name;
  // An empty URI selects the document without its comments, "#xpointer(/)" selects it with them,
  // and "#t" selects the element with that id.
  const XMLCh* uri;
  bool enveloped;
  const XMLCh* canonicalization;  // null: none
  // Used only together with a canonicalization; "#default" stands for the default namespace.
  const XMLCh* prefixList;        // null: none
};

const Config kConfigs[] = {
    {"whole, enveloped", u"", true, nullptr, nullptr},
    {"whole, enveloped, c14n", u"", true, DSIGConstants::s_unicodeStrURIC14N_NOC, nullptr},
    {"whole, enveloped, c14n with comments", u"", true, DSIGConstants::s_unicodeStrURIC14N_COM,
     nullptr},
    {"whole, enveloped, exclusive", u"", true, DSIGConstants::s_unicodeStrURIEXC_C14N_NOC, nullptr},
    {"whole, enveloped, exclusive with prefixes", u"", true,
     DSIGConstants::s_unicodeStrURIEXC_C14N_NOC, u"a #default"},
    {"root, enveloped", u"#xpointer(/)", true, nullptr, nullptr},
    {"root, enveloped, c14n", u"#xpointer(/)", true, DSIGConstants::s_unicodeStrURIC14N_NOC,
     nullptr},
    {"root, enveloped, exclusive", u"#xpointer(/)", true,
     DSIGConstants::s_unicodeStrURIEXC_C14N_NOC, nullptr},
    {"root with the signature", u"#xpointer(/)", false, nullptr, nullptr},
    {"id", u"#t", false, nullptr, nullptr},
    {"id, c14n", u"#t", false, DSIGConstants::s_unicodeStrURIC14N_NOC, nullptr},
    {"id, exclusive with comments", u"#t", false, DSIGConstants::s_unicodeStrURIEXC_C14N_COM,
     nullptr},
    {"id, exclusive with prefixes", u"#t", false, DSIGConstants::s_unicodeStrURIEXC_C14N_NOC,
     u"b #default"},
};

std::string LibraryOctets(const DSIGReference& reference) {
  // The caller owns the stream, which delivers the octets after all transforms of the reference.
  std::unique_ptr<XSECBinTXFMInputStream> stream(reference.makeBinInputStream());
  std::string octets;
  XMLByte buffer[4096];
  // Zero bytes read means the end of the stream.
  while (const XMLSize_t read = stream->readBytes(buffer, sizeof buffer)) {
    octets.append(reinterpret_cast<const char*>(buffer), read);
  }
  return octets;
}

// Collects the pieces in the order they are written, so the comparison does not depend on how the
// output is split.
class StringSink : public LOctetSink {
public:
  void Write(const char* bytes, std::size_t size) override { text.append(bytes, size); }
  std::string text;
};

TEST(CanonicalizerTest, OctetsAreTheLibrarysOnGeneratedDocuments) {
  testsupport::TempFolder folder("dsig-c14n");
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const std::string xml = GeneratedDocument(seed);
    std::u16string error;
    LDOMDocumentPtr document =
        ParseXMLFileToDOM(Utf8ToUtf16(folder.Write("generated.xml", xml)), error);
    ASSERT_TRUE(document) << Utf16ToUtf8(error) << "\n" << xml;
    // The signature goes inside the signed element every other time, so
    // that the enveloped transform takes it out of an id reference too.
    DOMElement* holder = document->getDocumentElement();
    // With an even seed the signature lies inside "t", so the references by id have it in their
    // own subtree; with an odd seed it is a child of the root.
    if (seed % 2 == 0) {
      if (const DOMElement* target = FindOnlyElementWithId(document.get(), u"t"))
        holder = const_cast<DOMElement*>(target);
    }
    // The provider owns the signatures it hands out, and they are given back with
    // releaseSignature. It is declared after the document and so goes before it.
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignature();
    // The document type declares no ID attributes, so the library has to be told to look ids up by
    // attribute name.
    signature->setIdByAttributeName(true);
    DOMElement* element =
        signature->createBlankSignature(document.get(), DSIGConstants::s_unicodeStrURIC14N_NOC,
                                        DSIGConstants::s_unicodeStrURIHMAC_SHA1);
    // The new element is not part of the tree until it is appended.
    holder->appendChild(element);
    for (const Config& config : kConfigs) {
      DSIGReference* reference =
          signature->createReference(config.uri, DSIGConstants::s_unicodeStrURISHA256);
      // The enveloped transform goes in first, because it works on nodes and canonicalization
      // turns them into octets.
      if (config.enveloped) reference->appendEnvelopedSignatureTransform();
      if (config.canonicalization) {
        DSIGTransformC14n* c14n =
            reference->appendCanonicalizationTransform(config.canonicalization);
        if (config.prefixList) c14n->setInclusiveNamespaces(config.prefixList);
      }
    }
    // Releases only the library's object; the elements stay in the document and are read again
    // from there.
    provider.releaseSignature(signature);
    // As a verification reads it: from the elements.
    signature = provider.newSignatureFromDOM(document.get(), element);
    // This is a new object, so the id setting has to be made again before the references are
    // resolved.
    signature->setIdByAttributeName(true);
    signature->load();
    const DSIGReferenceList* references = signature->getReferenceList();
    const std::vector<const DOMElement*> elements = SignedInfoReferences(element);
    // Both counts are checked fatally because the loop uses one index for the table, the elements
    // and the library's list.
    ASSERT_EQ(elements.size(), std::size(kConfigs));
    ASSERT_EQ(references->getSize(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      SCOPED_TRACE(std::to_string(seed) + " " + kConfigs[i].name);
      LDirectReference plan;
      // Each entry of the table has to be readable without the library; a refused plan fails the
      // test and does not skip the entry.
      ASSERT_TRUE(PlanDirectReference(elements[i], element, plan));
      StringSink ours;
      CanonicalizeSubtree(plan.apex, plan.excluded, plan.options, ours);
      EXPECT_EQ(ours.text, LibraryOctets(*references->item(i))) << xml;
    }
    provider.releaseSignature(signature);
  }
}

// The canonical form of a file read as parse events is that of its DOM,
// for every canonicalization, on the same generated documents.
TEST(CanonicalizerTest, FileReadAsEventsGivesTheOctetsOfItsDOM) {
  testsupport::TempFolder folder("dsig-c14n-events");
  LCanonicalOptions exclusive;
  exclusive.exclusive = true;
  // Copied from exclusive, so it differs from it in the prefixes alone.
  LCanonicalOptions withPrefixes = exclusive;
  withPrefixes.inclusivePrefixes = {u"a", u"#default"};
  LCanonicalOptions comments;
  comments.comments = true;
  LCanonicalOptions exclusiveComments = exclusive;
  exclusiveComments.comments = true;
  const struct {
    const char* name;
    LCanonicalOptions options;
  } rows[] = {{"c14n", {}},
              {"c14n with comments", comments},
              {"exclusive", exclusive},
              {"exclusive with comments", exclusiveComments},
              {"exclusive with prefixes", withPrefixes}};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const std::string xml = GeneratedDocument(seed);
    const std::u16string path = Utf8ToUtf16(folder.Write("generated.xml", xml));
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(path, error);
    ASSERT_TRUE(document) << Utf16ToUtf8(error);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::to_string(seed) + " " + row.name);
      StringSink fromDOM, fromEvents;
      // The top is the document node and nothing is excluded, so comments and processing
      // instructions outside the root take part too.
      CanonicalizeSubtree(document.get(), nullptr, row.options, fromDOM);
      // Starts at -1 so that the 0 expected below must have been set by the call.
      int signatures = -1;
      ASSERT_TRUE(CanonicalizeXMLFile(path, row.options, fromEvents, signatures));
      EXPECT_EQ(signatures, 0);
      EXPECT_EQ(fromEvents.text, fromDOM.text) << xml;
    }
  }
  int signatures = 0;
  StringSink ignored;
  // The end tag does not match the open element. The call has to report failure, whatever it may
  // already have written to the sink.
  EXPECT_FALSE(CanonicalizeXMLFile(Utf8ToUtf16(folder.Write("broken.xml", "<r><a></r>")), {},
                                   ignored, signatures));
}

TEST(CanonicalizerTest, LeavesToTheLibraryWhatItDoesNotRead) {
  testsupport::TempFolder folder("dsig-c14n-plan");
  // The common start of the documents: one element with id "t", two that share "d", and the
  // signature beside them, not inside any of them. The end tags are added in the loop.
  const std::string reference =
      "<r xmlns:ds='http://www.w3.org/2000/09/xmldsig#'><x Id='t'/><x Id='d'/><x "
      "Id='d'/><ds:Signature><ds:SignedInfo>";
  const struct {
    const char* name;
    std::string references;
    // True in two rows only, the whole document and the root pointer with SHA-256. The false rows
    // each bring in something the direct reading must refuse, such as an id found twice or a
    // transform in another order.
    bool planned;
  } cases[] = {
      {"sha256 whole",
       "<ds:Reference URI=''><ds:DigestMethod Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/>"
       "</ds:Reference>",
       true},
      {"no URI",
       "<ds:Reference><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"root xpointer",
       "<ds:Reference URI='#xpointer(/)'><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       true},
      {"root xpointer, c14n with comments",
       "<ds:Reference URI='#xpointer(/)'><ds:Transforms><ds:Transform "
       "Algorithm='http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments'/></"
       "ds:Transforms><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"id xpointer",
       "<ds:Reference URI=\"#xpointer(id('t'))\"><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"two elements with the id",
       "<ds:Reference URI='#d'><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"enveloped id",
       "<ds:Reference URI='#t'><ds:Transforms><ds:Transform "
       "Algorithm='http://www.w3.org/2000/09/xmldsig#enveloped-signature'/></ds:Transforms>"
       "<ds:DigestMethod Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"md5",
       "<ds:Reference URI='#t'><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmldsig-more#md5'/>"
       "</ds:Reference>",
       false},
      {"c14n 1.1",
       "<ds:Reference URI=''><ds:Transforms><ds:Transform "
       "Algorithm='http://www.w3.org/2006/12/xml-c14n11'/></ds:Transforms><ds:DigestMethod "
       "Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
      {"enveloped after c14n",
       "<ds:Reference URI=''><ds:Transforms><ds:Transform "
       "Algorithm='http://www.w3.org/TR/2001/REC-xml-c14n-20010315'/><ds:Transform "
       "Algorithm='http://www.w3.org/2000/09/xmldsig#enveloped-signature'/></ds:Transforms>"
       "<ds:DigestMethod Algorithm='http://www.w3.org/2001/04/xmlenc#sha256'/></ds:Reference>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(
        Utf8ToUtf16(folder.Write("plan.xml",
                                 reference + c.references + "</ds:SignedInfo></ds:Signature></r>")),
        error);
    ASSERT_TRUE(document) << Utf16ToUtf8(error);
    const auto* signature = static_cast<const DOMElement*>(
        document->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"Signature")
            ->item(0));
    // Exactly one Reference has to be found in every row, so that a false result comes from the
    // plan and not from a missing element.
    const std::vector<const DOMElement*> elements = SignedInfoReferences(signature);
    ASSERT_EQ(elements.size(), 1u);
    LDirectReference plan;
    EXPECT_EQ(PlanDirectReference(elements[0], signature, plan), c.planned);
  }
}

}  // namespace
