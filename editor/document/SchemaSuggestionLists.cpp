#include "editor/document/SchemaSuggestionLists.h"

#include <algorithm>
#include <limits>

#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"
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

void LSchemaEvaluationMap::emplace(std::u16string_view pointer, LSchemaEvaluationEntry entry) {
  Add(pointer, std::make_shared<const LSchemaEvaluationEntry>(std::move(entry)));
}

void LSchemaEvaluationMap::Add(std::u16string_view pointer, Entry entry) {
  if (!entry) return;
  // Offsets and lengths are 32 bits: what would not fit is not kept.
  constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
  if (texts_.size() + pointer.size() > kMost || places_.size() >= kMost) return;
  auto [at, added] =
      entryIndexes_.emplace(entry.get(), static_cast<std::uint32_t>(entries_.size()));
  if (added) entries_.push_back(std::move(entry));
  Place place;
  place.entry = at->second;
  place.length = static_cast<std::uint32_t>(pointer.size());
  // Visits of one location follow each other: its pointer is kept once.
  if (!places_.empty() && PointerOf(places_.back()) == pointer) {
    place.offset = places_.back().offset;
  } else {
    place.offset = static_cast<std::uint32_t>(texts_.size());
    texts_.append(pointer);
  }
  if (!places_.empty() && PointerOf(places_.back()) > pointer) sorted_ = false;
  places_.push_back(place);
}

void LSchemaEvaluationMap::clear() {
  texts_.clear();
  texts_.shrink_to_fit();
  places_.clear();
  places_.shrink_to_fit();
  sorted_ = true;
  entries_.clear();
  entryIndexes_.clear();
}

void LSchemaEvaluationMap::Sort() const {
  if (sorted_) return;
  std::stable_sort(places_.begin(), places_.end(),
                   [this](const Place& a, const Place& b) { return PointerOf(a) < PointerOf(b); });
  sorted_ = true;
}

std::pair<std::vector<LSchemaEvaluationMap::Place>::const_iterator,
          std::vector<LSchemaEvaluationMap::Place>::const_iterator>
LSchemaEvaluationMap::EqualRange(std::u16string_view pointer) const {
  Sort();
  const auto first = std::lower_bound(
      places_.begin(), places_.end(), pointer,
      [this](const Place& place, std::u16string_view text) { return PointerOf(place) < text; });
  auto last = first;
  while (last != places_.end() && PointerOf(*last) == pointer) ++last;
  return {first, last};
}

LSchemaEvaluationEntry MakeSchemaEvaluationEntry(const LJSONSchemaWalkContext& context) {
  LSchemaEvaluationEntry entry;
  entry.schemaPointer = context.schemaPointer;
  entry.schemaPath = context.schemaPath;
  entry.propertyRows = context.propertyRows;
  entry.informationText = context.informationText;
  entry.valueTexts = context.enumerationTexts;
  return entry;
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
    map.emplace(pointer, MakeSchemaEvaluationEntry(record));
  records.clear();
}

void CollectEvaluationEntries(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LSchemaEvaluationEntry>& entries) {
  map.ForEachOf(pointer, [&](const LSchemaEvaluationEntry& entry) { entries.push_back(entry); });
}

bool ParentJSONPointer(std::u16string_view pointer, std::u16string& parent) {
  const std::size_t slash = pointer.rfind(u'/');
  if (pointer.empty() || slash == std::u16string_view::npos) return false;
  parent.assign(pointer.substr(0, slash));
  return true;
}

void CollectElementInfoByName(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LElementsInfoData>& rows) {
  map.ForEachOf(pointer, [&](const LSchemaEvaluationEntry& entry) {
    rows.insert(rows.end(), entry.propertyRows.begin(), entry.propertyRows.end());
  });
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
