#pragma once
// LJSON2CSVSettings: the settings of one JSON to CSV conversion, and their
// configuration file: a JSON object that the windowed program writes and the
// console program's -j2csv mode reads back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextEncoding.h"

class LJSONNode;

struct LJSON2CSVSettings {
  // The array whose items become data lines; a leading "#" is ignored; empty
  // selects the top-level value.
  std::u16string jsonPointer;
  // Also collect the values of objects nested inside an item.
  bool collectDeep = false;
  // The output columns in order, each compared with the labels of an item's
  // values ("/name", "/tags/0", ...).
  std::vector<std::u16string> columnDefinitions;
  // 0 ";", 1 ",", any other value a tab.
  std::int32_t columnSeparator = 0;
  bool createHeaderRow = true;
  // The encoding the CSV file is written in; kEncodingNotSet for none chosen.
  TextEncoding encoding = kEncodingAscii;

  // The separator as text.
  std::u16string SeparatorText() const;

  // The configuration file's members as a new object node: "json-pointer",
  // "collect-deep", "create-header-row", "encoding" (unless none is chosen),
  // "column-separator" ("semicolon", "comma" or "tab"; omitted for other
  // values) and "column-definitions".
  std::unique_ptr<LJSONNode> ToJSON() const;
  // The configuration file's text: ToJSON indented by two blanks per level.
  std::u16string ToConfigurationText() const;

  // Takes the settings present in a configuration node (an object, or a
  // document holding one); members of the wrong type and unknown names keep
  // the current values. The column definitions are always replaced.
  void ReadJSON(const LJSONNode* node);
  // Parses a configuration file's text and reads it. False, with `error`
  // set, when the text is not well-formed JSON (nothing is changed then).
  bool ReadConfigurationText(std::u16string_view text, std::u16string& error);
};

// The name of the configuration file the windowed program proposes for an
// input: its file name without folder and extension ("untitled" when there
// is none) followed by "-json2csv-config.json".
std::u16string MakeJSON2CSVConfigurationName(std::u16string_view inputPath);
