#pragma once
// Profiling of JSON Schema validations: the visits of a validation the user
// started on a profiled document become hit and time figures on the boxes
// of its schema documents, shown in their JSON Schema views when those
// documents are open in the editor.

#include <vector>

#include "editor/document/DocumentValidationServices.h"

class LQuorriDocument;
class LQuorriEditorParentWnd;

// Clears the document's profiled schema documents and marks every visit in
// the open schema document it names (a relative name is taken from the
// validated document's folder); each such document switches to its JSON
// Schema view, its old figures cleared, in the document's display mode.
void ApplyProfilerFigures(LQuorriEditorParentWnd& editor, LQuorriDocument& document,
                          const std::vector<LProfilerEntry>& entries);
// The figures shown: 1 hits, 2 milliseconds, 3 milliseconds per hit; the
// document keeps the mode and its open schema documents show it.
void SetProfilerDisplayMode(LQuorriEditorParentWnd& editor, LQuorriDocument& document, int mode);
// Profiling on or off for the document; its schema documents show their
// figures in the document's mode, or none.
void ToggleProfiling(LQuorriEditorParentWnd& editor, LQuorriDocument& document);
