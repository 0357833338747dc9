/*
 * Converts text between ISO-8859-15 bytes and UTF-16 for the Xerces parser. One small table drives
 * both directions: decoding looks a byte up in it, encoding looks a code point up, and whatever
 * the table does not mention keeps its Latin-1 value. transcodeTo and canTranscodeTo share
 * EncodeCodePoint, so what is announced as writable and what is written agree. The parser reaches
 * the class by its encoding name once the registration function has run.
 */
#include "xml/XML885915Transcoder.h"

#include <xercesc/util/TransENameMap.hpp>
#include <xercesc/util/TranscodingException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace {

struct LatinNinePair {
  XMLByte byte;
  XMLCh unit;
};

// The positions where ISO-8859-15 differs from ISO-8859-1.
constexpr LatinNinePair kLatinNinePairs[] = {
    {0xA4, 0x20AC},  // euro sign
    {0xA6, 0x0160},  // S with caron
    {0xA8, 0x0161},  // s with caron
    {0xB4, 0x017D},  // Z with caron
    {0xB8, 0x017E},  // z with caron
    {0xBC, 0x0152},  // ligature OE
    {0xBD, 0x0153},  // ligature oe
    {0xBE, 0x0178},  // Y with diaeresis
};

constexpr XMLByte kSubstitute = 0x1A;

XMLCh DecodeByte(XMLByte byte) {
  for (const LatinNinePair& pair : kLatinNinePairs) {
    if (pair.byte == byte) return pair.unit;
  }
  // Outside the table the byte value is the code point: 0xE9 becomes U+00E9, whereas 0xA4 has
  // already returned U+20AC.
  return byte;
}

// The byte of a code point, or false when the encoding has none for it.
bool EncodeCodePoint(unsigned int codePoint, XMLByte& byte) {
  // U+20AC gives 0xA4 and returns true, U+00A4 meets the same row and returns false, and U+0041
  // passes all rows and is cast to 0x41. The units in the table lie above 0xFF, so the two tests
  // cannot claim the same code point.
  for (const LatinNinePair& pair : kLatinNinePairs) {
    if (pair.unit == codePoint) {
      byte = pair.byte;
      return true;
    }
    // The Latin-1 character whose position was reassigned has no byte left.
    if (pair.byte == codePoint) return false;
  }
  if (codePoint >= 0x100) return false;
  byte = static_cast<XMLByte>(codePoint);
  return true;
}

const XMLCh kEncodingName[] = u"ISO-8859-15";

}  // namespace

XML885915Transcoder::XML885915Transcoder(const XMLCh* encodingName, XMLSize_t blockSize,
                                         xercesc::MemoryManager* manager)
    : XMLTranscoder(encodingName, blockSize, manager) {}

XML885915Transcoder::~XML885915Transcoder() = default;

XMLSize_t XML885915Transcoder::transcodeFrom(const XMLByte* srcData, XMLSize_t srcCount,
                                             XMLCh* toFill, XMLSize_t maxChars,
                                             XMLSize_t& bytesEaten, unsigned char* charSizes) {
  const XMLSize_t count = srcCount < maxChars ? srcCount : maxChars;
  for (XMLSize_t i = 0; i < count; ++i) {
    toFill[i] = DecodeByte(srcData[i]);
    charSizes[i] = 1;
  }
  bytesEaten = count;
  return count;
}

XMLSize_t XML885915Transcoder::transcodeTo(const XMLCh* srcData, XMLSize_t srcCount,
                                           XMLByte* toFill, XMLSize_t maxBytes,
                                           XMLSize_t& charsEaten, UnRepOpts options) {
  const XMLSize_t count = srcCount < maxBytes ? srcCount : maxBytes;
  for (XMLSize_t i = 0; i < count; ++i) {
    XMLByte byte;
    if (EncodeCodePoint(srcData[i], byte)) {
      toFill[i] = byte;
      continue;
    }
    if (options == UnRep_Throw) {
      // Sixteen digits and the terminator; a 16-bit unit needs at most four.
      XMLCh hex[17];
      xercesc::XMLString::binToText(static_cast<unsigned int>(srcData[i]), hex, 16, 16,
                                    getMemoryManager());
      ThrowXMLwithMemMgr2(xercesc::TranscodingException, xercesc::XMLExcepts::Trans_Unrepresentable,
                          hex, getEncodingName(), getMemoryManager());
    }
    // A surrogate pair leaves two of these, as its halves are looked up one by one.
    toFill[i] = kSubstitute;
  }
  charsEaten = count;
  return count;
}

bool XML885915Transcoder::canTranscodeTo(unsigned int toCheck) {
  XMLByte byte;
  return EncodeCodePoint(toCheck, byte);
}

void RegisterISO885915Transcoder() {
  xercesc::XMLTransService::addEncoding(
      kEncodingName, new xercesc::ENameMapFor<XML885915Transcoder>(kEncodingName));
}
