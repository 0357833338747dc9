/*
 * Holds the main frame's menus, toolbars, keys and status fields as constant tables and hands them
 * out as spans, beside small functions for the window title, the text of a key and the state of
 * the edit commands. Command ids tie the tables together: one id may stand in a menu, on a toolbar
 * and in the key table. Submenus are linked by address, so each submenu is defined above the table
 * that points to it. The tables have static storage and are constant, so a span from here stays
 * usable for the whole run. The functions keep no state between calls.
 */
#include "commands/FrameCommands.h"

namespace {

// An entry may stop after its label; the help text, submenu pointer and flag it leaves out then
// take the defaults of LMenuItemSpec.
constexpr LMenuItemSpec kNewItems[] = {
    {kCmdNewJSONDocument, u"JSON Document", u"Create new empty JSON document."},
    {kCmdNewJSONSchemaDocument, u"JSON Schema"},
    {kCmdNewJSONLDDocument, u"JSON-LD"},
};
constexpr LMenuSpec kNewMenu{u"New...", kNewItems};

// The frame hands this submenu to the recent-file list, which fills it.
constexpr LMenuItemSpec kRecentFileItems[] = {
    {kCmdFirstRecentFile, u"Recent File", u"Open this document"},
};
constexpr LMenuSpec kRecentFilesMenu{u"Recent files", kRecentFileItems};

// Id 0 has two uses here: with a null label the entry only divides groups, with a label and a
// pointer it opens a submenu. Code that walks a menu table therefore has to look beyond the id.
// The ampersand marks the access key, and the text after the tab is the shortcut; the shortcuts
// written in labels are not repeated in kAccelerators.
constexpr LMenuItemSpec kFileItems[] = {
    {kCmdNewFile, u"&New\tCtrl+N", u"Create new document in editor."},
    {0, u"New...", u"", &kNewMenu},
    {kCmdOpenSelected, u"Open\tCtrl+O", u"Open selected file(s) in editor."},
    {kCmdOpenWithDialog, u"&Open...", u"Show open-dialog and load file in editor."},
    {kCmdOpenFromSchemaLibrary, u"Open from JSON schema library...",
     u"Open a JSON schema from the schema library..."},
    {kCmdOpenInLargeFileViewer, u"Open in Large File Viewer...",
     u"Show file-open dialog and load in Large File Viewer."},
    {0, nullptr},
    {kCmdSave, u"&Save\tCtrl+S", u"Write changes to file."},
    {kCmdSaveAs, u"Save as...", u"Write changes to a new file."},
    {kCmdSaveAll, u"Save a&ll\tCtrl+Shift+S", u"Save all modified documents."},
    {0, nullptr},
    {kCmdClose, u"&Close\tCtrl+F4", u"Close active document."},
    {kCmdCloseAll, u"Close all", u"Close all documents."},
    {kCmdReload, u"Reload\tF5", u"Reload content"},
    {0, nullptr},
    {0, u"Recent files", u"", &kRecentFilesMenu},
    {0, nullptr},
    {kCmdExit, u"E&xit", u"Quit the application; prompts to save documents."},
};

// The edit ids here also lie in the range that IsEditCommand tests. kCmdEditClear belongs to that
// range too but has no entry in this menu. The four commands that collapse or expand a line show
// no key in their labels; theirs are the Alt rows of kAccelerators.
constexpr LMenuItemSpec kEditItems[] = {
    {kCmdEditUndo, u"&Undo\tCtrl+Z", u"Undo the last action."},
    {kCmdEditRedo, u"&Redo\tCtrl+Y", u"Redo the previously undone action."},
    {0, nullptr},
    {kCmdEditCut, u"Cu&t\tCtrl+X", u"Cut the selection and put it on the Clipboard."},
    {kCmdEditCopy, u"&Copy\tCtrl+C", u"Copy the selection and put it on the Clipboard."},
    {kCmdEditPaste, u"&Paste\tCtrl+V", u"Insert Clipboard contents."},
    {kCmdEditSelectAll, u"Select &All\tCtrl+A", u"Select the entire document."},
    {0, nullptr},
    {kCmdFind, u"Find\tCtrl+F"},
    {kCmdFindNext, u"Find next\tF3"},
    {kCmdReplace, u"Replace\tCtrl+H"},
    {kCmdGoToLine, u"&Go to line...\tCtrl+G"},
    {kCmdGoToMatchingBrace, u"Goto matching brace"},
    {0, nullptr},
    {kCmdCopyJSONPointer, u"Copy JSON Pointer"},
    {kCmdCopyJSONPath, u"Copy JSONPath"},
    {0, nullptr},
    {kCmdCollapseLine, u"Collapse line"},
    {kCmdExpandLine, u"Expand line"},
    {kCmdCollapseLineAndChildren, u"Collapse line and children"},
    {kCmdExpandLineAndChildren, u"Expand line and children"},
    {kCmdExpandAll, u"Expand All"},
    {0, nullptr},
    {kCmdToggleDebuggerBreakpoint, u"Toggle debugger breakpoint",
     u"Set or remove debugger breakpoint at current line."},
};

constexpr LMenuItemSpec kToolbarItems[] = {
    {kCmdMainToolbar, u"Main", u"Show or hide the toolbar.", nullptr, true},
    {kCmdDebuggerToolbar, u"JSON Schema Debugger", u"Show or hide the toolbar.", nullptr, true},
};
constexpr LMenuSpec kToolbarsMenu{u"Toolbars", kToolbarItems};

// The true at the end of an entry marks a command that stands for a state, such as wrapped lines,
// rather than a single action. The three views and the split share their ids with buttons in
// kMainTools, so a change of state concerns both places. Zooming has several keys for each
// direction, more than one label can carry, so they stand in kAccelerators.
constexpr LMenuItemSpec kViewItems[] = {
    {kCmdTextView, u"Text view", u"", nullptr, true},
    {kCmdGridView, u"Grid view", u"", nullptr, true},
    {kCmdSchemaView, u"JSON Schema view", u"", nullptr, true},
    {0, nullptr},
    {kCmdSplitEditor, u"Split editor window", u"", nullptr, true},
    {kCmdMoveToRightPane, u"Move to right editor pane"},
    {kCmdMoveToLeftPane, u"Move to left editor pane"},
    {0, nullptr},
    {kCmdZoomIn, u"Zoom in"},
    {kCmdZoomOut, u"Zoom out"},
    {0, nullptr},
    {kCmdWrapLines, u"Wrap lines", u"", nullptr, true},
    {kCmdShowLineNumbers, u"Show line numbers", u"", nullptr, true},
    {kCmdShowIndentGuides, u"Show indentation guides", u"", nullptr, true},
    {kCmdShowWhitespace, u"Show whitespace", u"", nullptr, true},
    {kCmdShowLineEnds, u"Show line endings", u"", nullptr, true},
    {0, nullptr},
    {0, u"Toolbars", u"", &kToolbarsMenu},
};

// The debugger entries at the end have the same ids as the buttons of kDebuggerTools; a debugger
// command added or removed here usually needs the same change there.
constexpr LMenuItemSpec kJSONItems[] = {
    {kCmdCheckJSONWellFormed, u"Check if JSON well-formed\tF10",
     u"Checks if the files are JSON well-formed."},
    {kCmdValidateJSON, u"Validate JSON\tF11", u"Validate instance against a JSON Schema."},
    {0, nullptr},
    {kCmdPrettyPrintJSON, u"Pretty-print JSON\tCtrl+Shift+P",
     u"Pretty-print the current JSON content."},
    {kCmdRemoveJSONWhitespace, u"Remove Whitespace from JSON\tCtrl+Shift+R",
     u"Remove Whitespace from JSON."},
    {0, nullptr},
    {kCmdGenerateSampleFromSchema, u"Generate sample document from JSON schema",
     u"Generate sample document from current JSON schema."},
    {kCmdGenerateSchemaFromDocument, u"Generate JSON schema from document",
     u"Generate JSON schema from JSON instance document."},
    {0, nullptr},
    {kCmdConvertJSONToPointerValuePairs, u"Convert JSON to pointer/value pairs",
     u"Convert JSON data to JSONPointer-value pairs as new CSV document."},
    {kCmdUnescapeJSONText, u"Unescape JSON text", u"Remove escaping from JSON content."},
    {kCmdSurroundJSONWithArray, u"Surround JSON with array"},
    {kCmdConvertSubschemaToRef, u"Convert current (sub)schema to $ref\tCtrl+4"},
    {0, nullptr},
    {kCmdConvertJSONToXML, u"Convert JSON to XML", u"Convert selected JSON files to XML."},
    {kCmdConvertJSONToCSV, u"Convert JSON to CSV file...", u"Convert JSON to CSV file."},
    {kCmdApplyJSONPatch, u"Apply JSONPatch operations...",
     u"Apply JSONPatch operations to document(s)."},
    {0, nullptr},
    {kCmdApplyStylesheetToJSON, u"Apply stylesheet to JSON..."},
    {kCmdShowJSONPointerInStatusLine, u"Display JSON pointer in status line", u"", nullptr, true},
    {0, nullptr},
    {kCmdOpenCustomFormats, u"Open JSON validator custom formats"},
    {kCmdReloadCustomFormats, u"Reload JSON validator custom formats"},
    {0, nullptr},
    {kCmdGenerateSchemaFromLargeInput, u"Generate JSON Schema from (multiple) large input"},
    {kCmdRunStreamingValidator, u"Run JSON Schema streaming validator...",
     u"Run JSON Schema streaming validator for JSON data."},
    {0, nullptr},
    {kCmdDebuggerStart, u"Start debugger\tF7",
     u"Start JSON Schema debugger session with active document."},
    {kCmdDebuggerStepIn, u"Step In\tF8", u"Execute next validation step."},
    {kCmdDebuggerRun, u"Run validation in debugger\tCtrl+F8",
     u"Run JSON validation in debugger and stop on next breakpoint."},
    {kCmdDebuggerBreak, u"Break", u"Break current validation run in debugger."},
    {kCmdDebuggerStop, u"Stop debugger session\tShift+F7", u"Stop JSON Schema debugger session."},
    {kCmdDebuggerBreakOnError, u"Break on error", u"Break on validation error in debugger session.",
     nullptr, true},
};

// Pretty-printing and the conversion to JSON appear again in kExplorerContextItems under the same
// ids, the latter with a slightly different label. An id therefore does not lead to one single
// text: look a label up in the table of the menu being shown.
constexpr LMenuItemSpec kXMLItems[] = {
    {kCmdPrettyPrintXML, u"Pretty-print XML",
     u"Pretty-print the current XML content or the selected XML files."},
    {kCmdValidateWithSchema, u"Validate file(s) with schema"},
    {kCmdCreateXMLFromSchema, u"Create XML from Schema"},
    {0, nullptr},
    {kCmdConvertXMLToJSON, u"Convert XML to JSON...", u"Convert selected XML files to JSON."},
};

// Select all carries no key here, because Ctrl+A in the menu bar already belongs to
// kCmdEditSelectAll.
constexpr LMenuItemSpec kExplorerItems[] = {
    {kCmdOpenCurrentFolder, u"Open current path in the file manager",
     u"Open current folder in the desktop's file manager."},
    {kCmdExplorerNewFolder, u"New folder"},
    {kCmdExplorerCopyPath, u"Copy path to Clipboard"},
    {0, nullptr},
    {kCmdExplorerSelectAll, u"Select all"},
    {kCmdExplorerInvertSelection, u"Invert selection"},
    {0, nullptr},
    {kCmdExplorerProperties, u"P&roperties"},
    {0, nullptr},
    {kCmdConvertCSV, u"Convert CSV file...", u"Convert a CSV input file to XML or JSON."},
    {0, nullptr},
    {kCmdFindInvalidXML, u"Find invalid XML...", u"Validate the XML files of the selected folder."},
    {kCmdCheckFolderWellFormed, u"Check for well-formed XML...",
     u"Check the XML files of the selected folder for well-formedness."},
    {0, nullptr},
    {kCmdBatchTask, u"Configure and run batch task...",
     u"Show dialog to configure and run a batch task."},
};

// One placeholder entry stands where the tools go. Both the Tools menu and the explorer's context
// menu point to kRunWithToolMenu, so a change to this entry shows in both.
constexpr LMenuItemSpec kRunWithToolItems[] = {
    {kCmdRunWithToolPlaceholder, u"dummy"},
};
constexpr LMenuSpec kRunWithToolMenu{u"Run with Tool...", kRunWithToolItems};

// Shown on its own rather than in the menu bar, so it can label Select all with Ctrl+A for the
// explorer's command, although the Edit menu gives that key to kCmdEditSelectAll. Making these
// shortcuts active for the whole frame would set the two commands against each other.
constexpr LMenuItemSpec kExplorerContextItems[] = {
    {kCmdOpenSelected, u"Open in Editor\tCtrl+O"},
    {0, nullptr},
    {kCmdCheckJSONWellFormed, u"Check if JSON well-formed"},
    {kCmdRunStreamingValidator, u"Run JSON Schema streaming validator..."},
    {kCmdGenerateSchemaFromLargeInput, u"Generate JSON Schema from (multiple) large input"},
    {0, u"Run with Tool...", u"", &kRunWithToolMenu},
    {0, nullptr},
    {kCmdPrettyPrintXML, u"Pretty-print XML"},
    {kCmdConvertXMLToJSON, u"Convert XML to JSON"},
    {kCmdConvertJSONToXML, u"Convert JSON to XML"},
    {kCmdConvertJSONToCSV, u"Convert JSON to CSV file..."},
    {kCmdConvertCSV, u"Convert CSV file..."},
    {kCmdApplyJSONPatch, u"Apply JSONPatch operations..."},
    {0, nullptr},
    {kCmdExplorerCopyPath, u"Copy path to Clipboard"},
    {kCmdExplorerSelectAll, u"Select all\tCtrl+A"},
    {kCmdExplorerInvertSelection, u"Invert selection"},
    {0, nullptr},
    {kCmdExplorerDelete, u"Delete\tDel"},
    {kCmdExplorerCopy, u"Copy"},
    {kCmdExplorerNewFolder, u"New folder"},
    {0, nullptr},
    {kCmdExplorerProperties, u"P&roperties"},
};

// All four entries carry the state flag: each one switches a background feature on or off instead
// of starting a task.
constexpr LMenuItemSpec kPerformanceItems[] = {
    {kCmdToggleInstantValidation, u"Instant JSON data validation", u"", nullptr, true},
    {kCmdToggleSampleData, u"Generate JSON sample data from schema", u"", nullptr, true},
    {kCmdToggleSchemaAnalyzer, u"Run JSON schema analyzer", u"", nullptr, true},
    {kCmdTogglePointerResolving, u"Resolve JSONPointer location and schema context", u"", nullptr,
     true},
};
constexpr LMenuSpec kPerformanceMenu{u"Performance", kPerformanceItems};

constexpr LMenuItemSpec kToolsItems[] = {
    {kCmdOptions, u"Options..."},
    {kCmdCustomize, u"Customize...", u"Customize the toolbars and see the commands of the menus."},
    {0, u"Performance", u"", &kPerformanceMenu},
    {0, nullptr},
    {0, u"Run with Tool...", u"", &kRunWithToolMenu},
};

constexpr LMenuItemSpec kHelpItems[] = {
    {kCmdHelpContents, u"Contents", u"Open local help pages."},
    {kCmdOnlineTutorials, u"Online Screencast Tutorials"},
    {kCmdOnlineHelp, u"Online Help pages", u"Opens the online help pages in web browser."},
    {kCmdOnlineContactForm, u"Online Contact form"},
    {0, nullptr},
    {kCmdAbout, u"&About Tesloom...",
     u"Display program information, version number and copyright."},
};

// The order here is the order of the menus in the bar. The access keys F, E, V, T and H are taken;
// JSON, XML and File Explorer have none, so a new mark should use another letter. The context menu
// and the profiler's items are missing on purpose of use: they have accessors of their own.
constexpr LMenuSpec kMenus[] = {
    {u"&File", kFileItems},   {u"&Edit", kEditItems}, {u"&View", kViewItems},
    {u"JSON", kJSONItems},    {u"XML", kXMLItems},    {u"File Explorer", kExplorerItems},
    {u"&Tools", kToolsItems}, {u"&Help", kHelpItems},
};

// An entry either names a wxWidgets art id and the shared name "document", or leaves the art id
// empty and gives a name of its own. A divider has id 0 and null strings, while a real tool uses
// an empty string for a text it lacks, so test the id before reading the strings. The first flag
// marks buttons that stay pressed. Only kCmdProfilerData sets the second flag, which is why it has
// to write out false for the first.
constexpr LToolSpec kMainTools[] = {
    {kCmdNewFile, u"New file", u"", "wxART_NEW", "document"},
    {kCmdOpenSelected, u"Open in editor", u"", "wxART_FILE_OPEN", "document"},
    {kCmdOpenSelectedInLargeFileViewer, u"Open in Large File Viewer", u"", "wxART_NORMAL_FILE",
     "document"},
    {kCmdSave, u"Save document", u"", "wxART_FILE_SAVE", "document"},
    {kCmdOpenCurrentFolder, u"Open current folder", u"", "wxART_FOLDER_OPEN", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdReload, u"Reload", u"", "wxART_REFRESH", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdCheckJSONWellFormed, u"Check if JSON well-formed", u"", "", "json-well-formed"},
    {kCmdValidateJSON, u"Validate against JSON Schema", u"", "", "json-validate"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdToggleProfiling, u"Toggle profiling visualization", u"Profiling", "", "profiling", true},
    {kCmdProfilerData, u"Profiling data", u"", "", "profiling-data", false, true},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdToggleAnnotations, u"Toggle editor annotations", u"", "", "annotations", true},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdBatchTask, u"Configure and run batch task", u"Batch validation", "", "batch"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdEditCut, u"Cut", u"", "wxART_CUT", "document"},
    {kCmdEditCopy, u"Copy", u"", "wxART_COPY", "document"},
    {kCmdEditPaste, u"Paste", u"", "wxART_PASTE", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdEditUndo, u"Undo", u"", "wxART_UNDO", "document"},
    {kCmdEditRedo, u"Redo", u"", "wxART_REDO", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdCopyJSONPointer, u"Copy JSON pointer to clipboard", u"", "", "json-pointer"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdNavigateBackward, u"Navigate Backward", u"", "wxART_GO_BACK", "document"},
    {kCmdNavigateForward, u"Navigate Forward", u"", "wxART_GO_FORWARD", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdTextView, u"Switch to Text view", u"Text view", "", "view-text", true},
    {kCmdGridView, u"Switch to Grid view", u"Grid view", "", "view-grid", true},
    {kCmdSchemaView, u"Switch to JSON Schema view", u"Schema view", "", "view-schema", true},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdSplitEditor, u"Split editor window", u"", "", "split-editor", true},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdHelpContents, u"Help contents", u"", "wxART_HELP", "document"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdFeedback, u"Open feedback dialog", u"Give Feedback", "", "feedback"},
};

// Break on error is the one button here with the state flag; the others each trigger a single step
// of the session.
constexpr LToolSpec kDebuggerTools[] = {
    {kCmdDebuggerStart, u"Start debugger", u"Debug validation", "", "debug-start"},
    {kCmdDebuggerStepIn, u"Step In", u"", "", "debug-step-in"},
    {kCmdDebuggerRun, u"Run validation in debugger", u"", "", "debug-run"},
    {kCmdDebuggerBreak, u"Break", u"", "", "debug-break"},
    {kCmdDebuggerStop, u"Stop debugger session", u"", "", "debug-stop"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {kCmdDebuggerBreakOnError, u"Break on error", u"", "", "debug-break-on-error", true},
};

constexpr LMenuItemSpec kProfilerDataItems[] = {
    {kCmdProfilerHits, u"Hits", u"", nullptr, true},
    {kCmdProfilerTime, u"Time", u"", nullptr, true},
    {kCmdProfilerTimePerHit, u"Time per hit", u"", nullptr, true},
};

// A width of -1 is the wxWidgets mark for a field that takes what the fixed ones leave. Those add
// up to 592, so a bar 1000 wide leaves about 408 for the first field, less the borders. Code that
// sets a field by its index depends on this order: CAP is 4, NUM is 5 and SCRL is 6. The fields
// with a null text have no fixed label.
constexpr LStatusFieldSpec kStatusFields[] = {
    {-1, nullptr}, {160, nullptr}, {200, nullptr}, {100, nullptr},
    {44, u"CAP"},  {44, u"NUM"},   {44, u"SCRL"},
};

}  // namespace

// Keys without a menu item of their own (or a second key of one).
constexpr LAcceleratorSpec kAccelerators[] = {
    {kAccelCtrl, kKeyF3, kCmdFindSelectionFromEnd},
    {kAccelCtrl, ']', kCmdGoToMatchingBrace},
    {kAccelCtrl | kAccelShift, ',', kCmdNavigateBackward},
    {kAccelCtrl | kAccelShift, '.', kCmdNavigateForward},
    // The plus and minus keys of the main block and of the keypad.
    {kAccelCtrl, '=', kCmdZoomIn},
    {kAccelCtrl, '+', kCmdZoomIn},
    {kAccelCtrl, kKeyKeypadAdd, kCmdZoomIn},
    {kAccelCtrl, '-', kCmdZoomOut},
    {kAccelCtrl, kKeyKeypadSubtract, kCmdZoomOut},
    // Folding: Alt with the keypad's operators.
    {kAccelAlt, kKeyKeypadSubtract, kCmdCollapseLine},
    {kAccelAlt, kKeyKeypadAdd, kCmdExpandLine},
    {kAccelAlt, kKeyKeypadDivide, kCmdCollapseLineAndChildren},
    {kAccelAlt, kKeyKeypadMultiply, kCmdExpandLineAndChildren},
};

// Several rows may lead to one command, as the three for zooming in do, but a pair of modifiers
// and key should occur only once, or it is unclear which command it runs.
std::span<const LAcceleratorSpec> AcceleratorTable() {
  return kAccelerators;
}

// Ctrl with a letter inserts and Ctrl+Alt with the same letter appends: B for an object, L for an
// array, U for a value. The keys are kept apart from kAccelerators, so installing the general
// table does not bring them along. Their codes are printable characters, which AcceleratorText can
// spell out.
constexpr LAcceleratorSpec kGridInsertKeys[] = {
    {kAccelCtrl, 'B', kCmdInsertObject}, {kAccelCtrl | kAccelAlt, 'B', kCmdAppendObject},
    {kAccelCtrl, 'L', kCmdInsertArray},  {kAccelCtrl | kAccelAlt, 'L', kCmdAppendArray},
    {kAccelCtrl, 'U', kCmdInsertValue},  {kAccelCtrl | kAccelAlt, 'U', kCmdAppendValue},
};

std::span<const LAcceleratorSpec> GridInsertKeyTable() {
  return kGridInsertKeys;
}

// Builds the text in the fixed order Ctrl, Alt, Shift, however the flags were combined: the key
// for kCmdAppendObject becomes "Ctrl+Alt+B".
std::u16string AcceleratorText(const LAcceleratorSpec& key) {
  std::u16string text;
  if (key.modifiers & kAccelCtrl) text += u"Ctrl+";
  if (key.modifiers & kAccelAlt) text += u"Alt+";
  if (key.modifiers & kAccelShift) text += u"Shift+";
  // Only codes from 0x20 to 0x7e are characters that can be copied as they are. Any other code
  // adds nothing and leaves just the modifiers, so this function suits character keys.
  if (key.key >= 0x20 && key.key < 0x7f) text += static_cast<char16_t>(key.key);
  return text;
}

std::span<const LMenuSpec> MenuBarTable() {
  return kMenus;
}
std::span<const LToolSpec> MainToolbarTable() {
  return kMainTools;
}
std::span<const LToolSpec> DebuggerToolbarTable() {
  return kDebuggerTools;
}
// Returns bare items without a title, unlike MenuBarTable, whose entries pair a title with their
// items.
std::span<const LMenuItemSpec> ProfilerDataMenuTable() {
  return kProfilerDataItems;
}
std::span<const LStatusFieldSpec> StatusBarTable() {
  return kStatusFields;
}

// With a document "a.json" the title is that name, " - " and kFrameTitle; without a name the
// divider is left out too. The view is copied into a string first because the joining operator
// needs one.
std::u16string MainFrameTitle(std::u16string_view documentName) {
  if (documentName.empty()) return kFrameTitle;
  return std::u16string(documentName) + u" - " + kFrameTitle;
}

// Relies on the numeric order of the ids: copy, cut, paste, select all and undo must lie between
// kCmdEditClear and kCmdEditRedo. An unrelated id placed in that range would be taken for an edit
// command, and one moved out of it would get no answer from EditCommandEnabled.
bool IsEditCommand(int id) {
  return id >= kCmdEditClear && id <= kCmdEditRedo;
}

// Gives three answers: true, false, or no value when the decision lies elsewhere. A caller has to
// check for a value before reading it, since an optional that holds false still counts as true in
// a condition.
std::optional<bool> EditCommandEnabled(int id, LEditFocus focus, bool hasSelection, bool canUndo) {
  if (!IsEditCommand(id)) return std::nullopt;
  switch (focus) {
    case LEditFocus::PaneEditor:
      // Holds for the whole edit range, so hasSelection and canUndo play no part when a pane's
      // editor has the focus.
      return true;
    case LEditFocus::EditBox:
      // In an edit box without a selection, copy and cut give false while paste still gives true.
      // Redo and clear fall to the default and are disabled.
      switch (id) {
        case kCmdEditCopy:
        case kCmdEditCut:
          return hasSelection;
        case kCmdEditPaste:
        case kCmdEditSelectAll:
          return true;
        case kCmdEditUndo:
          return canUndo;
        default:
          return false;
      }
    // Leaving the switch here ends in no value, which means undecided and must not be shown as
    // disabled.
    case LEditFocus::DocumentView:
    case LEditFocus::Other:
      break;
  }
  return std::nullopt;
}

std::span<const LMenuItemSpec> ExplorerContextMenuTable() {
  return kExplorerContextItems;
}
