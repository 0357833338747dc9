/*
 * Builds the main window around a dock manager and routes commands, worker messages and idle time
 * between the host, the panes and the editor area. LoadFrame comes first, since it sets the host
 * that supplies options, fonts and documents; it creates the windows, docks them in their
 * first-start places and then lays the stored layout over these. Commands are offered to the
 * frame, then to the focused editor or document, then to the host, and the state of menu items and
 * tools follows a similar path. Closing ends the documents first, then saves the layout and stops
 * the workers.
 */
#include "frame/CMainFrame.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "commands/FrameCommands.h"
#include "editor/document/LDocumentJobs.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LAppOptions.h"
#include "foundation/StringConvert.h"
#include "frame/FrameLayoutStore.h"
#include "frame/HandOver.h"
#include "frame/LMainFrameHost.h"
#include "frame/LQuorriDockPane.h"
#include "frame/LookRules.h"
#include "frame/PaneLayout.h"
#include "frame/ToolIcons.h"
#include "frame/UIRoutines.h"
#include "frame/VisualManagers.h"
#include "frame/panes/LFileExplorerHost.h"
#include "frame/panes/LQuorriElementsPane.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriFindReplacePane.h"
#include "frame/panes/LQuorriJSONPatchPane.h"
#include "frame/panes/LQuorriPreviewPane.h"
#include "frame/panes/LQuorriQuickAssocPane.h"
#include "frame/panes/LQuorriReportsParentWnd.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LQuorriSchemaDebuggerPane.h"
#include "frame/panes/LQuorriSchemaInfoPane.h"
#include "frame/panes/LQuorriSchemaTestingPane.h"
#include "frame/panes/LQuorriWebServiceTesterPane.h"
#include "frame/panes/LQuorriXPathPane.h"
#include "grid/window/LGridViewFactory.h"
#include "grid/window/LQuorriGridView.h"

namespace {

// Idle processing runs only after events: the ticks give it a chance, and
// come faster while a document job waits for the end of a quiet time.
constexpr int kIdleTickMs = 100;
constexpr int kWaitingJobTickMs = 20;

constexpr int kMenuBarId = 128;
constexpr int kStatusBarId = 59393;
constexpr int kEditorTabCtrlId = 131;
constexpr int kFileExplorerWindowId = 255;
constexpr int kReportsWindowId = 144;
constexpr int kEditorWindowId = 256;
constexpr int kToolImageSize = 24;

// A null text gives an empty string, so a table entry may leave a text out.
wxString ToWx(const char16_t* text) {
  return text ? wxString::FromUTF8(Utf16ToUtf8(text)) : wxString();
}

wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// `toolMenus` collects the "Run with Tool..." submenus (those holding the
// placeholder), which are filled with the external tools as they open.
wxMenu* BuildMenu(const LMenuSpec& spec, std::vector<wxMenu*>& toolMenus, wxMenu*& recentFiles) {
  // The menu belongs to the one that appends it: a submenu to its parent, a top menu to the menu
  // bar. The pointers left in toolMenus and recentFiles refer into that tree without owning it, so
  // they are good only as long as the menu bar lives.
  auto* menu = new wxMenu;
  for (const auto& item : spec.items) {
    // The submenu test comes before the id tests, so the id of an item with a submenu is not
    // looked at. The recursion hands on the same two collectors, which finds the special items at
    // any depth.
    if (item.submenu) {
      menu->AppendSubMenu(BuildMenu(*item.submenu, toolMenus, recentFiles), ToWx(item.text),
                          ToWx(item.prompt));
    } else if (item.id == 0) {
      menu->AppendSeparator();
    } else if (item.id == kCmdFirstRecentFile) {
      // The recent-file list fills this menu itself.
      recentFiles = menu;
    } else {
      menu->Append(ToToolkitId(item.id), ToWx(item.text), ToWx(item.prompt),
                   item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
      if (item.id == kCmdRunWithToolPlaceholder) toolMenus.push_back(menu);
    }
  }
  return menu;
}

// The image of a tool: the desktop theme's icon where the toolkit's art has
// one, else the program's own drawing for the look.
wxBitmapBundle ToolBitmap(const LToolSpec& tool, bool dark) {
  const wxSize size(kToolImageSize, kToolImageSize);
  // Null and empty both mean that the tool names no toolkit art. A named image that the current
  // theme lacks comes back not OK, and the program's drawing is used then as well.
  if (tool.artId && *tool.artId) {
    const wxBitmapBundle themed =
        wxArtProvider::GetBitmapBundle(wxString::FromUTF8(tool.artId), wxART_TOOLBAR, size);
    if (themed.IsOk()) return themed;
  }
  return ToolIconBundle(tool.icon ? tool.icon : "document", dark, size);
}

int ToDockDirection(LDockSide side) {
  switch (side) {
    case LDockSide::Top:
      return wxAUI_DOCK_TOP;
    case LDockSide::Bottom:
      return wxAUI_DOCK_BOTTOM;
    case LDockSide::Left:
      return wxAUI_DOCK_LEFT;
    case LDockSide::Right:
      return wxAUI_DOCK_RIGHT;
  }
  // Gives a defined result for a value that matches none of the cases.
  return wxAUI_DOCK_BOTTOM;
}

// Dropped files replace the queue of paths not yet opened.
class LFrameDropTarget : public wxFileDropTarget {
public:
  // The frame and the host are borrowed. SetDropTarget takes ownership of this object, so it goes
  // with the window, and the host has to last at least as long.
  LFrameDropTarget(CMainFrame* frame, LMainFrameHost& host) : frame_(frame), host_(host) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::u16string> paths;
    for (const auto& name : names) paths.push_back(Utf8ToUtf16(name.utf8_string()));
    // An empty drop is refused before the queue is touched; otherwise it would wipe out the paths
    // still waiting to be opened.
    if (paths.empty()) return false;
    frame_->Raise();
    host_.ReplaceOpenQueue(std::move(paths));
    return true;
  }

private:
  CMainFrame* frame_;
  LMainFrameHost& host_;
};

// The window itself counts as inside. A null window, as when nothing has the focus, is inside
// nothing, and a null ancestor is not matched by any window.
bool IsInside(const wxWindow* window, const wxWindow* ancestor) {
  for (; window; window = window->GetParent())
    if (window == ancestor) return true;
  return false;
}

}  // namespace

// Only the message routing is set up here; the window itself is made in LoadFrame. The handlers
// therefore have to cope with host_ still being null.
CMainFrame::CMainFrame() : messageTarget_(LMessageTarget::Create(this)) {
  Bind(EVT_WORKER_MESSAGE, &CMainFrame::OnWorkerMessage, this);
  SetMessageHandler(kMsgCopyData, [this](LWorkerMessageEvent& event) { return OnCopyData(event); });
  // Finished document jobs: the document applies what is still current.
  for (int message : {kMsgParseFinished, kMsgValidationFinished, kMsgSchemaAnalysisFinished,
                      kMsgPointerAtPositionFound, kMsgSchemaGenerated, kMsgPointerPositionsFound,
                      kMsgValidationProgress}) {
    // One closure serves all the listed messages and tells them apart by the event's number.
    // TakeRecord moves the record out of the event, so ownership passes to the receiving side;
    // without a host it stays in the event and is freed with it. The empty answer means that a
    // sender gets nothing back.
    SetMessageHandler(message, [this](LWorkerMessageEvent& event) {
      if (host_) ReceiveDocumentJob(event.Message(), event.TakeRecord(), host_->DocumentHost());
      return std::unique_ptr<LWorkerRecord>();
    });
  }
}

// The message target is cut off first, so that workers still running cannot reach a window that is
// being torn down. After a normal close the workers have already been stopped and StopWorkers
// returns at once. UnInit has to run before the window's base class is destroyed, because the dock
// manager has hooked itself into the frame's event handling.
CMainFrame::~CMainFrame() {
  messageTarget_->Detach();
  StopWorkers();
  if (host_) host_->OnMainFrameGone(this);
  dockManager_.UnInit();
}

// Returns false when the window cannot be created; nothing but host_ is set up then. The steps
// depend on each other, so their order has to be kept.
bool CMainFrame::LoadFrame(LMainFrameHost* host) {
  host_ = host;
  // The first display sets the default size: 1920 x 1080 gives 1720 x 980, while 800 x 600 gives
  // 640 x 500 because the width has a lower limit. RestoreLayout may replace it further down.
  const wxRect screen = wxDisplay(0u).GetGeometry();
  if (!Create(nullptr, wxID_ANY, ToWx(kFrameTitle), wxPoint(20, 20),
              wxSize(std::max(screen.width - 200, 640), std::max(screen.height - 100, 480))))
    return false;
  dockManager_.SetManagedWindow(this);

  // The look is settled first: the toolbars, panes and status bar read ActiveUIMode while they are
  // being built and choose their images and colours by it.
  ApplyStartupUIMode(host_->Options(), host_->Colors());
  ApplyVisualManager();
  CreateMenuBar();
  mainToolbar_ = CreateToolbar(kCmdMainToolbar, "Main", true);
  debuggerToolbar_ = CreateToolbar(kCmdDebuggerToolbar, "JSON Schema Debugger", false);
  CreatePanes();
  CreateStatusBarFields();
  CreateEditorArea();
  // This gives the panes their names and has to come before RestoreLayout, since a stored
  // perspective finds its panes by name. The manager is updated once, after the bars have been
  // fitted.
  DockFirstStartLayout();
  RestoreLayout();
  FitToolbarRows();
  dockManager_.Update();

  SetDropTarget(new LFrameDropTarget(this, *host_));
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
  // The tools may have changed since the menus last opened.
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    FillRunWithToolMenus();
    event.Skip();
  });
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  // The ticks let the documents' quiet times end while the user does
  // nothing.
  idleTicks_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
  // OnIdle changes this interval while a document job is waiting and sets it back afterwards.
  idleTicks_.Start(kIdleTickMs);
  Bind(wxEVT_DPI_CHANGED, &CMainFrame::OnDpiChanged, this);
  // Skip passes the event on to the other size handlers, the dock manager's among them. Another
  // Update is needed only when the new width made a bar move or change its size.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (FitToolbarRows()) dockManager_.Update();
  });
  Bind(wxEVT_SYS_COLOUR_CHANGED, &CMainFrame::OnSysColourChanged, this);
  UpdateScaledFonts();
  return true;
}

// Runs whenever a menu opens, whichever menu that is, so the host has to be able to fill the same
// menus again and again.
void CMainFrame::FillRunWithToolMenus() {
  if (!host_) return;
  for (wxMenu* menu : runWithToolMenus_) host_->FillRunWithToolMenu(*menu);
}

// The dock manager owns the art provider and deletes the one it replaces, so no pointer is kept
// here; OnSysColourChanged asks the manager for it again.
void CMainFrame::ApplyVisualManager() {
  if (host_->Options().ActiveUIMode == 2)
    dockManager_.SetArtProvider(new CMFCVisualManagerCustomDark);
  else
    dockManager_.SetArtProvider(new CMFCVisualManagerCustom);
}

void CMainFrame::CreateMenuBar() {
  auto* bar = new wxMenuBar;
  for (const auto& menu : MenuBarTable())
    bar->Append(BuildMenu(menu, runWithToolMenus_, recentFilesMenu_), ToWx(menu.title));
  bar->SetId(kMenuBarId);
  // View > Toolbars lists the panes after the bars: a closed pane comes
  // back from here.
  wxMenu* toolbars = nullptr;
  // Besides the item, FindItem reports the menu that holds it. The submenu with the toolbar
  // entries is found that way, wherever the menu table puts it.
  if (bar->FindItem(ToToolkitId(kCmdMainToolbar), &toolbars) && toolbars) {
    toolbars->AppendSeparator();
    // The items carry the pane ids, by which HandleFrameCommand and OnUpdateCommand recognize them
    // through FindPaneSpec.
    for (const LPaneSpec& pane : PaneTable())
      toolbars->AppendCheckItem(ToToolkitId(pane.id), ToWx(pane.caption),
                                ToWx(u"Show or hide the pane."));
  }
  SetMenuBar(bar);
  // The keys that no menu item names.
  std::vector<wxAcceleratorEntry> keys;
  for (const LAcceleratorSpec& spec : AcceleratorTable()) {
    int flags = wxACCEL_NORMAL;
    if (spec.modifiers & kAccelCtrl) flags |= wxACCEL_CTRL;
    if (spec.modifiers & kAccelShift) flags |= wxACCEL_SHIFT;
    if (spec.modifiers & kAccelAlt) flags |= wxACCEL_ALT;
    int key = spec.key;
    // The table has its own codes for these keys, which are turned into the toolkit's; other codes
    // go through unchanged.
    switch (spec.key) {
      case kKeyF3:
        key = WXK_F3;
        break;
      case kKeyKeypadAdd:
        key = WXK_NUMPAD_ADD;
        break;
      case kKeyKeypadSubtract:
        key = WXK_NUMPAD_SUBTRACT;
        break;
      case kKeyKeypadMultiply:
        key = WXK_NUMPAD_MULTIPLY;
        break;
      case kKeyKeypadDivide:
        key = WXK_NUMPAD_DIVIDE;
        break;
      default:
        break;
    }
    keys.emplace_back(flags, key, ToToolkitId(spec.id));
  }
  // The accelerator table makes its own copy of the entries, so the vector may end with this
  // method.
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

// Builds either bar from its table, where id 0 stands for a separator. The look is read once, so
// the images keep the variant that was chosen at the start.
wxAuiToolBar* CMainFrame::CreateToolbar(int id, const wxString& name, bool mainBar) {
  auto* bar = new wxAuiToolBar(this, ToToolkitId(id), wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_TEXT | wxAUI_TB_OVERFLOW);
  bar->SetName(name);
  bar->SetToolBitmapSize(wxSize(kToolImageSize, kToolImageSize));
  const bool dark = host_->Options().ActiveUIMode == 2;
  for (const auto& tool : mainBar ? MainToolbarTable() : DebuggerToolbarTable()) {
    if (tool.id == 0) {
      bar->AddSeparator();
      continue;
    }
    bar->AddTool(ToToolkitId(tool.id), ToWx(tool.label), ToolBitmap(tool, dark), ToWx(tool.tooltip),
                 tool.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    if (tool.dropDown) bar->SetToolDropDown(ToToolkitId(tool.id), true);
  }
  // Lays out and measures the tools, so it has to follow the last AddTool. FitToolbarRows later
  // reads the width measured here as the bar's full width.
  bar->Realize();
  if (mainBar) bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnProfilerDropDown, this);
  return bar;
}

// Works in passes: the notebooks of the groups, then the panes as children of their notebook, then
// the pages in the order of the group. The pane table and the groups have to agree, because at()
// throws when a pane has no group or a group lists a pane that was not created.
void CMainFrame::CreatePanes() {
  for (const auto& group : FirstStartDockGroups()) {
    auto* notebook =
        new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(group.width, group.height),
                          wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    notebook->SetName(group.name);
    // Each id of a group leads to the same notebook, which is why other methods can look a group
    // up by its first page.
    for (int id : group.pages) paneGroups_[id] = notebook;
  }
  for (const auto& spec : PaneTable()) {
    wxAuiNotebook* notebook = paneGroups_.at(spec.id);
    const bool dark = host_->Options().ActiveUIMode == 2;
    LQuorriDockPane* pane = nullptr;
    // The class chosen for an id here has to be the one its accessor further down casts to.
    // Several of those use static_cast, which would not notice a difference.
    if (spec.id == kPaneResults) {
      pane = new LQuorriResultsPane(notebook, ToToolkitId(spec.id), spec.caption, dark,
                                    host_->SharedFonts().MediumUI);
    } else if (spec.id == kPaneQuickAssociations) {
      auto* quickAssoc = new LQuorriQuickAssocPane(notebook, ToToolkitId(spec.id), spec.caption,
                                                   host_->SharedFonts(), dark);
      quickAssoc->SetCommandTarget(this);
      pane = quickAssoc;
    } else if (spec.id == kPaneFindReplace) {
      auto* find = new LQuorriFindReplacePane(notebook, ToToolkitId(spec.id), spec.caption,
                                              host_->SharedFonts());
      find->SetCommandTarget(this);
      pane = find;
    } else if (spec.id == kPaneElements) {
      pane = new LQuorriElementsPane(notebook, ToToolkitId(spec.id), spec.caption,
                                     host_->SharedFonts().MediumUI, dark);
    } else if (spec.id == kPaneSchemaInfo) {
      auto* info = new LQuorriSchemaInfoPane(notebook, ToToolkitId(spec.id), spec.caption,
                                             host_->SharedFonts().SmallDialog);
      info->ApplyLook(dark);
      info->SetEditorFont(host_->EditorFont());
      pane = info;
    } else if (spec.id == kPaneJSONPatch) {
      pane = new LQuorriJSONPatchPane(notebook, ToToolkitId(spec.id), spec.caption);
    } else if (spec.id == kPaneWebServiceQuery) {
      pane = new LQuorriWebServiceTesterPane(notebook, ToToolkitId(spec.id), spec.caption);
    } else if (spec.id == kPaneSchemaDebugger) {
      // The lists show in the editor's font ("Consolas" 10 when unset).
      const LFontSetting& editorFont = host_->EditorFont();
      const wxFont font(wxFontInfo(editorFont.Size > 0 ? editorFont.Size : 10)
                            .FaceName(editorFont.Name.empty()
                                          ? wxString("Consolas")
                                          : wxString::FromUTF8(Utf16ToUtf8(editorFont.Name))));
      pane = new LQuorriSchemaDebuggerPane(notebook, ToToolkitId(spec.id), spec.caption, font);
    } else if (spec.id == kPaneTesting) {
      pane = new LQuorriSchemaTestingPane(notebook, ToToolkitId(spec.id), spec.caption,
                                          host_->SharedFonts().MediumUI);
    } else if (spec.id == kPaneXPathEvaluator) {
      auto* xpath = new LQuorriXPathPane(notebook, ToToolkitId(spec.id), spec.caption,
                                         host_->SharedFonts().SmallDialog);
      xpath->SetCommandTarget(this);
      pane = xpath;
    } else if (spec.id == kPanePreview) {
      auto* preview =
          new LQuorriPreviewPane(notebook, ToToolkitId(spec.id), spec.caption, host_->Colors(),
                                 host_->Options(), &host_->DocumentHost());
      preview->SetEditorFont(host_->EditorFont());
      preview->SetCommandTarget(this);
      pane = preview;
    } else {
      // Panes without a class of their own get the plain one. The file explorer and the reports
      // are among them and receive their content window at the end of this method.
      pane = new LQuorriDockPane(notebook, ToToolkitId(spec.id), spec.caption);
    }
    pane->SetInitialSize(wxSize(spec.width, spec.height));
    panes_[spec.id] = pane;
  }
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiNotebook* notebook = paneGroups_.at(group.pages.front());
    for (int id : group.pages)
      notebook->AddPage(panes_.at(id), panes_.at(id)->Caption(), id == group.activePage);
    // A group of one pane shows no tab strip: the caption names it.
    if (group.pages.size() == 1) notebook->SetTabCtrlHeight(0);
    // Bound after the pages are in, so that filling the notebook does not call the handler for a
    // group the dock manager does not hold yet.
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnGroupPageChanged, this);
  }

  // Used when the host offers no file explorer: an empty panel with the explorer's id fills the
  // pane. FileExplorer() then returns null, because its cast fails on the panel.
  auto fill = [](wxWindow* parent, int id) {
    auto* inner = new wxPanel(parent, id);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(inner, 1, wxEXPAND);
    parent->SetSizer(sizer);
    return inner;
  };
  // Stretches a finished window over its pane with a sizer of one item, and hands the window back
  // so that the calls below can store it.
  auto place = [](wxWindow* parent, wxWindow* inner) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(inner, 1, wxEXPAND);
    parent->SetSizer(sizer);
    return inner;
  };
  LQuorriDockPane* explorerPane = panes_.at(kPaneFileExplorer);
  if (LFileExplorerHost* explorerHost = host_->FileExplorerHost())
    fileExplorerWindow_ =
        place(explorerPane,
              new LQuorriFileExplorerParentWnd(explorerPane, kFileExplorerWindowId, *explorerHost));
  else
    fileExplorerWindow_ = fill(explorerPane, kFileExplorerWindowId);
  explorerPane->SetWindowStyleFlag(explorerPane->GetWindowStyleFlag() | wxBORDER_SUNKEN);
  LQuorriDockPane* reportsPane = panes_.at(kPaneReports);
  // The closure holds a copy of the host pointer instead of the frame, so the host has to outlive
  // the reports window.
  LMainFrameHost* host = host_;
  reportsWindow_ = place(
      reportsPane,
      new LQuorriReportsParentWnd(reportsPane, kReportsWindowId,
                                  [host](const std::u16string& name, const std::u16string& text) {
                                    host->OpenTextDocument(name, text);
                                  }));
}

void CMainFrame::CreateStatusBarFields() {
  const auto fields = StatusBarTable();
  statusBar_ = CreateStatusBar(static_cast<int>(fields.size()), wxSTB_DEFAULT_STYLE,
                               ToToolkitId(kStatusBarId));
  std::vector<int> widths;
  for (const auto& f : fields) widths.push_back(f.width);
  statusBar_->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
  if (host_->Options().ActiveUIMode == 2) {
    statusBar_->SetBackgroundColour(ToColour(LDarkLook::StatusBar));
    statusBar_->SetForegroundColour(ToColour(LDarkLook::Text));
  }
  // The toolkit shows the prompts of menu items and tools in this field.
  SetStatusBarPane(0);
  ShowIdleStatusText();
}

void CMainFrame::CreateEditorArea() {
  editorTabCtrl_ = new wxAuiNotebook(this, kEditorTabCtrlId, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  // The grids paint with the colours of the colour settings.
  LoadGridColorsFromSettings(host_->Colors());
  auto* editor = new LQuorriEditorParentWnd(editorTabCtrl_, kEditorWindowId, &host_->DocumentHost(),
                                            host_->EditorEvents(), host_->Colors(),
                                            host_->Options(), std::make_unique<LGridViewFactory>());
  editor->SetEditorFont(host_->EditorFont());
  editorWindow_ = editor;
  // The editor goes in as page 0, the index that IsEditorTabActive compares with.
  editorTabCtrl_->AddPage(editorWindow_, "Editor", true);
  // A height of 0 hides the strip while the editor is the only page; UpdateEditorTabStrip brings
  // it back when there are more.
  editorTabCtrl_->SetTabCtrlHeight(0);
  editorTabCtrl_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnEditorTabChanged, this);
}

// The names given here are the keys of the stored layout: after a change of name, the stored place
// of that pane is no longer found. Both toolbars start in the same row, which is why
// FitToolbarRows has to share out its width.
void CMainFrame::DockFirstStartLayout() {
  dockManager_.AddPane(
      mainToolbar_,
      wxAuiPaneInfo().Name("main_toolbar").Caption("Main").ToolbarPane().Top().Row(0).Position(0));
  dockManager_.AddPane(debuggerToolbar_, wxAuiPaneInfo()
                                             .Name("debugger_toolbar")
                                             .Caption("JSON Schema Debugger")
                                             .ToolbarPane()
                                             .Top()
                                             .Row(0)
                                             .Position(1));
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiNotebook* notebook = paneGroups_.at(group.pages.front());
    wxAuiPaneInfo info;
    // The Results pane shares its row with two others; its messages need
    // the room of both.
    info.dock_proportion = group.activePage == kPaneResults ? 200000 : 100000;
    dockManager_.AddPane(notebook, info.Name(group.name)
                                       .Caption(panes_.at(group.activePage)->Caption())
                                       .Direction(ToDockDirection(group.side))
                                       .Layer(0)
                                       .Row(0)
                                       .Position(group.position)
                                       .BestSize(group.width, group.height)
                                       .FloatingSize(group.width, group.height)
                                       .CloseButton(true)
                                       .MaximizeButton(false)
                                       .Floatable(true)
                                       .Dockable(true));
  }
  dockManager_.AddPane(editorTabCtrl_,
                       wxAuiPaneInfo().Name("editor").CenterPane().PaneBorder(false));
}

// False means that nothing was stored, and the first-start layout stays. The dock manager is not
// updated here but by LoadFrame, after the toolbars have been fitted.
bool CMainFrame::RestoreLayout() {
  LFrameLayout layout;
  if (!LoadFrameLayout(host_->LayoutRegistryKey(), layout)) return false;
  if (!layout.Perspective.empty()) dockManager_.LoadPerspective(ToWx(layout.Perspective), false);
  // A closed group hides every pane it holds; a start shows it again, so
  // that no layout keeps a pane away for good.
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiPaneInfo& info = dockManager_.GetPane(paneGroups_.at(group.pages.front()));
    if (info.IsOk() && !info.IsShown()) info.Show();
  }
  // A stored front page counts only while its pane still belongs to the group of that name; other
  // entries are skipped. The caption is set by hand, since selecting a page that is already in
  // front reports no change.
  for (const auto& [groupName, paneId] : layout.ActivePages) {
    auto it = paneGroups_.find(paneId);
    if (it == paneGroups_.end() || Utf8ToUtf16(it->second->GetName().utf8_string()) != groupName)
      continue;
    const int page = it->second->GetPageIndex(panes_.at(paneId));
    if (page != wxNOT_FOUND) it->second->SetSelection(page);
    UpdatePaneCaption(it->second);
  }
  if (layout.Width > 0 && layout.Height > 0) {
    const wxRect placed(layout.X, layout.Y, layout.Width, layout.Height);
    // A rectangle whose top left corner lies on no present display, such as that of a screen since
    // unplugged, is ignored. The window would otherwise open out of sight.
    if (wxDisplay::GetFromPoint(placed.GetTopLeft()) != wxNOT_FOUND) SetSize(placed);
  }
  if (layout.Maximized) Maximize();
  return true;
}

void CMainFrame::SaveLayout() {
  LFrameLayout layout;
  layout.Perspective = Utf8ToUtf16(dockManager_.SavePerspective().utf8_string());
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiNotebook* notebook = paneGroups_.at(group.pages.front());
    const int page = notebook->GetSelection();
    if (page == wxNOT_FOUND) continue;
    // The page's window id is a toolkit id, so it is turned back into the program's pane id, the
    // form in which RestoreLayout looks it up.
    layout.ActivePages.emplace_back(Utf8ToUtf16(group.name),
                                    FromToolkitId(notebook->GetPage(page)->GetId()));
  }
  layout.Maximized = IsMaximized();
  // The rectangle of a maximized or minimized window is not its normal place, so it is left out
  // and those fields keep their initial values.
  if (!layout.Maximized && !IsIconized()) {
    const wxRect r = GetRect();
    layout.X = r.x;
    layout.Y = r.y;
    layout.Width = r.width;
    layout.Height = r.height;
  }
  SaveFrameLayout(host_->LayoutRegistryKey(), layout);
}

// A later handler for the same message replaces the earlier one. An empty handler makes the
// message do nothing, though a sent one is still answered.
void CMainFrame::SetMessageHandler(int message, MessageHandler handler) {
  messageHandlers_[message] = std::move(handler);
}

// Null for an unknown id and before CreatePanes has run. The accessors below pass that null
// through their casts, so their callers have to test the result.
LQuorriDockPane* CMainFrame::FindPane(int id) const {
  const auto it = panes_.find(id);
  return it == panes_.end() ? nullptr : it->second;
}

LQuorriSchemaDebuggerPane* CMainFrame::SchemaDebuggerPane() const {
  return dynamic_cast<LQuorriSchemaDebuggerPane*>(FindPane(kPaneSchemaDebugger));
}

LQuorriSchemaTestingPane* CMainFrame::SchemaTestingPane() const {
  return dynamic_cast<LQuorriSchemaTestingPane*>(FindPane(kPaneTesting));
}

// The unchecked cast holds because CreatePanes makes this pane with exactly this class; the same
// goes for the other static_cast accessors.
LQuorriResultsPane* CMainFrame::ResultsPane() const {
  return static_cast<LQuorriResultsPane*>(FindPane(kPaneResults));
}

LQuorriQuickAssocPane* CMainFrame::QuickAssocPane() const {
  return static_cast<LQuorriQuickAssocPane*>(FindPane(kPaneQuickAssociations));
}

LQuorriFindReplacePane* CMainFrame::FindReplacePane() const {
  return dynamic_cast<LQuorriFindReplacePane*>(FindPane(kPaneFindReplace));
}

LQuorriElementsPane* CMainFrame::ElementsPane() const {
  return static_cast<LQuorriElementsPane*>(FindPane(kPaneElements));
}

LQuorriSchemaInfoPane* CMainFrame::SchemaInfoPane() const {
  return static_cast<LQuorriSchemaInfoPane*>(FindPane(kPaneSchemaInfo));
}

LQuorriJSONPatchPane* CMainFrame::JSONPatchPane() const {
  return static_cast<LQuorriJSONPatchPane*>(FindPane(kPaneJSONPatch));
}

LQuorriXPathPane* CMainFrame::XPathPane() const {
  return static_cast<LQuorriXPathPane*>(FindPane(kPaneXPathEvaluator));
}

LQuorriPreviewPane* CMainFrame::PreviewPane() const {
  return static_cast<LQuorriPreviewPane*>(FindPane(kPanePreview));
}

LQuorriWebServiceTesterPane* CMainFrame::WebServiceTesterPane() const {
  return static_cast<LQuorriWebServiceTesterPane*>(FindPane(kPaneWebServiceQuery));
}

wxAuiNotebook* CMainFrame::PaneGroup(int id) const {
  const auto it = paneGroups_.find(id);
  return it == paneGroups_.end() ? nullptr : it->second;
}

// The dock manager knows the groups, not the single panes, so showing a pane means selecting its
// page and showing the notebook around it. An unknown id does nothing. The caption is refreshed
// here because no page change is reported when the pane was already in front.
void CMainFrame::ShowPane(int id) {
  wxAuiNotebook* group = PaneGroup(id);
  if (!group) return;
  const int page = group->GetPageIndex(FindPane(id));
  if (page != wxNOT_FOUND) group->SetSelection(page);
  dockManager_.GetPane(group).Show();
  UpdatePaneCaption(group);
  dockManager_.Update();
}

void CMainFrame::RefreshPaneCaption(int id) {
  wxAuiNotebook* group = PaneGroup(id);
  if (group == nullptr) return;
  const wxString before = dockManager_.GetPane(group).caption;
  UpdatePaneCaption(group);
  // An update lays out the whole frame again, so it runs only when the caption text really
  // differs.
  if (dockManager_.GetPane(group).caption != before) dockManager_.Update();
}

// The caption of a docked group is that of its front page. The cast relies on CreatePanes adding
// nothing but LQuorriDockPane windows to the groups. The change becomes visible with the caller's
// next dock manager update.
void CMainFrame::UpdatePaneCaption(wxAuiNotebook* group) {
  const int page = group->GetSelection();
  if (page == wxNOT_FOUND) return;
  wxAuiPaneInfo& info = dockManager_.GetPane(group);
  if (info.IsOk()) info.Caption(static_cast<LQuorriDockPane*>(group->GetPage(page))->Caption());
}

void CMainFrame::OnGroupPageChanged(wxAuiNotebookEvent& event) {
  if (auto* group = dynamic_cast<wxAuiNotebook*>(event.GetEventObject())) {
    UpdatePaneCaption(group);
    dockManager_.Update();
  }
  event.Skip();
}

LQuorriFileExplorerParentWnd* CMainFrame::FileExplorer() const {
  return dynamic_cast<LQuorriFileExplorerParentWnd*>(fileExplorerWindow_);
}

LQuorriReportsParentWnd* CMainFrame::Reports() const {
  return dynamic_cast<LQuorriReportsParentWnd*>(reportsWindow_);
}

bool CMainFrame::IsEditorTabActive() const {
  return editorTabCtrl_ && editorTabCtrl_->GetSelection() == 0;
}

// Text for a field that does not exist, or before there is a status bar, is dropped.
void CMainFrame::SetStatusText16(const std::u16string& text, int field) {
  if (statusBar_ && field >= 0 && field < statusBar_->GetFieldsCount())
    statusBar_->SetStatusText(ToWx(text), field);
}

void CMainFrame::ShowIdleStatusText() {
  SetStatusText16(kIdleStatusText, kStatusMessageField);
}

// Pairs the fields that have an indicator text, from left to right, with Caps Lock, Num Lock and
// Scroll Lock. If fields 1, 2 and 3 had one, field 2 would follow Num Lock. The order of the
// status bar table therefore matters.
void CMainFrame::UpdateIndicators() {
  const auto fields = StatusBarTable();
  const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
  for (std::size_t i = 0, k = 0; i < fields.size() && k < 3; ++i) {
    if (!fields[i].indicator) continue;
    // The index k moves on for each indicator field, whether its key is on or off; otherwise the
    // next field would show the wrong key. The text is written only when it differs, because this
    // runs on every idle event.
    const wxString text = wxGetKeyState(keys[k++]) ? ToWx(fields[i].indicator) : wxString();
    if (statusBar_->GetStatusText(static_cast<int>(i)) != text)
      statusBar_->SetStatusText(text, static_cast<int>(i));
  }
}

void CMainFrame::UpdateEditorTabStrip() {
  // The strip shows only while there is more than the "Editor" tab.
  const bool single = editorTabCtrl_->GetPageCount() <= 1;
  // The flag remembers the state last applied, so that idle events do not set the height again and
  // again. Setting -1 gives the choice of the height back to the toolkit.
  if (single == editorTabStripHidden_) return;
  editorTabStripHidden_ = single;
  editorTabCtrl_->SetTabCtrlHeight(single ? 0 : -1);
}

void CMainFrame::OnEditorTabChanged(wxAuiNotebookEvent& event) {
  if (host_) host_->OnMainTabChanged();
  ShowIdleStatusText();
  event.Skip();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  event.Skip();
  // Coming back to the program, the typing goes on in the active view,
  // unless the focus already rests in one of the frame's windows.
  if (!event.GetActive() || !host_ || !IsEditorTabActive()) return;
  wxWindow* focus = wxWindow::FindFocus();
  // A floating pane lies in a top-level window of its own, so a focus there does not count as
  // inside the frame.
  if (focus != nullptr && wxGetTopLevelParent(focus) == this) return;
  if (auto* editor = dynamic_cast<LQuorriEditorParentWnd*>(editorWindow_))
    if (LQuorriDocument* document = editor->GetActiveDocument())
      if (LQuorriView* view = document->GetActiveView()) view->SetFocus();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  if (statusBar_) UpdateIndicators();
  if (editorTabCtrl_) UpdateEditorTabStrip();
  if (host_) {
    // The queue is opened first, so that a document opened here can already be the active one in
    // the steps below.
    host_->OpenQueuedPaths();
    if (auto* editor = dynamic_cast<LQuorriEditorParentWnd*>(editorWindow_)) {
      LQuorriDocument* document = editor->GetActiveDocument();
      if (document) {
        document->OnIdleUpdate();
        editor->UpdateTabTitle(document);
      }
      // While the background check waits for a pause in typing, the ticks
      // come often enough that it starts when the pause is over, not up to
      // a tick later.
      const bool checkWaits = document && document->Jobs().validationPending &&
                              host_->Options().RunBackgroundJSONValidation;
      const int tick = checkWaits ? kWaitingJobTickMs : kIdleTickMs;
      // Start begins the interval anew. Calling it on every idle event would keep pushing the next
      // tick back, so it is called only when the interval changes.
      if (idleTicks_.GetInterval() != tick) idleTicks_.Start(tick);
      // Without a document, or with another tab in front, the title is built from an empty name.
      // It is set only when it differs, to spare the window system needless changes.
      const wxString title = ToWx(MainFrameTitle(
          document && IsEditorTabActive() ? document->DisplayName() : std::u16string()));
      if (GetTitle() != title) SetTitle(title);
      // Goes over all open documents, not just the active one, so results for a document in the
      // background are shown too.
      for (const auto& document : editor->Documents()) document->ShowValidationAnnotations();
    }
  }
  event.Skip();
}

void CMainFrame::UpdateScaledFonts() {
  if (!GetHandle() || !host_) return;
  // When no resolution is reported, 96 is used, the value for a scale of 100 percent.
  const int dpi = GetDPI().x > 0 ? GetDPI().x : 96;
  // Each call starts from the host's font, not from the one scaled last time, so that repeated
  // changes of resolution do not add up.
  wxFont font = host_->SharedFonts().MediumUI;
  if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  const int height = font.GetPixelSize().y;
  // The width of 0 lets the toolkit choose the one that fits the height.
  if (height != 0) font.SetPixelSize(wxSize(0, ScaleFontHeight(height, dpi)));
  menuBarFont_ = font;
  toolbarFont_ = font;
  if (GetMenuBar()) GetMenuBar()->SetFont(menuBarFont_);
  // The labels are measured again in the new font, so that none runs under
  // the next tool.
  for (wxAuiToolBar* bar : {mainToolbar_, debuggerToolbar_}) {
    if (!bar) continue;
    bar->SetFont(toolbarFont_);
    bar->Realize();
    wxAuiPaneInfo& pane = dockManager_.GetPane(bar);
    // The dock manager works with the size stored in the pane, so the bar's new measure has to be
    // copied there before the rows are fitted.
    if (pane.IsOk()) pane.BestSize(bar->GetBestSize());
  }
  FitToolbarRows();
  Layout();
  dockManager_.Update();
  Refresh();
}

// Shares the client width among the toolbars docked in the same row at the top or bottom. True
// means that a position or width was changed; the change is applied by the next dock manager
// update, which is left to the caller.
bool CMainFrame::FitToolbarRows() {
  // The docked bars by row: direction, layer and row number.
  std::map<std::tuple<int, int, int>, std::vector<wxAuiPaneInfo*>> rows;
  for (wxAuiToolBar* bar : {mainToolbar_, debuggerToolbar_}) {
    if (!bar) continue;
    wxAuiPaneInfo& pane = dockManager_.GetPane(bar);
    // Hidden and floating bars take no room in a row, so the bars beside them may use the whole
    // width.
    if (!pane.IsOk() || !pane.IsShown() || !pane.IsDocked()) continue;
    if (pane.dock_direction != wxAUI_DOCK_TOP && pane.dock_direction != wxAUI_DOCK_BOTTOM) continue;
    // These pointers refer into the dock manager's own list. They stay good because no pane is
    // added or removed before they are last used.
    rows[{pane.dock_direction, pane.dock_layer, pane.dock_row}].push_back(&pane);
  }
  // A bar keeps its overflow button and the first few tools.
  const int minimumWidth = 4 * FromDIP(kToolImageSize);
  bool changed = false;
  for (auto& [row, panes] : rows) {
    // The slots are built from left to right, and fitted[i] is matched with panes[i] below, so the
    // sorting has to be done before. Bars with equal positions keep their order.
    std::stable_sort(
        panes.begin(), panes.end(),
        [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b) { return a->dock_pos < b->dock_pos; });
    // A bar's own width is the one it measured when its tools were laid out.
    std::vector<LToolbarSlot> bars;
    // The measured hint size is used rather than best_size, which this method overwrites. A bar
    // that was narrowed can thus grow back to its full width when the window gets wider.
    for (const wxAuiPaneInfo* pane : panes)
      bars.push_back({pane->dock_pos,
                      static_cast<wxAuiToolBar*>(pane->window)->GetHintSize(wxAUI_DOCK_TOP).x});
    const std::vector<LToolbarSlot> fitted = FitToolbarRow(bars, GetClientSize().x, minimumWidth);
    for (std::size_t i = 0; i < panes.size(); ++i) {
      wxAuiPaneInfo& pane = *panes[i];
      // Unchanged bars are skipped, so that resizing a wide window, where the bars fit anyway,
      // does not cause a second layout.
      if (pane.dock_pos == fitted[i].position && pane.best_size.x == fitted[i].width) continue;
      pane.dock_pos = fitted[i].position;
      pane.best_size.x = fitted[i].width;
      changed = true;
    }
  }
  return changed;
}

void CMainFrame::OnDpiChanged(wxDPIChangedEvent& event) {
  UpdateScaledFonts();
  event.Skip();
}

void CMainFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
  if (auto* light = dynamic_cast<CMFCVisualManagerCustom*>(dockManager_.GetArtProvider())) {
    light->OnUpdateSystemColors();
    dockManager_.Update();
  }
  event.Skip();
}

void CMainFrame::OnProfilerDropDown(wxAuiToolBarEvent& event) {
  // A click on the button's face, or the arrow of another tool, is left to the normal handling.
  if (!event.IsDropDownClicked() || FromToolkitId(event.GetId()) != kCmdProfilerData) {
    event.Skip();
    return;
  }
  wxMenu menu;
  for (const auto& item : ProfilerDataMenuTable())
    menu.Append(ToToolkitId(item.id), ToWx(item.text), wxString(), wxITEM_CHECK);
  // The items show the active document's state before the menu opens: the
  // figure it shows has the check mark.
  menu.UpdateUI(this);
  // Sticky keeps the button drawn as pressed while the menu is open. PopupMenu returns only after
  // the menu has closed, so the state can be reset right behind it.
  mainToolbar_->SetToolSticky(event.GetId(), true);  // toolkit ids from here on
  const wxRect rect = mainToolbar_->GetToolRect(event.GetId());
  // PopupMenu wants coordinates of the frame's client area. With the button's corner at (300, 200)
  // on the screen, the frame at (20, 20) and a client origin of (0, 50), the menu opens at (280,
  // 130).
  PopupMenu(&menu, mainToolbar_->ClientToScreen(rect.GetBottomLeft()) - GetScreenPosition() -
                       GetClientAreaOrigin());
  mainToolbar_->SetToolSticky(event.GetId(), false);
}

void CMainFrame::BringToFront() {
  // A minimized window has to be restored first, since raising it alone would leave it minimized.
  if (IsIconized()) Iconize(false);
  Show();
  Raise();
}

// A record of another type, a wrong tag or a path that decodes to nothing is dropped before the
// window moves. The path is only queued: OnIdle opens it, and the wake-up makes that happen soon.
// A waiting sender thus gets its answer before the opening starts.
std::unique_ptr<LWorkerRecord> CMainFrame::OnCopyData(LWorkerMessageEvent& event) {
  auto* record = dynamic_cast<LHandOverRecord*>(event.Record());
  if (!host_ || !record || record->Tag != kHandOverTag) return nullptr;
  const std::u16string path = DecodeHandOverPath(record->Data);
  if (path.empty()) return nullptr;
  BringToFront();
  host_->QueuePathToOpen(path);
  wxWakeUpIdle();
  return nullptr;
}

void CMainFrame::OnWorkerMessage(LWorkerMessageEvent& event) {
  const auto it = messageHandlers_.find(event.Message());
  std::unique_ptr<LWorkerRecord> answer;
  // A message without a handler leaves the answer null, and a waiting sender is given that.
  if (it != messageHandlers_.end() && it->second) answer = it->second(event);
  // A sent message always gets its answer, so that its sender stops waiting
  // at once; the record itself is freed with the event.
  if (event.IsSent()) event.Reply(std::move(answer));
}

// True means that the command is used up and OnCommand stops there.
bool CMainFrame::HandleFrameCommand(int id) {
  switch (id) {
    case kCmdMainToolbar:
    case kCmdDebuggerToolbar: {
      wxAuiPaneInfo& info = dockManager_.GetPane(
          id == kCmdMainToolbar ? static_cast<wxWindow*>(mainToolbar_) : debuggerToolbar_);
      info.Show(!info.IsShown());
      // Hiding or showing one bar changes the room of the other, so the row is fitted before the
      // update.
      FitToolbarRows();
      dockManager_.Update();
      return true;
    }
    case kCmdExit:
      // Goes through the close event, so OnClose can still ask about documents and keep the
      // program open.
      Close();
      return true;
    default:
      break;
  }
  // A pane's entry in View > Toolbars: a shown pane's group closes, a closed
  // pane comes back in its group, in front.
  if (FindPaneSpec(id)) {
    wxAuiNotebook* group = PaneGroup(id);
    if (!group) return true;
    if (IsPaneShown(id)) {
      // Closes the notebook as a whole, so the other panes of the group disappear together with
      // this one.
      dockManager_.GetPane(group).Hide();
      dockManager_.Update();
    } else {
      ShowPane(id);
    }
    return true;
  }
  return false;
}

// Asks about the group, not the front page: a pane behind another tab counts as shown, and its
// menu command then closes the group. The const_cast is there because the manager's GetPane is not
// const; nothing is changed through it.
bool CMainFrame::IsPaneShown(int id) const {
  wxAuiNotebook* group = PaneGroup(id);
  if (!group) return false;
  const wxAuiPaneInfo& info = const_cast<wxAuiManager&>(dockManager_).GetPane(group);
  return info.IsOk() && info.IsShown();
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
  const int id = FromToolkitId(event.GetId());
  if (HandleFrameCommand(id)) return;
  // An edit command that finds no taker here still goes on to the host, like the other commands.
  if (IsEditCommand(id) && RouteEditCommand(id)) return;
  if (host_ && host_->ExecuteCommand(id)) return;
  event.Skip();
}

// Finds the target of an edit command by the focus. The active document is asked first, unless the
// focus is in the file explorer; then come a pane's own editor and a plain text box. False leaves
// the command to OnCommand's next step.
bool CMainFrame::RouteEditCommand(int id) {
  wxWindow* focus = wxWindow::FindFocus();
  if (host_ && !IsInside(focus, fileExplorerWindow_) && IsEditorTabActive() &&
      host_->ExecuteDocumentEditCommand(id))
    return true;
  // A pane's own editor: the panes hold editing components outside the editor area.
  if (auto* editor = dynamic_cast<wxStyledTextCtrl*>(focus);
      editor && !IsInside(editor, editorTabCtrl_)) {
    switch (id) {
      case kCmdEditCopy:
        editor->Copy();
        return true;
      case kCmdEditCut:
        editor->Cut();
        return true;
      case kCmdEditPaste:
        editor->Paste();
        return true;
      case kCmdEditSelectAll:
        editor->SelectAll();
        return true;
      case kCmdEditUndo:
        editor->Undo();
        return true;
      case kCmdEditRedo:
        editor->Redo();
        return true;
      default:
        return false;
    }
  }
  if (auto* box = dynamic_cast<wxTextCtrl*>(focus)) {
    switch (id) {
      case kCmdEditCopy:
        box->Copy();
        return true;
      case kCmdEditCut:
        box->Cut();
        return true;
      case kCmdEditPaste:
        box->Paste();
        return true;
      case kCmdEditSelectAll:
        box->SelectAll();
        // A one-line box would move its caret, and so drop the selection.
        if (box->IsMultiLine()) box->ShowPosition(box->GetLastPosition());
        return true;
      case kCmdEditUndo:
        box->Undo();
        return true;
      default:
        return false;
    }
  }
  return false;
}

// Gives the state of an edit command by the focus, as RouteEditCommand finds its target, but asks
// the document only while the focus is inside the editor area. False means that no rule applied,
// and OnUpdateCommand then asks the host.
bool CMainFrame::UpdateEditCommand(wxUpdateUIEvent& event) {
  wxWindow* focus = wxWindow::FindFocus();
  LEditFocus kind = LEditFocus::Other;
  bool hasSelection = false;
  bool canUndo = false;
  if (host_ && IsInside(focus, editorTabCtrl_) && IsEditorTabActive() &&
      host_->UpdateDocumentEditCommandUI(event))
    return true;
  if (auto* editor = dynamic_cast<wxStyledTextCtrl*>(focus);
      editor && !IsInside(editor, editorTabCtrl_)) {
    // For a pane's editor only the kind is passed on; selection and undo are looked up just for
    // text boxes and stay false here.
    kind = LEditFocus::PaneEditor;
  } else if (auto* box = dynamic_cast<wxTextCtrl*>(focus)) {
    long from = 0, to = 0;
    box->GetSelection(&from, &to);
    kind = LEditFocus::EditBox;
    hasSelection = from != to;
    canUndo = box->CanUndo();
  }
  const std::optional<bool> enabled =
      EditCommandEnabled(FromToolkitId(event.GetId()), kind, hasSelection, canUndo);
  // No value means that the rules do not cover this command with this focus, which is different
  // from a command that is disabled.
  if (!enabled) return false;
  event.Enable(*enabled);
  return true;
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  // Menu items, tools and the Quick Associations pane's buttons follow the
  // command map; the other panes' own controls keep their states.
  wxObject* source = event.GetEventObject();
  if (LQuorriQuickAssocPane* pane = QuickAssocPane(); pane && pane->IsCommandControl(source)) {
    // These buttons go straight to the host, past the frame's own rules for panes, bars and edit
    // commands.
    if (host_) host_->UpdateCommandUI(event);
    return;
  }
  if (!dynamic_cast<wxMenu*>(source) && !dynamic_cast<wxAuiToolBar*>(source)) {
    event.Skip();
    return;
  }
  // A submenu's own item ("New...") has a toolkit id of no command: it stays
  // enabled, and its items follow the command map.
  if (auto* menu = dynamic_cast<wxMenu*>(source))
    if (wxMenuItem* item = menu->FindItem(event.GetId()); item && item->IsSubMenu()) return;
  const int id = FromToolkitId(event.GetId());
  if (id == kCmdMainToolbar || id == kCmdDebuggerToolbar) {
    event.Check(dockManager_
                    .GetPane(id == kCmdMainToolbar ? static_cast<wxWindow*>(mainToolbar_)
                                                   : debuggerToolbar_)
                    .IsShown());
    return;
  }
  if (FindPaneSpec(id)) {
    event.Check(IsPaneShown(id));
    return;
  }
  if (id == kCmdProfilerData) {
    // The button of the profiling figures' menu is usable as its items are.
    wxUpdateUIEvent item(ToToolkitId(kCmdProfilerHits));
    item.SetEventObject(source);
    if (host_) host_->UpdateCommandUI(item);
    event.Enable(item.GetSetEnabled() && item.GetEnabled());
    return;
  }
  // No answer is given, so the item stays enabled as it was created.
  if (id == kCmdExit) return;
  if (IsEditCommand(id) && UpdateEditCommand(event)) return;
  if (host_) host_->UpdateCommandUI(event);
}

// Shows a context menu with current states and then runs the chosen command through OnCommand. The
// menu stays the caller's.
void CMainFrame::PopupContextMenu(wxMenu& menu, const wxPoint& screenPoint) {
  std::function<void(wxMenu&)> update = [&](wxMenu& items) {
    for (wxMenuItem* item : items.GetMenuItems()) {
      if (item->IsSeparator()) continue;
      if (item->IsSubMenu()) {
        // Submenus are brought up to date as well, before the menu opens, because their states are
        // not asked for again later.
        update(*item->GetSubMenu());
        continue;
      }
      wxUpdateUIEvent event(item->GetId());
      // OnUpdateCommand skips events that do not come from a menu or toolbar, so the menu holding
      // the item has to be named as the source.
      event.SetEventObject(&items);
      OnUpdateCommand(event);
      // The set flags tell whether the handler gave an answer; an item without one keeps the state
      // it was built with.
      if (event.GetSetEnabled()) item->Enable(event.GetEnabled());
      if (event.GetSetChecked() && item->IsCheckable()) item->Check(event.GetChecked());
    }
  };
  update(menu);
  wxWindow* focus = wxWindow::FindFocus();
  // The selection comes back without the states being asked again while the
  // menu holds the focus.
  const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(screenPoint));
  if (chosen == wxID_NONE) return;
  // The focus goes back before the command runs, because RouteEditCommand picks the target of Copy
  // or Paste by the focus.
  if (focus && focus != wxWindow::FindFocus()) focus->SetFocus();
  wxCommandEvent command(wxEVT_MENU, chosen);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

// OnClose and the destructor both call this, and the flag lets the work happen once. Without a
// host the flag stays unset, since there is nothing to stop yet.
void CMainFrame::StopWorkers() {
  if (workersStopped_ || !host_) return;
  workersStopped_ = true;
  // The explorer's workers report to windows of this frame: they end first.
  host_->StopFrameWorkers();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // Long work that keeps the window alive must not lose its window.
  if (IsPumpingWaitingMessages() && event.CanVeto()) {
    event.Veto();
    return;
  }
  // A close that cannot be refused skips this step. The documents are still closed below, but a
  // refusal no longer keeps the window open.
  if (host_ && event.CanVeto()) host_->BeforeClosingDocuments();
  // Every document is closed first, each modified one after its question;
  // Cancel keeps the program open.
  if (host_ && !host_->CloseAllDocuments() && event.CanVeto()) {
    event.Veto();
    return;
  }
  // The layout is read from the live dock manager and windows, so it is saved before anything is
  // taken down. Destroy deletes a frame later, once pending events are done; the workers and the
  // message target are therefore shut down here already and not left to the destructor.
  SaveLayout();
  StopWorkers();
  messageTarget_->Detach();
  Destroy();
}
