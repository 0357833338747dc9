// The options file: writer, key-scan reader and the start-up load.

#include <string>

#include "foundation/LAppOptions.h"
#include "foundation/LAppOptionsFields.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/SettingsText.h"
#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"

namespace {

// The value text of a scalar field.
template <class Owner>
std::string ScalarText(const OptionField<Owner>& f, const Owner& owner) {
  // Covers the kinds that fit on one line. Lists and the nested object give an empty text here,
  // because SaveJSON writes them itself.
  switch (f.kind) {
    case OptionKind::Bool:
      return owner.*f.b ? "true" : "false";
    case OptionKind::Number:
      return std::to_string(owner.*f.n);
    case OptionKind::Text:
      return QuoteJSONString(owner.*f.t);
    case OptionKind::Time:
      // Only the low 32 bits are written, matching the unsigned reader in ReadField: 4294967301
      // would be stored as 5.
      return std::to_string(static_cast<std::uint32_t>(owner.*f.time));
    default:
      return {};
  }
}

// Looks up one key in the text and stores its value in the member that the table entry points to.
// There is no parsed tree: each field starts its own search from the beginning of `text`, so the
// order of keys in the file does not matter.
template <class Owner>
void ReadField(std::string_view text, const OptionField<Owner>& f, Owner& owner) {
  switch (f.kind) {
    case OptionKind::Bool:
      ReadJSONBoolValue(text, f.key, owner.*f.b);
      break;
    case OptionKind::Number:
      ReadJSONUnsignedValue(text, f.key, owner.*f.n);
      break;
    case OptionKind::Text: {
      std::string value;
      // Read into a local first, so that a key that is not found leaves the default or earlier
      // value in place.
      if (ReadJSONStringValue(text, f.key, value)) owner.*f.t = Utf8ToUtf16(value);
      break;
    }
    case OptionKind::Time: {
      std::uint32_t value = 0;
      if (ReadJSONUnsignedValue(text, f.key, value)) owner.*f.time = value;
      break;
    }
    case OptionKind::TextList:
      ReadJSONStringArray(text, f.key, owner.*f.tl);
      break;
    case OptionKind::IntList:
      ReadJSONIntArray(text, f.key, owner.*f.il);
      break;
    // The nested object has no member of its own in the table; LoadJSON reads its fields
    // separately.
    case OptionKind::Nested:
      break;
  }
}

}  // namespace

// Builds the whole file in memory from the field tables and writes it in one call, so the order of
// the tables is the order in the file.
bool LAppOptions::SaveJSON(std::u16string* message) const {
  std::string out = "{\n";
  for (const auto& f : AppOptionFields()) {
    const std::string key = std::string("  \"") + f.key + "\": ";
    switch (f.kind) {
      case OptionKind::Nested: {
        out += key + "{\n";
        const auto& nested = SchematronOptionFields();
        for (std::size_t i = 0; i < nested.size(); ++i) {
          // Nested fields go through ScalarText alone, so the Schematron table can hold only
          // scalar kinds; a list there would leave its key without a value.
          out += std::string("    \"") + nested[i].key + "\": " + ScalarText(nested[i], Schematron);
          // The last entry must not be followed by a comma, which JSON forbids: two entries give
          // one comma.
          out += i + 1 < nested.size() ? ",\n" : "\n";
        }
        out += "  },\n";
        break;
      }
      case OptionKind::TextList: {
        out += key + "[\n";
        const auto& list = this->*f.tl;
        for (std::size_t i = 0; i < list.size(); ++i) {
          out += "    " + QuoteJSONString(list[i]);
          out += i + 1 < list.size() ? ",\n" : "\n";
        }
        out += "  ],\n";
        break;
      }
      case OptionKind::IntList: {
        out += key + "[";
        const auto& list = this->*f.il;
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (i > 0) out += ", ";
          out += std::to_string(list[i]);
        }
        out += "],\n";
        break;
      }
      default:
        out += key + ScalarText(f, *this) + ",\n";
    }
  }
  // Every entry above ends with a comma, so this fixed last one has to stay to close the object
  // correctly.
  out += "  \"SettingsFileVersion\": 1\n}\n";
  return WriteStringToFile(GetSettingsFilePath(kOptionsFileName), out, message);
}

// Lays the stored values over the current ones. False means that the file could not be read; a
// readable file gives true even when it holds none of the keys.
bool LAppOptions::LoadJSON() {
  std::string text;
  if (!ReadFileToString(GetSettingsFilePath(kOptionsFileName), text)) return false;
  const std::string_view all(text);
  for (const auto& f : AppOptionFields()) ReadField(all, f, *this);
  // The nested keys are sought from the object's opening brace to the end of
  // the text; the first occurrence of each wins, as for every other key.
  const std::size_t word = all.find("\"Schematron\"");
  // The closing quote is part of the search, so longer keys that merely begin with the same word
  // do not match.
  if (word != std::string_view::npos) {
    const std::size_t brace = all.find('{', word);
    if (brace != std::string_view::npos) {
      const std::string_view nested = all.substr(brace);
      for (const auto& f : SchematronOptionFields()) ReadField(nested, f, Schematron);
    }
  }
  return true;
}

// Needs RegistryKey to be set beforehand, since all three older forms are read from below it. Each
// block acts only when its own file fails to load, and its outcome does not affect the result.
bool LAppOptions::LoadSettingsFiles() {
  {
    LColorScheme colors;
    colors.RegistryKey = RegistryKey;
    if (!colors.LoadJSON()) {
      colors.LoadFromRegistry();
      // With nothing found in the registry no file is written, so the next start looks there
      // again.
      if (!colors.Entries.empty()) colors.SaveJSON();
    }
  }
  {
    LFileExtensionTable extensions;
    extensions.RegistryKey = RegistryKey;
    if (!extensions.LoadJSON()) {
      extensions.LoadFromRegistry();
      if (!extensions.Entries.empty()) extensions.SaveJSON();
    }
  }
  {
    LFontSetting font;
    // The loaded font is discarded; the call only tells whether the fonts file can already be
    // used.
    if (!LoadFontsJSON(font)) {
      std::u16string fontsPath = RegistryKey;
      fontsPath += (!fontsPath.empty() && fontsPath.back() == u'\\') ? u"Fonts" : u"\\Fonts";
      auto key = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), fontsPath);
      if (key) {
        std::u16string title;
        // Subkeys are numbered from 0, and the first status other than Ok ends the loop. Each font
        // starts from a fresh record, so values missing for one title are not inherited from the
        // title before.
        for (std::size_t i = 0; key->EnumSubKey(i, title) == platform::RegistryStatus::Ok; ++i) {
          LFontSetting fromRegistry;
          LoadFontFromRegistry(title, fromRegistry);
          SaveFontsJSON(title, fromRegistry);
        }
      }
    }
  }
  return LoadJSON();
}
