/*
 * Creates the grid view and the JSON Schema view on request, passing the document and colours
 * straight to the view's constructor; the caller becomes the sole owner of the result.
 */
#include "grid/window/LGridViewFactory.h"

#include "grid/schema/window/LQuorriJSONSchemaView.h"
#include "grid/window/LQuorriGridView.h"

std::unique_ptr<LQuorriView> LGridViewFactory::CreateGridView(LQuorriDocument& document,
                                                              const LColorScheme& colors) {
  return std::make_unique<LQuorriGridView>(document, colors);
}

std::unique_ptr<LQuorriView> LGridViewFactory::CreateJSONSchemaView(LQuorriDocument& document,
                                                                    const LColorScheme& colors) {
  return std::make_unique<LQuorriJSONSchemaView>(document, colors);
}
