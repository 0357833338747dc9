/*
 * Loads a document's text from a path or URL through LoadDocumentText, refusing requests
 * restricted to open documents.
 */
#include "foundation/DocumentLoader.h"

#include <cstdint>
#include <string>

#include "foundation/DocumentText.h"
#include "foundation/URIText.h"

bool LFileDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                       std::u16string& error, bool openDocumentsOnly,
                                       int sizeLimitMB) {
  if (openDocumentsOnly) {
    error = u"No open document: " + std::u16string(location);
    return false;
  }
  std::u16string path(location);
  if (path.rfind(u"file://", 0) == 0) path = PercentDecodeURIText(path.substr(7));
  // Only http and https are fetched; the request layer refuses the rest.
  const std::uint64_t limit = sizeLimitMB > 0 ? static_cast<std::uint64_t>(sizeLimitMB) << 20 : 0;
  // A limit of 2 is passed as 2,097,152 bytes; 0 or less passes 0.
  return LoadDocumentText(path, limit, text, error);
}
