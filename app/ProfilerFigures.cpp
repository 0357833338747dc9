/*
 * Turns the timed visits of a validation into figures on the diagrams of the schema documents open
 * in the editor. The validated document holds the shared state: whether it is profiled, the
 * display mode, and a map from resolved schema path to open document. Applying a run's entries
 * rebuilds that map; changing the mode or toggling profiling then walks it to update the same
 * diagrams without another validation.
 */
#include "app/ProfilerFigures.h"

#include <string>

#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"
#include "grid/schema/window/LQuorriJSONSchemaView.h"

namespace {

// Null when the view is of another class, so each caller tests the result.
LQuorriJSONSchemaView* SchemaViewOf(LQuorriDocument& document) {
  return dynamic_cast<LQuorriJSONSchemaView*>(&document.View(kViewJSONSchema));
}

// Every profiled schema document of `document` that is still open, with
// its view's mode set to `mode` and its diagram laid out and redrawn.
void ShowModeInSchemaDocuments(LQuorriEditorParentWnd& editor, LQuorriDocument& document,
                               int mode) {
  for (const auto& [path, schemaDocument] : document.profiledSchemaDocuments) {
    // The map keeps plain pointers from the last run, and a document may have been closed since.
    // It is looked up among the open ones before it is used.
    if (!editor.IsDocumentOpen(schemaDocument)) continue;
    LQuorriJSONSchemaView* view = SchemaViewOf(*schemaDocument);
    if (!view) continue;
    // Boxes with figures are a row taller: the diagram is laid out again.
    view->Model().profileMode = mode;
    view->Model().RefreshGrid();
  }
}

}  // namespace

void ApplyProfilerFigures(LQuorriEditorParentWnd& editor, LQuorriDocument& document,
                          const std::vector<LProfilerEntry>& entries) {
  // Without profiling the map of the last run stays as it is.
  if (!document.profiling) return;
  document.profiledSchemaDocuments.clear();
  std::u16string folder;
  SplitPathFileAndFolder(document.Path(), folder);
  size_t marked = 0;
  for (const LProfilerEntry& entry : entries) {
    if (entry.schemaPath.empty()) continue;
    std::u16string path = entry.schemaPath;
    // For a validated file in /work, the name "schema.json" is looked up against /work. A document
    // without a folder leaves the name as it is.
    if (!folder.empty()) path = ResolveRelativePath(folder, path);
    LQuorriDocument* schemaDocument = nullptr;
    // The map also tells which documents this run has met. Marks begin only at the first visit;
    // beginning them again would lose the figures already counted.
    auto known = document.profiledSchemaDocuments.find(path);
    if (known != document.profiledSchemaDocuments.end()) {
      schemaDocument = known->second;
    } else {
      schemaDocument = editor.FindDocumentByPath(path);
      // A schema that is not open, or is the validated document itself, gets no figures and no
      // place in the map.
      if (!schemaDocument || schemaDocument == &document) continue;
      document.profiledSchemaDocuments.emplace(path, schemaDocument);
      if (LQuorriJSONSchemaView* view = SchemaViewOf(*schemaDocument))
        view->Model().BeginProfileMarks(document.profilerDisplayMode);
      schemaDocument->SwitchView(kViewJSONSchema, false, nullptr, kFormatUndetermined);
    }
    if (schemaDocument->ViewKind() != kViewJSONSchema) continue;
    LQuorriJSONSchemaView* view = SchemaViewOf(*schemaDocument);
    if (!view) continue;
    view->Model().MarkSchemaLocation(SchemaViewPointer(entry.schemaPointer), entry.milliseconds);
    // The count runs over all schema documents together: marks 500, 1000 and so on redraw the
    // diagram just marked, so a long run shows progress.
    if (++marked % 500 == 0 && view->Diagram()) view->Diagram()->Redraw();
  }
  // The layout is done once per diagram after the last mark, not for every visit.
  for (const auto& [path, schemaDocument] : document.profiledSchemaDocuments) {
    LQuorriJSONSchemaView* view = SchemaViewOf(*schemaDocument);
    if (view && schemaDocument->ViewKind() == kViewJSONSchema) view->Model().RefreshGrid();
  }
}

void SetProfilerDisplayMode(LQuorriEditorParentWnd& editor, LQuorriDocument& document, int mode) {
  document.profilerDisplayMode = mode;
  ShowModeInSchemaDocuments(editor, document, mode);
}

// The display mode outlives switching off: with mode 2 the diagrams go to 0 and the document keeps
// 2, which they show again when profiling returns.
void ToggleProfiling(LQuorriEditorParentWnd& editor, LQuorriDocument& document) {
  document.profiling = !document.profiling;
  ShowModeInSchemaDocuments(editor, document,
                            document.profiling ? document.profilerDisplayMode : 0);
}
