#pragma once
// The notice "Working with large files", shown before a large file opens:
// what the Large File view and its size limit do, and that well-formed
// checks are left out on opening.

#include <wx/dialog.h>

class wxCheckBox;

class LLargeFileViewInfoDlg : public wxDialog {
public:
  static constexpr int kSizeLimitHeadingId = 1110;
  static constexpr int kSizeLimitTextId = 1111;
  static constexpr int kWellFormedHeadingId = 1112;
  static constexpr int kWellFormedTextId = 1113;
  static constexpr int kDontShowAgainId = 1089;

  explicit LLargeFileViewInfoDlg(wxWindow* parent);

  // "Don't show this dialog again", as the dialog was left.
  bool DontShowAgain() const;

private:
  wxCheckBox* dontShowAgain_ = nullptr;
};
