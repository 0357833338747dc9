#pragma once
// The editor window's view factory with the grid and JSON Schema views (and
// the large-file view): what the main frame hands the editor window, so that documents can
// show their grids.

#include "editor/largefile/LLargeFileViewFactory.h"

class LGridViewFactory : public LLargeFileViewFactory {
public:
  std::unique_ptr<LQuorriView> CreateGridView(LQuorriDocument& document,
                                              const LColorScheme& colors) override;
  std::unique_ptr<LQuorriView> CreateJSONSchemaView(LQuorriDocument& document,
                                                    const LColorScheme& colors) override;
};
