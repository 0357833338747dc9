#pragma once
// The named colours of the text editors and grids, each identified by a tag
// such as "color_json_name", kept in the colours file of the settings folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LColorEntry {
  std::u16string Tag;           // the colour's identifier
  std::u16string FriendlyName;  // shown to the user; may be empty
  std::uint32_t Color = 0;      // 0x00BBGGRR
};

class LColorScheme {
public:
  // The first entry with `tag` takes the name and colour; without one an
  // entry is appended. The setters never add a second entry for a tag.
  void SetEntry(std::u16string_view tag, std::u16string_view friendlyName, std::uint32_t color);
  // The first entry with `tag` takes the colour; without one an entry with an
  // empty friendly name is appended.
  void SetColor(std::u16string_view tag, std::uint32_t color);
  // Applies built-in colour set 1 (light) or 2 (dark) through SetColor; any
  // other number changes nothing.
  void SetDefaults(int colorSet);

  // The colours file. LoadJSON keeps the scheme unchanged when the file cannot
  // be read; a file without the "Colors" array loads as an empty table.
  bool LoadJSON();
  bool SaveJSON(std::u16string* message = nullptr) const;
  // The older registry form under RegistryKey\Colors; a missing key leaves
  // the scheme unchanged.
  void LoadFromRegistry();

  std::u16string RegistryKey;  // path of the settings key in the user registry
  std::int32_t Version = 0;    // revision of the table; 0 when nothing set it
  std::vector<LColorEntry> Entries;
};
