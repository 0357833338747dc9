#pragma once
// What the Results pane shows, without its window: the findings of the
// filler's result set in the order of their places in the text (a finding at
// a place only once), filtered by kind and cut at the display limit, the
// validation fixes below them, the counts per kind on the pane's toolbar, and
// the shown sets as result-log XML for the clipboard. LQuorriResultsPane
// (LQuorriResultsPane.h) puts this into its toolbar and results window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandIds.h"
#include "foundation/LValidateResults.h"

// The notice appended when the display limit cut the findings; %d is the limit.
inline constexpr const char16_t* kResultsLimitNotice =
    u"Stopped displaying errors after %d entries...\nYou can set the maximun number of reported "
    u"errors using the <strong>Tools | Options</strong> dialog at the Parsers page.";

// True for the findings that are validation fixes: their kinds, or a finding
// that carries a fix's patch.
bool IsFixFinding(const LValidateResult& finding);

// Receives the text for the clipboard; an empty text empties the clipboard.
using LClipboardWriter = std::function<void(const std::u16string& text)>;

// What the pane shows of shared result sets without copying them: rows that
// name a finding of a set by its index (the sets stay alive while the
// selection lends them), a finding of its own (the display limit's notice),
// and the header of the source set (every field but the findings).
class LResultsSelection : public LValidateResults {
public:
  LResultsSelection() = default;
  explicit LResultsSelection(const LValidateResults& header) : LValidateResults(header) {}

  std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(rows_.size()); }
  // The finding of row `index`, lent; empty when out of range.
  LValidateResultRef GetAt(std::uint32_t index) const override;

  // Keeps `set` alive as long as the selection, for the rows that name it.
  void Hold(std::shared_ptr<const LValidateResults> set);
  // A row for finding `index` of `set`, which the selection holds.
  void AddRow(const LValidateResults& set, std::uint32_t index);
  // A row for a finding the selection keeps itself.
  void AddOwnRow(std::unique_ptr<LValidateResult> finding);
  // Drops the rows from `first` on.
  void TruncateRows(std::uint32_t first);

private:
  struct Row {
    const LValidateResults* set;
    std::uint32_t index;
  };
  std::vector<Row> rows_;
  std::vector<std::shared_ptr<const LValidateResults>> held_;
};

class LResultsPanePresenter {
public:
  // Set by the filler, shared read-only with it; RebuildDisplay shows them.
  std::shared_ptr<const LValidateResults> sourceResults;
  std::shared_ptr<const LValidateResults> fixResults;
  // The number of findings shown at most; negative: all.
  int displayLimit = 50;

  // Counted over every finding of the source and fix sets, whatever is shown.
  std::int64_t errorCount = 0;
  std::int64_t warningCount = 0;
  std::int64_t messageCount = 0;
  std::int64_t fixCount = 0;

  bool showErrors = true;
  bool showWarnings = true;
  bool showMessages = true;
  bool showFixes = true;

  // Rebuilds the shown set from the source set (filters, limit, notice) and
  // appends the fixes; the counters start again.
  void RebuildDisplay();
  // Forgets the shown sets, the source and fix sets and the counts.
  void Clear();

  // Appends the fix findings of the fix set to the one shown set (with the
  // fixes filter on) and counts them. The indexes of the findings added.
  std::vector<std::uint32_t> AppendFixes();
  // Shares `fixes` (or none) in place of the fix set, removes the old fixes
  // from the shown set and appends the new ones. With nothing shown, an
  // empty shown set is made first (`madeShownSet` says so).
  struct LFixesChange {
    bool madeShownSet = false;
    std::vector<std::uint32_t> removed;  // indexes of the fix findings taken out
    std::vector<std::uint32_t> added;
  };
  LFixesChange ShowFixes(std::shared_ptr<const LValidateResults> fixes);

  // The shown result sets (in practice none or one), for the results window.
  std::vector<const LValidateResults*>& DisplayedList() { return displayedList_; }
  bool HasDisplayed() const { return !displayed_.empty(); }

  // The label of a count button ("%2d Errors", ...); empty for other ids.
  std::u16string CountLabel(int command) const;
  // The filter flag of a count button; null for other ids.
  bool* FilterFlag(int command);

  // The shown sets as a pretty-printed result log ("log" with one "file"
  // element per set); empty when the document could not be made.
  std::u16string ResultsAsXML() const;
  // Hands ResultsAsXML to the clipboard (which is emptied when it failed).
  void CopyResultsAsXML(const LClipboardWriter& clipboard) const;

private:
  void ClearDisplayed();

  std::vector<std::unique_ptr<LResultsSelection>> displayed_;
  std::vector<const LValidateResults*> displayedList_;  // the same sets, lent to the window
};
