/*
 * Flattens test collections, their runs and the tested files into one list of rows, and words the
 * texts for them. SetCollections replaces the data and the expansion state, SetExpanded changes
 * that state, and VisibleRows walks both, so rows must be fetched again after either call. Rows
 * hold indexes while expansion is remembered by id, and IsExpanded and SetExpanded translate
 * between the two through collections_.
 */
#include "frame/panes/SchemaTestingRows.h"

#include "foundation/FormatTime.h"
#include "foundation/TextFormat.h"

void LSchemaTestingListModel::SetCollections(
    const std::vector<LQuorriSchemaTestingEntry>& collections) {
  collections_ = collections;
  expandedCollections_.clear();
  expandedRuns_.clear();
}

// Walks depth first and skips the subtree of a collapsed parent. With two collections, the first
// open and holding one collapsed run of two files, the result is collection 0, run 0, collection
// 1.
std::vector<LSchemaTestingRow> LSchemaTestingListModel::VisibleRows() const {
  std::vector<LSchemaTestingRow> rows;
  for (std::size_t c = 0; c < collections_.size(); ++c) {
    const LQuorriSchemaTestingEntry& collection = collections_[c];
    rows.push_back({kTestingCollectionRow, c, 0, 0, TestingCollectionLines(collection)});
    if (!expandedCollections_.count(collection.id)) continue;
    for (std::size_t r = 0; r < collection.runs.size(); ++r) {
      const LQuorriSchemaTestRun& run = collection.runs[r];
      rows.push_back({kTestingRunRow, c, r, 0, 3});
      if (!expandedRuns_.count({collection.id, run.id})) continue;
      for (std::size_t i = 0; i < run.items.size(); ++i)
        rows.push_back({kTestingItemRow, c, r, i, 1});
    }
  }
  return rows;
}

// The index checks let a row taken before the collections shrank answer false instead of reading
// past the end. Item rows have no children and also answer false.
bool LSchemaTestingListModel::IsExpanded(const LSchemaTestingRow& row) const {
  if (row.collection >= collections_.size()) return false;
  const LQuorriSchemaTestingEntry& collection = collections_[row.collection];
  if (row.kind == kTestingCollectionRow) return expandedCollections_.count(collection.id) != 0;
  if (row.kind == kTestingRunRow && row.run < collection.runs.size())
    return expandedRuns_.count({collection.id, collection.runs[row.run].id}) != 0;
  return false;
}

void LSchemaTestingListModel::SetExpanded(const LSchemaTestingRow& row, bool expanded) {
  if (row.collection >= collections_.size()) return;
  const LQuorriSchemaTestingEntry& collection = collections_[row.collection];
  // Collapsing a collection leaves the keys of its runs in expandedRuns_, so runs that were open
  // show open again when the collection is reopened.
  if (row.kind == kTestingCollectionRow) {
    if (expanded)
      expandedCollections_.insert(collection.id);
    else
      expandedCollections_.erase(collection.id);
  } else if (row.kind == kTestingRunRow && row.run < collection.runs.size()) {
    // The collection id is part of the key, so equal run ids in two collections expand separately.
    const std::pair<std::int64_t, std::int32_t> key{collection.id, collection.runs[row.run].id};
    if (expanded)
      expandedRuns_.insert(key);
    else
      expandedRuns_.erase(key);
  }
}

// Tests the same condition as TestingFilterText; the two must stay in step, or the row height no
// longer fits the filter line.
int TestingCollectionLines(const LQuorriSchemaTestingEntry& collection) {
  return collection.includePattern.empty() ? 2 : 3;
}

std::u16string TestingFilterText(const LQuorriSchemaTestingEntry& collection) {
  if (collection.includePattern.empty()) return {};
  return (collection.includePatternIsRegex ? u"Include filter (Regex): "
                                           : u"Include filter (Wildcard): ") +
         collection.includePattern;
}

std::u16string TestRunDateText(const std::u16string& inputDate) {
  std::int64_t seconds = 0;
  if (inputDate.empty()) return {};
  for (char16_t c : inputDate) {
    // A sign, blank or decimal point rejects the whole text: "90" becomes 9, then 90, while "-5"
    // gives an empty result.
    if (c < u'0' || c > u'9') return {};
    seconds = seconds * 10 + (c - u'0');
  }
  std::u16string text;
  if (seconds == 0) return text;
  return FormatTime(seconds, text, u"%Y-%m-%dT%H:%M:%S");
}

std::u16string TestRunStatusText(const LQuorriSchemaTestRun& run) {
  if (run.isReference) return u"Reference";
  if (run.passedState == kTestPassed) return u"Passed";
  if (run.passedState == kTestFailed) return u"Failed";
  return u"Unknown";
}

// Counts the items themselves and does not look at passedState, which TestRunStatusText uses. Any
// state other than passed or failed counts as unknown, and that part is shown only when it is
// above zero.
std::u16string TestRunCountsText(const LQuorriSchemaTestRun& run) {
  if (run.isReference) return {};
  int matches = 0, differs = 0, unknown = 0;
  for (const LQuorriSchemaTestingItem& item : run.items) {
    if (item.state == kTestPassed)
      ++matches;
    else if (item.state == kTestFailed)
      ++differs;
    else
      ++unknown;
  }
  if (matches == 0 && differs == 0 && unknown == 0) return {};
  if (unknown > 0)
    return FormatText(u"Matches reference %d   Differs from reference %d   Unknown %d", matches,
                      differs, unknown);
  return FormatText(u"Matches reference %d   Differs from reference %d", matches, differs);
}
