#pragma once
// The child window of a document that holds its view windows, one above the
// other at the full size; only the current view's window is shown. It is the
// window of the document's tab.

#include <wx/window.h>
// After the window: a weak reference needs the class it tracks.
#include <wx/weakref.h>

#include <vector>

class LQuorriDocument;
class LQuorriEditorParentWnd;

class LQuorriViewsParent : public wxWindow {
public:
  LQuorriViewsParent(wxWindow* parent, const wxRect& rectangle);

  void SetEditorWindow(LQuorriEditorParentWnd* editorWindow) { editorWindow_ = editorWindow; }
  LQuorriEditorParentWnd* EditorWindow() const { return editorWindow_; }
  // In the order they were created: text, large file, grid, JSON Schema.
  void AddViewWindow(wxWindow* window);

private:
  void OnSize(wxSizeEvent& event);

  LQuorriEditorParentWnd* editorWindow_ = nullptr;
  // The toolkit may destroy a view window first.
  std::vector<wxWeakRef<wxWindow>> viewWindows_;
};

// Makes the document's views parent inside `parent` and the window of each of
// its four views in it; the document keeps the views parent (also when a
// view window could not be made, so that the caller can destroy it).
bool CreateDocumentViews(LQuorriDocument& document, LQuorriEditorParentWnd* editorWindow,
                         wxWindow* parent, const wxRect& rectangle);
