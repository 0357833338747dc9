#pragma once
// Checks on the local files the XML parsers are given, made before the
// library reads them.

#include <cstdint>
#include <string>
#include <string_view>

// False, with `error` ("<path>: <reason>", as the JSON modes say it), when
// `path` names something that is not a regular file: a FIFO, a device, a
// socket or a folder, or a link that leads nowhere. A FIFO is never waited
// for. A path that names nothing passes, so that the parser reports it in its
// own words.
bool IsReadableAsXMLFile(std::u16string_view path, std::u16string& error);

// The local path a system id (relative to `baseURI`, a path or a "file" URL)
// names, or empty when it is not a local file.
std::u16string LocalPathOfSystemId(std::u16string_view systemId, std::u16string_view baseURI);

// For a file whose text is UTF-8 (no byte-order mark of another encoding, no
// declaration of another encoding): the byte offset where its bytes end in
// the middle of a character, or in a byte that starts none. -1 when the file
// ends well or is not UTF-8. The library drops such a last piece unseen.
std::int64_t FindUnfinishedUTF8AtEnd(std::u16string_view path);
