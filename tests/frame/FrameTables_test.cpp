/*
 * Checks the fixed tables and small rules behind the main frame: dock groups, toolbar rows,
 * command ids, edit command states, the path handed over as bytes and the stored layout. The table
 * tests walk the real tables and compare them with each other, so an entry added to one table but
 * not to its partner shows up here. The other tests run lists of cases through functions that take
 * plain values. The cases share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "commands/EditCommandDispatch.h"
#include "commands/FrameCommands.h"
#include "frame/FrameLayoutStore.h"
#include "frame/HandOver.h"
#include "frame/PaneLayout.h"

namespace {

TEST(PaneLayout, EveryPaneLivesInExactlyOneDockGroup) {
  std::set<int> seen;
  for (const auto& group : FirstStartDockGroups()) {
    bool activeFound = false;
    for (int id : group.pages) {
      // insert reports false for an id already seen, which catches a pane listed twice. Together
      // with the size comparison after the loop, this shows that the groups cover the pane table:
      // distinct known ids, as many as the table has entries.
      EXPECT_TRUE(seen.insert(id).second) << id << " in two groups";
      EXPECT_NE(FindPaneSpec(id), nullptr) << id;
      // The page shown in front has to be one of the group's own pages.
      activeFound |= id == group.activePage;
    }
    EXPECT_TRUE(activeFound) << group.name;
  }
  EXPECT_EQ(seen.size(), PaneTable().size());
  EXPECT_EQ(FindDockGroupOfPane(12345), nullptr);
}

TEST(PaneLayout, FirstStartPlacesTheGroupsAsTheProgramAlwaysDid) {
  struct Case {
    int pane;
    LDockSide side;
    int position;
    int activePage;
  };
  // Panes with the same side and position are tabs of one group and so name the same active page.
  // Find/Replace and Quick Associations, for example, share position 2 at the bottom, with Quick
  // Associations in front.
  const Case cases[] = {
      {kPaneResults, LDockSide::Bottom, 0, kPaneResults},
      {kPaneXPathEvaluator, LDockSide::Bottom, 1, kPaneXPathEvaluator},
      {kPaneFindReplace, LDockSide::Bottom, 2, kPaneQuickAssociations},
      {kPaneQuickAssociations, LDockSide::Bottom, 2, kPaneQuickAssociations},
      {kPaneElements, LDockSide::Right, 0, kPaneElements},
      {kPaneJSONPatch, LDockSide::Right, 0, kPaneElements},
      {kPanePreview, LDockSide::Right, 0, kPaneElements},
      {kPaneWebServiceQuery, LDockSide::Right, 0, kPaneElements},
      {kPaneSchemaInfo, LDockSide::Right, 1, kPaneSchemaInfo},
      {kPaneSchemaDebugger, LDockSide::Right, 1, kPaneSchemaInfo},
      {kPaneFileExplorer, LDockSide::Left, 0, kPaneFileExplorer},
      {kPaneReports, LDockSide::Left, 0, kPaneFileExplorer},
      {kPaneTesting, LDockSide::Left, 0, kPaneFileExplorer},
  };
  for (const auto& c : cases) {
    const LDockGroupSpec* group = FindDockGroupOfPane(c.pane);
    // An assertion that ends the test, since the lines below dereference the pointer.
    ASSERT_NE(group, nullptr) << c.pane;
    EXPECT_EQ(group->side, c.side) << c.pane;
    EXPECT_EQ(group->position, c.position) << c.pane;
    EXPECT_EQ(group->activePage, c.activePage) << c.pane;
  }
  // Tabs follow the order in which the panes were made tabs of their group.
  const LDockGroupSpec* elements = FindDockGroupOfPane(kPaneElements);
  // The loop above has already asserted that this pane has a group, so the pointer is used
  // unchecked.
  const std::vector<int> order(elements->pages.begin(), elements->pages.end());
  EXPECT_EQ(order,
            (std::vector<int>{kPaneElements, kPaneJSONPatch, kPanePreview, kPaneWebServiceQuery}));
}

// A row of toolbars keeps every bar in view: overlaps are pushed along, and a
// row too narrow packs the bars and takes the excess from the widest first.
TEST(PaneLayout, AToolbarRowKeepsEveryBarInView) {
  using Slots = std::vector<LToolbarSlot>;
  struct Case {
    const char* what;
    Slots bars;
    int available;
    Slots expected;
  };
  // Each slot is a left edge and a width, and the minimum width is 100. Bars of 1500 and 370
  // exceed 1200 by 670, so the wide one drops to 830. Bars of 700 and 300 would fit into 1200, but
  // a start at 1100 would end at 1400, so only the gap goes. For 500 and 400 in 300, the excess is
  // 600: the first gives 400 and reaches its minimum, the second gives the other 200. At the
  // minimum the row may stay wider than the space, as with two bars of 100 in 100.
  const Case cases[] = {
      {"room for both: kept as they are", {{0, 800}, {900, 300}}, 1400, {{0, 800}, {900, 300}}},
      {"overlapping: pushed along", {{0, 800}, {1, 300}}, 1400, {{0, 800}, {800, 300}}},
      {"too narrow: the wide bar gives up the excess",
       {{0, 1500}, {1, 370}},
       1200,
       {{0, 830}, {830, 370}}},
      {"a gap that no longer fits is closed first",
       {{0, 700}, {1100, 300}},
       1200,
       {{0, 700}, {700, 300}}},
      {"the widest gives up to its minimum, then the next",
       {{0, 500}, {1, 400}},
       300,
       {{0, 100}, {100, 200}}},
      {"nothing below the minimum", {{0, 150}, {1, 120}}, 100, {{0, 100}, {100, 100}}},
      {"the order of the row stays", {{0, 300}, {1, 900}}, 800, {{0, 300}, {300, 500}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToolbarRow(c.bars, c.available, 100), c.expected) << c.what;
  }
}

// Collects the ids of the menus at every depth, both toolbars and the panes. Menu and toolbar
// entries with id 0 carry no command and are skipped. Duplicates are kept, which is harmless to a
// check made id by id.
std::vector<int> AllCommandIds() {
  std::vector<int> ids;
  // A std::function rather than auto, because the lambda has to call itself by name for submenus.
  std::function<void(const LMenuSpec&)> walk = [&](const LMenuSpec& menu) {
    for (const auto& item : menu.items) {
      if (item.submenu) walk(*item.submenu);
      if (item.id) ids.push_back(item.id);
    }
  };
  for (const auto& menu : MenuBarTable()) walk(menu);
  for (const auto& t : MainToolbarTable())
    if (t.id) ids.push_back(t.id);
  for (const auto& t : DebuggerToolbarTable())
    if (t.id) ids.push_back(t.id);
  for (const auto& p : PaneTable()) ids.push_back(p.id);
  return ids;
}

// The toolkit id must lie strictly between 0 and 0x7fff and convert back to the same command id.
// The way back also proves that no two commands share a toolkit id, since one toolkit id can only
// return one command.
TEST(FrameCommands, EveryIdSurvivesTheToolkitsIdRangeBothWays) {
  for (int id : AllCommandIds()) {
    const int toolkit = ToToolkitId(id);
    EXPECT_GT(toolkit, 0) << id;
    EXPECT_LT(toolkit, 0x7fff) << id;
    EXPECT_EQ(FromToolkitId(toolkit), id) << id;
  }
}

// Uniqueness is required only within the menus; the toolbar ids are not put into the set, so a
// button may repeat a menu command.
TEST(FrameCommands, MenuIdsAreUniqueAndTheToolbarsHaveTheirButtons) {
  std::set<int> menuIds;
  std::function<void(const LMenuSpec&)> walk = [&](const LMenuSpec& menu) {
    for (const auto& item : menu.items) {
      if (item.submenu) walk(*item.submenu);
      if (item.id) {
        EXPECT_TRUE(menuIds.insert(item.id).second) << "twice in the menus: " << item.id;
      }
    }
  };
  for (const auto& menu : MenuBarTable()) walk(menu);
  EXPECT_TRUE(menuIds.count(kCmdAbout));
  EXPECT_TRUE(menuIds.count(kCmdValidateJSON));

  int labelled = 0;
  // The label pointer is tested before its first character, so both a null and an empty label
  // count as unlabelled.
  for (const auto& t : MainToolbarTable())
    if (t.id && t.label && *t.label) ++labelled;
  EXPECT_EQ(labelled, 6);  // Profiling, Batch validation, the three views, Give Feedback
  EXPECT_EQ(MainToolbarTable().front().id, kCmdNewFile);
  EXPECT_EQ(MainToolbarTable().back().id, kCmdFeedback);
  EXPECT_EQ(DebuggerToolbarTable().front().id, kCmdDebuggerStart);

  const auto fields = StatusBarTable();
  // Ends the test on a wrong count, because the lines below index up to field 6.
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[2].width, 200);
  EXPECT_EQ(fields[3].width, 100);
  EXPECT_EQ(std::u16string(fields[4].indicator), u"CAP");
  EXPECT_EQ(std::u16string(fields[6].indicator), u"SCRL");
}

TEST(EditCommandEnabled, FollowsWhereTheFocusIs) {
  struct Case {
    int id;
    LEditFocus focus;
    bool selection, canUndo;
    std::optional<bool> expected;
  };
  // An empty expectation means that the rule does not decide and leaves the command to others,
  // which differs from disabling it. In an edit box Copy and Cut need a selection and Undo needs
  // something to undo, while Paste and Select All are on without either. Redo is off there even
  // when Undo is possible. A pane editor gets Copy and Redo enabled whatever the two flags say.
  const Case cases[] = {
      {kCmdEditCopy, LEditFocus::EditBox, false, false, false},
      {kCmdEditCopy, LEditFocus::EditBox, true, false, true},
      {kCmdEditCut, LEditFocus::EditBox, true, false, true},
      {kCmdEditPaste, LEditFocus::EditBox, false, false, true},
      {kCmdEditSelectAll, LEditFocus::EditBox, false, false, true},
      {kCmdEditUndo, LEditFocus::EditBox, false, true, true},
      {kCmdEditUndo, LEditFocus::EditBox, false, false, false},
      {kCmdEditRedo, LEditFocus::EditBox, true, true, false},
      {kCmdEditRedo, LEditFocus::PaneEditor, false, false, true},
      {kCmdEditCopy, LEditFocus::PaneEditor, false, false, true},
      {kCmdEditCopy, LEditFocus::Other, true, true, std::nullopt},
      {kCmdEditCopy, LEditFocus::DocumentView, true, true, std::nullopt},
      {kCmdValidateJSON, LEditFocus::EditBox, true, true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EditCommandEnabled(c.id, c.focus, c.selection, c.canUndo), c.expected)
        << c.id << " focus " << static_cast<int>(c.focus);
}

TEST(UpdateEditCommand, EachCommandAsksOnlyItsOwnStateAndAnEmptyOneIsLeftToOthers) {
  // Has just the one method the update calls. The optional stays empty until then, so an untouched
  // item can be told from a disabled one.
  struct Item {
    std::optional<bool> enabled;
    void Enable(bool on) { enabled = on; }
  };
  // Neighbouring commands' states differ, so a command that read its
  // neighbour's state shows; Select All is not the target's. Each state
  // counts its calls: asking whether Paste can run queries the clipboard,
  // so no command may ask another's state.
  std::vector<int> asked;
  // Makes a callback that records its id and returns a fixed answer. The id and answer are copied,
  // but the list is held by reference, so it must outlive the states.
  auto state = [&asked](int id, bool on) {
    return [&asked, id, on] {
      asked.push_back(id);
      return on;
    };
  };
  const LEditCommandStates states{.copy = state(kCmdEditCopy, true),
                                  .cut = state(kCmdEditCut, false),
                                  .paste = state(kCmdEditPaste, true),
                                  .selectAll = nullptr,
                                  .undo = state(kCmdEditUndo, false),
                                  .redo = state(kCmdEditRedo, true)};
  const std::pair<int, std::optional<bool>> cases[] = {
      {kCmdEditCopy, true},        {kCmdEditCut, false},
      {kCmdEditPaste, true},       {kCmdEditUndo, false},
      {kCmdEditRedo, true},        {kCmdEditSelectAll, std::nullopt},
      {kCmdNewFile, std::nullopt}, {kCmdValidateJSON, std::nullopt},
  };
  for (const auto& [id, expected] : cases) {
    Item item;
    asked.clear();
    EXPECT_EQ(UpdateEditCommand(item, id, states), expected.has_value()) << id;
    EXPECT_EQ(item.enabled, expected) << id;
    // Comparing the whole list also catches a state that is asked twice.
    EXPECT_EQ(asked, expected ? std::vector<int>{id} : std::vector<int>{}) << id;
  }
}

TEST(HandOverPath, TheByteCountAndTheFirstZeroEndThePath) {
  const std::vector<unsigned char> encoded = EncodeHandOverPath(u"/tmp/a\u00e9.json");
  // Each character takes two bytes. The path has 12 characters and a closing zero, which makes 26
  // bytes.
  EXPECT_EQ(encoded.size(), 2 * (12 + 1));
  EXPECT_EQ(DecodeHandOverPath(encoded), u"/tmp/a\u00e9.json");

  // Eight bytes hold exactly the four characters of /tmp, so here the byte count alone ends the
  // path.
  std::vector<unsigned char> cut(encoded.begin(), encoded.begin() + 8);  // no zero inside
  EXPECT_EQ(DecodeHandOverPath(cut), u"/tmp");
  cut.push_back('x');  // an odd last byte is no character
  EXPECT_EQ(DecodeHandOverPath(cut), u"/tmp");
  // The encoded text already ends with its zero character, so the added one lies behind it and
  // must be ignored.
  std::vector<unsigned char> zeroInside = EncodeHandOverPath(u"ab");
  zeroInside.insert(zeroInside.end(), {'c', 0});
  EXPECT_EQ(DecodeHandOverPath(zeroInside), u"ab");
  EXPECT_EQ(DecodeHandOverPath({}), u"");
}

TEST(FrameLayoutStore, TextFormsReadBackAndSkipWhatIsMalformed) {
  const std::vector<std::pair<std::u16string, int>> pages = {{u"find", 59652},
                                                             {u"explorer", 59665}};
  EXPECT_EQ(ParseActivePages(FormatActivePages(pages)), pages);
  // A malformed entry is dropped without ending the parse: an empty name, a missing equals sign
  // and a value that is no number are skipped, and z=3 after them is still read.
  EXPECT_EQ(ParseActivePages(u"find=1;=2;bad;x=y;z=3"),
            (std::vector<std::pair<std::u16string, int>>{{u"find", 1}, {u"z", 3}}));

  LFrameLayout layout;
  // A negative position must survive, as a window may sit left of the main screen. The refused
  // texts below have too few or too many fields, a negative third field or a letter.
  layout.X = -5;
  layout.Y = 20;
  layout.Width = 1000;
  layout.Height = 700;
  layout.Maximized = true;
  LFrameLayout read;
  ASSERT_TRUE(ParsePlacement(FormatPlacement(layout), read));
  EXPECT_EQ(read.X, -5);
  EXPECT_EQ(read.Height, 700);
  EXPECT_TRUE(read.Maximized);
  for (const char16_t* bad : {u"", u"1,2,3,4", u"1,2,3,4,5,6", u"1,2,-3,4,0", u"a,2,3,4,0"})
    EXPECT_FALSE(ParsePlacement(bad, read)) << "malformed placement accepted";
}

}  // namespace
