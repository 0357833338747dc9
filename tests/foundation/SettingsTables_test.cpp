/*
 * Checks how colours, file extensions and fonts are held in tables and moved to and from JSON
 * settings files. The file-based tests run in the SettingsTestFolder fixture and take one
 * direction at a time: they save a table and compare the whole text on disk, then write JSON by
 * hand and check what the reader makes of it. The colour and extension tables keep a Version
 * beside their Entries, while fonts are merged into their file one title at a time through
 * LAppOptions.
 */
#include <gtest/gtest.h>

#include "SettingsTestFolder.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/SettingsText.h"

namespace {
// Adds nothing to its base; TEST_F takes the suite name from the class, so this gives the tests
// below a suite of their own.
class SettingsTables : public SettingsTestFolder {};
}  // namespace

TEST(LColorScheme, BuiltInSetsFillAllTagsInOrderAndLaterOnlyChangeColours) {
  LColorScheme scheme;
  scheme.SetDefaults(1);
  ASSERT_EQ(scheme.Entries.size(), 21u);
  EXPECT_EQ(scheme.Entries.front().Tag, u"color_json_background");
  EXPECT_EQ(scheme.Entries.front().Color, 16448250u);
  EXPECT_EQ(scheme.Entries[2].Tag, u"color_json_name");
  EXPECT_EQ(scheme.Entries[2].Color, 1310870u);
  EXPECT_EQ(scheme.Entries.back().Tag, u"color_xml_attribute_value");
  EXPECT_EQ(scheme.Entries.back().Color, 657930u);
  for (const auto& e : scheme.Entries) EXPECT_TRUE(e.FriendlyName.empty());

  // The friendly name is set between the two built-in sets so that the second one must keep it.
  // The colour 1 given here is replaced by 14064726.
  scheme.SetEntry(u"color_xml_tag", u"Tags", 1);
  scheme.SetDefaults(2);
  ASSERT_EQ(scheme.Entries.size(), 21u);
  EXPECT_EQ(scheme.Entries.front().Color, 2960685u);
  EXPECT_EQ(scheme.Entries[12].Tag, u"color_xml_tag");
  EXPECT_EQ(scheme.Entries[12].FriendlyName, u"Tags");
  EXPECT_EQ(scheme.Entries[12].Color, 14064726u);
  EXPECT_EQ(scheme.Entries[19].Color, 7884582u);  // color_xml_selback differs from json's
  EXPECT_EQ(scheme.Entries[8].Color, 7884840u);

  // Set 3 changes nothing: the 21 entries and the colours of set 2 stay as they were.
  const auto before = scheme.Entries.size();
  scheme.SetDefaults(3);
  EXPECT_EQ(scheme.Entries.size(), before);
  EXPECT_EQ(scheme.Entries.front().Color, 2960685u);

  // A tag that the table does not hold yet is appended, so 21 entries become 22.
  scheme.SetColor(u"color_grid_selection", 5);
  ASSERT_EQ(scheme.Entries.size(), 22u);
  EXPECT_EQ(scheme.Entries.back().Color, 5u);
}

TEST_F(SettingsTables, ColoursFileLayoutAndReader) {
  LColorScheme scheme;
  // The version is signed and must survive as -2, while the colour below is unsigned: written as a
  // signed number, 4294967295 would come out as -1.
  scheme.Version = -2;
  scheme.SetEntry(u"color_a", u"A \"quoted\"", 4294967295u);
  scheme.SetEntry(u"color_b", u"", 0);
  ASSERT_TRUE(scheme.SaveJSON());
  // The whole text is compared, so indentation, member order and the final newline are part of the
  // format.
  EXPECT_EQ(ReadText(SettingsFile(kColorsFileName)),
            "{\n"
            "  \"Version\": -2,\n"
            "  \"Colors\": [\n"
            "    {\n"
            "      \"Tag\": \"color_a\",\n"
            "      \"FriendlyName\": \"A \\\"quoted\\\"\",\n"
            "      \"Color\": 4294967295\n"
            "    },\n"
            "    {\n"
            "      \"Tag\": \"color_b\",\n"
            "      \"FriendlyName\": \"\",\n"
            "      \"Color\": 0\n"
            "    }\n"
            "  ]\n"
            "}\n");
  LColorScheme back;
  ASSERT_TRUE(back.LoadJSON());
  EXPECT_EQ(back.Version, -2);
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[0].FriendlyName, u"A \"quoted\"");
  EXPECT_EQ(back.Entries[0].Color, 4294967295u);

  // Entries without a tag are dropped; member order does not matter; unknown
  // members are skipped; an unreadable colour is 0; duplicates both load.
  WriteText(SettingsFile(kColorsFileName), R"({ "Colors": [
    { "FriendlyName": "no tag", "Color": 1 },
    { "Color": 7, "Extra": "x", "Other": 12, "Tag": "t1" },
    { "Tag": "t1", "Color": 9 },
    { "Tag": "t2", "Color": true }
  ] })");
  LColorScheme loaded;
  // Set before the load so that the check below can tell a kept version from one the reader
  // resets.
  loaded.Version = 5;
  ASSERT_TRUE(loaded.LoadJSON());
  EXPECT_EQ(loaded.Version, 5);  // no version in the file
  ASSERT_EQ(loaded.Entries.size(), 3u);
  EXPECT_EQ(loaded.Entries[0].Tag, u"t1");
  EXPECT_EQ(loaded.Entries[0].Color, 7u);
  EXPECT_EQ(loaded.Entries[2].Tag, u"t2");
  EXPECT_EQ(loaded.Entries[2].Color, 0u);
  // With two entries for t1, only the first is changed: 7 becomes 100 and the later 9 stays.
  loaded.SetColor(u"t1", 100);
  EXPECT_EQ(loaded.Entries[0].Color, 100u);
  EXPECT_EQ(loaded.Entries[1].Color, 9u);

  // A file without the array loads as an empty table.
  WriteText(SettingsFile(kColorsFileName), R"({ "Version": 3 })");
  // The table still holds three entries from the load above, so an empty result shows that a
  // successful load drops the old ones.
  ASSERT_TRUE(loaded.LoadJSON());
  EXPECT_TRUE(loaded.Entries.empty());
  EXPECT_EQ(loaded.Version, 3);
}

TEST_F(SettingsTables, FileExtensionsFileLayoutAndReader) {
  LFileExtensionTable table;
  table.Version = 2;
  table.Entries.push_back({u"json", u"JSON \\ files", 1, 1, 0});
  ASSERT_TRUE(table.SaveJSON());
  EXPECT_EQ(ReadText(SettingsFile(kFileExtensionsFileName)),
            "{\n"
            "  \"Version\": 2,\n"
            "  \"Entries\": [\n"
            "    {\n"
            "      \"Extension\": \"json\",\n"
            "      \"Description\": \"JSON \\\\ files\",\n"
            "      \"Format\": 1,\n"
            "      \"DefaultView\": 1,\n"
            "      \"Type\": 0\n"
            "    }\n"
            "  ]\n"
            "}\n");
  WriteText(
      SettingsFile(kFileExtensionsFileName),
      R"({ "Entries": [ { "Description": "none", "Type": 4 }, { "Extension": "xsd", "Type": 1 } ] })");
  // Unlike the colours reader, this one keeps an entry that lacks its key member, with an empty
  // Extension. A missing number such as Format reads as 0.
  LFileExtensionTable back;
  ASSERT_TRUE(back.LoadJSON());
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_TRUE(back.Entries[0].Extension.empty());
  EXPECT_EQ(back.Entries[0].Type, 4);
  EXPECT_EQ(back.Entries[1].Extension, u"xsd");
  EXPECT_EQ(back.Entries[1].Format, 0);

  // A missing file is a failed load and leaves the two entries alone, whereas a colours file that
  // lacks its array loads and empties the table.
  std::filesystem::remove(SettingsFile(kFileExtensionsFileName));
  EXPECT_FALSE(back.LoadJSON());
  EXPECT_EQ(back.Entries.size(), 2u);  // unchanged
}

TEST_F(SettingsTables, FontsFileMergesByTitleIgnoringCase) {
  LAppOptions options;
  LFontSetting font;
  // The fixture's folder is new, so there is no fonts file to load yet.
  EXPECT_FALSE(options.LoadFontsJSON(font));

  // A fonts file that cannot be read is replaced by one with just this entry.
  WriteText(SettingsFile(kFontsFileName), "garbage");
  ASSERT_TRUE(options.SaveFontsJSON(u"Grid", LFontSetting{u"Sans", 10, false}));
  ASSERT_TRUE(options.SaveFontsJSON(u"StandardScintilla", LFontSetting{u"Mono", 11, true}));
  // The title matches the entry before it apart from case, so that entry is updated in place: it
  // keeps its position and its first spelling, and takes the new name, size and bold flag.
  ASSERT_TRUE(options.SaveFontsJSON(u"standardscintilla", LFontSetting{u"Courier", 12, false}));
  EXPECT_EQ(ReadText(SettingsFile(kFontsFileName)),
            "{\n"
            "  \"Fonts\": [\n"
            "    {\n"
            "      \"Title\": \"Grid\",\n"
            "      \"Name\": \"Sans\",\n"
            "      \"Size\": 10,\n"
            "      \"Bold\": false\n"
            "    },\n"
            "    {\n"
            "      \"Title\": \"StandardScintilla\",\n"
            "      \"Name\": \"Courier\",\n"
            "      \"Size\": 12,\n"
            "      \"Bold\": false\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // The entry that comes back is the StandardScintilla one, not Grid, which stands first in the
  // file.
  ASSERT_TRUE(options.LoadFontsJSON(font));
  EXPECT_EQ(font.Name, u"Courier");
  EXPECT_EQ(font.Size, 12);

  std::vector<LFontEntry> list;
  EXPECT_TRUE(ParseFontsArray(
      R"({"Fonts": [ {"Title": "a"}, {"Title": "b", "Size": "x", "Bold": true} ]})", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Size, 8);  // no "Size": the start value
  EXPECT_FALSE(list[0].Bold);
  EXPECT_EQ(list[1].Size, 0);  // unreadable size
  EXPECT_TRUE(list[1].Bold);
  // Text without a "Fonts" array is a failure and also clears the two entries parsed above.
  EXPECT_FALSE(ParseFontsArray("{}", list));
  EXPECT_TRUE(list.empty());
}

TEST_F(SettingsTables, ASaveThatCannotWriteSaysSo) {
  // A folder where the colours file should be makes the rename fail.
  std::filesystem::create_directories(SettingsFile(kColorsFileName) + "/blocker");
  LColorScheme scheme;
  scheme.SetDefaults(1);
  std::u16string message;
  // The message starts out empty, so any text in it afterwards was put there by the failed save.
  EXPECT_FALSE(scheme.SaveJSON(&message));
  EXPECT_FALSE(message.empty());
}
