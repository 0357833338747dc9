#pragma once
// The one top-level window of the windowed program: menu bar, the toolbars
// "Main" and "JSON Schema Debugger", the status bar, the thirteen docking
// panes around the editor tab control, and the window that workers report to.

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "frame/messages/FrameMessages.h"

class LMainFrameHost;
class LQuorriFileExplorerParentWnd;
class LQuorriReportsParentWnd;
class LQuorriDockPane;
class LQuorriSchemaDebuggerPane;
class LQuorriSchemaTestingPane;
class LQuorriElementsPane;
class LQuorriFindReplacePane;
class LQuorriJSONPatchPane;
class LQuorriWebServiceTesterPane;
class LQuorriPreviewPane;
class LQuorriXPathPane;
class LQuorriQuickAssocPane;
class LQuorriSchemaInfoPane;
class LQuorriResultsPane;
class wxStatusBar;

class CMainFrame : public wxFrame {
public:
  // Handles one worker message; the answer goes back to a sending worker.
  using MessageHandler = std::function<std::unique_ptr<LWorkerRecord>(LWorkerMessageEvent&)>;

  CMainFrame();
  ~CMainFrame() override;

  // Creates the window with its bars and panes, restores the saved layout
  // (unless there is none) and keeps `host`. False when it could not be made.
  bool LoadFrame(LMainFrameHost* host);

  // The address workers post their messages to; it stays valid after the
  // frame is gone and then drops what is posted.
  std::shared_ptr<LMessageTarget> MessageTarget() const { return messageTarget_; }
  // Sets the handler of a message number; messages without one free their records.
  void SetMessageHandler(int message, MessageHandler handler);

  // The docking pane with the control id, or null.
  LQuorriDockPane* FindPane(int id) const;
  // The pane "Results", which shows the findings of the active document.
  LQuorriResultsPane* ResultsPane() const;
  LQuorriSchemaDebuggerPane* SchemaDebuggerPane() const;
  LQuorriSchemaTestingPane* SchemaTestingPane() const;
  // The pane "Quick Associations", which shows the active document's associations.
  LQuorriQuickAssocPane* QuickAssocPane() const;
  LQuorriElementsPane* ElementsPane() const;
  // The pane "Find and Replace", whose fields the search commands read.
  LQuorriFindReplacePane* FindReplacePane() const;
  LQuorriSchemaInfoPane* SchemaInfoPane() const;
  LQuorriJSONPatchPane* JSONPatchPane() const;
  LQuorriWebServiceTesterPane* WebServiceTesterPane() const;
  LQuorriPreviewPane* PreviewPane() const;
  LQuorriXPathPane* XPathPane() const;
  // Shows the pane, bringing its tab to the front in its group.
  void ShowPane(int id);
  // True while the pane's group is shown (the pane may be a page behind another).
  bool IsPaneShown(int id) const;
  // The caption of the pane's group again from the page it shows.
  void RefreshPaneCaption(int id);
  // The notebook of the group that holds the pane.
  wxAuiNotebook* PaneGroup(int id) const;

  wxAuiManager& DockManager() { return dockManager_; }
  wxAuiToolBar* MainToolbar() const { return mainToolbar_; }
  wxAuiToolBar* DebuggerToolbar() const { return debuggerToolbar_; }
  wxAuiNotebook* EditorTabCtrl() const { return editorTabCtrl_; }
  wxWindow* EditorWindow() const { return editorWindow_; }
  wxWindow* FileExplorerWindow() const { return fileExplorerWindow_; }
  wxWindow* ReportsWindow() const { return reportsWindow_; }
  // The File Explorer's window (null when the host gave no explorer) and the Reports window.
  LQuorriFileExplorerParentWnd* FileExplorer() const;
  LQuorriReportsParentWnd* Reports() const;
  // True while the editor tab control shows its first tab, "Editor".
  bool IsEditorTabActive() const;

  // Puts a text into a status-bar field; field 0 is the message line.
  void SetStatusText16(const std::u16string& text, int field = 0);
  // The message line's idle text.
  void ShowIdleStatusText();

  // Recreates the fonts of the menu and toolbars for the window's DPI.
  void UpdateScaledFonts();

  // Writes the layout of bars, panes and the window placement.
  void SaveLayout();

  // Raises the frame over other windows (restoring it when minimised).
  void BringToFront();

  // The "Run with Tool..." submenus of the menu bar, filled from the tools
  // each time a menu opens.
  const std::vector<wxMenu*>& RunWithToolMenus() const { return runWithToolMenus_; }
  void FillRunWithToolMenus();
  // The File menu's "Recent files" submenu, which the recent-file list fills.
  wxMenu* RecentFilesMenu() const { return recentFilesMenu_; }

  // Shows a view's context menu at a point of the screen. Its items take
  // their states as the menu bar's do, from where the focus is before the
  // menu opens (an open menu holds the focus itself); the chosen command then
  // runs with that focus back in place.
  void PopupContextMenu(wxMenu& menu, const wxPoint& screenPoint);

private:
  void CreateMenuBar();
  wxAuiToolBar* CreateToolbar(int id, const wxString& name, bool mainBar);
  void CreatePanes();
  void CreateStatusBarFields();
  void CreateEditorArea();
  void DockFirstStartLayout();
  bool RestoreLayout();
  void ApplyVisualManager();
  void UpdateIndicators();
  void UpdatePaneCaption(wxAuiNotebook* group);
  void UpdateEditorTabStrip();
  void OnEditorTabChanged(wxAuiNotebookEvent& event);
  void OnActivate(wxActivateEvent& event);

  void OnClose(wxCloseEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnWorkerMessage(LWorkerMessageEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnProfilerDropDown(wxAuiToolBarEvent& event);
  void OnGroupPageChanged(wxAuiNotebookEvent& event);
  void OnDpiChanged(wxDPIChangedEvent& event);
  // Gives the docked toolbars of each row places and widths that keep every
  // bar in the frame's width (a bar too wide hides its last tools in its
  // overflow menu); true when a pane changed and the layout needs an update.
  bool FitToolbarRows();
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  std::unique_ptr<LWorkerRecord> OnCopyData(LWorkerMessageEvent& event);
  bool RouteEditCommand(int id);
  bool UpdateEditCommand(wxUpdateUIEvent& event);
  bool HandleFrameCommand(int id);
  void StopWorkers();

  LMainFrameHost* host_ = nullptr;
  wxAuiManager dockManager_;
  wxAuiToolBar* mainToolbar_ = nullptr;
  wxAuiToolBar* debuggerToolbar_ = nullptr;
  wxFont menuBarFont_;
  wxFont toolbarFont_;
  wxStatusBar* statusBar_ = nullptr;
  std::vector<wxMenu*> runWithToolMenus_;  // owned by the menu bar
  wxMenu* recentFilesMenu_ = nullptr;      // owned by the menu bar
  std::map<int, LQuorriDockPane*> panes_;
  std::map<int, wxAuiNotebook*> paneGroups_;  // by pane id
  wxAuiNotebook* editorTabCtrl_ = nullptr;
  wxWindow* fileExplorerWindow_ = nullptr;
  wxWindow* reportsWindow_ = nullptr;
  wxWindow* editorWindow_ = nullptr;
  std::shared_ptr<LMessageTarget> messageTarget_;
  std::map<int, MessageHandler> messageHandlers_;
  wxTimer idleTicks_;
  bool workersStopped_ = false;
  bool editorTabStripHidden_ = true;
};
