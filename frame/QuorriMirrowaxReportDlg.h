#pragma once
// The resizable modal dialog that shows the results of checks run on several
// files or outside a document, in a validation results window: "Copy
// report(s) to Clipboard" puts the selected reports on the clipboard as a
// result log, "Open file(s)" opens the reported files, through the host when
// one is given (the application opens them in the editor), else with the
// programs associated with their types.

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/panes/LQuorriMirrowaxReportDlgInterface.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"

class LReportCtrlValidatorWnd;
class LValidateResults;
class wxButton;

class QuorriMirrowaxReportDlg : public wxDialog, public LReportCtrlValidatorWndParentInterface {
public:
  static constexpr int kResultsWindowId = 16250;
  static constexpr int kCopyId = 16251;
  static constexpr int kOpenId = 16252;

  // Shares every non-null set of `results`, each frozen.
  QuorriMirrowaxReportDlg(std::vector<std::shared_ptr<const LValidateResults>> results,
                          wxWindow* parent, const std::u16string& title,
                          LQuorriMirrowaxReportDlgInterface* host);
  ~QuorriMirrowaxReportDlg() override;

  // Shows the files list even for one set, with full paths; before ShowModal.
  void SetMultiFileMode(bool fullPaths) { fullPaths_ = fullPaths; }
  int ShowModal() override;

  void UpdateButtons();
  void CopyReports();
  void OpenFiles();
  // The text the copy puts on the clipboard.
  std::u16string ReportText();
  // Where "open" goes without a host (a test replaces it).
  std::function<void(const std::u16string& path)> openWithAssociatedProgram;

  LReportCtrlValidatorWnd* ResultsWindow() const { return window_; }
  wxButton* CopyButton() const { return copy_; }
  wxButton* OpenButton() const { return open_; }
  const std::vector<std::shared_ptr<const LValidateResults>>& Results() const { return held_; }

  // LReportCtrlValidatorWndParentInterface
  void OnFilesSelectionChanged() override { UpdateButtons(); }
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override;
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool&) override {}
  void ApplyValidationFix(int, int, const LValidateResult*, bool&) override {}
  void OpenResultLocation(LReportCtrlValidatorWnd&, int) override {}
  void OnResultsCleared() override {}
  void OnResultsCommand(int) override {}

private:
  void Initialise();

  std::vector<std::shared_ptr<const LValidateResults>> held_;
  std::vector<const LValidateResults*> results_;  // the held sets, lent to the window
  LReportCtrlValidatorWnd* window_ = nullptr;
  wxButton* close_ = nullptr;
  wxButton* copy_ = nullptr;
  wxButton* open_ = nullptr;
  bool fullPaths_ = false;
  bool initialised_ = false;
  LQuorriMirrowaxReportDlgInterface* host_;
};
