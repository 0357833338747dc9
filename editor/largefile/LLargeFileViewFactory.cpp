/*
 * Builds the large-file view for a document and hands its ownership to the caller; the settings go
 * unused because the view takes them in Create.
 */
#include "editor/largefile/LLargeFileViewFactory.h"

#include "editor/largefile/LQuorriLargeFileView.h"

std::unique_ptr<LQuorriView> LLargeFileViewFactory::CreateLargeFileView(LQuorriDocument& document,
                                                                        const LColorScheme& colors,
                                                                        LAppOptions& /*settings*/) {
  return std::make_unique<LQuorriLargeFileView>(document, colors);
}
