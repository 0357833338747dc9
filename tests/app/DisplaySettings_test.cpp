/*
 * Checks loading of the colour table, the file extension list and the editor font, and the reset
 * of the saved window layout. A test first writes settings files or registry keys, then Load()
 * fills the fixture's members, which the expectations read. A colours file is taken as it stands,
 * a registry table is brought up to date by the default stages above its version, and with neither
 * the stages fill an empty table.
 */
#include "app/DisplaySettings.h"

#include <gtest/gtest.h>

#include "app/WindowLayoutReset.h"
#include "foundation/LAppOptions.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/SettingsText.h"
#include "tests/foundation/SettingsTestFolder.h"

namespace {

class DisplaySettingsTest : public SettingsTestFolder {
protected:
  // The base sets up first. The path set here is the one WriteRegistryColors writes under and the
  // loader reads, so it must be in place before either runs.
  void SetUp() override {
    SettingsTestFolder::SetUp();
    SettingsRegistryKeyPath = BuildVersionedRegistryKey(kProductRegistryKey);
  }
  // Results go into the fixture's own members and stay there between calls, so a test that loads
  // twice resets the member it checks to keep the first result from passing for the second.
  LDisplaySettingsLoad Load() {
    return LoadDisplaySettings(options, u"/opt/tesloom/bin/", u"/opt", colors, extensions, font);
  }
  // The pointer leads into colors.Entries, so it holds just until the table is loaded or changed
  // again; null means the tag is missing.
  const LColorEntry* Find(std::u16string_view tag) const {
    for (const auto& e : colors.Entries)
      if (e.Tag == tag) return &e;
    return nullptr;
  }
  // An older registry form of the colour table.
  void WriteRegistryColors(std::uint32_t version,
                           std::vector<std::pair<std::u16string, std::uint32_t>> entries) {
    auto key = platform::RegistryKey::Create(Registry(), SettingsRegistryKeyPath + u"\\Colors");
    ASSERT_TRUE(key);
    key->SetDWord(u"Version", version);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The last two characters are overwritten with the index in two digits: 7 gives Entry07 and
      // 12 gives Entry12, which works up to index 99.
      char16_t name[] = u"Entry00";
      name[5] = static_cast<char16_t>(u'0' + i / 10);
      name[6] = static_cast<char16_t>(u'0' + i % 10);
      auto entry = key->CreateSubKey(name);
      entry->SetString(u"Tag", entries[i].first);
      entry->SetString(u"FriendlyName", u"stored");
      entry->SetDWord(u"Color", entries[i].second);
    }
  }

  LAppOptions options;
  LColorScheme colors;
  LFileExtensionTable extensions;
  LFontSetting font;
};

TEST_F(DisplaySettingsTest, WithoutFilesOrRegistryEveryTableGetsItsDefaults) {
  const LDisplaySettingsLoad load = Load();
  EXPECT_FALSE(load.ColorsFileRead);
  EXPECT_FALSE(load.FileExtensionsFileRead);

  // 30 distinct tags in the order they first appear, each with its last stage's values.
  EXPECT_EQ(colors.Version, 4);
  ASSERT_EQ(colors.Entries.size(), 30u);
  EXPECT_EQ(colors.Entries[0].Tag, u"color_json_name");
  EXPECT_EQ(colors.Entries[0].FriendlyName, u"Name");
  EXPECT_EQ(colors.Entries[1].FriendlyName, u"Keyword");
  EXPECT_EQ(colors.Entries[2].FriendlyName, u"Schema keyword");
  EXPECT_EQ(colors.Entries[3].Tag, u"color_grid_object");
  EXPECT_EQ(colors.Entries[29].Tag, u"color_xml_attribute_value");
  EXPECT_EQ(colors.Entries[29].Color, 0x7891CEu);
  ASSERT_NE(Find(u"color_grid_array"), nullptr);
  EXPECT_EQ(Find(u"color_grid_array")->Color, 0xBABAFFu);
  EXPECT_EQ(Find(u"color_json_brace")->Color, 0xAA1414u);

  ASSERT_EQ(extensions.Entries.size(), 6u);
  const char16_t* expected[] = {u"xml", u"json", u"jsonld", u"yml", u"sch", u"html"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(extensions.Entries[i].Extension, expected[i]);
  EXPECT_EQ(extensions.Entries[2].Format, 1);
  EXPECT_EQ(extensions.Entries[2].Type, 4);
  EXPECT_EQ(extensions.Entries[3].Format, 2);
  EXPECT_EQ(extensions.Entries[4].Type, 3);

  EXPECT_EQ(font.Name, u"Consolas");
  EXPECT_EQ(font.Size, 10);
  EXPECT_FALSE(font.Bold);
  // The resource paths that were empty now point into the program's resources.
  EXPECT_FALSE(options.JSONSchemaDraft7.empty());
}

TEST_F(DisplaySettingsTest, ARegistryTableOfVersion2KeepsItsGridColoursAndGetsTheLaterStages) {
  // Version 2 lets stages 3 and 4 run. One row carries a tag that they leave alone and the other a
  // tag that they write again, so 0x123456 survives while 0x654321 becomes 0x140096 and the stored
  // friendly name is replaced as well.
  WriteRegistryColors(2, {{u"color_grid_object", 0x123456}, {u"color_json_name", 0x654321}});
  Load();
  EXPECT_EQ(colors.Version, 4);
  ASSERT_NE(Find(u"color_grid_object"), nullptr);
  EXPECT_EQ(Find(u"color_grid_object")->Color, 0x123456u);
  EXPECT_EQ(Find(u"color_grid_object")->FriendlyName, u"stored");
  EXPECT_EQ(Find(u"color_json_name")->Color, 0x140096u);
  EXPECT_EQ(Find(u"color_json_name")->FriendlyName, u"Name");
  ASSERT_NE(Find(u"color_xml_selback"), nullptr);
  // Stage 2 did not run again: a grid colour the table lacks stays missing.
  EXPECT_EQ(Find(u"color_grid_array"), nullptr);
}

TEST_F(DisplaySettingsTest, AColoursFileIsTakenAsItStandsWhateverItsVersion) {
  // By version alone stages 2 to 4 would be due here, yet the table keeps its version 1 and its
  // single row.
  WriteText(SettingsFile(kColorsFileName),
            "{\n  \"Version\": 1,\n  \"Colors\": [\n    {\n      \"Tag\": \"color_json_name\",\n"
            "      \"FriendlyName\": \"Mine\",\n      \"Color\": 255\n    }\n  ]\n}\n");
  EXPECT_TRUE(Load().ColorsFileRead);
  EXPECT_EQ(colors.Version, 1);
  ASSERT_EQ(colors.Entries.size(), 1u);
  EXPECT_EQ(colors.Entries[0].FriendlyName, u"Mine");
}

TEST_F(DisplaySettingsTest, FileExtensionListsKeepTheirEntriesAndOnlyAnEmptyOneGetsTheDefaults) {
  LFileExtensionTable one;
  one.Entries.push_back({u"geojson", u"Geo data", 1, 0, 0});
  ASSERT_TRUE(one.SaveJSON());
  Load();
  ASSERT_EQ(extensions.Entries.size(), 1u);
  EXPECT_EQ(extensions.Entries[0].Extension, u"geojson");

  LFileExtensionTable none;
  ASSERT_TRUE(none.SaveJSON());
  extensions = LFileExtensionTable();
  // The file counts as read although its list is empty, so the flag does not tell whether the
  // defaults were used.
  EXPECT_TRUE(Load().FileExtensionsFileRead);
  EXPECT_EQ(extensions.Entries.size(), 6u);
}

TEST_F(DisplaySettingsTest, EditorFontComesFromTheFontsFileAndAnEmptyFaceGetsTheDefault) {
  ASSERT_TRUE(options.SaveFontsJSON(kEditorFontTitle, LFontSetting{u"DejaVu Sans Mono", 12, true}));
  Load();
  EXPECT_EQ(font.Name, u"DejaVu Sans Mono");
  EXPECT_EQ(font.Size, 12);
  EXPECT_TRUE(font.Bold);

  // Without a face the stored size 14 and bold are dropped too: the default font comes as a whole.
  ASSERT_TRUE(options.SaveFontsJSON(kEditorFontTitle, LFontSetting{u"", 14, true}));
  font = LFontSetting();
  Load();
  EXPECT_EQ(font.Name, u"Consolas");
  EXPECT_EQ(font.Size, 10);
  EXPECT_FALSE(font.Bold);
}

TEST(ColorDefaults, StagesRunAboveTheTableVersionOnly) {
  struct Case {
    std::int32_t version;
    std::size_t entries;  // after the defaults, starting from an empty table
  };
  // Into an empty table stage 1 puts 3 rows, stage 2 9, stage 3 19 (three of
  // them tags of stage 1) and stage 4 2.
  const Case cases[] = {{0, 30}, {-3, 30}, {1, 30}, {2, 21}, {3, 2}, {4, 0}, {7, 0}};
  // Traced from an empty table: version 1 runs stages 2 to 4, and 9 + 19 + 2 rows make 30, the
  // same as from 0 because stage 3 brings the stage 1 tags again. Version 2 leaves 19 + 2 = 21.
  for (const auto& c : cases) {
    LColorScheme colors;
    colors.Version = c.version;
    ApplyColorDefaults(colors);
    EXPECT_EQ(colors.Entries.size(), c.entries) << "version " << c.version;
    // The version rises to the last stage but is not lowered, so a table at 7 stays at 7.
    EXPECT_EQ(colors.Version, std::max(c.version, kColorDefaultsVersion))
        << "version " << c.version;
  }
}

}  // namespace

namespace {

class WindowLayoutResetTest : public SettingsTestFolder {};

TEST_F(WindowLayoutResetTest, TheSavedLayoutGoesAndTheSettingIsClearedWhenAsked) {
  const std::u16string layout = WindowLayoutRegistryKey();
  EXPECT_EQ(layout, u"Software\\brindlewick\\7.4.0.34\\Tesloom 7.4");
  // A key below the layout key shows that the reset takes the whole branch, and the Tools key
  // beside it that the reset goes no further.
  ASSERT_TRUE(platform::RegistryKey::Create(Registry(), layout + u"\\Workspace"));
  ASSERT_TRUE(platform::RegistryKey::Create(Registry(), u"Software\\brindlewick\\7.4.0.34\\Tools"));

  LAppOptions options;
  options.DeleteUISettingsStartup = false;
  DeleteSavedWindowLayoutWhenAsked(options);
  EXPECT_TRUE(platform::RegistryKey::Open(Registry(), layout + u"\\Workspace"));

  options.DeleteUISettingsStartup = true;
  DeleteSavedWindowLayoutWhenAsked(options);
  // Clearing the setting makes the reset a one-time request; otherwise the next call would delete
  // the layout again.
  EXPECT_FALSE(options.DeleteUISettingsStartup);
  EXPECT_FALSE(platform::RegistryKey::Open(Registry(), layout));
  // The other keys of the company stay.
  EXPECT_TRUE(platform::RegistryKey::Open(Registry(), u"Software\\brindlewick\\7.4.0.34\\Tools"));

  // Without the company key there is nothing to reset: the setting is cleared too.
  Registry().DeleteKey(u"Software\\brindlewick");
  options.DeleteUISettingsStartup = true;
  DeleteSavedWindowLayoutWhenAsked(options);
  EXPECT_FALSE(options.DeleteUISettingsStartup);
}

}  // namespace
