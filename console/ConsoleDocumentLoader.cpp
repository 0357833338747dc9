#include "console/ConsoleDocumentLoader.h"

#include "foundation/DocumentText.h"
#include "foundation/StringConvert.h"
#include "platform/InputFile.h"

bool LoadConsoleDocumentText(std::u16string_view path, std::u16string& text,
                             std::u16string& errorText) {
  return LoadDocumentText(path, 0, text, errorText);
}

bool OpenConsoleInputFile(std::u16string_view path, platform::InputFile& file,
                          std::u16string& errorText) {
  if (!file.Open(Utf16ToUtf8(path))) {
    errorText = Utf8ToUtf16(file.ErrorText());
    return false;
  }
  return CheckDocumentFileEncoding(file, path, errorText);
}

bool LConsoleDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                          std::u16string& error, bool openDocumentsOnly,
                                          int sizeLimitMB) {
  return LoadConsoleDocumentText(location, text, error);
}
