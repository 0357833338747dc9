#pragma once
// How the console modes, and the engines they call, get a document's text:
// from a local file or, for an http or https URL, over the network.

#include <string>
#include <string_view>

#include "jsonschema/model/DocumentLoader.h"

// A file that can be opened for reading is read whole and decoded (byte-order
// mark or zero-byte pattern for UTF-16, else UTF-8), without a size limit;
// anything else is fetched when it is an http or https URL. False when no text
// was obtained: `errorText` then holds the reader's or the download's message,
// and stays as it was (normally empty) for a missing file that is no URL.
bool LoadConsoleDocumentText(std::u16string_view path, std::u16string& text,
                             std::u16string& errorText);

// The document loader the console lends to the engines; the open-documents
// flag and the size limit of the interface do not apply to the console.
class LConsoleDocumentLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;
};
