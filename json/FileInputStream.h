#pragma once
// An ANTLR 3 input stream that reads a file block by block, for parsing files
// of any size with the JSON lexer and parser.
//
// The file is cut into blocks of about 2 MB (at UTF-8 character boundaries,
// regardless of line ends) and only the block being read, its predecessor and
// the block that look-ahead reached are held as text. Positions are UTF-16
// code-unit indexes from the start of the file; like the runtime's in-memory
// UTF-16 stream, a surrogate pair is consumed and looked at as one character.
// Tokens carry these indexes as their start and stop, and their text comes from
// the stream's substring operation, which joins any number of blocks.

#include <antlr3.h>

// Opens `path` (UTF-16) as an input stream named `name` (stream and file
// name). A file that cannot be read gives a stream at end of input. Null only
// when memory runs out. Freed through the stream's close or free operation.
pANTLR3_INPUT_STREAM antlr3StringStreamFromFile(const char16_t* path, const char* name);

// The lexer's sweep over the plain characters of a string (up to a quote or a
// backslash) for a stream made by antlr3StringStreamFromFile, within its
// current block; any other stream is left alone.
void SkipFileStreamStringChars(pANTLR3_INPUT_STREAM input);

extern "C" {
// Fills a common token stream's buffer from its token source: reads tokens to
// the end of the input, drops those of the discard set (and those off the
// stream's channel when it discards them), applies channel overrides, numbers
// the tokens kept, then positions the stream at the first token on its channel.
void fillBufferExt(pANTLR3_COMMON_TOKEN_STREAM tokenStream);
}
