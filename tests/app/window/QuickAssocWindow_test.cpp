// The Quick Associations pane in the real program, used with keys and clicks:
// the pools file's pools fill its list, choosing a pool empties and locks the
// root schema field and gives the document the pool, removing the pool
// unlocks it; F11 on a document without a schema asks, and the chosen schema
// brings the findings; the check box marks the document as a JSON Schema; an
// edited schema that a pool names is taken by the pool's documents.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "app/AppValidationServices.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriQuickAssocPane.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kThreePools[] = R"([
  {"id": "id-orders", "title": "Orders", "entries": ["order.schema.json"]},
  {"id": "id-lists", "title": "Lists", "entries": ["list.schema.json"]},
  {"id": "id-more", "title": "More orders", "entries": ["order.schema.json"]}
])";
const std::vector<std::u16string> kPoolTitles = {u"Orders", u"Lists", u"More orders"};
constexpr char kOrderSchema[] = R"({
  "type": "object",
  "required": ["id"],
  "properties": {"id": {"type": "integer"}}
})";

// Counts the pane's change events and passes them on to the application.
class LCountingEvents : public LQuorriQuickAssocPaneEvents {
public:
  explicit LCountingEvents(LQuorriQuickAssocPaneEvents& next) : next_(next) {}
  void OnQuickAssocChanged() override {
    ++count;
    next_.OnQuickAssocChanged();
  }
  int count = 0;

private:
  LQuorriQuickAssocPaneEvents& next_;
};

class QuickAssocWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    frame_->ShowPane(kPaneQuickAssociations);
    pane_ = frame_->QuickAssocPane();
    ASSERT_NE(pane_, nullptr);
    testsupport::WriteWholeFile(folder_.path() / "order.schema.json", kOrderSchema);
    testsupport::WriteWholeFile(folder_.path() / "list.schema.json", R"({"type": "array"})");
    testsupport::WriteWholeFile(folder_.path() / "pools.json", kThreePools);
    savedPath_ = app_->Options().JSONSchemaPoolsConfigPath;
    app_->Options().JSONSchemaPoolsConfigPath = Utf8ToUtf16(PathOf("pools.json"));
    // Earlier tests may have left other pools: these three must have arrived.
    ASSERT_TRUE(app_->ExecuteCommand(kCmdReloadSchemaPools));
    ASSERT_TRUE(PumpUntil([&] { return pane_->PoolNames() == kPoolTitles; }, 20));
  }
  void TearDown() override {
    if (!app_) return;
    if (pane_) pane_->SetEvents(app_);
    app_->Options().JSONSchemaPoolsConfigPath = savedPath_;
    Dialogs().answers.clear();
    Dialogs().openPaths.clear();
    if (app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  LQuorriDocument* Open(const std::string& name, const std::string& text) {
    testsupport::WriteWholeFile(folder_.path() / name, text);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(PathOf(name)), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  // Clicks the control; focusing it first scrolls it into the pane's view.
  void Click(wxWindow* window) {
    frame_->Raise();
    window->SetFocus();
    Pump();
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(6, window->GetSize().y / 2));
    Pump();
    mouse.MouseClick();
    Pump(10);
  }
  // Picks the next pool row with the keyboard, as a user does in the list.
  void PickNextPool() {
    frame_->Raise();
    pane_->PoolCombo()->SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_DOWN);
    Pump(10);
  }
  void SavePicture(const std::string& name) {
    windowtest::SaveScreenshot(windowtest::DarkRun() ? name + "-dark" : name);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriQuickAssocPane* pane_ = nullptr;
  std::u16string savedPath_;
  testsupport::TempFolder folder_{"quick-assoc-window"};
};

TEST_F(QuickAssocWindow, ThePoolsFileFillsTheListInFileOrder) {
  ASSERT_EQ(pane_->PoolCombo()->GetCount(), 3u);
  EXPECT_EQ(pane_->PoolCombo()->GetString(0).utf8_string(), "Orders");
  EXPECT_EQ(pane_->PoolCombo()->GetString(2).utf8_string(), "More orders");
  EXPECT_EQ(pane_->PoolNames(), kPoolTitles);
  EXPECT_EQ(pane_->PoolCombo()->GetSelection(), wxNOT_FOUND);
}

TEST_F(QuickAssocWindow, ChoosingAPoolLocksTheRootSchemaAndRemovingItFreesIt) {
  LQuorriDocument* document = Open("data.json", "{\"id\": 1}\n");
  ASSERT_NE(document, nullptr);
  // A root schema typed into the field first: the document takes it.
  frame_->Raise();
  pane_->RootSchemaEdit()->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Text("list.schema.json");
  Pump(10);
  EXPECT_TRUE(document->Associations().jsonSchemaPath.empty()) << "taken when committed";
  keys.Char(WXK_RETURN);
  Pump(10);
  EXPECT_EQ(Utf16ToUtf8(document->Associations().jsonSchemaPath), "list.schema.json");
  EXPECT_EQ(document->schemaSource.kind, kSchemaSourcePath);

  PickNextPool();
  ASSERT_EQ(pane_->PoolCombo()->GetSelection(), 0);
  EXPECT_TRUE(pane_->RootSchemaEdit()->GetValue().empty());
  EXPECT_FALSE(pane_->RootSchemaEdit()->IsEnabled());
  EXPECT_TRUE(PumpUntil([&] { return !pane_->CommandButton(kCmdSelectJSONSchema)->IsEnabled(); }));
  EXPECT_EQ(Utf16ToUtf8(document->Associations().schemaPoolName), "Orders");
  EXPECT_TRUE(document->Associations().jsonSchemaPath.empty());
  ASSERT_EQ(document->schemaSource.kind, kSchemaSourcePool);
  EXPECT_EQ(Utf16ToUtf8(document->schemaSource.pool.id), "id-orders");
  SavePicture("quick-associations-pool");

  // Another document and back: the pane shows each one's own record.
  LQuorriDocument* other = Open("other.json", "[]\n");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(pane_->PoolCombo()->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(pane_->RootSchemaEdit()->IsEnabled());
  app_->EditorWindow()->ActivateDocument(document, true);
  Pump();
  EXPECT_EQ(pane_->PoolCombo()->GetSelection(), 0);

  Click(pane_->CommandButton(kCmdRemoveSchemaPool));
  EXPECT_TRUE(document->Associations().schemaPoolName.empty());
  EXPECT_NE(document->schemaSource.kind, kSchemaSourcePool);
  EXPECT_EQ(pane_->PoolCombo()->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(pane_->RootSchemaEdit()->IsEnabled());
  EXPECT_TRUE(PumpUntil([&] { return pane_->CommandButton(kCmdSelectJSONSchema)->IsEnabled(); }));
}

TEST_F(QuickAssocWindow, F11WithoutASchemaAsksAndTheChosenSchemaBringsTheFindings) {
  LQuorriDocument* document = Open("order.json", "{\"id\": \"seven\"}\n");
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->schemaSource.HasSchema());
  Dialogs().answers.push_back(LAnswer::Yes);
  Dialogs().openPaths.push_back(Utf8ToUtf16(PathOf("order.schema.json")));
  const std::size_t asked = Dialogs().questions.size();

  frame_->Raise();
  document->GetActiveView()->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Char(WXK_F11);
  Pump(10);

  ASSERT_EQ(Dialogs().questions.size(), asked + 1);
  EXPECT_EQ(
      Utf16ToUtf8(Dialogs().questions.back()).rfind("Unable to resolve path to JSON schema", 0),
      0u);
  ASSERT_FALSE(Dialogs().openTitles.empty());
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openTitles.back()), "Select JSON schema");
  ASSERT_EQ(Dialogs().openFilters.back().size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openFilters.back()[0].patterns), "*.json");
  EXPECT_EQ(Utf16ToUtf8(document->Associations().jsonSchemaPath), PathOf("order.schema.json"));
  EXPECT_EQ(pane_->RootSchemaEdit()->GetValue().utf8_string(), PathOf("order.schema.json"));

  LQuorriResultsPane* results = frame_->ResultsPane();
  ASSERT_NE(results, nullptr);
  CReportCtrl& grid = *results->ValidatorWnd().GetResultsReportCtrl();
  auto hasError = [&] {
    for (int row = 0; row < grid.GetRowCount(); ++row)
      if (grid.GetItemText(grid.GetItemOfRow(row), 1) == u"Error") return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(hasError, 20));
}

TEST_F(QuickAssocWindow, F11AnsweredNoOrCancelledKeepsTheDocumentWithoutSchema) {
  LQuorriDocument* document = Open("plain.json", "{}\n");
  ASSERT_NE(document, nullptr);
  Dialogs().answers.push_back(LAnswer::No);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  Dialogs().answers.push_back(LAnswer::Yes);  // and then the file dialog is cancelled
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  Pump();
  EXPECT_TRUE(document->Associations().jsonSchemaPath.empty());
  EXPECT_FALSE(document->schemaSource.HasSchema());
}

TEST_F(QuickAssocWindow, TheCheckBoxMarksTheDocumentAndQuietShowsRaiseNoEvent) {
  LQuorriDocument* document = Open("schema.json", "{\"type\": \"string\"}\n");
  ASSERT_NE(document, nullptr);
  LCountingEvents counting(*app_);
  pane_->SetEvents(&counting);

  // Showing a record without notification changes the fields, not the document.
  LDocumentAssociations shown;
  shown.stylesheetPath = u"style.xsl";
  pane_->SetAssociation(shown, false);
  EXPECT_EQ(counting.count, 0);
  EXPECT_EQ(pane_->StylesheetEdit()->GetValue().utf8_string(), "style.xsl");
  EXPECT_TRUE(document->Associations().stylesheetPath.empty());
  // The buttons follow at the next idle time.
  EXPECT_TRUE(PumpUntil([&] { return pane_->CommandButton(kCmdOpenStylesheet)->IsEnabled(); }));
  EXPECT_FALSE(pane_->CommandButton(kCmdOpenRootSchema)->IsEnabled());
  app_->UpdateQuickAssocPane();

  Click(pane_->IsJSONSchemaBox());
  EXPECT_EQ(counting.count, 1);
  EXPECT_TRUE(pane_->IsJSONSchemaBox()->GetValue());
  EXPECT_TRUE(document->IsJSONSchema());
  // A schema document is checked against its meta-schema.
  EXPECT_TRUE(document->schemaSource.HasSchema());
  Click(pane_->IsJSONSchemaBox());
  EXPECT_EQ(counting.count, 2);
  EXPECT_FALSE(document->IsJSONSchema());
}

TEST_F(QuickAssocWindow, OpenRootSchemaOpensTheRelativePathAsASchemaDocument) {
  LQuorriDocument* document = Open("data.json", "{\"id\": 1}\n");
  ASSERT_NE(document, nullptr);
  LDocumentAssociations associations;
  associations.jsonSchemaPath = u"order.schema.json";
  pane_->SetAssociation(associations, true);
  ASSERT_TRUE(PumpUntil([&] { return pane_->CommandButton(kCmdOpenRootSchema)->IsEnabled(); }));
  Click(pane_->CommandButton(kCmdOpenRootSchema));
  LQuorriDocument* schema = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(schema, nullptr);
  ASSERT_NE(schema, document);
  EXPECT_EQ(schema->Path(), Utf8ToUtf16(PathOf("order.schema.json")));
  EXPECT_TRUE(schema->IsJSONSchema());
  EXPECT_TRUE(pane_->IsJSONSchemaBox()->GetValue());
}

TEST_F(QuickAssocWindow, AnEditedPoolSchemaReachesThePoolsDocuments) {
  LQuorriDocument* data = Open("data.json", "{\"id\": 1}\n");
  ASSERT_NE(data, nullptr);
  LDocumentAssociations byPool;
  byPool.schemaPoolName = u"Orders";
  pane_->SetAssociation(byPool, true);
  ASSERT_EQ(data->schemaSource.kind, kSchemaSourcePool);

  LQuorriDocument* schema = app_->OpenAssociatedFile(Utf8ToUtf16(PathOf("order.schema.json")));
  ASSERT_NE(schema, nullptr);
  LDocumentAssociations marked = schema->Associations();
  marked.isJSONSchema = true;
  schema->SetAssociations(marked);
  auto& control = *static_cast<LQuorriTextView&>(schema->TextView()).Control();
  Pump();
  LJSONSchemaPool pool;
  ASSERT_TRUE(app_->Validation().SchemaPools().FindPoolById(u"id-orders", pool));
  const auto before = pool.entries.front().schemaRoot;

  // A text that is not well-formed leaves the pools as they were.
  control.SetText("{\"type\": ");
  Pump();
  ASSERT_TRUE(app_->Validation().SchemaPools().FindPoolById(u"id-orders", pool));
  EXPECT_EQ(pool.entries.front().schemaRoot, before);

  control.SetText(R"({"type": "array"})");
  Pump();
  ASSERT_TRUE(app_->Validation().SchemaPools().FindPoolById(u"id-orders", pool));
  EXPECT_NE(pool.entries.front().schemaRoot, before);
  LJSONSchemaPool more;
  ASSERT_TRUE(app_->Validation().SchemaPools().FindPoolById(u"id-more", more));
  // Every pool that names the file takes the edited schema.
  EXPECT_NE(more.entries.front().schemaRoot, before);
  // The pool's document resolved its schema again and holds the new tree.
  ASSERT_EQ(data->schemaSource.kind, kSchemaSourcePool);
  EXPECT_EQ(data->schemaSource.pool.entries.front().schemaRoot, pool.entries.front().schemaRoot);
}

TEST_F(QuickAssocWindow, ATypedPathIsTakenOnEnterOnLeavingTheFieldAndByAButton) {
  LQuorriDocument* document = Open("data.json", "{\"id\": \"one\"}\n");
  ASSERT_NE(document, nullptr);
  LCountingEvents counting(*app_);
  pane_->SetEvents(&counting);
  wxTextCtrl* field = pane_->RootSchemaEdit();
  wxUIActionSimulator keys;
  // Types into the field, over what it holds when `replace`.
  const auto type = [&](const char* text, bool replace) {
    frame_->Raise();
    field->SetFocus();
    Pump();
    if (replace)
      field->SelectAll();
    else
      field->SetInsertionPointEnd();
    keys.Text(text);
    Pump(10);
  };
  LReportCtrlValidatorWnd& results = frame_->ResultsPane()->ValidatorWnd();
  CReportCtrl& grid = *results.GetResultsReportCtrl();
  const auto listed = [&](const std::u16string& part) {
    for (int row = 0; row < grid.GetRowCount(); ++row)
      if (LValidateResultRef finding = results.FindingOfRow(grid.GetItemOfRow(row));
          finding && finding->description.find(part) != std::u16string::npos)
        return true;
    return false;
  };
  const auto errors = [&] {
    int count = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row)
      count += grid.GetItemText(grid.GetItemOfRow(row), 1) == u"Error";
    return count;
  };

  // Typing alone changes nothing; Enter takes the whole path once.
  type("order.schema.js", false);
  EXPECT_EQ(counting.count, 0);
  keys.Text("on");
  keys.Char(WXK_RETURN);
  Pump(10);
  EXPECT_EQ(counting.count, 1);
  EXPECT_EQ(Utf16ToUtf8(document->Associations().jsonSchemaPath), "order.schema.json");
  keys.Char(WXK_RETURN);  // nothing new to take
  Pump(5);
  EXPECT_EQ(counting.count, 1);
  // No unfinished path was ever loaded, so none is reported as unloadable;
  // F11 then checks against the schema that was typed.
  Pump(20);
  EXPECT_FALSE(listed(u"could not be loaded"));
  keys.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return errors() == 1; }, 20));
  EXPECT_FALSE(listed(u"could not be loaded"));

  // The focus leaving the field takes what it holds.
  type("list.schema.json", true);
  EXPECT_EQ(counting.count, 1);
  frame_->Raise();
  static_cast<LQuorriTextView&>(document->TextView()).Control()->SetFocus();
  Pump(10);
  EXPECT_EQ(counting.count, 2);
  EXPECT_EQ(Utf16ToUtf8(document->Associations().jsonSchemaPath), "list.schema.json");

  // A button works on the typed path: "Open" opens it, now the document's.
  type("order.schema.json", true);
  Click(pane_->CommandButton(kCmdOpenRootSchema));
  EXPECT_EQ(counting.count, 3);
  EXPECT_EQ(Utf16ToUtf8(document->Associations().jsonSchemaPath), "order.schema.json");
  LQuorriDocument* schema = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->Path(), Utf8ToUtf16(PathOf("order.schema.json")));
}

}  // namespace
