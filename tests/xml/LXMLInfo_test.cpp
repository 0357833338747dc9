/*
 * Tests ReadXMLInfo, which makes one pass over a document and fills an LXMLInfo with facts about
 * its declaration, DOCTYPE, processing instructions, namespaces and schema references. Progressive
 * mode ends once the root's start tag is known, while the full mode reads to the end and so also
 * sees child elements and later errors. Most tests pass text through a string source; the
 * fixture-based one reads from disk. Several reuse one info object for successive passes, relying
 * on each pass to start afresh.
 */
#include "xml/parsers/LXMLInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LStringInputSource.h"
#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"

namespace {

using Strings = std::vector<std::u16string>;

// Reads from memory, so "doc.xml" serves only as a name here and no such file has to exist.
bool ReadText(const std::u16string& text, LXMLInfo& info, bool progressive,
              const char16_t* piTarget = nullptr) {
  LStringInputSource source(text);
  return ReadXMLInfo(&source, u"doc.xml", info, piTarget, progressive);
}

constexpr const char16_t* kXsi = u"http://www.w3.org/2001/XMLSchema-instance";

TEST(ReadXMLInfo, ProgressiveModeStopsBeforeALaterError) {
  // The mismatched end tag comes after the root's start tag. Progressive mode has stopped by then
  // and returns true; the full pass runs into it and returns false, yet keeps what it learned from
  // the root.
  const std::u16string text =
      std::u16string(u"<?xml version='1.0' encoding='UTF-16'?><r xmlns:xsi='") + kXsi +
      u"' xsi:schemaLocation='urn:a a.xsd'><a></b></r>";
  for (bool progressive : {true, false}) {
    SCOPED_TRACE(progressive);
    LXMLInfo info;
    EXPECT_EQ(ReadText(text, info, progressive), progressive);
    // The root's facts are there in both modes.
    EXPECT_TRUE(info.hasSchemaInstanceNamespace);
    // The index counts from 0, and the xsi declaration is the root's first attribute. A cleared
    // object holds -1, so 0 must not be taken for "none".
    EXPECT_EQ(info.schemaInstanceAttributeIndex, 0);
    EXPECT_EQ(info.schemaInstancePrefix, u"xsi");
    EXPECT_EQ(info.schemaLocationNames, Strings{u"xsi:schemaLocation"});
    EXPECT_EQ(info.schemaLocationValues, Strings{u"urn:a a.xsd"});
    EXPECT_TRUE(info.HasSchemaReference());
    // The declaration is taken over only from a pass that succeeded.
    EXPECT_EQ(info.hasXMLDeclaration, progressive);
    EXPECT_EQ(info.xmlEncoding, progressive ? u"UTF-16" : u"");
  }
}

TEST(ReadXMLInfo, SchemaLocationAttributesOfTheRoot) {
  struct Case {
    std::u16string root;  // the document's root element with its attributes
    Strings locationNames;
    Strings noNamespaceNames;
    std::u16string prefix;
  };
  const std::u16string xsi = kXsi;
  // In the last case XSI is bound to another namespace and is accepted all the same: the filter
  // compares the prefix text, not the URI behind it.
  const Case cases[] = {
      // Without an instance namespace nothing is recorded.
      {u"<r q:schemaLocation='urn:a a.xsd' xmlns:q='urn:q'/>", {}, {}, u""},
      // Attributes of a child are never looked at.
      {u"<r xmlns:xsi='" + xsi + u"'><c xsi:noNamespaceSchemaLocation='c.xsd'/></r>",
       {},
       {},
       u"xsi"},
      // A default instance namespace accepts every prefix.
      {u"<r xmlns='" + xsi +
           u"' xmlns:q='urn:q' q:schemaLocation='urn:a a.xsd' noNamespaceSchemaLocation='b.xsd'/>",
       {u"q:schemaLocation"},
       {u"noNamespaceSchemaLocation"},
       u""},
      // The prefix filter ignores case; other prefixes are dropped.
      {u"<r xmlns:xsi='" + xsi +
           u"' xmlns:XSI='urn:o' xmlns:o='urn:o' XSI:schemaLocation='urn:a a.xsd' "
           u"o:noNamespaceSchemaLocation='b.xsd'/>",
       {u"XSI:schemaLocation"},
       {},
       u"xsi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.root));
    LXMLInfo info;
    // The full mode matters for the child case: the pass does reach the child, so the empty lists
    // show that its attributes were passed over and not merely unread.
    ASSERT_TRUE(ReadText(c.root, info, false));
    EXPECT_EQ(info.schemaLocationNames, c.locationNames);
    EXPECT_EQ(info.noNamespaceSchemaLocationNames, c.noNamespaceNames);
    EXPECT_EQ(info.schemaInstancePrefix, c.prefix);
  }
}

TEST(ReadXMLInfo, NamespaceDeclarationsAndTheirPaths) {
  LXMLInfo info;
  ASSERT_TRUE(
      ReadText(u"<r xmlnsfoo='urn:f' xmlns:p='urn:p'><a/><a><b xmlns='urn:b'/><b/>"
               u"<b xmlns:q='urn:q'/></a></r>",
               info, false));
  // "xmlnsfoo" counts as a declaration of the default namespace.
  EXPECT_EQ(info.namespacePrefixes, (Strings{u"", u"p", u"", u"q"}));
  EXPECT_EQ(info.namespaceURIs, (Strings{u"urn:f", u"urn:p", u"urn:b", u"urn:q"}));
  // The root has no position, and other steps count siblings of the same name from 1. The second b
  // declares nothing but is still counted, so the declaration of q is at b[3].
  EXPECT_EQ(info.namespaceXPaths, (Strings{u"r", u"r", u"r/a[2]/b[1]", u"r/a[2]/b[3]"}));

  // Progressive mode reads the root's declarations only.
  ASSERT_TRUE(ReadText(u"<r xmlns:p='urn:p'><a xmlns:q='urn:q'/></r>", info, true));
  // The object still held four declarations from the pass before; finding one shows that a new
  // pass discards old results.
  EXPECT_EQ(info.namespaceURIs, Strings{u"urn:p"});
}

TEST(ReadXMLInfo, KindsOfDocument) {
  struct Case {
    std::u16string document;
    // A pointer to member lets each case name the one flag it expects.
    bool LXMLInfo::*flag;
  };
  // The signature case has extra text after the # and sits on a child element, so the flag needs
  // neither an exact URI nor the root.
  const Case cases[] = {
      {u"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>",
       &LXMLInfo::declaresSchemaNamespace},
      {u"<grammar xmlns='http://relaxng.org/ns/structure/1.0'/>", &LXMLInfo::isRelaxNG},
      {u"<x:stylesheet xmlns:x='http://www.w3.org/1999/XSL/Transform' version='1.0'/>",
       &LXMLInfo::isXSLT},
      {u"<sch:schema xmlns:sch='http://purl.oclc.org/dsdl/schematron'><sch:include href='a'/>"
       u"</sch:schema>",
       &LXMLInfo::hasSchematronInclude},
      {u"<r><ds:Signature xmlns:ds='http://www.w3.org/2009/xmldsig11#more'/></r>",
       &LXMLInfo::declaresSignatureNamespace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.document));
    LXMLInfo info;
    ASSERT_TRUE(ReadText(c.document, info, false));
    EXPECT_TRUE(info.*c.flag);
    // Counting the flags shows that a document sets its own and none of the other four.
    // declaresSchematronNamespace is left out, as the include case declares that namespace too.
    int set = 0;
    for (bool LXMLInfo::*flag :
         {&LXMLInfo::declaresSchemaNamespace, &LXMLInfo::isRelaxNG, &LXMLInfo::isXSLT,
          &LXMLInfo::hasSchematronInclude, &LXMLInfo::declaresSignatureNamespace})
      set += info.*flag;
    EXPECT_EQ(set, 1);
  }
  LXMLInfo info;
  ASSERT_TRUE(ReadText(u"<s:schema xmlns:s='http://purl.oclc.org/dsdl/schematron'/>", info, false));
  EXPECT_TRUE(info.declaresSchematronNamespace);
  EXPECT_EQ(info.schematronPrefix, u"s");
  ASSERT_TRUE(ReadText(u"<r xmlns:ds='http://www.w3.org/2009/xmldsig11#'/>", info, false));
  EXPECT_EQ(info.signatureNamespaceIndex, 1);
  // An "include" before the Schematron namespace is declared does not count.
  ASSERT_TRUE(ReadText(u"<r><include/><s:x xmlns:s='http://purl.oclc.org/dsdl/schematron'/></r>",
                       info, false));
  EXPECT_FALSE(info.hasSchematronInclude);
  EXPECT_TRUE(info.declaresSchematronNamespace);
}

TEST(ReadXMLInfo, ProcessingInstructionsAndDoctype) {
  LXMLInfo info;
  // The requested target is tgt. Its data is stored without the surrounding quotes, and the name
  // in the DOCTYPE is split at the colon into prefix p and name r.
  ASSERT_TRUE(
      ReadText(u"<?xml version='1.0' standalone='yes'?><?tgt \"schemas/a.sch\"?>"
               u"<!DOCTYPE p:r PUBLIC 'pub' 'r.dtd' [<!ELEMENT p:r ANY>]><?other x?><p:r "
               u"xmlns:p='urn:p'/>",
               info, true, u"tgt"));
  EXPECT_TRUE(info.hasRequestedPI);
  EXPECT_EQ(info.requestedPIData, u"schemas/a.sch");
  // The XML declaration is not counted as a processing instruction, while those on either side of
  // the DOCTYPE are, in order. This has to be an ASSERT, since the next line indexes the list.
  ASSERT_EQ(info.processingInstructions.size(), 2u);
  EXPECT_EQ(info.processingInstructions[1].first, u"other");
  EXPECT_TRUE(info.hasDoctype);
  EXPECT_EQ(info.doctypeRootPrefix, u"p");
  EXPECT_EQ(info.doctypeRootName, u"r");
  EXPECT_EQ(info.doctypePublicId, u"pub");
  EXPECT_EQ(info.doctypeSystemId, u"r.dtd");
  // There is no schemaLocation attribute in this document, so that attribute is not the only thing
  // that counts as a reference.
  EXPECT_TRUE(info.HasSchemaReference());
  EXPECT_EQ(info.xmlStandalone, u"yes");

  info.Clear();
  EXPECT_FALSE(info.hasXMLDeclaration);
  EXPECT_FALSE(info.hasDoctype);
  EXPECT_TRUE(info.processingInstructions.empty());
  EXPECT_EQ(info.schemaInstanceAttributeIndex, -1);
  // The reset value here is 2, unlike the -1 above, so a test for -1 would not recognize a cleared
  // index.
  EXPECT_EQ(info.signatureNamespaceIndex, 2);
}

TEST(ReadXMLInfo, FailsWithoutARootElement) {
  for (bool progressive : {true, false}) {
    LXMLInfo info;
    // Both modes need a root: progressive mode has no start tag to stop at and reaches the end of
    // the text without one.
    EXPECT_FALSE(ReadText(u"<?xml version='1.0'?><!-- nothing -->", info, progressive));
  }
}

class ReadXMLInfoFiles : public XMLFileTest {};

TEST_F(ReadXMLInfoFiles, ReadsByPathAndNeverOpensWhatTheDocumentNames) {
  // Read, this "entity" would break the document.
  const std::u16string secret = Write("secret.txt", "<unclosed");
  const std::u16string path =
      Write("doc.xml", "<!DOCTYPE r SYSTEM 'missing.dtd' [<!ENTITY x SYSTEM '" +
                           Utf16ToUtf8(secret) + "'>]><r xmlns:p='urn:p'>&x;</r>");
  LXMLInfo info;
  // With a null source the document is read from the path.
  EXPECT_TRUE(ReadXMLInfo(nullptr, path, info, nullptr, false));
  EXPECT_EQ(info.namespaceURIs, Strings{u"urn:p"});
  EXPECT_FALSE(ReadXMLInfo(nullptr, PathOf("absent.xml"), info, nullptr, true));
}

TEST(ReadXMLInfo, EntityExpansionBombEndsThePass) {
  std::u16string text = u"<!DOCTYPE r [<!ENTITY e0 'lol'>";
  // Each entity refers ten times to the one before, so e1 stands for 10 copies of "lol", e2 for
  // 100 and e12 for 10^12, from a text of only a few hundred characters.
  for (int i = 1; i <= 12; ++i) {
    const std::u16string previous = u"&e" + Utf8ToUtf16(std::to_string(i - 1)) + u";";
    text += u"<!ENTITY e" + Utf8ToUtf16(std::to_string(i)) + u" '";
    for (int k = 0; k < 10; ++k) text += previous;
    text += u"'>";
  }
  text += u"]><r>&e12;</r>";
  LXMLInfo info;
  // Full mode is needed, because the reference is in the root's content, past the point where
  // progressive mode stops. The pass has to give up and return false instead of expanding
  // everything.
  EXPECT_FALSE(ReadText(text, info, false));
}

}  // namespace
