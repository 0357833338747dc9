// The JSON Schema debugger in the real program: F7 starts a session on a
// document with a three-step schema, each F8 shows the next step in the
// Schema Debugger pane, Shift+F7 ends it and empties the lists, and closing
// the program in the middle of a session ends it before the windows go.

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "AppWindowTests.h"
#include "app/schematools/AppSchemaDebugger.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LQuorriSchemaDebuggerPane.h"
#include "grid/schema/LJSONSchemaGridBox.h"
#include "grid/schema/window/LJSONSchemaGridView.h"
#include "grid/schema/window/LQuorriJSONSchemaView.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kNestedSchema[] = R"({
  "type": "object",
  "properties": {"a": {"type": "object", "properties": {"b": {"type": "integer"}}}}
})";

class DebuggerWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    pane_ = frame_->SchemaDebuggerPane();
    ASSERT_NE(pane_, nullptr);
    folder_.Write("nested.schema.json", kNestedSchema);
  }
  void TearDown() override {
    if (app_ && app_->MainFrame()) {
      app_->Debugger().EndSession();
      app_->CloseAllDocuments();
    }
    Pump();
  }

  LQuorriDocument* OpenWithSchema(const std::string& text) {
    const std::string path = folder_.Write("doc.json", text);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
    if (document == nullptr) return nullptr;
    LDocumentAssociations associations;
    associations.jsonSchemaPath = u"nested.schema.json";
    document->SetAssociations(associations);
    document->UpdateSchemaAssociation();
    Pump();
    return document;
  }
  // A key as the user presses it, into the document's text.
  void Press(LQuorriDocument& document, int key, int modifiers = wxMOD_NONE) {
    frame_->Raise();
    if (LQuorriDocument* instance = app_->Debugger().InstanceDocument())
      instance->GetActiveView()->SetFocus();
    else
      document.GetActiveView()->SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    Pump(5);
  }
  std::size_t PathRows() const { return pane_->PathGrid().Rows().size(); }
  std::string LastPathRow() const {
    const auto rows = pane_->PathGrid().Rows();
    return rows.empty() ? std::string() : Utf16ToUtf8(DebugPathRowText(*rows.back()));
  }
  // The pane painted by its own painting, and the frame as the screen shows it.
  void SavePictures(const std::string& name) {
    Pump(20);
    windowtest::SaveScreenshot(name);
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    const wxSize size = pane_->PathGrid().wxWindow::GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC memory(bitmap);
      pane_->PathGrid().PaintRows(memory, size);
    }
    bitmap.SaveFile(std::string(folder) + "/" + name + "-path.png", wxBITMAP_TYPE_PNG);
  }

  // A real click on the tool `command` of `bar`, `atX` pixels from the
  // tool's left edge (its middle when negative).
  void ClickTool(wxAuiToolBar* bar, int command, int atX = -1) {
    frame_->Raise();
    Pump();
    const wxRect rect = bar->GetToolRect(ToToolkitId(command));
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar->ClientToScreen(
        wxPoint(rect.x + (atX < 0 ? rect.width / 2 : atX), rect.y + rect.height / 2)));
    Pump();
    mouse.MouseClick();
    Pump(5);
  }
  // What the menu of the "Profiling data" button showed of each item.
  struct ProfilerMenu {
    bool opened = false;
    std::map<int, bool> enabled;
    int checked = 0;
  };
  // Opens the menu with a real click on the button's arrow, then Down until
  // `command` is highlighted, and Return.
  ProfilerMenu ChooseFromProfilerMenu(int command) {
    ProfilerMenu shown;
    bool done = false;
    int highlighted = 0, downs = 0, ticks = 0;
    std::function<void(wxMenuEvent&)> onOpen = [&](wxMenuEvent& event) {
      event.Skip();
      if (!event.GetMenu() || shown.opened) return;
      shown.opened = true;
      for (int id : {kCmdProfilerHits, kCmdProfilerTime, kCmdProfilerTimePerHit}) {
        shown.enabled[id] = event.GetMenu()->IsEnabled(ToToolkitId(id));
        if (event.GetMenu()->IsChecked(ToToolkitId(id))) shown.checked = id;
      }
    };
    std::function<void(wxMenuEvent&)> onHighlight = [&](wxMenuEvent& event) {
      event.Skip();
      highlighted = event.GetMenuId();
    };
    frame_->Bind(wxEVT_MENU_OPEN, onOpen);
    frame_->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    // The menu's own loop keeps the timer going; each key gets time.
    struct KeyTimer : wxTimer {
      std::function<void()> act;
      void Notify() override { act(); }
    } keys;
    keys.act = [&] {
      if (done || !shown.opened || ++ticks % 20 != 0) return;
      wxUIActionSimulator sim;
      if (highlighted == ToToolkitId(command)) {
        sim.Char(WXK_RETURN);
        done = true;
      } else if (++downs > 6) {
        sim.Char(WXK_ESCAPE);
        done = true;
      } else {
        sim.Char(WXK_DOWN);
      }
    };
    keys.Start(10);
    wxAuiToolBar* bar = frame_->MainToolbar();
    ClickTool(bar, kCmdProfilerData, bar->GetToolRect(ToToolkitId(kCmdProfilerData)).width - 5);
    PumpUntil([&] { return done; }, 30);
    keys.Stop();
    Pump(10);
    frame_->Unbind(wxEVT_MENU_OPEN, onOpen);
    frame_->Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    return shown;
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriSchemaDebuggerPane* pane_ = nullptr;
  testsupport::TempFolder folder_{"debugger-window"};
};

TEST_F(DebuggerWindow, F7StartsEachF8StepsAndShiftF7EmptiesTheLists) {
  LQuorriDocument* document = OpenWithSchema("{\n  \"a\": {\n    \"b\": 1\n  }\n}\n");
  ASSERT_NE(document, nullptr);
  Press(*document, WXK_F7);
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 1; }));
  LSchemaDebugger& debugger = app_->Debugger().Debugger();
  ASSERT_TRUE(debugger.HasSession());
  LQuorriEditorParentWnd* editor = app_->EditorWindow();
  EXPECT_TRUE(editor->IsDocumentInLeftPane(document));
  LQuorriDocument* schema =
      editor->FindDocumentByPath(Utf8ToUtf16((folder_.path() / "nested.schema.json").string()));
  ASSERT_NE(schema, nullptr) << "the schema opens beside the document";
  EXPECT_TRUE(editor->IsDocumentInRightPane(schema));

  const char* expected[] = {"/properties/a", "/properties/a/properties/b"};
  for (std::size_t step = 0; step < 2; ++step) {
    Press(*document, WXK_F8);
    ASSERT_TRUE(PumpUntil([&] { return PathRows() == step + 2; })) << step;
    EXPECT_EQ(LastPathRow(), expected[step]);
  }
  // The innermost entry is selected and the instance caret is at /a/b (line 3).
  ASSERT_NE(pane_->GetSelectedPathEntry(), nullptr);
  EXPECT_EQ(Utf16ToUtf8(pane_->GetSelectedPathEntry()->context.schemaPointer),
            "/properties/a/properties/b");
  int line = 0, column = 0, length = 0;
  document->GetActiveView()->GetCaret(line, column, length);
  EXPECT_EQ(line, 3);
  SavePictures(windowtest::DarkRun() ? "debugger-stopped-dark" : "debugger-stopped");

  Press(*document, WXK_F7, wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return !debugger.HasSession(); }));
  EXPECT_EQ(PathRows(), 0u);
  EXPECT_TRUE(pane_->ScopeGrid().Rows().empty());
}

TEST_F(DebuggerWindow, F7MovesAnAlreadyOpenSchemaBesideTheDocument) {
  LQuorriDocument* schema =
      app_->OpenDocument(Utf8ToUtf16((folder_.path() / "nested.schema.json").string()), nullptr, -1,
                         kFormatUndetermined);
  ASSERT_NE(schema, nullptr);
  LQuorriDocument* document = OpenWithSchema("{\"a\": {\"b\": 1}}\n");
  ASSERT_NE(document, nullptr);
  LQuorriEditorParentWnd* editor = app_->EditorWindow();
  ASSERT_TRUE(editor->IsDocumentInLeftPane(schema));
  Press(*document, WXK_F7);
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 1; }));
  EXPECT_TRUE(editor->IsDocumentInLeftPane(document));
  EXPECT_TRUE(editor->IsDocumentInRightPane(schema)) << "the step shows in the schema beside";
  Press(*document, WXK_F8);
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 2; }));
  EXPECT_TRUE(editor->IsDocumentInRightPane(schema));
  EXPECT_EQ(editor->GetActiveDocument(), document);
  // The step's place in the schema: "/properties/a" is on its third line.
  int line = 0, column = 0, length = 0;
  schema->GetActiveView()->GetCaret(line, column, length);
  EXPECT_EQ(line, 3) << "the open schema shows the current step";
  // The profiling figures' menu button serves the JSON document.
  wxAuiToolBar* bar = app_->MainFrame()->MainToolbar();
  ASSERT_TRUE(PumpUntil([&] { return bar->GetToolEnabled(ToToolkitId(kCmdProfilerData)); }));
  SavePictures("debugger-open-schema");
}

// A JSON document without an association gets a schema generated from its
// text a moment after it opens; neither the missing schema nor the generated
// one can be debugged, and each refusal says which it is.
TEST_F(DebuggerWindow, StartWithoutAnExplicitSchemaSaysWhyAndStartsNothing) {
  const std::string path = folder_.Write("plain.json", "{\"a\": 1}\n");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  auto startRefusal = [&]() -> std::string {
    const std::size_t asked = Dialogs().questions.size();
    if (!app_->ExecuteCommand(kCmdDebuggerStart)) return "command refused";
    if (Dialogs().questions.size() != asked + 1) return "no question";
    return Utf16ToUtf8(Dialogs().questions.back());
  };

  // Before the generated schema arrives (the worker's answer is taken on this
  // thread, so it cannot come between these lines).
  document->schemaSource.Reset();
  EXPECT_EQ(startRefusal().rfind("There is no JSON schema assigned", 0), 0u);
  EXPECT_FALSE(app_->Debugger().Debugger().HasSession());

  document->RequestJob(kJobSchemaGeneration);
  ASSERT_TRUE(PumpUntil([&] { return document->schemaSource.kind == kSchemaSourceTree; }));
  EXPECT_EQ(startRefusal().rfind("An auto-generated JSON schema can't be used", 0), 0u);
  EXPECT_FALSE(app_->Debugger().Debugger().HasSession());
}

// While a session stops at a failing keyword, the Results pane shows only the
// findings made up to the step selected in the path list.
TEST_F(DebuggerWindow, TheResultsPaneShowsTheFindingsUpToTheSelectedStep) {
  LQuorriDocument* document = OpenWithSchema("{\"a\": {\"b\": \"x\"}}\n");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdDebuggerStart));
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 1; }));
  auto shownFindings = [&] {
    const LValidateResults* shown = frame_->ResultsPane()->Presenter().sourceResults.get();
    return shown ? shown->GetCount() : 0;
  };
  // Break on error stops the run at the type check of /a/b.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdDebuggerRun));
  ASSERT_TRUE(PumpUntil([&] { return shownFindings() > 0; })) << "the finding of /a/b";
  ASSERT_TRUE(app_->Debugger().Debugger().HasSession());
  const std::size_t atBreak = shownFindings();
  const std::size_t last = PathRows() - 1;
  ASSERT_GE(last, 2u);

  ASSERT_TRUE(pane_->PathGrid().SelectRow(0));
  Pump();
  EXPECT_EQ(shownFindings(), 0u) << "nothing was found by the first step";
  ASSERT_TRUE(pane_->PathGrid().SelectRow(last));
  Pump();
  EXPECT_EQ(shownFindings(), atBreak);

  ASSERT_TRUE(app_->ExecuteCommand(kCmdDebuggerStop));
  ASSERT_TRUE(PumpUntil([&] { return !app_->Debugger().Debugger().HasSession(); }));
}

TEST_F(DebuggerWindow, ClosingTheProgramMidSessionEndsTheSessionFirst) {
  LQuorriDocument* document = OpenWithSchema("{\"a\": {\"b\": 1}}\n");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdDebuggerStart));
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 1; }));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdDebuggerStepIn));
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 2; }));
  // The worker waits on its step event; the program is closed.
  frame_->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return app_->MainFrame() == nullptr; }));
  EXPECT_FALSE(app_->Debugger().Debugger().HasSession());
  app_ = nullptr;
}

// At the frame's first-start width the debugger's toolbar is in view, and its
// buttons, clicked, start a session, step and stop it.
TEST_F(DebuggerWindow, TheDebuggerToolbarIsInViewAndItsButtonsRunASession) {
  LQuorriDocument* document = OpenWithSchema("{\"a\": {\"b\": 1}}\n");
  ASSERT_NE(document, nullptr);
  wxAuiToolBar* bar = frame_->DebuggerToolbar();
  EXPECT_TRUE(frame_->GetClientRect().Contains(bar->GetRect()));
  for (int command : {kCmdDebuggerStart, kCmdDebuggerStepIn, kCmdDebuggerStop})
    EXPECT_TRUE(bar->GetToolFits(ToToolkitId(command))) << command;
  document->GetActiveView()->SetFocus();
  ClickTool(bar, kCmdDebuggerStart);
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return bar->GetToolEnabled(ToToolkitId(kCmdDebuggerStepIn)); }));
  ClickTool(bar, kCmdDebuggerStepIn);
  ASSERT_TRUE(PumpUntil([&] { return PathRows() == 2; }));
  SavePictures("debugger-toolbar");
  ClickTool(bar, kCmdDebuggerStop);
  ASSERT_TRUE(PumpUntil([&] { return !app_->Debugger().Debugger().HasSession(); }));
  EXPECT_EQ(PathRows(), 0u);
}

// "Profiling" clicked, then F11: the open schema document shows the figures of
// the run in its JSON Schema view; the "Profiling data" button's menu switches
// them between hits, time and time per hit, and the toggle again hides them.
TEST_F(DebuggerWindow, ProfilingFiguresShowInTheSchemaAndTheirMenuChoosesThem) {
  LQuorriDocument* schema =
      app_->OpenDocument(Utf8ToUtf16((folder_.path() / "nested.schema.json").string()), nullptr, -1,
                         kFormatUndetermined);
  ASSERT_NE(schema, nullptr);
  // The schema beside the document, where its figures can be seen, with
  // the side panes closed from View > Toolbars to give the editor the width.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdMoveToRightPane));
  const int sidePanes[] = {kPaneFileExplorer, kPaneElements, kPaneSchemaInfo};
  auto toggle = [this](int pane) {
    wxCommandEvent choose(wxEVT_MENU, ToToolkitId(pane));
    choose.SetEventObject(frame_);
    frame_->ProcessWindowEvent(choose);
  };
  struct Reopen {
    std::function<void()> act;
    ~Reopen() { act(); }
  } reopen{[&] {
    for (int pane : sidePanes)
      if (frame_ && !frame_->IsPaneShown(pane)) toggle(pane);
  }};
  for (int pane : sidePanes) toggle(pane);
  LQuorriDocument* document = OpenWithSchema("{\"a\": {\"b\": 1}}\n");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(app_->EditorWindow()->IsDocumentInRightPane(schema));
  wxAuiToolBar* bar = frame_->MainToolbar();
  ASSERT_TRUE(bar->GetToolFits(ToToolkitId(kCmdProfilerData)));
  document->GetActiveView()->SetFocus();
  ClickTool(bar, kCmdToggleProfiling);
  ASSERT_TRUE(PumpUntil([&] { return document->profiling; }));
  Press(*document, WXK_F11);
  auto* view = dynamic_cast<LQuorriJSONSchemaView*>(&schema->View(kViewJSONSchema));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return schema->ViewKind() == kViewJSONSchema; }));
  EXPECT_EQ(view->Model().profileMode, 1);
  // Each schema the run went through counts its visit, the root as well.
  auto* root = dynamic_cast<LJSONSchemaGridBox*>(view->Diagram()->GetRoot());
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetSchemaNode(), nullptr);
  EXPECT_EQ(root->GetSchemaNode()->GetHitCount(), 1);
  view->Model().SetAllExpanded(true);
  SavePictures("profiling-hits");
  windowtest::SaveWindowPicture(view->Diagram(), "profiling-diagram");

  struct Step {
    int command;
    int mode;
    int checkedBefore;
  };
  const Step steps[] = {{kCmdProfilerTime, 2, kCmdProfilerHits},
                        {kCmdProfilerTimePerHit, 3, kCmdProfilerTime},
                        {kCmdProfilerHits, 1, kCmdProfilerTimePerHit}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    const ProfilerMenu shown = ChooseFromProfilerMenu(step.command);
    ASSERT_TRUE(shown.opened);
    for (const auto& [id, enabled] : shown.enabled) EXPECT_TRUE(enabled) << id;
    EXPECT_EQ(shown.checked, step.checkedBefore);
    EXPECT_EQ(document->profilerDisplayMode, step.mode);
    EXPECT_EQ(view->Model().profileMode, step.mode);
    if (step.mode == 2) windowtest::SaveWindowPicture(view->Diagram(), "profiling-time");
  }

  ClickTool(bar, kCmdToggleProfiling);
  ASSERT_TRUE(PumpUntil([&] { return !document->profiling; }));
  EXPECT_EQ(view->Model().profileMode, 0);
}

}  // namespace
