#pragma once
// The dialog "Go to line": a line (1 to 999999999) and a position in it (1 to
// 999999999999), both 1 at the start. "Go to" refuses a number out of range
// and says so in the dialog, which stays open.

#include <wx/dialog.h>

#include <cstdint>

class wxStaticText;
class wxTextCtrl;

class LQuorriGotoLineDlg : public wxDialog {
public:
  static constexpr int kLineId = 1060;
  static constexpr int kPositionId = 1138;

  explicit LQuorriGotoLineDlg(wxWindow* parent);

  std::int64_t Line() const { return line_; }
  std::int64_t Position() const { return position_; }
  wxTextCtrl* LineBox() const { return lineBox_; }
  wxTextCtrl* PositionBox() const { return positionBox_; }
  // The refusal shown after "Go to"; empty while there is none.
  wxString Refusal() const;
  // "Go to": true (and the dialog ends with OK) when both fields are in range.
  bool Accept();

private:
  wxTextCtrl* lineBox_ = nullptr;
  wxTextCtrl* positionBox_ = nullptr;
  wxStaticText* refusal_ = nullptr;
  std::int64_t line_ = 1;
  std::int64_t position_ = 1;
};
