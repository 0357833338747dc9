/*
 * Turns a shared source set and a shared fix set into one list of rows, each a pointer to a set
 * and an index into it. RebuildDisplay sorts, filters and limits the source findings and then lets
 * AppendFixes put the fixes below them; ShowFixes swaps only that tail. The order matters, since
 * removing old fixes cuts the list at the first of them. A selection holds the shared sets its
 * rows point into, and the presenter owns the selection while lending the window a plain pointer.
 */
#include "frame/panes/ResultsPanePresenter.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "batch/ResultLogXML.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

bool IsFixKind(std::int32_t kind) {
  return kind == kValidateResultValidationFix || kind == kValidateResultBuildStructure;
}

}  // namespace

// Wider than the test by kind alone: a finding of another kind counts too once it carries a patch.
// ShowFixes picks the rows to remove with it.
bool IsFixFinding(const LValidateResult& finding) {
  return IsFixKind(finding.kind) || finding.IsFixPatch();
}

LValidateResultRef LResultsSelection::GetAt(std::uint32_t index) const {
  if (index >= rows_.size()) return {};
  const Row& row = rows_[index];
  // A row of the selection's own (the limit notice) names its own findings;
  // any other set is asked through its GetAt, as it may be a selection too.
  if (row.set == this) {
    // The index here counts the selection's own findings, not its rows: a notice at row 50 can be
    // own finding 0.
    if (row.index >= findings.size()) return {};
    return LValidateResultRef::Lent(findings[row.index].get());
  }
  return row.set->GetAt(row.index);
}

// Skips null and a set already held, so AppendFixes can call this each time without piling up
// references.
void LResultsSelection::Hold(std::shared_ptr<const LValidateResults> set) {
  if (set && std::find(held_.begin(), held_.end(), set) == held_.end())
    held_.push_back(std::move(set));
}

// Stores a bare pointer, so the set must be kept alive through Hold for as long as the row exists.
void LResultsSelection::AddRow(const LValidateResults& set, std::uint32_t index) {
  rows_.push_back({&set, index});
}

void LResultsSelection::AddOwnRow(std::unique_ptr<LValidateResult> finding) {
  if (!finding) return;
  Add(std::move(finding));
  // The index is taken after Add, which must have put the finding last. The row points to this
  // very object, so a selection with such rows has to stay at its address.
  rows_.push_back({this, static_cast<std::uint32_t>(findings.size() - 1)});
}

void LResultsSelection::TruncateRows(std::uint32_t first) {
  // Only shrinks. Resizing upwards would append rows with a null set, which GetAt would
  // dereference. The held sets and own findings stay.
  if (first < rows_.size()) rows_.resize(first);
}

void LResultsPanePresenter::ClearDisplayed() {
  // The lent pointers go before the selections they point to. Filters, limit and counts are left
  // alone.
  displayedList_.clear();
  displayed_.clear();
}

void LResultsPanePresenter::Clear() {
  ClearDisplayed();
  sourceResults.reset();
  fixResults.reset();
  errorCount = warningCount = messageCount = fixCount = 0;
}

// Source and fix sets, filters and limit must be set before the call. Earlier pointers from
// DisplayedList end here, as the old selection is destroyed.
void LResultsPanePresenter::RebuildDisplay() {
  ClearDisplayed();
  errorCount = warningCount = messageCount = fixCount = 0;

  std::unique_ptr<LResultsSelection> shown;
  if (sourceResults) {
    shown = std::make_unique<LResultsSelection>(*sourceResults);
    shown->Hold(sourceResults);
  } else {
    shown = std::make_unique<LResultsSelection>();
    // Nothing was checked: no closing line either.
    shown->noSummary = true;
  }

  if (sourceResults) {
    const LValidateResults& source = *sourceResults;
    const std::uint32_t count = source.GetCount();
    // The sign is tested before the cast, so a negative limit cannot wrap into a huge number. With
    // 12 findings, limits of -1 and 50 both give 12, and 5 gives 5.
    const std::uint32_t limit =
        displayLimit >= 0 && static_cast<std::uint32_t>(displayLimit) <= count
            ? static_cast<std::uint32_t>(displayLimit)
            : count;
    std::uint32_t added = 0;
    // The findings the source lends (it may be a selection of another set),
    // by index; they stay valid while the selection holds the source.
    std::vector<const LValidateResult*> lent(count, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) lent[i] = source.GetAt(i).get();
    // The rows follow the text: findings in the order of their places (those
    // without a place first, as they came), a finding at a place only once.
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
      if (lent[i]) order.push_back(i);
    // The sort is stable, so of two equal findings at one place the one that came first in the
    // source is kept below.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t ia, std::uint32_t ib) {
      const LValidateResult& a = *lent[ia];
      const LValidateResult& b = *lent[ib];
      return std::tuple(a.line != 0, a.line, a.column) < std::tuple(b.line != 0, b.line, b.column);
    });
    std::set<std::tuple<std::int32_t, std::uint32_t, std::uint32_t, std::u16string_view>> seen;
    for (const std::uint32_t index : order) {
      const LValidateResult& finding = *lent[index];
      // Kind and description belong to the key, so different messages at one place all stay.
      // Findings without a line are not compared. The key only views the description, which is
      // valid because the source outlives the set.
      if (finding.line != 0 &&
          !seen.emplace(finding.kind, finding.line, finding.column, finding.description).second)
        continue;
      bool shownKind = false;
      // Counting comes before filter and limit but after duplicates are dropped. Five distinct
      // errors with a limit of 2 give an error count of 5 and two rows. Other kinds are neither
      // counted nor shown here.
      switch (finding.kind) {
        case kValidateResultError:
          ++errorCount;
          shownKind = showErrors;
          break;
        case kValidateResultWarning:
          ++warningCount;
          shownKind = showWarnings;
          break;
        case kValidateResultMessage:
          ++messageCount;
          shownKind = showMessages;
          break;
        default:
          break;
      }
      if (shownKind && added < limit) {
        shown->AddRow(source, index);
        ++added;
      }
    }
    // Tested before the fixes are added, so they do not count towards the limit. A limit of 0
    // shows no source finding and no notice.
    if (displayLimit > 0 && shown->GetCount() >= static_cast<std::uint32_t>(displayLimit)) {
      auto notice = std::make_unique<LValidateResult>();
      notice->kind = kValidateResultMessage;
      notice->SetDescription(FormatText(kResultsLimitNotice, displayLimit));
      shown->AddOwnRow(std::move(notice));
    }
  }

  // The plain pointer has to be taken before the move empties `shown`.
  displayedList_.push_back(shown.get());
  displayed_.push_back(std::move(shown));
  AppendFixes();
}

std::vector<std::uint32_t> LResultsPanePresenter::AppendFixes() {
  std::vector<std::uint32_t> added;
  // Works only with exactly one shown set. The fix count is added to and not reset here, so
  // RebuildDisplay and ShowFixes set it to 0 first.
  if (!fixResults || fixResults->findings.empty() || displayed_.size() != 1) return added;
  LResultsSelection& shown = *displayed_.front();
  shown.Hold(fixResults);
  const LValidateResults& fixes = *fixResults;
  const std::uint32_t count = static_cast<std::uint32_t>(fixes.findings.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const LValidateResult* finding = fixes.findings[i].get();
    if (!finding || !IsFixKind(finding->kind)) continue;
    ++fixCount;
    if (!showFixes) continue;
    // The row count before the append is the index the new row gets.
    added.push_back(shown.GetCount());
    shown.AddRow(fixes, i);
  }
  return added;
}

// With errors in rows 0 to 2 and fixes in 3 and 4, `removed` becomes 3 and 4 and the list is cut
// to three rows; one new fix then gives `added` 3. The removed indexes refer to the list before
// the cut, the added ones to the list after it.
LResultsPanePresenter::LFixesChange LResultsPanePresenter::ShowFixes(
    std::shared_ptr<const LValidateResults> fixes) {
  LFixesChange change;
  if (displayed_.empty()) {
    auto shown = std::make_unique<LResultsSelection>();
    displayedList_.push_back(shown.get());
    displayed_.push_back(std::move(shown));
    change.madeShownSet = true;
  }
  if (displayed_.size() == 1) {
    // The old fix set still backs the rows that go now.
    LResultsSelection& shown = *displayed_.front();
    // Starts at the row count, so that the cut drops nothing when there is no fix row.
    std::uint32_t lowest = shown.GetCount();
    for (std::uint32_t i = 0; i < shown.GetCount(); ++i) {
      const LValidateResultRef finding = shown.GetAt(i);
      if (finding && IsFixFinding(*finding)) {
        change.removed.push_back(i);
        lowest = std::min(lowest, i);
      }
    }
    // The fixes come last: everything from the first one on goes.
    shown.TruncateRows(lowest);
  }
  fixResults = std::move(fixes);
  fixCount = 0;
  change.added = AppendFixes();
  return change;
}

std::u16string LResultsPanePresenter::CountLabel(int command) const {
  switch (command) {
    case kCmdResultsShowErrors:
      return FormatText(u"%2d", errorCount) + u" Errors";
    case kCmdResultsShowWarnings:
      return FormatText(u"%2d", warningCount) + u" Warnings";
    case kCmdResultsShowMessages:
      return FormatText(u"%2d", messageCount) + u" Messages";
    case kCmdResultsShowFixes:
      return FormatText(u"%2d", fixCount) + u" Patches";
    default:
      return {};
  }
}

// The pointer leads into the presenter itself. A changed flag takes effect on the rows at the next
// rebuild, not by itself.
bool* LResultsPanePresenter::FilterFlag(int command) {
  switch (command) {
    case kCmdResultsShowErrors:
      return &showErrors;
    case kCmdResultsShowWarnings:
      return &showWarnings;
    case kCmdResultsShowMessages:
      return &showMessages;
    case kCmdResultsShowFixes:
      return &showFixes;
    default:
      return nullptr;
  }
}

std::u16string LResultsPanePresenter::ResultsAsXML() const {
  // The style of the batch log: local times, every finding, result paths.
  std::vector<const LValidateResults*> sets;
  for (const auto& shown : displayed_) sets.push_back(shown.get());
  std::string text;
  if (!WriteResultLogText(sets, LResultLogFileStyle(), text)) return {};
  return Utf8ToUtf16(text);
}

void LResultsPanePresenter::CopyResultsAsXML(const LClipboardWriter& clipboard) const {
  // The check is needed because calling an empty std::function throws.
  if (clipboard) clipboard(ResultsAsXML());
}
