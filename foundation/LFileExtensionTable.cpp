/*
 * Loads and saves a table that gives each file extension a description and three numeric settings.
 * LoadJSON walks the settings file with a reader object that fills one entry at a time, while
 * LoadFromRegistry walks numbered subkeys. Both clear Entries once their source is open, so a
 * failed open changes nothing. SaveJSON writes the member names that the reader looks for, so a
 * renamed member has to change in both places.
 */
#include "foundation/LFileExtensionTable.h"

#include "foundation/RegistryValues.h"
#include "foundation/SettingsText.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// The names of the registry form.
const std::u16string kKeyName = u"FileExtensions";
const std::u16string kVersionName = u"Version";
const std::u16string kExtensionName = u"Extension";
const std::u16string kDescriptionName = u"Description";
const std::u16string kFormatName = u"Format";
const std::u16string kDefaultViewName = u"DefaultView";
const std::u16string kTypeName = u"Type";

// Reads one unsigned number into a signed field. Text that is not such a number stores 0, the same
// value a new entry starts with. Values above 2147483647 wrap in the cast: 4294967295 becomes -1.
void ReadNumberMember(std::string_view text, std::size_t& pos, std::int32_t& out) {
  std::uint32_t value = 0;
  out = ParseJSONUnsignedAt(text, pos, value) ? static_cast<std::int32_t>(value) : 0;
}

// Builds one entry per object of the "Entries" array. The scratch entry is reset at each
// BeginEntry, so members left out of an object have their defaults. The vector belongs to the
// caller and must outlive the reader.
class ExtensionEntryReader : public LJSONEntryReader {
public:
  explicit ExtensionEntryReader(std::vector<LFileExtensionEntry>& entries) : entries_(entries) {}
  void BeginEntry() override { entry_ = LFileExtensionEntry{}; }
  void Member(std::string_view name, std::string_view text, std::size_t& pos) override {
    std::string value;
    if (name == "Extension") {
      if (ParseJSONStringAt(text, pos, value)) entry_.Extension = Utf8ToUtf16(value);
    } else if (name == "Description") {
      if (ParseJSONStringAt(text, pos, value)) entry_.Description = Utf8ToUtf16(value);
    } else if (name == "Format") {
      ReadNumberMember(text, pos, entry_.Format);
    } else if (name == "DefaultView") {
      ReadNumberMember(text, pos, entry_.DefaultView);
    } else if (name == "Type") {
      ReadNumberMember(text, pos, entry_.Type);
    } else {
      SkipJSONMemberValue(text, pos);
    }
  }
  // Nothing is filtered here: an object without an extension becomes an entry too, and so does a
  // registry key without one.
  void EndEntry() override { entries_.push_back(entry_); }

private:
  std::vector<LFileExtensionEntry>& entries_;
  LFileExtensionEntry entry_;
};

// The result of the read is not looked at; `value` starts at 0 so that it is defined even when the
// read sets nothing.
std::int32_t ReadNumberValue(const platform::RegistryKey& key, std::u16string_view name) {
  std::uint32_t value = 0;
  ReadRegistryDWord(key, name, value);
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool LFileExtensionTable::LoadJSON() {
  std::string text;
  if (!ReadFileToString(GetSettingsFilePath(kFileExtensionsFileName), text)) return false;
  std::uint32_t version = 0;
  // The version is replaced when the file has one; otherwise the earlier number stays.
  if (ReadJSONUnsignedValue(text, "Version", version)) Version = static_cast<std::int32_t>(version);
  Entries.clear();
  ExtensionEntryReader reader(Entries);
  ReadJSONObjectArray(text, "Entries", reader);
  return true;
}

bool LFileExtensionTable::SaveJSON(std::u16string* message) const {
  std::string out = "{\n  \"Version\": " + std::to_string(Version) + ",\n  \"Entries\": [\n";
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const auto& e = Entries[i];
    out += "    {\n";
    out += "      \"Extension\": " + QuoteJSONString(e.Extension) + ",\n";
    out += "      \"Description\": " + QuoteJSONString(e.Description) + ",\n";
    out += "      \"Format\": " + std::to_string(e.Format) + ",\n";
    out += "      \"DefaultView\": " + std::to_string(e.DefaultView) + ",\n";
    out += "      \"Type\": " + std::to_string(e.Type) + "\n";
    // The comma goes between elements, so the last entry closes without one. An empty table gives
    // an empty array.
    out += i + 1 < Entries.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n}\n";
  return WriteStringToFile(GetSettingsFilePath(kFileExtensionsFileName), out, message);
}

void LFileExtensionTable::LoadFromRegistry() {
  auto settings =
      platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), RegistryKey);
  if (!settings) return;
  auto table = settings->OpenSubKey(kKeyName);
  if (!table) return;
  std::uint32_t version = 0;
  if (ReadRegistryDWord(*table, kVersionName, version))
    Version = static_cast<std::int32_t>(version);
  Entries.clear();
  // The loop has no upper bound of its own: it counts Entry00, Entry01 and so on until a key does
  // not open, so entries behind a gap are not reached.
  for (int n = 0;; ++n) {
    auto entry = table->OpenSubKey(FormatText(u"Entry%02d", n));
    if (!entry) break;
    LFileExtensionEntry e;
    ReadRegistryString(*entry, kExtensionName, e.Extension);
    ReadRegistryString(*entry, kDescriptionName, e.Description);
    e.Format = ReadNumberValue(*entry, kFormatName);
    e.DefaultView = ReadNumberValue(*entry, kDefaultViewName);
    e.Type = ReadNumberValue(*entry, kTypeName);
    Entries.push_back(std::move(e));
  }
}
