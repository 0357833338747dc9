/*
 * Builds the feedback form and sends what it holds in one pass: the controls are read into one
 * input, which is checked, turned into a payload and posted, and the server's reply then decides
 * the outcome. A step that fails shows its message and returns with the dialog still open, so the
 * typed text survives for another try. Only an accepted reply sets sent_ and ends the dialog with
 * wxID_OK. Cancelling reads sent_, the first-close flag and the endpoint to decide whether a
 * decline is posted first. Both posts run inside the event handler, so the dialog waits for them.
 */
#include "dialogs/LQuorriFeedbackDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <utility>

#include "dialogs/LFileChooser.h"
#include "dialogs/controls/WxText.h"

namespace {

// In pixels; the intro wraps at it and the feedback box starts with it, so the two are equally
// wide.
constexpr int kTextWidth = 520;

constexpr char kIntroText[] =
    "Tell us what works well, what is missing, or what feels annoying. You can also attach one "
    "screenshot. If you want us to get in contact with you, you can optionally provide an email "
    "address.";

}  // namespace

LQuorriFeedbackDlg::LQuorriFeedbackDlg(wxWindow* parent, LFileChooser& files,
                                       MessageSink showMessage, std::string endpoint,
                                       platform::HttpOptions http)
    : wxDialog(parent, wxID_ANY, "Feedback"),
      files_(files),
      showMessage_(std::move(showMessage)),
      endpoint_(std::move(endpoint)),
      http_(std::move(http)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* title = new wxStaticText(this, kIntroTitleId, "Send feedback about Tesloom");
  title->SetFont(GetFont().Bold());
  top->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* intro = new wxStaticText(this, kIntroTextId, kIntroText);
  // Has to come before SetSizerAndFit, which sizes the dialog from its contents: unwrapped, the
  // intro would be one very long line.
  intro->Wrap(kTextWidth);
  top->Add(intro, 0, wxLEFT | wxRIGHT | wxTOP, 10);

  top->Add(new wxStaticText(this, wxID_ANY, "Your feedback:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  feedbackText_ = new wxTextCtrl(this, kFeedbackEditId, wxEmptyString, wxDefaultPosition,
                                 wxSize(kTextWidth, 110), wxTE_MULTILINE);
  top->Add(feedbackText_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  top->Add(new wxStaticText(this, wxID_ANY, "Screenshot (optional):"), 0, wxLEFT | wxRIGHT | wxTOP,
           10);
  auto* screenshotRow = new wxBoxSizer(wxHORIZONTAL);
  screenshotPath_ = new wxTextCtrl(this, kScreenshotEditId);
  screenshotRow->Add(screenshotPath_, 1, wxALIGN_CENTER_VERTICAL);
  browse_ = new wxButton(this, kBrowseId, "Browse...");
  screenshotRow->Add(browse_, 0, wxLEFT, 6);
  top->Add(screenshotRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  contactMe_ = new wxCheckBox(this, kContactMeId,
                              "I am providing an email address so you can get in contact with me.");
  top->Add(contactMe_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* emailRow = new wxBoxSizer(wxHORIZONTAL);
  emailLabel_ = new wxStaticText(this, kEmailLabelId, "Email address:");
  emailRow->Add(emailLabel_, 0, wxALIGN_CENTER_VERTICAL);
  email_ = new wxTextCtrl(this, kEmailEditId);
  emailRow->Add(email_, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
  top->Add(emailRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  send_ = new wxButton(this, wxID_OK, "Send feedback");
  send_->SetDefault();
  buttons->Add(send_);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 6);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  Bind(wxEVT_CHECKBOX, &LQuorriFeedbackDlg::OnContactMe, this, kContactMeId);
  Bind(wxEVT_BUTTON, &LQuorriFeedbackDlg::OnBrowse, this, kBrowseId);
  // The handlers for wxID_OK and wxID_CANCEL do not skip the event, so wxDialog's own closing on
  // these ids does not run; each handler must call EndDialog itself.
  Bind(wxEVT_BUTTON, &LQuorriFeedbackDlg::OnSend, this, wxID_OK);
  // Escape and closing the window come here too.
  Bind(wxEVT_BUTTON, &LQuorriFeedbackDlg::OnCancel, this, wxID_CANCEL);

  // The contact box starts unticked, so this greys out the e-mail row from the start.
  UpdateEmailControls();
  feedbackText_->SetFocus();
}

// Takes the e-mail text even while its field is disabled; contactMe travels with it to tell the
// two cases apart.
feedback::LFeedbackInput LQuorriFeedbackDlg::ReadInput() const {
  feedback::LFeedbackInput input;
  input.feedbackText = FromWx(feedbackText_->GetValue());
  input.screenshotPath = FromWx(screenshotPath_->GetValue());
  input.contactMe = contactMe_->GetValue();
  input.email = FromWx(email_->GetValue());
  return input;
}

void LQuorriFeedbackDlg::UpdateEmailControls() {
  const bool on = contactMe_->GetValue();
  emailLabel_->Enable(on);
  email_->Enable(on);
}

void LQuorriFeedbackDlg::OnContactMe(wxCommandEvent& /*event*/) {
  UpdateEmailControls();
}

void LQuorriFeedbackDlg::OnBrowse(wxCommandEvent& /*event*/) {
  // The chooser gets the current text as its starting path and writes the choice into the same
  // string. On cancel the field keeps what it had.
  std::u16string path = FromWx(screenshotPath_->GetValue());
  if (!files_.AskOpenPath(path, u"Select screenshot",
                          {{u"Image Files (*.png;*.jpg;*.jpeg;*.bmp)", u"*.png;*.jpg;*.jpeg;*.bmp"},
                           {u"PNG Files (*.png)", u"*.png"},
                           {u"JPEG Files (*.jpg;*.jpeg)", u"*.jpg;*.jpeg"},
                           {u"Bitmap Files (*.bmp)", u"*.bmp"}}))
    return;
  screenshotPath_->ChangeValue(ToWx(path));
}

void LQuorriFeedbackDlg::OnSend(wxCommandEvent& /*event*/) {
  feedback::LFeedbackInput input = ReadInput();
  // The control ids go in so that a problem can name the field at fault, which then gets the focus
  // below.
  const feedback::LInputProblem problem =
      feedback::ValidateInput(input, kFeedbackEditId, kEmailEditId);
  if (!problem.ok()) {
    showMessage_(problem.message, true);
    if (wxWindow* focus = FindWindow(problem.focusId)) focus->SetFocus();
    return;
  }
  std::u16string payload;
  std::u16string error;
  if (!feedback::BuildFeedbackPayload(input, payload, error)) {
    showMessage_(error, true);
    return;
  }
  long status = 0;
  std::u16string reply;
  bool posted = false;
  // Keeps a second send or a file choice from starting while this one runs. Both buttons come back
  // before the result is looked at, so a failed try can be repeated.
  send_->Disable();
  browse_->Disable();
  {
    // The block ends the busy cursor before a message box appears.
    wxBusyCursor wait;
    posted = feedback::PostFeedback(endpoint_, payload, status, reply, error, http_);
  }
  send_->Enable();
  browse_->Enable();
  if (!posted) {
    showMessage_(error, true);
    return;
  }
  // A completed post is not yet a success: the status and the reply text decide whether the
  // feedback was accepted.
  const feedback::LSendOutcome outcome = feedback::OutcomeOfReply(status, reply);
  // The flag means "warns", hence the negation: an accepted feedback is shown as information.
  showMessage_(outcome.message, !outcome.accepted);
  if (!outcome.accepted) return;
  sent_ = true;
  EndDialog(wxID_OK);
}

void LQuorriFeedbackDlg::OnCancel(wxCommandEvent& /*event*/) {
  // Leaving the first-close dialog without sending tells the endpoint so;
  // whatever comes of it is not shown.
  if (firstCloseMode && !sent_ && !endpoint_.empty()) {
    std::u16string payload;
    feedback::BuildDeclinePayload(payload);
    long status = 0;
    std::u16string reply;
    std::u16string error;
    wxBusyCursor wait;
    // The result is ignored on purpose of closing: the dialog ends with wxID_CANCEL below whether
    // or not the post worked, but only after the call has returned.
    feedback::PostFeedback(endpoint_, payload, status, reply, error, http_);
  }
  EndDialog(wxID_CANCEL);
}
