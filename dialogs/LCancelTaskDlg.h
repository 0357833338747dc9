#pragma once
// The running dialog "Tesloom - Running": a message and a "Cancel" button
// over long work on the user-interface thread. It is made once and only
// shown and hidden; "Cancel" (also Escape and the close box) only sets the
// flag, which the work reads between its steps.

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxStaticText;

class LCancelTaskDlg : public wxDialog {
public:
  static constexpr int kMessageId = 1017;

  explicit LCancelTaskDlg(wxWindow* parent);

  void SetMessage(const std::u16string& text);
  std::u16string Message() const;
  void ShowCancelButton(bool show);
  void ClearCancelled() { cancelled_ = false; }
  bool IsCancelled() const { return cancelled_; }

private:
  wxStaticText* message_ = nullptr;
  wxButton* cancel_ = nullptr;
  bool cancelled_ = false;
};
