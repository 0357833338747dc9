#pragma once
// The XML parser's transcoder for "ISO-8859-15" (Latin-9).
//
// ISO-8859-15 is ISO-8859-1 with eight positions reassigned: the bytes 0xA4,
// 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD and 0xBE stand for the euro sign, S/s and
// Z/z with caron, the ligatures OE/oe and Y with diaeresis. The Latin-1
// characters that used to sit there (U+00A4 currency sign and so on) therefore
// have no byte in this encoding: canTranscodeTo says so, and the serializer
// writes them as character references instead of bytes that would read back as
// different characters.

#include <xercesc/util/TransService.hpp>

class XML885915Transcoder : public xercesc::XMLTranscoder {
public:
  XML885915Transcoder(const XMLCh* encodingName, XMLSize_t blockSize,
                      xercesc::MemoryManager* manager = xercesc::XMLPlatformUtils::fgMemoryManager);
  ~XML885915Transcoder() override;

  // Every byte is defined: one UTF-16 code unit per byte, as far as both the
  // source and the target reach.
  XMLSize_t transcodeFrom(const XMLByte* srcData, XMLSize_t srcCount, XMLCh* toFill,
                          XMLSize_t maxChars, XMLSize_t& bytesEaten,
                          unsigned char* charSizes) override;

  // One byte per code unit. A unit without a byte raises a TranscodingException
  // under UnRep_Throw and becomes 0x1A under UnRep_RepChar.
  XMLSize_t transcodeTo(const XMLCh* srcData, XMLSize_t srcCount, XMLByte* toFill,
                        XMLSize_t maxBytes, XMLSize_t& charsEaten, UnRepOpts options) override;

  bool canTranscodeTo(unsigned int toCheck) override;

  XML885915Transcoder(const XML885915Transcoder&) = delete;
  XML885915Transcoder& operator=(const XML885915Transcoder&) = delete;
};

// Registers the transcoder with the XML parser's transcoding service under the
// name "ISO-8859-15"; the service owns the registration. Call once, after the
// parser library has been initialised.
void RegisterISO885915Transcoder();
