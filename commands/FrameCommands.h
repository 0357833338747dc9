#pragma once
// The commands of the main frame's menus and toolbars: their ids, texts and
// prompts, the layout of the two toolbars and of the status bar, and the
// state rule of the edit commands. Tables only; the frame builds its windows
// from them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/CommandIds.h"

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

// A key that raises a command. `key` is a character of the main keyboard or
// one of the kKey... names below.
struct LAcceleratorSpec {
  int modifiers;  // kAccel... flags
  int key;
  int id;
};
inline constexpr int kAccelCtrl = 1;
inline constexpr int kAccelShift = 2;
inline constexpr int kAccelAlt = 4;
inline constexpr int kKeyF3 = 0x10003;
inline constexpr int kKeyKeypadAdd = 0x10100;
inline constexpr int kKeyKeypadSubtract = 0x10101;
inline constexpr int kKeyKeypadMultiply = 0x10102;
inline constexpr int kKeyKeypadDivide = 0x10103;
// The keys the frame installs besides those its menu items name.
std::span<const LAcceleratorSpec> AcceleratorTable();
// The keys of the grid view's insert commands. The grid handles them itself
// while it has the focus: elsewhere the same keys keep their own meaning
// (Ctrl+L and Ctrl+U in the text, Ctrl+U in an entry).
std::span<const LAcceleratorSpec> GridInsertKeyTable();
// The key of a table entry as a menu shows it after a tab: "Ctrl+Alt+B".
std::u16string AcceleratorText(const LAcceleratorSpec& key);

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

// The File Explorer list's context menu ("ExplorerContext").
std::span<const LMenuItemSpec> ExplorerContextMenuTable();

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
