#pragma once
// A docking pane of the main frame: a window with its caption and control id
// that the pane's own class fills. Panes are pages of a dock group's notebook.

#include <wx/panel.h>

#include <string>

class LQuorriDockPane : public wxPanel {
public:
  // `windowId` is the toolkit's form of the pane's id (ToToolkitId).
  LQuorriDockPane(wxWindow* parent, int windowId, const std::u16string& caption);

  const wxString& Caption() const { return caption_; }
  // Renames the pane: its tab and, while it is shown, its group's caption.
  void SetCaption(const std::u16string& caption);

private:
  wxString caption_;
};
