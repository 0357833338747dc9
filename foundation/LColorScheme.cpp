/*
 * Keeps a table of tagged colours and moves it between memory, a JSON settings file and the
 * registry. Both loaders clear Entries just before refilling it, after the source has been opened,
 * so a source that cannot be opened leaves the old table in place. On the JSON side a reader
 * object collects one entry at a time while the text is walked. The setters change the table in
 * memory alone, so a change lasts beyond the object once SaveJSON has written it.
 */
#include "foundation/LColorScheme.h"

#include "foundation/RegistryValues.h"
#include "foundation/SettingsText.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// One row holds both variants of a colour, and SetDefaults picks the column. The lowest byte is
// red: 0x140096 means red 0x96, green 0x00, blue 0x14.
struct DefaultColor {
  const char16_t* tag;
  std::uint32_t light;
  std::uint32_t dark;
};

// Built-in colours, 0x00BBGGRR, applied in this order.
constexpr DefaultColor kDefaultColors[] = {
    {u"color_json_background", 0xFAFAFA, 0x2D2D2D},
    {u"color_json_default", 0x808080, 0xC0C0C0},
    {u"color_json_name", 0x140096, 0x305FBB},
    {u"color_json_string", 0x0A0A0A, 0xF0FBFF},
    {u"color_json_brace", 0xAA1414, 0xFF8000},
    {u"color_json_bracket", 0xAA1414, 0xFF8000},
    {u"color_json_keyword", 0xF03C6E, 0xD68739},
    {u"color_jsonschema_keyword", 0x108000, 0x008000},
    {u"color_json_selback", 0xAAAAAA, 0x785028},
    {u"color_json_sample_data_indic", 0x6F3D11, 0x6F3D11},
    {u"color_xml_background", 0xFAFAFA, 0x2D2D2D},
    {u"color_xml_default", 0x0A0A0A, 0xC0C0C0},
    {u"color_xml_tag", 0x140082, 0xD69C56},
    {u"color_xml_tagend", 0x140082, 0xD69C56},
    {u"color_xml_attribute", 0x960000, 0xFEDC9C},
    {u"color_xml_comment", 0x008200, 0x008200},
    {u"color_xml_entity", 0x0000B4, 0x0000B4},
    {u"color_xml_xmlstart", 0x646400, 0x808000},
    {u"color_xml_xmlend", 0x646400, 0x808000},
    {u"color_xml_selback", 0xAAAAAA, 0x784F26},
    {u"color_xml_attribute_value", 0x0A0A0A, 0x7891CE},
};

// Turns the objects of the "Colors" array into entries. BeginEntry resets the scratch entry, so a
// member absent from one object cannot carry over from the object before. EndEntry copies it into
// the caller's vector, which must outlive the reader.
class ColorEntryReader : public LJSONEntryReader {
public:
  explicit ColorEntryReader(std::vector<LColorEntry>& entries) : entries_(entries) {}
  void BeginEntry() override { entry_ = LColorEntry{}; }
  void Member(std::string_view name, std::string_view text, std::size_t& pos) override {
    std::string value;
    if (name == "Tag") {
      if (ParseJSONStringAt(text, pos, value)) entry_.Tag = Utf8ToUtf16(value);
    } else if (name == "FriendlyName") {
      if (ParseJSONStringAt(text, pos, value)) entry_.FriendlyName = Utf8ToUtf16(value);
    } else if (name == "Color") {
      if (!ParseJSONUnsignedAt(text, pos, entry_.Color)) entry_.Color = 0;
    } else {
      // An unknown member still has to be stepped over, because `pos` is shared with the caller.
      SkipJSONMemberValue(text, pos);
    }
  }
  void EndEntry() override {
    // The setters find entries by tag, so an object without one is dropped here.
    if (!entry_.Tag.empty()) entries_.push_back(entry_);
  }

private:
  std::vector<LColorEntry>& entries_;
  LColorEntry entry_;
};

}  // namespace

void LColorScheme::SetEntry(std::u16string_view tag, std::u16string_view friendlyName,
                            std::uint32_t color) {
  for (auto& e : Entries) {
    if (e.Tag == tag) {
      e.FriendlyName = std::u16string(friendlyName);
      e.Color = color;
      return;
    }
  }
  Entries.push_back(LColorEntry{std::u16string(tag), std::u16string(friendlyName), color});
}

void LColorScheme::SetColor(std::u16string_view tag, std::uint32_t color) {
  for (auto& e : Entries) {
    if (e.Tag == tag) {
      e.Color = color;
      return;
    }
  }
  Entries.push_back(LColorEntry{std::u16string(tag), std::u16string(), color});
}

void LColorScheme::SetDefaults(int colorSet) {
  if (colorSet != 1 && colorSet != 2) return;
  // Going through SetColor keeps the friendly names, and entries with other tags stay as they are.
  for (const auto& c : kDefaultColors) SetColor(c.tag, colorSet == 1 ? c.light : c.dark);
}

bool LColorScheme::LoadJSON() {
  std::string text;
  if (!ReadFileToString(GetSettingsFilePath(kColorsFileName), text)) return false;
  std::uint32_t version = 0;
  // Without a readable "Version" the number held before stays.
  if (ReadJSONUnsignedValue(text, "Version", version)) Version = static_cast<std::int32_t>(version);
  Entries.clear();
  ColorEntryReader reader(Entries);
  ReadJSONObjectArray(text, "Colors", reader);
  return true;
}

bool LColorScheme::SaveJSON(std::u16string* message) const {
  std::string out = "{\n  \"Version\": " + std::to_string(Version) + ",\n  \"Colors\": [\n";
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const auto& e = Entries[i];
    out += "    {\n";
    out += "      \"Tag\": " + QuoteJSONString(e.Tag) + ",\n";
    out += "      \"FriendlyName\": " + QuoteJSONString(e.FriendlyName) + ",\n";
    out += "      \"Color\": " + std::to_string(e.Color) + "\n";
    // JSON allows no comma after the last element: with two entries, i = 0 closes with a comma and
    // i = 1 without.
    out += i + 1 < Entries.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n}\n";
  return WriteStringToFile(GetSettingsFilePath(kColorsFileName), out, message);
}

void LColorScheme::LoadFromRegistry() {
  auto settings =
      platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), RegistryKey);
  if (!settings) return;
  auto colors = settings->OpenSubKey(u"Colors");
  if (!colors) return;
  std::uint32_t version = 0;
  if (ReadRegistryDWord(*colors, u"Version", version)) Version = static_cast<std::int32_t>(version);
  Entries.clear();
  for (int n = 0;; ++n) {
    // The keys run from Entry00 upwards, and the first number that does not open ends the walk:
    // with Entry00, Entry01 and Entry03 the last is not read. From 100 on the number takes three
    // digits.
    auto entry = colors->OpenSubKey(FormatText(u"Entry%02d", n));
    if (!entry) break;
    LColorEntry e;
    ReadRegistryString(*entry, u"Tag", e.Tag);
    // A key without a tag is passed over, but unlike a missing key it does not end the walk.
    if (e.Tag.empty()) continue;
    ReadRegistryString(*entry, u"FriendlyName", e.FriendlyName);
    ReadRegistryDWord(*entry, u"Color", e.Color);
    Entries.push_back(std::move(e));
  }
}
