/*
 * Holds the fixed tables of panes and dock groups, with linear lookups over them, and fits a row
 * of toolbars into a given width. The lookups return pointers into static tables, which stay valid
 * for the whole run and must not be freed. The toolbar fitting is independent of the tables and
 * works on a copy of its input.
 */
#include "frame/PaneLayout.h"

#include <algorithm>

namespace {

constexpr LPaneSpec kPanes[] = {
    {kPanePreview, u"Preview", 200, 200},
    {kPaneResults, u"Results", 900, 380},
    {kPaneFindReplace, u"Find and Replace", 900, 380},
    {kPaneQuickAssociations, u"Quick Associations", 900, 380},
    {kPaneXPathEvaluator, u"XPath Evaluator", 900, 380},
    {kPaneJSONPatch, u"JSONPatch", 520, 520},
    {kPaneWebServiceQuery, u"Web Service Query", 520, 420},
    {kPaneSchemaInfo, u"Schema Info", 520, 420},
    {kPaneSchemaDebugger, u"Schema Debugger", 520, 420},
    {kPaneElements, u"Elements", 520, 520},
    {kPaneFileExplorer, u"File Explorer", 420, 360},
    {kPaneReports, u"Reports", 420, 360},
    {kPaneTesting, u"Testing", 420, 360},
};

// The page arrays need static storage because the group table's spans point at them without
// copying.
constexpr int kResultsGroup[] = {kPaneResults};
constexpr int kXPathGroup[] = {kPaneXPathEvaluator};
constexpr int kFindGroup[] = {kPaneFindReplace, kPaneQuickAssociations};
constexpr int kElementsGroup[] = {kPaneElements, kPaneJSONPatch, kPanePreview,
                                  kPaneWebServiceQuery};
constexpr int kSchemaInfoGroup[] = {kPaneSchemaInfo, kPaneSchemaDebugger};
constexpr int kExplorerGroup[] = {kPaneFileExplorer, kPaneReports, kPaneTesting};

// Each pane id stands in exactly one group, so a lookup by pane has a single answer. The active
// page must be one of the group's own pages; it need not be the first tab, as "find" shows.
constexpr LDockGroupSpec kGroups[] = {
    {"results", LDockSide::Bottom, 0, 900, 380, kResultsGroup, kPaneResults},
    {"xpath", LDockSide::Bottom, 1, 900, 380, kXPathGroup, kPaneXPathEvaluator},
    {"find", LDockSide::Bottom, 2, 900, 380, kFindGroup, kPaneQuickAssociations},
    {"elements", LDockSide::Right, 0, 520, 420, kElementsGroup, kPaneElements},
    {"schemainfo", LDockSide::Right, 1, 520, 420, kSchemaInfoGroup, kPaneSchemaInfo},
    {"explorer", LDockSide::Left, 0, 420, 360, kExplorerGroup, kPaneFileExplorer},
};

}  // namespace

std::span<const LPaneSpec> PaneTable() {
  return kPanes;
}

const LPaneSpec* FindPaneSpec(int id) {
  for (const auto& p : kPanes)
    if (p.id == id) return &p;
  return nullptr;
}

std::span<const LDockGroupSpec> FirstStartDockGroups() {
  return kGroups;
}

const LDockGroupSpec* FindDockGroupOfPane(int id) {
  for (const auto& g : kGroups)
    for (int page : g.pages)
      if (page == id) return &g;
  return nullptr;
}

std::vector<LToolbarSlot> FitToolbarRow(std::span<const LToolbarSlot> bars, int available,
                                        int minimumWidth) {
  std::vector<LToolbarSlot> slots(bars.begin(), bars.end());
  int offset = 0;
  for (LToolbarSlot& slot : slots) {
    // A bar moves right only if it would overlap its predecessor; gaps are kept.
    slot.position = std::max(slot.position, offset);
    offset = slot.position + slot.width;
  }
  if (offset <= available) return slots;
  int total = 0;
  for (const LToolbarSlot& slot : slots) total += slot.width;
  // With 600 available and a minimum of 150, bars of 300, 400 and 100 exceed the row by 200. The
  // 400 bar drops to 200, and the bars end up at 0, 300 and 500.
  int excess = total - available;
  // The widest bar gives up first, down to the minimum, then the next.
  std::vector<LToolbarSlot*> byWidth;
  for (LToolbarSlot& slot : slots) byWidth.push_back(&slot);
  // Sorting pointers leaves the row order alone, and the stable sort lets the earlier of two
  // equally wide bars shrink first.
  std::stable_sort(
      byWidth.begin(), byWidth.end(),
      [](const LToolbarSlot* a, const LToolbarSlot* b) { return a->width > b->width; });
  for (LToolbarSlot* slot : byWidth) {
    // The excess can be zero or negative when gaps alone overran the row; packing then suffices
    // and no bar shrinks.
    if (excess <= 0) break;
    // The inner maximum keeps a bar already below the minimum at its width. If all bars reach
    // their minimum, the row may still be longer than the space.
    const int take = std::min(excess, std::max(slot->width - minimumWidth, 0));
    slot->width -= take;
    excess -= take;
  }
  offset = 0;
  for (LToolbarSlot& slot : slots) {
    slot.position = offset;
    offset += slot.width;
  }
  return slots;
}
