// The "Tools" menu's settings commands: the "Performance" switches of the
// JSON editor's background features and the Options sheet.

#include "app/LAppDocumentHost.h"
#include "app/LCustomizeDlg.h"
#include "app/LQuorriAppSettings.h"
#include "app/OptionsSheetModel.h"
#include "app/QuorriAppApp.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "grid/window/LQuorriGridView.h"
#include "platform/UserRegistry.h"
#include "xml/java/LXSLEngine.h"

namespace {

// The application's side of applying the sheet.
class LAppOptionsApplyHost : public LOptionsApplyHost {
public:
  explicit LAppOptionsApplyHost(QuorriAppApp& app) : app_(app) {}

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
    app_.Options().SaveJSON();
    app_.Colors().SaveJSON();
    app_.FileExtensions().SaveJSON();
  }
  void RebuildToolButtons() override { app_.RebuildExplorerToolButtons(); }
  void RebuildXSLEngine() override { app_.ReplaceXSLEngine(); }
  void SaveEditorFont() override {
    app_.Options().SaveFontsJSON(kEditorFontTitle, app_.EditorFont());
  }
  void ApplyFontsAndColors() override {
    LQuorriEditorParentWnd* editor = app_.EditorWindow();
    if (!editor) return;
    // Documents opened from now on, and views shown later, take the new font too.
    editor->SetEditorFont(app_.EditorFont());
    for (const auto& document : editor->Documents())
      if (LQuorriView* view = document->GetActiveView()) view->ApplyFont(app_.EditorFont());
    for (const auto& document : editor->Documents())
      if (LQuorriView* view = document->GetActiveView())
        view->ApplyColors(app_.Colors(), static_cast<int>(app_.Options().ActiveUIMode));
  }
  bool LoadJavaRuntime(const std::u16string& path, std::u16string& log) override {
    return app_.LoadJavaRuntimeFrom(path, log);
  }
  void ShowJavaRuntimeLoaded() override {
    CMainFrame* frame = app_.MainFrame();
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
    app_.DocumentHost().Dialogs().Ask(
        text, LQuestion::Ok, information ? LMessageIcon::Information : LMessageIcon::Warning);
  }

private:
  QuorriAppApp& app_;
};

}  // namespace

void QuorriAppApp::ReplaceXSLEngine() {
  // A changed "XSLEngine" takes effect at once; a new runtime or class path
  // only at the next start, which makes the one machine of the process.
  std::unique_ptr<LXSLEngine> engine = CreateXSLEngine();
  xslEngine_ = std::move(engine);
}

void QuorriAppApp::ShowOptionsDialog(int pageId) {
  LOptionsPages pages = ReadOptionsPages(options_, tools_, certificates_, colors_);
  // The Text colors page, the Editor page's colour buttons and its font
  // fields change the table, the grids and the editor font while the user
  // picks: Cancel puts all of them back.
  const LColorScheme backup = colors_;
  const LFontSetting fontBackup = editorFont_;
  LUserDialogs& dialogs = DocumentHost().Dialogs();
  LOptionsSheetContext context{pages, options_, editorFont_, fileExtensions_, colors_, dialogs, {}};
  context.chooseCertificate = [&dialogs](LCertificateSelectDlg& dialog) {
    return dialogs.RunCertificateSelection(dialog);
  };
  bool confirmed = false;
  {
    LQuorriAppSettings sheet(mainFrame_, context, pageId, static_cast<int>(options_.ActiveUIMode));
    confirmed = dialogs.RunOptionsSheet(sheet);
  }
  if (confirmed) {
    LAppOptionsApplyHost host(*this);
    ApplyOptionsPages(pages, options_, tools_, certificates_, colors_, host);
  } else {
    colors_ = backup;
    editorFont_ = fontBackup;
  }
  LoadGridColorsFromSettings(colors_);
}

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
  commands_.Add(kCmdOptions, [this] { ShowOptionsDialog(0); });
  // One customisation dialog beside the frame, shown modeless.
  commands_.Add(kCmdCustomize, [this] {
    if (!mainFrame_) return;
    LCustomizeDlg* dialog = LCustomizeDlg::Of(mainFrame_);
    if (!dialog) dialog = new LCustomizeDlg(mainFrame_);
    dialog->Show();
    dialog->Raise();
  });
  // The certificates page, which the sheet carries as its page 5.
  commands_.Add(kCmdCertificateSettings,
                [this] { ShowOptionsDialog(LQuorriAppSettings::kCertificatesPage); });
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
