#include "jsonschema/model/DocumentLoader.h"

#include <cstdint>
#include <string>

#include "foundation/HttpRequest.h"
#include "foundation/PathUtils.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "jsonschema/model/SchemaURI.h"

bool LFileDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                       std::u16string& error, bool openDocumentsOnly,
                                       int sizeLimitMB) {
  if (openDocumentsOnly) {
    error = u"No open document: " + std::u16string(location);
    return false;
  }
  int code = 0;
  bool hadMark = false;
  bool notLittleEndian = false;
  std::u16string path(location);
  if (path.rfind(u"file://", 0) == 0) {
    path = PercentDecodeURIText(path.substr(7));
  } else if (PathIsURL(path)) {
    // Only http and https are fetched; the request layer refuses the rest.
    return LoadURLContent(path, text, error, code, hadMark, notLittleEndian, sizeLimitMB);
  }
  // Widening before the shift keeps large limits whole: 4096 MB is 2^32 bytes, which is then
  // capped at UINT32_MAX instead of wrapping to 0.
  const uint64_t limit = sizeLimitMB > 0 ? static_cast<uint64_t>(sizeLimitMB) << 20 : 0;
  TextEncoding encoding = kEncodingNotSet;
  return LoadTextFile(path, text, error, code, kTextKindHintNoDeclaration, encoding, hadMark,
                      notLittleEndian,
                      limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit));
}
