#pragma once
// Shared routines of the windowed program that need the toolkit: keeping the
// windows alive during long work on the user-interface thread, and the
// clipboard.

#include <memory>
#include <string>

class wxWindow;
class wxWindowDisabler;

// True while long work pumps the waiting events (LPumpingWork::Pump): frames
// refuse to close then.
bool IsPumpingWaitingMessages();

// Long work on the user-interface thread that keeps the windows painted. From
// its first Pump() until it ends, every top-level window but `keep` (the
// work's own running dialog, or none) is disabled, so that no other command
// can start and no other window takes input in between; work that never
// pumps leaves the windows as they are. The one way for long work on this
// thread to handle waiting events; work that can run on a worker posts its
// result instead.
class LPumpingWork {
public:
  explicit LPumpingWork(wxWindow* keep = nullptr);
  ~LPumpingWork();
  LPumpingWork(const LPumpingWork&) = delete;
  LPumpingWork& operator=(const LPumpingWork&) = delete;

  // Handles the events that are waiting, so that windows repaint and the
  // kept window answers; requests to close a window that arrive meanwhile
  // are dropped, so the work's window cannot go under it. With
  // `runIdleWork` the application's idle processing then runs until it asks
  // for no more. The toolkit has one queue for all windows of the thread.
  void Pump(bool runIdleWork = false);

private:
  wxWindow* keep_;
  std::unique_ptr<wxWindowDisabler> disabler_;
};

// Puts the text on the clipboard as Unicode text; nothing happens when the
// clipboard cannot be opened.
void SetClipboardText(const std::u16string& text);
