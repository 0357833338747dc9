#pragma once
// The suggestions popup under a text field: a borderless rounded window that
// never takes the focus, lists the suggestions of its list (the part that
// matches the typed text in a semibold accent colour), follows the mouse and
// reports the chosen entry to its callback. The owner moves the keyboard
// highlight and shows and hides the box.

#include <wx/popupwin.h>

#include <memory>

#include "dialogs/controls/model/LSuggestionsList.h"

class LSuggestionsBox : public wxPopupWindow {
public:
  // `folderPaths` makes the folder-path form of the list.
  explicit LSuggestionsBox(wxWindow* parent, bool folderPaths = false);

  LSuggestionsList& List() { return *list_; }
  // Sizes the box to its visible rows: at least its minimum width, at most
  // the maximum width when one is set.
  void AdjustSize();
  void SetMaxWidth(int pixels) { maxWidth_ = pixels; }
  int RowHeight() const { return rowHeight_; }

private:
  void Measure();
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  std::unique_ptr<LSuggestionsList> list_;
  wxFont normal_;
  wxFont semibold_;
  int rowHeight_ = 20;
  int textHeight_ = 16;
  int margin_ = 6;
  int inset_ = 4;
  int minWidth_ = 120;
  int maxWidth_ = -1;
};
