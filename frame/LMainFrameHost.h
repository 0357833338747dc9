#pragma once
// What the main frame needs of the application object: the settings, look
// and fonts it is built with, the documents of its editor area, the queue of
// paths to open, the command map its menus and toolbars route to, and the
// workers that report to its windows. The application implements it.

#include <wx/font.h>

#include <string>
#include <vector>

class CMainFrame;
class LAppOptions;
class LColorScheme;
class LEditorWindowEvents;
class LFileExplorerHost;
class LFontSetting;
class LQuorriDocumentHost;
class wxMenu;
class wxUpdateUIEvent;

// The five process-wide fonts made at start-up from the system font's pixel
// height h.
struct LSharedFonts {
  wxFont SmallDialog;   // h - 2, normal (buttons)
  wxFont MediumDialog;  // h + 2, medium (edit and combo boxes)
  wxFont BoldDialog;    // h, bold
  wxFont MediumUI;      // h + 2, medium: the user-interface font
  wxFont BoldUI;        // h + 2, bold (labels)
};

class LMainFrameHost {
public:
  virtual ~LMainFrameHost() = default;

  virtual LAppOptions& Options() = 0;
  virtual LColorScheme& Colors() = 0;
  virtual LFontSetting& EditorFont() = 0;
  virtual const LSharedFonts& SharedFonts() const = 0;
  // The settings key under which the frame keeps its window layout.
  virtual std::u16string LayoutRegistryKey() const = 0;

  // The documents of the editor area and what their window tells the application.
  virtual LQuorriDocumentHost& DocumentHost() = 0;
  virtual LEditorWindowEvents* EditorEvents() = 0;
  // Closes every document, asking for each modified one; false when the user
  // cancelled or a save failed.
  virtual bool CloseAllDocuments() = 0;
  // The program is about to close: what comes before its documents close.
  virtual void BeforeClosingDocuments() {}

  // The paths to open at the next idle time (dropped files, hand-overs).
  virtual void QueuePathToOpen(const std::u16string& path) = 0;
  virtual void ReplaceOpenQueue(std::vector<std::u16string> paths) = 0;
  virtual void OpenQueuedPaths() = 0;

  // The command map: false when the command has no handler.
  virtual bool ExecuteCommand(int id) = 0;
  virtual void UpdateCommandUI(wxUpdateUIEvent& event) const = 0;
  // An edit command for the active document's view; false while no view took it.
  virtual bool ExecuteDocumentEditCommand(int id) = 0;
  virtual bool UpdateDocumentEditCommandUI(wxUpdateUIEvent& event) = 0;

  // What the File Explorer pane asks of the application; null leaves it empty.
  virtual LFileExplorerHost* FileExplorerHost() { return nullptr; }
  // A new document showing `text` under `name` (the Reports pane's "Open report").
  virtual void OpenTextDocument(const std::u16string& /*name*/, const std::u16string& /*text*/) {}

  // Fills a "Run with Tool..." submenu with the external tools as it opens.
  virtual void FillRunWithToolMenu(wxMenu& /*menu*/) {}

  // Stops the workers that report to windows of the frame; called once as
  // the frame closes.
  virtual void StopFrameWorkers() = 0;
  // The main window's tab control shows another tab: the panes follow.
  virtual void OnMainTabChanged() {}
  // Called by the frame when it goes.
  virtual void OnMainFrameGone(CMainFrame* frame) = 0;
};
