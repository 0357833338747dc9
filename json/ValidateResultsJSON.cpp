// The JSON form of result records. The records live in foundation, which does
// not link the node tree; their ToJSON members are defined here so that only
// programs that write JSON results pull in the JSON library.

#include <memory>
#include <string>

#include "foundation/FormatTime.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextFormat.h"
#include "json/JSONValueNodes.h"

namespace {

void AddString(LJSONNode* parent, const char16_t* name, const std::u16string& value) {
  CreateJSONNodeWithValue(parent, kJSONNodeKindValue, name, value.c_str(), kJSONValueString);
}

void AddBoolean(LJSONNode* parent, const char16_t* name, bool value) {
  CreateJSONNodeWithValue(parent, kJSONNodeKindValue, name, value ? u"true" : u"false",
                          kJSONValueBoolean);
}

void AddInteger(LJSONNode* parent, const char16_t* name, std::uint32_t value) {
  CreateJSONNodeWithValue(parent, kJSONNodeKindValue, name, UIntToText(value).c_str(),
                          kJSONValueInteger);
}

const char16_t* KindName(std::int32_t kind) {
  switch (kind) {
    case kValidateResultUndefined:
      return u"undefined";
    case kValidateResultWarning:
      return u"warning";
    case kValidateResultError:
      return u"error";
    case kValidateResultMessage:
      return u"message";
    default:
      return nullptr;  // fixes and build-structure notes have no type
  }
}

}  // namespace

std::unique_ptr<LJSONNode> LValidateResult::ToJSON() const {
  std::unique_ptr<LJSONNode> node = CreateJSONNode(kJSONNodeKindObject);
  if (!node) return nullptr;
  node->name = u"result";
  if (const char16_t* type = KindName(kind))
    CreateJSONNodeWithValue(node.get(), kJSONNodeKindValue, u"type", type, kJSONValueString);
  if (line != 0 || column != 0) {
    if (LJSONNode* position =
            CreateJSONNodeWithValue(node.get(), kJSONNodeKindObject, u"position", nullptr, 0)) {
      AddInteger(position, u"line", line);
      AddInteger(position, u"col", column);
    }
  }
  AddString(node.get(), u"description", description);
  if (!xpath.empty()) AddString(node.get(), u"xpath", xpath);
  if (!jsonpointerInstance.empty())
    AddString(node.get(), u"jsonpointerInstance", jsonpointerInstance);
  if (!jsonpointerSchema.empty()) AddString(node.get(), u"jsonpointerSchema", jsonpointerSchema);
  return node;
}

std::unique_ptr<LJSONNode> LValidateResults::ToJSON(bool omitTime, bool isoTime, bool omitFindings,
                                                    int countLimit) const {
  std::unique_ptr<LJSONNode> node = CreateJSONNode(kJSONNodeKindObject);
  if (!node) return nullptr;
  node->name = u"file";
  LJSONNode* file = node.get();
  AddString(file, u"path", path);
  AddBoolean(file, u"done", done);
  AddString(file, u"general", general);
  if (wellFormedMode) {
    AddBoolean(file, u"well_formed", wellFormed);
  } else {
    AddBoolean(file, u"is_schema", isSchema);
    AddBoolean(file, u"schema_dtd_ref", schemaDtdRef);
    AddBoolean(file, u"valid", valid);
  }
  if (!omitTime) {
    std::u16string text;
    FormatTime(time, text, isoTime ? u"%Y-%m-%dT%H:%M:%S" : u"%c");
    AddString(file, u"time", text);
  }
  if (!omitFindings && GetCount() > 0) {
    LJSONNode* array = CreateJSONNodeWithValue(file, kJSONNodeKindArray, u"results", nullptr, 0);
    for (std::uint32_t i = 0; array && i < GetCount(); ++i) {
      if (countLimit >= 0 && i >= static_cast<std::uint32_t>(countLimit)) break;
      LValidateResultRef finding = GetAt(i);
      if (!finding) continue;
      std::unique_ptr<LJSONNode> item = finding->ToJSON();
      if (!item) continue;
      item->name.clear();
      item->parent = array;
      array->AddChild(item.get());
      item.release();
    }
  }
  return node;
}
