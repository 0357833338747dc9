/*
 * Wraps a lent text source, passing on its stream, encoding and public id, and supplies the
 * document's path where the source has no system id.
 */
#include "xml/validators/LXercesValidationInputSource.h"

#include "foundation/LStringInputSource.h"

LXercesValidationInputSource::LXercesValidationInputSource(const LStringInputSource& preset,
                                                           std::u16string_view path)
    : InputSource(xercesc::XMLPlatformUtils::fgMemoryManager), preset_(preset), path_(path) {}

xercesc::BinInputStream* LXercesValidationInputSource::makeStream() const {
  return preset_.makeStream();
}

const XMLCh* LXercesValidationInputSource::getEncoding() const {
  return preset_.getEncoding();
}

const XMLCh* LXercesValidationInputSource::getPublicId() const {
  return preset_.getPublicId();
}

const XMLCh* LXercesValidationInputSource::getSystemId() const {
  const XMLCh* own = preset_.getSystemId();
  // Null and empty both count as no id. The fallback points into path_, so it is valid only while
  // this source lives.
  return own && *own ? own : path_.c_str();
}
