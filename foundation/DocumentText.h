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

// Loads `location`: a path that names an existing entry is read as a local
// file (only regular files are read, see platform::InputFile); anything else that is an
// http or https URL is fetched. `limitBytes` bounds a file's size and a
// download's decoded body (0: no limit for files, DocumentDownloadLimitBytes
// for downloads). False with the reason, naming the path or URL, in `error`.
bool LoadDocumentText(std::u16string_view location, std::uint64_t limitBytes, std::u16string& text,
                      std::u16string& error);
