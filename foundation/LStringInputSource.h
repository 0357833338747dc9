#pragma once
// Input sources that feed the XML parser from text held in memory: the
// editor's documents are UTF-16 strings, and some readers need the bytes in the
// encoding the document's own XML declaration names.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

// A UTF-16 text read by the parser as UTF-16. Every stream shares the one copy
// of the text the source was made with, so a source can serve any number of
// parses and a stream stays valid after its source is gone.
class LStringInputSource : public xercesc::InputSource {
public:
  class LStringBinInputStream : public xercesc::BinInputStream {
  public:
    explicit LStringBinInputStream(std::shared_ptr<const std::u16string> text);
    XMLFilePos curPos() const override { return delivered_; }
    // Copies the next bytes of the text's UTF-16 code units (native order).
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return nullptr; }

  private:
    std::shared_ptr<const std::u16string> text_;
    std::uint64_t delivered_ = 0;
  };

  explicit LStringInputSource(std::u16string_view text);
  ~LStringInputSource() override;

  // A new stream over the text, adopted by the parser that asks for it.
  xercesc::BinInputStream* makeStream() const override;
  // The same stream, owned by the caller.
  std::unique_ptr<LStringBinInputStream> MakeStringStream() const;

  const XMLCh* getEncoding() const override;  // "UTF-16"
  const XMLCh* getPublicId() const override { return publicId_.c_str(); }
  const XMLCh* getSystemId() const override { return GetSystemId().c_str(); }
  bool getIssueFatalErrorIfNotFound() const override { return false; }
  void setEncoding(const XMLCh* const) override {}
  void setPublicId(const XMLCh* const publicId) override;
  void setSystemId(const XMLCh* const systemId) override;
  void setIssueFatalErrorIfNotFound(const bool) override {}

  virtual const std::u16string& GetSystemId() const { return systemId_; }
  virtual void SetSystemId(std::u16string_view systemId) { systemId_ = systemId; }

  const std::u16string& GetText() const { return *text_; }

private:
  std::shared_ptr<const std::u16string> text_;
  std::u16string publicId_;
  std::u16string systemId_;
};

using LStringBinInputStream = LStringInputSource::LStringBinInputStream;

// Line ends written by LStringInputSource_Encoded.
inline constexpr int kEncodedLineEndCRLF = 0;
inline constexpr int kEncodedLineEndCR = 1;
inline constexpr int kEncodedLineEndLF = 2;

// A UTF-16 text handed to the parser in the encoding its XML declaration
// names ("UTF-8" when it names none), with every line end (CR, LF, CR LF,
// LF CR) written in one style. UTF-8 and UTF-16 are converted here; every
// other encoding goes through the parser's own transcoders. A text that
// cannot be converted whole delivers no bytes, and the parser reports that.
class LStringInputSource_Encoded : public xercesc::InputSource {
public:
  class LStringBinInputStream_Encoded : public xercesc::BinInputStream {
  public:
    LStringBinInputStream_Encoded(std::shared_ptr<const std::u16string> text, int lineEndMode);
    XMLFilePos curPos() const override { return delivered_; }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return nullptr; }

    // The encoding name, lower-cased as declared; found once.
    const std::u16string& GetEncodingName();
    // The converted bytes (made on the first call).
    const std::string& GetBytes();

  private:
    void Convert();

    std::shared_ptr<const std::u16string> text_;
    std::string bytes_;
    bool converted_ = false;
    std::u16string encoding_;
    std::uint64_t delivered_ = 0;
    int lineEndMode_ = kEncodedLineEndCRLF;
  };

  explicit LStringInputSource_Encoded(std::u16string_view text,
                                      int lineEndMode = kEncodedLineEndCRLF);
  ~LStringInputSource_Encoded() override;

  // A new stream over the text, adopted by the parser that asks for it.
  xercesc::BinInputStream* makeStream() const override;
  // The encoding named by the text's XML declaration, lower case; "UTF-8"
  // when the text has no declaration or the declaration names none.
  const XMLCh* getEncoding() const override;
  const XMLCh* getPublicId() const override { return u""; }
  const XMLCh* getSystemId() const override { return u""; }
  bool getIssueFatalErrorIfNotFound() const override { return false; }
  void setEncoding(const XMLCh* const) override {}
  void setPublicId(const XMLCh* const) override {}
  void setSystemId(const XMLCh* const) override {}
  void setIssueFatalErrorIfNotFound(const bool) override {}

private:
  std::shared_ptr<const std::u16string> text_;
  int lineEndMode_;
  mutable std::u16string encoding_;
};

// The encoding name in the XML declaration at the start of `text`, lower
// case, in double or single quotes (or unquoted up to the next blank); empty
// when there is no declaration or it names no encoding.
std::u16string FindDeclaredXMLEncoding(std::u16string_view text);
