#pragma once
// Reading one of the program's own XML files (settings, catalogs) into a DOM
// without letting the file reach anything else: nothing it names is fetched
// or opened, expansion is bounded, and a FIFO or device is never read.

#include <string_view>
#include <xercesc/parsers/XercesDOMParser.hpp>

// Parses the local file `path` with `parser`, giving it the shared security
// manager, the resolver that answers every external entity with nothing and
// the parse bounds. False when the file is no regular file or the library
// gave up with an exception; true otherwise, so the caller still checks the
// parser's error count (an error handler set beforehand is kept).
bool ParseXMLFileSafely(xercesc::XercesDOMParser& parser, std::u16string_view path);
