/*
 * Carries the conversion settings to and from their JSON configuration text. Writing builds a node
 * tree in ToJSON and serializes it; reading parses the text into a tree first and hands it to
 * ReadJSON only when it is well-formed. Both directions use the same member names and the same
 * table of separator names, so a change to one side must be made on the other as well.
 */
#include "convert/LJSON2CSVSettings.h"

#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextCase.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONValueNodes.h"
#include "json/SerializeJSONNode.h"

namespace {

// The row is the columnSeparator value, so the order is fixed. Ten characters hold the longest
// name, semicolon, with its 9 letters and the terminator.
constexpr char16_t kSeparatorNames[3][10] = {u"semicolon", u"comma", u"tab"};

}  // namespace

std::u16string LJSON2CSVSettings::SeparatorText() const {
  if (columnSeparator == 0) return u";";
  if (columnSeparator == 1) return u",";
  return u"\t";
}

std::unique_ptr<LJSONNode> LJSON2CSVSettings::ToJSON() const {
  std::unique_ptr<LJSONNode> object = CreateJSONNode(kJSONNodeKindObject);
  if (!object) return nullptr;
  LJSONNode* node = object.get();
  CreateJSONNodeWithValue(node, kJSONNodeKindValue, u"json-pointer", jsonPointer.c_str(),
                          kJSONValueString);
  CreateJSONNodeWithValue(node, kJSONNodeKindValue, u"collect-deep",
                          collectDeep ? u"true" : u"false", kJSONValueBoolean);
  CreateJSONNodeWithValue(node, kJSONNodeKindValue, u"create-header-row",
                          createHeaderRow ? u"true" : u"false", kJSONValueBoolean);
  // With no encoding chosen the member is left out, and ReadJSON then keeps the encoding the
  // reader already had.
  if (encoding != kEncodingNotSet) {
    const std::u16string name = EncodingToName(encoding);
    CreateJSONNodeWithValue(node, kJSONNodeKindValue, u"encoding", name.c_str(), kJSONValueString);
  }
  // Keeps the index inside the three rows of the table.
  if (columnSeparator >= 0 && columnSeparator <= 2) {
    CreateJSONNodeWithValue(node, kJSONNodeKindValue, u"column-separator",
                            kSeparatorNames[columnSeparator], kJSONValueString);
  }
  LJSONNode* definitions =
      CreateJSONNodeWithValue(node, kJSONNodeKindArray, u"column-definitions", nullptr, 0);
  for (const std::u16string& definition : columnDefinitions) {
    CreateJSONNodeWithValue(definitions, kJSONNodeKindValue, u"", definition.c_str(),
                            kJSONValueString);
  }
  return object;
}

std::u16string LJSON2CSVSettings::ToConfigurationText() const {
  std::u16string text;
  std::unique_ptr<LJSONNode> node = ToJSON();
  if (node) SerializeJSONNode(node.get(), text, 0, u"  ");
  return text;
}

void LJSON2CSVSettings::ReadJSON(const LJSONNode* node) {
  // Cleared before the node is checked, so the list ends up empty even for a null node or one that
  // is not an object.
  columnDefinitions.clear();
  if (node && node->kind == kJSONNodeKindDocument && node->GetChildCount() == 1) {
    node = node->GetChild(0);
  }
  if (!node || node->kind != kJSONNodeKindObject) return;
  std::u16string text;
  if (node->GetStringMember(u"json-pointer", text)) jsonPointer = text;
  node->GetBooleanMember(u"collect-deep", collectDeep);
  node->GetBooleanMember(u"create-header-row", createHeaderRow);
  if (node->GetStringMember(u"encoding", text)) {
    // A name that maps to no encoding leaves the current one in place.
    const TextEncoding named = EncodingNameToEncoding(text);
    if (named != kEncodingNotSet) encoding = named;
  }
  if (node->GetStringMember(u"column-separator", text)) {
    for (std::int32_t i = 0; i < 3; ++i) {
      // Letter case does not matter, so Comma selects 1; an unknown name changes nothing.
      if (EqualsNoCase(text, kSeparatorNames[i])) columnSeparator = i;
    }
  }
  const LJSONNode* definitions = node->FindChildByName(u"column-definitions");
  if (!definitions || definitions->kind != kJSONNodeKindArray) return;
  for (const LJSONNode* item : definitions->children) {
    if (item->kind != kJSONNodeKindValue) continue;
    std::u16string value = static_cast<const LJSONNodeValue*>(item)->valueText;
    // Only string items carry JSON escapes to undo. Other plain values, such as a number, are
    // taken as their text.
    if (item->valueSubtype == kJSONValueString) {
      int count = 0;
      UnescapeJSONString(value, count);
    }
    // Empty definitions are dropped, so the list can be shorter than the array.
    if (!value.empty()) columnDefinitions.push_back(std::move(value));
  }
}

bool LJSON2CSVSettings::ReadConfigurationText(std::u16string_view text, std::u16string& error) {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, false, wellFormed);
  if (!document || !wellFormed) {
    error = u"The JSON to CSV configuration is not well-formed JSON.";
    return false;
  }
  ReadJSON(document.get());
  return true;
}

// For example, data/orders.json gives orders-json2csv-config.json.
std::u16string MakeJSON2CSVConfigurationName(std::u16string_view inputPath) {
  std::u16string folder;
  std::u16string name = SplitPathFileAndFolder(inputPath, folder);
  name = RemoveFileExtension(name);
  if (name.empty()) name = u"untitled";
  return name + u"-json2csv-config.json";
}
