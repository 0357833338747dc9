#pragma once
// The editor window's view factory with the grid view: what the main frame
// hands the editor window, so that documents can show their grids.

#include "editor/views/LQuorriEditorParentWnd.h"

class LGridViewFactory : public LEditorViewFactory {
public:
  std::unique_ptr<LQuorriView> CreateGridView(LQuorriDocument& document,
                                              const LColorScheme& colors) override;
};
