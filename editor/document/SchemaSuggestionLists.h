#pragma once
// The schema-driven lists of a JSON document: the keyword set that colours a
// JSON Schema while it is edited, the value lists of "format" and "$schema",
// and what the schema says about each instance location (the evaluation map
// a background validation leaves behind), from which the Elements pane, the
// Schema Info pane, completion and the grid's suggestions read.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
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
class LSchemaEvaluationMap {
public:
  using Entry = std::shared_ptr<const LSchemaEvaluationEntry>;

  void emplace(std::u16string_view pointer, LSchemaEvaluationEntry entry);
  void Add(std::u16string_view pointer, Entry entry);
  bool empty() const { return places_.empty(); }
  std::size_t size() const { return places_.size(); }
  void clear();
  // Sorts the places for look-ups; the first look-up after an addition does
  // it otherwise.
  void Sort() const;
  // Calls `each` with the entries of `pointer` in the order they were added.
  template <class Each>
  void ForEachOf(std::u16string_view pointer, Each&& each) const {
    auto [first, last] = EqualRange(pointer);
    for (; first != last; ++first) each(*entries_[first->entry]);
  }

private:
  struct Place {
    std::uint32_t offset = 0;  // of the pointer in texts_
    std::uint32_t length = 0;
    std::uint32_t entry = 0;  // in entries_
  };
  std::u16string_view PointerOf(const Place& place) const {
    return std::u16string_view(texts_).substr(place.offset, place.length);
  }
  std::pair<std::vector<Place>::const_iterator, std::vector<Place>::const_iterator> EqualRange(
      std::u16string_view pointer) const;

  // The pointers one after the other; the places, sorted by pointer (stable)
  // for look-ups.
  std::u16string texts_;
  mutable std::vector<Place> places_;
  mutable bool sorted_ = true;
  std::vector<Entry> entries_;
  std::map<const LSchemaEvaluationEntry*, std::uint32_t> entryIndexes_;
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
