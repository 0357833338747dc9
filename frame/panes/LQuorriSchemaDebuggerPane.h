#pragma once
// The docking pane "Schema Debugger": while a JSON Schema debugging session
// is stopped at a validation step it shows, on the tab "Path", the chain of
// schema locations the validator has entered (innermost last, selected) and,
// on "Dynamic Scope", the dynamic anchors known at the innermost entry and
// the dynamic scope its "$dynamicRef" resolved through. The pane owns no
// session: the application fills it at each stop and clears it at the end.

#include <wx/notebook.h>

#include <string>

#include "frame/LQuorriDockPane.h"
#include "frame/panes/LSchemaDebugGrids.h"

class LJSONSchemaValidatorDraft4;

// What the pane tells the application.
class LQuorriSchemaDebuggerPaneEvents {
public:
  virtual ~LQuorriSchemaDebuggerPaneEvents() = default;
  // The selected path row changed while the "Path" tab is shown.
  virtual void ShowDebuggerStepInSchema() = 0;
  // An anchor or scope row was clicked.
  virtual void OpenDebuggerScopeLocation(const LSchemaDynamicScopeGridData& row) = 0;
};

class LQuorriSchemaDebuggerPane : public LQuorriDockPane {
public:
  static constexpr int kTabsId = 349;
  static constexpr int kPathGridId = 350;
  static constexpr int kScopeGridId = 351;

  LQuorriSchemaDebuggerPane(wxWindow* parent, int windowId, const std::u16string& caption,
                            const wxFont& gridFont);

  // Null: the pane raises nothing.
  void SetEvents(LQuorriSchemaDebuggerPaneEvents* events) { events_ = events; }
  // Shows the step the validator is stopped at; only while its walk waits.
  void ShowStep(LJSONSchemaValidatorDraft4& validator);
  // The record of the one selected path row; null for none or several.
  const LSchemaValidationPathGridData* GetSelectedPathEntry() const;
  // Empties both lists.
  void Clear();

  LSchemaValidationPathGrid& PathGrid() const { return *pathGrid_; }
  LSchemaDynamicScopeGrid& ScopeGrid() const { return *scopeGrid_; }
  wxNotebook& Tabs() const { return *tabs_; }

private:
  void OnPathSelectionChanged();

  wxNotebook* tabs_ = nullptr;
  LSchemaValidationPathGrid* pathGrid_ = nullptr;
  LSchemaDynamicScopeGrid* scopeGrid_ = nullptr;
  LQuorriSchemaDebuggerPaneEvents* events_ = nullptr;
};
