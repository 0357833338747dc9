/*
 * Keeps the results of a schema evaluation by the JSON location they belong to, and supplies word
 * lists for schema editing. LSchemaEvaluationMap stores locations as a forest of parent links,
 * their texts in one shared string and each entry once, with places joining a location to an
 * entry. Adding only appends and marks the map unsorted; the first lookup afterwards builds the
 * indexes in Sort, and PlacesOf then matches a pointer segment by segment from the roots. The free
 * functions fill the map from validation records and collect rows, names or whole entries from it.
 */
#include "editor/document/SchemaSuggestionLists.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"
#include "jsonschema/validator/JSONSchemaValidator.h"

namespace {

// Folds ASCII letters only: u'T' becomes u't', while a letter such as u'Ä' stays as it is and
// differs from its small form.
char16_t FoldCase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

// Compares UTF-16 units after folding, so "Type" and "type" are equivalent and a set ordered by
// this keeps whichever came first. A prefix sorts before the longer text: "min" before "minimum".
bool LCaseInsensitiveLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); });
}

// Wraps the entry in a new shared object each time, so two equal entries added this way are stored
// twice; sharing needs an Add with the same Entry.
void LSchemaEvaluationMap::emplace(std::u16string_view pointer, LSchemaEvaluationEntry entry) {
  Add(pointer, std::make_shared<const LSchemaEvaluationEntry>(std::move(entry)));
}

namespace {

// Offsets, lengths and counts are 32 bits: what would not fit is not kept.
constexpr std::size_t kMostKept = std::numeric_limits<std::uint32_t>::max() - 1;

// Sorts `count` items by their key in [0, keys) into `order` (stable) and
// gives the range of each key: [starts[key], starts[key + 1]).
template <class KeyOf>
void CountingSort(std::size_t count, std::size_t keys, KeyOf keyOf,
                  std::vector<std::uint32_t>& starts, std::vector<std::uint32_t>& order) {
  // Counts go one slot to the right, so that the running sum turns them into starts. `keyOf` must
  // stay below `keys`. For keys 1, 0, 1 and `keys` 2 the counts are [0, 1, 2], `starts` becomes
  // [0, 1, 3] and `order` [1, 0, 2]: key 0 owns item 1, key 1 owns items 0 and 2.
  starts.assign(keys + 1, 0);
  for (std::size_t item = 0; item < count; ++item) ++starts[keyOf(item) + 1];
  for (std::size_t key = 0; key < keys; ++key) starts[key + 1] += starts[key];
  order.resize(count);
  // A copy serves as the write positions, because `starts` itself must still hold the ranges
  // afterwards. Filling in item order is what makes the sort stable.
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t item = 0; item < count; ++item)
    order[next[keyOf(item)]++] = static_cast<std::uint32_t>(item);
}

}  // namespace

// Stores the pointer as one root location holding its whole text. Only the location of the latest
// place is compared, so a pointer that returns after another one gets a second location; PlacesOf
// brings the two together again.
void LSchemaEvaluationMap::Add(std::u16string_view pointer, Entry entry) {
  if (!entry) return;
  // Visits of one location follow each other: its pointer is kept once.
  if (!places_.empty()) {
    const LocationRecord& last = locations_[places_.back().location];
    if (last.kind == kWhole && TextOf(last) == pointer) {
      Add(places_.back().location, entry);
      return;
    }
  }
  if (texts_.size() + pointer.size() > kMostKept) return;
  const auto offset = static_cast<std::uint32_t>(texts_.size());
  texts_.append(pointer);
  const Location location =
      NewLocation(kNoLocation, kWhole, offset, static_cast<std::uint32_t>(pointer.size()));
  if (location != kNoLocation) Add(location, entry);
}

// What `value` means depends on the kind: an offset into texts_ for whole pointers and members,
// the index itself for array items. Adding a location makes the indexes of Sort out of date.
LSchemaEvaluationMap::Location LSchemaEvaluationMap::NewLocation(Location parent, Kind kind,
                                                                 std::uint32_t value,
                                                                 std::uint32_t length) {
  if (locations_.size() >= kMostKept) return kNoLocation;
  locations_.push_back({parent, value, length, kind});
  sorted_ = false;
  return static_cast<Location>(locations_.size() - 1);
}

// A root for the empty pointer, below which members and items are added. Each call makes a new
// one, so the caller should keep the result for the whole tree.
LSchemaEvaluationMap::Location LSchemaEvaluationMap::TopLocation() {
  return NewLocation(kNoLocation, kTop, 0, 0);
}

// Adds one named segment below `parent`, storing the characters of a repeated name once. The name
// must be spelled as in the pointers looked up later, because PlacesOf compares it without
// unescaping.
LSchemaEvaluationMap::Location LSchemaEvaluationMap::MemberLocation(Location parent,
                                                                    std::u16string_view name) {
  if (parent >= locations_.size() || name.size() > kMostKept) return kNoLocation;
  const auto length = static_cast<std::uint32_t>(name.size());
  // A small cache in front of nameOffsets_, its slot chosen from the length and the first, middle
  // and last characters. For "id" that is 2 * 131 + 105 * 31 + 100 * 7 + 100 = 4317, modulo the
  // number of slots.
  RecentName& recent = recentNames_[(name.empty() ? 0
                                                  : name.size() * 131 + name.front() * 31u +
                                                        name[name.size() / 2] * 7u + name.back()) %
                                    recentNames_.size()];
  // Different names can share a slot, so the characters decide. On a mismatch nameOffsets_ is
  // asked, and the slot then takes over this name.
  if (recent.length != length || texts_.compare(recent.offset, length, name) != 0) {
    auto known = nameOffsets_.find(name);
    if (known == nameOffsets_.end()) {
      if (texts_.size() + name.size() > kMostKept) return kNoLocation;
      known = nameOffsets_.emplace(name, static_cast<std::uint32_t>(texts_.size())).first;
      texts_.append(name);
    }
    recent = {known->second, length};
  }
  return NewLocation(parent, kMember, recent.offset, length);
}

// Keeps the index as a number and no text; PlacesOf writes its digits when it compares. The index
// is checked before the cast, which would otherwise cut off its upper bits.
LSchemaEvaluationMap::Location LSchemaEvaluationMap::ItemLocation(Location parent,
                                                                  std::uint64_t index) {
  if (parent >= locations_.size() || index > kMostKept) return kNoLocation;
  return NewLocation(parent, kItem, static_cast<std::uint32_t>(index), 0);
}

void LSchemaEvaluationMap::Add(Location location, const Entry& entry) {
  if (!entry || location >= locations_.size() || places_.size() >= kMostKept) return;
  // Entries are recognised by address, not by content. One entry added at locations 3 and 5 gives
  // one element in entries_ and two places. Holding it there keeps it alive, so its address cannot
  // come to mean another entry.
  auto at = entryIndexes_.find(entry.get());
  if (at == entryIndexes_.end()) {
    at = entryIndexes_.emplace(entry.get(), static_cast<std::uint32_t>(entries_.size())).first;
    entries_.push_back(entry);
  }
  places_.push_back({location, at->second});
  sorted_ = false;
}

// Replacing the whole object resets texts, caches, indexes and the sorted flag together. Location
// values handed out before must not be used afterwards.
void LSchemaEvaluationMap::clear() {
  *this = LSchemaEvaluationMap();
}

// Builds the child, root and place indexes when something was added since the last call. It is
// const but writes these fields, so the first lookup after an addition changes the object.
void LSchemaEvaluationMap::Sort() const {
  if (sorted_) return;
  // Needed only while adding. A name that comes after this may be stored a second time, which does
  // not affect lookups because they compare characters and not offsets.
  nameOffsets_ = {};
  // Roots get the extra key past the last location.
  const std::size_t count = locations_.size();
  // Example: locations 0 and 3 are roots, 1 and 2 are children of 0. The keys are 4, 0, 0, 4,
  // which gives children_ [1, 2, 0, 3] and childStarts_ [0, 2, 2, 2, 2, 4].
  CountingSort(
      count, count + 1,
      [this, count](std::size_t location) {
        const std::uint32_t parent = locations_[location].parent;
        return parent == kNoLocation ? count : parent;
      },
      childStarts_, children_);
  // The roots stand at the end under the extra key, so they are copied out and cut off. In the
  // example roots_ is [0, 3], children_ [1, 2] and childStarts_ [0, 2, 2, 2, 2]; its last element
  // still closes the range of the last location.
  roots_.assign(children_.begin() + childStarts_[count], children_.end());
  children_.resize(childStarts_[count]);
  childStarts_.pop_back();
  // Stable, so the places of one location keep the order in which they were added.
  CountingSort(
      places_.size(), count, [this](std::size_t place) { return places_[place].location; },
      placeStarts_, placesByLocation_);
  sorted_ = true;
}

// Returns indexes into places_ for the locations whose full pointer equals `pointer`; empty when
// there are none.
std::vector<std::uint32_t> LSchemaEvaluationMap::PlacesOf(std::u16string_view pointer) const {
  Sort();
  // The locations whose pointer starts like `pointer`, with the length of
  // their pointer: each goes on to those of its children whose segment
  // comes next in `pointer`.
  std::vector<std::pair<std::uint32_t, std::size_t>> open;
  for (const std::uint32_t root : roots_) {
    const LocationRecord& location = locations_[root];
    if (location.kind == kTop || pointer.starts_with(TextOf(location)))
      open.emplace_back(root, location.kind == kTop ? 0 : location.length);
  }
  std::vector<std::uint32_t> matched;
  char digits[24];
  while (!open.empty()) {
    const auto [at, length] = open.back();
    open.pop_back();
    if (length == pointer.size()) matched.push_back(at);
    // The slash test also ends false prefix matches. For "/items/12", item 1 matches the "1" and
    // reaches length 8, but the next character is "2" and not a slash, so it is dropped.
    if (length >= pointer.size() || pointer[length] != u'/') continue;
    const std::u16string_view rest = pointer.substr(length + 1);
    for (std::uint32_t child = childStarts_[at]; child < childStarts_[at + 1]; ++child) {
      const LocationRecord& location = locations_[children_[child]];
      std::size_t segment = 0;
      // Items are compared as decimal digits, at most ten for a 32-bit index, which `digits` has
      // room for.
      if (location.kind == kItem) {
        const auto written = std::to_chars(digits, digits + sizeof digits, location.value);
        segment = static_cast<std::size_t>(written.ptr - digits);
        if (rest.size() < segment || !std::equal(digits, written.ptr, rest.begin())) continue;
      } else {
        if (!rest.starts_with(TextOf(location))) continue;
        segment = location.length;
      }
      // The 1 is the slash before the segment. An empty name has length 0 and so matches the
      // pointer "/".
      open.emplace_back(children_[child], length + 1 + segment);
    }
  }
  std::vector<std::uint32_t> places;
  for (const std::uint32_t location : matched)
    places.insert(places.end(), placesByLocation_.begin() + placeStarts_[location],
                  placesByLocation_.begin() + placeStarts_[location + 1]);
  // Two locations of one pointer: their places in the order they were added.
  if (matched.size() > 1) std::sort(places.begin(), places.end());
  return places;
}

// For a context without a history record: the evaluation texts and the ticks keep the values of a
// new entry.
LSchemaEvaluationEntry MakeSchemaEvaluationEntry(const LJSONSchemaWalkContext& context) {
  LSchemaEvaluationEntry entry;
  entry.schemaPointer = context.schemaPointer;
  entry.schemaPath = context.schemaPath;
  entry.propertyRows = context.propertyRows;
  entry.informationText = context.informationText;
  entry.valueTexts = context.enumerationTexts;
  return entry;
}

// Adds the evaluation path and the timing to what the context gives; the ticks are narrowed to 32
// bits.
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

// Replaces the content of `map` and leaves `records` empty. The multimap yields equal pointers one
// after the other, which lets Add keep a single location for all records of one pointer.
void TakeSchemaEvaluationMap(std::multimap<std::u16string, LJSONSchemaHistoryRecord>& records,
                             LSchemaEvaluationMap& map) {
  map.clear();
  for (const auto& [pointer, record] : records)
    map.emplace(pointer, MakeSchemaEvaluationEntry(record));
  records.clear();
}

// Appends copies and does not clear `entries`, so results for several pointers can be gathered in
// one list.
void CollectEvaluationEntries(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LSchemaEvaluationEntry>& entries) {
  map.ForEachOf(pointer, [&](const LSchemaEvaluationEntry& entry) { entries.push_back(entry); });
}

// "/a/b" gives "/a", and "/a" gives the empty pointer with true. The empty pointer has no parent:
// the answer is false and `parent` is not changed.
bool ParentJSONPointer(std::u16string_view pointer, std::u16string& parent) {
  const std::size_t slash = pointer.rfind(u'/');
  if (pointer.empty() || slash == std::u16string_view::npos) return false;
  parent.assign(pointer.substr(0, slash));
  return true;
}

// Appends the rows of all entries at the pointer, in the order the entries were added; `rows` is
// not cleared first.
void CollectElementInfoByName(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LElementsInfoData>& rows) {
  map.ForEachOf(pointer, [&](const LSchemaEvaluationEntry& entry) {
    rows.insert(rows.end(), entry.propertyRows.begin(), entry.propertyRows.end());
  });
}

// The set drops values that several entries share and keeps the names it already had.
void CollectSchemaPropertyNames(const std::vector<LSchemaEvaluationEntry>& entries,
                                std::set<std::u16string>& names) {
  for (const LSchemaEvaluationEntry& entry : entries)
    names.insert(entry.valueTexts.begin(), entry.valueTexts.end());
}

// Built on the first call and shared from then on. The views point at string literals, so they
// stay valid for the whole run. The list mixes drafts: "divisibleBy" and "extends" stand beside
// "$defs" and "prefixItems".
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

// Joins the keywords in the order of the set with one blank between them and none at the ends:
// enum and type give "enum type". An empty set gives an empty string. The blank is the only
// separator, so a keyword must not contain one.
std::string JoinKeywordSetForLexer(const LCaseInsensitiveTextSet& keywords) {
  std::u16string joined;
  for (const std::u16string& keyword : keywords) {
    if (!joined.empty()) joined += u' ';
    joined += keyword;
  }
  return Utf16ToUtf8(joined);
}

// Adds to `values` without clearing it; a kind other than the two tested adds nothing. Custom
// names count for formats only, and a name the set already holds is not added again.
void CollectSchemaValueList(int kind, LCaseInsensitiveTextSet& values,
                            const std::vector<std::u16string>& customFormatNames) {
  if (kind == kValueListFormats) {
    for (std::u16string_view name :
         {u"date-time", u"email", u"hostname", u"ipv4", u"ipv6", u"uri", u"json-pointer"})
      values.emplace(name);
    for (const std::u16string& name : customFormatNames) values.insert(name);
  } else if (kind == kValueListMetaSchemas) {
    // The identifiers are added exactly as written: those of drafts 04, 06 and 07 end in "#", the
    // two later ones do not.
    for (std::u16string_view id :
         {u"http://json-schema.org/draft-04/schema#", u"http://json-schema.org/draft-06/schema#",
          u"http://json-schema.org/draft-07/schema#",
          u"https://json-schema.org/draft/2019-09/schema",
          u"https://json-schema.org/draft/2020-12/schema"})
      values.emplace(id);
  }
}
