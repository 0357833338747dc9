/*
 * Asks for a line and a position and hands them out only as a checked pair. The button "Go to" and
 * Enter in either box all lead to Accept, which reads both boxes and either stores the numbers and
 * ends the dialog or shows a refusal.
 */
#include "dialogs/LQuorriGotoLineDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "dialogs/controls/WxText.h"
#include "dialogs/controls/model/GotoLineFields.h"

LQuorriGotoLineDlg::LQuorriGotoLineDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Go to line") {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  // Filters typed characters only; an empty box or too large a number still gets through, so
  // Accept checks again.
  wxTextValidator digits(wxFILTER_DIGITS);
  grid->Add(new wxStaticText(this, wxID_ANY, "Line:"), 0, wxALIGN_CENTER_VERTICAL);
  // Without wxTE_PROCESS_ENTER the box would send no wxEVT_TEXT_ENTER, and the bindings below
  // would stay silent.
  lineBox_ = new wxTextCtrl(this, kLineId, "1", wxDefaultPosition, wxSize(FromDIP(150), -1),
                            wxTE_PROCESS_ENTER, digits);
  grid->Add(lineBox_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Position:"), 0, wxALIGN_CENTER_VERTICAL);
  positionBox_ = new wxTextCtrl(this, kPositionId, "1", wxDefaultPosition, wxSize(FromDIP(150), -1),
                                wxTE_PROCESS_ENTER, digits);
  grid->Add(positionBox_, 1, wxEXPAND);

  refusal_ = new wxStaticText(this, wxID_ANY, "");
  refusal_->SetForegroundColour(*wxRED);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* go = new wxButton(this, wxID_OK, "Go to");
  go->SetDefault();
  buttons->Add(go, 0);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(refusal_, 0, wxLEFT | wxRIGHT, 10);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  lineBox_->SelectAll();
  lineBox_->SetFocus();

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
  auto enter = [this](wxCommandEvent&) { Accept(); };
  lineBox_->Bind(wxEVT_TEXT_ENTER, enter);
  positionBox_->Bind(wxEVT_TEXT_ENTER, enter);
}

wxString LQuorriGotoLineDlg::Refusal() const {
  return refusal_->GetLabel();
}

// The position is looked at only once the line has passed, so with both wrong the refusal names
// the line's range and the focus goes to the line box.
bool LQuorriGotoLineDlg::Accept() {
  std::int64_t line = 0, position = 0;
  wxTextCtrl* wrong = nullptr;
  std::int64_t maximum = 0;
  if (!ReadGotoLineField(FromWx(lineBox_->GetValue()), kGotoLineMaximum, line)) {
    wrong = lineBox_;
    maximum = kGotoLineMaximum;
  } else if (!ReadGotoLineField(FromWx(positionBox_->GetValue()), kGotoPositionMaximum, position)) {
    wrong = positionBox_;
    maximum = kGotoPositionMaximum;
  }
  if (wrong != nullptr) {
    refusal_->SetLabel(ToWx(GotoLineRangeMessage(maximum)));
    // The label was empty when the dialog was first sized, so the window is fitted again to make
    // room for the message.
    GetSizer()->Fit(this);
    wrong->SetFocus();
    wrong->SelectAll();
    return false;
  }
  // Stored together after both checks: a refusal leaves Line() and Position() at their former
  // pair.
  line_ = line;
  position_ = position;
  refusal_->SetLabel("");
  // EndModal may only be called on a modal dialog; otherwise just the return code is set and the
  // window stays as it is.
  if (IsModal())
    EndModal(wxID_OK);
  else
    SetReturnCode(wxID_OK);
  return true;
}
