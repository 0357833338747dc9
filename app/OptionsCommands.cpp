// The "Tools" menu's settings commands: the "Performance" switches of the
// JSON editor's background features and the Options sheet.

#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"

void QuorriAppApp::AddOptionsCommands() {
  // Each switch lives in the settings record; the documents read it when
  // they next need it, and the options file gets it with its next write.
  const struct {
    int id;
    bool LAppOptions::*setting;
  } switches[] = {
      {kCmdToggleInstantValidation, &LAppOptions::RunBackgroundJSONValidation},
      {kCmdToggleSampleData, &LAppOptions::RunGenerateJSONSampleData},
      {kCmdToggleSchemaAnalyzer, &LAppOptions::RunJSONSchemaAnalyzer},
      {kCmdTogglePointerResolving, &LAppOptions::RunJSONPointerResolving},
  };
  for (const auto& entry : switches) {
    bool LAppOptions::*setting = entry.setting;
    const int id = entry.id;
    commands_.Add(
        id,
        [this, setting, id] {
          options_.*setting = !(options_.*setting);
          // Switching the analyzer on analyses the active document at once.
          if (id == kCmdToggleSchemaAnalyzer && options_.*setting)
            if (LQuorriDocument* document = ActiveEditorDocument()) document->StartSchemaAnalysis();
        },
        [this, setting](LCommandState& state) { state.Checked = options_.*setting; });
  }
}
