/*
 * Computes, with no window and no stored state, the texts and numbers the dialog needs: a limit,
 * cut preview texts and the definitions file. Writer and reader of that file mirror each other:
 * one escapes each definition into a JSON array, the other parses the array and unescapes its
 * strings.
 */
#include "app/convert/JSON2CSVDialogRules.h"

#include <memory>

#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

int ScanRowLimit(bool limitOn, std::u16string_view text) {
  if (!limitOn) return 0;
  // Nine digits at most keep the sum below within a 32-bit int: 999999999 fits, while a tenth
  // digit could overflow, so longer text gives 20.
  if (text.empty() || text.size() > 9) return 20;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 20;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::u16string PreviewCellText(std::u16string_view text) {
  std::u16string shown(text.substr(0, 200));
  // The search covers just the 200 characters kept, so a bar at index 250 adds no dots.
  const std::size_t bar = shown.find(u'|');
  if (bar != std::u16string::npos) shown = shown.substr(0, bar) + u"...";
  return shown;
}

std::u16string PreviewHeaderText(std::u16string_view definition) {
  return std::u16string(definition.substr(0, 79));
}

std::u16string ColumnDefinitionsFileText(const std::vector<std::u16string>& definitions) {
  std::u16string text = u"[";
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    std::u16string escaped = definitions[i];
    EscapeJSONStringValue(escaped);
    text += u" \"" + escaped + u"\"";
    if (i + 1 < definitions.size()) text += u',';
  }
  text += u" ]";
  return text;
}

bool ReadColumnDefinitions(std::u16string_view text, std::vector<std::u16string>& definitions) {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, kLenientNumbers, wellFormed);
  if (!tree || !wellFormed) return false;
  LJSONNode* top = tree.get();
  // A root with exactly one child is stepped into; otherwise the root itself must be the array.
  if (top->GetChildCount() == 1) top = top->GetChild(0);
  if (!top || top->kind != kJSONNodeKindArray) return false;
  std::vector<std::u16string> read;
  for (std::size_t i = 0; i < top->GetChildCount(); ++i) {
    LJSONNode* element = top->GetChild(i);
    std::u16string value;
    if (element) element->GetValueText(value);
    // String values keep their escapes in the tree.
    if (element && element->GetValueSubtype() == kJSONValueString) {
      int count = 0;
      UnescapeJSONString(value, count);
    }
    // A null element still adds an empty string, so positions match the array.
    read.push_back(std::move(value));
  }
  definitions = std::move(read);
  return true;
}

std::u16string ColumnDefinitionsFileName(std::u16string_view inputPath) {
  std::u16string folder, extension;
  const std::u16string name =
      SplitFileExtension(SplitPathFileAndFolder(inputPath, folder), extension);
  return (inputPath.empty() || name.empty() ? std::u16string(u"json-to-csv") : name) +
         u"-column-definitions.json";
}
