/*
 * Lays out a notice about large files: two headed paragraphs above a row with a check box and an
 * OK button. The constructor builds everything; the caller shows the dialog and then asks
 * DontShowAgain, as nothing is stored here.
 */
#include "dialogs/LLargeFileViewInfoDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kTextWidth = 440;

constexpr char kSizeLimitText[] =
    "Set a file size limit to specify if a file should be opened and loaded much faster in the "
    "Large File view. You can change this setting at any time on the \"Editor\" page of the "
    "Options dialog. Otherwise, the document is openend using the standard view.";
constexpr char kWellFormedText[] =
    "Well-formed checking is always disabled for large files to open them in the editor "
    "quickly. You can run a well-formed check using the standard commands as usual after the "
    "document is loaded.";

}  // namespace

LLargeFileViewInfoDlg::LLargeFileViewInfoDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Working with large files") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  const wxFont bold = GetFont().Bold();
  // Adds one bold heading and its paragraph to `top`, so the order of the calls is the order on
  // screen.
  auto section = [&](int headingId, const char* heading, int textId, const char* text) {
    auto* title = new wxStaticText(this, headingId, heading);
    title->SetFont(bold);
    top->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* body = new wxStaticText(this, textId, text);
    // Wrapped before the sizer is fitted; otherwise the dialog would become as wide as the
    // unbroken text.
    body->Wrap(kTextWidth);
    top->Add(body, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  };
  section(kSizeLimitHeadingId, "Set a file size limit to use the Large File view", kSizeLimitTextId,
          kSizeLimitText);
  section(kWellFormedHeadingId, "On open a large file, well-formed checks are turned off",
          kWellFormedTextId, kWellFormedText);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  dontShowAgain_ = new wxCheckBox(this, kDontShowAgainId, "Don't show this dialog again");
  // The proportion of 1 gives the check box the spare width and pushes OK to the right edge.
  bottom->Add(dontShowAgain_, 1, wxALIGN_CENTER_VERTICAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  bottom->Add(ok, 0, wxLEFT, 10);
  top->Add(bottom, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  // There is no Cancel button, so Escape is mapped to OK.
  SetEscapeId(wxID_OK);
}

bool LLargeFileViewInfoDlg::DontShowAgain() const {
  // Reads the live control, so it has to be called before the dialog is destroyed.
  return dontShowAgain_->GetValue();
}
