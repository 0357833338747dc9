#pragma once
// The host of the report dialog: what "Open file(s)" says and does for the
// result sets the dialog's results window shows. The application object is
// the host of every report dialog the windowed program opens; a dialog
// without host opens the files with their associated programs instead.

#include <string>

class LQuorriDocument;
class LReportCtrlValidatorWnd;

class LQuorriMirrowaxReportDlgInterface {
public:
  virtual ~LQuorriMirrowaxReportDlgInterface() = default;

  // The caption of the dialog's "Open file(s)" button.
  virtual std::u16string GetReportOpenButtonText(LReportCtrlValidatorWnd& window) = 0;
  // Opens the file of the chosen result set in the editor; the document, or
  // null when nothing was opened.
  virtual LQuorriDocument* OpenReportSelection(LReportCtrlValidatorWnd& window) = 0;
  // Whether "Open file(s)" is enabled now; a host that decides sets
  // `canOpen` (always, for the application object).
  virtual void CanOpenReportSelection(LReportCtrlValidatorWnd& window, bool& canOpen) = 0;
};
