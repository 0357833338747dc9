#pragma once
// Checks on the local files the XML parsers are given, made before the
// library reads them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/framework/MemBufInputSource.hpp>

// False, with `error` ("<path>: <reason>", as the JSON modes say it), when
// `path` names something that is not a regular file: a FIFO, a device, a
// socket or a folder, or a link that leads nowhere. A FIFO is never waited
// for. A path that names nothing passes, so that the parser reports it in its
// own words.
bool IsReadableAsXMLFile(std::u16string_view path, std::u16string& error);

// What ReadSmallXMLFile did.
enum class XMLFileRead {
  kRead,     // the bytes are the whole file
  kRefused,  // not a regular file: `error` says so, as IsReadableAsXMLFile does
  kByPath,   // left for the parser to read by its path
};

// Reads a small local document whole, so that every pass over it reads the
// same bytes and the file is opened once: kRead when `path` is a regular
// file of at most `limitBytes` that was read to its end. A URL, a larger
// file and one that cannot be opened or read (or changed size while it was
// read) are left to the parser, which reports what it finds in its own words.
XMLFileRead ReadSmallXMLFile(std::u16string_view path, std::uint64_t limitBytes, std::string& bytes,
                             std::u16string& error);

// An input source over the bytes of the file at `path` (lent: they must
// outlive the source and every parse of it), under the system id the
// library gives that file when it opens it by its path itself, so that
// relative references and the names in findings are the same. Null when the
// library refuses the path.
std::unique_ptr<xercesc::MemBufInputSource> MakeFileBytesInputSource(std::string_view bytes,
                                                                     std::u16string_view path);

// The local path a system id (relative to `baseURI`, a path or a "file" URL)
// names, or empty when it is not a local file.
std::u16string LocalPathOfSystemId(std::u16string_view systemId, std::u16string_view baseURI);

// For a file whose text is UTF-8 (no byte-order mark of another encoding, no
// declaration of another encoding): the byte offset where its bytes end in
// the middle of a character, or in a byte that starts none. -1 when the file
// ends well or is not UTF-8. The library drops such a last piece unseen.
std::int64_t FindUnfinishedUTF8AtEnd(std::u16string_view path);
// The same for the bytes of a whole file.
std::int64_t FindUnfinishedUTF8AtEndOfBytes(std::string_view bytes);
