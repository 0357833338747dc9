/*
 * Turns the state of a stopped validator into rows for two grids on a notebook and passes grid
 * clicks on to the application. ShowStep fills the path grid first and the scope grid second,
 * because the scope rows are built for the path row selected by then. Both handlers look up
 * events_ when they fire, so the receiver can be set or changed after construction.
 */
#include "frame/panes/LQuorriSchemaDebuggerPane.h"

#include <wx/sizer.h>

#include "jsonschema/validator/JSONSchemaValidator.h"

LQuorriSchemaDebuggerPane::LQuorriSchemaDebuggerPane(wxWindow* parent, int windowId,
                                                     const std::u16string& caption,
                                                     const wxFont& gridFont)
    : LQuorriDockPane(parent, windowId, caption) {
  tabs_ = new wxNotebook(this, kTabsId, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
  pathGrid_ = new LSchemaValidationPathGrid(tabs_, kPathGridId);
  scopeGrid_ = new LSchemaDynamicScopeGrid(tabs_, kScopeGridId);
  if (gridFont.IsOk()) {
    pathGrid_->SetGridFont(gridFont, false);
    scopeGrid_->SetGridFont(gridFont, false);
  }
  tabs_->AddPage(pathGrid_, "Path", true);
  tabs_->AddPage(scopeGrid_, "Dynamic Scope", false);
  pathGrid_->SetSelectionHandler([this] { OnPathSelectionChanged(); });
  scopeGrid_->SetLocationHandler([this](const LSchemaDynamicScopeGridData& row) {
    if (events_ != nullptr) events_->OpenDebuggerScopeLocation(row);
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabs_, 1, wxEXPAND);
  SetSizer(sizer);
}

void LQuorriSchemaDebuggerPane::OnPathSelectionChanged() {
  // Page 0 is "Path", the first page added; row changes behind the other tab are not reported.
  if (events_ != nullptr && tabs_->GetSelection() == 0) events_->ShowDebuggerStepInSchema();
}

// Builds one anchor map per path entry, so path[i] and anchors[i] belong together.
void LQuorriSchemaDebuggerPane::ShowStep(LJSONSchemaValidatorDraft4& validator) {
  const LJSONSchemaWalkStack& path = validator.GetValidationPath();
  std::vector<std::map<std::u16string, LJSONSchemaNode*>> anchors;
  anchors.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) anchors.push_back(validator.DynamicAnchorsAt(i));
  pathGrid_->SetPath(BuildValidationPathRows(path, anchors));
  // With four entries this selects row 3; on an empty path size() - 1 would wrap around.
  if (!path.empty()) pathGrid_->SelectRow(path.size() - 1);
  std::vector<LJSONSchemaDynamicScopeRecord> scope;
  LJSONSchemaNode* target = nullptr;
  bool resolved = false;
  std::u16string reference;
  validator.ResolveDynamicRefAtTop(scope, target, resolved, reference);
  scopeGrid_->SetScope(BuildDynamicScopeRows(GetSelectedPathEntry(), scope, resolved, reference));
}

const LSchemaValidationPathGridData* LQuorriSchemaDebuggerPane::GetSelectedPathEntry() const {
  return pathGrid_->SelectedRow();
}

void LQuorriSchemaDebuggerPane::Clear() {
  pathGrid_->SetPath({});
  scopeGrid_->SetScope({});
}
