/*
 * Drives the options sheet without a window: the settings are read into a set of pages, a test
 * edits them as the user would, and applying writes them back. Flags on the pages tell which ones
 * were shown, and that decides whether their values are taken. A fake host stands in for the
 * application and records saving, rebuilding, Java loading and messages in call order. The later
 * tests call the colour and file extension tables directly, to pin down fallbacks, duplicates and
 * sorting.
 */
#include "app/options/OptionsSheetModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records what applying the sheet asked of the application.
class FakeHost : public LOptionsApplyHost {
public:
  void SaveTools(const CToolsCollection& tools) override {
    calls.push_back("tools");
    // Keeps a copy, so a test can compare what was handed over for saving with the live
    // collection.
    savedTools = tools;
  }
  void SaveCertificates(const LCertificatesCollection&) override {
    calls.push_back("certificates");
  }
  void SaveSettingsFiles() override { calls.push_back("files"); }
  void RebuildToolButtons() override { calls.push_back("buttons"); }
  void RebuildXSLEngine() override { calls.push_back("engine"); }
  void SaveEditorFont() override { calls.push_back("fonts"); }
  void ApplyFontsAndColors() override { calls.push_back("views"); }
  bool LoadJavaRuntime(const std::u16string& path, std::u16string& log) override {
    calls.push_back("java");
    // One path loads and any other fails, so no Java runtime is needed. The log filled below ends
    // up in the message to the user.
    if (path == u"/good/libjvm.so") return true;
    log = u"LoadLibrary(" + path + u") failed.\n";
    return false;
  }
  void ShowJavaRuntimeLoaded() override { calls.push_back("java loaded"); }
  void ShowMessage(const std::u16string& text, bool information) override {
    // Both vectors grow together: the same index gives a message's text and its information flag.
    messages.push_back(text);
    informations.push_back(information);
  }

  std::vector<std::string> calls;
  std::vector<std::u16string> messages;
  std::vector<bool> informations;
  CToolsCollection savedTools;
};

// The keys the sheet's pages edit, as one text.
std::string KeysOfTheSheet(const LAppOptions& o) {
  // Two snapshots compare as one string, taken before and after an apply, so a change in any of
  // these keys shows.
  std::string text;
  auto add = [&](auto value) { text += std::to_string(value) + ","; };
  add(o.XSLEngine);
  // Narrowed character by character, which loses nothing for ASCII paths.
  text += std::string(o.SaxonClassPath.begin(), o.SaxonClassPath.end()) + ",";
  add(o.MaxCountParserResults);
  add(o.MaxCountDisplayResults);
  add(o.CheckJSONWellFormedOnOpen);
  add(o.ShowJSONValidationAnnotations);
  add(o.CheckXMLWellFormedOnOpen);
  add(o.GeneratePreviewOnOpen);
  add(o.OnOpenJSONUseGrid);
  add(o.GridCompactHorizMode);
  add(o.NoDetectionDefaultEncoding);
  add(o.LargeFileViewSize);
  add(o.TextViewTabWidth);
  add(o.TextViewUseTabForIndent);
  add(o.SetUIModeStartup);
  text += std::string(o.JavaRuntimePath.begin(), o.JavaRuntimePath.end());
  return text;
}

// Holds what the sheet reads and writes. Table driven tests build a new one for each row, so that
// an earlier apply cannot colour the next result.
struct World {
  LAppOptions options;
  CToolsCollection tools;
  LCertificatesCollection certificates;
  LColorScheme colors;
  FakeHost host;

  World() {
    // Recognisable values for later checks: 77 and 3 are what must still stand after bad input for
    // the size and the tab width.
    options.LargeFileViewSize = 77;
    options.TextViewTabWidth = 3;
    options.XSLEngine = 1;
    options.MaxCountParserResults = 321;
    // No look is scheduled for the next start, and the light look (1) is active.
    options.SetUIModeStartup = 0;
    options.ActiveUIMode = 1;
    CTool tool;
    tool.Title = u"old";
    tools.push_back(tool);
    colors.SetEntry(u"color_json_name", u"JSON Name", 0x140096);
  }
  LOptionsPages Pages() const { return ReadOptionsPages(options, tools, certificates, colors); }
  // The pages stay unchanged, so a test can edit one field and apply the same set again.
  void Apply(const LOptionsPages& pages) {
    ApplyOptionsPages(pages, options, tools, certificates, colors, host);
  }
};

}  // namespace

TEST(OptionsSheet, OkAfterOnlyTheToolsPageRewritesTheToolsAndKeepsEveryOtherSetting) {
  World world;
  const std::string before = KeysOfTheSheet(world.options);
  const std::vector<LColorEntry> colorsBefore = world.colors.Entries;
  LOptionsPages pages = world.Pages();
  // Marks the page as visited; without this flag the new title below would be dropped.
  pages.toolsShown = true;
  pages.tools.front().Title = u"renamed";
  // Values of pages never shown are not taken, whatever they hold.
  pages.xslEngine = 0;
  pages.largeFileViewSizeText = u"5";
  pages.darkMode = true;
  world.Apply(pages);

  EXPECT_EQ(world.tools.front().Title, u"renamed");
  EXPECT_EQ(world.host.savedTools.front().Title, u"renamed");
  EXPECT_EQ(KeysOfTheSheet(world.options), before);
  EXPECT_EQ(world.options.SetUIModeStartup, 0u);
  ASSERT_EQ(world.colors.Entries.size(), colorsBefore.size());
  EXPECT_TRUE(world.host.messages.empty());
  // The whole sequence is compared, order included. Certificates are missing because their page
  // was not shown, while the font, engine and view steps run although nothing of theirs changed.
  EXPECT_EQ(world.host.calls,
            (std::vector<std::string>{"tools", "files", "buttons", "engine", "fonts", "views"}));
}

TEST(OptionsSheet, EditorNumbersTakeLeadingDigitsAndKeepTheOldValueOnBadInput) {
  // Leading blanks are skipped and reading stops at the first character that is no digit, so "12x"
  // gives 12. Text without digits, 0 and 1000 leave the 77 of the world in place; 1 and 250 lie
  // inside the accepted range.
  const struct {
    const char16_t* text;
    std::uint32_t expected;
  } cases[] = {
      {u"12x", 12}, {u"x", 77}, {u"", 77}, {u"0", 77}, {u" 250", 250}, {u"1000", 77}, {u"1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    World world;
    LOptionsPages pages = world.Pages();
    pages.toolsShown = true;
    pages.editorShown = true;
    pages.largeFileViewSizeText = c.text;
    world.Apply(pages);
    EXPECT_EQ(world.options.LargeFileViewSize, c.expected);
  }
  World world;
  LOptionsPages pages = world.Pages();
  pages.editorShown = true;
  // Zero is refused and the 3 stays. The same pages are then applied with 8, which shows that a
  // refused value does not block a later one.
  pages.tabWidthText = u"0";
  world.Apply(pages);
  EXPECT_EQ(world.options.TextViewTabWidth, 3u);
  pages.tabWidthText = u"8";
  world.Apply(pages);
  EXPECT_EQ(world.options.TextViewTabWidth, 8u);
}

TEST(OptionsSheet, DarkModeIsScheduledForTheNextStartWithItsMessage) {
  // Here active is the look in use (1 light, 2 dark) and startup the value stored for the next
  // start, where 0 schedules nothing. A look is scheduled when the tick differs from the active
  // one: active 1 and ticked stores 2.
  const struct {
    std::uint32_t active;
    bool ticked;
    std::uint32_t startup;
    bool message;
  } cases[] = {
      {1, true, 2, true},    // ticked in the light look
      {2, false, 1, true},   // cleared in the dark look
      {1, false, 0, false},  // left as shown
      {2, true, 0, false},
  };
  for (const auto& c : cases) {
    // Packs the row into one number for the trace: 21 is the dark look, ticked.
    SCOPED_TRACE(c.active * 10 + c.ticked);
    World world;
    world.options.ActiveUIMode = c.active;
    LOptionsPages pages = world.Pages();
    // The box opens according to the active look, which is what the later comparison with the tick
    // relies on.
    EXPECT_EQ(pages.darkMode, c.active == 2);
    pages.editorShown = true;
    pages.darkMode = c.ticked;
    world.Apply(pages);
    EXPECT_EQ(world.options.SetUIModeStartup, c.startup);
    // An assert, because the first message is read below and must exist.
    ASSERT_EQ(world.host.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(world.host.messages[0], kUIModeChangeMessage);
      EXPECT_TRUE(world.host.informations[0]);
    }
  }
}

TEST(OptionsSheet, AJavaPathIsLoadedOnlyWhenSetManuallyAndABadOneIsReported) {
  World world;
  world.options.JavaRuntimePath = u"/old/libjvm.so";
  LOptionsPages pages = world.Pages();
  pages.javaRuntimePath = u"/changed/libjvm.so";  // "Set manually" left unticked
  world.Apply(pages);
  EXPECT_EQ(world.options.JavaRuntimePath, u"/old/libjvm.so");

  // No page is marked as shown in this test; the tick alone lets the path through. The path is
  // stored even though loading fails, and the host's log follows the message after a blank line.
  pages.javaSetManually = true;
  pages.javaRuntimePath = u"/bad/libjvm.so";
  world.Apply(pages);
  EXPECT_EQ(world.options.JavaRuntimePath, u"/bad/libjvm.so");
  ASSERT_EQ(world.host.messages.size(), 1u);
  EXPECT_EQ(world.host.messages[0],
            u"Unable to load Java runtime from /bad/libjvm.so\n\nLoadLibrary(/bad/libjvm.so) "
            u"failed.\n");
  EXPECT_FALSE(world.host.informations[0]);

  // Cleared so that the last entry can only come from this apply. Success is reported after the
  // other steps have run.
  world.host.calls.clear();
  pages.javaRuntimePath = u"/good/libjvm.so";
  world.Apply(pages);
  EXPECT_EQ(world.host.calls.back(), "java loaded");

  // Ticked with an empty path: the setting empties, nothing is loaded.
  world.host.calls.clear();
  pages.javaRuntimePath.clear();
  world.Apply(pages);
  EXPECT_TRUE(world.options.JavaRuntimePath.empty());
  // Counts the exact name "java", which is the attempt to load, not the "java loaded" report.
  EXPECT_EQ(std::count(world.host.calls.begin(), world.host.calls.end(), "java"), 0);
}

TEST(OptionsSheet, GridColorsStoreIntoTheTableAppendingMissingTags) {
  LColorScheme colors;
  colors.SetEntry(u"color_grid_array", u"Array", 1);
  // Pushed straight into the entries to get a second one with the same tag. Reading and storing
  // both have to stop at the first, so this one keeps its 2.
  colors.Entries.push_back({u"color_grid_array", u"duplicate", 2});
  LGridColorValues values = GridColorsOfTable(colors);
  EXPECT_EQ(values[2], 1u);                       // the first entry of the tag
  EXPECT_EQ(values[0], StandardGridColors()[0]);  // missing: the standard colour
  values = DarkGridColors();
  StoreGridColors(values, colors);
  // The table has nine grid colours and just the array tag exists, so 2 + 8 = 10. An existing
  // entry keeps its friendly name, while an appended one has none.
  ASSERT_EQ(colors.Entries.size(), 10u);  // two array entries plus eight appended
  EXPECT_EQ(colors.Entries[0].Color, DarkGridColors()[2]);
  EXPECT_EQ(colors.Entries[0].FriendlyName, u"Array");
  EXPECT_EQ(colors.Entries[1].Color, 2u);
  EXPECT_EQ(colors.Entries.back().Tag, u"color_grid_selection");
  EXPECT_TRUE(colors.Entries.back().FriendlyName.empty());
  // Reading after storing gives the same set back, duplicate or not.
  EXPECT_EQ(GridColorsOfTable(colors), DarkGridColors());
}

TEST(OptionsSheet, TextColorsFallBackWhileTheTableLacksATag) {
  LColorScheme colors;
  // 0 selects the XML elements and 1 the JSON ones. The checks go by index, so the order of the
  // lists is part of what is tested.
  const auto xml = TextColorElements(0);
  ASSERT_EQ(xml.size(), 11u);
  EXPECT_EQ(std::u16string(xml[0].name), u"Background");
  EXPECT_EQ(TextElementColor(colors, xml[0]), 0xFFFFFFu);
  EXPECT_EQ(TextElementColor(colors, xml[1]), 0x0A0A0Au);
  const auto json = TextColorElements(1);
  ASSERT_EQ(json.size(), 10u);
  EXPECT_EQ(std::u16string(json[7].tag), u"color_jsonschema_keyword");
  EXPECT_EQ(TextElementColor(colors, json[7]), 0x008000u);
  // The table was empty until now; once the tag is in it, its colour wins over the fallback.
  colors.SetColor(u"color_jsonschema_keyword", 0x123456);
  EXPECT_EQ(TextElementColor(colors, json[7]), 0x123456u);
}

TEST(OptionsSheet, FileExtensionsAreSavedSortedAndRemovedOnesLeftOut) {
  LFileExtensionTable table;
  // This row has to vanish, since storing replaces the table's content instead of merging into it.
  table.Entries.push_back({u"old", u"", 0, 0, 0});
  std::vector<LFileExtensionEntry> entries = {{u"yaml", u"YAML", 2, 0, 0},
                                              {u"Json", u"JSON", 1, 1, 0},
                                              {u"", u"removed", 0, 0, 0},
                                              {u"xsd", u"W3C Schema", 0, 0, 1},
                                              {u"abc", u"added and labelled", 3, 0, 0}};
  StoreFileExtensionEntries(entries, table);
  std::vector<std::u16string> order;
  for (const LFileExtensionEntry& entry : table.Entries) order.push_back(entry.Extension);
  // Sorted without regard to case: by plain character values "Json" would come before "abc". The
  // row with the empty extension is the removed one.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"abc", u"Json", u"xsd", u"yaml"}));
  // The other fields travel with the extension when the rows are sorted.
  EXPECT_EQ(table.Entries[1].DefaultView, 1);
}

TEST(OptionsSheet, SchematronValuesAreTakenOnlyWhenThePageWasShownAndOnlyTheTen) {
  World world;
  world.options.Schematron.SchematronPIName = u"old-pi";
  world.options.Schematron.SchemaPath = u"/kept/schema.sch";
  world.options.Schematron.SchematronEngine = 1;
  world.options.Schematron.SchematronTransformFromDisk = false;
  LOptionsPages pages = world.Pages();
  EXPECT_EQ(pages.schematron.SchematronPIName, u"old-pi");
  pages.schematron.SchematronPIName = u"new-pi";
  pages.schematron.SchematronUseSVRL = false;
  pages.schematron.SchematronErrorSeparator = 1;
  pages.schematron.SchematronDoAbstract = false;
  // Values the page does not show never travel, whatever the copy holds.
  pages.schematron.SchemaPath = u"/other.sch";
  pages.schematron.SchematronEngine = 0;
  pages.schematron.SchematronTransformFromDisk = true;

  // Applied once without the shown flag and once with it, on the same pages, so the flag alone
  // makes the difference.
  world.Apply(pages);
  EXPECT_EQ(world.options.Schematron.SchematronPIName, u"old-pi");

  pages.schematronShown = true;
  world.Apply(pages);
  const LSchematronSettings& s = world.options.Schematron;
  EXPECT_EQ(s.SchematronPIName, u"new-pi");
  EXPECT_FALSE(s.SchematronUseSVRL);
  EXPECT_EQ(s.SchematronErrorSeparator, 1u);
  EXPECT_FALSE(s.SchematronDoAbstract);
  // These three differ in the pages and still keep the world's values, so the settings must not be
  // copied over as a whole.
  EXPECT_EQ(s.SchemaPath, u"/kept/schema.sch");
  EXPECT_EQ(s.SchematronEngine, 1u);
  EXPECT_FALSE(s.SchematronTransformFromDisk);
}
