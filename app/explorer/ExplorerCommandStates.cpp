/*
 * Decides from tables of command ids, and in the explorer also from the selection, whether a
 * shared command is enabled. ExplorerCommandState turns away ids found in no table, then answers
 * for the always enabled ones, and only then looks at the selection. ReportsCommandState needs the
 * tables alone. Nothing is stored and no window is asked, so the caller finds out where the focus
 * is and passes the selection in.
 */
#include "app/explorer/ExplorerCommandStates.h"

#include <algorithm>
#include <array>

#include "commands/CommandIds.h"

namespace {

constexpr std::array kAlwaysEnabled = {
    kCmdBatchTask,
    kCmdOpenInLargeFileViewer,
    kCmdOpenSelected,
    kCmdOpenWithDialog,
    kCmdNewFile,
    kCmdNewJSONDocument,
    kCmdFeedback,
    kCmdResultsCopyAsXML,
    kCmdNewJSONSchemaDocument,
    kCmdNewJSONLDDocument,
    kCmdOpenFromSchemaLibrary,
    kCmdOpenCustomFormats,
    kCmdReloadCustomFormats,
};

constexpr std::array kExplorerOnly = {
    kCmdExplorerCopyPath, kCmdExplorerSelectAll, kCmdExplorerInvertSelection, kCmdExplorerDelete,
    kCmdExplorerCopy,     kCmdExplorerNewFolder, kCmdExplorerProperties,
};

// An id listed here without a case in ExplorerCommandState falls to the default there and is
// disabled in the explorer.
constexpr std::array kShared = {
    kCmdOpenSelectedInLargeFileViewer,
    kCmdOpenCurrentFolder,
    kCmdGenerateSampleFromSchema,
    kCmdConvertJSONToPointerValuePairs,
    kCmdGenerateSchemaFromDocument,
    kCmdConvertSubschemaToRef,
    kCmdCheckJSONWellFormed,
    kCmdValidateJSON,
    kCmdPrettyPrintJSON,
    kCmdRemoveJSONWhitespace,
    kCmdApplyStylesheetToJSON,
    kCmdShowJSONPointerInStatusLine,
    kCmdOpenAssignedRootSchema,
    kCmdReloadEntryHelpers,
    kCmdUnescapeJSONText,
    kCmdSurroundJSONWithArray,
    kCmdRunStreamingValidator,
    kCmdGenerateSchemaFromLargeInput,
    kCmdConvertJSONToXML,
    kCmdApplyJSONPatch,
    kCmdConvertXMLToJSON,
    kCmdConvertJSONToCSV,
    kCmdConvertCSV,
    kCmdPrettyPrintXML,
};

template <typename Table>
bool Holds(const Table& table, int id) {
  return std::find(table.begin(), table.end(), id) != table.end();
}

LCommandState Enabled(bool enabled) {
  LCommandState state;
  state.Enabled = enabled;
  return state;
}

}  // namespace

bool IsAlwaysEnabledCommand(int id) {
  return Holds(kAlwaysEnabled, id);
}

bool IsExplorerOnlyCommand(int id) {
  return Holds(kExplorerOnly, id);
}

bool IsSharedStateCommand(int id) {
  return IsAlwaysEnabledCommand(id) || IsExplorerOnlyCommand(id) || Holds(kShared, id);
}

// Example: two files and a folder selected give n = 3 with file and folder set. Copying is then
// disabled, the well-formed check and deleting are enabled, and copying the path is disabled
// because it needs n == 1.
std::optional<LCommandState> ExplorerCommandState(int id, const LExplorerSelectionSummary& s,
                                                  bool pointerSwitch) {
  if (!IsSharedStateCommand(id)) return std::nullopt;
  if (IsAlwaysEnabledCommand(id)) return Enabled(true);
  const int n = s.count;
  switch (id) {
    case kCmdShowJSONPointerInStatusLine: {
      // Disabled here, yet the check mark still shows the switch.
      LCommandState state = Enabled(false);
      state.Checked = pointerSwitch;
      return state;
    }
    case kCmdConvertJSONToXML:
    case kCmdConvertXMLToJSON:
    case kCmdConvertJSONToCSV:
    case kCmdConvertCSV:
    case kCmdOpenCurrentFolder:
    case kCmdExplorerSelectAll:
    case kCmdExplorerNewFolder:
      return Enabled(true);
    case kCmdExplorerCopy:
    case kCmdGenerateSchemaFromLargeInput:
      // One folder or drive among the rows is enough to disable these.
      return Enabled(n >= 1 && !s.folder && !s.drive);
    case kCmdOpenSelectedInLargeFileViewer:
    case kCmdPrettyPrintJSON:
    case kCmdRemoveJSONWhitespace:
      return Enabled(n == 1 && s.file);
    case kCmdCheckJSONWellFormed:
    case kCmdApplyJSONPatch:
    case kCmdPrettyPrintXML:
      // One file among the rows is enough; folders beside it do no harm.
      return Enabled(n >= 1 && s.file);
    case kCmdExplorerInvertSelection:
    case kCmdExplorerDelete:
    case kCmdExplorerProperties:
      return Enabled(n >= 1);
    case kCmdExplorerCopyPath:
      return Enabled(n == 1);
    case kCmdRunStreamingValidator:
      return Enabled(n == 1 && !s.folder && !s.drive);
    default:
      return Enabled(false);
  }
}

// An empty result means "not decided here", which differs from a disabled state.
std::optional<LCommandState> ReportsCommandState(int id) {
  if (!IsSharedStateCommand(id)) return std::nullopt;
  return Enabled(IsAlwaysEnabledCommand(id));
}
