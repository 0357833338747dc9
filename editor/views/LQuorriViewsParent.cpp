/*
 * Stacks a document's view windows over one shared client area and gives each of them the new size
 * when the parent is resized. CreateDocumentViews makes the parent, hands it to the document, then
 * creates the views in it and registers their windows.
 */
#include "editor/views/LQuorriViewsParent.h"

#include "editor/document/LQuorriDocument.h"

LQuorriViewsParent::LQuorriViewsParent(wxWindow* parent, const wxRect& rectangle)
    : wxWindow(parent, wxID_ANY, rectangle.GetPosition(), rectangle.GetSize(), 0, "ViewsParent") {
  Bind(wxEVT_SIZE, &LQuorriViewsParent::OnSize, this);
}

void LQuorriViewsParent::AddViewWindow(wxWindow* window) {
  if (window) viewWindows_.emplace_back(window);
}

void LQuorriViewsParent::OnSize(wxSizeEvent& event) {
  const wxRect client = GetClientRect();
  for (const wxWeakRef<wxWindow>& window : viewWindows_)
    if (window) window->SetSize(client);
  // Skip lets further handlers of the size event run as well.
  event.Skip();
}

bool CreateDocumentViews(LQuorriDocument& document, LQuorriEditorParentWnd* editorWindow,
                         wxWindow* parent, const wxRect& rectangle) {
  auto* viewsParent = new LQuorriViewsParent(parent, rectangle);
  document.SetViewsParent(viewsParent);
  if (!document.Host()) return false;
  viewsParent->SetEditorWindow(editorWindow);
  // The kinds are walked as consecutive numbers, first to last; the first view that fails ends the
  // loop.
  for (int kind = kViewText; kind <= kViewJSONSchema; ++kind) {
    LQuorriView& view = document.View(kind);
    if (!view.Create(editorWindow, viewsParent, wxRect(wxPoint(0, 0), rectangle.GetSize()),
                     document.Settings()))
      return false;
    viewsParent->AddViewWindow(view.GetWindow());
  }
  return true;
}
