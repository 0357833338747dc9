/*
 * Checks the ISO-8859-15 transcoder at two levels: called directly, and through the Xerces parser
 * and serializer that pick it by the encoding's name. The library is initialized and the
 * transcoder registered once for the whole suite, and each direct test then asks the transcoding
 * service for an instance of its own. A table of the eight positions that differ from ISO-8859-1
 * drives the checks in both directions, while the remaining bytes are expected to equal their code
 * points. Limits of the buffers and characters without a byte are covered separately.
 */
#include "xml/XML885915Transcoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TranscodingException.hpp>

using namespace xercesc;

namespace {

class XML885915TranscoderTest : public ::testing::Test {
protected:
  // Initialize has to come first, because it creates the transcoding service that the tests reach
  // through fgTransService.
  static void SetUpTestSuite() {
    XMLPlatformUtils::Initialize();
    RegisterISO885915Transcoder();
  }
  static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

  // The caller owns the transcoder. The service returns null for an encoding it cannot serve, so
  // the tests assert the pointer before using it. The status code is not passed on.
  std::unique_ptr<XMLTranscoder> MakeTranscoder() {
    XMLTransService::Codes code;
    return std::unique_ptr<XMLTranscoder>(XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
        "ISO-8859-15", code, 64, XMLPlatformUtils::fgMemoryManager));
  }

  // Offers the transcoder exactly 'capacity' bytes and cuts the string to what was written.
  // 'eaten' receives the number of UTF-16 units consumed, which is less than the length of the
  // text when the target fills up first.
  std::string Encode(XMLTranscoder& t, const std::u16string& text, XMLTranscoder::UnRepOpts opts,
                     XMLSize_t capacity, XMLSize_t& eaten) {
    std::string out(capacity, '\0');
    const XMLSize_t n = t.transcodeTo(
        text.data(), text.size(), reinterpret_cast<XMLByte*>(out.data()), capacity, eaten, opts);
    out.resize(n);
    return out;
  }
};

// The eight positions where ISO-8859-15 differs from ISO-8859-1.
struct Pair {
  unsigned char byte;
  char16_t unit;
  char16_t latin1;  // the character the byte stands for in ISO-8859-1
};
// ISO-8859-1 maps each byte to the code point of the same number, so the first and third columns
// agree: byte 0xA4 is U+20AC here and U+00A4 there.
constexpr Pair kPairs[] = {
    {0xA4, 0x20AC, 0xA4}, {0xA6, 0x0160, 0xA6}, {0xA8, 0x0161, 0xA8}, {0xB4, 0x017D, 0xB4},
    {0xB8, 0x017E, 0xB8}, {0xBC, 0x0152, 0xBC}, {0xBD, 0x0153, 0xBD}, {0xBE, 0x0178, 0xBE},
};

}  // namespace

TEST_F(XML885915TranscoderTest, RegisteredNameGivesOurTranscoder) {
  auto t = MakeTranscoder();
  ASSERT_TRUE(t);
  EXPECT_NE(dynamic_cast<XML885915Transcoder*>(t.get()), nullptr);
}

TEST_F(XML885915TranscoderTest, TableHoldsBothWays) {
  auto t = MakeTranscoder();
  ASSERT_TRUE(t);
  for (const Pair& p : kPairs) {
    XMLCh unit = 0;
    unsigned char size = 0;
    XMLSize_t eaten = 0;
    // 'size' receives the number of source bytes behind the unit, which is one for a single-byte
    // encoding.
    EXPECT_EQ(t->transcodeFrom(&p.byte, 1, &unit, 1, eaten, &size), 1u);
    EXPECT_EQ(unit, p.unit) << std::hex << int(p.byte);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(eaten, 1u);
    EXPECT_EQ(Encode(*t, std::u16string(1, p.unit), XMLTranscoder::UnRep_Throw, 4, eaten),
              std::string(1, char(p.byte)));
    EXPECT_TRUE(t->canTranscodeTo(p.unit));
    // The ISO-8859-1 character of that position has no byte any more: writing
    // 0xA4 for U+00A4 would read back as the euro sign.
    EXPECT_FALSE(t->canTranscodeTo(p.latin1)) << std::hex << int(p.latin1);
    // 0x1A is the substitute character that stands in for what cannot be encoded under
    // UnRep_RepChar.
    EXPECT_EQ(Encode(*t, std::u16string(1, p.latin1), XMLTranscoder::UnRep_RepChar, 4, eaten),
              "\x1A");
  }
}

TEST_F(XML885915TranscoderTest, EveryOtherByteIsItsOwnCodePoint) {
  auto t = MakeTranscoder();
  ASSERT_TRUE(t);
  unsigned char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
  XMLCh units[256];
  unsigned char sizes[256];
  XMLSize_t eaten = 0;
  ASSERT_EQ(t->transcodeFrom(bytes, 256, units, 256, eaten, sizes), 256u);
  // The length is given explicitly because the first unit is zero and would otherwise end the
  // string at once.
  std::u16string decoded(units, 256);
  for (int i = 0; i < 256; ++i) {
    bool inTable = false;
    for (const Pair& p : kPairs) inTable = inTable || p.byte == i;
    if (!inTable) {
      EXPECT_EQ(units[i], i);
      EXPECT_TRUE(t->canTranscodeTo(i));
    }
  }
  // Decoding and encoding all 256 bytes gives them back.
  EXPECT_EQ(Encode(*t, decoded, XMLTranscoder::UnRep_Throw, 256, eaten),
            std::string(reinterpret_cast<const char*>(bytes), 256));
}

TEST_F(XML885915TranscoderTest, UnrepresentableCharactersThrowOrBecomeSubstitutes) {
  auto t = MakeTranscoder();
  ASSERT_TRUE(t);
  XMLSize_t eaten = 0;
  EXPECT_FALSE(t->canTranscodeTo(0x100));
  EXPECT_FALSE(t->canTranscodeTo(0x1F600));
  // The expected literal is split after \x1A because a hex escape takes in all hex digits that
  // follow, and 'b' is one. Both U+0100 and U+00A4 are replaced, the latter because its old byte
  // now means the euro sign.
  EXPECT_EQ(Encode(*t, u"a\u0100b\u00A4", XMLTranscoder::UnRep_RepChar, 8, eaten),
            "a\x1A"
            "b\x1A");
  EXPECT_EQ(eaten, 4u);
  EXPECT_THROW(Encode(*t, u"a\u0100b", XMLTranscoder::UnRep_Throw, 8, eaten), TranscodingException);
}

TEST_F(XML885915TranscoderTest, StopsAtTheSmallerOfSourceAndTarget) {
  auto t = MakeTranscoder();
  ASSERT_TRUE(t);
  const unsigned char bytes[] = {'a', 0xA4, 'b', 'c'};
  XMLCh units[2];
  unsigned char sizes[2];
  XMLSize_t eaten = 0;
  // Four bytes meet room for two units, so the call converts two and reports two eaten; a caller
  // can go on from there. Encoding below is the mirror case, with four units and room for three
  // bytes.
  EXPECT_EQ(t->transcodeFrom(bytes, 4, units, 2, eaten, sizes), 2u);
  EXPECT_EQ(eaten, 2u);
  EXPECT_EQ(units[1], 0x20AC);
  EXPECT_EQ(Encode(*t, u"\u20ACxyz", XMLTranscoder::UnRep_Throw, 3, eaten), "\xA4xy");
  EXPECT_EQ(eaten, 3u);
}

TEST_F(XML885915TranscoderTest, ParserReadsDeclaredDocuments) {
  // The bytes cover both kinds: 0xA4 and 0xBC come from the table of differences, while 0xE9 keeps
  // its own code point.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xA4\xBC\xE9</a>";
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "mem");
  XercesDOMParser parser;
  parser.parse(source);
  ASSERT_EQ(parser.getErrorCount(), 0u);
  DOMDocument* doc = parser.getDocument();
  ASSERT_TRUE(doc && doc->getDocumentElement());
  EXPECT_EQ(std::u16string(doc->getDocumentElement()->getTextContent()), u"\u20AC\u0152\u00E9");
}

TEST_F(XML885915TranscoderTest, SerializerWritesCharacterReferencesForWhatHasNoByte) {
  DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
  ASSERT_TRUE(impl);
  DOMDocument* doc = impl->createDocument(nullptr, u"a", nullptr);
  // Of these characters only U+20AC and U+0160 have a byte. The last one is a surrogate pair in
  // UTF-16 and must come out as the single reference &#x1F600;, not as one for each half.
  doc->getDocumentElement()->setTextContent(u"\u20AC\u00A4\u0100\u0160\U0001F600");
  DOMLSSerializer* writer = impl->createLSSerializer();
  DOMLSOutput* output = impl->createLSOutput();
  // The output only points to this target, which therefore has to stay alive until the write is
  // done.
  MemBufFormatTarget target;
  output->setByteStream(&target);
  output->setEncoding(u"ISO-8859-15");
  ASSERT_TRUE(writer->write(doc, output));
  const std::string bytes(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
  EXPECT_NE(bytes.find("<a>\xA4&#xA4;&#x100;\xA6&#x1F600;</a>"), std::string::npos) << bytes;
  // Objects made by the DOM implementation belong to the caller and are given back through
  // release(), not delete.
  output->release();
  writer->release();
  doc->release();
}
