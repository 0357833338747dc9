// The entry point of the window tests of the program's own controls: a
// private settings world, a bare application object, then the tests on the
// user-interface thread.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

class DialogsTestApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

// Turns a toolkit assertion into a test failure; the stock handler could open a dialog and hold up
// the run.
void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg) {
  std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
  ADD_FAILURE() << "toolkit assertion: " << cond.utf8_string() << " " << msg.utf8_string();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(DialogsTestApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Declared before the variables below, so it is destroyed after them. They are set before
  // wxEntryStart, so that the toolkit finds them when it starts.
  const testsupport::TempFolder world("tesloom-dialogs");
  if (world.path().empty()) return 2;
  std::filesystem::create_directories(world / "home");
  std::filesystem::create_directories(world / "runtime");
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(world / "runtime", std::filesystem::perms::owner_all);
  const testsupport::ScopedEnv config("XDG_CONFIG_HOME", (world / "config").string());
  const testsupport::ScopedEnv home("HOME", (world / "home").string());
  const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", (world / "runtime").string());

  wxSetAssertHandler(PrintAssert);
  // Stays 1 if the toolkit cannot start, so that a run without a display does not count as passed.
  int status = 1;
  if (wxEntryStart(argc, argv)) {
    wxInitAllImageHandlers();
    // wxEntryStart does not call OnInit, so it is done by hand.
    wxTheApp->CallOnInit();
    // SetActiveTarget returns the old log target, which then belongs to the caller.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    status = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    std::fprintf(stderr, "the toolkit could not start (no display?)\n");
  }
  return status;
}
