#pragma once
// The text of a whole document, from a local file or an http or https URL:
// the reading and decoding that every document loader shares.
//
// Decoding is strict: a document whose bytes are not valid in their encoding
// (UTF-8: stray or truncated sequences, overlong forms, encoded surrogates;
// UTF-16: a lone surrogate or an odd byte at the end) is not loaded, so that
// nothing the file does not hold is ever taken for its content. The error
// names the byte offset. A zero byte is a character like any other.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The largest download the document loaders accept unless the user registry
// value "DocumentSizeLimitMB" (megabytes of 1,000,000 bytes) under the
// product's key says otherwise: a limit that fits any document, checked
// against the decoded body while it arrives.
inline constexpr std::uint32_t kDefaultDocumentSizeLimitMB = 512;
std::uint64_t DocumentDownloadLimitBytes();

// Decodes `bytes`: a byte-order mark chooses UTF-8 or UTF-16 (and is not part
// of the text); without one, the 16-bit patterns DetectByteOrderMark knows
// choose UTF-16 when the first four bytes hold them twice, else the text is
// UTF-8. False with `badOffset` at the first offending byte.
bool DecodeDocumentBytes(std::string_view bytes, std::u16string& text, std::uint64_t& badOffset);

// The encoding DecodeDocumentBytes takes for a text that starts with the `n`
// bytes at `p` (the whole text, or at least its first four bytes), and the
// length of its byte-order mark. Readers that decode a file block by block
// ask this, so that they read the same characters as the loaders.
enum class DocumentEncoding { Utf8, Utf16Little, Utf16Big };
DocumentEncoding DetectDocumentEncoding(const unsigned char* p, std::size_t n,
                                        std::size_t& markLength);

namespace platform {
class InputFile;
}

// Reads an open file from its start, block by block, and checks that its
// bytes are valid in the encoding DecodeDocumentBytes would take, without
// holding the file. False with the reason, naming the path and the byte
// offset, in `error`. For readers that stream a file instead of loading it.
bool CheckDocumentFileEncoding(platform::InputFile& file, std::u16string_view path,
                               std::u16string& error);

// A local UTF-8 document decoded block by block, each block checked and
// decoded as LoadDocumentText decodes a whole file, for readers that take
// the text in pieces (a parser building a tree) and never hold it whole:
//
//   LUtf8FileBlocks blocks(file, path, limitBytes);
//   if (blocks.Begin()) while (blocks.ReadMore(text)) ...;
//   if (blocks.Outcome() != LUtf8FileBlocks::kEnded) ... // LoadDocumentText tells why
class LUtf8FileBlocks {
public:
  enum State {
    kReading,
    kEnded,    // every block was read
    kInvalid,  // ill-formed UTF-8 or a read error: Error() says why
    kNotUtf8,  // another encoding, or grown past the limit: read it whole instead
  };

  // `file` open at its start, outliving this; `limitBytes` 0 for no limit.
  LUtf8FileBlocks(platform::InputFile& file, std::u16string_view location,
                  std::uint64_t limitBytes);
  ~LUtf8FileBlocks();
  LUtf8FileBlocks(const LUtf8FileBlocks&) = delete;
  LUtf8FileBlocks& operator=(const LUtf8FileBlocks&) = delete;

  // Reads the first bytes: false when the text is not UTF-8 (or cannot be
  // read), so that a reader can size its buffer before the first block.
  bool Begin();
  // Appends the text of the next block (a UTF-8 mark is dropped, a sequence
  // cut by the block's end waits for the next); false once every block is
  // read or the text turned out not to be valid.
  bool ReadMore(std::u16string& text);
  State Outcome() const { return state_; }
  const std::u16string& Error() const { return error_; }

private:
  bool Read();

  platform::InputFile& file_;
  std::u16string location_;
  std::uint64_t limitBytes_;
  std::size_t blockBytes_;
  std::unique_ptr<unsigned char[]> block_;
  std::uint64_t offset_ = 0;  // of the block's first byte in the file
  std::size_t count_ = 0;     // bytes in the block
  std::size_t start_ = 0;     // the block's first byte of text (after a mark)
  bool last_ = false;         // the block holds the end of the file
  bool begun_ = false;
  bool fresh_ = false;  // the block holds bytes not decoded yet
  State state_ = kReading;
  std::u16string error_;
};

// Loads `location`: a path that names an existing entry is read as a local
// file (only regular files are read, see platform::InputFile); anything else that is an
// http or https URL is fetched. `limitBytes` bounds a file's size and a
// download's decoded body (0: no limit for files, DocumentDownloadLimitBytes
// for downloads). False with the reason, naming the path or URL, in `error`.
bool LoadDocumentText(std::u16string_view location, std::uint64_t limitBytes, std::u16string& text,
                      std::u16string& error);
