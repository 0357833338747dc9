/*
 * Builds JSON node trees from validation results, one object for a finding and one for a result
 * set, without writing any text itself. ValidateResultsToJSON fills the file object and calls
 * ValidateResultToJSON for the findings it puts into the "results" array. Members are added in the
 * order of the calls, so moving a call moves the member. The caller owns the returned root and
 * gets null when that root can't be created.
 */
#include "json/ValidateResultsJSON.h"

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

}  // namespace

std::unique_ptr<LJSONNode> ValidateResultToJSON(const LValidateResult& result) {
  std::unique_ptr<LJSONNode> node = CreateJSONNode(kJSONNodeKindObject);
  if (!node) return nullptr;
  node->name = u"result";
  if (const char16_t* type = ValidateResultKindLogName(result.kind))  // fixes have no type
    CreateJSONNodeWithValue(node.get(), kJSONNodeKindValue, u"type", type, kJSONValueString);
  if (result.line != 0 || result.column != 0) {
    if (LJSONNode* position =
            CreateJSONNodeWithValue(node.get(), kJSONNodeKindObject, u"position", nullptr, 0)) {
      AddInteger(position, u"line", result.line);
      AddInteger(position, u"col", result.column);
    }
  }
  AddString(node.get(), u"description", result.description);
  if (!result.xpath.empty()) AddString(node.get(), u"xpath", result.xpath);
  if (!result.jsonpointerInstance.empty())
    AddString(node.get(), u"jsonpointerInstance", result.jsonpointerInstance);
  if (!result.jsonpointerSchema.empty())
    AddString(node.get(), u"jsonpointerSchema", result.jsonpointerSchema);
  return node;
}

std::unique_ptr<LJSONNode> ValidateResultsToJSON(const LValidateResults& results, bool omitTime,
                                                 bool isoTime, bool omitFindings, int countLimit) {
  std::unique_ptr<LJSONNode> node = CreateJSONNode(kJSONNodeKindObject);
  if (!node) return nullptr;
  node->name = u"file";
  LJSONNode* file = node.get();
  AddString(file, u"path", results.path);
  AddBoolean(file, u"done", results.done);
  AddString(file, u"general", results.general);
  if (results.wellFormedMode) {
    AddBoolean(file, u"well_formed", results.wellFormed);
  } else {
    AddBoolean(file, u"is_schema", results.isSchema);
    AddBoolean(file, u"schema_dtd_ref", results.schemaDtdRef);
    AddBoolean(file, u"valid", results.valid);
  }
  if (!omitTime) {
    std::u16string text;
    FormatTime(results.time, text, isoTime ? u"%Y-%m-%dT%H:%M:%S" : u"%c");
    AddString(file, u"time", text);
  }
  if (!omitFindings && results.GetCount() > 0) {
    LJSONNode* array = CreateJSONNodeWithValue(file, kJSONNodeKindArray, u"results", nullptr, 0);
    // Without the array node the loop doesn't run, and the file object is returned without
    // findings.
    for (std::uint32_t i = 0; array && i < results.GetCount(); ++i) {
      // A negative limit turns this check off, and 0 leaves "results" empty. The limit counts
      // positions, so with 2 only indexes 0 and 1 are looked at, even if one of them is skipped
      // below.
      if (countLimit >= 0 && i >= static_cast<std::uint32_t>(countLimit)) break;
      LValidateResultRef finding = results.GetAt(i);
      if (!finding) continue;
      std::unique_ptr<LJSONNode> item = ValidateResultToJSON(*finding);
      if (!item) continue;
      // ValidateResultToJSON named the item "result", but array elements carry no name.
      item->name.clear();
      item->parent = array;
      // The item is released only after AddChild has returned, so until then the unique_ptr still
      // frees it if adding throws.
      array->AddChild(item.get());
      item.release();
    }
  }
  return node;
}
