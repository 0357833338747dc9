#pragma once
// Shared routines of the windowed program that need the toolkit: keeping the
// windows alive during long work on the user-interface thread, and the
// clipboard.

#include <string>

class wxWindow;

// Handles the events that are waiting, so that windows repaint and stay
// responsive during long work on the user-interface thread; requests to close
// a window that arrive meanwhile are dropped, so the work's window cannot go
// under it. With `runIdleWork` the application's idle processing then runs
// until it asks for no more. `window` is the window the work belongs to, or
// null; the toolkit has one queue for all windows of the thread.
void PumpWaitingMessages(wxWindow* window, bool runIdleWork);

// True while PumpWaitingMessages runs: frames refuse to close then.
bool IsPumpingWaitingMessages();

// Puts the text on the clipboard as Unicode text; nothing happens when the
// clipboard cannot be opened.
void SetClipboardText(const std::u16string& text);
