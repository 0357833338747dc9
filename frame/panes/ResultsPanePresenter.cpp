#include "frame/panes/ResultsPanePresenter.h"

#include <algorithm>
#include <set>
#include <string>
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

bool IsFixFinding(const LValidateResult& finding) {
  return IsFixKind(finding.kind) || finding.IsFixPatch();
}

void LResultsPanePresenter::ClearDisplayed() {
  displayedList_.clear();
  displayed_.clear();
}

void LResultsPanePresenter::Clear() {
  ClearDisplayed();
  sourceResults.reset();
  fixResults.reset();
  errorCount = warningCount = messageCount = fixCount = 0;
}

void LResultsPanePresenter::RebuildDisplay() {
  ClearDisplayed();
  errorCount = warningCount = messageCount = fixCount = 0;

  std::unique_ptr<LValidateResults> shown;
  if (sourceResults) {
    shown = sourceResults->Clone(0);
  } else {
    shown = std::make_unique<LValidateResults>();
    // Nothing was checked: no closing line either.
    shown->noSummary = true;
  }
  shown->copies = true;

  if (sourceResults) {
    const std::uint32_t count = sourceResults->GetCount();
    const std::uint32_t limit =
        displayLimit >= 0 && static_cast<std::uint32_t>(displayLimit) <= count
            ? static_cast<std::uint32_t>(displayLimit)
            : count;
    std::uint32_t added = 0;
    // The rows follow the text: findings in the order of their places (those
    // without a place first, as they came), a finding at a place only once.
    std::vector<LValidateResultRef> findings;
    for (std::uint32_t i = 0; i < count; ++i)
      if (LValidateResultRef finding = sourceResults->GetAt(i))
        findings.push_back(std::move(finding));
    std::stable_sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) {
      return std::tuple(a->line != 0, a->line, a->column) <
             std::tuple(b->line != 0, b->line, b->column);
    });
    std::set<std::tuple<std::int32_t, std::uint32_t, std::uint32_t, std::u16string>> seen;
    for (LValidateResultRef& finding : findings) {
      if (finding->line != 0 &&
          !seen.emplace(finding->kind, finding->line, finding->column, finding->description).second)
        continue;
      bool shownKind = false;
      switch (finding->kind) {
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
        shown->Add(finding.TakeOrClone());
        ++added;
      }
    }
    shown->CopySourceLines(sourceResults->sourceLines);
    if (displayLimit > 0 && shown->GetCount() >= static_cast<std::uint32_t>(displayLimit)) {
      auto notice = std::make_unique<LValidateResult>();
      notice->kind = kValidateResultMessage;
      notice->SetDescription(FormatText(kResultsLimitNotice, displayLimit));
      shown->Add(std::move(notice));
    }
  }

  displayedList_.push_back(shown.get());
  displayed_.push_back(std::move(shown));
  AppendFixes();
}

std::vector<std::uint32_t> LResultsPanePresenter::AppendFixes() {
  std::vector<std::uint32_t> added;
  if (!fixResults || fixResults->GetCount() == 0 || displayed_.size() != 1) return added;
  LValidateResults& shown = *displayed_.front();
  const std::uint32_t count = fixResults->GetCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    LValidateResultRef finding = fixResults->GetAt(i);
    if (!finding || !IsFixKind(finding->kind)) continue;
    ++fixCount;
    if (!showFixes) continue;
    added.push_back(shown.GetCount());
    shown.Add(finding.TakeOrClone());
  }
  return added;
}

LResultsPanePresenter::LFixesChange LResultsPanePresenter::ShowFixes(
    const LValidateResults* fixes) {
  LFixesChange change;
  if (displayed_.empty()) {
    auto shown = std::make_unique<LValidateResults>();
    shown->copies = true;
    displayedList_.push_back(shown.get());
    displayed_.push_back(std::move(shown));
    change.madeShownSet = true;
  }
  fixResults = fixes ? fixes->Clone(-1) : nullptr;
  fixCount = 0;
  if (displayed_.size() == 1) {
    LValidateResults& shown = *displayed_.front();
    std::uint32_t lowest = shown.GetCount();
    for (std::uint32_t i = 0; i < shown.GetCount(); ++i) {
      if (shown.findings[i] && IsFixFinding(*shown.findings[i])) {
        change.removed.push_back(i);
        lowest = std::min(lowest, i);
      }
    }
    // The fixes come last: everything from the first one on goes.
    if (lowest < shown.GetCount()) shown.findings.resize(lowest);
  }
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
  if (clipboard) clipboard(ResultsAsXML());
}
