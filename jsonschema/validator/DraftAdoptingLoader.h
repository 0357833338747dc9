#pragma once
// A loader over another one for the runs of drafts 04 to 07: a schema
// document that names no draft of its own is read by the draft of the run
// that references it. Tree and streaming runs load through it alike, so that
// a referenced document means the same to both.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/DocumentLoader.h"

class LJSONSchemaDraftAdoptingLoader : public LDocumentLoader {
public:
  LJSONSchemaDraftAdoptingLoader(LDocumentLoader* inner, int32_t draft)
      : inner(inner), draft(draft) {}

  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;

private:
  LDocumentLoader* inner;
  int32_t draft;
};
