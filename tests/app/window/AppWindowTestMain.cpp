// The entry point of the window tests: a private settings world, the
// application object started as the program starts it, then the tests on the
// user-interface thread.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AppWindowTests.h"
#include "app/LAppDocumentHost.h"
#include "frame/CMainFrame.h"
#include "jsonschema/model/MetaSchemas.h"
#include "platform/UserRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace windowtest {

namespace {
std::string runFolder;
ScriptedDialogs* dialogs = nullptr;
}  // namespace

ScriptedDialogs& Dialogs() {
  return *dialogs;
}

const std::string& RunFolder() {
  return runFolder;
}

bool DarkRun() {
  const char* dark = ::getenv("TESLOOM_TEST_DARK");
  return dark && *dark == '1';
}

QuorriAppApp& AppWithFrame() {
  QuorriAppApp& app = wxGetApp();
  if (!app.MainFrame()) app.OpenMainFrame();
  Pump();
  return app;
}

namespace {

// Reads back the screen under `r` and writes it as `<folder>/<name>.png`.
void WriteScreenPicture(const wxRect& r, const char* folder, const std::string& name) {
  wxBitmap bitmap(r.width, r.height);
  {
    wxScreenDC screen;
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

}  // namespace

void SaveScreenshot(const std::string& name) {
  const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
  CMainFrame* frame = wxGetApp().MainFrame();
  if (!folder || !*folder || !frame) return;
  Pump(20);
  WriteScreenPicture(frame->GetScreenRect(), folder, name);
}

void SaveWindowPicture(wxWindow* window, const std::string& name) {
  const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
  if (!folder || !*folder || !window) return;
  window->Raise();
  // The screen can still show what was there before: repaint and let it arrive.
  window->Refresh();
  window->Update();
  // Under load a dialog is mapped well after it is shown: give the virtual
  // screen time to receive its picture.
  Pump(80);
  WriteScreenPicture(window->GetScreenRect(), folder, name + (DarkRun() ? "-dark" : ""));
}

}  // namespace windowtest

namespace {

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg) {
  std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
  ADD_FAILURE() << "toolkit assertion: " << cond.utf8_string() << " " << msg.utf8_string();
}

// Every test starts with empty dialog queues and records: an answer or path
// one test queued and never used, or a question it left recorded, is never
// taken for another test's, whatever order the tests run in.
class FreshDialogsForEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    windowtest::Dialogs() = windowtest::ScriptedDialogs();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  const testsupport::TempFolder world("tesloom-window");
  if (world.path().empty()) return 2;
  const std::string pattern = world.path().string();
  windowtest::runFolder = pattern;
  std::filesystem::create_directories(pattern + "/home");
  std::filesystem::create_directories(pattern + "/runtime");
  std::filesystem::permissions(pattern + "/runtime", std::filesystem::perms::owner_all);
  const testsupport::ScopedEnv config("XDG_CONFIG_HOME", pattern + "/config");
  const testsupport::ScopedEnv home("HOME", pattern + "/home");
  const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", pattern + "/runtime");
  platform::UserRegistry::UseFileForCurrentUser(pattern + "/config/tesloom/user-registry.txt");

  if (windowtest::DarkRun()) {
    // The dark look is chosen for "the next start", as the Options sheet does.
    std::filesystem::create_directories(pattern + "/config/Quorrimark");
    LAppOptions options;
    options.SetUIModeStartup = 2;
    options.SaveJSON();
  }
  // The test program is not beside the build's "Schemas" folder as the
  // program is; the application keeps the folder set here when it finds none.
  SetSchemasFolder(Utf8ToUtf16(testsupport::BuildDir() + "/Schemas"));
  PrepareToolkitLook();

  wxSetAssertHandler(PrintAssert);
  int status = 1;
  if (wxEntryStart(argc, argv)) {
    wxInitAllImageHandlers();
    wxTheApp->CallOnInit();
    // The text view's tests open JSON files as text; the grid's window tests
    // switch the grid back on.
    wxGetApp().Options().OnOpenJSONUseGrid = false;
    auto scripted = std::make_unique<windowtest::ScriptedDialogs>();
    windowtest::dialogs = scripted.get();
    wxGetApp().DocumentHost().SetDialogs(std::move(scripted));
    delete wxLog::SetActiveTarget(new wxLogStderr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDialogsForEachTest);
    status = RUN_ALL_TESTS();
    if (CMainFrame* frame = wxGetApp().MainFrame()) frame->Close(true);
    windowtest::Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    std::fprintf(stderr, "the toolkit could not start (no display?)\n");
  }
  return status;
}
