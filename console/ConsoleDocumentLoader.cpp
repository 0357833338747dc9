#include "console/ConsoleDocumentLoader.h"

#include <cstdint>

#include "foundation/HttpRequest.h"
#include "foundation/TextFile.h"

namespace {

// Kind hint for detection (the "<?" declaration test included).
constexpr int kDetectionHint = 5;

}  // namespace

bool LoadConsoleDocumentText(std::u16string_view path, std::u16string& text,
                             std::u16string& errorText) {
  TextEncoding encoding = kEncodingNotSet;
  bool hadMark = false;
  bool notLittleEndian = false;
  int resultCode = 0;
  std::uint64_t size = 0;
  if (GetFileSizeByPath(path, size)) {
    text.clear();
    return LoadTextFile(path, text, errorText, resultCode, kDetectionHint, encoding, hadMark,
                        notLittleEndian, 0);
  }
  return LoadURLContent(path, text, errorText, resultCode, hadMark, notLittleEndian, 0);
}

bool LConsoleDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                          std::u16string& error, bool openDocumentsOnly,
                                          int sizeLimitMB) {
  return LoadConsoleDocumentText(location, text, error);
}
