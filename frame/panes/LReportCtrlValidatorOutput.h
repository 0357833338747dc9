#pragma once
// The output sink that shows one result set as rows of a report grid: the
// results list of the validation results window. Each row holds the severity
// image, the severity text, line and column, and an action cell; the long
// text of a row (the finding's description, the run's summary, the validator
// output) is drawn by the window in the row's preview area, found again by the
// row's data: the finding's index, kResultsRowSummary or kResultsRowOutput.
//
// The sink works on the grid's model, so it needs no window; the window gives
// it the measure of a markup text's height.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/LValidatorOutputBase.h"

class CReportCtrlModel;
class LValidateResult;
class LValidateResults;

// Row data of the rows that are no finding.
inline constexpr long kResultsRowSummary = -1;
inline constexpr long kResultsRowOutput = -2;

// Images of the severity image list.
enum LSeverityImage : int {
  kSeverityNone = 0,
  kSeverityError = 1,
  kSeverityWarning = 2,
  kSeveritySuccess = 3,
  kSeverityMessage = 4,
  kSeverityFix = 6,
};

// The columns of the results list.
enum LResultsColumn : int {
  kResultsColumnIcon = 0,
  kResultsColumnSeverity = 1,
  kResultsColumnLine = 2,
  kResultsColumnChar = 3,
  kResultsColumnAction = 4,
};

// The row data of an item as the signed value the sink stored.
long ResultsRowData(CReportCtrlModel& grid, int item);

class LReportCtrlValidatorOutput : public LValidatorOutputBase {
public:
  // The height of a markup text drawn word-wrapped, `width` pixels wide (-1:
  // the grid's width); negative when it cannot be measured.
  using TextMeasure = std::function<int(const std::u16string& markup, int width)>;

  explicit LReportCtrlValidatorOutput(CReportCtrlModel* grid) : grid_(grid) {}

  void SetTextMeasure(TextMeasure measure) { measure_ = std::move(measure); }

  // Defines the five columns and the colour table of the grid and removes
  // its rows; `highlight` ("#rrggbb") colours the labels of the descriptions.
  // False without a grid.
  bool InitializeControl(const std::u16string& highlight);

  // Writes the rows of `results` and keeps it (lent: the caller keeps it
  // alive until DetachResults). False without a grid or set.
  bool OutputResults(const LValidateResults& results) override;
  // A row with the text at the top.
  bool OutputMessage(const std::u16string& text) override;
  bool BeginBatchUnit(const LBatchUnit&) override { return false; }

  // Removes every row and forgets the kept set, which it returns.
  const LValidateResults* DetachResults();
  const LValidateResults* Results() const { return results_; }

  // Inserts a text row at the top: `height` < 0 is measured from the text;
  // with an action text the row gets an action button.
  void AddTextRow(const std::u16string& text, int image, int height, const std::u16string& action);
  // Appends the row of finding `index` of the kept set.
  // `sourceLine`, when given, is shown below the finding in place of its own.
  void AddResultRow(const LValidateResult& finding, std::uint32_t index,
                    std::u16string_view sourceLine = {});

  const std::u16string& HighlightColour() const { return highlight_; }

private:
  int Measure(const std::u16string& markup, int width) const;

  CReportCtrlModel* grid_;
  const LValidateResults* results_ = nullptr;
  std::u16string highlight_;
  TextMeasure measure_;
};
