#include "jsonschema/model/DocumentLoader.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "jsonschema/model/SchemaURI.h"

namespace {

std::u16string DecodeText(const std::string& bytes) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    return Utf8ToUtf16(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    bool little = at(0) == 0xFF;
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(little ? static_cast<char16_t>(at(i) | (at(i + 1) << 8))
                            : static_cast<char16_t>((at(i) << 8) | at(i + 1)));
    return text;
  }
  return Utf8ToUtf16(bytes);
}

}  // namespace

bool LFileDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                       std::u16string& error, bool openDocumentsOnly,
                                       int sizeLimitMB) {
  if (openDocumentsOnly) {
    error = u"No open document: " + std::u16string(location);
    return false;
  }
  std::u16string path(location);
  if (path.rfind(u"file://", 0) == 0) {
    path = PercentDecodeURIText(path.substr(7));
  } else if (HasURIScheme(path)) {
    error = u"Unable to get content from Url: " + path;
    return false;
  }
  std::error_code code;
  const std::filesystem::path native(Utf16ToUtf8(path));
  if (!std::filesystem::is_regular_file(native, code)) {
    error = FormatText(u"File does not exist: %s", path);
    return false;
  }
  std::ifstream file(native, std::ios::binary);
  if (!file) {
    error = FormatText(u"File does not exist: %s", path);
    return false;
  }
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size < 0) {
    error = u"Unable to open file.";
    return false;
  }
  if (sizeLimitMB > 0 && static_cast<uint64_t>(size) > static_cast<uint64_t>(sizeLimitMB) << 20) {
    error = u"Size of file exceeds limit.";
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0 && !file.read(bytes.data(), size)) {
    error = u"Unable to open file.";
    return false;
  }
  text = DecodeText(bytes);
  return true;
}
