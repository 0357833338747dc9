/*
 * Shows a set of validation results in a resizable dialog and lets the user copy or open the
 * selected ones. The constructor takes shared ownership of the results, builds the child window
 * and buttons, then calls Initialise() to set their first state. Selection changes come back
 * through GoToSelectedResult(), which refreshes the buttons. An optional host takes over opening,
 * the Open button's label and its enabling; without one, the dialog opens the files itself.
 */
#include "frame/QuorriMirrowaxReportDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "dialogs/controls/CReportCtrl.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriReportsParentWnd.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"

namespace {

wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

}  // namespace

QuorriMirrowaxReportDlg::QuorriMirrowaxReportDlg(
    std::vector<std::shared_ptr<const LValidateResults>> results, wxWindow* parent,
    const std::u16string& title, LQuorriMirrowaxReportDlgInterface* host)
    : wxDialog(parent, wxID_ANY, ToWx(title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      openWithAssociatedProgram(
          [](const std::u16string& path) { OpenWithAssociatedProgram(path); }),
      host_(host) {
  // Two parallel lists are built: results_ holds the raw pointers the window reads, and held_
  // keeps their objects alive. Null sets are left out of both.
  for (std::shared_ptr<const LValidateResults>& set : results) {
    if (!set) continue;
    // The raw pointer must be taken before the move on the next line empties the shared pointer.
    results_.push_back(set.get());
    held_.push_back(std::move(set));
  }
  window_ = new LReportCtrlValidatorWnd(this, 1);
  window_->Create(this, kResultsWindowId, wxRect(0, 0, 400, 300));
  // The window is given the address of the member list, so the list has to outlive that use; the
  // destructor withdraws it.
  window_->SetResultsList(&results_);
  // With the standard cancel id, the button closes the dialog through the toolkit's own handling
  // and needs no Bind() here.
  close_ = new wxButton(this, wxID_CANCEL, "Close");
  close_->SetDefault();
  copy_ = new wxButton(this, kCopyId, "Copy report(s) to Clipboard");
  open_ = new wxButton(this, kOpenId, "Open file(s)");
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(copy_, 0, wxRIGHT, 6);
  buttons->Add(open_, 0);
  buttons->AddStretchSpacer();
  buttons->Add(close_, 0);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(window_, 1, wxEXPAND);
  // The results window ends 20 pixels above the buttons.
  column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM | wxTOP, FromDIP(8));
  SetSizer(column);
  SetSize(FromDIP(wxSize(660, 500)));
  SetMinSize(FromDIP(wxSize(220, 160)));
  SetEscapeId(wxID_CANCEL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { CopyReports(); }, kCopyId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OpenFiles(); }, kOpenId);
  Initialise();
}

// Child windows are destroyed by the base class, after this class's members are gone, so the
// window must first let go of the list and of this dialog.
QuorriMirrowaxReportDlg::~QuorriMirrowaxReportDlg() {
  window_->SetResultsList(nullptr);
  window_->SetParentInterface(nullptr);
}

void QuorriMirrowaxReportDlg::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  copy_->Disable();
  if (host_) {
    const std::u16string caption = host_->GetReportOpenButtonText(*window_);
    // An empty text from the host keeps the default label.
    if (!caption.empty()) open_->SetLabel(ToWx(caption));
  }
  window_->UpdateFilesList(fullPaths_, false);
  open_->Enable(!window_->IsFilesListShown());
  copy_->Enable(!window_->IsFilesListShown());
  window_->ApplySystemColors();
  Layout();
}

int QuorriMirrowaxReportDlg::ShowModal() {
  // The files-list mode may have changed since construction.
  window_->UpdateFilesList(fullPaths_, false);
  open_->Enable(!window_->IsFilesListShown());
  copy_->Enable(!window_->IsFilesListShown());
  CentreOnParent();
  // Shown without a parent (the start-up run), the dialog must come to the
  // front and take the keys itself.
  CallAfter([this] {
    // Deferred because wxDialog::ShowModal() blocks until the dialog closes; the call runs once
    // the modal loop handles events.
    Raise();
    close_->SetFocus();
  });
  return wxDialog::ShowModal();
}

void QuorriMirrowaxReportDlg::UpdateButtons() {
  copy_->Enable(window_->HasSelectedResultRow());
  if (host_) {
    // Starts as false, so the button stays off unless the host sets the flag.
    bool enable = false;
    host_->CanOpenReportSelection(*window_, enable);
    open_->Enable(enable);
    return;
  }
  CReportCtrl* results = window_->GetResultsReportCtrl();
  // Without a host, opening needs a selected row only while the files list is shown; otherwise
  // OpenFiles() can fall back on the current results.
  open_->Enable(!window_->IsFilesListShown() || (results && results->GetFirstSelectedItem() >= 0));
}

void QuorriMirrowaxReportDlg::GoToSelectedResult(LReportCtrlValidatorWnd&, bool&,
                                                 const structNOTIFYITEM&) {
  UpdateButtons();
}

std::u16string QuorriMirrowaxReportDlg::ReportText() {
  std::vector<const LValidateResults*> selected;
  window_->GetSelectedResults(selected);
  return ReportsLogText(selected);
}

void QuorriMirrowaxReportDlg::CopyReports() {
  const std::u16string text = ReportText();
  // With no report text, the clipboard keeps its content.
  if (!text.empty()) SetClipboardText(text);
}

void QuorriMirrowaxReportDlg::OpenFiles() {
  if (host_) {
    host_->OpenReportSelection(*window_);
    return;
  }
  std::vector<const LValidateResults*> selected;
  window_->GetSelectedResults(selected);
  // With nothing selected, the results currently shown are opened instead. Sets without a path are
  // skipped below.
  if (selected.empty() && window_->GetCurrentResults())
    selected.push_back(window_->GetCurrentResults());
  for (const LValidateResults* set : selected)
    if (set && !set->path.empty() && openWithAssociatedProgram)
      openWithAssociatedProgram(set->path);
}
