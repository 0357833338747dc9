/*
 * Converts between the fonts file and a list of titled font entries, and gives LAppOptions its
 * methods to load and save single fonts. Loading parses the whole list and copies one entry out.
 * Saving parses the list too, changes or adds one entry and writes everything back, so the fonts
 * of other titles survive. Titles are compared without regard to case.
 */
#include "foundation/LFontSetting.h"

#include "foundation/LAppOptions.h"
#include "foundation/RegistryValues.h"
#include "foundation/SettingsText.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

namespace {

// Collects one entry per object of the "Fonts" array. An object without "Size" keeps the default
// of 8, while a "Size" that does not parse gives 0.
class FontEntryReader : public LJSONEntryReader {
public:
  explicit FontEntryReader(std::vector<LFontEntry>& entries) : entries_(entries) {}
  void BeginEntry() override { entry_ = LFontEntry{}; }
  void Member(std::string_view name, std::string_view text, std::size_t& pos) override {
    std::string value;
    if (name == "Title") {
      if (ParseJSONStringAt(text, pos, value)) entry_.Title = Utf8ToUtf16(value);
    } else if (name == "Name") {
      if (ParseJSONStringAt(text, pos, value)) entry_.Name = Utf8ToUtf16(value);
    } else if (name == "Size") {
      std::uint32_t size = 0;
      entry_.Size = ParseJSONUnsignedAt(text, pos, size) ? static_cast<std::int32_t>(size) : 0;
    } else if (name == "Bold") {
      // The two JSON literals are matched by hand, and `pos` moves past the one found: 4
      // characters for true, 5 for false.
      const std::string_view rest = text.substr(pos);
      if (rest.substr(0, 4) == "true") {
        entry_.Bold = true;
        pos += 4;
      } else if (rest.substr(0, 5) == "false") {
        entry_.Bold = false;
        pos += 5;
      }
    } else {
      SkipJSONMemberValue(text, pos);
    }
  }
  void EndEntry() override { entries_.push_back(entry_); }

private:
  std::vector<LFontEntry>& entries_;
  LFontEntry entry_;
};

}  // namespace

bool ParseFontsArray(std::string_view text, std::vector<LFontEntry>& list) {
  // The list is emptied before the search for the key, so a text without "Fonts" leaves it empty
  // and not with old entries.
  list.clear();
  FontEntryReader reader(list);
  return ReadJSONObjectArray(text, "Fonts", reader);
}

std::string FormatFontsArray(const std::vector<LFontEntry>& list) {
  std::string out = "{\n  \"Fonts\": [\n";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    out += "    {\n";
    out += "      \"Title\": " + QuoteJSONString(e.Title) + ",\n";
    out += "      \"Name\": " + QuoteJSONString(e.Name) + ",\n";
    out += "      \"Size\": " + std::to_string(e.Size) + ",\n";
    out += std::string("      \"Bold\": ") + (e.Bold ? "true" : "false") + "\n";
    out += i + 1 < list.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

// Copies the first entry with the editor's title into `font`. When the file cannot be read or has
// no such entry, `font` keeps its values and the result is false.
bool LAppOptions::LoadFontsJSON(LFontSetting& font) const {
  std::string text;
  if (!ReadFileToString(GetSettingsFilePath(kFontsFileName), text)) return false;
  std::vector<LFontEntry> list;
  ParseFontsArray(text, list);
  for (const auto& e : list) {
    if (EqualsNoCase(e.Title, kEditorFontTitle)) {
      font.Name = e.Name;
      font.Size = e.Size;
      font.Bold = e.Bold;
      return true;
    }
  }
  return false;
}

bool LAppOptions::SaveFontsJSON(std::u16string_view title, const LFontSetting& font,
                                std::u16string* message) const {
  const std::u16string path = GetSettingsFilePath(kFontsFileName);
  std::vector<LFontEntry> list;
  std::string text;
  // An unreadable file is not an error here: the list stays empty and the file is written with
  // this one font.
  if (ReadFileToString(path, text)) ParseFontsArray(text, list);
  LFontEntry* target = nullptr;
  for (auto& e : list) {
    if (EqualsNoCase(e.Title, title)) {
      target = &e;
      break;
    }
  }
  if (!target) {
    list.push_back(LFontEntry{});
    // The pointer is taken after push_back, which may move the elements, and nothing is added to
    // the list afterwards, so it stays valid for the writes below.
    target = &list.back();
    target->Title = std::u16string(title);
  }
  target->Name = font.Name;
  target->Size = font.Size;
  target->Bold = font.Bold;
  return WriteStringToFile(path, FormatFontsArray(list), message);
}

void LAppOptions::LoadFontFromRegistry(std::u16string_view title, LFontSetting& font) const {
  auto settings =
      platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), RegistryKey);
  if (!settings) return;
  // The title is part of the key path, for example Fonts\StandardScintilla.
  auto key = settings->OpenSubKey(u"Fonts\\" + std::u16string(title));
  if (!key) return;
  ReadRegistryString(*key, u"Name", font.Name);
  std::uint32_t number = 0;
  // Each value stands on its own: a missing "Size" leaves the size in `font` as it was, and "Bold"
  // is still read.
  if (ReadRegistryDWord(*key, u"Size", number)) font.Size = static_cast<std::int32_t>(number);
  if (ReadRegistryDWord(*key, u"Bold", number)) font.Bold = number != 0;
}
