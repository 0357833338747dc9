#pragma once
// Helpers of the tests that run the program's application object and main
// frame in a real window (under a virtual X server).

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/QuorriAppApp.h"

namespace windowtest {

// The temporary folder that holds the test run's settings, registry and runtime folder.
const std::string& RunFolder();
// True when the run shows the dark look.
bool DarkRun();

// Lets the toolkit handle what is waiting: events, posted messages, idle work.
inline void Pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Pumps until `done` holds or `seconds` have passed; the result of `done`.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(1);
  }
  return true;
}

// The application with an open main frame, opened anew when a test closed it.
QuorriAppApp& AppWithFrame();

// Saves a picture of the frame as it shows on the screen, when the run was
// asked for pictures (TESLOOM_SCREENSHOT_DIR).
void SaveScreenshot(const std::string& name);

}  // namespace windowtest
