#pragma once
// LDocumentLoader: how engines get the text of a document they need by path or
// URL (a referenced schema, an entity). The caller lends it; the windowed
// program answers from open documents first, the console program and the
// validator front end read files and fetch URLs.

#include <string>
#include <string_view>

class LDocumentLoader {
public:
  virtual ~LDocumentLoader() = default;
  // True with the document's whole text; false with a message in `error`.
  // With `openDocumentsOnly` only documents open in an editor are answered.
  // `sizeLimitMB` bounds the size (0 or less: no limit).
  virtual bool LoadDocument(std::u16string_view location, std::u16string& text,
                            std::u16string& error, bool openDocumentsOnly, int sizeLimitMB) = 0;
};

// The arguments of LoadDocument by name.
inline constexpr bool kAnyDocument = false;  // open documents first, then files and URLs
inline constexpr bool kOpenDocumentsOnly = true;
// No limit of the caller's (0 or less); a loader may keep a limit of its own.
inline constexpr int kNoSizeLimit = 0;

// Reads local files (a path, or a "file:" URL) with encoding detection and
// fetches http and https URLs; it knows no open documents.
class LFileDocumentLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;
};
