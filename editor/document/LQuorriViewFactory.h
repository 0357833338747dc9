#pragma once
// Makes the four views of a document. The editor window's factory makes the
// real views; tests make views over an in-memory editing component. Views
// that are not built yet answer neutrally and cannot take a text.

#include <memory>

#include "editor/document/LQuorriTextViewBase.h"

class LQuorriViewFactory {
public:
  virtual ~LQuorriViewFactory() = default;

  virtual std::unique_ptr<LQuorriTextViewBase> CreateTextView(LQuorriDocument& document,
                                                              const LColorScheme& colors) = 0;
  virtual std::unique_ptr<LQuorriView> CreateLargeFileView(LQuorriDocument& document,
                                                           const LColorScheme& colors,
                                                           LAppOptions& settings);
  virtual std::unique_ptr<LQuorriView> CreateGridView(LQuorriDocument& document,
                                                      const LColorScheme& colors);
  virtual std::unique_ptr<LQuorriView> CreateJSONSchemaView(LQuorriDocument& document,
                                                            const LColorScheme& colors);
};
