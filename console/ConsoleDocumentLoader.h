#pragma once
// How the console modes, and the engines they call, get a document's text:
// from a local file or, for an http or https URL, over the network.

#include <string>
#include <string_view>

#include "foundation/DocumentLoader.h"

// A regular file is read whole and decoded strictly (LoadDocumentText), without
// a size limit; a path that names nothing is fetched when it is an http or
// https URL, bounded by the download limit. False when no text was obtained:
// `errorText` then names the path or URL and the reason.
bool LoadConsoleDocumentText(std::u16string_view path, std::u16string& text,
                             std::u16string& errorText);

// True when LoadConsoleDocumentText would fetch `path` over the network: it
// is an http or https URL that names no local file. Such an input has no
// folder beside it to write an output into.
bool IsFetchedConsoleInput(std::u16string_view path);

namespace platform {
class InputFile;
}

// Opens a local input that a mode reads as a stream: it must be a regular file
// whose bytes are valid in their encoding (checked through `file` before the
// mode reads it). False with `errorText` naming the path and the reason;
// `file.ErrorCode()` is ENOENT when the path names nothing.
bool OpenConsoleInputFile(std::u16string_view path, platform::InputFile& file,
                          std::u16string& errorText);

// The document loader the console lends to the engines; the open-documents
// flag and the size limit of the interface do not apply to the console.
class LConsoleDocumentLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;
};
