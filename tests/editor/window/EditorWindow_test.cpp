// Documents in the running program: opening from the open queue (the path of
// the command line and of second starts) and through the open command,
// typing, undo, saving with the encoding kept, closing with the save question,
// reloading, the tab groups, characters outside the BMP and a large file.

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/LValidateResult.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;
using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

class EditorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    editor_ = app_->EditorWindow();
    ASSERT_NE(editor_, nullptr);
    // A start without a file opens an empty document; the tests count their own.
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    folder_ = windowtest::RunFolder() + "/docs-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    Dialogs().answers.clear();
    Dialogs().questions.clear();
  }
  void TearDown() override {
    // Whatever a test left open goes without a question.
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    if (editor_->IsSplit()) editor_->ToggleSplit();
    Pump();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    WriteWholeFile(path, bytes);
    return path;
  }
  LQuorriDocument* OpenQueued(const std::string& path) {
    app_->QueuePathToOpen(Utf8ToUtf16(path));
    PumpUntil([&] { return editor_->FindDocumentByPath(Utf8ToUtf16(path)) != nullptr; });
    return editor_->FindDocumentByPath(Utf8ToUtf16(path));
  }
  static LQuorriTextView& TextViewOf(LQuorriDocument& document) {
    return dynamic_cast<LQuorriTextView&>(document.TextView());
  }
  static LQuorriStyledTextCtrl& ControlOf(LQuorriDocument& document) {
    return *TextViewOf(document).Control();
  }
  static std::string TextOf(LQuorriDocument& document) {
    std::u16string text;
    document.GetText(text);
    return Utf16ToUtf8(text);
  }
  void Type(LQuorriDocument& document, int position, const char* text) {
    LQuorriStyledTextCtrl& control = ControlOf(document);
    control.GotoPos(position);
    control.AddText(wxString::FromUTF8(text));
    Pump();
  }

  QuorriAppApp* app_ = nullptr;
  LQuorriEditorParentWnd* editor_ = nullptr;
  std::string folder_;
};

TEST_F(EditorWindow, QueuedAndDialogPathsOpenColouredDocuments) {
  const std::string json = Write("a.json", "{\"name\": true}\n");
  const std::string xml = Write("b.xml", "<?xml version=\"1.0\"?>\n<root a=\"1\"/>\n");

  // The path of the command line and of second starts goes through the queue.
  LQuorriDocument* first = OpenQueued(json);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Format(), kFormatJSON);
  EXPECT_EQ(editor_->GetActiveDocument(), first);
  EXPECT_EQ(TextOf(*first), "{\"name\": true}\n");
  LQuorriStyledTextCtrl& jsonControl = ControlOf(*first);
  EXPECT_EQ(jsonControl.GetLexer(), wxSTC_LEX_CONTAINER);
  jsonControl.Colourise(0, -1);
  EXPECT_EQ(jsonControl.GetStyleAt(0), kJSONStyleBrace);
  EXPECT_EQ(jsonControl.GetStyleAt(2), kJSONStyleKey);
  EXPECT_EQ(jsonControl.GetStyleAt(10), kJSONStyleKeyword);

  // The open command asks for a file and opens it.
  Dialogs().openPaths.push_back(Utf8ToUtf16(xml));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdOpenWithDialog));
  EXPECT_EQ(Dialogs().openTitles.back(), u"Open file in editor");
  LQuorriDocument* second = editor_->FindDocumentByPath(Utf8ToUtf16(xml));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Format(), kFormatXML);
  EXPECT_EQ(editor_->GetActiveDocument(), second);
  EXPECT_EQ(ControlOf(*second).GetLexer(), wxSTC_LEX_XML);
  EXPECT_EQ(editor_->LeftGroup()->GetPageText(1), "b.xml");

  // An open path is activated, not loaded twice.
  EXPECT_EQ(app_->OpenDocument(Utf8ToUtf16(json), nullptr, -1, kFormatUndetermined), first);
  EXPECT_EQ(editor_->Documents().size(), 2u);
  EXPECT_EQ(editor_->GetActiveDocument(), first);

  // A file that cannot be read gives the load message and no document.
  EXPECT_EQ(app_->OpenDocument(Utf8ToUtf16(folder_ + "/missing.json"), nullptr, -1, 3), nullptr);
  ASSERT_FALSE(Dialogs().questions.empty());
  EXPECT_EQ(Dialogs().questions.back().rfind(u"Unable to load document\n", 0), 0u);
  EXPECT_EQ(editor_->Documents().size(), 2u);
}

TEST_F(EditorWindow, TypingUndoAndSaveKeepEncodingAndByteOrderMark) {
  struct Case {
    const char* name;
    std::string bytes;
    int insertAt;
    std::string saved;
  };
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("<\0a\0/\0>\0", 8);
  for (const Case& c :
       {Case{"bom.json", "\xEF\xBB\xBF{\"k\": 1}", 1, "\xEF\xBB\xBF{\"n\": 0, \"k\": 1}"},
        Case{"utf16.xml", utf16, 2,
             std::string("\xFF\xFE", 2) +
                 std::string("<\0a\0\"\0n\0\"\0:\0 \0\x30\0,\0 \0/\0>\0", 24)},
        Case{"latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", 46,
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\"n\": 0, \xE9</a>"}}) {
    const std::string path = Write(c.name, c.bytes);
    LQuorriDocument* document = OpenQueued(path);
    ASSERT_NE(document, nullptr) << c.name;
    EXPECT_FALSE(document->IsModified(false));
    if (std::string(c.name) == "utf16.xml") {
      EXPECT_EQ(app_->MainFrame()->GetStatusBar()->GetStatusText(3), "UTF-16 BOM LE");
    }
    Type(*document, c.insertAt, "\"n\": 0, ");
    EXPECT_TRUE(document->IsModified(false)) << c.name;
    editor_->UpdateTabTitle(document);
    EXPECT_TRUE(editor_->LeftGroup()->GetPageText(0).EndsWith("*")) << c.name;

    // Undo takes the typing back and the document is unmodified again.
    LQuorriStyledTextCtrl& control = ControlOf(*document);
    const std::string typed = TextOf(*document);
    while (control.CanUndo()) control.Undo();
    Pump();
    EXPECT_FALSE(document->IsModified(false)) << c.name;
    while (control.CanRedo()) control.Redo();
    Pump();
    EXPECT_EQ(TextOf(*document), typed);

    ASSERT_TRUE(app_->ExecuteCommand(kCmdSave)) << c.name;
    EXPECT_FALSE(document->IsModified(false)) << c.name;
    EXPECT_EQ(ReadWholeFile(path), c.saved) << c.name;
    EXPECT_TRUE(app_->CloseDocument(document, false));
  }
  EXPECT_TRUE(Dialogs().questions.empty());
}

TEST_F(EditorWindow, ClosingAModifiedDocumentAsksAndCancelKeepsIt) {
  const std::string path = Write("close.json", "[1]");
  LQuorriDocument* document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  Type(*document, 1, "0, ");

  Dialogs().answers.push_back(LAnswer::Cancel);
  app_->ExecuteCommand(kCmdClose);
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], u"The document close.json is modified.\nSave changes?");
  EXPECT_TRUE(editor_->IsDocumentOpen(document));
  EXPECT_EQ(ReadWholeFile(path), "[1]");

  // Closing the program asks as well; Cancel keeps it open.
  Dialogs().answers.push_back(LAnswer::Cancel);
  EXPECT_FALSE(app_->CloseAllDocuments());
  EXPECT_TRUE(editor_->IsDocumentOpen(document));

  Dialogs().answers.push_back(LAnswer::No);
  app_->ExecuteCommand(kCmdClose);
  EXPECT_FALSE(editor_->IsDocumentOpen(document));
  EXPECT_EQ(ReadWholeFile(path), "[1]");
  EXPECT_EQ(Dialogs().questions.size(), 3u);

  // Yes saves before closing.
  document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  Type(*document, 1, "2, ");
  Dialogs().answers.push_back(LAnswer::Yes);
  EXPECT_TRUE(app_->CloseDocument(document, false));
  EXPECT_EQ(ReadWholeFile(path), "[2, 1]");
}

TEST_F(EditorWindow, ReloadReadsTheChangedFile) {
  const std::string path = Write("reload.json", "{\"v\": 1}");
  LQuorriDocument* document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  const int events = control.GetModEventMask();
  int insertEvents = 0;
  control.Bind(wxEVT_STC_MODIFIED, [&](wxStyledTextEvent& event) {
    if (event.GetModificationType() & wxSTC_MOD_INSERTTEXT) ++insertEvents;
    event.Skip();
  });
  std::uint64_t version = document->ContentVersion();
  WriteWholeFile(path, "{\"v\": 2}");
  ASSERT_TRUE(app_->ExecuteCommand(kCmdReload));
  EXPECT_EQ(TextOf(*document), "{\"v\": 2}");
  EXPECT_FALSE(document->IsModified(false));
  EXPECT_TRUE(Dialogs().questions.empty());
  // The text replaced whole is told to the document (its jobs run again),
  // and the component tells of later edits as before.
  EXPECT_GT(document->ContentVersion(), version);
  EXPECT_EQ(control.GetModEventMask(), events);
  version = document->ContentVersion();

  // Unsaved changes are not dropped without a question; No keeps them.
  Type(*document, 1, "\"w\": 0, ");
  EXPECT_GE(insertEvents, 1);
  EXPECT_GT(document->ContentVersion(), version);
  WriteWholeFile(path, "{\"v\": 3}");
  Dialogs().answers.push_back(LAnswer::No);
  app_->ExecuteCommand(kCmdReload);
  EXPECT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(TextOf(*document), "{\"w\": 0, \"v\": 2}");
  Dialogs().answers.push_back(LAnswer::Yes);
  app_->ExecuteCommand(kCmdReload);
  EXPECT_EQ(TextOf(*document), "{\"v\": 3}");
}

TEST_F(EditorWindow, AFileChangedOnDiskIsOfferedForReloadingOnActivation) {
  const std::string path = Write("outside.json", "[1]");
  LQuorriDocument* document = OpenQueued(path);
  const std::u16string other = u"{}";
  LQuorriDocument* second =
      editor_->LoadDocument(u"", u"", &other, kFormatJSON, nullptr, kViewNone);
  ASSERT_NE(document, nullptr);
  editor_->ActivateDocument(second, false);
  WriteWholeFile(path, "[2]");
  // A modification time clearly after the one read at opening.
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  Dialogs().answers.push_back(LAnswer::Yes);
  editor_->ActivateDocument(document, false);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(*document) == "[2]"; }, 5));
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_NE(Dialogs().questions[0].find(u"The document has been modified outside of the editor."),
            std::u16string::npos);
  // Activating it again asks no more.
  editor_->ActivateDocument(second, false);
  editor_->ActivateDocument(document, false);
  Pump();
  EXPECT_EQ(Dialogs().questions.size(), 1u);
}

TEST_F(EditorWindow, TabGroupsSplitMoveAndUnsplit) {
  std::vector<LQuorriDocument*> documents;
  for (int i = 0; i < 3; ++i) {
    const std::u16string text = u"{}";
    documents.push_back(editor_->LoadDocument(u"", u"", &text, kFormatJSON, nullptr, kViewNone));
    ASSERT_NE(documents.back(), nullptr);
  }
  EXPECT_EQ(editor_->LeftGroup()->GetPageText(0).Left(8), "Untitled");
  const std::u16string title1 = documents[0]->DisplayName();
  const std::u16string title3 = documents[2]->DisplayName();
  // Titles count on; a closed document's number is not given again.
  EXPECT_EQ(std::stoi(Utf16ToUtf8(title3.substr(8))), std::stoi(Utf16ToUtf8(title1.substr(8))) + 2);

  editor_->ActivateDocument(documents[1], true);
  EXPECT_FALSE(editor_->RightGroup()->IsShown());
  // Not split: the move splits the editor first; moving back keeps the split.
  app_->ExecuteCommand(kCmdMoveToRightPane);
  EXPECT_TRUE(editor_->IsSplit());
  EXPECT_TRUE(editor_->IsDocumentInRightPane(documents[1]));
  app_->ExecuteCommand(kCmdMoveToLeftPane);
  EXPECT_TRUE(editor_->IsDocumentInLeftPane(documents[1]));
  app_->ExecuteCommand(kCmdSplitEditor);
  ASSERT_FALSE(editor_->IsSplit());

  app_->ExecuteCommand(kCmdSplitEditor);
  Pump();
  ASSERT_TRUE(editor_->IsSplit());
  EXPECT_TRUE(editor_->RightGroup()->IsShown());
  const wxRect left = editor_->LeftGroup()->GetRect();
  const wxRect right = editor_->RightGroup()->GetRect();
  EXPECT_EQ(right.GetLeft(), left.GetRight() + 1 + 4);
  EXPECT_GT(right.width, 0);

  app_->ExecuteCommand(kCmdMoveToRightPane);
  editor_->MoveDocumentToRightPane(documents[2]);
  EXPECT_TRUE(editor_->IsDocumentInRightPane(documents[1]));
  EXPECT_TRUE(editor_->IsDocumentInRightPane(documents[2]));
  EXPECT_EQ(editor_->LeftGroup()->GetPageCount(), 1u);
  EXPECT_EQ(editor_->RightGroup()->GetPageCount(), 2u);
  // The moved document keeps its view and text.
  EXPECT_EQ(TextOf(*documents[1]), "{}");
  EXPECT_EQ(editor_->RightGroup()->GetPageText(0),
            wxString::FromUTF8(Utf16ToUtf8(documents[1]->DisplayName())));

  // Ctrl+Tab cycles inside the group, wrapping around.
  editor_->ActivateDocument(documents[2], false);
  EXPECT_TRUE(editor_->HandleKey(WXK_TAB, true, true, false));
  EXPECT_EQ(editor_->GetActiveDocument(), documents[1]);
  EXPECT_TRUE(editor_->HandleKey(WXK_TAB, true, true, true));
  EXPECT_EQ(editor_->GetActiveDocument(), documents[2]);

  editor_->ToggleSplit();
  EXPECT_FALSE(editor_->IsSplit());
  EXPECT_EQ(editor_->RightGroup()->GetPageCount(), 0u);
  EXPECT_EQ(editor_->LeftGroup()->GetPageCount(), 3u);
  for (LQuorriDocument* document : documents) {
    EXPECT_TRUE(editor_->IsDocumentInLeftPane(document));
    EXPECT_EQ(TextOf(*document), "{}");
  }

  // Closing a tab activates its right neighbour, the last one its left one.
  editor_->ActivateDocument(documents[0], false);
  const int firstTab = editor_->FindDocumentTab(documents[0]);
  EXPECT_TRUE(app_->CloseDocument(documents[0], false));
  ASSERT_NE(editor_->GetActiveDocument(), nullptr);
  EXPECT_EQ(editor_->FindDocumentTab(editor_->GetActiveDocument()), firstTab);
}

TEST_F(EditorWindow, CharactersOutsideTheBMPKeepPositionsRight) {
  const std::string text =
      "{\"\xF0\x9F\x98\x80\": \"a\xF0\x9D\x84\x9E"
      "b\"}";
  const std::string path = Write("emoji.json", text);
  LQuorriDocument* document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(TextOf(*document), text);
  std::u16string wide;
  document->GetText(wide);
  EXPECT_EQ(wide.size(), 14u);  // two of them surrogate pairs
  LQuorriTextView& view = TextViewOf(*document);
  // The 'b' after the musical symbol is byte 15: the find over the UTF-8 text
  // lands there, and what it selects comes back as that one character.
  bool stopped = false;
  ASSERT_TRUE(view.Find(u"b", true, false, false, false, stopped));
  EXPECT_EQ(view.GetSelectionStart(), 15);
  EXPECT_EQ(view.GetSelectionEnd(), 16);
  std::u16string selected;
  view.GetSelectedText(selected);
  EXPECT_EQ(selected, u"b");
  ASSERT_TRUE(view.Find(u"\U0001D11E", true, false, false, false, stopped));
  EXPECT_EQ(view.GetSelectionStart(), 11);
  EXPECT_EQ(view.GetSelectionLength(), 4);
  view.SetSelection(15, 16);
  std::u16string status;
  view.GetStatusText(status);
  EXPECT_EQ(status.rfind(u"Ln 1   Col ", 0), 0u);
  EXPECT_NE(status.find(u"   Ch 17"), std::u16string::npos);
  // The view reports the caret's place to the frame's status bar.
  Pump();
  EXPECT_EQ(app_->MainFrame()->GetStatusBar()->GetStatusText(2),
            wxString::FromUTF8(Utf16ToUtf8(status)));
  int line = 0, column = 0, length = 0;
  view.GetCaret(line, column, length);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, ControlOf(*document).GetColumn(16) + 1);
  EXPECT_EQ(length, 1);
  // Inserting a text with such a character keeps what follows in its place.
  view.InsertText(u"\U0001F600", 0);
  EXPECT_EQ(ControlOf(*document).GetCharAt(4), '{');
  ControlOf(*document).Undo();
  ControlOf(*document).Colourise(0, -1);
  EXPECT_EQ(ControlOf(*document).GetStyleAt(2), kJSONStyleKey);
  EXPECT_EQ(ControlOf(*document).GetStyleAt(15), kJSONStyleString);
  EXPECT_EQ(ControlOf(*document).GetStyleAt(11), kJSONStyleString);
  // Saving writes the same bytes back.
  Type(*document, 0, " ");
  app_->ExecuteCommand(kCmdSave);
  EXPECT_EQ(ReadWholeFile(path), " " + text);
}

TEST_F(EditorWindow, ALargeFileOpensWithoutStylingAllOfIt) {
  // About 45 MB of JSON, below the text view's limit of 50,000,000 bytes.
  std::string big = "[\n";
  const std::string row =
      "  {\"id\": 12345, \"name\": \"a row of the large test file\", \"ok\": true},\n";
  while (big.size() + row.size() < 45'000'000) big += row;
  big += "  null\n]\n";
  const std::string path = Write("big.json", big);
  big.clear();
  big.shrink_to_fit();

  const auto start = std::chrono::steady_clock::now();
  LQuorriDocument* document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  Pump(10);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "opening a 45 MB file took %.1f s\n", seconds);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  EXPECT_GT(control.GetLength(), 44'000'000);
  // Only what is shown (and a little beyond) is styled; the window keeps
  // answering while the rest waits.
  EXPECT_LT(control.GetEndStyled(), 2'000'000);
  EXPECT_FALSE(TextViewOf(*document).IsWordWrapOn());
  // Jumping to the end styles the way there in slices, one per idle event,
  // so that the window handles its other events in between: the pending
  // events alone never run the slices one after the other to the end.
  control.DocumentEnd();
  control.Refresh();
  control.Update();
  EXPECT_LT(control.GetEndStyled(), control.GetLength() - 100);
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessPendingEvents();
  EXPECT_LT(control.GetEndStyled(), control.GetLength() - 100);
  EXPECT_TRUE(PumpUntil([&] { return control.GetEndStyled() >= control.GetLength() - 2; }, 90));
  EXPECT_EQ(control.GetCharAt(control.GetLength() - 2), ']');
  EXPECT_EQ(control.GetStyleAt(control.GetLength() - 2), kJSONStyleBracket);
}

TEST_F(EditorWindow, TextViewOperationsOnTheRealControl) {
  const std::u16string text = u"<root>\n  <item a=\"1\" b='2'>x</item>\n  <open\n</root>\n";
  LQuorriDocument* document =
      editor_->LoadDocument(u"", u"", &text, kFormatUndetermined, nullptr, kViewNone);
  ASSERT_NE(document, nullptr);
  LQuorriTextView& view = TextViewOf(*document);
  // A new document is named "Untitled<n>", which counts as JSON; a text
  // without any name is looked at: '<' after blanks is XML.
  EXPECT_EQ(document->Format(), kFormatJSON);
  document->SetTitle(u"");
  EXPECT_EQ(view.DetectSyntax(true), kSyntaxXML);
  EXPECT_EQ(ControlOf(*document).GetLexer(), wxSTC_LEX_XML);

  EXPECT_TRUE(view.GoToPosition(1, 1, 0, 0));
  EXPECT_EQ(view.GetSelectionStart(), 0);
  EXPECT_EQ(view.GetSelectionEnd(), 0);
  // A negative length with a column beyond the line: from after the first
  // non-blank character to the line end.
  EXPECT_TRUE(view.GoToPosition(2, 80, -1, 0));
  EXPECT_EQ(view.GetSelectionStart(), 10);
  EXPECT_EQ(view.GetSelectionEnd(), 7 + 28);  // the line end, before its line feed

  // The start tag around a parser's position; none without a '>' on the line.
  EXPECT_TRUE(view.SelectTagAt(2, 8));
  EXPECT_EQ(view.GetSelectionStart(), 9);
  EXPECT_EQ(view.GetSelectionEnd(), 27);
  view.SetSelection(0, 0);
  EXPECT_FALSE(view.SelectTagAt(3, 4));
  EXPECT_EQ(view.GetSelectionLength(), 0);

  // The attribute at the caret; a single-quoted value is not recognised.
  ControlOf(*document).Colourise(0, -1);
  std::u16string name, value;
  int nameStart = -1, before = 0;
  view.SetSelection(16, 16);  // inside the value of a
  ASSERT_TRUE(view.GetAttributeAtCaret(name, value, nameStart, before));
  EXPECT_EQ(name, u"a");
  EXPECT_EQ(value, u"1");
  EXPECT_EQ(nameStart, 15);

  // Findings: one per start, both lines marked, the last annotation wins,
  // a range reaching the text's end is ignored.
  auto finding = [](const char16_t* text, int kind) {
    auto result = std::make_unique<LValidateResult>();
    result->SetDescription(text);
    result->kind = kind;
    return result;
  };
  view.ClearValidationMarks(kIndicatorError);
  view.AddValidationMark(10, 12, finding(u"<strong>first</strong>\n", kValidateResultError));
  view.AddValidationMark(10, 14, finding(u"second", kValidateResultWarning));
  view.AddValidationMark(0, ControlOf(*document).GetLength(), finding(u"whole", 2));
  ASSERT_EQ(view.Findings().size(), 1u);
  EXPECT_EQ(view.Findings().begin()->second->description, u"<strong>first</strong>\n");
  EXPECT_EQ(ControlOf(*document).AnnotationGetText(1), "second");
  EXPECT_EQ(
      ControlOf(*document).MarkerGet(1) & ((1 << kMarkerErrorLine) | (1 << kMarkerWarningLine)),
      (1 << kMarkerErrorLine) | (1 << kMarkerWarningLine));
  EXPECT_EQ(PrepareAnnotationText(u"<strong>a</strong> b\n\n"), "a b");
  view.ClearValidationMarks(kIndicatorError);
  EXPECT_TRUE(view.Findings().empty());
  EXPECT_EQ(ControlOf(*document).MarkerGet(1), 0);

  // A named document with another extension is JSON; yaml is YAML.
  document->SetTitle(u"notes.txt");
  EXPECT_EQ(view.DetectSyntax(false), kSyntaxJSON);
  document->SetTitle(u"conf.YAML");
  EXPECT_EQ(view.DetectSyntax(false), kSyntaxYAML);
  EXPECT_EQ(ControlOf(*document).GetLexer(), wxSTC_LEX_YAML);
}

TEST_F(EditorWindow, KeysTypeIndentUndoAndCycleTabs) {
  const std::string path = Write("keys.json", "{\n\t\"a\": 1\n}\n");
  const std::u16string other = u"[]";
  LQuorriDocument* second =
      editor_->LoadDocument(u"", u"", &other, kFormatJSON, nullptr, kViewNone);
  LQuorriDocument* document = OpenQueued(path);
  ASSERT_NE(document, nullptr);
  ASSERT_NE(second, nullptr);
  app_->MainFrame()->Raise();
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  control.SetFocus();
  control.GotoPos(9);  // after "1" on the second line
  Pump();
  ASSERT_EQ(wxWindow::FindFocus(), &control);

  // Typed keys reach the document; a new line takes the line's indentation.
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  sim.Text("\"b\"");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(*document).find("\"b\"") != std::string::npos; }, 5));
  EXPECT_EQ(TextOf(*document), "{\n\t\"a\": 1\n\t\"b\"\n}\n");
  EXPECT_TRUE(document->IsModified(false));

  // The frame's Undo goes to the view that has the focus.
  wxCommandEvent undo(wxEVT_MENU, ToToolkitId(kCmdEditUndo));
  while (control.CanUndo()) app_->MainFrame()->ProcessWindowEvent(undo);
  Pump();
  EXPECT_EQ(TextOf(*document), "{\n\t\"a\": 1\n}\n");
  EXPECT_FALSE(document->IsModified(false));

  // Ctrl+Tab goes to the group's next tab, wrapping around.
  ASSERT_EQ(editor_->GetActiveDocument(), document);
  sim.Char(WXK_TAB, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return editor_->GetActiveDocument() == second; }, 5));
  EXPECT_EQ(wxWindow::FindFocus(), &ControlOf(*second));
}

TEST_F(EditorWindow, AFileBeyondTheTextViewLimitOpensInTheLargeFileView) {
  const std::uint32_t limit = app_->Options().LargeFileViewSize;
  app_->Options().LargeFileViewSize = 1;
  const std::string path = Write("over.json", "[" + std::string(1'200'000, ' ') + "]");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  app_->Options().LargeFileViewSize = limit;
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->ViewKind(), kViewLargeFile);
  EXPECT_TRUE(Dialogs().questions.empty());
  ASSERT_NE(document->GetActiveView()->GetWindow(), nullptr);
  EXPECT_TRUE(document->GetActiveView()->GetWindow()->IsShown());
  std::u16string status;
  EXPECT_EQ(document->GetActiveView()->GetStatusText(status), u"Ch 1") << "one long line: segments";
}

TEST_F(EditorWindow, SideBySideDocumentsTakeTheLooksColours) {
  const std::string json = Write("side.json",
                                 "{\n  \"name\": \"Tesloom\",\n  \"tags\": [\"json\", \"xml\"],\n"
                                 "  \"size\": 42,\n  \"ok\": true,\n  \"none\": null\n}\n");
  const std::string xml = Write("side.xml",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n"
                                "<catalog lang=\"en\">\n  <book id=\"b1\">Text &amp; more</book>\n"
                                "  <![CDATA[raw]]>\n</catalog>\n");
  LQuorriDocument* left = OpenQueued(json);
  LQuorriDocument* right = OpenQueued(xml);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  editor_->ToggleSplit();
  editor_->MoveDocumentToRightPane(right);
  editor_->ActivateDocument(left, true);
  app_->MainFrame()->Raise();
  Pump(20);

  const bool dark = windowtest::DarkRun();
  EXPECT_EQ(app_->Options().ActiveUIMode, dark ? 2u : 1u);
  struct Side {
    LQuorriDocument* document;
    const char16_t* tag;
  };
  for (const Side& side :
       {Side{left, u"color_json_background"}, Side{right, u"color_xml_background"}}) {
    const std::uint32_t expected = SchemeColor(app_->Colors(), side.tag, 0xFAFAFA);
    if (dark) {
      EXPECT_EQ(expected, 0x2D2D2Du);
    }
    const wxColour back = ControlOf(*side.document).StyleGetBackground(0);
    EXPECT_EQ(back.GetRGB(),
              wxColour(expected & 0xFF, (expected >> 8) & 0xFF, (expected >> 16) & 0xFF).GetRGB());
    EXPECT_TRUE(ControlOf(*side.document).IsShownOnScreen());
  }
  const wxRect leftRect = ControlOf(*left).GetScreenRect();
  const wxRect rightRect = ControlOf(*right).GetScreenRect();
  EXPECT_LT(leftRect.GetRight(), rightRect.GetLeft());
  windowtest::SaveScreenshot(dark ? "editor-side-by-side-dark" : "editor-side-by-side-light");
}

}  // namespace
