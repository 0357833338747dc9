#pragma once
// The application object of the windowed program: it owns the services that
// live for the whole run, runs the start-up and the shut-down, and holds the
// command map that the main frame routes menu, toolbar and accelerator
// commands to.

#include <wx/app.h>
#include <wx/font.h>
#include <wx/iconbndl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplaySettings.h"
#include "app/LAppDocumentHost.h"
#include "app/QuorriCommandLineInfo.h"
#include "app/convert/ConvertCommandsHost.h"
#include "app/explorer/ExplorerCommandsHost.h"
#include "app/options/OptionsCommandsHost.h"
#include "app/quickbatch/QuickBatchCommandsHost.h"
#include "app/schematools/SchemaToolsHost.h"
#include "app/sign/SignCommandsHost.h"
#include "commands/LCommandMap.h"
#include "dsig/LCertificateID.h"
#include "editor/document/DocumentContextPanes.h"
#include "foundation/AppInterface.h"
#include "foundation/ExternalTools.h"
#include "foundation/LAppOptions.h"
#include "foundation/LValidatorBase.h"
#include "frame/LMainFrameHost.h"
#include "frame/messages/LWorkerJob.h"
#include "frame/panes/LQuorriMirrowaxReportDlgInterface.h"
#include "frame/panes/LQuorriQuickAssocPane.h"
#include "jsonschema/model/RDFClassCatalog.h"

class QuorriQuickBatchDlg;
class LAppSchemaDebugger;
class LAppSchemaTesting;
class LDSIGSignDlg;
class LDSIGSignTask;
class CMainFrame;
class LAppToolPaneEvents;
class LAppValidationServices;
class LConvertCommands;
class LBatchSettings;
class LQuickBatchCommands;
class LValidationBatchUnit;
class wxChoice;
class LSignCommands;
class LEditorWindowEvents;
class LExplorerCommands;
class LOptionsCommands;
class LJSONSchemaNode;
class LJSONSchemaPoolsContainer;
class LReportCtrlValidatorWndParentInterface;
class LMessageTarget;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LQuorriFileExplorerParentWnd;
class LQuorriFindReplacePane;
class LQuorriView;
class LQuorriReportsParentWnd;
class LQuorriPreviewPane;
class LQuorriXPathPane;
class LQuorriXPathPaneEvents;
class LQuorriResultsPane;
class LValidateResults;
class LXSLEngine;
class wxFileHistory;
class wxMenu;
class WSFileStorageThreadSafeAccess;
struct LExplorerSelectionSummary;
struct LValidationFixOperation;
namespace platform {
class InstanceChannel;
}

// How start-up ended.
enum class LStartupOutcome {
  Running,        // the main frame is open
  ValidationRun,  // the switch "v": files were validated, no main window
  HandedOver,     // the path went to the running instance
  Failed,         // the main frame could not be created
};

class QuorriAppApp : public wxApp,
                     public LMainFrameHost,
                     public LQuorriQuickAssocPaneEvents,
                     public LAppInterface,
                     public LExplorerCommandsHost,
                     public LConvertCommandsHost,
                     public LSignCommandsHost,
                     public LQuorriMirrowaxReportDlgInterface,
                     public LQuickBatchCommandsHost,
                     public LSchemaToolsHost,
                     public LOptionsCommandsHost {
public:
  QuorriAppApp();
  ~QuorriAppApp() override;

  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

  LStartupOutcome StartupOutcome() const { return outcome_; }

  // Services for the frame, panes and views.
  LAppOptions& Options() override { return options_; }
  LColorScheme& Colors() override { return colors_; }
  LFileExtensionTable& FileExtensions() override { return fileExtensions_; }
  LFontSetting& EditorFont() override { return editorFont_; }
  const LSharedFonts& SharedFonts() const override { return fonts_; }
  const std::u16string& ProgramFolder() const override { return programFolder_; }
  const std::u16string& SettingsFolder() const override { return settingsFolder_; }
  CMainFrame* MainFrame() const override { return mainFrame_; }
  LCommandMap& Commands() override { return commands_; }

  // The paths to open at the next idle time (dropped files, hand-overs).
  const std::vector<std::u16string>& OpenQueue() const { return openQueue_; }
  void QueuePathToOpen(const std::u16string& path) override { openQueue_.push_back(path); }
  void ReplaceOpenQueue(std::vector<std::u16string> paths) override {
    openQueue_ = std::move(paths);
  }
  std::vector<std::u16string> TakeOpenQueue() { return std::move(openQueue_); }

  // Documents of the editor window ------------------------------------------
  LAppDocumentHost& DocumentHost() override { return *documentHost_; }
  LEditorWindowEvents* EditorEvents() override { return editorEvents_.get(); }
  // The main frame's editor window; null without a main frame.
  LQuorriEditorParentWnd* EditorWindow() const override;
  // The active document while the "Editor" tab shows; null otherwise.
  LQuorriDocument* ActiveEditorDocument() const override;
  // The document of the path: the open one, activated, or a newly loaded
  // one; null when it cannot be loaded. `results` (frozen, shared with the
  // new document) are the findings to show instead of a check; `resultIndex`
  // the one to go to (or -1).
  LQuorriDocument* OpenDocument(std::u16string_view path,
                                std::shared_ptr<const LValidateResults> results, int resultIndex,
                                int formatHint) override;
  // Closes one document, asking first about unsaved changes unless forced;
  // false when it stays open.
  bool CloseDocument(LQuorriDocument* document, bool force);
  // The panes after a document closed: a closed document's results go.
  void AfterDocumentClosed();
  // Closes every document, asking for each modified one; false when the user
  // cancelled or a save failed (the rest stay open).
  bool CloseAllDocuments() override;
  void BeforeClosingDocuments() override;
  // Opens the queued paths in the order they came.
  void OpenQueuedPaths() override;
  // The normalised, lower-cased paths of documents whose files changed on
  // disk, waiting for the reload question.
  std::vector<std::u16string>& ChangedOnDiskQueue() override { return changedOnDisk_; }
  // The state of an edit command for the active document's view; false when
  // the view does not decide it.
  bool UpdateDocumentEditCommandUI(wxUpdateUIEvent& event) override;

  // One tab, or as many blanks as the tab width says.
  std::u16string GetIndentString() const override;

  // Documents without a file (NewDocumentCommands.cpp) ----------------------
  // A new document named `name` showing `text`, its schema association
  // worked out, the "Editor" tab in front and the document active with the
  // focus; null without an editor window.
  LQuorriDocument* NewDocumentWithText(std::u16string_view name, const std::u16string& text,
                                       int format, int viewKind) override;
  // The sample instance of the schema document as a new document named
  // "<schema>-generated.json"; null when its text gives no schema.
  LQuorriDocument* GenerateSampleDocument(LQuorriDocument& schemaDocument);
  // "Create XML from Schema": the dialog, then "untitled.xml" with the chosen
  // root element pointing to the schema.
  void OnCreateXMLFromSchema();
  // A generated schema (the generator's wrapper, owned by the caller) as the
  // new, modified JSON Schema document "json-schema-generated.json".
  void OpenGeneratedSchemaDocument(LJSONSchemaNode& root);

  // Services for engines, panes and dialogs (AppServices.cpp) ---------------
  // The File Explorer's selection: nothing is selected while the explorer
  // shows no list.
  std::u16string GetExplorerSelectionFileName(int index) override;
  std::u16string GetExplorerSelectionFolder(int index) override;
  std::u16string GetExplorerSelectionPath(int index) override;
  bool GetExplorerSelectionPaths(std::vector<std::u16string>& paths) override;
  std::u16string NewDocumentReturningName(const std::u16string& text,
                                          const std::u16string& name) override;
  // The report dialog's host: "View file" opens a result set's file here.
  std::u16string GetReportOpenButtonText(LReportCtrlValidatorWnd& window) override;
  LQuorriDocument* OpenReportSelection(LReportCtrlValidatorWnd& window) override;
  void CanOpenReportSelection(LReportCtrlValidatorWnd& window, bool& canOpen) override;

  // "Example files" at start-up (SampleFiles.cpp): while the setting asks
  // for it and the samples folder exists, the chosen samples open.
  void OfferSampleFiles();
  void OfferSampleFilesFrom(const std::u16string& samplesFolder);

  // The Elements and Schema Info panes (ContextPaneCommands.cpp) -------------
  // What documents and views show there; null without a main frame.
  LDocumentContextPanes* ContextPanes();
  // The panes from the document context (the active document of the editor
  // tab): Schema Info's caption, cleared text and definition (the document
  // fills it), and Elements from the document's rows for its location.
  void UpdateSchemaInfoPane();
  void UpdateElementsPane();
  // The main window's tab changed: the panes follow the new context.
  void OnMainTabChanged() override;
  // The debugger's handlers stop Elements updates while they move between documents.
  void SetElementsUpdates(bool on) override { elementsUpdates_ = on; }
  // The "Display JSON pointer in status line" switch (off at start, never saved).
  bool IsJSONPointerInStatusLine() const override { return jsonPointerInStatusLine_; }

  // The Preview pane (PreviewCommands.cpp) -----------------------------------
  // Null without a main frame.
  LQuorriPreviewPane* PreviewPane() const;
  // The document's preview (mode kept), else the pane hidden.
  void ShowPreviewOf(LQuorriDocument* document);
  // "Refresh": the active document's preview made again and shown.
  void RefreshPreview();

  // The XPath Evaluator (XPathPaneCommands.cpp) --------------------------------
  // Null without a main frame.
  LQuorriXPathPane* XPathPane() const;
  // Evaluates the pane's expression on the active document: a JSON Pointer
  // for JSON documents, XPath for XML ones; the entries go to the pane.
  void EvaluateExpression(bool fromSelection, bool onTyping);
  // Moves the editor to the entry's node (or the evaluated pointer).
  void OnXPathResultSelected(int index);
  // The pane's caption for the active document.
  void UpdateJSONPointerPane();
  // Opens the schema at a definition: a relative path from `from`'s folder,
  // an empty one `from` itself; activated without focus, then the pointer.
  void OpenSchemaDefinition(std::u16string_view schemaPath, std::u16string_view schemaPointer,
                            LQuorriDocument* from);
  // The JSON-LD class vocabulary loaded at start-up; null when none loaded.
  const LRDFClassCatalogEntry* JSONLDClassCatalog() const { return jsonLDClasses_; }

  // The Quick Associations pane (QuickAssocCommands.cpp) ---------------------
  // The main frame's pane; null without a main frame.
  LQuorriQuickAssocPane* QuickAssocPane() const;
  // Shows the active document's associations in the pane, without a change event.
  void UpdateQuickAssocPane();
  // Applies the pane's fields to the active document and resolves its schema again.
  void OnQuickAssocChanged() override;
  // The file dialog of a root schema for the active document (the pane's "...").
  void OnSelectJSONSchema();
  // Opens the file an association names (a relative path from the active
  // document's folder), or activates it when open; null when it cannot.
  LQuorriDocument* OpenAssociatedFile(std::u16string_view path);
  // After an edit of `document`: the pool entries that name its file take the
  // schema of its text, and, for a schema document, the documents with a
  // schema resolve theirs again.
  void RefreshPoolsFromEditedSchema(LQuorriDocument& document);

  // JSON Schema testing and debugging (app/schematools/): the debugger and
  // the Testing pane's test collections.
  LAppSchemaDebugger& Debugger() const { return *debugger_; }
  LAppSchemaTesting& Testing() const { return *testing_; }

  // Creates, shows and keeps the main frame, which restores the saved layout;
  // false when it could not be created.
  bool OpenMainFrame();
  // Called by the frame when it goes.
  void OnMainFrameGone(CMainFrame* frame) override;

  // Runs the command through the command map; false when it has no handler.
  bool ExecuteCommand(int id) override;
  // Sets the state of a menu item or tool from the command map.
  void UpdateCommandUI(wxUpdateUIEvent& event) const override;
  // An edit command for the active document's view; false while no view
  // took it (the frame then tries the focused pane editor or edit box).
  bool ExecuteDocumentEditCommand(int id) override;

  // The File Explorer and the Reports pane (app/explorer/): its records,
  // workers and commands; the names below hand over to it.
  LExplorerCommands& Explorer() const { return *explorer_; }
  LFileExplorerHost* FileExplorerHost() override;
  void OpenTextDocument(const std::u16string& name, const std::u16string& text) override;
  LQuorriFileExplorerParentWnd* FileExplorer() const override;
  LQuorriReportsParentWnd* ReportsWindow() const;
  bool ExplorerHasFocus() const override;
  bool ReportsHaveFocus() const;
  WSFileStorageThreadSafeAccess& ExplorerRecords() override;
  bool OpenFileRecord(const std::u16string& path);
  // Reports a failed file operation or conversion in an error box.
  void ShowFileError(const std::u16string& message) override;
  void StopFolderWatch();
  void StartFolderWatch(const LQuorriDocument* document, std::vector<std::u16string> folders);
  // The recent-file list takes the path; the folder watch follows a save
  // of the active document.
  void OnDocumentFileWritten(const LQuorriDocument& document);
  void StoreExplorerResults(std::shared_ptr<const LValidateResults> results,
                            const std::u16string& path);
  void AddToReportsPane(std::shared_ptr<const LValidateResults> results);
  void ShowExplorerSelectionResults(LQuorriResultsPane& pane);
  LExplorerSelectionSummary ExplorerSelection() const;
  std::vector<std::u16string> ExplorerSelectedPaths(bool filesOnly) const override;
  bool ExplorerHasSelection() const override;
  // The start-up validation run of the switch "v": one report dialog, no frame.
  int RunStartupValidation(const std::vector<std::u16string>& files);
  void SetShuttingDown() { shuttingDown_.exchange(1); }
  bool IsShuttingDown() const override { return shuttingDown_.load() != 0; }

  // Cancels and stops the explorer's workers, which report to windows of the frame.
  void StopFrameWorkers() override;

  // The registry key under which the frame keeps its window layout.
  std::u16string LayoutRegistryKey() const override;
  // The company key of the program's lists and window layout.
  static std::u16string GetCompanyRegistryKey();

  // The About box.
  void OnAppAbout();
  // 1085: the help pages beside the program; 33025: the feedback dialog,
  // which the first close of the program offers once (firstCloseMode).
  void OnHelpContents();
  void OnFeedback(bool firstCloseMode);
  // The Results pane's export of a signature verification (33143); other
  // commands are ignored.
  void OnReportCommand(int command) override;

  // External tools and certificates (ExternalToolCommands.cpp) ----------------
  CToolsCollection& GetToolsCollection() override { return tools_; }
  LCertificatesCollection& Certificates() override { return certificates_; }
  // Reads the tools and the certificate list from the registry store; a
  // missing key leaves its list empty.
  void LoadToolsAndCertificates();
  // Writes both lists, when start-up had read them.
  void SaveToolsAndCertificates();
  // Replaces the items of a "Run with Tool..." submenu by the tools shown in
  // the menu.
  void FillRunWithToolMenu(wxMenu& menu) override;
  // Runs the tool on a copy of the File Explorer's selection. Programs get
  // argument vectors, never a shell; with "ShowOutput" the program is waited
  // for with the windows painted and a running dialog whose "Cancel" ends it,
  // and the output dialog shows what it wrote.
  void RunExternalTool(const CTool& tool) override;
  bool IsToolRunning() const { return toolRunning_; }
  // Signatures (app/sign/): the names below hand over to its command object.
  // The signing dialog, made at its first use with the main frame as
  // parent and kept, so its values carry over; null without a main frame.
  LDSIGSignDlg* SignDialog();
  // The closed signing dialog's values as the task's settings; false, with
  // the reason shown, when the dialog holds an id the task cannot use.
  bool FillSignTaskFromDialog(const LDSIGSignDlg& dialog, LDSIGSignTask& task);
  // The XSLT engine of the process; null when "XSLEngine" is not 1.
  LXSLEngine* XSLEngine() const override { return xslEngine_.get(); }

  // Java and the XSLT engine (XSLEngineSetup.cpp) -----------------------------
  // A new engine for the current settings: none unless "XSLEngine" is 1; an
  // engine without a Java machine fails every transformation with its reason.
  std::unique_ptr<LXSLEngine> CreateXSLEngine() const;
  // Start-up: the Java runtime ("JavaRuntimePath" first, then the system's),
  // the machine with Saxon and our archive on its class path, the engine.
  void StartJavaAndXSLEngine();
  // Loads the runtime library at `path` (the Options sheet's choice); the
  // loader's lines go to `log`.
  bool LoadJavaRuntimeFrom(const std::u16string& path, std::u16string& log) override;
  bool JavaRuntimeAvailable() const { return javaRuntimeAvailable_; }
  // A new engine for the settings in place of the old one (Options OK).
  void ReplaceXSLEngine() override;
  // Puts `engine` in place of the engine the settings made.
  void ReplaceXSLEngine(std::unique_ptr<LXSLEngine> engine);
  // "Apply stylesheet to JSON..." (StylesheetCommands.cpp) on the active document.
  void OnApplyStylesheetToJSON();

  // Batch runs through the console program (app/quickbatch/) ---------------
  // The names below hand over to its command object.
  // "Configure and run batch task...": the quick batch dialog over the
  // explorer's selection, then the batch it describes.
  void OnConfigureAndRunBatch();
  // Writes the closed dialog's batch (to its own settings file or a private
  // temporary one) and runs it through the console program.
  void RunQuickBatch(QuorriQuickBatchDlg& dialog);
  // Starts the console program on the settings file (searched for when
  // `programPath` is empty); with `wait` returns when it ended, keeping the
  // windows painted. `whenEnded` runs after the program ended (on a worker
  // thread when not waited for); the paths of `removeWhenEnded` are removed
  // when an unwaited run has ended, also after this program has quit. False,
  // with a message, when it could not be started.
  bool RunConsoleBatch(const std::u16string& settingsPath, bool wait, std::u16string programPath,
                       std::function<void()> whenEnded = {},
                       const std::vector<std::string>& removeWhenEnded = {});
  bool FindConsoleProgram(std::u16string& programPath, std::u16string& whereFound);
  bool WriteBatchSettingsFile(const std::u16string& path, const LBatchSettings& settings);
  void SelectParserKind(wxChoice& list, int kind);
  int ApplySelectedParserKind(wxChoice& list, LValidationBatchUnit& unit);
  int GetSelectedParserKind(wxChoice& list);
  void FillParserKindList(wxChoice& list);
  // The registry key of the quick batch dialog's kept state.
  std::u16string QuickBatchStateKey() const;

  // The File Explorer's tool buttons from the tools list.
  void RebuildExplorerToolButtons() override;
  // What resolving and loading the runtime and making the machine wrote.
  const std::u16string& EngineCreationLog() const { return engineCreationLog_; }

  // Validators, catalogs and schema pools.
  LAppValidationServices& Validation() { return *validation_; }
  // The application's document loader (open documents first); null before
  // start-up.
  LDocumentLoader* DocumentLoader() const override { return documentLoader_.get(); }
  // The schema stores' loaders (SchemaLoaders.cpp) ----------------------------
  // The pools file: the setting, else the per-user settings folder's file.
  std::u16string SchemaPoolsPath() const;
  // Reads the pools file on a worker, which reports with message 32777 (a
  // load that still runs is cancelled first); false without a main frame or
  // when the worker could not start.
  bool LoadSchemaPoolsAsync();
  // Takes the loaded pools over and associates the pool-based documents again.
  void OnSchemaPoolsLoaded(const LJSONSchemaPoolsContainer& pools);
  // Downloads the schema catalog ("SchemastoreOrgUrl"; empty: nothing) on a worker.
  void StartSchemaCatalogDownload();
  // Cancels the pools and catalog workers and waits for them.
  void StopSchemaLoaders();
  // Reads the custom formats again and validates the JSON documents anew.
  void ReloadCustomFormats();
  // Validates an XML file on disk with the document validator; the frozen
  // results, which the Reports pane shares (null when the validator gave none).
  std::shared_ptr<const LValidateResults> ValidateXMLFile(const LValidateRequest& request) override;
  // The check of the active document by F10 (well-formed) or F11 (validate).
  void ValidateJSONCommand(bool validate) override;
  // "Validate file(s) with schema": the schema dialog over the recent list,
  // then the active XML document validated against the chosen schema.
  void OnValidateWithSchema();
  // Opening (OpenCommands.cpp) -----------------------------------------------
  // The recent-file list: loaded from the settings store on first use.
  wxFileHistory& FileHistory();
  std::vector<std::u16string> RecentFiles();
  // Puts a file's path first in the list (URLs never) and stores the list.
  void AddRecentFile(std::u16string_view path);
  // Opens an entry; one that gives no document leaves the list.
  void OpenRecentFile(std::size_t index);
  // Large JSON files of the File Explorer (LargeDataCommands.cpp) ------------
  // 33135: one schema from the selected files, opened as a new JSON Schema
  // document named after the first.
  void GenerateSchemaFromLargeInput();
  // 33134: the chosen schema against each selected file in a streaming
  // validation (draft-07 rules), then the report of all of them.
  void RunStreamingValidationOfSelection();
  // Searching (FindCommands.cpp) ---------------------------------------------
  // The main frame's Find and Replace pane; null without a main frame.
  LQuorriFindReplacePane* FindReplacePane() const;
  // Ctrl+F (and Ctrl+F3 from the selection's end): the pane shown, the
  // view's selected text searched for; without a selection Ctrl+F gives the
  // search box the focus.
  void ShowFindWithSelection(bool fromSelectionEnd);
  // Runs the pane's request in the active view: one search, one replace, or
  // every replacement as one undo step, offering to go on from the start
  // when the end is reached.
  void FindOrReplace(bool fromSelectionEnd, bool replace, bool all);
  // "Go to line...": the dialog, then the active view at the line and position.
  void GoToLineOfActiveView();
  // Shows the active document's results in the Results pane; with
  // `goToFirst` the caret moves to the first finding.
  void UpdateResultsPane(bool goToFirst) override;
  // The document's findings in the Results pane. With the debugger's filter
  // (a debugging run of the document) and a step limit, only the findings of
  // the steps up to it, and no fixes; an empty pane when there are none.
  void ShowFilteredValidationResults(LQuorriDocument& document, bool debuggerFilter,
                                     std::uint64_t stepLimit);
  // The document the checking commands and the Results pane work on.
  LQuorriDocument* ActiveValidationDocument() const;
  // Applies a fix of the Results pane to the active document (the one whose
  // serial is `documentSerial`) as one undo step and validates it again; a
  // fix of another content version, a text that is no JSON and a failed
  // operation are reported instead.
  void ApplyValidationFix(const LValidationFixOperation& fix, std::int64_t runNumber,
                          std::uint64_t documentSerial);

private:
  bool InitInstance();
  int ExitInstance();
  void MakeSharedFonts();
  void AddCommands();
  void AddDocumentCommands();
  void AddContextPaneCommands();
  void ConnectContextPanes(CMainFrame& frame);
  // The JSONPatch and Web Service Query panes' events (ToolPaneEvents.cpp).
  void ConnectToolPanes(CMainFrame& frame);
  void AddPreviewCommands();
  void AddXPathCommands();
  void ConnectXPathPane(CMainFrame& frame);
  void ConnectPreviewPane(CMainFrame& frame);
  void LoadRDFClassCatalog();
  bool HandOverToRunningInstance(const std::u16string& path);
  void StartInstanceChannel();
  void StartValidationServices();
  void StopValidationServices();
  void AddValidationCommands();
  void AddViewCommands();
  void AddFindCommands();
  void AddOpenCommands();
  void AddLargeDataCommands();
  void StoreRecentFiles();
  void AttachRecentFileMenu(CMainFrame& frame);
  // Folding (33026-33030, 33027) for the text view and, through
  // `treeView`, the grid and schema views.
  void AddFoldingCommands(const std::function<LQuorriView*()>& treeView);
  // "Copy JSON Pointer" and "Copy JSONPath" of the active view's selection.
  void AddSelectionPathCommands();
  void CopySelectionPath(bool jsonPath);
  // Switches the active document to the grid or the JSON Schema view; a text
  // the view refuses gets `refusal` and a check that lists its errors.
  void SwitchToTreeView(int viewKind, std::u16string_view refusal);
  void AddNewDocumentCommands();
  void AddSchemaLoaderCommands();
  void AddQuickAssocCommands();
  void AddToolCommands();
  void AddFormatCommands();
  void AddStylesheetCommands();
  // Pretty-print (true) or minify one File Explorer file into a new file, or
  // the active document in place.
  void ReformatExplorerFile(bool prettyPrint);
  void ReformatActiveDocument(bool prettyPrint);
  // Trims the names and values of the grid's selected boxes, as one undo step.
  void MinifyGridSelection(LQuorriDocument& document);
  void AddHelpCommands();
  // Runs one program of a tool with "ShowOutput" and waits for it (see
  // RunExternalTool); false when it could not be started or was stopped.
  bool RunToolProgramAndWait(const std::vector<std::u16string>& arguments, std::string& output,
                             bool& stopped);
  // LExplorerCommandsHost
  LQuorriMirrowaxReportDlgInterface* ReportDialogHost() override { return this; }
  LXMLCatalog* XMLCatalog() override;
  LQuorriDB* HistoryDatabase() override;
  bool AskFolder(std::u16string& folder) override;
  bool RunCommandDialog(wxDialog& dialog) override;
  // LConvertCommandsHost
  LUserQuestions& Questions() override;
  // LQuickBatchCommandsHost
  bool RunQuickBatchDialog(QuorriQuickBatchDlg& dialog) override;
  // LSignCommandsHost
  bool RunCertificateSelection(LCertificateSelectDlg& dialog) override;
  // LSchemaToolsHost
  LJSONSchemaPoolsContainer& SchemaPools() override;
  // LOptionsCommandsHost
  bool RunOptionsSheet(LQuorriAppSettings& sheet) override;
  // Refills the pane's pool list from the application's pools.
  void FillPoolLists();
  // The stylesheet's (true) or root schema's file dialog; false when cancelled.
  bool ChooseQuickAssocPath(bool stylesheet);
  void OpenRootSchemaOfPane();
  void RemoveSchemaPoolOfActiveDocument();
  // The frame's answers to the loaders' messages (32770, 32777).
  void AddSchemaLoaderMessages(CMainFrame& frame);
  // A "New..." template document with the caret inside its braces.
  LQuorriDocument* NewTemplateDocument(std::u16string_view name, const std::u16string& text,
                                       bool jsonSchema);

  std::u16string programFolder_;
  std::u16string programsFolder_;
  std::u16string settingsFolder_;
  bool validationRun_ = false;
  LAppOptions options_;
  LFontSetting editorFont_;
  LColorScheme colors_;
  LFileExtensionTable fileExtensions_;
  bool displaySettingsLoaded_ = false;
  CToolsCollection tools_;
  LCertificatesCollection certificates_;
  bool toolListsLoaded_ = false;
  bool toolRunning_ = false;
  std::unique_ptr<LXSLEngine> xslEngine_;
  std::u16string engineCreationLog_;
  bool javaRuntimeAvailable_ = false;
  std::vector<std::u16string> openQueue_;
  std::vector<std::u16string> changedOnDisk_;
  LWorkerJob poolsJob_;
  LWorkerJob catalogJob_;
  LSharedFonts fonts_;
  LCommandMap commands_;
  QuorriCommandLineInfo commandLine_;
  std::shared_ptr<LMessageTarget> messageTarget_;
  std::unique_ptr<platform::InstanceChannel> instanceChannel_;
  std::unique_ptr<LAppValidationServices> validation_;
  // Open documents first, then files: what the services load on this thread.
  // Open documents first, else files; what documents and their workers read with.
  std::unique_ptr<LDocumentLoader> documentLoader_;
  // Set at shut-down: releases workers that wait for the loader's answer.
  std::atomic<bool> loaderStop_{false};
  std::unique_ptr<LReportCtrlValidatorWndParentInterface> resultsReceiver_;
  CMainFrame* mainFrame_ = nullptr;
  std::unique_ptr<LDocumentContextPanes> contextPanes_;
  std::unique_ptr<LAppToolPaneEvents> toolPaneEvents_;
  std::unique_ptr<LQuorriXPathPaneEvents> xpathEvents_;
  // The pointer of the last JSON Pointer evaluation (its rows select it again).
  std::u16string evaluatedPointer_;
  bool elementsUpdates_ = true;
  bool jsonPointerInStatusLine_ = false;
  std::unique_ptr<LRDFClassCatalog> rdfClasses_;
  const LRDFClassCatalogEntry* jsonLDClasses_ = nullptr;
  std::unique_ptr<LAppDocumentHost> documentHost_;
  std::unique_ptr<wxFileHistory> fileHistory_;
  std::unique_ptr<LEditorWindowEvents> editorEvents_;
  LStartupOutcome outcome_ = LStartupOutcome::Failed;
  int exitCode_ = 0;
  std::atomic<std::int32_t> shuttingDown_{0};
  std::unique_ptr<LExplorerCommands> explorer_;
  // The conversion commands and their options (app/convert/).
  std::unique_ptr<LConvertCommands> convert_;
  // Batches through the console program (app/quickbatch/).
  std::unique_ptr<LQuickBatchCommands> quickBatch_;
  // The signing dialog and the export of verification reports (app/sign/).
  std::unique_ptr<LSignCommands> sign_;
  // "Options...", the customisation and the editor's switches (app/options/).
  std::unique_ptr<LOptionsCommands> optionsCommands_;
  // The Testing pane's collections and the debugger (app/schematools/).
  std::unique_ptr<LAppSchemaTesting> testing_;
  // Last: a session that still runs ends before the other members go.
  std::unique_ptr<LAppSchemaDebugger> debugger_;
};

wxDECLARE_APP(QuorriAppApp);

// The indentation unit of the options: one tab, or as many blanks as the tab
// width says (none for 0).
std::u16string IndentStringOf(const LAppOptions& options);
// The name proposed for a pretty-printed or minified file: the input without
// its extension, then " pretty-print.json" or " no whitespace.json".
std::u16string ReformattedFileName(std::u16string_view input, bool prettyPrint);

// Our own Java archive (the XSLT bridge's error listener) in the resources
// beside the program.
std::u16string OwnJavaArchivePath(std::u16string_view programFolder);

// The local help pages in the resources beside the program.
std::u16string HelpFilePath(std::u16string_view programFolder);

// The program's icon in the resources beside the program, and the icons
// made of it for the windows (none when the picture is missing).
std::u16string ProgramIconPath(std::u16string_view programFolder);
wxIconBundle LoadProgramIcons(std::u16string_view programFolder);

// Chooses the toolkit theme for the look of the coming start from the stored
// options and keeps scrollbars in view; runs before the toolkit starts. What
// the user set in the environment is kept.
void PrepareToolkitLook();
