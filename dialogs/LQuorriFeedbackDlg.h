#pragma once
// The dialog "Feedback": the user writes what works, what is missing or what
// annoys, may attach one screenshot and an e-mail address, and sends it to
// the feedback endpoint. Opened from the Help commands and once at the
// program's first close (firstCloseMode), where leaving it without sending
// tells the endpoint so.

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/FeedbackSubmission.h"

class LFileChooser;
class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class LQuorriFeedbackDlg : public wxDialog {
public:
  static constexpr int kIntroTitleId = 1080;
  static constexpr int kIntroTextId = 1081;
  static constexpr int kFeedbackEditId = 1163;
  static constexpr int kScreenshotEditId = 1164;
  static constexpr int kBrowseId = 1165;
  static constexpr int kContactMeId = 1168;
  static constexpr int kEmailEditId = 1169;
  static constexpr int kEmailLabelId = 1170;

  // Shows one message box: its text and whether it warns (else it informs).
  using MessageSink = std::function<void(std::u16string_view text, bool warning)>;

  // `endpoint`: the https address the feedback goes to; empty: none is set
  // up, and nothing is ever sent. `http` carries time-outs and trusted
  // authorities for the request.
  LQuorriFeedbackDlg(wxWindow* parent, LFileChooser& files, MessageSink showMessage,
                     std::string endpoint, platform::HttpOptions http = {});

  // Set by the opener before the dialog runs.
  bool firstCloseMode = false;
  // A feedback the server accepted.
  bool Sent() const { return sent_; }

private:
  feedback::LFeedbackInput ReadInput() const;
  void UpdateEmailControls();
  void OnContactMe(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnSend(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  LFileChooser& files_;
  MessageSink showMessage_;
  std::string endpoint_;
  platform::HttpOptions http_;
  bool sent_ = false;

  wxTextCtrl* feedbackText_ = nullptr;
  wxTextCtrl* screenshotPath_ = nullptr;
  wxButton* browse_ = nullptr;
  wxCheckBox* contactMe_ = nullptr;
  wxStaticText* emailLabel_ = nullptr;
  wxTextCtrl* email_ = nullptr;
  wxButton* send_ = nullptr;
};
