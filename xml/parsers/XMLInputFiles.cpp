#include "xml/parsers/XMLInputFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLURL.hpp>

#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "platform/InputFile.h"

using namespace xercesc;

namespace {

// The path of a "file" URL, percent-decoded; empty for anything else.
std::u16string PathOfFileURL(std::u16string_view text) {
  if (text.empty()) return {};
  const std::u16string copy(text);
  try {
    XMLURL url;
    if (!XMLURL::parse(copy.c_str(), url) || url.isRelative()) return {};
    if (url.getProtocol() != XMLURL::File || !url.getPath()) return {};
    const std::string encoded = Utf16ToUtf8(url.getPath());
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      const auto hex = [&](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      };
      if (encoded[i] == '%' && i + 2 < encoded.size() && std::isxdigit(encoded[i + 1]) &&
          std::isxdigit(encoded[i + 2])) {
        bytes += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
        i += 2;
      } else {
        bytes += encoded[i];
      }
    }
    return Utf8ToUtf16(bytes);
  } catch (const XMLException&) {
    return {};
  }
}

bool IsURL(std::u16string_view text) {
  // Only a scheme before a colon makes a URL that is not relative.
  if (text.find(u':') == std::u16string_view::npos) return false;
  const std::u16string copy(text);
  try {
    XMLURL url;
    return XMLURL::parse(copy.c_str(), url) && !url.isRelative();
  } catch (const XMLException&) {
    return false;
  }
}

// The encoding a declaration at the start of `head` names, lower-case; empty
// without one.
std::string DeclaredEncoding(std::string_view head) {
  if (head.substr(0, 5) != "<?xml") return {};
  const std::size_t end = head.find("?>");
  const std::string_view declaration = head.substr(0, end);
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  const std::size_t quote = declaration.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return {};
  const std::size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(quote + 1, close - quote - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

bool IsReadableAsXMLFile(std::u16string_view path, std::u16string& error) {
  if (path.empty() || IsURL(path)) return true;
  platform::InputFile file;
  if (file.Open(FileNameToBytes(path))) return true;
  // A link that leads nowhere is there: only its target is missing.
  std::error_code statusError;
  const bool link =
      std::filesystem::is_symlink(std::filesystem::path(FileNameToBytes(path)), statusError);
  if (!link && (file.ErrorCode() == ENOENT || file.ErrorCode() == ENOTDIR)) return true;
  error = Utf8ToUtf16(file.ErrorText());
  return false;
}

std::u16string LocalPathOfSystemId(std::u16string_view systemId, std::u16string_view baseURI) {
  if (systemId.empty()) return {};
  if (IsURL(systemId)) return PathOfFileURL(systemId);
  if (!IsRelativePath(systemId)) return std::u16string(systemId);
  std::u16string base = IsURL(baseURI) ? PathOfFileURL(baseURI) : std::u16string(baseURI);
  if (base.empty()) return IsURL(baseURI) ? std::u16string() : std::u16string(systemId);
  std::u16string folder;
  SplitPathFileAndFolder(base, folder);
  return ResolveRelativePath(folder, std::u16string(systemId));
}

namespace {

// The offset FindUnfinishedUTF8AtEnd reports, from the first (up to) 1024
// bytes of a file of `size` bytes and its last (up to) four.
std::int64_t UnfinishedUTF8Offset(std::string_view head, std::uint64_t size,
                                  std::string_view tail) {
  const auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  std::size_t skip = 0;
  if (starts("\xEF\xBB\xBF")) {
    skip = 3;
  } else if (starts("\xFE\xFF") || starts("\xFF\xFE") || starts(std::string_view("\0\0", 2)) ||
             starts(std::string_view("<\0", 2)) || starts(std::string_view("\0<", 2)) ||
             starts("\x4C\x6F\xA7\x94")) {
    return -1;  // UTF-16, UCS-4 or EBCDIC
  }
  const std::string encoding = DeclaredEncoding(head.substr(skip));
  if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8") return -1;

  const std::uint64_t tailSize = std::min<std::uint64_t>(size - skip, 4);
  if (tailSize == 0) return -1;
  tail = tail.substr(tail.size() - tailSize);
  const std::uint64_t tailStart = size - tailSize;
  // The last byte that is not a continuation byte starts the last character.
  std::int64_t lead = static_cast<std::int64_t>(tailSize) - 1;
  while (lead >= 0 && (static_cast<unsigned char>(tail[lead]) & 0xC0) == 0x80) --lead;
  if (lead < 0) return -1;  // only continuation bytes: the library reports those
  const unsigned char first = static_cast<unsigned char>(tail[lead]);
  std::int64_t length = 0;
  if (first < 0x80)
    length = 1;
  else if (first >= 0xC2 && first <= 0xDF)
    length = 2;
  else if (first >= 0xE0 && first <= 0xEF)
    length = 3;
  else if (first >= 0xF0 && first <= 0xF4)
    length = 4;
  const std::int64_t present = static_cast<std::int64_t>(tailSize) - lead;
  if (length == 0 || present < length) return static_cast<std::int64_t>(tailStart) + lead;
  return -1;
}

}  // namespace

std::int64_t FindUnfinishedUTF8AtEnd(std::u16string_view path) {
  platform::InputFile file;
  if (!file.Open(FileNameToBytes(path))) return -1;
  const std::uint64_t size = file.Size();
  std::string head(std::min<std::uint64_t>(size, 1024), '\0');
  if (file.ReadAt(0, head.data(), head.size()) != static_cast<long long>(head.size())) return -1;
  char tail[4] = {};
  const std::uint64_t tailSize = std::min<std::uint64_t>(size, 4);
  if (tailSize > 0 &&
      file.ReadAt(size - tailSize, tail, tailSize) != static_cast<long long>(tailSize))
    return -1;
  return UnfinishedUTF8Offset(head, size, std::string_view(tail, tailSize));
}

std::int64_t FindUnfinishedUTF8AtEndOfBytes(std::string_view bytes) {
  return UnfinishedUTF8Offset(bytes.substr(0, 1024), bytes.size(),
                              bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 4)));
}

XMLFileRead ReadSmallXMLFile(std::u16string_view path, std::uint64_t limitBytes, std::string& bytes,
                             std::u16string& error) {
  bytes.clear();
  if (path.empty() || IsURL(path)) return XMLFileRead::kByPath;
  platform::InputFile file;
  if (!file.Open(FileNameToBytes(path)))
    return IsReadableAsXMLFile(path, error) ? XMLFileRead::kByPath : XMLFileRead::kRefused;
  const std::uint64_t size = file.Size();
  if (size > limitBytes) return XMLFileRead::kByPath;
  // One byte more than the size tells a file that grew meanwhile.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::uint64_t read = 0;
  while (read < bytes.size()) {
    const long long n = file.ReadAt(read, bytes.data() + read, bytes.size() - read);
    if (n <= 0) {
      if (n < 0) read = size + 1;
      break;
    }
    read += static_cast<std::uint64_t>(n);
  }
  if (read != size) {
    bytes.clear();
    return XMLFileRead::kByPath;
  }
  bytes.resize(static_cast<std::size_t>(size));
  return XMLFileRead::kRead;
}

namespace {

// The system id LocalFileInputSource gives the file `name`: a relative name
// after the working folder, then without "/./" and "segment/../". Most names
// hold no dot right after a slash, and for them those removals change
// nothing; the library's own removal (a copy of the name per pass) costs
// more than the rest of a small document's reading. A backslash counts as a
// slash, as the library counts it on some systems.
std::u16string SystemIdOfFile(const std::u16string& name) {
  std::u16string id;
  if (XMLPlatformUtils::isRelative(name.c_str())) {
    XMLCh* folder = XMLPlatformUtils::getCurrentDirectory();
    id = folder;
    XMLString::release(&folder);
    id += u'/';
  }
  id += name.c_str();
  for (std::size_t i = 1; i < id.size(); ++i) {
    if (id[i] == u'.' && (id[i - 1] == u'/' || id[i - 1] == u'\\'))
      return LocalFileInputSource(name.c_str()).getSystemId();
  }
  return id;
}

}  // namespace

std::unique_ptr<MemBufInputSource> MakeFileBytesInputSource(std::string_view bytes,
                                                            std::u16string_view path) {
  try {
    const std::u16string systemId = SystemIdOfFile(std::u16string(path));
    auto source = std::make_unique<MemBufInputSource>(
        reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId.c_str());
    source->setCopyBufToStream(false);
    return source;
  } catch (const XMLException&) {
    return nullptr;
  }
}
