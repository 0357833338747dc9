/*
 * Fills the colour, file-extension and editor-font tables passed in by the caller, and holds the
 * built-in values they fall back on. LoadDisplaySettings drives the work: it tries the settings
 * files first and turns to the registry for what they did not give. Colour defaults are staged by
 * version, so the Version a table carries after its registry load decides which rows it still
 * receives. The extension and font defaults have no version and depend only on an empty list or an
 * empty face name.
 */
#include "app/DisplaySettings.h"

#include <algorithm>

#include "foundation/LAppOptions.h"
#include "foundation/SettingsRegistry.h"

namespace {

// One row of the staged defaults. A stage above kColorDefaultsVersion is never reached, so adding
// a new stage means raising that constant as well.
struct ColorDefault {
  std::int32_t stage;
  const char16_t* tag;
  const char16_t* friendlyName;
  // Blue sits in the high byte: 0x140096 is blue 0x14, green 0x00, red 0x96.
  std::uint32_t color;  // 0x00BBGGRR
};

// Each stage holds the colours one release of the program added or changed;
// a table saved by an older release receives the stages it has not seen.
constexpr ColorDefault kColorDefaults[] = {
    {1, u"color_json_name", u"JSON Name", 0x140096},
    {1, u"color_json_keyword", u"JSON Keyword", 0xF03C6E},
    {1, u"color_jsonschema_keyword", u"JSON Schema Keyword", 0x008000},
    {2, u"color_grid_object", u"Grid Object", 0xC8C8C8},
    {2, u"color_grid_objectframe", u"Grid Object Frame", 0xF0FBFF},
    {2, u"color_grid_array", u"Grid Array", 0xBABAFF},
    {2, u"color_grid_arrayframe", u"Grid Array Frame", 0xF0FBFF},
    {2, u"color_grid_valuelight", u"Grid Value light", 0xF5DBC3},
    {2, u"color_grid_valuedark", u"Grid Value dark", 0xF0CAA6},
    {2, u"color_grid_nametext", u"Grid Name text", 0x000000},
    {2, u"color_grid_valuetext", u"Grid Value text", 0x000000},
    {2, u"color_grid_selection", u"Grid selection", 0x000000},
    {3, u"color_json_background", u"Background", 0xF5F5F5},
    {3, u"color_json_default", u"Default", 0x0A0A0A},
    {3, u"color_json_name", u"Name", 0x140096},
    {3, u"color_json_brace", u"Brace", 0xAA1414},
    {3, u"color_json_bracket", u"Bracket", 0xAA1414},
    {3, u"color_json_keyword", u"Keyword", 0xF03C6E},
    {3, u"color_jsonschema_keyword", u"Schema keyword", 0x008000},
    {3, u"color_json_string", u"String", 0x0A0A0A},
    {3, u"color_json_selback", u"Selection", 0xAAAAAA},
    {3, u"color_json_sample_data_indic", u"Sample data indicator", 0x6F3D11},
    {3, u"color_xml_background", u"Background", 0xF5F5F5},
    {3, u"color_xml_default", u"Default", 0x0A0A0A},
    {3, u"color_xml_tag", u"Tag start", 0x140082},
    {3, u"color_xml_tagend", u"Tag end", 0x140082},
    {3, u"color_xml_attribute", u"Attribute", 0x960000},
    {3, u"color_xml_comment", u"Comment", 0x008200},
    {3, u"color_xml_entity", u"Entity", 0x0000B4},
    {3, u"color_xml_xmlstart", u"XML start", 0x646400},
    {3, u"color_xml_xmlend", u"XML end", 0x646400},
    {4, u"color_xml_selback", u"Selection", 0xAAAAAA},
    {4, u"color_xml_attribute_value", u"Attribute value", 0x7891CE},
};

}  // namespace

// A tag may appear in several stages, and the later one wins. From version 0, color_json_name is
// first "JSON Name" and becomes "Name" in stage 3. A table at version 2 runs stages 3 and 4 only,
// but stage 3 also replaces a colour the user had set for that tag.
void ApplyColorDefaults(LColorScheme& colors) {
  // The lower bound of 1 makes a negative version start at the first stage.
  for (std::int32_t stage = std::max(colors.Version + 1, 1); stage <= kColorDefaultsVersion;
       ++stage) {
    for (const auto& row : kColorDefaults)
      if (row.stage == stage) colors.SetEntry(row.tag, row.friendlyName, row.color);
    colors.Version = stage;
  }
}

// Does not look for duplicates, so a second call would add the six rows again; the loader calls it
// only for an empty table.
void AppendDefaultFileExtensions(LFileExtensionTable& table) {
  // extension, description, format (0 XML, 1 JSON, 2 YAML), default view, type (3 Schematron, 4
  // JSON-LD)
  table.Entries.push_back({u"xml", u"Standard XML file extension.", 0, 0, 0});
  table.Entries.push_back({u"json", u"Standard JSON file extension.", 1, 0, 0});
  table.Entries.push_back({u"jsonld", u"JSON-LD file extension.", 1, 0, 4});
  table.Entries.push_back({u"yml", u"Sample file extension for YAML documents.", 2, 0, 0});
  table.Entries.push_back({u"sch", u"Schematron rules.", 0, 0, 3});
  table.Entries.push_back({u"html", u"Plain HTML file", 0, 0, 0});
}

void ApplyDefaultEditorFont(LFontSetting& font) {
  font.Name = u"Consolas";
  font.Size = 10;
  font.Bold = false;
}

LDisplaySettingsLoad LoadDisplaySettings(LAppOptions& options, std::u16string_view programFolder,
                                         std::u16string_view programsFolder, LColorScheme& colors,
                                         LFileExtensionTable& fileExtensions,
                                         LFontSetting& editorFont) {
  LDisplaySettingsLoad load;
  colors.RegistryKey = SettingsRegistryKeyPath;
  load.ColorsFileRead = colors.LoadJSON();
  fileExtensions.RegistryKey = SettingsRegistryKeyPath;
  load.FileExtensionsFileRead = fileExtensions.LoadJSON();

  // The registry is asked only when the fonts file gives no font.
  if (!options.LoadFontsJSON(editorFont))
    options.LoadFontFromRegistry(kEditorFontTitle, editorFont);
  // An empty face name is the sole test, so a font loaded with a name keeps its own size and
  // weight.
  if (editorFont.Name.empty()) ApplyDefaultEditorFont(editorFont);

  options.SetDefaultResourcePaths(programFolder, programsFolder);

  if (!load.ColorsFileRead) {
    colors.RegistryKey = SettingsRegistryKeyPath;
    colors.LoadFromRegistry();
    ApplyColorDefaults(colors);
  }
  if (!load.FileExtensionsFileRead) {
    fileExtensions.RegistryKey = SettingsRegistryKeyPath;
    fileExtensions.LoadFromRegistry();
  }
  // Checked outside the branch above, so a file that was read but held no entries gets the
  // built-in rows too.
  if (fileExtensions.Entries.empty()) AppendDefaultFileExtensions(fileExtensions);
  // The flags speak of the files alone: they stay false for a table filled from the registry or
  // from defaults.
  return load;
}
