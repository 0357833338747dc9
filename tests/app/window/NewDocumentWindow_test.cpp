// Documents without a file in the real program: "New" typed as Ctrl+N, the
// "New..." templates, the sample generated from a schema, the schema
// generated from data and the assigned root schema.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

// The application outlives each test, so whatever a test changes there must be put back: SetUp
// saves the two indentation options and TearDown restores them. Documents are closed at both ends,
// which lets a test rely on an empty editor window and on its own document counts.
class NewDocumentWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    Dialogs().questions.clear();
    Dialogs().answers.clear();
    savedTabs_ = app_->Options().TextViewUseTabForIndent;
    savedWidth_ = app_->Options().TextViewTabWidth;
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so neither the application nor its
    // frame is taken for granted here.
    if (!app_) return;
    app_->Options().TextViewUseTabForIndent = savedTabs_;
    app_->Options().TextViewTabWidth = savedWidth_;
    if (app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    // Takes the front document afresh each round, because closing one changes the list. The loop
    // ends only when each call has really removed its document.
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  LQuorriDocument* Active() { return app_->EditorWindow()->GetActiveDocument(); }
  static LQuorriStyledTextCtrl& Control(LQuorriDocument& document) {
    // The cast is unchecked: it holds only while the document's text view is an LQuorriTextView.
    return *static_cast<LQuorriTextView&>(document.TextView()).Control();
  }
  static std::u16string Text(LQuorriDocument& document) {
    std::u16string text;
    document.GetText(text);
    return text;
  }
  // The caret's line and character column, both counted from 1.
  static std::pair<int, int> Caret(LQuorriDocument& document) {
    LQuorriStyledTextCtrl& control = Control(document);
    // Scintilla positions count bytes, so the column is a character column while the line is ASCII
    // before the caret. In "{\n\t\n}" position 3 is in line index 1, which starts at 2, giving {2,
    // 2}.
    const int pos = control.GetCurrentPos();
    const int line = control.LineFromPosition(pos);
    return {line + 1, pos - control.PositionFromLine(line) + 1};
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  bool savedTabs_ = false;
  std::uint32_t savedWidth_ = 4;
  // gtest builds a new fixture object for each test, so each test has its own folder object.
  testsupport::TempFolder folder_{"new-document-window"};
};

TEST_F(NewDocumentWindow, CtrlNMakesAnUntitledJSONDocumentWithTheCaretInsideTheBraces) {
  for (const bool tabs : {true, false}) {
    SCOPED_TRACE(tabs ? "tabs" : "blanks");
    app_->Options().TextViewUseTabForIndent = tabs;
    app_->Options().TextViewTabWidth = 4;
    // Simulated keys go to whatever window has the focus, so the frame must have it before Ctrl+N
    // is sent.
    frame_->Raise();
    frame_->SetFocus();
    Pump();
    const std::size_t before = app_->EditorWindow()->Documents().size();
    wxUIActionSimulator keys;
    keys.Char('N', wxMOD_CONTROL);
    // The simulated key arrives through the event loop, so the new document has to be waited for.
    // Without one there would be nothing valid to examine below.
    ASSERT_TRUE(
        PumpUntil([&] { return app_->EditorWindow()->Documents().size() == before + 1; }, 5));
    LQuorriDocument* document = Active();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->DisplayName(), u"untitled.json");
    EXPECT_TRUE(document->Path().empty());
    EXPECT_EQ(document->Format(), kFormatJSON);
    // One indentation level: a single tab, or as many blanks as the tab width, here 4.
    EXPECT_EQ(Text(*document), tabs ? u"{\n\t\n}" : u"{\n    \n}");
    // Column 2 in both rounds: with blanks the caret stands after the first of the four, not after
    // the last.
    EXPECT_EQ(Caret(*document), std::make_pair(2, 2));
    // The template text counts as the document's starting state, not as an edit.
    EXPECT_FALSE(document->IsModified(false));
    CloseEveryDocument();
  }
}

TEST_F(NewDocumentWindow, TheNewMenuMakesSchemaAndJSONLDDocuments) {
  // The submenu and its items can be reached.
  wxMenuBar* bar = frame_->GetMenuBar();
  const int submenu = bar->FindMenuItem("File", "New...");
  ASSERT_NE(submenu, wxNOT_FOUND);
  // UpdateUI runs the update handlers that enable or disable items. Without it IsEnabled would
  // report the state left by some earlier update.
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame_);
  EXPECT_TRUE(bar->IsEnabled(submenu));
  wxMenu* items = bar->FindItem(submenu)->GetSubMenu();
  ASSERT_NE(items, nullptr);
  items->UpdateUI(frame_);
  for (int id : {kCmdNewJSONDocument, kCmdNewJSONSchemaDocument, kCmdNewJSONLDDocument})
    EXPECT_TRUE(bar->IsEnabled(ToToolkitId(id))) << id;

  app_->Options().TextViewUseTabForIndent = false;
  app_->Options().TextViewTabWidth = 2;
  ASSERT_TRUE(app_->ExecuteCommand(kCmdNewJSONSchemaDocument));
  Pump();
  LQuorriDocument* schema = Active();
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->DisplayName(), u"untitled-schema.json");
  EXPECT_TRUE(schema->IsJSONSchema());
  // The searched text starts with a line break and two blanks, so it checks the indentation width
  // of 2 together with the key.
  EXPECT_NE(Text(*schema).find(u"\n  \"$schema\": \"http://json-schema.org/draft-07/schema#\","),
            std::u16string::npos);
  EXPECT_EQ(Caret(*schema), std::make_pair(2, 2));

  // JSON-LD keeps its tab whatever the setting says.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdNewJSONLDDocument));
  Pump();
  LQuorriDocument* linked = Active();
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->DisplayName(), u"untitled.jsonld");
  // The options still ask for two blanks at this point, which is what makes the tab here
  // significant.
  EXPECT_EQ(Text(*linked), u"{\n\t\n}");
  EXPECT_FALSE(linked->IsJSONSchema());
}

// The steps build on each other: the documents stay open, each command works on the active one,
// and the person.json document is used again for the malformed case.
TEST_F(NewDocumentWindow, GeneratorsOpenTheirDocuments) {
  testsupport::WriteWholeFile(
      PathOf("order.json"),
      R"({"$schema": "http://json-schema.org/draft-07/schema#", "type": "object",)"
      R"( "properties": {"id": {"type": "integer"}}, "required": ["id"]})");
  LQuorriDocument* schema =
      app_->OpenDocument(Utf8ToUtf16(PathOf("order.json")), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(schema, nullptr);
  Pump();
  // The sample generator needs a schema as its active document, so detection is checked before the
  // command runs.
  ASSERT_TRUE(schema->IsJSONSchema());

  // The sample is named after the schema and takes it as its root schema.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdGenerateSampleFromSchema));
  Pump();
  LQuorriDocument* sample = Active();
  ASSERT_NE(sample, nullptr);
  // A different pointer shows that the command opened a new document and did not rewrite the
  // schema.
  ASSERT_NE(sample, schema);
  EXPECT_EQ(sample->DisplayName(), u"order-generated.json");
  EXPECT_NE(Text(*sample).find(u"\"id\""), std::u16string::npos) << Utf16ToUtf8(Text(*sample));
  EXPECT_EQ(sample->Associations().jsonSchemaPath, Utf8ToUtf16(PathOf("order.json")));

  // "Open assigned root schema" on the sample goes back to the schema.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdOpenAssignedRootSchema));
  Pump();
  EXPECT_EQ(Active(), schema);

  // A schema generated from data opens modified and marked as a schema.
  testsupport::WriteWholeFile(PathOf("person.json"), "{\"name\": \"Ada\", \"age\": 36}\n");
  LQuorriDocument* data =
      app_->OpenDocument(Utf8ToUtf16(PathOf("person.json")), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(data, nullptr);
  Pump();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdGenerateSchemaFromDocument));
  Pump();
  LQuorriDocument* generated = Active();
  ASSERT_NE(generated, nullptr);
  ASSERT_NE(generated, data);
  // Unlike the sample's name, this one takes nothing from the source file person.json.
  EXPECT_EQ(generated->DisplayName(), u"json-schema-generated.json");
  EXPECT_TRUE(generated->IsJSONSchema());
  EXPECT_TRUE(generated->IsModified(false));
  EXPECT_NE(Text(*generated).find(u"\"age\""), std::u16string::npos);

  // Data that is not well-formed gives nothing and says nothing.
  const std::size_t count = app_->EditorWindow()->Documents().size();
  // The generated schema is active by now, so the data must be brought back to the front before
  // the command can act on it.
  app_->EditorWindow()->ActivateDocument(data, true);
  Control(*data).SetText("{\"name\": ");
  Pump();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdGenerateSchemaFromDocument));
  Pump();
  // The command still counts as executed, so only the unchanged number of documents shows that
  // nothing was generated.
  EXPECT_EQ(app_->EditorWindow()->Documents().size(), count);
  EXPECT_TRUE(Dialogs().questions.empty());

  // A document without any schema says so (a JSON document would have the
  // schema generated from its own data).
  testsupport::WriteWholeFile(PathOf("plain.xml"), "<plain/>\n");
  ASSERT_NE(app_->OpenDocument(Utf8ToUtf16(PathOf("plain.xml")), nullptr, -1, kFormatUndetermined),
            nullptr);
  Pump();
  // Starts the record of messages empty, so that the one expected below can only come from this
  // command.
  Dialogs().questions.clear();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdOpenAssignedRootSchema));
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], u"Unable to detect an assigned schema.");
}

}  // namespace
