/*
 * Writes a result set into a report grid as text rows and finding rows, and remembers the set
 * while its rows are shown. InitializeControl has to come first, since the rows fill the columns
 * it defines. OutputResults puts the validator output and the summary at the top and appends the
 * findings, without removing rows already there, so a new set is normally preceded by
 * DetachResults. The cells hold short texts only; for the long ones a row gets a measured preview
 * height and a data value by which the painter finds the text again.
 */
#include "frame/panes/LReportCtrlValidatorOutput.h"

#include <algorithm>

#include "dialogs/controls/model/CReportCtrlModel.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextFormat.h"
#include "frame/panes/ResultsWindowTexts.h"

namespace {

// Rows of a text (state 4) are bold; rows with an action button are also
// painted by the window (16).
constexpr std::uint32_t kTextRowState = RCIS_BOLD;
constexpr std::uint32_t kActionRowState = RCIS_BOLD | RCIS_OWNERDRAW;

// Widens with the sign, so that -1 and -2 survive the unsigned item data and ResultsRowData gets
// them back unchanged.
std::uintptr_t RowDataValue(long data) {
  return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(data));
}

int SeverityImage(std::int32_t kind) {
  switch (kind) {
    case kValidateResultWarning:
      return kSeverityWarning;
    case kValidateResultError:
      return kSeverityError;
    case kValidateResultMessage:
      return kSeverityMessage;
    case kValidateResultValidationFix:
    case kValidateResultBuildStructure:
      return kSeverityFix;
    default:
      return kSeverityNone;
  }
}

// Zero means no position here: the cell stays empty instead of showing 0.
std::u16string NumberOrEmpty(std::uint32_t value) {
  return value == 0 ? std::u16string() : FormatText(u"%d", value);
}

}  // namespace

// The reverse of RowDataValue; where long is narrower than a pointer, the upper bits are dropped
// and the small negative markers still come out right.
long ResultsRowData(CReportCtrlModel& grid, int item) {
  return static_cast<long>(static_cast<std::intptr_t>(grid.GetItemData(item)));
}

int LReportCtrlValidatorOutput::Measure(const std::u16string& markup, int width) const {
  // Without a measure function the answer is -1, and the callers then fall back to a preview
  // height of 40.
  return measure_ ? measure_(markup, width) : -1;
}

bool LReportCtrlValidatorOutput::InitializeControl(const std::u16string& highlight) {
  if (!grid_) return false;
  highlight_ = highlight;
  grid_->SetColor(0, RGBColor(192, 216, 192));
  grid_->SetColor(1, RGBColor(109, 109, 109));
  grid_->SetColor(2, RGBColor(192, 192, 208));
  grid_->SetColor(3, RGBColor(0, 64, 128));
  const structSUBITEM columns[] = {
      {0x11D0800, -1, 0, 0, 0, u"Icon (persistent)"},
      {0x94000, -1, 80, 0, 0, u"Severity"},
      {0x84000, 80, 20, 0, 0, u"Line"},
      {0x84000, 80, 20, 0, 0, u"Char"},
      {0x140000, 160, 160, 0, 0, u""},
  };
  // Each column is shown at the position of its own number, which matches the LResultsColumn
  // values used for the cells.
  for (int i = 0; i < 5; ++i) {
    grid_->DefineColumn(i, columns[i]);
    grid_->ActivateColumn(i, i);
  }
  grid_->DeleteAllItems();
  return true;
}

const LValidateResults* LReportCtrlValidatorOutput::DetachResults() {
  // The rows go together with the pointer, since their data are indexes into that set. Without a
  // grid the set is still forgotten and returned.
  if (grid_) grid_->DeleteAllItems();
  const LValidateResults* results = results_;
  results_ = nullptr;
  return results;
}

void LReportCtrlValidatorOutput::AddTextRow(const std::u16string& text, int image, int height,
                                            const std::u16string& action) {
  if (!grid_) return;
  if (height < 0) height = Measure(text, -1);
  structITEMINFO info;
  info.mask = RCIF_IMAGE | RCIF_PREVIEWHEIGHT | RCIF_STATE | RCIF_DATA;
  // Inserting at 0 pushes earlier rows down, so of two text rows the one added last stands on top.
  info.item = 0;
  info.column = kResultsColumnIcon;
  info.image = image;
  // Never below 40: a measured 20 gives 40, a measured 50 gives 54, and a failed measure (-1)
  // gives 40.
  info.previewHeight = std::max(height, 36) + 4;
  info.state = action.empty() ? kTextRowState : kActionRowState;
  // Every row made here counts as a summary, also one from OutputMessage.
  info.data = RowDataValue(kResultsRowSummary);
  const int item = grid_->InsertItem(info);
  if (item < 0) return;
  grid_->SetItemText(item, kResultsColumnSeverity, text);
  grid_->SetItemText(item, kResultsColumnLine, u"");
  grid_->SetItemText(item, kResultsColumnChar, u"");
  grid_->SetItemText(item, kResultsColumnAction, action);
}

void LReportCtrlValidatorOutput::AddResultRow(const LValidateResult& finding, std::uint32_t index,
                                              std::u16string_view sourceLine) {
  if (!grid_) return;
  std::u16string markup;
  // The markup is built only to measure the row's height; it is not stored in the grid, and the
  // painter makes its text anew.
  finding.ToHTML(markup, highlight_);
  if (sourceLine.empty()) sourceLine = finding.sourceLine;
  // A line of the document may hold markup characters, so it is escaped before it joins the
  // markup.
  if (!sourceLine.empty()) markup += u"\n" + EscapeHTMLText(sourceLine);
  // Trailing tabs and line breaks would add blank height. A markup of nothing else becomes empty,
  // because npos erases from 0.
  const std::size_t end = markup.find_last_not_of(u"\t\n");
  markup.erase(end == std::u16string::npos ? 0 : end + 1);
  const int client = grid_->GetClientRect().Width();
  // At least 1, since a width of zero or less would be taken as a request for the grid's full
  // width.
  const int height = Measure(markup, std::max(client - 40, 1));

  structITEMINFO info;
  info.mask = RCIF_IMAGE | RCIF_PREVIEWHEIGHT | RCIF_STATE | RCIF_DATA;
  info.item = grid_->GetItemCount();
  info.column = kResultsColumnIcon;
  info.image = SeverityImage(finding.kind);
  info.previewHeight = height < 0 ? 40 : height + 6;
  info.state = kActionRowState;
  // The finding's index, not its row: text rows above the findings shift the rows but not this
  // value.
  info.data = index;
  const int item = grid_->InsertItem(info);
  if (item < 0) return;
  grid_->SetItemText(
      item, kResultsColumnSeverity,
      std::u16string(ValidateResultKindDisplayName(finding.kind, results_ && results_->ruleBased)));
  grid_->SetItemText(item, kResultsColumnLine, NumberOrEmpty(finding.line));
  grid_->SetItemText(item, kResultsColumnChar, NumberOrEmpty(finding.column));
  // Each finding gets this text; whether a button appears is decided when the window draws the
  // cell.
  grid_->SetItemText(item, kResultsColumnAction, u"Apply");
}

bool LReportCtrlValidatorOutput::OutputMessage(const std::u16string& text) {
  if (!grid_) return false;
  AddTextRow(text, kSeverityError, -1, {});
  return true;
}

bool LReportCtrlValidatorOutput::OutputResults(const LValidateResults& results) {
  if (!grid_) return false;
  // Set before any row is written, because AddResultRow reads ruleBased from the kept set.
  results_ = &results;
  const std::int32_t status = results.GetStatus();

  if (!results.validatorOutput.empty()) {
    // The output is plain text and is escaped for measuring. Its row goes in first, so a summary
    // inserted later lands above it.
    const int measured = Measure(EscapeHTMLText(results.validatorOutput), -1);
    structITEMINFO info;
    info.mask = RCIF_IMAGE | RCIF_PREVIEWHEIGHT | RCIF_STATE | RCIF_DATA;
    info.item = 0;
    info.column = kResultsColumnIcon;
    info.image = kSeverityMessage;
    info.previewHeight = measured < 0 ? 40 : measured + 4;
    info.state = kTextRowState;
    info.data = RowDataValue(kResultsRowOutput);
    const int item = grid_->InsertItem(info);
    if (item >= 0) grid_->SetItemText(item, kResultsColumnSeverity, u"Validator output");
  }

  if (results.GetCount() > 0) {
    // With findings present, a summary appears only for the outcomes listed here; a file found not
    // valid shows its findings alone.
    if (results.done) {
      if (status == kValidateStatusValidation && !results.wellFormedMode && results.valid) {
        AddTextRow(u"The file is valid.", kSeveritySuccess, -1, {});
      } else if (status == kValidateStatusValidation && results.wellFormedMode &&
                 results.wellFormed) {
        AddTextRow(u"The file is well-formed.", kSeveritySuccess, -1, {});
      } else if (status == kValidateStatusSignatureVerification) {
        // The action text is what makes the window draw a button in this row, for a good signature
        // and a bad one alike.
        if (results.valid)
          AddTextRow(u"The digital signature of the file is valid.", kSeveritySuccess, -1,
                     u"Export diagnostics ...");
        else
          AddTextRow(u"The digital signature of the file is NOT valid.", kSeverityError, -1,
                     u"Export diagnostics ...");
      } else if (status == kValidateStatusSigning) {
        AddTextRow(u"The document has been signed.", kSeveritySuccess, -1, {});
      } else if (status == kValidateStatusConversion) {
        AddTextRow(u"Successful conversion.", kSeveritySuccess, -1, {});
      }
    }
    // The count is read again after each finding: nothing is cached.
    for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
      const LValidateResultRef finding = results.GetAt(i);
      // A missing finding is skipped but still counted, so the index of the next row keeps
      // matching GetAt.
      if (!finding) continue;
      // The set is shared read-only: the source line goes beside the finding.
      AddResultRow(*finding, i, ResultsSourceLine(results, *finding));
    }
    return true;
  }

  if (results.noSummary) return true;
  // With a general message the height is that of the path and message together, not of the short
  // sentence in the cell; -1 leaves the measuring to AddTextRow.
  const int height = results.general.empty()
                         ? -1
                         : Measure(EscapeHTMLText(results.path + u": " + results.general), -1);
  if (status == kValidateStatusValidation && results.done) {
    if (results.wellFormedMode) {
      if (results.wellFormed)
        AddTextRow(u"The file is well-formed.", kSeveritySuccess, height, {});
      else
        AddTextRow(u"The file is NOT well-formed.", kSeverityError, height, {});
    } else if (results.valid) {
      AddTextRow(u"The file is valid.", kSeveritySuccess, height, {});
    } else {
      AddTextRow(u"The file is not valid.", kSeverityError, height, {});
    }
  } else if (status == kValidateStatusValidation) {
    // Validation that did not finish: the wording depends on whether there is a general message to
    // show.
    AddTextRow(results.general.empty() ? u"An unspecified error occured!" : u"An error occured:",
               kSeverityError, height, {});
  } else if (status == kValidateStatusSignatureVerification && results.done) {
    if (results.valid)
      AddTextRow(u"The digital signature of the file is valid.", kSeveritySuccess, height,
                 u"Export");
    else
      AddTextRow(u"The digital signature of the file is NOT valid.", kSeverityError, height,
                 u"Export");
  } else if (status == kValidateStatusSigning && results.done) {
    AddTextRow(u"The document has been signed.", kSeveritySuccess, height, {});
  } else if (status == kValidateStatusJSONPatch && results.done) {
    AddTextRow(u"Successfully applied JSONPatch.", kSeveritySuccess, height, {});
  } else {
    // Outcomes without a sentence of their own, such as signing that did not finish, get the
    // general message without an image, or an empty text.
    AddTextRow(results.general.empty() ? std::u16string() : results.path + u": " + results.general,
               kSeverityNone, height, {});
  }
  return true;
}
