#pragma once
// Whole-file text reading and writing in the numbered encodings, the size of a
// file and its MD5 digest.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"

class LMemChunkBuffer;

// Result codes of LoadTextFile (and, with kLoadResultUrlFailed, of LoadURLContent).
inline constexpr int kLoadResultOk = 0;            // read and decoded, or a read error
inline constexpr int kLoadResultCannotOpen = 1;    // "Unable to open file."
inline constexpr int kLoadResultTooLarge = 2;      // "Size of file exceeds limit."
inline constexpr int kLoadResultDoesNotExist = 3;  // "File does not exist: %s"

// Reads the file at `path` and decodes it with DecodeTextBytes (`kindHint`,
// `encoding` in/out, `hadMark`, `notLittleEndian` as there). `limitBytes` 0
// means no limit; a file of exactly the limit is read. An empty file gives an
// empty text and true. Every failure gives false with an error text; the text
// is emptied after codes 1 and 0 (read error) and unchanged after codes 2 and 3.
bool LoadTextFile(std::u16string_view path, std::u16string& text, std::u16string& errorText,
                  int& resultCode, int kindHint, TextEncoding& encoding, bool& hadMark,
                  bool& notLittleEndian, std::uint32_t limitBytes);

// Writes `text`, or the UTF-16 content of `chunks` when it is not null (chunk
// by chunk), to `path` in `encoding`, with a byte-order mark for UTF-8 and
// UTF-16 when `writeMark` is set (never when appending to an existing file).
// `createFolder` creates the missing folders of the path first; `append` adds
// to an existing file. False with an error text on failure; what was written
// before a write error stays in the file.
bool WriteTextFileWithEncoding(std::u16string_view text, const LMemChunkBuffer* chunks,
                               TextEncoding encoding, bool writeMark, std::u16string_view path,
                               std::u16string& errorText, bool createFolder, bool append);

// The size of a file that can be opened for reading.
bool GetFileSizeByPath(std::u16string_view path, std::uint64_t& size);

// Why `path` cannot be opened for reading, as "<path>: <the system's reason>"
// (or "<path>: Not a regular file." for a FIFO, device or socket); empty when
// it can. For the messages of readers that only tell that they failed.
std::u16string FileReadFailure(std::u16string_view path);

// The MD5 digest of a file's bytes as 32 lower-case hexadecimal digits.
bool ComputeFileMD5(std::u16string_view path, std::u16string& digest);
