/*
 * Gives three of the four view kinds a default, a new LQuorriNeutralView that the caller owns; a
 * concrete factory must supply CreateTextView and may override these.
 */
#include "editor/document/LQuorriViewFactory.h"

#include "editor/document/LQuorriNeutralView.h"

std::unique_ptr<LQuorriView> LQuorriViewFactory::CreateLargeFileView(LQuorriDocument& document,
                                                                     const LColorScheme& colors,
                                                                     LAppOptions&) {
  // The settings are not used. The view keeps references to the document and the colours, so both
  // must outlive it.
  return std::make_unique<LQuorriNeutralView>(document, colors);
}

std::unique_ptr<LQuorriView> LQuorriViewFactory::CreateGridView(LQuorriDocument& document,
                                                                const LColorScheme& colors) {
  return std::make_unique<LQuorriNeutralView>(document, colors);
}

std::unique_ptr<LQuorriView> LQuorriViewFactory::CreateJSONSchemaView(LQuorriDocument& document,
                                                                      const LColorScheme& colors) {
  return std::make_unique<LQuorriNeutralView>(document, colors);
}
