// The Testing pane in the real program: a collection over a temporary folder
// is typed into the create tab and added with a click, then selected and run
// from the collections tab; its run appears below it and, opened, lists the
// files it tested.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "app/schematools/AppSchemaTesting.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriSchemaTestingPane.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

void Click(wxWindow& window, const wxPoint& at) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(window.ClientToScreen(at));
  Pump();
  mouse.MouseClick();
  Pump(5);
}

void TypeInto(wxTextCtrl& edit, const std::string& text) {
  edit.SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Text(text.c_str());
  Pump(5);
}

TEST(TestingPaneWindow, ACollectionOnATemporaryFolderIsAddedAndRun) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  LQuorriSchemaTestingPane* pane = frame->SchemaTestingPane();
  ASSERT_NE(pane, nullptr);
  testsupport::TempFolder folder{"testing-pane"};
  const std::string schema = folder.Write(
      "schema.json", R"({"type": "object", "properties": {"n": {"type": "integer"}}})");
  folder.Write("data/good.json", R"({"n": 1})");
  folder.Write("data/bad.json", R"({"n": "x"})");
  const std::string name = "orders-" + folder.path().filename().string();

  frame->ShowPane(kPaneTesting);
  frame->Raise();
  pane->Tabs().SetSelection(0);
  Pump(10);
  EXPECT_TRUE(pane->AddButton().IsEnabled());
  TypeInto(pane->NameEdit(), name);
  EXPECT_FALSE(pane->AddButton().IsEnabled()) << "a name without a folder";
  TypeInto(pane->SchemaEdit(), schema);
  TypeInto(pane->FolderEdit(), (folder.path() / "data").string());
  ASSERT_TRUE(pane->AddButton().IsEnabled());
  EXPECT_EQ(Utf16ToUtf8(pane->CreateTabSettings().name), name);
  Click(pane->AddButton(), wxPoint(10, 8));

  ASSERT_TRUE(PumpUntil([&] { return pane->Tabs().GetSelection() == 1; }))
      << "the added collection shows in the collections tab";
  LSchemaTestingList& list = pane->List();
  const auto& collections = list.Model().Collections();
  ASSERT_FALSE(collections.empty());
  EXPECT_EQ(Utf16ToUtf8(collections.front().name), name) << "the newest comes first";
  Pump(10);
  Click(list, wxPoint(list.GetClientSize().x / 2, list.RowTop(0) + list.LineHeight() / 2));
  LSchemaTestingRow selected;
  ASSERT_TRUE(list.SelectedRow(selected));
  Pump(5);
  ASSERT_TRUE(pane->RunButton().IsEnabled());
  Click(pane->RunButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return !list.Model().Collections().front().runs.empty(); }));
  EXPECT_TRUE(frame->IsEnabled()) << "the frame takes input again after the run";
  const LQuorriSchemaTestRun run = list.Model().Collections().front().runs.front();
  const std::u16string results = app.Testing().Environment().GetSchemaTestRunResultsPath(run);
  EXPECT_TRUE(std::filesystem::exists(Utf16ToUtf8(results)));

  // The run row is the second row; its toggle sits on its third line.
  Pump(10);
  Click(list, wxPoint(list.LineHeight() + 8, list.RowTop(1) + 2 * list.LineHeight() + 8));
  const auto& items = list.Model().Collections().front().runs.front().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(list.Model().VisibleRows().size(), 4u);
  // The coverage run of the collection: its summary opens as a new,
  // modified document in the grid view, and the frame takes input again.
  Click(list, wxPoint(list.GetClientSize().x / 2, list.RowTop(0) + list.LineHeight() / 2));
  ASSERT_TRUE(list.SelectedRow(selected));
  ASSERT_EQ(selected.kind, kTestingCollectionRow);
  Pump(5);
  Click(pane->CoverageButton(), wxPoint(10, 8));
  LQuorriDocument* summary = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& document : app.EditorWindow()->Documents())
      if (Utf16ToUtf8(document->DisplayName()) == name + "-coverage-results.json")
        summary = document.get();
    return summary != nullptr;
  }));
  EXPECT_TRUE(summary->IsModified(false));
  EXPECT_EQ(summary->ViewKind(), kViewGrid);
  EXPECT_TRUE(frame->IsEnabled());
  std::u16string text;
  summary->GetText(text);
  EXPECT_NE(Utf16ToUtf8(text).find("\"/properties/n\""), std::string::npos)
      << "the full set lists the schema's locations";
  // The schema's diagram carries the reached locations.
  EXPECT_NE(app.EditorWindow()->FindDocumentByPath(Utf8ToUtf16(schema)), nullptr);
  frame->ShowPane(kPaneTesting);
  Pump(10);

  const std::string picture = windowtest::DarkRun() ? "testing-pane-dark" : "testing-pane";
  windowtest::SaveScreenshot(picture);
  // The list by its own painting: the virtual screen can show an older picture.
  if (const char* shots = std::getenv("TESLOOM_SCREENSHOT_DIR"); shots && *shots) {
    const wxSize size = list.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC memory(bitmap);
      list.PaintRows(memory, size);
    }
    bitmap.SaveFile(std::string(shots) + "/" + picture + "-list.png", wxBITMAP_TYPE_PNG);
  }
  // The unsaved summary goes without a question.
  while (!app.EditorWindow()->Documents().empty())
    app.CloseDocument(app.EditorWindow()->Documents().front().get(), true);
  Pump();
}

// A run made the reference: No to the question changes nothing, Yes makes
// it the reference, and the next run of the unchanged data passes against
// it. "Remove" then deletes the collection with its runs.
TEST(TestingPaneWindow, AReferenceRunMakesTheNextRunPassAndRemoveDeletesTheCollection) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  LQuorriSchemaTestingPane* pane = frame->SchemaTestingPane();
  ASSERT_NE(pane, nullptr);
  testsupport::TempFolder folder{"testing-reference"};
  const std::string schema = folder.Write(
      "schema.json", R"({"type": "object", "properties": {"n": {"type": "integer"}}})");
  folder.Write("data/good.json", R"({"n": 1})");
  folder.Write("data/bad.json", R"({"n": "x"})");
  const std::string name = "reference-" + folder.path().filename().string();
  windowtest::ScriptedDialogs& dialogs = windowtest::Dialogs();
  dialogs.answers.clear();
  dialogs.questions.clear();

  frame->ShowPane(kPaneTesting);
  frame->Raise();
  pane->Tabs().SetSelection(0);
  Pump(10);
  TypeInto(pane->NameEdit(), name);
  TypeInto(pane->SchemaEdit(), schema);
  TypeInto(pane->FolderEdit(), (folder.path() / "data").string());
  Click(pane->AddButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return pane->Tabs().GetSelection() == 1; }));
  LSchemaTestingList& list = pane->List();
  auto collection = [&]() -> const LQuorriSchemaTestingEntry* {
    for (const auto& entry : list.Model().Collections())
      if (Utf16ToUtf8(entry.name) == name) return &entry;
    return nullptr;
  };
  ASSERT_NE(collection(), nullptr);
  const std::int64_t id = collection()->id;
  ASSERT_EQ(Utf16ToUtf8(list.Model().Collections().front().name), name);

  // The same name again is refused.
  pane->Tabs().SetSelection(0);
  Pump(5);
  Click(pane->AddButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return !dialogs.questions.empty(); }));
  EXPECT_EQ(Utf16ToUtf8(dialogs.questions.back()),
            "Unable to add JSON Schema test configuration. The selected name is already present.");
  pane->Tabs().SetSelection(1);
  Pump(10);

  auto selectCollection = [&] {
    Click(list, wxPoint(list.GetClientSize().x / 2, list.RowTop(0) + list.LineHeight() / 2));
    LSchemaTestingRow selected;
    return list.SelectedRow(selected) && selected.kind == kTestingCollectionRow;
  };
  ASSERT_TRUE(selectCollection());
  Pump(5);
  Click(pane->RunButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return collection() && !collection()->runs.empty(); }));
  EXPECT_EQ(collection()->runs.front().passedState, kTestNotCompared) << "no reference yet";
  Pump(10);

  // The "Set as reference" button at the right of the run's third line.
  const wxPoint reference(list.GetClientSize().x - 20,
                          list.RowTop(1) + 2 * list.LineHeight() + list.LineHeight() / 2);
  dialogs.questions.clear();
  dialogs.answers.push_back(LAnswer::No);
  Click(list, reference);
  ASSERT_TRUE(PumpUntil([&] { return !dialogs.questions.empty(); }));
  EXPECT_EQ(Utf16ToUtf8(dialogs.questions.front())
                .rfind("Set the results of this test run as validation reference?", 0),
            0u);
  EXPECT_FALSE(collection()->runs.front().isReference);
  dialogs.answers.push_back(LAnswer::Yes);
  Click(list, reference);
  ASSERT_TRUE(PumpUntil([&] { return collection()->runs.front().isReference; }));

  ASSERT_TRUE(selectCollection());
  Pump(5);
  Click(pane->RunButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return collection()->runs.size() == 2; }));
  EXPECT_EQ(collection()->runs.front().passedState, kTestPassed)
      << "the same files give the reference's results";
  EXPECT_TRUE(collection()->runs.back().isReference);

  ASSERT_TRUE(selectCollection());
  Pump(5);
  dialogs.questions.clear();
  dialogs.answers.push_back(LAnswer::Yes);
  Click(pane->RemoveButton(), wxPoint(10, 8));
  ASSERT_TRUE(PumpUntil([&] { return collection() == nullptr; }));
  EXPECT_EQ(Utf16ToUtf8(dialogs.questions.front()), "Remove entry from schema testing collection?");
  EXPECT_EQ(app.Testing().Environment().FindCollection(id), nullptr);
  dialogs.answers.clear();
}

}  // namespace
