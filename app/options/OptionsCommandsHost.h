#pragma once
// What the Options sheet and the settings commands need of the application:
// the main frame and the active document, the settings records and lists the
// sheet edits, the command map, the user's answers and the services that OK
// renews. The application implements it.

#include <string>

class CMainFrame;
class CToolsCollection;
class LAppOptions;
class LCertificateSelectDlg;
class LCertificatesCollection;
class LColorScheme;
class LCommandMap;
class LFileExtensionTable;
class LQuorriAppSettings;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LUserQuestions;
struct LFontSetting;

class LOptionsCommandsHost {
public:
  virtual ~LOptionsCommandsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  virtual LCommandMap& Commands() = 0;
  // The settings the sheet edits.
  virtual LAppOptions& Options() = 0;
  virtual LColorScheme& Colors() = 0;
  virtual LFileExtensionTable& FileExtensions() = 0;
  virtual LFontSetting& EditorFont() = 0;
  virtual CToolsCollection& GetToolsCollection() = 0;
  virtual LCertificatesCollection& Certificates() = 0;

  // The editor window; null without a main frame.
  virtual LQuorriEditorParentWnd* EditorWindow() const = 0;
  // The active document while the "Editor" tab shows; null otherwise.
  virtual LQuorriDocument* ActiveEditorDocument() const = 0;

  // The questions and the file dialogs.
  virtual LUserQuestions& Questions() = 0;
  // Runs the Options sheet; true after OK.
  virtual bool RunOptionsSheet(LQuorriAppSettings& sheet) = 0;
  // Runs the certificate chooser; true after OK.
  virtual bool RunCertificateSelection(LCertificateSelectDlg& dialog) = 0;

  // What OK renews: the File Explorer's tool buttons, the XSLT engine, and
  // the Java runtime at `path` (the loader's lines go to `log`).
  virtual void RebuildExplorerToolButtons() = 0;
  virtual void ReplaceXSLEngine() = 0;
  virtual bool LoadJavaRuntimeFrom(const std::u16string& path, std::u16string& log) = 0;
};
