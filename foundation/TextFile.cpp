/*
 * Reads whole files into UTF-16 text, writes text back in a numbered encoding, and reports a
 * file's size, the reason it cannot be read, and its MD5 digest. Both loaders share one routine,
 * which checks the file's status, size and limit before it reads the bytes and hands them to
 * DecodeTextBytes; the editable variant then also refuses bytes that did not decode. Writing goes
 * the other way, from a single text or a list of chunks through EncodeText to the file. Failures
 * are returned as false, with a message from the load and write functions, and open handles are
 * closed by their owner on early returns.
 */
#include "foundation/TextFile.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/EditableText.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/InputFile.h"

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose, which
// does not accept null.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(std::u16string_view path, const char* mode) {
  return File(std::fopen(FileNameToBytes(path).c_str(), mode));
}

std::u16string SystemMessage(int error) {
  return Utf8ToUtf16(std::strerror(error));
}

// Opens a regular file for reading; folders and missing files give null.
File OpenForReading(std::u16string_view path) {
  std::error_code ec;
  // The type is tested before opening because opening a FIFO for reading can block until a writer
  // appears, and on some systems fopen even succeeds on a folder. The error_code overload makes a
  // failed query count as "not regular" instead of throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::path(FileNameToBytes(path)), ec))
    return nullptr;
  return OpenFile(path, "rb");
}

bool WriteAll(std::FILE* file, const void* bytes, std::size_t count) {
  // A zero count succeeds without calling fwrite, so an empty text is a valid write.
  return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

// Writes UTF-16 code units in `encoding`: UTF-16 as they are held, anything else converted.
bool WriteUnits(std::FILE* file, std::u16string_view units, TextEncoding encoding) {
  if (encoding == kEncodingUtf16)
    return WriteAll(file, units.data(), units.size() * sizeof(char16_t));
  std::string bytes;
  // The result is not tested because EncodeText refuses only encodings outside 0..22, and
  // WriteTextFileWithEncoding has already turned those away by their code page of 0.
  EncodeText(units, encoding, bytes);
  return WriteAll(file, bytes.data(), bytes.size());
}

}  // namespace

bool GetFileSizeByPath(std::u16string_view path, std::uint64_t& size) {
  // The handle is only proof that the file can be opened; the size itself is asked for by path.
  // When opening fails, `size` keeps its old value.
  File file = OpenForReading(path);
  if (!file) return false;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(std::filesystem::path(FileNameToBytes(path)), ec);
  size = ec ? 0 : static_cast<std::uint64_t>(bytes);
  return true;
}

std::u16string FileReadFailure(std::u16string_view path) {
  platform::InputFile file;
  if (file.Open(FileNameToBytes(path))) return {};
  return Utf8ToUtf16(file.ErrorText());
}

namespace {

// Common body of LoadTextFile and LoadEditableTextFile, which differ only in `wholeBytesOnly`. The
// order of the checks decides what happens to `text`: a missing or too large file returns before
// it is cleared, while the later failures leave it empty.
bool ReadTextFile(std::u16string_view path, std::u16string& text, std::u16string& errorText,
                  int& resultCode, int kindHint, TextEncoding& encoding, bool& hadMark,
                  bool& notLittleEndian, std::uint32_t limitBytes, bool wholeBytesOnly) {
  // The code stays at kLoadResultOk for memory, read and decode failures too, so a caller must
  // look at the returned bool and not at the code alone.
  resultCode = kLoadResultOk;
  // The reason a file cannot be read is named: only a missing file is
  // "missing"; a file that is there but cannot be opened says why.
  std::error_code ec;
  const std::filesystem::path file8(FileNameToBytes(path));
  const auto status = std::filesystem::status(file8, ec);
  // The two "not there" errors pass through to the next test, so a path such as "a.txt/b", where
  // a.txt is a file, is reported as missing rather than as impossible to open.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    resultCode = kLoadResultCannotOpen;
    errorText = u"Unable to open file: " + Utf8ToUtf16(ec.message()) + u".";
    text.clear();
    return false;
  }
  if (!std::filesystem::exists(status)) {
    resultCode = kLoadResultDoesNotExist;
    errorText = FormatText(u"File does not exist: %s", path);
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    resultCode = kLoadResultCannotOpen;
    errorText = std::filesystem::is_directory(status)
                    ? u"Unable to open file: it is a folder, not a regular file."
                    : u"Unable to open file: it is not a regular file.";
    text.clear();
    return false;
  }
  std::uint64_t size = 0;
  if (!GetFileSizeByPath(path, size)) {
    resultCode = kLoadResultCannotOpen;
    errorText = u"Unable to open file: " + SystemMessage(errno) + u".";
    text.clear();
    return false;
  }
  if (size == 0) {
    // An empty file is an empty text: nothing of an earlier text may survive.
    DecodeTextBytes(nullptr, 0, kindHint, encoding, hadMark, notLittleEndian, text);
    return true;
  }
  // A limit of 1000 lets a file of 1000 bytes through and refuses one of 1001.
  if (limitBytes != 0 && size > limitBytes) {
    resultCode = kLoadResultTooLarge;
    errorText = u"Size of file exceeds limit.";
    return false;
  }
  text.clear();
  File file = OpenForReading(path);
  if (!file) {
    resultCode = kLoadResultCannotOpen;
    errorText = u"Unable to open file: " + SystemMessage(errno) + u".";
    return false;
  }
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size) + 4);
  } catch (const std::bad_alloc&) {
    NoteMemoryShortage();
    errorText = SystemMessage(ENOMEM);
    return false;
  }
  const std::size_t read = std::fread(bytes.data(), 1, static_cast<std::size_t>(size), file.get());
  // A file that shrank after its size was taken gives a short read without a stream error; EIO
  // then stands in, so that the message is never empty.
  if (read != size) {
    errorText = std::ferror(file.get()) ? SystemMessage(errno) : u"";
    if (errorText.empty()) errorText = SystemMessage(EIO);
    return false;
  }
  if (!DecodeTextBytes(bytes.data(), size, kindHint, encoding, hadMark, notLittleEndian, text)) {
    // DecodeTextBytes fails only for blocks of 2 GiB or more, hence the "file too large" system
    // message.
    errorText = SystemMessage(EFBIG);
    return false;
  }
  std::uint64_t offset = 0;
  bool zeroByte = false;
  // This has to follow decoding, since it compares the bytes with the decoded text and needs the
  // encoding that DecodeTextBytes settled on when the caller passed kEncodingNotSet.
  if (wholeBytesOnly &&
      FindUndecodedByte(bytes.data(), size, kindHint, encoding, text, offset, zeroByte)) {
    resultCode = kLoadResultNotDecodable;
    // A number outside the table has no name but is decoded as UTF-8, so the message names UTF-8
    // for it.
    const std::u16string name =
        EncodingToName(encoding).empty() ? u"UTF-8" : EncodingToName(encoding);
    errorText = zeroByte ? FormatText(
                               u"The file holds a zero byte at byte offset %llu: it is not "
                               u"a %s text.",
                               static_cast<unsigned long long>(offset), name)
                         : FormatText(
                               u"The text is not valid in its encoding (%s) at byte offset "
                               u"%llu.",
                               name, static_cast<unsigned long long>(offset));
    text.clear();
    return false;
  }
  return true;
}

}  // namespace

bool LoadTextFile(std::u16string_view path, std::u16string& text, std::u16string& errorText,
                  int& resultCode, int kindHint, TextEncoding& encoding, bool& hadMark,
                  bool& notLittleEndian, std::uint32_t limitBytes) {
  return ReadTextFile(path, text, errorText, resultCode, kindHint, encoding, hadMark,
                      notLittleEndian, limitBytes, false);
}

// Refuses what LoadTextFile accepts with U+FFFD in place of bad bytes: once replaced, those bytes
// could not be written back as they were.
bool LoadEditableTextFile(std::u16string_view path, std::u16string& text, std::u16string& errorText,
                          int& resultCode, int kindHint, TextEncoding& encoding, bool& hadMark,
                          bool& notLittleEndian, std::uint32_t limitBytes) {
  return ReadTextFile(path, text, errorText, resultCode, kindHint, encoding, hadMark,
                      notLittleEndian, limitBytes, true);
}

bool WriteTextFileWithEncoding(std::u16string_view text, const LMemChunkBuffer* chunks,
                               TextEncoding encoding, bool writeMark, std::u16string_view path,
                               std::u16string& errorText, bool createFolder, bool append) {
  // Tested before the disk is touched, so an unknown encoding neither creates folders nor
  // truncates an existing file.
  if (EncodingToCodePage(encoding) == 0) {
    errorText = u"Unknown encoding";
    return false;
  }
  if (createFolder && !path.empty()) {
    std::u16string folder;
    SplitPathFileAndFolder(path, folder);
    if (!folder.empty() && !CreateFolderPath(folder)) {
      errorText = u"Error on creating folder " + folder;
      return false;
    }
  }
  // Appending to a file that does not exist yet counts as a new file, which therefore still gets
  // its byte-order mark.
  const bool appending = append && PathExists(path);
  File file = OpenFile(path, appending ? "ab" : "wb");
  if (!file) {
    errorText = u"Error on writing " + std::u16string(path);
    return false;
  }
  bool ok = true;
  int error = 0;
  if (!appending && !WriteByteOrderMark(file.get(), encoding, writeMark)) ok = false;
  if (ok && !chunks) {
    ok = WriteUnits(file.get(), text, encoding);
  } else if (ok) {
    for (const auto& chunk : chunks->GetChunks()) {
      if (!chunk || !chunk->data || chunk->used == 0) continue;
      if (encoding == kEncodingUtf16) {
        ok = WriteAll(file.get(), chunk->data.get(), chunk->used);
      } else {
        // `used` counts bytes: a chunk with 10 used bytes holds 5 code units. They are copied into
        // a string because EncodeText takes UTF-16 units, not raw bytes.
        const std::size_t units = chunk->used / 2;
        std::u16string piece(units, u'\0');
        std::memcpy(piece.data(), chunk->data.get(), units * 2);
        ok = WriteUnits(file.get(), piece, encoding);
      }
      if (!ok) break;
    }
  }
  // errno is saved at once, because the flush and close below may overwrite it. Both still run
  // after a failure, but their own errors count only if nothing failed earlier.
  if (!ok) error = errno;
  if (std::fflush(file.get()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // release() gives up ownership first, otherwise the deleter would close the stream a second
  // time. The result matters because an error in writing out buffered data may only show up here.
  if (std::fclose(file.release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    errorText = SystemMessage(error ? error : EIO);
    return false;
  }
  return true;
}

bool ComputeFileMD5(std::u16string_view path, std::u16string& digest) {
  File file = OpenForReading(path);
  if (!file) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return false;
  std::vector<unsigned char> block(65536);
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
    if (n > 0 && EVP_DigestUpdate(context.get(), block.data(), n) != 1) return false;
    // A short block means end of file or an error, and ferror tells them apart. A file of exactly
    // 65536 bytes needs a second pass, which reads 0 bytes and ends the loop.
    if (n < block.size()) {
      if (std::ferror(file.get())) return false;
      break;
    }
  }
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), value, &length) != 1) {
    digest.clear();
    return false;
  }
  static const char16_t hex[] = u"0123456789abcdef";
  std::u16string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: byte 0xA5 gives 10 and 5, written as "a5". The 16 bytes of an
    // MD5 value thus become 32 digits.
    text.push_back(hex[value[i] >> 4]);
    text.push_back(hex[value[i] & 15]);
  }
  digest = text;
  return true;
}
