#pragma once
// Keeps the main window disabled while a long run dispatches waiting
// messages: the window stays painted, but no other command can start in
// between (closing is vetoed by the message pump meanwhile).

#include <wx/window.h>

class FrameDisabled {
public:
  explicit FrameDisabled(wxWindow* frame) : frame_(frame) {
    if (frame_) frame_->Disable();
  }
  ~FrameDisabled() {
    if (frame_) frame_->Enable();
  }
  FrameDisabled(const FrameDisabled&) = delete;
  FrameDisabled& operator=(const FrameDisabled&) = delete;

private:
  wxWindow* frame_;
};
