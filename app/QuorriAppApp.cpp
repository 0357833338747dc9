/*
 * Carries the application from start-up through its event loop to shut-down, and routes commands
 * to their handlers. The toolkit calls OnInit, OnRun and OnExit in turn; InitInstance records in
 * the outcome and exit code whether there is a window to run, and OnRun acts on them. The
 * constructor builds the feature objects and fills the command table, so commands exist before a
 * frame does. Workers and other instances reach the application through a shared message target,
 * which is detached before the members they could touch go away.
 */
#include "app/QuorriAppApp.h"

#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/AppValidationServices.h"
#include "app/CAboutDlg.h"
#include "app/LAppDocumentHost.h"
#include "app/SchemaLibraryDialog.h"
#include "app/ToolPaneEvents.h"
#include "app/WindowLayoutReset.h"
#include "app/convert/ConvertCommands.h"
#include "app/explorer/ExplorerCommands.h"
#include "app/options/OptionsCommands.h"
#include "app/quickbatch/QuickBatchCommands.h"
#include "app/schematools/AppSchemaDebugger.h"
#include "app/schematools/AppSchemaTesting.h"
#include "app/sign/SignCommands.h"
#include "commands/FrameCommands.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/HandOver.h"
#include "frame/LookRules.h"
#include "frame/panes/LQuorriXPathPane.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"
#include "jsonschema/model/MetaSchemas.h"
#include "platform/InstanceChannel.h"
#include "platform/UserFolders.h"
#include "xml/java/LXSLEngine.h"

// This form of the macro defines no main(), so the program's own entry point can prepare the
// environment before it starts the toolkit.
wxIMPLEMENT_APP_NO_MAIN(QuorriAppApp);

namespace {

// The sender and the listener both build the channel's path from this name; a second start finds
// the first one only while they agree.
constexpr char kInstanceChannelName[] = "TesloomApp";

// A path that cannot be made absolute is used as it was given.
std::u16string AbsolutePath(const std::u16string& path) {
  std::u16string full;
  return GetFullPath(path, full) ? full : path;
}

}  // namespace

QuorriAppApp::QuorriAppApp()
    : messageTarget_(LMessageTarget::Create(this)),
      validation_(std::make_unique<LAppValidationServices>()),
      explorer_(std::make_unique<LExplorerCommands>(*this)),
      convert_(std::make_unique<LConvertCommands>(*this)),
      quickBatch_(std::make_unique<LQuickBatchCommands>(*this)),
      sign_(std::make_unique<LSignCommands>(*this)),
      optionsCommands_(std::make_unique<LOptionsCommands>(*this)),
      testing_(std::make_unique<LAppSchemaTesting>(*this)),
      debugger_(std::make_unique<LAppSchemaDebugger>(*this)) {
  // Several of the calls inside go through the feature objects, so this has to follow the
  // initialiser list.
  AddCommands();
  // Worker messages are addressed to the application, not to a frame, so they survive a change of
  // frame. Those arriving while none is open are dropped here.
  Bind(EVT_WORKER_MESSAGE, [this](LWorkerMessageEvent& event) {
    if (mainFrame_) mainFrame_->ProcessWindowEvent(event);
  });
}

// An ordinary run has already taken most of these steps in ExitInstance, and some in
// StopFrameWorkers. Each step added here must therefore bear being repeated.
QuorriAppApp::~QuorriAppApp() {
  debugger_->EndSession();
  loaderStop_ = true;
  // Others may still share ownership of the target; detaching it keeps a late message from
  // reaching an application that is being destroyed.
  messageTarget_->Detach();
  // The catalog worker fills a list of the validation services.
  StopSchemaLoaders();
  // Whatever still runs at process exit stops before the members go.
  explorer_->StopFolderWorkers();
  SetShuttingDown();
  explorer_->StopExplorerInfoThread();
}

std::u16string QuorriAppApp::GetCompanyRegistryKey() {
  // The leading :: picks the free function; without it the method would call itself.
  return ::GetCompanyRegistryKey();
}

std::u16string QuorriAppApp::LayoutRegistryKey() const {
  return WindowLayoutRegistryKey();
}

void QuorriAppApp::StopFrameWorkers() {
  explorer_->SaveColumns();
  // A debugging session waits for the frame's answers: it ends first.
  debugger_->EndSession();
  // The pools worker may wait for the frame's answer: its cancel flag frees it.
  StopSchemaLoaders();
  explorer_->StopFolderWorkers();
  SetShuttingDown();
  explorer_->StopExplorerInfoThread();
}

bool QuorriAppApp::OnInit() {
  // A logged error must reach the terminal, never a modal box that a headless
  // run cannot close.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  SetAppName("Tesloom");
  // The result is not needed here, because the outcome and exit code already hold it for OnRun.
  InitInstance();
  // The toolkit skips OnExit when OnInit fails; the shut-down must run in
  // every case, so start-up reports success and OnRun ends at once.
  return true;
}

// A validation run, a hand-over or a failed frame returns its exit code without entering the event
// loop.
int QuorriAppApp::OnRun() {
  if (outcome_ != LStartupOutcome::Running) return exitCode_;
  return wxApp::OnRun();
}

int QuorriAppApp::OnExit() {
  ExitInstance();
  return wxApp::OnExit();
}

// Returns false in three cases: files were validated from the command line, a running instance
// took the file, or the main frame could not be opened. The steps run from cheap to costly, so the
// first two end before fonts, Java and the catalogs are loaded.
bool QuorriAppApp::InitInstance() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  programFolder_ = Utf8ToUtf16(platform::GetProgramFolder());
  // The meta-schemas of the drafts are read from the installation; the
  // options that name them point there unless they name a file that exists.
  UseInstalledSchemasFolder(programFolder_);
  settingsFolder_ = GetAppDataFolder(u"Tesloom");
  // Without a settings folder of the user's own, the program's folder serves instead.
  if (settingsFolder_.empty()) settingsFolder_ = programFolder_;
  programsFolder_ = u"/opt";

  // The schemas folder is asked for only after the installed one was set above.
  StartSettingsStore(options_, programFolder_, AbsolutePath(GetSchemasFolder()));
  DeleteSavedWindowLayoutWhenAsked(options_);

  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i].utf8_string()));
  commandLine_.ParseArguments(arguments);

  // Validation is looked at first, so a command line that names files to validate is never handed
  // to a running instance.
  if (!commandLine_.FilesToValidate.empty()) {
    validationRun_ = true;
    outcome_ = LStartupOutcome::ValidationRun;
    exitCode_ = RunStartupValidation(commandLine_.FilesToValidate);
    return false;
  }
  // When nobody takes the file, start-up goes on and this instance opens it. The path is made
  // absolute because the other process may have a different working directory.
  if (commandLine_.OpensFile() && HandOverToRunningInstance(AbsolutePath(commandLine_.FileName))) {
    outcome_ = LStartupOutcome::HandedOver;
    exitCode_ = 0;
    return false;
  }

  LoadDisplaySettings(options_, programFolder_, programsFolder_, colors_, fileExtensions_,
                      editorFont_);
  // ExitInstance writes the colours, file extensions and editor font only when this is set;
  // otherwise a validation run or a hand-over would write values it had never loaded over the
  // user's own.
  displaySettingsLoaded_ = true;
  MakeSharedFonts();
  StartValidationServices();
  StartJavaAndXSLEngine();
  LoadToolsAndCertificates();
  ReloadCustomFormats();
  LoadRDFClassCatalog();

  if (!OpenMainFrame()) {
    outcome_ = LStartupOutcome::Failed;
    exitCode_ = 1;
    return false;
  }
  outcome_ = LStartupOutcome::Running;
  // Only a run that keeps its window downloads the catalog and reads the pools.
  StartSchemaCatalogDownload();
  LoadSchemaPoolsAsync();
  StartInstanceChannel();

  // The file is queued before the queue is tested, so a start with a file does not also open an
  // empty document.
  if (commandLine_.OpensFile()) QueuePathToOpen(AbsolutePath(commandLine_.FileName));
  if (commands_.Has(kCmdNewJSONDocument) && OpenQueue().empty())
    commands_.Execute(kCmdNewJSONDocument);
  OfferSampleFiles();
  return true;
}

bool QuorriAppApp::OpenMainFrame() {
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(this)) {
    // A toolkit window is ended with Destroy, not with delete.
    frame->Destroy();
    return false;
  }
  // Set before the connecting calls, since helpers such as FillPoolLists find their panes through
  // this member.
  mainFrame_ = frame;
  const wxIconBundle icons = LoadProgramIcons(programFolder_);
  if (!icons.IsEmpty()) frame->SetIcons(icons);
  AddSchemaLoaderMessages(*frame);
  explorer_->ConnectFrame(*frame);
  debugger_->ConnectFrame(*frame);
  testing_->ConnectFrame(*frame);
  explorer_->Restore();
  RebuildExplorerToolButtons();
  if (LQuorriQuickAssocPane* pane = frame->QuickAssocPane()) pane->SetEvents(this);
  ConnectContextPanes(*frame);
  ConnectToolPanes(*frame);
  ConnectPreviewPane(*frame);
  ConnectXPathPane(*frame);
  AttachRecentFileMenu(*frame);
  FillPoolLists();
  SetTopWindow(frame);
  // Shown last, when the panes are connected and their lists filled.
  frame->Show();
  return true;
}

// The menu is taken out of the history for whichever frame goes, so the history keeps no pointer
// to a dead menu. The member is cleared only if it still names this frame; a newer frame stays in
// place.
void QuorriAppApp::OnMainFrameGone(CMainFrame* frame) {
  if (fileHistory_ && frame != nullptr && frame->RecentFilesMenu() != nullptr)
    fileHistory_->RemoveMenu(frame->RecentFilesMenu());
  if (mainFrame_ != frame) return;
  mainFrame_ = nullptr;
  sign_->OnMainFrameGone();
}

// Runs for every outcome, as OnInit always reports success, so nothing here may count on a frame
// or on loaded display settings. Settings are written first, then the sources of messages stop,
// and the services they use go last.
int QuorriAppApp::ExitInstance() {
  debugger_->EndSession();
  SetShuttingDown();
  explorer_->FolderUpdateJob().Cancel();
  explorer_->StopFolderUpdateThread();
  // Settings that cannot be written are not reported: shut-down goes on.
  options_.SaveJSON();
  if (displaySettingsLoaded_) {
    colors_.SaveJSON();
    fileExtensions_.SaveJSON();
    options_.SaveFontsJSON(kEditorFontTitle, editorFont_);
  }
  SaveToolsAndCertificates();
  SetShuttingDown();
  explorer_->StopExplorerInfoThread();
  // The channel closes before the target is detached, so no new hand-over is taken in while the
  // rest shuts down.
  instanceChannel_.reset();
  loaderStop_ = true;
  messageTarget_->Detach();
  mainFrame_ = nullptr;
  StopSchemaLoaders();
  StopValidationServices();
  xslEngine_.reset();
  return exitCode_;
}

// False means that no instance took the path, and the caller then starts as usual.
bool QuorriAppApp::HandOverToRunningInstance(const std::u16string& path) {
  if (path.empty()) return false;
  const std::string channel = platform::InstanceChannelPath(kInstanceChannelName);
  return !channel.empty() &&
         platform::InstanceChannel::Send(channel, kHandOverTag, EncodeHandOverPath(path));
}

void QuorriAppApp::StartInstanceChannel() {
  const std::string channel = platform::InstanceChannelPath(kInstanceChannelName);
  if (channel.empty()) return;
  // Hand-overs come to the application, which passes them to whichever main
  // frame is open when they arrive.
  std::shared_ptr<LMessageTarget> target = messageTarget_;
  // The callback holds the shared target and not the application, so it stays valid even if a
  // hand-over arrives during shut-down.
  instanceChannel_ = platform::InstanceChannel::Listen(
      channel, [target](std::uint32_t tag, std::vector<unsigned char> data) {
        auto record = std::make_unique<LHandOverRecord>();
        record->Tag = tag;
        record->Data = std::move(data);
        target->Post(kMsgCopyData, std::move(record));
      });
}

// All sizes derive from the system font's pixel height, or 13 if that is not positive. A height of
// 15 gives 13 for the small font, 17 for the medium and user interface fonts and 15 for the bold
// dialog font.
void QuorriAppApp::MakeSharedFonts() {
  const wxFont system = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  int h = system.GetPixelSize().y;
  if (h <= 0) h = 13;
  auto make = [&](int height, wxFontWeight weight) {
    wxFont font = system;
    // Width 0 lets the toolkit choose the width that suits the height; 6 pixels is the smallest
    // height allowed.
    font.SetPixelSize(wxSize(0, std::max(height, 6)));
    font.SetWeight(weight);
    return font;
  };
  fonts_.SmallDialog = make(h - 2, wxFONTWEIGHT_NORMAL);
  fonts_.MediumDialog = make(h + 2, wxFONTWEIGHT_MEDIUM);
  fonts_.BoldDialog = make(h, wxFONTWEIGHT_BOLD);
  fonts_.MediumUI = make(h + 2, wxFONTWEIGHT_MEDIUM);
  fonts_.BoldUI = make(h + 2, wxFONTWEIGHT_BOLD);
}

// Called from the constructor, before any frame or document exists. Handlers must look these up
// when they run, not when they are added.
void QuorriAppApp::AddCommands() {
  commands_.Add(kCmdAbout, [this] { OnAppAbout(); });
  AddDocumentCommands();
  AddValidationCommands();
  AddViewCommands();
  AddFindCommands();
  AddOpenCommands();
  AddLargeDataCommands();
  AddNewDocumentCommands();
  AddSchemaLoaderCommands();
  AddQuickAssocCommands();
  explorer_->Add();
  AddToolCommands();
  optionsCommands_->Add();
  quickBatch_->Add();
  convert_->Add();
  AddFormatCommands();
  AddStylesheetCommands();
  AddContextPaneCommands();
  AddPreviewCommands();
  AddXPathCommands();
  AddHelpCommands();
  debugger_->Add();
  commands_.Add(kCmdOpenFromSchemaLibrary, [this] { OpenFromSchemaLibrary(*this); });
}

void QuorriAppApp::OnAppAbout() {
  CAboutDlg dialog(mainFrame_);
  dialog.ShowModal();
}

// A tab ignores the width; otherwise a width of 4 gives four spaces.
std::u16string IndentStringOf(const LAppOptions& options) {
  if (options.TextViewUseTabForIndent) return u"\t";
  return std::u16string(options.TextViewTabWidth, u' ');
}

std::u16string QuorriAppApp::GetIndentString() const {
  return IndentStringOf(options_);
}

// The explorer is asked first, and the command table sees only what it declines. UpdateCommandUI
// asks in the same order, so an item's state comes from the side that would run it.
bool QuorriAppApp::ExecuteCommand(int id) {
  if (explorer_->CommandRoute(id)) return true;
  return commands_.Execute(id);
}

void QuorriAppApp::UpdateCommandUI(wxUpdateUIEvent& event) const {
  const int id = FromToolkitId(event.GetId());
  const std::optional<LCommandState> context = explorer_->ContextCommandState(id);
  const LCommandState state = context ? *context : commands_.QueryState(id);
  // Keep leaves the item just as it is; below, the check mark and visibility change only where the
  // state sets them.
  if (state.Keep) return;
  event.Enable(state.Enabled);
  if (state.Checked) event.Check(*state.Checked);
  if (state.Shown) event.Show(*state.Shown);
}

// Must run before GTK starts, which reads these variables as it initialises. It therefore loads
// options of its own instead of using the application's. A variable already set in the environment
// wins.
void PrepareToolkitLook() {
  LAppOptions options;
  options.LoadJSON();
  if (StartsInDarkUIMode(options) && !std::getenv("GTK_THEME"))
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
  // GTK's overlay scrollbars show only while the pointer moves over them; the
  // editor's scrollbars stay in view, as the toolkit draws them, unless the
  // user chose otherwise.
  if (!std::getenv("GTK_OVERLAY_SCROLLING")) ::setenv("GTK_OVERLAY_SCROLLING", "0", 1);
}
