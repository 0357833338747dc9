#pragma once
// The schema-driven lists of a JSON document: the keyword set that colours a
// JSON Schema while it is edited, the value lists of "format" and "$schema",
// and what the schema says about each instance location (the evaluation map
// a background validation leaves behind), from which the Elements pane, the
// Schema Info pane, completion and the grid's suggestions read.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jsonschema/model/ElementsInfoData.h"

class LJSONSchemaWalkContext;
struct LJSONSchemaHistoryRecord;

// Texts ordered without regard to letter case: "Date-Time" and "date-time"
// are one entry, the first inserted.
struct LCaseInsensitiveLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};
using LCaseInsensitiveTextSet = std::set<std::u16string, LCaseInsensitiveLess>;

// What a JSON Schema says about one instance location.
struct LSchemaEvaluationEntry {
  std::vector<std::u16string> evaluationTexts;  // schema pointers of the way there
  std::u16string schemaPointer;  // the applicable definition inside its schema document
  std::u16string schemaPath;     // file path or URL of that schema document
  std::vector<LElementsInfoData> propertyRows;  // the properties the definition allows
  std::u16string informationText;               // shown in the Schema Info pane
  std::vector<std::u16string> valueTexts;       // the values the definition suggests
  std::int32_t startTick = 0;
  std::int32_t elapsedTicks = 0;
  std::vector<std::u16string> furtherTexts;  // empty in entries made here
};

// Instance JSON Pointer -> what applies there; several entries per pointer,
// in the order they were added. An entry is shared by every pointer it was
// added for: a validation of a large document meets each definition at many
// places, and keeps one entry per definition and a few bytes per place.
//
// A location is kept as its parent and its last segment (a member name, kept
// once for all members of that name, or an item index), not as the text of
// its pointer: a look-up follows the pointer's text down from the top. A
// location may be made twice (a second walk over the same value); a look-up
// gives the entries of every location whose pointer is the text, in the
// order they were added.
class LSchemaEvaluationMap {
public:
  using Entry = std::shared_ptr<const LSchemaEvaluationEntry>;
  using Location = std::uint32_t;

  // Adds an entry under the whole text of `pointer`.
  void emplace(std::u16string_view pointer, LSchemaEvaluationEntry entry);
  void Add(std::u16string_view pointer, Entry entry);
  // The locations of a walk over a tree: its top-level value (pointer ""),
  // a member of `parent` ("/" and the name) or an item ("/" and the index).
  Location TopLocation();
  Location MemberLocation(Location parent, std::u16string_view name);
  Location ItemLocation(Location parent, std::uint64_t index);
  void Add(Location location, const Entry& entry);

  bool empty() const { return places_.empty(); }
  std::size_t size() const { return places_.size(); }
  void clear();
  // Builds the index of look-ups (the first look-up after an addition does
  // it otherwise) and drops what only the additions need.
  void Sort() const;
  // Calls `each` with the entries of `pointer` in the order they were added.
  template <class Each>
  void ForEachOf(std::u16string_view pointer, Each&& each) const {
    for (const std::uint32_t place : PlacesOf(pointer)) each(*entries_[places_[place].entry]);
  }

private:
  enum Kind : std::uint32_t { kTop, kMember, kItem, kWhole };
  struct LocationRecord {
    std::uint32_t parent = 0;  // kNoLocation for kTop and kWhole
    std::uint32_t value = 0;   // offset of the text in texts_; the index of kItem
    std::uint32_t length = 0;  // of the text
    Kind kind = kTop;
  };
  struct Place {
    std::uint32_t location = 0;
    std::uint32_t entry = 0;  // in entries_
  };
  static constexpr std::uint32_t kNoLocation = 0xFFFFFFFFu;

  Location NewLocation(Location parent, Kind kind, std::uint32_t value, std::uint32_t length);
  std::u16string_view TextOf(const LocationRecord& location) const {
    return std::u16string_view(texts_).substr(location.value, location.length);
  }
  // The places of `pointer`, in the order they were added.
  std::vector<std::uint32_t> PlacesOf(std::u16string_view pointer) const;

  // Member names (each once) and whole pointers, one after the other.
  std::u16string texts_;
  // Member names by their text (looked up without a copy of the name).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const {
      return std::hash<std::u16string_view>()(name);
    }
  };
  mutable std::unordered_map<std::u16string, std::uint32_t, NameHash, std::equal_to<>>
      nameOffsets_;  // until Sort
  // The names met last, by a cheap hash of their text: the members of the
  // items of an array come by the same few names again and again.
  struct RecentName {
    std::uint32_t offset = 0;
    std::uint32_t length = 0xFFFFFFFFu;
  };
  std::array<RecentName, 64> recentNames_{};
  std::vector<LocationRecord> locations_;
  std::vector<Place> places_;
  std::vector<Entry> entries_;
  std::unordered_map<const LSchemaEvaluationEntry*, std::uint32_t> entryIndexes_;
  // The index Sort builds: the children of each location and its places,
  // each as a range of one array (by location, in the order they were made);
  // the locations without a parent.
  mutable bool sorted_ = true;
  mutable std::vector<std::uint32_t> childStarts_, children_;
  mutable std::vector<std::uint32_t> placeStarts_, placesByLocation_;
  mutable std::vector<std::uint32_t> roots_;
};

// The entry of one evaluation of a validation run.
LSchemaEvaluationEntry MakeSchemaEvaluationEntry(const LJSONSchemaHistoryRecord& record);
// The entry of a schema node's walk context (with its display texts).
LSchemaEvaluationEntry MakeSchemaEvaluationEntry(const LJSONSchemaWalkContext& context);
// The evaluation map of a run's records (`records` is emptied).
void TakeSchemaEvaluationMap(std::multimap<std::u16string, LJSONSchemaHistoryRecord>& records,
                             LSchemaEvaluationMap& map);

// Copies of the entries of `pointer`, in map order, appended.
void CollectEvaluationEntries(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LSchemaEvaluationEntry>& entries);
// The pointer of the parent of `pointer`'s location: up to its last '/'
// (empty for a top-level member). False for an empty pointer or one
// without '/'.
bool ParentJSONPointer(std::u16string_view pointer, std::u16string& parent);
// Every property row of the entries of `pointer`, in map order, appended.
void CollectElementInfoByName(const LSchemaEvaluationMap& map, const std::u16string& pointer,
                              std::vector<LElementsInfoData>& rows);
// The value texts of `entries`, each once, added to `names`.
void CollectSchemaPropertyNames(const std::vector<LSchemaEvaluationEntry>& entries,
                                std::set<std::u16string>& names);

// The JSON Schema keywords of every draft, from draft 3 to 2020-12, that the
// lexer colours in a schema document.
const std::vector<std::u16string_view>& JSONSchemaKeywordNames();
// The keyword set joined by single blanks, as the lexer takes it (UTF-8).
std::string JoinKeywordSetForLexer(const LCaseInsensitiveTextSet& keywords);

// The kinds of value lists.
inline constexpr int kValueListFormats = 0;
inline constexpr int kValueListMetaSchemas = 1;

// Kind 0: the format names with a code of their own, then the custom format
// names the set does not hold yet; kind 1: the meta-schema identifiers of
// draft-04, -06, -07, 2019-09 and 2020-12. Other kinds add nothing.
void CollectSchemaValueList(int kind, LCaseInsensitiveTextSet& values,
                            const std::vector<std::u16string>& customFormatNames = {});
