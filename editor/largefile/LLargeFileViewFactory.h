#pragma once
// The editor window's view factory with the large-file view, so that files
// too large for the text view open in it.

#include "editor/views/LQuorriEditorParentWnd.h"

class LLargeFileViewFactory : public LEditorViewFactory {
public:
  std::unique_ptr<LQuorriView> CreateLargeFileView(LQuorriDocument& document,
                                                   const LColorScheme& colors,
                                                   LAppOptions& settings) override;
};
