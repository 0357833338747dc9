#include "editor/document/SchemaSuggestionLists.h"

#include <algorithm>

#include "foundation/StringConvert.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

char16_t FoldCase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool LCaseInsensitiveLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); });
}

LSchemaEvaluationEntry MakeSchemaEvaluationEntry(const LJSONSchemaHistoryRecord& record) {
  LSchemaEvaluationEntry entry;
  entry.evaluationTexts = record.pathPointers;
  entry.schemaPointer = record.context.schemaPointer;
  entry.schemaPath = record.context.schemaPath;
  entry.propertyRows = record.context.propertyRows;
  entry.informationText = record.context.informationText;
  entry.valueTexts = record.context.enumerationTexts;
  entry.startTick = static_cast<std::int32_t>(record.startTick);
  entry.elapsedTicks = static_cast<std::int32_t>(record.elapsedTicks);
  return entry;
}

void TakeSchemaEvaluationMap(std::multimap<std::u16string, LJSONSchemaHistoryRecord>& records,
                             LSchemaEvaluationMap& map) {
  map.clear();
  for (const auto& [pointer, record] : records)
    map.emplace_hint(map.end(), pointer, MakeSchemaEvaluationEntry(record));
  records.clear();
}

void CollectEvaluationEntries(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LSchemaEvaluationEntry>& entries) {
  auto [first, last] = map.equal_range(pointer);
  for (; first != last; ++first) entries.push_back(first->second);
}

bool ParentJSONPointer(std::u16string_view pointer, std::u16string& parent) {
  const std::size_t slash = pointer.rfind(u'/');
  if (pointer.empty() || slash == std::u16string_view::npos) return false;
  parent.assign(pointer.substr(0, slash));
  return true;
}

void CollectElementInfoByName(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LElementsInfoData>& rows) {
  auto [first, last] = map.equal_range(pointer);
  for (; first != last; ++first)
    rows.insert(rows.end(), first->second.propertyRows.begin(), first->second.propertyRows.end());
}

void CollectSchemaPropertyNames(const std::vector<LSchemaEvaluationEntry>& entries,
                                std::set<std::u16string>& names) {
  for (const LSchemaEvaluationEntry& entry : entries)
    names.insert(entry.valueTexts.begin(), entry.valueTexts.end());
}

const std::vector<std::u16string_view>& JSONSchemaKeywordNames() {
  static const std::vector<std::u16string_view> names = {u"type",
                                                         u"properties",
                                                         u"patternProperties",
                                                         u"additionalProperties",
                                                         u"items",
                                                         u"required",
                                                         u"dependencies",
                                                         u"minimum",
                                                         u"maximum",
                                                         u"exclusiveMinimum",
                                                         u"exclusiveMaximum",
                                                         u"minItems",
                                                         u"maxItems",
                                                         u"uniqueItems",
                                                         u"pattern",
                                                         u"minLength",
                                                         u"maxLength",
                                                         u"enum",
                                                         u"default",
                                                         u"title",
                                                         u"description",
                                                         u"format",
                                                         u"divisibleBy",
                                                         u"disallow",
                                                         u"extends",
                                                         u"id",
                                                         u"$ref",
                                                         u"$schema",
                                                         u"definitions",
                                                         u"allOf",
                                                         u"oneOf",
                                                         u"anyOf",
                                                         u"not",
                                                         u"maxProperties",
                                                         u"minProperties",
                                                         u"multipleOf",
                                                         u"$id",
                                                         u"examples",
                                                         u"propertyNames",
                                                         u"contains",
                                                         u"const",
                                                         u"if",
                                                         u"then",
                                                         u"else",
                                                         u"$comment",
                                                         u"readOnly",
                                                         u"writeOnly",
                                                         u"contentEncoding",
                                                         u"contentMediaType",
                                                         u"additionalItems",
                                                         u"$recursiveRef",
                                                         u"$recursiveAnchor",
                                                         u"$vocabulary",
                                                         u"dependentSchemas",
                                                         u"dependentRequired",
                                                         u"unevaluatedItems",
                                                         u"unevaluatedProperties",
                                                         u"contentSchema",
                                                         u"$defs",
                                                         u"$anchor",
                                                         u"maxContains",
                                                         u"minContains",
                                                         u"deprecated",
                                                         u"$dynamicAnchor",
                                                         u"$dynamicRef",
                                                         u"prefixItems"};
  return names;
}

std::string JoinKeywordSetForLexer(const LCaseInsensitiveTextSet& keywords) {
  std::u16string joined;
  for (const std::u16string& keyword : keywords) {
    if (!joined.empty()) joined += u' ';
    joined += keyword;
  }
  return Utf16ToUtf8(joined);
}

void CollectSchemaValueList(int kind, LCaseInsensitiveTextSet& values,
                            const std::vector<std::u16string>& customFormatNames) {
  if (kind == kValueListFormats) {
    for (std::u16string_view name :
         {u"date-time", u"email", u"hostname", u"ipv4", u"ipv6", u"uri", u"json-pointer"})
      values.emplace(name);
    for (const std::u16string& name : customFormatNames) values.insert(name);
  } else if (kind == kValueListMetaSchemas) {
    for (std::u16string_view id :
         {u"http://json-schema.org/draft-04/schema#", u"http://json-schema.org/draft-06/schema#",
          u"http://json-schema.org/draft-07/schema#",
          u"https://json-schema.org/draft/2019-09/schema",
          u"https://json-schema.org/draft/2020-12/schema"})
      values.emplace(id);
  }
}
