#pragma once
// The docking panes of the main frame and the layout of a first start. The
// frame builds its panes and groups from these tables; tests read them too.
//
// Panes that share a place are pages of one notebook, a "dock group"; a group
// of one pane shows that pane alone.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// Control ids of the thirteen panes.
enum LPaneId : int {
  kPaneResults = 59650,
  kPaneFindReplace = 59651,
  kPaneQuickAssociations = 59652,
  kPaneXPathEvaluator = 59653,
  kPanePreview = 59654,
  kPaneWebServiceQuery = 59657,
  kPaneSchemaInfo = 59658,
  kPaneElements = 59659,
  kPaneFileExplorer = 59661,
  kPaneReports = 59662,
  kPaneSchemaDebugger = 59664,
  kPaneTesting = 59665,
  kPaneJSONPatch = 59668,
};

struct LPaneSpec {
  int id;
  const char16_t* caption;
  int width;  // the creation size before docking
  int height;
};

// The panes in the order the frame creates them.
std::span<const LPaneSpec> PaneTable();
const LPaneSpec* FindPaneSpec(int id);

enum class LDockSide { Top, Bottom, Left, Right };

struct LDockGroupSpec {
  const char* name;  // the group's name in the saved layout
  LDockSide side;
  int position;  // order of the groups on one side (left to right, top to bottom)
  int width;     // the docking rectangle
  int height;
  std::span<const int> pages;  // pane ids, in tab order
  int activePage;              // the pane id shown first
};

// The groups of the first-start layout: Results, XPath Evaluator and Find and
// Replace (with Quick Associations, active) along the bottom; Elements (with
// JSONPatch, Preview and Web Service Query) and Schema Info (with Schema
// Debugger) at the right; File Explorer (with Reports and Testing) at the left.
std::span<const LDockGroupSpec> FirstStartDockGroups();
// The group that holds the pane `id`; null for an unknown id.
const LDockGroupSpec* FindDockGroupOfPane(int id);

// One toolbar of a row of docked toolbars: where it starts along the row and
// how wide it is.
struct LToolbarSlot {
  int position = 0;
  int width = 0;
  bool operator==(const LToolbarSlot&) const = default;
};

// The places of the toolbars of one row, given in row order with their own
// widths, in a row `available` wide. Bars that would overlap are pushed
// along, as the docking manager does. When the last one would then reach
// past the row's end, the bars are packed from the start and give up the
// excess, the widest first, each down to `minimumWidth` (their hidden tools
// go to their overflow menus), so that every bar stays in view.
std::vector<LToolbarSlot> FitToolbarRow(std::span<const LToolbarSlot> bars, int available,
                                        int minimumWidth);
