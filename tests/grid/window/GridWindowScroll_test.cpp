// The scrolling that every grid window shares, over each of them: the
// document grid, the schema diagram, the Elements list and the debugger's
// path list. The wheel is turned on the X server as a mouse turns it, the
// scroll bar's requests come as the toolkit sends them, and the window is
// made smaller as a user drags its frame.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LElementsInfoGrid.h"
#include "frame/panes/LSchemaDebugGrids.h"
#include "grid/schema/window/LJSONSchemaGridView.h"
#include "grid/schema/window/LQuorriJSONSchemaView.h"
#include "grid/window/LGridView.h"
#include "grid/window/LQuorriGridView.h"
#include "tests/support/TempFolder.h"

// Last: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// A JSON document of `members` members, one row each in the grid.
std::string LongDocument(int members) {
  std::string text = "{\n";
  for (int i = 0; i < members; ++i)
    text += "  \"member" + std::to_string(i) + "\": " + std::to_string(i) +
            (i + 1 < members ? ",\n" : "\n");
  return text + "}\n";
}

// A schema whose expanded diagram is taller and wider than the window.
std::string LongSchema(int properties) {
  std::string text = R"({"$schema": "http://json-schema.org/draft-07/schema#", "type": "object",
  "properties": {)";
  for (int i = 0; i < properties; ++i) {
    text += "\"property" + std::to_string(i) +
            R"(": {"type": "object", "properties": {"inner": {"type": "object", "properties":
            {"deepest": {"type": "string", "maxLength": 10}}}}})";
    text += i + 1 < properties ? ",\n" : "\n";
  }
  return text + "}}";
}

// One grid window under test: the window and its engine.
struct ScrolledGrid {
  std::string name;
  wxWindow* window = nullptr;
  LGridViewBase* engine = nullptr;
  // The pixels one wheel notch moves the view.
  std::function<int()> notch;
};

class GridWindowScroll : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    app_->Options().OnOpenJSONUseGrid = true;
    auto& entries = app_->FileExtensions().Entries;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      if (entry->Extension != u"json") continue;
      savedEntry_ = *entry;
      entries.erase(entry);
      break;
    }
    CloseEveryDocument();
  }
  void TearDown() override {
    if (frame_) frame_->Destroy();
    Pump();
    if (app_ && app_->MainFrame()) CloseEveryDocument();
    app_->Options().OnOpenJSONUseGrid = false;
    if (!savedEntry_.Extension.empty()) app_->FileExtensions().Entries.push_back(savedEntry_);
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  LQuorriDocument* Open(const std::string& name, const std::string& text) {
    const std::string path = (folder_.path() / name).string();
    testsupport::WriteWholeFile(path, text);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  LGridView* OpenGrid() {
    LQuorriDocument* document = Open("long.json", LongDocument(80));
    if (!document) return nullptr;
    if (document->ViewKind() != kViewGrid &&
        !document->SwitchView(kViewGrid, true, nullptr, document->Format()))
      return nullptr;
    auto* view = dynamic_cast<LQuorriGridView*>(document->GetActiveView());
    return view ? view->Grid() : nullptr;
  }
  LJSONSchemaGridView* OpenDiagram() {
    LQuorriDocument* document = Open("long-schema.json", LongSchema(12));
    if (!document || !document->SwitchView(kViewJSONSchema, true, nullptr, document->Format()))
      return nullptr;
    auto* view = dynamic_cast<LQuorriJSONSchemaView*>(document->GetActiveView());
    if (!view) return nullptr;
    view->ExecuteViewCommand(kCmdSchemaExpandAll);
    Pump();
    return view->Diagram();
  }
  // The two lists of the panes, each alone in a frame of its own.
  wxFrame* ListFrame() {
    if (!frame_) {
      frame_ = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(20, 20), wxSize(700, 300));
      auto* sizer = new wxBoxSizer(wxHORIZONTAL);
      elements_ = new LElementsInfoGrid(frame_, wxID_ANY);
      path_ = new LSchemaValidationPathGrid(frame_, wxID_ANY);
      sizer->Add(elements_, 1, wxEXPAND);
      sizer->Add(path_, 1, wxEXPAND);
      frame_->SetSizer(sizer);
      std::vector<LElementsInfoData> elements(100);
      std::vector<LSchemaValidationPathGridData> path(100);
      for (int i = 0; i < 100; ++i) {
        elements[i].name = u"element" + Utf8ToUtf16(std::to_string(i));
        path[i].context.name = elements[i].name;
        path[i].newResource = i % 10 == 0;
      }
      elements_->SetElements(elements);
      path_->SetPath(path);
      frame_->Show();
      frame_->Raise();
      Pump(10);
    }
    return frame_;
  }
  // Grid `kind` (0 to 3), shown: the document grid and the diagram take
  // turns in the main frame's editor, the lists stand in a frame of their own.
  ScrolledGrid Make(int kind) {
    auto lines = [](LGridViewBase* engine) {
      // A notch of three lines moves the view one line.
      return [engine] { return engine->Scroll().LineStep(); };
    };
    ScrolledGrid grid;
    if (kind == 0) {
      LGridView* view = OpenGrid();
      grid = {"document grid", view, view, lines(view)};
    } else if (kind == 1) {
      LJSONSchemaGridView* diagram = OpenDiagram();
      // Eight pixels a notch unit, three units a notch.
      grid = {"schema diagram", diagram, diagram, [] { return 24; }};
    } else {
      ListFrame();
      if (kind == 2)
        grid = {"Elements list", elements_, elements_, lines(elements_)};
      else
        grid = {"debugger path list", path_, path_, lines(path_)};
    }
    if (grid.window) {
      wxGetTopLevelParent(grid.window)->Raise();
      grid.window->SetFocus();
      Pump(10);
    }
    return grid;
  }

  // Turns the wheel by `notches` (negative: towards the user, down) with the
  // pointer over the window's middle, as a mouse does: through the X server.
  // The toolkit's simulator has no wheel; the XTest library it loads has.
  void TurnWheel(wxWindow* window, int notches) {
    using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
    static const auto fake =
        reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    ASSERT_NE(fake, nullptr) << "the toolkit's XTest library is not loaded";
    const wxRect area = window->GetScreenRect();
    sim_.MouseMove(area.x + area.width / 2, area.y + area.height / 2);
    Pump(3);
    Display* display = wxGetX11Display();
    const unsigned button = notches < 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
      fake(display, button, True, CurrentTime);
      fake(display, button, False, CurrentTime);
    }
    XFlush(display);
    Pump(6);
  }
  // The window's frame as the X server shows it, when screenshots are asked for.
  void Screenshot(wxWindow* window, const std::string& name) {
    const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    wxWindow* top = wxGetTopLevelParent(window);
    top->Refresh();
    top->Update();
    Pump(20);
    const wxRect area = top->GetScreenRect();
    Display* display = wxGetX11Display();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                             area.height, AllPlanes, ZPixmap);
    if (!shot) return;
    wxImage image(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
      }
    XDestroyImage(shot);
    image.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
  static void Request(wxWindow* window, wxEventType type, int position = 0,
                      int orientation = wxVERTICAL) {
    wxScrollWinEvent event(type, position, orientation);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }

  QuorriAppApp* app_ = nullptr;
  LFileExtensionEntry savedEntry_;
  testsupport::TempFolder folder_{"grid-scroll"};
  wxUIActionSimulator sim_;
  wxFrame* frame_ = nullptr;
  LElementsInfoGrid* elements_ = nullptr;
  LSchemaValidationPathGrid* path_ = nullptr;
};

// The same cases over each grid window: what the wheel, each scroll bar
// request and a smaller window do to the view and to the bar.
TEST_F(GridWindowScroll, EveryGridScrollsByWheelBarAndResize) {
  for (int kind = 0; kind < 4; ++kind) {
    ScrolledGrid grid = Make(kind);
    SCOPED_TRACE(grid.name);
    ASSERT_NE(grid.window, nullptr);
    LScrollHelper& scroll = grid.engine->Scroll();
    wxWindow* window = grid.window;
    ASSERT_GT(scroll.TotalY(), scroll.PageY() + 3 * grid.notch()) << "too short to scroll";
    ASSERT_EQ(scroll.PositionY(), 0);

    TurnWheel(window, -1);
    EXPECT_EQ(scroll.PositionY(), grid.notch());
    TurnWheel(window, -2);
    EXPECT_EQ(scroll.PositionY(), 3 * grid.notch());
    TurnWheel(window, 5);
    EXPECT_EQ(scroll.PositionY(), 0);  // not above the top

    struct BarCase {
      wxEventType type;
      int position;
      int expected;
    };
    const int line = scroll.LineStep();
    const int page = scroll.PageY();
    const BarCase cases[] = {
        {wxEVT_SCROLLWIN_LINEDOWN, 0, line},
        {wxEVT_SCROLLWIN_LINEDOWN, 0, 2 * line},
        {wxEVT_SCROLLWIN_LINEUP, 0, line},
        {wxEVT_SCROLLWIN_PAGEDOWN, 0, line + page},
        {wxEVT_SCROLLWIN_PAGEUP, 0, line},
        {wxEVT_SCROLLWIN_THUMBTRACK, 3 * line, 3 * line},
        {wxEVT_SCROLLWIN_THUMBRELEASE, 5 * line, 5 * line},
        {wxEVT_SCROLLWIN_LINEUP, 0, 4 * line},
    };
    for (const BarCase& c : cases) {
      Request(window, c.type, c.position);
      EXPECT_EQ(scroll.PositionY(), c.expected) << "request " << c.type;
      EXPECT_EQ(window->GetScrollPos(wxVERTICAL), c.expected) << "request " << c.type;
    }
    Pump(5);

    // A sideways request moves only a window that scrolls sideways.
    const bool sideways = window->HasFlag(wxHSCROLL) && scroll.TotalX() > scroll.PageX();
    Request(window, wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
    EXPECT_EQ(scroll.PositionX() > 0, sideways);
    EXPECT_EQ(scroll.PositionY(), 4 * line);
    Request(window, wxEVT_SCROLLWIN_THUMBRELEASE, 0, wxHORIZONTAL);
    EXPECT_EQ(scroll.PositionX(), 0);

    // A smaller window (the diagram's grows back): the page and the bar's
    // thumb follow its height, and the wheel goes on from where the view
    // stands.
    const wxSize before = window->GetClientSize();
    const int pageBefore = scroll.PageY();
    wxWindow* top = wxGetTopLevelParent(window);
    const int change = kind == 1 ? 100 : -100;
    top->SetSize(top->GetSize() + wxSize(0, change));
    ASSERT_TRUE(PumpUntil([&] { return window->GetClientSize().y != before.y; }, 5));
    Pump(5);
    EXPECT_EQ(scroll.PageY() - pageBefore, window->GetClientSize().y - before.y);
    EXPECT_EQ(window->GetScrollThumb(wxVERTICAL), scroll.PageY());
    EXPECT_EQ(window->GetScrollRange(wxVERTICAL), scroll.TotalY());
    const int position = scroll.PositionY();
    TurnWheel(window, -1);
    EXPECT_EQ(scroll.PositionY(), position + grid.notch());
    Screenshot(window, "grid-scroll-" + std::to_string(kind));
  }
}

}  // namespace
