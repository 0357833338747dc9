#pragma once
// The rows of the Testing pane's collection list, worked out without a
// window: collections, their runs below them and a run's tested files below
// the run, each level shown while its parent is expanded, and the texts the
// rows show.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/LJSONSchemaTestingEnvironment.h"

// Row kinds of the list.
enum : int {
  kTestingCollectionRow = 12,
  kTestingRunRow = 13,
  kTestingItemRow = 14,
};

struct LSchemaTestingRow {
  int kind = kTestingCollectionRow;
  std::size_t collection = 0;  // index into the collections
  std::size_t run = 0;         // run rows and item rows
  std::size_t item = 0;        // item rows
  int lines = 1;
};

class LSchemaTestingListModel {
public:
  // Replaces the collections (copies); every row starts collapsed.
  void SetCollections(const std::vector<LQuorriSchemaTestingEntry>& collections);
  std::vector<LQuorriSchemaTestingEntry>& Collections() { return collections_; }
  const std::vector<LQuorriSchemaTestingEntry>& Collections() const { return collections_; }

  // The rows shown, in order.
  std::vector<LSchemaTestingRow> VisibleRows() const;
  bool IsExpanded(const LSchemaTestingRow& row) const;
  void SetExpanded(const LSchemaTestingRow& row, bool expanded);

private:
  std::vector<LQuorriSchemaTestingEntry> collections_;
  std::set<std::int64_t> expandedCollections_;
  std::set<std::pair<std::int64_t, std::int32_t>> expandedRuns_;
};

// A collection row is two lines high, three with an include pattern, whose
// line this is ("Include filter (Regex): ..." or "(Wildcard): ..."; empty
// without a pattern).
int TestingCollectionLines(const LQuorriSchemaTestingEntry& collection);
std::u16string TestingFilterText(const LQuorriSchemaTestingEntry& collection);
// The run's time ("%Y-%m-%dT%H:%M:%S", local) from its decimal seconds;
// empty for 0 or a text that is no number.
std::u16string TestRunDateText(const std::u16string& inputDate);
// "Reference", "Passed", "Failed" or "Unknown".
std::u16string TestRunStatusText(const LQuorriSchemaTestRun& run);
// The comparison of a run's files with the reference; empty for the
// reference itself and for a run without counted files.
std::u16string TestRunCountsText(const LQuorriSchemaTestRun& run);
