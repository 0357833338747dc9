/*
 * Compares a quick reading of an XML document's first bytes with the library's progressive parse
 * of the same bytes. Fields flattens a record to text, so two records are compared in one check
 * and a difference shows with its name. Where the quick reading answers, the library has to give
 * an equal record; where it declines, its record has to be as good as new. The library must be
 * started before ReadByLibrary is called.
 */
#include "xml/parsers/XMLPrologReader.h"

#include <gtest/gtest.h>

#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// Every member of the record, one per line, for comparing two of them.
std::string Fields(const LXMLInfo& info) {
  // A member added to LXMLInfo needs a line here too, or a difference in it goes unnoticed by the
  // tests below.
  std::u16string text;
  const auto add = [&](std::u16string_view name, std::u16string_view value) {
    text.append(name).append(u"=").append(value).append(u"\n");
  };
  const auto flag = [&](std::u16string_view name, bool value) { add(name, value ? u"1" : u"0"); };
  const auto list = [&](std::u16string_view name, const std::vector<std::u16string>& values) {
    // Each value gets its own line under the same name, so order and number both count in the
    // comparison. An empty list adds nothing.
    for (const std::u16string& value : values) add(name, value);
  };
  add(u"version", info.xmlVersion);
  add(u"encoding", info.xmlEncoding);
  add(u"standalone", info.xmlStandalone);
  flag(u"declaration", info.hasXMLDeclaration);
  list(u"prefix", info.namespacePrefixes);
  list(u"uri", info.namespaceURIs);
  list(u"xpath", info.namespaceXPaths);
  for (const auto& [target, data] : info.processingInstructions) add(target, data);
  flag(u"instance", info.hasSchemaInstanceNamespace);
  add(u"instanceIndex", Utf8ToUtf16(std::to_string(info.schemaInstanceAttributeIndex)));
  add(u"instancePrefix", info.schemaInstancePrefix);
  add(u"instanceNamespace", info.schemaInstanceNamespace);
  flag(u"schemaNamespace", info.declaresSchemaNamespace);
  list(u"locationName", info.schemaLocationNames);
  list(u"location", info.schemaLocationValues);
  list(u"noNamespaceName", info.noNamespaceSchemaLocationNames);
  list(u"noNamespace", info.noNamespaceSchemaLocationValues);
  add(u"targetNamespace", info.targetNamespace);
  flag(u"doctype", info.hasDoctype);
  flag(u"schematronInclude", info.hasSchematronInclude);
  flag(u"schematron", info.declaresSchematronNamespace);
  add(u"schematronPrefix", info.schematronPrefix);
  flag(u"signature", info.declaresSignatureNamespace);
  add(u"signatureIndex", Utf8ToUtf16(std::to_string(info.signatureNamespaceIndex)));
  flag(u"relaxNG", info.isRelaxNG);
  flag(u"xslt", info.isXSLT);
  return Utf16ToUtf8(text);
}

// The library's progressive pass over the same bytes.
bool ReadByLibrary(const std::string& bytes, LXMLInfo& info) {
  // The source refers to the caller's bytes without copying them, so they have to live until the
  // reading below is done.
  const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                          bytes.size(), u"doc.xml");
  return ReadXMLInfoFromSource(u"doc.xml", &source, info, nullptr, true);
}

const std::string kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Whatever the quick reading answers is what the library's pass gives; what
// it leaves alone goes to that pass, faults included.
TEST(ReadXMLInfoFromPrologBytes, AnswersAsTheLibraryOrLeavesItTo) {
  struct Case {
    std::string bytes;
    bool read;  // by the quick reading
  };
  // The answered documents come first. Some break off after the root's start tag, which is enough
  // for the record, yet the bytes behind it still matter: `<r>` followed by the overlong form C0
  // AF is declined. Declining does not mean the document is faulty: `<!DOCTYPE r><r/>` and `<r
  // a='&amp;'/>` are well formed and still go to the library. The case with a zero byte passes its
  // length, 5, because the literal would otherwise end at that byte.
  const Case cases[] = {
      {"<r/>", true},
      {"<p:r xmlns:p='urn:p' a=\"1\" p:b='2'>text", true},
      {"<?xml version='1.0'?><r/>", true},
      {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone='no' ?>\r\n<r>", true},
      {"<?xml version = '1.0' encoding='ISO-8859-1'?><r/>", true},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><r/>", true},
      {"<!-- a - b --><!----> <r/>", true},
      {"<r xmlns:xsi='" + kXsi +
           "'\n   xsi:schemaLocation='urn:a\r\n\ta.xsd  urn:b b.xsd'"
           " xsi:noNamespaceSchemaLocation='n.xsd'/>",
       true},
      {"<r xmlns='" + kXsi + "' schemaLocation='urn:a a.xsd' xml:lang='en'/>", true},
      {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>", true},
      {"<s:schema xmlns:s='http://purl.oclc.org/dsdl/schematron' xmlns:t="
       "'http://purl.oclc.org/dsdl/schematron'><s:include/>",
       true},
      {"<include xmlns='http://purl.oclc.org/dsdl/schematron'/>", true},
      {"<r xmlns:ds='http://www.w3.org/2009/xmldsig11#' xmlnsfoo='urn:f' xmlns=''/>", true},
      {"<r a='x > y'\t/>", true},
      {"<r/>\r\n ", true},
      {"<r>\xC3\xA9\xF4\x8F\xBF\xBD</r>", true},
      {"<r>abcdefghijklmnop\xC3\xA9qrstuvwxyz</r>", true},
      // Left to the library.
      {"<?xml version='1.1'?><r/>", false},
      {"<?xml version='1.0' encoding='UTF-16'?><r/>", false},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r/>", false},
      {"<?xml version='1.0' standalone='maybe'?><r/>", false},
      {"<?xml version='1.0' standalone='yes' encoding='UTF-8'?><r/>", false},
      {"<?xml version='1.0'encoding='UTF-8'?><r/>", false},
      {" <?xml version='1.0'?><r/>", false},
      {"<?xml-stylesheet href='s.xsl'?><r/>", false},
      {"<!DOCTYPE r><r/>", false},
      {"<!-- a -- b --><r/>", false},
      {"<!-- \xC3\xA9 --><r/>", false},
      {"<r a='&amp;'/>", false},
      {"<r a='<'/>", false},
      {"<r a='\xC3\xA9'/>", false},
      {"<r\xC3\xA9/>", false},
      {"<r a='1'b='2'/>", false},
      {"<r a='1' a='2'/>", false},
      {"<r xmlns:p='urn:p' xmlns:q='urn:p' p:a='1' q:a='2'/>", false},
      {"<p:r/>", false},
      {"<r q:a='1'/>", false},
      {"<r xmlns:p=''/>", false},
      {"<r xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", false},
      {"<r xmlns:xmlns='urn:x'/>", false},
      {"<xmlns:r/>", false},
      {"<r a:b:c='1'/>", false},
      {"<r a='1'", false},
      {"<r a=1/>", false},
      {"", false},
      {"<!-- only -->", false},
      // The library decodes ahead, and reads on after an empty root.
      {"<r><a>\xF7\x80\x80\x80</a>", false},
      {"<r>\xED\xA0\x80</r>", false},
      {"<r>\xC0\xAF</r>", false},
      {"<r><abcdefgh>\xC0\xAF</abcdefgh>", false},
      {"<r>abcdefghijklmnopqrstu\xC3", false},
      {"<r>abcdefghijklmnop\x80qrstuvwx", false},
      {"<r>abcd\x80</r><!-- abcdefgh -->", false},
      {"<?xml version='1.0' encoding='US-ASCII'?><r>\xC3\xA9</r>", false},
      {"<r/><r/>", false},
      {"<r/><!-- after -->", false},
      {std::string("<\0r/>", 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Fresh records for each case, so that nothing gathered from one document shows up in the next
    // comparison.
    LXMLInfo quick, library;
    const bool read = ReadXMLInfoFromPrologBytes(c.bytes, quick);
    EXPECT_EQ(read, c.read);
    if (!read) {
      // A declined reading must leave no partial findings behind, since a caller may hand the same
      // record on to the library's pass.
      EXPECT_EQ(Fields(quick), Fields(LXMLInfo()));
      continue;
    }
    // Without a library record the comparison would mean nothing, so a failure here ends the test.
    ASSERT_TRUE(ReadByLibrary(c.bytes, library));
    EXPECT_EQ(Fields(quick), Fields(library));
  }
}

// A start tag past the reading's bound is left to the library whole.
TEST(ReadXMLInfoFromPrologBytes, LongStartTagsGoToTheLibrary) {
  // The attributes a0 to a99 make a tag of fewer than 800 bytes, while the second document has a
  // single attribute with 20000 characters. Number and length are thus tried separately.
  std::string many = "<r";
  for (int i = 0; i < 100; ++i) many += " a" + std::to_string(i) + "='v'";
  std::string long_value = "<r a='" + std::string(20000, 'v') + "'/>";
  for (const std::string& bytes : {many + "/>", long_value}) {
    LXMLInfo info;
    EXPECT_FALSE(ReadXMLInfoFromPrologBytes(bytes, info));
    // The record refused above is used again here, which works because the quick reading leaves it
    // untouched.
    EXPECT_TRUE(ReadByLibrary(bytes, info));
  }
}

}  // namespace
