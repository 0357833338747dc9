#pragma once
// What the File Explorer's command object needs of the application: the main
// frame and the settings, the documents, the checks, the command map and the
// user's answers. The application implements it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMainFrame;
class CTool;
class LAppOptions;
class LCommandMap;
class LDocumentLoader;
class LQuorriDB;
class LQuorriDocument;
class LQuorriDocumentHost;
class LQuorriEditorParentWnd;
class LQuorriMirrowaxReportDlgInterface;
class LValidateResults;
class LXMLCatalog;
class wxDialog;
class wxMenu;
struct LValidateRequest;

class LExplorerCommandsHost {
public:
  virtual ~LExplorerCommandsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  virtual LAppOptions& Options() = 0;
  // The questions and the documents' services.
  virtual LQuorriDocumentHost& DocumentHost() = 0;
  virtual LDocumentLoader* DocumentLoader() const = 0;
  // The editor window; null without a main frame.
  virtual LQuorriEditorParentWnd* EditorWindow() const = 0;
  // The active document while the "Editor" tab shows; null otherwise.
  virtual LQuorriDocument* ActiveEditorDocument() const = 0;
  virtual bool IsShuttingDown() const = 0;
  virtual bool IsJSONPointerInStatusLine() const = 0;

  virtual LCommandMap& Commands() = 0;
  virtual bool ExecuteCommand(int id) = 0;
  // The documents whose files changed on disk, waiting for the reload question.
  virtual std::vector<std::u16string>& ChangedOnDiskQueue() = 0;
  virtual LQuorriDocument* OpenDocument(std::u16string_view path,
                                        std::shared_ptr<const LValidateResults> results,
                                        int resultIndex, int formatHint) = 0;
  virtual void UpdateResultsPane(bool goToFirst) = 0;
  // A command of the Results pane or the report dialog (the export of a
  // verification's diagnostics).
  virtual void OnReportCommand(int command) = 0;
  // The report dialog's host ("View file").
  virtual LQuorriMirrowaxReportDlgInterface* ReportDialogHost() = 0;

  // An XML file on disk validated with the document validator.
  virtual std::shared_ptr<const LValidateResults> ValidateXMLFile(
      const LValidateRequest& request) = 0;
  virtual LXMLCatalog* XMLCatalog() = 0;
  // The history database; null when it cannot be opened.
  virtual LQuorriDB* HistoryDatabase() = 0;

  // The folder picker; false when cancelled.
  virtual bool AskFolder(std::u16string& folder) = 0;
  // Runs a dialog of a command modally; false when it was cancelled.
  virtual bool RunCommandDialog(wxDialog& dialog) = 0;

  // The external tools of the explorer's context menu and tool buttons.
  virtual void FillRunWithToolMenu(wxMenu& menu) = 0;
  virtual void RunExternalTool(const CTool& tool) = 0;
};
