#pragma once
// The file extensions the program knows, with the format, default view and
// document type of each, kept in the file-extensions file of the settings folder.

#include <cstdint>
#include <string>
#include <vector>

struct LFileExtensionEntry {
  std::u16string Extension;  // without dot, for example "xml"
  std::u16string Description;
  std::int32_t Format = 0;       // 0 XML, 1 JSON, 2 YAML, 3 generic text
  std::int32_t DefaultView = 0;  // 0 text view, 1 grid view
  std::int32_t Type = 0;         // 0 not set, 1 W3C Schema, 2 DTD, 3 Schematron, 4 JSON-LD
};

class LFileExtensionTable {
public:
  // The file-extensions file; LoadJSON keeps the table unchanged when the file
  // cannot be read.
  bool LoadJSON();
  bool SaveJSON(std::u16string* message = nullptr) const;
  // The older registry form under RegistryKey\FileExtensions.
  void LoadFromRegistry();

  std::vector<LFileExtensionEntry> Entries;
  std::u16string RegistryKey;
  std::int32_t Version = 0;
};
