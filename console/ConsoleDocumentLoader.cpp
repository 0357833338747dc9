/*
 * Gets document text and input streams for the console modes by joining foundation and platform
 * helpers. LConsoleDocumentLoader passes engine requests to the same function the modes call, so
 * both read a document alike.
 */
#include "console/ConsoleDocumentLoader.h"

#include <filesystem>
#include <system_error>

#include "foundation/DocumentText.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "platform/InputFile.h"

bool LoadConsoleDocumentText(std::u16string_view path, std::u16string& text,
                             std::u16string& errorText) {
  return LoadDocumentText(path, 0, text, errorText);
}

bool IsFetchedConsoleInput(std::u16string_view path) {
  if (!PathIsURL(path)) return false;
  std::error_code ec;
  const std::filesystem::file_status status =
      std::filesystem::status(std::filesystem::path(FileNameToBytes(path)), ec);
  // Only a definite "not found" counts as fetched. If the status query fails otherwise, say for
  // lack of permission, the type is a different one and the path is treated as local.
  return status.type() == std::filesystem::file_type::not_found;
}

bool OpenConsoleInputFile(std::u16string_view path, platform::InputFile& file,
                          std::u16string& errorText) {
  if (!file.Open(FileNameToBytes(path))) {
    errorText = Utf8ToUtf16(file.ErrorText());
    return false;
  }
  return CheckDocumentFileEncoding(file, path, errorText);
}

bool LConsoleDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                          std::u16string& error, bool /*openDocumentsOnly*/,
                                          int /*sizeLimitMB*/) {
  return LoadConsoleDocumentText(location, text, error);
}
