/*
 * Checks the input sources that feed in-memory strings to the Xerces parser, and the format
 * targets that collect written bytes in a chunk buffer or a C file. Each source is tested at two
 * levels: Drain compares the raw bytes of its stream, and RootText runs a real parse to show that
 * the reported encoding matches those bytes. The fixture brackets the whole suite with the start
 * and end of Xerces, which the parser and streams depend on.
 */
#include "foundation/LStringInputSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "foundation/XMLFormatTargets.h"

using namespace xercesc;

namespace {

class XMLInputSourceTest : public ::testing::Test {
protected:
  // Xerces must be initialized before its classes are used. The parsers and streams below are
  // locals of the tests, so they are gone before Terminate runs.
  static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
  static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

  // Everything a stream delivers, read in pieces of `piece` bytes.
  static std::string Drain(BinInputStream& stream, XMLSize_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    // A read may deliver fewer bytes than asked, so only n bytes are kept; a read of 0 means the
    // end.
    while (XMLSize_t n = stream.readBytes(reinterpret_cast<XMLByte*>(buffer.data()), piece))
      out.append(buffer.data(), n);
    return out;
  }

  // The text content of the root element the parser reads from `source`.
  static std::u16string RootText(const InputSource& source) {
    XercesDOMParser parser;
    parser.parse(source);
    // Failures come back as a text that no test expects, so the comparison fails instead of a null
    // document being followed.
    if (parser.getErrorCount() != 0 || !parser.getDocument()) return u"<error>";
    // The text belongs to the document, which the parser owns; the returned string copies it
    // before the parser is destroyed.
    return parser.getDocument()->getDocumentElement()->getTextContent();
  }
};

TEST_F(XMLInputSourceTest, StringSourceDeliversTheTextAsUTF16) {
  const std::u16string text = u"<r>caf\u00e9 \U0001F600</r>";
  LStringInputSource source(text);
  EXPECT_EQ(std::u16string(source.getEncoding()), u"UTF-16");
  // Odd piece sizes must neither lose nor repeat a byte.
  for (XMLSize_t piece : {1, 3, 7, 4096}) {
    // Each call makes a new stream that starts at the beginning and belongs to the caller.
    std::unique_ptr<BinInputStream> stream(source.makeStream());
    const std::string bytes = Drain(*stream, piece);
    // Two bytes per unit and nothing more: the 14 units give 28 bytes, with no byte order mark in
    // front. A piece size of 3 splits units between reads.
    ASSERT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), text.size()), text);
    EXPECT_EQ(stream->curPos(), text.size() * 2);
  }
  // The source serves more than one parse.
  EXPECT_EQ(RootText(source), u"caf\u00e9 \U0001F600");
  EXPECT_EQ(RootText(source), u"caf\u00e9 \U0001F600");
  source.setSystemId(u"/docs/a.xml");
  // A null identifier reads back as an empty string, not as a null pointer.
  source.setPublicId(nullptr);
  EXPECT_EQ(std::u16string(source.getSystemId()), u"/docs/a.xml");
  EXPECT_EQ(std::u16string(source.getPublicId()), u"");
}

TEST_F(XMLInputSourceTest, EncodedSourceFollowsTheDeclaration) {
  struct Case {
    std::u16string text;
    std::u16string encoding;  // what getEncoding answers
    std::string bytes;        // what the stream delivers
  };
  // In the first case a lone CR, a lone LF, CR LF and LF CR each become a single CR LF. Without a
  // declaration the encoding is UTF-8. A declared name is answered in lower case, while the
  // declaration in the bytes keeps its spelling; it is found with spaces around the equals sign
  // and even without quotes.
  const Case cases[] = {
      {u"<r>a\rb\nc\r\nd\n\re</r>", u"UTF-8", "<r>a\r\nb\r\nc\r\nd\r\ne</r>"},
      {u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9</r>", u"iso-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>"},
      // Single quotes are as good as double ones.
      {u"<?xml version='1.0' encoding='ISO-8859-1'?><r>\u00e9</r>", u"iso-8859-1",
       "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xe9</r>"},
      {u"<?xml version='1.0' encoding = 'utf-8' ?><r>\u00e9</r>", u"utf-8",
       "<?xml version='1.0' encoding = 'utf-8' ?><r>\xc3\xa9</r>"},
      {u"<?xml version='1.0' encoding=UTF-8 ?><r/>", u"utf-8",
       "<?xml version='1.0' encoding=UTF-8 ?><r/>"},
      // Unknown encodings and characters the encoding lacks give no bytes.
      {u"<?xml version='1.0' encoding='no-such-encoding'?><r/>", u"no-such-encoding", ""},
      {u"<?xml version='1.0' encoding='ISO-8859-1'?><r>\u20ac</r>", u"iso-8859-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    LStringInputSource_Encoded source(c.text);
    EXPECT_EQ(std::u16string(source.getEncoding()), c.encoding);
    // A text that cannot be encoded still gives a stream, one that ends at once, so the caller has
    // no null to handle here.
    std::unique_ptr<BinInputStream> stream(source.makeStream());
    EXPECT_EQ(Drain(*stream, 5), c.bytes);
  }
  // The parser has to turn the single byte 0xE9 back into the same letter, which works only if
  // bytes and reported encoding agree.
  LStringInputSource_Encoded latin(
      u"<?xml version='1.0' encoding='ISO-8859-1'?><r>\u00e9t\u00e9</r>");
  EXPECT_EQ(RootText(latin), u"\u00e9t\u00e9");
  LStringInputSource_Encoded utf16(u"<?xml version='1.0' encoding='UTF-16'?><r>\u20ac</r>");
  EXPECT_EQ(RootText(utf16), u"\u20ac");
}

TEST_F(XMLInputSourceTest, FormatTargetsCollectTheBytes) {
  LStringXMLFormatTarget memory;
  memory.writeChars(reinterpret_cast<const XMLByte*>("abc"), 3, nullptr);
  // A null pointer is skipped whatever the count says, and later writes carry on after "abc".
  memory.writeChars(nullptr, 3, nullptr);
  // Far too large for one call: ignored without reading the bytes.
  memory.writeChars(reinterpret_cast<const XMLByte*>("x"), 0x100000000ull, nullptr);
  memory.writeChars(reinterpret_cast<const XMLByte*>("de"), 2, nullptr);
  std::uint64_t count = 0;
  auto bytes = memory.GetBuffer().ToBytes(false, count);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), count), "abcde");

  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  LFileXMLFormatTarget target(file);
  target.writeChars(reinterpret_cast<const XMLByte*>("<r/>"), 4, nullptr);
  // C requires a repositioning or flush between writing and reading the same stream; rewind does
  // this and returns to the first byte.
  std::rewind(file);
  char read[8] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 4u);
  EXPECT_EQ(std::string(read), "<r/>");
  // The target only borrows the file. It is still in scope here and is destroyed after the close,
  // so its destructor must leave the file alone.
  std::fclose(file);
}

}  // namespace
