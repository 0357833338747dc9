/*
 * Feeds text held in memory to the Xerces parser as a byte stream, either as its plain UTF-16
 * units or converted to the encoding its XML declaration names. Each source keeps one shared copy
 * of the text, and every stream it makes refers to that copy but has its own read position. The
 * converting stream does its work on the first read that asks for bytes, line ends first and then
 * the encoding; later reads serve slices of the finished bytes. Both kinds of stream copy through
 * the same helper, where a result of 0 marks the end.
 */
#include "foundation/LStringInputSource.h"

#include <algorithm>
#include <cstring>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

using namespace xercesc;

namespace {

// `delivered` is the stream's position in bytes and moves only by what was copied, so each call
// continues where the last one stopped. With total 10, delivered 8 and maximum 4 it copies 2
// bytes, and the next call returns 0, which the parser takes as the end of input.
XMLSize_t CopyBytes(const void* source, std::uint64_t total, std::uint64_t& delivered,
                    XMLByte* target, XMLSize_t maximum) {
  // Stopping at the end here also keeps total - delivered from wrapping round below.
  if (maximum == 0 || delivered >= total) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(maximum, total - delivered);
  std::memcpy(target, static_cast<const unsigned char*>(source) + delivered, count);
  delivered += count;
  return static_cast<XMLSize_t>(count);
}

// Every CR, LF, CR LF and LF CR becomes the line end of `mode`.
std::u16string ConvertLineEnds(std::u16string_view text, int mode) {
  // Any mode other than CR or LF falls through to CR LF.
  std::u16string_view lineEnd = mode == kEncodedLineEndCR   ? u"\r"
                                : mode == kEncodedLineEndLF ? u"\n"
                                                            : u"\r\n";
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    // A pair is a CR and an LF in either order, so CR LF gives one line end while LF LF gives two.
    const char16_t pair = c == u'\r' ? u'\n' : u'\r';
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    out += lineEnd;
  }
  return out;
}

// The text in `encoding` through the parser's transcoders; false when the
// encoding is unknown or a character has no form in it.
bool TranscodeText(std::u16string_view text, const std::u16string& encoding, std::string& out) {
  XMLTransService::Codes code = XMLTransService::Ok;
  constexpr XMLSize_t kBlock = 16 * 1024;
  // The transcoding service and the memory manager are set up by the Xerces platform
  // initialisation, which must have run before.
  std::unique_ptr<XMLTranscoder> transcoder(XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
      encoding.c_str(), code, kBlock, XMLPlatformUtils::fgMemoryManager));
  if (!transcoder || code != XMLTransService::Ok) return false;
  std::string block(kBlock * 4, '\0');
  try {
    std::size_t done = 0;
    while (done < text.size()) {
      XMLSize_t eaten = 0;
      const XMLSize_t chunk = std::min<std::size_t>(kBlock, text.size() - done);
      // The transcoder may take fewer units than it is offered, so the loop advances by `eaten`,
      // not by `chunk`. UnRep_Throw turns a character the encoding lacks into an exception instead
      // of a silent substitute.
      const XMLSize_t written = transcoder->transcodeTo(
          text.data() + done, chunk, reinterpret_cast<XMLByte*>(block.data()), block.size(), eaten,
          XMLTranscoder::UnRep_Throw);
      // Without progress the loop would never end.
      if (eaten == 0) return false;
      out.append(block.data(), written);
      done += eaten;
    }
  } catch (const XMLException&) {
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

LStringInputSource::LStringBinInputStream::LStringBinInputStream(
    std::shared_ptr<const std::u16string> text)
    : text_(std::move(text)) {}

XMLSize_t LStringInputSource::LStringBinInputStream::readBytes(XMLByte* const toFill,
                                                               const XMLSize_t maxToRead) {
  // Positions and sizes are in bytes: a text of 3 code units yields 6.
  return CopyBytes(text_->data(), text_->size() * sizeof(char16_t), delivered_, toFill, maxToRead);
}

LStringInputSource::LStringInputSource(std::u16string_view text)
    : InputSource(XMLPlatformUtils::fgMemoryManager),
      text_(std::make_shared<const std::u16string>(text)) {}

LStringInputSource::~LStringInputSource() = default;

BinInputStream* LStringInputSource::makeStream() const {
  return MakeStringStream().release();
}

std::unique_ptr<LStringBinInputStream> LStringInputSource::MakeStringStream() const {
  return std::make_unique<LStringBinInputStream>(text_);
}

const XMLCh* LStringInputSource::getEncoding() const {
  return u"UTF-16";
}

void LStringInputSource::setPublicId(const XMLCh* const publicId) {
  publicId_ = publicId ? publicId : u"";
}

void LStringInputSource::setSystemId(const XMLCh* const systemId) {
  // Goes through the virtual setter, so an override also sees ids set through the parser's
  // interface.
  SetSystemId(systemId ? std::u16string_view(systemId) : std::u16string_view());
}

// ---------------------------------------------------------------------------

std::u16string FindDeclaredXMLEncoding(std::u16string_view text) {
  const std::size_t open = text.find(u"<?xml");
  if (open == std::u16string_view::npos) return {};
  const std::size_t close = text.find(u"?>", open);
  if (close == std::u16string_view::npos) return {};
  // The slice keeps the '?' but leaves out the '>', so an unquoted name can end at the '?'.
  // Lower-casing it makes the search for the attribute independent of case and also lowers the
  // result: encoding="ISO-8859-1" gives iso-8859-1.
  const std::u16string declaration = LowerCaseText(text.substr(open, close + 1 - open));
  std::size_t at = declaration.find(u"encoding");
  if (at == std::u16string::npos || at == 0) return {};
  // Steps over the 8 letters of the word just found.
  at += 8;
  auto skipBlanks = [&] {
    while (at < declaration.size() && (declaration[at] == u' ' || declaration[at] == u'\t' ||
                                       declaration[at] == u'\r' || declaration[at] == u'\n'))
      ++at;
  };
  skipBlanks();
  if (at >= declaration.size() || declaration[at] != u'=') return {};
  ++at;
  skipBlanks();
  if (at >= declaration.size()) return {};
  std::size_t end;
  const char16_t quote = declaration[at];
  if (quote == u'"' || quote == u'\'') {
    ++at;
    end = declaration.find(quote, at);
  } else {
    end = declaration.find_first_of(u" \t\r\n?", at);
  }
  if (end == std::u16string::npos) end = declaration.size();
  return declaration.substr(at, end - at);
}

LStringInputSource_Encoded::LStringBinInputStream_Encoded::LStringBinInputStream_Encoded(
    std::shared_ptr<const std::u16string> text, int lineEndMode)
    : text_(std::move(text)), lineEndMode_(lineEndMode) {}

const std::u16string& LStringInputSource_Encoded::LStringBinInputStream_Encoded::GetEncodingName() {
  if (encoding_.empty()) {
    encoding_ = FindDeclaredXMLEncoding(*text_);
    if (encoding_.empty()) encoding_ = u"UTF-8";
  }
  return encoding_;
}

const std::string& LStringInputSource_Encoded::LStringBinInputStream_Encoded::GetBytes() {
  if (!converted_) Convert();
  return bytes_;
}

void LStringInputSource_Encoded::LStringBinInputStream_Encoded::Convert() {
  // Set before the work, so a conversion that fails is not tried again and later reads find no
  // bytes.
  converted_ = true;
  const std::u16string text = ConvertLineEnds(*text_, lineEndMode_);
  // The default name is in upper case, so it is lowered here to match the comparisons below.
  const std::u16string name = LowerCaseText(GetEncodingName());
  if (name == u"utf-8") {
    bytes_ = Utf16ToUtf8(text);
  } else if (name == u"utf-16") {
    bytes_.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  } else if (!TranscodeText(text, name, bytes_)) {
    // Blocks converted before the failure may already be in `bytes_`; dropping them keeps a
    // cut-off document from reaching the parser.
    bytes_.clear();
  }
}

XMLSize_t LStringInputSource_Encoded::LStringBinInputStream_Encoded::readBytes(
    XMLByte* const toFill, const XMLSize_t maxToRead) {
  if (maxToRead == 0) return 0;
  const std::string& bytes = GetBytes();
  return CopyBytes(bytes.data(), bytes.size(), delivered_, toFill, maxToRead);
}

LStringInputSource_Encoded::LStringInputSource_Encoded(std::u16string_view text, int lineEndMode)
    : InputSource(XMLPlatformUtils::fgMemoryManager),
      text_(std::make_shared<const std::u16string>(text)),
      lineEndMode_(lineEndMode) {}

LStringInputSource_Encoded::~LStringInputSource_Encoded() = default;

BinInputStream* LStringInputSource_Encoded::makeStream() const {
  return new LStringBinInputStream_Encoded(text_, lineEndMode_);
}

const XMLCh* LStringInputSource_Encoded::getEncoding() const {
  if (encoding_.empty()) {
    // Kept in the source because the caller gets a bare pointer; once filled, the string is not
    // changed again, so the pointer holds as long as the source.
    encoding_ = FindDeclaredXMLEncoding(*text_);
    if (encoding_.empty()) encoding_ = u"UTF-8";
  }
  return encoding_.c_str();
}
