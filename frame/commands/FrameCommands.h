#pragma once
// The commands of the main frame's menus and toolbars: their ids, texts and
// prompts, the layout of the two toolbars and of the status bar, and the
// state rule of the edit commands. Tables only; the frame builds its windows
// from them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Command ids that the frame itself routes or that several places name.
enum LCommandId : int {
  kCmdToolbarCustomize = 126,
  kCmdOpenSelectedInLargeFileViewer = 238,
  kCmdOpenCurrentFolder = 239,
  kCmdBatchTask = 240,
  kCmdFind = 268,
  kCmdGoToLine = 1084,
  kCmdHelpContents = 1085,
  kCmdNavigateBackward = 1136,
  kCmdNavigateForward = 1137,
  kCmdProfilerHits = 1147,
  kCmdProfilerTime = 1148,
  kCmdProfilerTimePerHit = 1149,
  kCmdOpenSelected = 32800,
  kCmdSave = 32802,
  kCmdRunWithToolPlaceholder = 32813,
  kCmdFolderChangeNotification = 32902,
  kCmdFolderWatchIdle = 32903,
  kCmdFolderToXMLDone = 32909,
  kCmdFolderToXMLFree = 32914,
  kCmdCheckJSONWellFormed = 32920,
  kCmdCertificateSettings = 32929,
  kCmdNewFile = 33003,
  kCmdReload = 33013,
  kCmdNewJSONDocument = 33016,
  kCmdValidateJSON = 33017,
  kCmdCopyJSONPointer = 33023,
  kCmdFeedback = 33025,
  kCmdSplitEditor = 33032,
  kCmdTextView = 33047,
  kCmdGridView = 33048,
  kCmdSchemaView = 33102,
  kCmdReloadChangedDocuments = 33105,
  kCmdToggleAnnotations = 33126,
  kCmdDebuggerStart = 33127,
  kCmdDebuggerStepIn = 33128,
  kCmdDebuggerStop = 33129,
  kCmdDebuggerRun = 33130,
  kCmdDebuggerBreak = 33131,
  kCmdDebuggerBreakOnError = 33132,
  kCmdToggleProfiling = 33136,
  kCmdProfilerData = 33139,
  kCmdMainToolbar = 59392,  // also the View menu's "Toolbars" entry
  kCmdDebuggerToolbar = 59663,
  kCmdEditClear = 57632,
  kCmdEditClearAll = 57633,
  kCmdEditCopy = 57634,
  kCmdEditCut = 57635,
  kCmdEditFind = 57636,
  kCmdEditPaste = 57637,
  kCmdEditPasteLink = 57638,
  kCmdEditPasteSpecial = 57639,
  kCmdEditRepeat = 57640,
  kCmdEditReplace = 57641,
  kCmdEditSelectAll = 57642,
  kCmdEditUndo = 57643,
  kCmdEditRedo = 57644,
  kCmdAbout = 57664,
  kCmdExit = 57665,
};

// The toolkit takes ids below 32767 only: command ids from 32000 up are
// moved down by 30000 at the toolkit's boundary. No command id lies between
// 2000 and 32000, so the mapping goes both ways.
constexpr int ToToolkitId(int id) {
  return id >= 32000 ? id - 30000 : id;
}
constexpr int FromToolkitId(int id) {
  return id >= 2000 && id < 30000 ? id + 30000 : id;
}

struct LMenuSpec;

struct LMenuItemSpec {
  int id;                        // 0: a separator
  const char16_t* text;          // with '&' mnemonics and "\t" and the key
  const char16_t* prompt = u"";  // the status-bar line shown while the item is highlighted
  const LMenuSpec* submenu = nullptr;
  bool checkable = false;
};

struct LMenuSpec {
  const char16_t* title;
  std::span<const LMenuItemSpec> items;
};

// The menus of the menu bar, left to right.
std::span<const LMenuSpec> MenuBarTable();

struct LToolSpec {
  int id;  // 0: a separator
  const char16_t* tooltip;
  const char16_t* label;  // shown beside the image; empty for none
  const char* artId;      // the toolkit's art id (the desktop theme's icon), or empty
  const char* icon;       // the program's own icon (frame/ToolIcons), used without a theme icon
  bool checkable = false;
  bool dropDown = false;
};

// The buttons of the toolbars "Main" and "JSON Schema Debugger".
std::span<const LToolSpec> MainToolbarTable();
std::span<const LToolSpec> DebuggerToolbarTable();

// The items of the profiling drop-down menu of the main toolbar.
std::span<const LMenuItemSpec> ProfilerDataMenuTable();

// The status bar: the message line, three text fields, then the Caps Lock,
// Num Lock and Scroll Lock indicators. A width of -1 stretches.
struct LStatusFieldSpec {
  int width;
  const char16_t* indicator;  // text shown while the key's lock is on; null for text fields
};
std::span<const LStatusFieldSpec> StatusBarTable();
// The text fields that others fill.
inline constexpr int kStatusMessageField = 0;
inline constexpr int kStatusCaretField = 2;
inline constexpr int kStatusEncodingField = 3;
inline constexpr char16_t kIdleStatusText[] = u"Tesloom 7.4 - Ready";
inline constexpr char16_t kFrameTitle[] = u"Tesloom";
// The main window's title: the active document's name before the program's
// ("person.json - Tesloom"), the program's alone without one.
std::u16string MainFrameTitle(std::u16string_view documentName);

// Where the keyboard focus is when an edit command's state is asked.
enum class LEditFocus {
  DocumentView,  // a document view; the view decides
  PaneEditor,    // the editor of the XPath, JSONPatch or Web Service Query pane
  EditBox,       // a one-line or multi-line edit box
  Other,
};

// The state of an edit command (Copy, Cut, Paste, Select All, Undo, Redo and
// the other edit ids) for a focus that is not a document view: enabled or not,
// or nothing when the state is to be left alone.
std::optional<bool> EditCommandEnabled(int id, LEditFocus focus, bool hasSelection, bool canUndo);
bool IsEditCommand(int id);
