#pragma once
// LXercesValidationInputSource: the input source over an editor's text that
// every parse of a validator reads. Unlike the text source itself it can serve
// any number of parses, each with a new stream.

#include <string>
#include <string_view>
#include <xercesc/sax/InputSource.hpp>

class LStringInputSource;

class LXercesValidationInputSource : public xercesc::InputSource {
public:
  // `preset` is lent and must outlive this source. `path` names the document
  // when the text source has no system id of its own.
  LXercesValidationInputSource(const LStringInputSource& preset, std::u16string_view path);

  xercesc::BinInputStream* makeStream() const override;
  const XMLCh* getEncoding() const override;
  const XMLCh* getPublicId() const override;
  const XMLCh* getSystemId() const override;

private:
  const LStringInputSource& preset_;
  std::u16string path_;
};
