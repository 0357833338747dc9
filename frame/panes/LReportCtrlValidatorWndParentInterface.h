#pragma once
// What the owner of a validation results window's content learns of the
// user's actions in it: the Results pane's fillers (documents, the File
// Explorer, the application), the Reports window and the report dialog
// implement it. The window calls the first five; the Results pane calls the
// last two on its filler.

#include <cstdint>

class LReportCtrlValidatorWnd;
class LValidateResult;
struct structNOTIFYITEM;

class LReportCtrlValidatorWndParentInterface {
public:
  virtual ~LReportCtrlValidatorWndParentInterface() = default;

  // Another file row (result set) was selected in the files list.
  virtual void OnFilesSelectionChanged() = 0;
  // The selection of the results list changed. Clearing `notHandled` tells
  // the grid that the owner handled it.
  virtual void GoToSelectedResult(LReportCtrlValidatorWnd& window, bool& notHandled,
                                  const structNOTIFYITEM& notification) = 0;
  // The left button went down on a results-list row: its item and its row
  // data (a finding's index in the current set, -1 summary, -2 output).
  virtual void GoToResultByIndex(LReportCtrlValidatorWnd& window, int item, long rowData,
                                 bool& notHandled) = 0;
  // The left button went up on a results-list cell: the row's finding, or
  // null for the button of a signature check's summary row. The finding is
  // lent for the call.
  virtual void ApplyValidationFix(int item, int column, const LValidateResult* finding,
                                  bool& notHandled) = 0;
  // A results-list row was double-clicked; window.FindingOfRow(item) gives
  // its finding.
  virtual void OpenResultLocation(LReportCtrlValidatorWnd& window, int item) = 0;
  // The user cleared the Results pane.
  virtual void OnResultsCleared() = 0;
  // Another command of the Results pane's menu was chosen.
  virtual void OnResultsCommand(int command) = 0;
};
