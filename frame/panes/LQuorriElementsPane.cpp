/*
 * Fills the Elements list from ready-made records or from the caret context of an XML document,
 * and turns a click on a row into a request to open its schema definition. The pane keeps the
 * records in rows_ and the grid makes its own copies, so both are changed together.
 */
#include "frame/panes/LQuorriElementsPane.h"

#include <wx/settings.h>

#include <algorithm>

#include "editor/document/XMLCaretContext.h"
#include "frame/LookRules.h"
#include "frame/VisualManagers.h"

LQuorriElementsPane::LQuorriElementsPane(wxWindow* parent, int windowId,
                                         const std::u16string& caption, const wxFont& font,
                                         bool darkLook)
    : LQuorriDockPane(parent, windowId, caption) {
  const wxColour window =
      darkLook ? ToColour(LDarkLook::Face) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  SetBackgroundColour(window);
  grid_ = new LElementsInfoGrid(this, kGridId);
  grid_->SetWindowColour(window);
  // Without a usable font the grid keeps the system GUI font from its own constructor.
  if (font.IsOk()) grid_->SetGridFont(font, true);
  grid_->SetEvents(this);
  Bind(wxEVT_SIZE, &LQuorriElementsPane::OnSize, this);
}

void LQuorriElementsPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize size = GetClientSize();
  // The grid is two pixels smaller than the pane each way; the lower bound keeps a collapsed pane
  // from giving a negative size.
  grid_->SetSize(0, 0, std::max(size.x - 2, 0), std::max(size.y - 2, 0));
  grid_->Relayout();
}

void LQuorriElementsPane::SetElements(const std::vector<LElementsInfoData>& rows) {
  rows_ = rows;
  grid_->SetElements(rows_);
}

void LQuorriElementsPane::ClearElements() {
  rows_.clear();
  grid_->ClearElements();
}

void LQuorriElementsPane::ShowElementsOf(const LXMLCaretContext& context) {
  rows_.clear();
  for (const LXMLElementInfo& child : context.childElements) {
    if (child.inherited) continue;
    LElementsInfoData& row = rows_.emplace_back();
    row.name = child.name;
    // A minOccurs of 0 gives a plain name, 1 or more a bold one. No schema path is filled in, so a
    // click on such a row opens nothing.
    row.required = child.minOccurs > 0;
  }
  grid_->SetElements(rows_);
}

void LQuorriElementsPane::OnRowActivated(LElementsInfoGridBox& box, const wxPoint& /*point*/) {
  const LElementsInfoData* row = box.Row();
  if (row == nullptr || row->schemaPath.empty() || !openDefinition_) return;
  // Copies: opening the schema refills this pane.
  const std::u16string path = row->schemaPath;
  const std::u16string pointer = row->schemaPointer;
  openDefinition_(path, pointer);
}
