#pragma once
// The window of the "Reports" pane: every result set of the checks since the
// program started, in a validation results window with full paths, and the
// buttons "Open report" (the selected reports as one result log
// "reports.xml" in the editor) and "Clear all reports".

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"

class LReportCtrlValidatorWnd;
class LValidateResults;
class wxButton;

class LQuorriReportsParentWnd : public wxPanel, public LReportCtrlValidatorWndParentInterface {
public:
  static constexpr int kOpenReportId = 1033;
  static constexpr int kClearReportsId = 1034;
  static constexpr int kValidatorWindowId = 217;
  // Opens a new document with the text under the name; the application's answer.
  using LOpenDocument = std::function<void(const std::u16string& name, const std::u16string& text)>;

  LQuorriReportsParentWnd(wxWindow* parent, int id, LOpenDocument openDocument);
  ~LQuorriReportsParentWnd() override;

  // Shares the frozen result set and shows it; null is ignored.
  void AddReport(std::shared_ptr<const LValidateResults> results);
  void OpenReport();
  void ClearAllReports();

  const std::vector<const LValidateResults*>& Reports() const { return reports_; }
  LReportCtrlValidatorWnd* ValidatorWindow() const { return validator_; }
  wxButton* OpenReportButton() const { return open_; }
  wxButton* ClearReportsButton() const { return clear_; }

  // LReportCtrlValidatorWndParentInterface
  void OnFilesSelectionChanged() override;
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {}
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool&) override {}
  void ApplyValidationFix(int, int, const LValidateResult*, bool&) override {}
  void OpenResultLocation(LReportCtrlValidatorWnd&, int) override {}
  void OnResultsCleared() override {}
  void OnResultsCommand(int) override {}

private:
  void OnSize(wxSizeEvent& event);

  std::vector<std::shared_ptr<const LValidateResults>> held_;
  std::vector<const LValidateResults*> reports_;  // the held sets, lent to the window
  LReportCtrlValidatorWnd* validator_ = nullptr;
  wxButton* open_ = nullptr;
  wxButton* clear_ = nullptr;
  LOpenDocument openDocument_;
};

// The result log of the sets as pretty-printed XML text ("log" with one
// "file" element per set, in order); empty when it cannot be built.
std::u16string ReportsLogText(const std::vector<const LValidateResults*>& sets);
