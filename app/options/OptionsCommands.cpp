// The "Tools" menu's settings commands: the "Performance" switches of the
// JSON editor's background features and the Options sheet.

#include "app/options/OptionsCommands.h"

#include "app/options/LCustomizeDlg.h"
#include "app/options/LQuorriAppSettings.h"
#include "app/options/OptionsCommandsHost.h"
#include "app/options/OptionsSheetModel.h"
#include "commands/CommandIds.h"
#include "commands/LCommandMap.h"
#include "dsig/LCertificateID.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/ExternalTools.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/LValidateResults.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "grid/window/LQuorriGridView.h"
#include "platform/UserRegistry.h"

namespace {

// The application's side of applying the sheet.
class LAppOptionsApplyHost : public LOptionsApplyHost {
public:
  explicit LAppOptionsApplyHost(LOptionsCommandsHost& host) : host_(host) {}

  void SaveTools(const CToolsCollection& tools) override {
    // A key that cannot be opened leaves the list changed in memory only.
    if (auto key = platform::RegistryKey::Create(platform::UserRegistry::ForCurrentUser(),
                                                 kToolsRegistryKey))
      tools.SaveToRegistry(*key);
  }
  void SaveCertificates(const LCertificatesCollection& certificates) override {
    if (auto key = platform::RegistryKey::Create(platform::UserRegistry::ForCurrentUser(),
                                                 kCertificatesRegistryKey))
      certificates.Save(*key);
  }
  void SaveSettingsFiles() override {
    host_.Options().SaveJSON();
    host_.Colors().SaveJSON();
    host_.FileExtensions().SaveJSON();
  }
  void RebuildToolButtons() override { host_.RebuildExplorerToolButtons(); }
  void RebuildXSLEngine() override { host_.ReplaceXSLEngine(); }
  void SaveEditorFont() override {
    host_.Options().SaveFontsJSON(kEditorFontTitle, host_.EditorFont());
  }
  void ApplyFontsAndColors() override {
    LQuorriEditorParentWnd* editor = host_.EditorWindow();
    if (!editor) return;
    // Documents opened from now on, and views shown later, take the new font too.
    editor->SetEditorFont(host_.EditorFont());
    for (const auto& document : editor->Documents())
      if (LQuorriView* view = document->GetActiveView()) view->ApplyFont(host_.EditorFont());
    for (const auto& document : editor->Documents())
      if (LQuorriView* view = document->GetActiveView())
        view->ApplyColors(host_.Colors(), static_cast<int>(host_.Options().ActiveUIMode));
  }
  bool LoadJavaRuntime(const std::u16string& path, std::u16string& log) override {
    return host_.LoadJavaRuntimeFrom(path, log);
  }
  void ShowJavaRuntimeLoaded() override {
    CMainFrame* frame = host_.MainFrame();
    LQuorriResultsPane* pane = frame ? frame->ResultsPane() : nullptr;
    if (!pane) return;
    auto results = std::make_shared<LValidateResults>();
    results->done = true;
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultMessage;
    finding->SetDescription(u"Java runtime successfully loaded.");
    results->AddFinding(std::move(finding));
    pane->ClearResults();
    pane->ShowResults(std::move(results), nullptr, -1, nullptr);
    pane->ValidatorWnd().SetParentInterface(nullptr);
  }
  void ShowMessage(const std::u16string& text, bool information) override {
    host_.Questions().Ask(text, LQuestion::Ok,
                          information ? LMessageIcon::Information : LMessageIcon::Warning);
  }

private:
  LOptionsCommandsHost& host_;
};

}  // namespace

void LOptionsCommands::ShowOptionsDialog(int pageId) {
  LAppOptions& options = host_.Options();
  LColorScheme& colors = host_.Colors();
  LFontSetting& editorFont = host_.EditorFont();
  LCertificatesCollection& certificates = host_.Certificates();
  CToolsCollection& tools = host_.GetToolsCollection();
  LOptionsPages pages = ReadOptionsPages(options, tools, certificates, colors);
  // The Text colors page, the Editor page's colour buttons and its font
  // fields change the table, the grids and the editor font while the user
  // picks: Cancel puts all of them back.
  const LColorScheme backup = colors;
  const LFontSetting fontBackup = editorFont;
  LOptionsSheetContext context{pages,  options,           editorFont, host_.FileExtensions(),
                               colors, host_.Questions(), {}};
  context.chooseCertificate = [this](LCertificateSelectDlg& dialog) {
    return host_.RunCertificateSelection(dialog);
  };
  bool confirmed = false;
  {
    LQuorriAppSettings sheet(host_.MainFrame(), context, pageId,
                             static_cast<int>(options.ActiveUIMode));
    confirmed = host_.RunOptionsSheet(sheet);
  }
  if (confirmed) {
    LAppOptionsApplyHost apply(host_);
    ApplyOptionsPages(pages, options, tools, certificates, colors, apply);
  } else {
    colors = backup;
    editorFont = fontBackup;
  }
  LoadGridColorsFromSettings(colors);
}

void LOptionsCommands::Add() {
  LCommandMap& commands = host_.Commands();
  LAppOptions& options = host_.Options();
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
  commands.Add(kCmdOptions, [this] { ShowOptionsDialog(0); });
  // One customisation dialog beside the frame, shown modeless.
  commands.Add(kCmdCustomize, [this] {
    CMainFrame* frame = host_.MainFrame();
    if (!frame) return;
    LCustomizeDlg* dialog = LCustomizeDlg::Of(frame);
    if (!dialog) dialog = new LCustomizeDlg(frame);
    dialog->Show();
    dialog->Raise();
  });
  // The certificates page, which the sheet carries as its page 5.
  commands.Add(kCmdCertificateSettings,
               [this] { ShowOptionsDialog(LQuorriAppSettings::kCertificatesPage); });
  for (const auto& entry : switches) {
    bool LAppOptions::*setting = entry.setting;
    const int id = entry.id;
    commands.Add(
        id,
        [this, &options, setting, id] {
          options.*setting = !(options.*setting);
          // Switching the analyzer on analyses the active document at once.
          if (id == kCmdToggleSchemaAnalyzer && options.*setting)
            if (LQuorriDocument* document = host_.ActiveEditorDocument())
              document->StartSchemaAnalysis();
        },
        [&options, setting](LCommandState& state) { state.Checked = options.*setting; });
  }
}
