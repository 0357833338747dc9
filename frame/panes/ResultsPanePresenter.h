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

class LResultsPanePresenter {
public:
  // Set by the filler (both owned here); RebuildDisplay shows them.
  std::unique_ptr<LValidateResults> sourceResults;
  std::unique_ptr<LValidateResults> fixResults;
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
  // Takes a copy of `fixes` (or none) in place of the fix set, removes the
  // old fixes from the shown set and appends the new ones. With nothing
  // shown, an empty shown set is made first (`madeShownSet` says so).
  struct LFixesChange {
    bool madeShownSet = false;
    std::vector<std::uint32_t> removed;  // indexes of the fix findings taken out
    std::vector<std::uint32_t> added;
  };
  LFixesChange ShowFixes(const LValidateResults* fixes);

  // The shown result sets (in practice none or one), for the results window.
  std::vector<LValidateResults*>& DisplayedList() { return displayedList_; }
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

  std::vector<std::unique_ptr<LValidateResults>> displayed_;
  std::vector<LValidateResults*> displayedList_;  // the same sets, lent to the window
};
