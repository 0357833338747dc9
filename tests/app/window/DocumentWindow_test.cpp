// What a new user meets first with documents in the real program: files the
// program refuses say why, the View menu shows the states it toggles, the
// title names the active document, long documents show their scrollbars, the
// Results pane lists the findings the text marks, and "Apply" on a fix
// changes the text as one undo step and validates it again.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "jsonschema/model/MetaSchemas.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kPersonSchema[] = R"({
  "type": "object",
  "additionalProperties": false,
  "properties": {"name": {"type": "string"}, "age": {"type": "integer"}}
})";

class DocumentWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    frame_->ShowPane(kPaneResults);
    pane_ = frame_->ResultsPane();
    Dialogs().questions.clear();
    Dialogs().answers.clear();
    testsupport::WriteWholeFile(folder_.path() / "person.schema.json", kPersonSchema);
    Pump();
  }
  void TearDown() override {
    if (app_ && app_->MainFrame()) CloseEveryDocument();
  }
  // Closes the documents without asking: earlier tests may leave modified ones.
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }

  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  LQuorriDocument* Open(const std::string& name, const std::string& bytes) {
    testsupport::WriteWholeFile(PathOf(name), bytes);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(PathOf(name)), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  void AssociateSchema(LQuorriDocument& document) {
    LDocumentAssociations associations;
    associations.jsonSchemaPath = u"person.schema.json";
    document.SetAssociations(associations);
    document.UpdateSchemaAssociation();
  }
  static LQuorriStyledTextCtrl& Control(LQuorriDocument& document) {
    return *static_cast<LQuorriTextView&>(document.TextView()).Control();
  }
  static std::string Text(LQuorriDocument& document) {
    return Control(document).GetText().utf8_string();
  }
  CReportCtrl& Grid() { return *pane_->ValidatorWnd().GetResultsReportCtrl(); }
  std::string Cell(int row, int column) {
    return Utf16ToUtf8(Grid().GetItemText(Grid().GetItemOfRow(row), column));
  }
  int RowWith(int column, const std::string& text) {
    for (int row = 0; row < Grid().GetRowCount(); ++row)
      if (Cell(row, column) == text) return row;
    return -1;
  }
  // The descriptions of the listed findings, in row order.
  std::vector<std::u16string> Descriptions() {
    std::vector<std::u16string> texts;
    for (int row = 0; row < Grid().GetRowCount(); ++row)
      if (LValidateResultRef f = pane_->ValidatorWnd().FindingOfRow(Grid().GetItemOfRow(row)))
        texts.push_back(f->description);
    return texts;
  }
  int CountRows(const std::string& severity) {
    int count = 0;
    for (int row = 0; row < Grid().GetRowCount(); ++row) count += Cell(row, 1) == severity;
    return count;
  }
  // The check mark and the enabled state of a menu item after the menus
  // asked for their states, as they do when they open.
  std::pair<bool, bool> MenuState(int id) {
    wxMenuBar* bar = frame_->GetMenuBar();
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame_);
    return {bar->IsChecked(ToToolkitId(id)), bar->IsEnabled(ToToolkitId(id))};
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriResultsPane* pane_ = nullptr;
  testsupport::TempFolder folder_{"document-window"};
};

TEST_F(DocumentWindow, ARefusedFileSaysWhyAndOpensNothing) {
  const std::string locked = PathOf("locked.json");
  testsupport::WriteWholeFile(locked, "{}");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  std::filesystem::create_directories(PathOf("folder.json"));
  // A binary file: 8-bit at first sight, then a byte no UTF-8 text holds;
  // and one whose zero bytes make it look like UTF-16 until a lone surrogate.
  testsupport::WriteWholeFile(PathOf("picture.png"),
                              std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  testsupport::WriteWholeFile(PathOf("data.bin"), std::string("A\0B\0\x01\xDC\x7F\0", 8));
  const struct {
    std::string path;
    std::u16string reason;
  } cases[] = {
      {PathOf("missing.json"), u"File does not exist."},
      {locked, u"Unable to open file: Permission denied."},
      {PathOf("folder.json"), u"Unable to open file: it is a folder, not a regular file."},
      {PathOf("picture.png"), u"The text is not valid in its encoding (UTF-8) at byte offset 0."},
      {PathOf("data.bin"), u"The text is not valid in its encoding (UTF-16) at byte offset 4."},
  };
  for (const auto& c : cases) {
    if (c.path == locked && ::geteuid() == 0) continue;  // root reads it all the same
    SCOPED_TRACE(c.path);
    Dialogs().questions.clear();
    EXPECT_EQ(app_->OpenDocument(Utf8ToUtf16(c.path), nullptr, -1, kFormatUndetermined), nullptr);
    ASSERT_EQ(Dialogs().questions.size(), 1u);
    EXPECT_EQ(Dialogs().questions[0],
              u"Unable to load document\n" + Utf8ToUtf16(c.path) + u"\n" + c.reason);
    EXPECT_TRUE(app_->EditorWindow()->Documents().empty());
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(DocumentWindow, TheViewMenuShowsTheStatesItToggles) {
  LQuorriDocument* document = Open("view.json", "{\"a\": [1, 2, 3]}\n");
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = Control(*document);
  EXPECT_EQ(MenuState(kCmdTextView), std::make_pair(true, true));
  EXPECT_EQ(MenuState(kCmdGridView).first, false);
  EXPECT_EQ(MenuState(kCmdSplitEditor), std::make_pair(false, true));

  // Each switch: its mark follows what the editing component shows.
  const struct {
    int id;
    std::function<bool()> shown;
  } switches[] = {
      {kCmdWrapLines, [&] { return control.GetWrapMode() != wxSTC_WRAP_NONE; }},
      {kCmdShowLineNumbers, [&] { return control.GetMarginWidth(0) > 0; }},
      {kCmdShowIndentGuides, [&] { return control.GetIndentationGuides() != 0; }},
      {kCmdShowWhitespace, [&] { return control.GetViewWhiteSpace() != 0; }},
      {kCmdShowLineEnds, [&] { return control.GetViewEOL(); }},
  };
  for (const auto& s : switches) {
    SCOPED_TRACE(s.id);
    const bool before = s.shown();
    EXPECT_EQ(MenuState(s.id), std::make_pair(before, true));
    ASSERT_TRUE(app_->ExecuteCommand(s.id));
    EXPECT_EQ(s.shown(), !before);
    EXPECT_EQ(MenuState(s.id).first, !before);
    ASSERT_TRUE(app_->ExecuteCommand(s.id));
    EXPECT_EQ(MenuState(s.id).first, before);
  }
  // Lines wrap and their numbers show from the start.
  EXPECT_TRUE(MenuState(kCmdWrapLines).first);
  EXPECT_TRUE(MenuState(kCmdShowLineNumbers).first);

  ASSERT_TRUE(app_->ExecuteCommand(kCmdSplitEditor));
  EXPECT_TRUE(MenuState(kCmdSplitEditor).first);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdSplitEditor));
  EXPECT_FALSE(MenuState(kCmdSplitEditor).first);

  // Without a document the switches have nothing to show.
  CloseEveryDocument();
  EXPECT_EQ(MenuState(kCmdWrapLines), std::make_pair(false, false));
  EXPECT_EQ(MenuState(kCmdTextView), std::make_pair(false, false));
}

TEST_F(DocumentWindow, TheTitleNamesTheActiveDocument) {
  LQuorriDocument* person = Open("person.json", "{\"name\": \"Ada\"}\n");
  LQuorriDocument* order = Open("order.json", "{\"id\": 7}\n");
  ASSERT_NE(person, nullptr);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(frame_->GetTitle(), "order.json - Tesloom");

  // Ctrl+Tab, typed, goes to the other tab; the title follows.
  frame_->Raise();
  Control(*order).SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Char(WXK_TAB, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return frame_->GetTitle() == "person.json - Tesloom"; }, 5))
      << frame_->GetTitle();

  // The close question names the document too.
  Control(*person).AppendText(" ");
  Pump();
  Dialogs().answers.push_back(LAnswer::Cancel);
  EXPECT_FALSE(app_->CloseDocument(person, false));
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], u"The document person.json is modified.\nSave changes?");

  EXPECT_TRUE(app_->CloseDocument(person, true));
  EXPECT_TRUE(app_->CloseDocument(order, true));
  ASSERT_TRUE(PumpUntil([&] { return frame_->GetTitle() == "Tesloom"; }, 5));
}

TEST_F(DocumentWindow, ALongDocumentShowsItsScrollbars) {
  // GTK's overlay scrollbars would hide until the pointer moves over them.
  const char* overlay = std::getenv("GTK_OVERLAY_SCROLLING");
  ASSERT_NE(overlay, nullptr);
  EXPECT_STREQ(overlay, "0");
  std::string text = "[\n";
  for (int i = 0; i < 20000; ++i)
    text +=
        "  {\"line\": " + std::to_string(i) + ", \"text\": \"" + std::string(120, 'x') + "\"},\n";
  text += "  {}\n]\n";
  LQuorriDocument* document = Open("long.json", text);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = Control(*document);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdWrapLines));  // long lines: the horizontal bar too
  Pump(20);
  EXPECT_GT(control.GetScrollRange(wxVERTICAL), control.GetScrollThumb(wxVERTICAL));
  EXPECT_GT(control.GetScrollRange(wxHORIZONTAL), control.GetScrollThumb(wxHORIZONTAL));
  // The bars take their room in the component: its client area is smaller
  // than the window.
  EXPECT_LT(control.GetClientSize().x, control.GetSize().x);
  EXPECT_LT(control.GetClientSize().y, control.GetSize().y);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "long-document-dark" : "long-document");
}

TEST_F(DocumentWindow, TheResultsPaneListsTheFindingsTheTextMarks) {
  LQuorriDocument* document =
      Open("person.json",
           "{\n  \"name\": 7,\n  \"age\": \"old\",\n  \"nick\": \"a\",\n  \"extra\": 1\n}\n");
  ASSERT_NE(document, nullptr);
  AssociateSchema(*document);
  auto& view = static_cast<LQuorriTextView&>(document->TextView());
  ASSERT_TRUE(PumpUntil([&] { return view.Findings().size() >= 3; }, 20)) << view.Findings().size();
  Pump(20);
  // Without F11 the pane shows the same run: as many error rows as marks.
  EXPECT_EQ(CountRows("Error"), static_cast<int>(view.Findings().size()));
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "json-findings-dark" : "json-findings");
}

TEST_F(DocumentWindow, EveryF11OutcomeSaysWhatHappened) {
  testsupport::WriteWholeFile(PathOf("broken.schema.json"), "{\"type\": ");
  const struct {
    const char* name;
    std::string text;
    const char16_t* schema;                // associated, or null
    std::vector<std::u16string> expected;  // descriptions that must be listed
    int syntaxErrors;                      // at least this many
  } cases[] = {
      {"no schema", "{\"a\": 1}\n", nullptr, {u"No JSON schema is associated with f11.json."}, 0},
      {"no schema, a syntax error",
       "{\"a\": 1,,}\n",
       nullptr,
       {u"No JSON schema is associated with f11.json."},
       1},
      {"a missing schema",
       "{\"a\": 1}\n",
       u"missing.schema.json",
       {u"The schema " + Utf8ToUtf16(PathOf("missing.schema.json")) +
        u" could not be loaded: No such file or directory."},
       0},
      {"a broken schema, a syntax error",
       "[1 2]\n",
       u"broken.schema.json",
       {u"The schema " + Utf8ToUtf16(PathOf("broken.schema.json")) +
        u" could not be loaded: it is not well-formed JSON."},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LQuorriDocument* document = Open("f11.json", c.text);
    ASSERT_NE(document, nullptr);
    if (c.schema) {
      LDocumentAssociations associations;
      associations.jsonSchemaPath = c.schema;
      document->SetAssociations(associations);
      document->UpdateSchemaAssociation();
    }
    Dialogs().questions.clear();
    ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
    auto descriptions = [&] { return Descriptions(); };
    auto listed = [&](const std::u16string& text) {
      const auto texts = descriptions();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    for (const std::u16string& text : c.expected)
      EXPECT_TRUE(PumpUntil([&] { return listed(text); }, 20))
          << Utf16ToUtf8(text) << "\nlisted: " << [&] {
               std::string all;
               for (const auto& t : descriptions()) all += Utf16ToUtf8(t) + " | ";
               return all;
             }();
    EXPECT_GE(CountRows("Error"), c.syntaxErrors + (c.schema ? 1 : 0));
    // Without a schema the program still asks for one first.
    EXPECT_EQ(Dialogs().questions.size(), c.schema ? 0u : 1u);
    CloseEveryDocument();
  }
}

TEST_F(DocumentWindow, AFreshRegistryFindsTheMetaSchemas) {
  // The run starts with an empty settings folder and registry: the options
  // that name the meta-schemas point into the installation's "Schemas" folder.
  const std::u16string schemas = GetSchemasFolder();
  ASSERT_FALSE(schemas.empty());
  EXPECT_EQ(app_->Options().JSONSchemaDraft7, schemas + u"/schema_draft7.json");
  EXPECT_EQ(app_->Options().JSONSchemaDraft201909, schemas + u"/draft201909");

  // F11 on a schema of each draft checks it against its meta-schema: the
  // wrong "type" is an error, and nothing says a schema could not be loaded.
  const struct {
    const char* uri;
    std::u16string metaSchema;  // the file checked against; empty: the 2020-12 pool
  } drafts[] = {
      {"http://json-schema.org/draft-04/schema#", schemas + u"/schema_draft4.json"},
      {"http://json-schema.org/draft-06/schema#", schemas + u"/schema_draft6.json"},
      {"http://json-schema.org/draft-07/schema#", schemas + u"/schema_draft7.json"},
      {"https://json-schema.org/draft/2019-09/schema", schemas + u"/draft201909/schema.json"},
      {"https://json-schema.org/draft/2020-12/schema", u""},
  };
  for (const auto& d : drafts) {
    SCOPED_TRACE(d.uri);
    LQuorriDocument* document = Open("meta.schema.json", std::string("{\n  \"$schema\": \"") +
                                                             d.uri + "\",\n  \"type\": 5\n}\n");
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->IsJSONSchema());
    // The schema analysis that starts on opening finds the draft.
    ASSERT_TRUE(PumpUntil([&] { return document->schemaDraft != kSchemaDraftUnknown; }, 20));
    Dialogs().questions.clear();
    ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
    EXPECT_TRUE(PumpUntil([&] { return CountRows("Error") > 0; }, 20));
    if (d.metaSchema.empty()) {
      EXPECT_EQ(document->schemaSource.kind, kSchemaSourcePool);
    } else {
      EXPECT_EQ(document->schemaSource.kind, kSchemaSourcePath);
      EXPECT_EQ(document->schemaSource.location, d.metaSchema);
    }
    for (const std::u16string& text : Descriptions()) {
      EXPECT_EQ(text.find(u"could not be loaded"), std::u16string::npos) << Utf16ToUtf8(text);
      EXPECT_EQ(text.find(u"No JSON schema"), std::u16string::npos) << Utf16ToUtf8(text);
      EXPECT_EQ(text.find(u"Unable to resolve"), std::u16string::npos) << Utf16ToUtf8(text);
    }
    EXPECT_TRUE(Dialogs().questions.empty());
    CloseEveryDocument();
  }
}

TEST_F(DocumentWindow, ApplyOnAFixChangesTheTextInOneUndoStepAndValidatesAgain) {
  const std::string original = "{\n  \"name\": \"Ada\",\n  \"extra\": 1\n}\n";
  LQuorriDocument* document = Open("person.json", original);
  ASSERT_NE(document, nullptr);
  AssociateSchema(*document);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  int fixRow = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int row = 0; row < Grid().GetRowCount() && fixRow < 0; ++row)
          if (Cell(row, 1) == "Validation fix") fixRow = row;
        return fixRow >= 0;
      },
      20));
  EXPECT_EQ(CountRows("Error"), 1);

  // A real click on the row's "Apply" cell.
  LReportRect cell;
  ASSERT_TRUE(Grid().GetItemRect(Grid().GetItemOfRow(fixRow), 4, cell, RCIR_BOUNDS));
  frame_->Raise();
  Pump();
  wxUIActionSimulator mouse;
  mouse.MouseMove(
      Grid().ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
  Pump();
  mouse.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return Text(*document).find("extra") == std::string::npos; }, 10))
      << Text(*document);
  // Only the removed member's text goes; the rest keeps its bytes.
  EXPECT_EQ(Text(*document), "{\n  \"name\": \"Ada\"\n}\n");
  EXPECT_TRUE(document->IsModified(false));
  // Validated again: no error is left.
  ASSERT_TRUE(PumpUntil([&] { return RowWith(1, "Error") < 0 && Grid().GetRowCount() > 0; }, 20));
  EXPECT_TRUE(Dialogs().questions.empty());

  // One undo step brings the text back.
  wxCommandEvent undo(wxEVT_MENU, ToToolkitId(kCmdEditUndo));
  Control(*document).SetFocus();
  Pump();
  frame_->ProcessWindowEvent(undo);
  Pump();
  EXPECT_EQ(Text(*document), original);
  EXPECT_FALSE(Control(*document).CanUndo());
}

TEST_F(DocumentWindow, ExportOnAVerificationSummaryWritesTheReportInTheChosenFormat) {
  LQuorriDocument* document = Open("order.xml", "<order/>");
  ASSERT_NE(document, nullptr);
  auto verification = std::make_unique<LValidateResults>();
  verification->status = kValidateStatusSignatureVerification;
  verification->path = Utf8ToUtf16(PathOf("order.xml"));
  verification->done = true;
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kValidateResultError;
  finding->description = u"Reference digest does not match.";
  verification->Add(std::move(finding));
  document->lastCheckResults = std::move(verification);
  app_->UpdateResultsPane(false);
  Pump();
  int summaryRow = -1;
  for (int row = 0; row < Grid().GetRowCount(); ++row)
    if (Cell(row, 4) == "Export diagnostics ...") summaryRow = row;
  ASSERT_GE(summaryRow, 0);
  const auto clickExport = [&] {
    LReportRect cell;
    ASSERT_TRUE(Grid().GetItemRect(Grid().GetItemOfRow(summaryRow), 4, cell, RCIR_BOUNDS));
    frame_->Raise();
    Pump();
    wxUIActionSimulator mouse;
    mouse.MouseMove(
        Grid().ClientToScreen(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2)));
    Pump();
    mouse.MouseClick();
    Pump(10);
  };

  const struct {
    const char* file;
    const char* startsWith;  // empty: refused, nothing written
  } cases[] = {
      {"report.html", "<!doctype html>"},
      {"report.json", "{"},
      {"report.XML", "<?xml"},
      {"report.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Dialogs().questions.clear();
    Dialogs().proposedSavePaths.clear();
    Dialogs().savePaths = {Utf8ToUtf16(PathOf(c.file))};
    clickExport();
    ASSERT_EQ(Dialogs().proposedSavePaths.size(), 1u);
    // The document's own verification: named after the document.
    EXPECT_EQ(Dialogs().proposedSavePaths.front(), u"order-dsig-diagnostics.html");
    if (!*c.startsWith) {
      EXPECT_FALSE(std::filesystem::exists(PathOf(c.file)));
      ASSERT_EQ(Dialogs().questions.size(), 1u);
      EXPECT_EQ(Dialogs().questions.front(),
                u"Please use a report file extension of .html, .json, or .xml.");
      continue;
    }
    EXPECT_TRUE(Dialogs().questions.empty());
    const std::string report = testsupport::ReadWholeFile(PathOf(c.file));
    EXPECT_EQ(report.rfind(c.startsWith, 0), 0u) << report.substr(0, 80);
    EXPECT_NE(report.find("Reference digest does not match."), std::string::npos);
  }
  // Without a verification in the pane nothing is asked, only told.
  auto validation = std::make_unique<LValidateResults>();
  validation->path = Utf8ToUtf16(PathOf("order.xml"));
  validation->done = true;
  document->lastCheckResults = std::move(validation);
  app_->UpdateResultsPane(false);
  Pump();
  Dialogs().questions.clear();
  Dialogs().proposedSavePaths.clear();
  pane_->OnPaneMenuCommand(kCmdExportSignatureDiagnostics);
  Pump();
  EXPECT_TRUE(Dialogs().proposedSavePaths.empty());
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions.front(),
            u"No XML Digital Signature verification results are currently available for export.");
}

// Runs `keys` in a view's context menu: a right-click at `at` in `window`
// opens it, and the keys (GTK passes over greyed items) choose.
void ChooseInContextMenu(wxWindow& window, wxPoint at, const std::vector<int>& keys) {
  wxTimer typing;
  typing.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxUIActionSimulator sim;
    for (int key : keys) {
      sim.Char(key);
      wxMilliSleep(50);
    }
  });
  wxUIActionSimulator mouse;
  mouse.MouseMove(window.ClientToScreen(at));
  Pump();
  typing.StartOnce(600);
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  // The menu's own loop runs until a key chose.
  PumpUntil([&] { return !typing.IsRunning(); }, 5);
  Pump(20);
}

TEST_F(DocumentWindow, CtrlOOpensAndTheContextMenuEditsAsTheEditMenuDoes) {
  const std::string original = "{\"name\": \"Ada\"}\n";
  LQuorriDocument* document = Open("keys.json", original);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = Control(*document);
  frame_->Raise();
  control.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));
  EXPECT_EQ(frame_->GetMenuBar()->GetLabel(ToToolkitId(kCmdOpenSelected)), "Open\tCtrl+O");

  // Ctrl+O in the text: the open dialog (cancelled here).
  Dialogs().openTitles.clear();
  wxUIActionSimulator keys;
  keys.Char('o', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !Dialogs().openTitles.empty(); }, 5));
  EXPECT_EQ(Dialogs().openTitles.front(), u"Open file in editor");

  // One typed character; the context menu's first item that is enabled is
  // then "Undo", which takes it back.
  control.DocumentEnd();
  keys.Char('x');
  ASSERT_TRUE(PumpUntil([&] { return Text(*document) == original + "x"; }, 5));
  const wxPoint inText = control.PointFromPosition(11) + wxPoint(2, 4);
  ChooseInContextMenu(control, inText, {WXK_DOWN, WXK_RETURN});
  EXPECT_EQ(Text(*document), original);
  EXPECT_EQ(wxWindow::FindFocus(), &control);

  // "Ada" selected, the click inside it: "Redo" comes first now, then "Cut".
  control.SetSelection(10, 13);
  ChooseInContextMenu(control, inText, {WXK_DOWN, WXK_DOWN, WXK_RETURN});
  EXPECT_EQ(Text(*document), "{\"name\": \"\"}\n");
  windowtest::SaveScreenshot("context-menu-cut");
}

TEST_F(DocumentWindow, TheResultsPaneShowsTheActiveDocumentsCurrentResultsOnly) {
  const bool instant = app_->Options().RunBackgroundJSONValidation;
  // Without the checks while typing, only F11 marks the text.
  app_->Options().RunBackgroundJSONValidation = false;
  const std::string invalid = "{\n  \"name\": \"Ada\",\n  \"extra\": 1\n}\n";
  LQuorriDocument* other = Open("other.json", "[1,,]\n");
  LQuorriDocument* document = Open("person.json", invalid);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(document, nullptr);
  AssociateSchema(*document);
  LQuorriStyledTextCtrl& control = Control(*document);
  auto& view = static_cast<LQuorriTextView&>(document->TextView());
  frame_->Raise();
  control.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));
  wxUIActionSimulator keys;

  // F11: the finding, its fix, and the mark in the text at once.
  keys.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return RowWith(1, "Validation fix") >= 0; }, 20));
  EXPECT_EQ(CountRows("Error"), 1);
  EXPECT_TRUE(PumpUntil([&] { return !view.Findings().empty(); }, 5)) << "marked before an edit";

  // The well-formed check replaces the validation: its fix goes with its
  // findings (F10 itself belongs to the toolkit's menu bar under Xvfb).
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCheckJSONWellFormed));
  ASSERT_TRUE(PumpUntil([&] { return CountRows("Error") == 0; }, 10));
  EXPECT_LT(RowWith(1, "Validation fix"), 0);

  // The file changed on disk and F5: nothing of the old text is listed.
  keys.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return CountRows("Error") == 1; }, 20));
  testsupport::WriteWholeFile(PathOf("person.json"), "{\"name\": \"Bea\"}\n");
  keys.Char(WXK_F5);
  ASSERT_TRUE(PumpUntil([&] { return Text(*document) == "{\"name\": \"Bea\"}\n"; }, 10));
  Pump(10);
  EXPECT_EQ(CountRows("Error"), 0);
  EXPECT_LT(RowWith(1, "Validation fix"), 0);

  // Ctrl+F4 closes the tab: the title names the document left, whose own
  // findings (a syntax error) show; closing that one too leaves the pane empty.
  control.SetFocus();
  Pump();
  keys.Char(WXK_F4, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return app_->EditorWindow()->Documents().size() == 1; }, 5));
  ASSERT_TRUE(PumpUntil([&] { return frame_->GetTitle() == "other.json - Tesloom"; }, 5))
      << frame_->GetTitle();
  EXPECT_TRUE(PumpUntil([&] { return CountRows("Error") > 0; }, 5));
  Control(*other).SetFocus();
  Pump();
  keys.Char(WXK_F4, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return app_->EditorWindow()->Documents().empty(); }, 5));
  EXPECT_TRUE(PumpUntil([&] { return Grid().GetRowCount() == 0; }, 5));
  EXPECT_TRUE(PumpUntil([&] { return frame_->GetTitle() == "Tesloom"; }, 5));
  app_->Options().RunBackgroundJSONValidation = instant;
}

TEST_F(DocumentWindow, TheMenusReachTheEditorPaneMovesAndTheXMLSchemaCommands) {
  LQuorriDocument* document = Open("move.json", "{}\n");
  ASSERT_NE(document, nullptr);
  wxMenuBar* bar = frame_->GetMenuBar();
  for (int id : {kCmdValidateWithSchema, kCmdCreateXMLFromSchema})
    EXPECT_NE(bar->FindItem(ToToolkitId(id)), nullptr) << id;
  // Both moves are enabled; moving right splits the editor first.
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame_);
  EXPECT_TRUE(bar->IsEnabled(ToToolkitId(kCmdMoveToRightPane)));
  EXPECT_TRUE(bar->IsEnabled(ToToolkitId(kCmdMoveToLeftPane)));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdMoveToRightPane));
  LQuorriEditorParentWnd* editor = app_->EditorWindow();
  EXPECT_TRUE(editor->IsSplit());
  EXPECT_TRUE(editor->IsDocumentInRightPane(document));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdMoveToLeftPane));
  EXPECT_TRUE(editor->IsDocumentInLeftPane(document));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdSplitEditor));
  EXPECT_FALSE(editor->IsSplit());
}

}  // namespace
