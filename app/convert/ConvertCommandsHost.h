#pragma once
// What the conversion commands need of the application: the main frame and
// the settings, the documents, the File Explorer's selection, the command map
// and the user's answers. The application implements it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMainFrame;
class LAppOptions;
class LColorScheme;
class LCommandMap;
class LDocumentLoader;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LQuorriFileExplorerParentWnd;
class LQuorriMirrowaxReportDlgInterface;
class LUserQuestions;
class LValidateResults;
class LXSLEngine;
class wxDialog;

class LConvertCommandsHost {
public:
  virtual ~LConvertCommandsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  virtual LAppOptions& Options() = 0;
  virtual LColorScheme& Colors() = 0;
  virtual LDocumentLoader* DocumentLoader() const = 0;
  // The XSLT engine of the process; null when there is none.
  virtual LXSLEngine* XSLEngine() const = 0;
  virtual LCommandMap& Commands() = 0;

  // The editor window; null without a main frame.
  virtual LQuorriEditorParentWnd* EditorWindow() const = 0;
  virtual LQuorriDocument* OpenDocument(std::u16string_view path,
                                        std::shared_ptr<const LValidateResults> results,
                                        int resultIndex, int formatHint) = 0;
  // A new document named `name` showing `text`, active in front; null
  // without an editor window.
  virtual LQuorriDocument* NewDocumentWithText(std::u16string_view name, const std::u16string& text,
                                               int format, int viewKind) = 0;
  // The indentation unit of the options.
  virtual std::u16string GetIndentString() const = 0;
  // The check of the active document by F10 (false) or F11 (true).
  virtual void ValidateJSONCommand(bool validate) = 0;
  virtual void UpdateResultsPane(bool goToFirst) = 0;

  // The File Explorer: its window (null without a main frame), whether it
  // has the focus, whether anything is selected in it, and the selected
  // paths in row order.
  virtual LQuorriFileExplorerParentWnd* FileExplorer() const = 0;
  virtual bool ExplorerHasFocus() const = 0;
  virtual bool ExplorerHasSelection() const = 0;
  virtual std::vector<std::u16string> ExplorerSelectedPaths(bool filesOnly) const = 0;
  // The report dialog's host ("View file").
  virtual LQuorriMirrowaxReportDlgInterface* ReportDialogHost() = 0;

  // The questions, the file dialogs and the error box of a file.
  virtual LUserQuestions& Questions() = 0;
  virtual void ShowFileError(const std::u16string& message) = 0;
  // Runs a dialog of a command modally; false when it was cancelled.
  virtual bool RunCommandDialog(wxDialog& dialog) = 0;
};
