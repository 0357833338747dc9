/*
 * Collects result sets as they are added, lists them in a child results window and writes the
 * selected ones out as one log text. Two parallel vectors carry this: held_ keeps the sets alive,
 * while reports_ holds plain pointers to them and is itself lent to the window. Both must
 * therefore change together, and the window is told after each change.
 */
#include "frame/panes/LQuorriReportsParentWnd.h"

#include <wx/button.h>

#include "batch/ResultLogXML.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"

std::u16string ReportsLogText(const std::vector<const LValidateResults*>& sets) {
  std::string text;
  if (sets.empty() || !WriteResultLogText(sets, LResultLogFileStyle(), text)) return {};
  return Utf8ToUtf16(text);
}

LQuorriReportsParentWnd::LQuorriReportsParentWnd(wxWindow* parent, int id,
                                                 LOpenDocument openDocument)
    : wxPanel(parent, id), openDocument_(std::move(openDocument)) {
  validator_ = new LReportCtrlValidatorWnd(this, 1);
  validator_->Create(this, kValidatorWindowId, wxRect(0, 0, 200, 100));
  validator_->SetResultsList(&reports_);
  validator_->UpdateFilesList(true, false);
  open_ = new wxButton(this, kOpenReportId, "Open report", wxPoint(2, 4), FromDIP(wxSize(98, 26)));
  clear_ = new wxButton(this, kClearReportsId, "Clear all reports", wxPoint(2, 4),
                        FromDIP(wxSize(120, 26)));
  open_->Disable();
  clear_->Disable();
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OpenReport(); }, kOpenReportId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { ClearAllReports(); }, kClearReportsId);
  Bind(wxEVT_SIZE, &LQuorriReportsParentWnd::OnSize, this);
}

LQuorriReportsParentWnd::~LQuorriReportsParentWnd() {
  // The results window shows the sets until it goes with this window.
  validator_->SetResultsList(nullptr);
  // Child windows are destroyed by the base class destructor, when this class's members are
  // already gone, so both links are cut here.
  validator_->SetParentInterface(nullptr);
}

void LQuorriReportsParentWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize size = GetClientSize();
  // With 26-pixel buttons the strip is 34 high: in a 300-pixel client area the list gets 266 and
  // the buttons sit at 270, leaving 4 below.
  const int buttons = open_->GetSize().y + 8;
  validator_->SetSize(0, 0, size.x, std::max(0, size.y - buttons));
  const int top = size.y - buttons + 4;
  open_->Move(2, top);
  clear_->Move(std::max(2, size.x - clear_->GetSize().x - 4), top);
}

void LQuorriReportsParentWnd::AddReport(std::shared_ptr<const LValidateResults> results) {
  if (!results) return;
  // The plain pointer is taken first because the move on the next line empties results.
  reports_.push_back(results.get());
  held_.push_back(std::move(results));
  if (reports_.size() >= 2)
    validator_->AddResultsRow(reports_.back(), true);
  else
    validator_->UpdateFilesList(true, false);
  clear_->Enable();
}

void LQuorriReportsParentWnd::OpenReport() {
  std::vector<const LValidateResults*> selected;
  validator_->GetSelectedResults(selected);
  if (selected.empty()) return;
  const std::u16string text = ReportsLogText(selected);
  if (!text.empty() && openDocument_) openDocument_(u"reports.xml", text);
}

void LQuorriReportsParentWnd::ClearAllReports() {
  // The window drops its rows while the sets still exist; releasing held_ may delete them.
  validator_->ClearAll();
  reports_.clear();
  held_.clear();
  validator_->UpdateFilesList(true, false);
  clear_->Disable();
  open_->Disable();
}

void LQuorriReportsParentWnd::OnFilesSelectionChanged() {
  open_->Enable(validator_->HasSelectedResultRow());
  clear_->Enable(validator_->HasResultRows());
}
