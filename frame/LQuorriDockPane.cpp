/*
 * Keeps a pane's caption and passes a change on to the notebook tab and, if the pane is the
 * selected page, to the docking manager's caption for the whole group.
 */
#include "frame/LQuorriDockPane.h"

#include <wx/aui/aui.h>

#include "foundation/StringConvert.h"

LQuorriDockPane::LQuorriDockPane(wxWindow* parent, int windowId, const std::u16string& caption)
    : wxPanel(parent, windowId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              wxString::FromUTF8(Utf16ToUtf8(caption))),
      caption_(wxString::FromUTF8(Utf16ToUtf8(caption))) {}

void LQuorriDockPane::SetCaption(const std::u16string& caption) {
  const wxString text = wxString::FromUTF8(Utf16ToUtf8(caption));
  // Fillers rename the pane on every refresh: only a change relays the frame out.
  if (text == caption_) return;
  caption_ = text;
  auto* group = dynamic_cast<wxAuiNotebook*>(GetParent());
  // Outside a notebook, the new caption is just stored.
  if (!group) return;
  const int page = group->GetPageIndex(this);
  if (page == wxNOT_FOUND) return;
  group->SetPageText(page, caption_);
  // The group's caption belongs to its selected page, so renaming a hidden page must not replace
  // it.
  if (group->GetSelection() != page) return;
  if (wxAuiManager* manager = wxAuiManager::GetManager(group)) {
    wxAuiPaneInfo& info = manager->GetPane(group);
    if (info.IsOk()) {
      info.Caption(caption_);
      manager->Update();
    }
  }
}
