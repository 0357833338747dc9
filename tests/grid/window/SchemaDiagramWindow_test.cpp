// The JSON Schema view as a user meets it: the "Schema view" button shows a
// schema file as a diagram, a click on a group's arrow opens it, a click on
// a member selects it and tells its pointer, Ctrl+plus zooms, and the keys
// move the selection; the documentation command opens "<name>.html".

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "grid/schema/window/LQuorriJSONSchemaView.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/support/TempFolder.h"

// Last: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// The tests depend on this text's details: "customer" follows "id", so the Down key can be
// checked, and "lines" is a property the profiled instance leaves out. The raw string opens
// directly with the brace, because the first test compares the editor's text with it character for
// character.
constexpr char kSchema[] = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "An order with a rather long title",
  "type": "object",
  "properties": {
    "id": {"type": "integer", "minimum": 1},
    "customer": {"type": "string", "maxLength": 80},
    "lines": {"type": "array", "items": {"$ref": "#/definitions/line"}}
  },
  "required": ["id"],
  "definitions": {
    "line": {"type": "object", "properties": {"sku": {"type": "string"}}}
  },
  "oneOf": [{"required": ["customer"]}, {"required": ["lines"]}]
})";

// The application object outlives a single test, so the fixture closes all documents before and
// after each one. The counts of open documents in the tests rely on that clean start.
class SchemaDiagramWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    CloseEveryDocument();
  }
  // The check covers a SetUp that never stored the application and a main frame that is already
  // gone.
  void TearDown() override {
    if (app_ && app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    // Closing a document removes it from this list, so the loop takes the front element anew each
    // time instead of iterating over a list that shrinks.
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  // Writes the schema as order.json, the name from which the documentation test expects
  // order.html. The editor window's document list owns the result; the returned pointer must not
  // be used after the document is closed.
  LQuorriDocument* OpenSchema() {
    const std::string path = (folder_.path() / "order.json").string();
    testsupport::WriteWholeFile(path, kSchema);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  // Presses the toolbar's "Schema view" button with the mouse.
  void PressSchemaViewButton() {
    wxAuiToolBar* bar = app_->MainFrame()->MainToolbar();
    const int id = ToToolkitId(kCmdSchemaView);
    // The simulated mouse works on the screen, so the frame has to be on top or the click would
    // land on whatever covers it.
    app_->MainFrame()->Raise();
    Pump(5);
    if (bar && bar->FindTool(id) && bar->GetToolFits(id)) {
      const wxRect rect = bar->GetToolRect(id);
      // The tool's rectangle is relative to the toolbar, while the simulator wants screen
      // coordinates; the click goes to the middle of the button.
      Click(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
      return;
    }
    // A narrow frame puts the button into the overflow: the menu item then.
    wxCommandEvent event(wxEVT_MENU, id);
    // The handler runs inside this call, without passing through the event queue.
    app_->MainFrame()->ProcessWindowEvent(event);
    Pump();
  }
  LQuorriJSONSchemaView* SchemaView(LQuorriDocument* document) {
    // Gives null for a null document as well as for an active view of another kind, so callers
    // test one result.
    return dynamic_cast<LQuorriJSONSchemaView*>(document ? document->GetActiveView() : nullptr);
  }
  // Turns a rectangle in the diagram's unscrolled coordinates into a screen point. A negative
  // offset means the middle: left 100 and right 120 give x 110, dx 8 gives 108, and with the view
  // scrolled by 30 the 110 becomes client x 80. An offset of 0 is the edge itself.
  wxPoint ScreenPoint(LJSONSchemaGridView* diagram, const LGridRect& rect, int dx = -1,
                      int dy = -1) {
    const int x = dx >= 0 ? rect.left + dx : (rect.left + rect.right) / 2;
    const int y = dy >= 0 ? rect.top + dy : (rect.top + rect.bottom) / 2;
    return diagram->ClientToScreen(
        wxPoint(x - diagram->Scroll().PositionX(), y - diagram->Scroll().PositionY()));
  }
  // The move is handled before the button goes down, so the window under the pointer already knows
  // the mouse is there when the click arrives.
  void Click(const wxPoint& point) {
    sim_.MouseMove(point);
    Pump(3);
    sim_.MouseClick();
    Pump(5);
  }
  // The frame as the X server shows it now (the toolkit's screen device
  // context can give an older picture).
  void Screenshot(const std::string& name) {
    const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
    // Without the variable, or with an empty one, no picture is taken and the tests run the same.
    if (!folder || !*folder) return;
    // Refresh only marks the frame as dirty and Update paints it at once; the pumping gives the X
    // server time to show the result before it is read.
    app_->MainFrame()->Refresh();
    app_->MainFrame()->Update();
    Pump(20);
    // The picture is cut from the root window, hence the frame's place on the screen and not its
    // client area.
    const wxRect area = app_->MainFrame()->GetScreenRect();
    Display* display = wxGetX11Display();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                             area.height, AllPlanes, ZPixmap);
    if (!shot) return;
    wxImage image(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x) {
        // Takes the pixel as red, green and blue bytes from high to low: 0x336699 gives 0x33, 0x66
        // and 0x99.
        const unsigned long pixel = XGetPixel(shot, x, y);
        image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
      }
    // Frees the X image together with its pixel data; the wxImage holds its own copy by now.
    XDestroyImage(shot);
    image.SaveFile(
        std::string(folder) + "/" + name + (windowtest::DarkRun() ? "-dark" : "-light") + ".png",
        wxBITMAP_TYPE_PNG);
  }

  // Borrowed from AppWithFrame, not owned by the fixture.
  QuorriAppApp* app_ = nullptr;
  // GoogleTest builds a new fixture for each test, so each test gets its own folder object and the
  // file names can repeat.
  testsupport::TempFolder folder_{"schema-window"};
  wxUIActionSimulator sim_;
};

// The steps build on one another: the zoom to 60 percent is the base for the later 70, the group
// must be open before its member can be clicked, and the arrow keys start from the member that the
// click selected.
TEST_F(SchemaDiagramWindow, LookOfTheDiagramWithClicksZoomAndKeys) {
  LQuorriDocument* document = OpenSchema();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->ViewKind(), kViewText);
  PressSchemaViewButton();
  // The simulated click arrives through the event queue, so the new view kind is awaited, not read
  // at once. The fatal assertion keeps the lines below from using a view that never came.
  ASSERT_TRUE(PumpUntil([&] { return document->ViewKind() == kViewJSONSchema; }, 5));
  LQuorriJSONSchemaView* view = SchemaView(document);
  ASSERT_NE(view, nullptr);
  LJSONSchemaGridView* diagram = view->Diagram();
  ASSERT_TRUE(diagram && diagram->IsShownOnScreen());
  ASSERT_NE(diagram->SchemaRoot(), nullptr);
  Pump(10);

  // Ctrl+minus zooms out until the root and its groups fit the window.
  diagram->SetFocus();
  // Simulated keys go to the focused window, so the focus must have settled before the first one
  // is sent.
  Pump(5);
  const int rowHeight = diagram->RowHeight();
  // Four presses have to end at exactly 60 percent; a lost or doubled key makes the wait below
  // fail.
  for (int step = 0; step < 4; ++step) sim_.Char('-', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return diagram->ZoomPercent() == 60; }, 5));
  EXPECT_LT(diagram->RowHeight(), rowHeight);
  Pump(10);

  // The arrow of the closed "properties" group opens it.
  auto* properties = static_cast<LJSONSchemaGridBox*>(
      view->Model().FindBoxByPath(u"/properties", diagram->GetRoot()));
  ASSERT_NE(properties, nullptr);
  // The arrow toggles, so on a group that is already open the click would close it.
  ASSERT_TRUE(properties->collapsed);
  // A rectangle with a width shows that the arrow has been laid out; the click point is computed
  // from it.
  ASSERT_GT(properties->arrowRect.right, properties->arrowRect.left);
  Click(ScreenPoint(diagram, properties->arrowRect));
  ASSERT_TRUE(PumpUntil([&] { return !properties->collapsed; }, 5));

  // A click on a member's header selects it: its pointer becomes the
  // document's and shows in the status bar.
  auto* id = static_cast<LJSONSchemaGridBox*>(
      view->Model().FindBoxByPath(u"/properties/id", diagram->GetRoot()));
  ASSERT_NE(id, nullptr);
  // Opening the group moves the boxes, so pending layout is let through before the header's
  // rectangle is read.
  Pump(5);
  // The offset of 8 and 4 stays near the header's top left corner, so the point does not depend on
  // how wide the header is.
  Click(ScreenPoint(diagram, id->headerRect, 8, 4));
  ASSERT_TRUE(PumpUntil([&] { return diagram->IsSelected(id); }, 5));
  std::u16string pointer;
  // An output argument the call requires; the test does not read it.
  std::unique_ptr<LValidateResults> none;
  ASSERT_TRUE(view->GetJSONPointerAtCaret(pointer, none));
  EXPECT_EQ(pointer, u"/properties/id");
  // The selection must have reached the document too, not just the view that was asked above.
  EXPECT_EQ(document->CurrentLocation().pointer, u"/properties/id");
  Screenshot("schema-diagram");

  // Ctrl+plus zooms in a step.
  const int smallRows = diagram->RowHeight();
  // On a US keyboard the plus sign shares the key with "=", so this is Ctrl+plus without Shift.
  sim_.Char('=', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return diagram->ZoomPercent() == 70; }, 5));
  // Equal heights pass as well, because the row height is a whole number and a small zoom step may
  // round to the same value.
  EXPECT_GE(diagram->RowHeight(), smallRows);

  // Down moves to the next member; Left goes up to the group.
  sim_.Char(WXK_DOWN);
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The pointer still holds the value of an earlier call, so it is compared only when this
        // call succeeded.
        return view->GetJSONPointerAtCaret(pointer, none) && pointer == u"/properties/customer";
      },
      5));
  sim_.Char(WXK_LEFT);
  ASSERT_TRUE(PumpUntil(
      [&] { return view->GetJSONPointerAtCaret(pointer, none) && pointer == u"/properties"; }, 5));

  // Back in the text view the text is the file's, unchanged.
  wxCommandEvent textView(wxEVT_MENU, ToToolkitId(kCmdTextView));
  app_->MainFrame()->ProcessWindowEvent(textView);
  Pump();
  ASSERT_EQ(document->ViewKind(), kViewText);
  std::u16string text;
  document->GetText(text);
  EXPECT_EQ(Utf16ToUtf8(text), kSchema);
  // Looking at the schema, zooming and selecting must not count as an edit.
  EXPECT_FALSE(document->IsModified(false));
}

TEST_F(SchemaDiagramWindow, DocumentationCommandOpensTheHTMLPage) {
  LQuorriDocument* document = OpenSchema();
  ASSERT_NE(document, nullptr);
  // Switches the view directly, since the toolbar button is covered by the test above.
  ASSERT_TRUE(app_->EditorWindow()->SwitchActiveDocumentView(kViewJSONSchema, true));
  Pump();
  wxCommandEvent generate(wxEVT_MENU, ToToolkitId(kCmdGenerateSchemaDocumentation));
  app_->MainFrame()->ProcessWindowEvent(generate);
  // The schema is one document and the generated page the second, which is then taken from the end
  // of the list.
  ASSERT_TRUE(PumpUntil([&] { return app_->EditorWindow()->Documents().size() == 2u; }, 10));
  LQuorriDocument* page = app_->EditorWindow()->Documents().back().get();
  EXPECT_EQ(page->DisplayName(), u"order.html");
  EXPECT_EQ(page->ViewKind(), kViewText);
  std::u16string text;
  page->GetText(text);
  // The tag is searched without its closing bracket, so attributes on it do not matter.
  EXPECT_NE(text.find(u"<html"), std::u16string::npos);
  EXPECT_NE(text.find(u"customer"), std::u16string::npos);
}

// The object breaks off after the colon. The command must leave the text view in place and tell
// the user why.
TEST_F(SchemaDiagramWindow, TextThatIsNotJSONStaysInTheTextView) {
  const std::string path = (folder_.path() / "broken.json").string();
  testsupport::WriteWholeFile(path, "{\"a\": ");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  windowtest::ScriptedDialogs& dialogs = windowtest::Dialogs();
  // The recorder is shared, so older messages are dropped; the last entry then belongs to the
  // command sent below.
  dialogs.questions.clear();
  wxCommandEvent event(wxEVT_MENU, ToToolkitId(kCmdSchemaView));
  app_->MainFrame()->ProcessWindowEvent(event);
  Pump();
  EXPECT_EQ(document->ViewKind(), kViewText);
  // Fatal, because back() on an empty list is undefined.
  ASSERT_FALSE(dialogs.questions.empty());
  EXPECT_EQ(dialogs.questions.back(),
            u"Unable to switch to JSON Schema view. Please check for well-formed errors!");
}

// Profiling is switched on in the instance document, but its figures appear in the view of another
// document, the schema. The test follows them there and then checks that later choices made in the
// instance arrive too.
TEST_F(SchemaDiagramWindow, ProfilingThenF11ShowsHitFiguresInTheSchemaView) {
  testsupport::WriteWholeFile((folder_.path() / "order.schema.json").string(), kSchema);
  const std::string instancePath = (folder_.path() / "order.json").string();
  // Has "id" and "customer" but no "lines", which gives one property with hits and one without.
  testsupport::WriteWholeFile(instancePath, "{\"id\": 3, \"customer\": \"x\"}");
  LQuorriDocument* schema =
      app_->OpenDocument(Utf8ToUtf16((folder_.path() / "order.schema.json").string()), nullptr, -1,
                         kFormatUndetermined);
  ASSERT_NE(schema, nullptr);
  LQuorriDocument* instance =
      app_->OpenDocument(Utf8ToUtf16(instancePath), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(instance, nullptr);
  Pump();
  LDocumentAssociations associations;
  // A bare file name, with both files lying in the same folder.
  associations.jsonSchemaPath = u"order.schema.json";
  instance->SetAssociations(associations);
  instance->UpdateSchemaAssociation();
  app_->EditorWindow()->ActivateDocument(instance, true);
  Pump();

  wxCommandEvent profiling(wxEVT_MENU, ToToolkitId(kCmdToggleProfiling));
  app_->MainFrame()->ProcessWindowEvent(profiling);
  ASSERT_TRUE(instance->profiling);
  // F11 goes to the focused window, which has to be the instance's view.
  instance->GetActiveView()->SetFocus();
  Pump(5);
  sim_.Char(WXK_F11);
  auto* view = dynamic_cast<LQuorriJSONSchemaView*>(&schema->View(kViewJSONSchema));
  ASSERT_NE(view, nullptr);
  // Zero stands for a missing box or node as well as for a node never hit, so the lambda can be
  // polled before the box exists.
  auto hitsOf = [&](std::u16string_view pointer) {
    auto* box = static_cast<LJSONSchemaGridBox*>(
        view->Model().FindBoxByPath(pointer, view->Diagram()->GetRoot()));
    return box && box->GetSchemaNode() ? box->GetSchemaNode()->GetHitCount() : 0;
  };
  // The view kind is tested first, so the hit count is looked up only once the schema shows its
  // diagram.
  ASSERT_TRUE(PumpUntil(
      [&] { return schema->ViewKind() == kViewJSONSchema && hitsOf(u"/properties/id") > 0; }, 15));
  EXPECT_EQ(view->Model().profileMode, 1);
  EXPECT_EQ(hitsOf(u"/properties/lines"), 0);  // the instance has no lines
  app_->EditorWindow()->ActivateDocument(schema, false);
  Pump(10);
  // The largest figure is read only after the diagram has been drawn with the schema document
  // active.
  view->Diagram()->Redraw();
  EXPECT_GT(view->Model().largestProfileFigure, 0u);
  Screenshot("schema-profile");

  // The figure choice and the toggle reach the schema's view.
  app_->EditorWindow()->ActivateDocument(instance, true);
  Pump();
  wxCommandEvent time(wxEVT_MENU, ToToolkitId(kCmdProfilerTime));
  app_->MainFrame()->ProcessWindowEvent(time);
  EXPECT_EQ(instance->profilerDisplayMode, 2);
  EXPECT_EQ(view->Model().profileMode, 2);
  // Sending the same toggle event again switches profiling off. The view's mode has gone from 1
  // after the first toggle to 2 for the time figures, and now returns to 0.
  app_->MainFrame()->ProcessWindowEvent(profiling);
  EXPECT_FALSE(instance->profiling);
  EXPECT_EQ(view->Model().profileMode, 0);
}

}  // namespace
