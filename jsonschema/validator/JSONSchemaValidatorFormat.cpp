/*
 * Turns a JSON file into a map from format names to expression texts and hands out shared
 * snapshots of it. A load reads and parses the file, filters the array's elements into a fresh
 * map, and then swaps that map in under the lock. Readers copy the pointer under the same lock, so
 * a replaced map lives until its last holder lets go. Expressions stay plain text here; nothing
 * compiles or checks them.
 */
#include "jsonschema/validator/JSONSchemaValidatorFormat.h"

#include "foundation/SettingsText.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace {

// The value text of the member `name` when it is a plain value.
const LJSONValueText* MemberValueText(const LJSONNode* object, std::u16string_view name) {
  const LJSONNode* member = object->FindChildByName(name);
  // The kind test must precede the unchecked cast below. A member holding an object or array
  // counts as absent.
  if (!member || member->kind != kJSONNodeKindValue) return nullptr;
  // Points into the node, so the result must not outlive the tree.
  return &static_cast<const LJSONNodeValue*>(member)->valueText;
}

// The table of the file, or an empty one for anything unusable.
std::shared_ptr<const LCustomFormatTable> ReadFormatTable(std::u16string_view path) {
  auto table = std::make_shared<LCustomFormatTable>();
  if (path.empty()) return table;
  std::u16string text, errorText;
  int resultCode = 0;
  TextEncoding encoding = kEncodingNotSet;
  bool hadMark = false, notLittleEndian = false;
  if (!LoadTextFile(path, text, errorText, resultCode, kTextKindHintNoDeclaration, encoding,
                    hadMark, notLittleEndian, kCustomFormatsFileLimit))
    return table;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  if (!document || document->GetChildCount() != 1) return table;
  const LJSONNode* array = document->GetChild(0);
  if (array->kind != kJSONNodeKindArray) return table;
  CollectCustomFormatPatterns(array->children, *table);
  return table;
}

}  // namespace

LJSONSchemaValidatorFormat::LJSONSchemaValidatorFormat()
    : table(std::make_shared<const LCustomFormatTable>()) {}

void LJSONSchemaValidatorFormat::LoadFormatDefinitions(std::u16string_view path) {
  // File reading and parsing stay outside the lock, so GetTable never waits for them.
  std::shared_ptr<const LCustomFormatTable> loaded = ReadFormatTable(path);
  std::lock_guard<std::mutex> guard(lock);
  table = std::move(loaded);
}

std::shared_ptr<const LCustomFormatTable> LJSONSchemaValidatorFormat::GetTable() const {
  std::lock_guard<std::mutex> guard(lock);
  return table;
}

LJSONSchemaValidatorFormat& GetJSONSchemaValidatorFormat() {
  static LJSONSchemaValidatorFormat formats;
  return formats;
}

std::u16string ResolveCustomFormatsPath(std::u16string_view settingPath) {
  if (!settingPath.empty()) return std::u16string(settingPath);
  return GetSettingsFilePath(kCustomFormatsFileName);
}

void CollectCustomFormatPatterns(std::span<LJSONNode* const> elements, LCustomFormatTable& table) {
  for (const LJSONNode* element : elements) {
    if (!element || element->kind != kJSONNodeKindObject) continue;
    const LJSONValueText* name = MemberValueText(element, u"format");
    const LJSONValueText* expression = MemberValueText(element, u"regex");
    // Only the name must be non-empty; an empty expression is stored.
    if (!name || !expression || name->empty()) continue;
    table.emplace(*name, *expression);  // the first definition of a name wins
  }
}
