// The text view's editing help in the running program, with real keys and
// mouse: schema-driven completion, the hover tip over a reference and
// Ctrl+click to its target, the caret's pointer in the status line, the caret
// kept across a view switch, the Elements and Schema Info panes, and the XML
// help (the open elements from the real XML lexer, a start tag closed on '>',
// the fold block selected with Ctrl+Shift).

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriElementsPane.h"
#include "frame/panes/LQuorriSchemaInfoPane.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::WriteWholeFile;
using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// The members differ on purpose: id is the only required one, status has an enumeration and no
// type, and item is a reference, so the place where it is listed and the place that defines it are
// not the same.
constexpr const char* kOrderSchema = R"({
  "type": "object",
  "required": ["id"],
  "properties": {
    "id": {"type": "string"},
    "status": {"enum": ["open", "closed"]},
    "item": {"$ref": "#/definitions/item"}
  },
  "definitions": {
    "item": {"type": "object", "properties": {"sku": {"type": "string"}}}
  }
}
)";

// item has the default minOccurs of 1 and is therefore required, while note is optional. The panes
// and the completion list are checked against these two names.
constexpr const char* kListSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="list">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="item" type="xs:string" maxOccurs="unbounded"/>
        <xs:element name="note" type="xs:string" minOccurs="0"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// All tests share one running program and its main frame. Each test therefore starts and ends with
// no open document, and restores the one setting that a test here switches.
class EditingHelpWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    editor_ = app_->EditorWindow();
    ASSERT_NE(editor_, nullptr);
    // Closing a document takes it out of the list, so the loop asks for the front one again each
    // time instead of walking a list that changes under it.
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    // The test's name is part of the folder, so files such as list.xsd that several tests write do
    // not overwrite each other.
    folder_ = windowtest::RunFolder() + "/help-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    // Simulated keys and clicks go to whatever window is in front, not to a chosen one, so the
    // frame has to be raised first.
    app_->MainFrame()->Raise();
    Pump();
  }
  void TearDown() override {
    // The command toggles the setting, so it is run only when the setting is on. Left on, it would
    // replace the parent path that other tests expect in the status line.
    if (app_->IsJSONPointerInStatusLine()) app_->ExecuteCommand(kCmdShowJSONPointerInStatusLine);
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    Pump();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    WriteWholeFile(path, bytes);
    return path;
  }
  // Writes the file and opens it by its path with the format left undetermined. The events are
  // pumped before the return, but background work may still be running, so tests wait for its
  // results themselves.
  LQuorriDocument* Open(const std::string& name, const std::string& bytes) {
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(Write(name, bytes)), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  // An instance document checked against the order schema.
  LQuorriDocument* OpenOrder(const std::string& text) {
    // The schema must be on disk before the association is updated. Its path is given relative,
    // and the file lies beside order.json.
    Write("order.schema.json", kOrderSchema);
    LQuorriDocument* document = Open("order.json", text);
    if (document == nullptr) return nullptr;
    LDocumentAssociations associations;
    associations.jsonSchemaPath = u"order.schema.json";
    document->SetAssociations(associations);
    document->UpdateSchemaAssociation();
    Pump();
    return document;
  }
  static LQuorriTextView& ViewOf(LQuorriDocument& document) {
    // The cast to a reference throws std::bad_cast if the document's text view is of another
    // class, so a wrong setup ends the test here.
    return dynamic_cast<LQuorriTextView&>(document.TextView());
  }
  static LQuorriStyledTextCtrl& ControlOf(LQuorriDocument& document) {
    return *ViewOf(document).Control();
  }
  // The text is returned as UTF-8 because the control counts its positions in UTF-8 bytes. An
  // offset found in this string can thus be used as a caret position directly, which the tests
  // rely on throughout.
  static std::string TextOf(LQuorriDocument& document) {
    std::u16string text;
    document.GetText(text);
    return Utf16ToUtf8(text);
  }
  // The position is a byte offset. The control takes the focus first, since simulated keys reach
  // only the focused window, and GotoPos drops any selection. The pump lets the view react to the
  // new caret before the test goes on.
  void Focus(LQuorriDocument& document, int position) {
    LQuorriStyledTextCtrl& control = ControlOf(document);
    control.SetFocus();
    control.GotoPos(position);
    Pump();
  }
  std::string StatusPane0() {
    return app_->MainFrame()->GetStatusBar()->GetStatusText(0).utf8_string();
  }
  // The document's schema entries for the caret's member are there once the
  // background validation and the caret's pointer job have run.
  bool WaitForEntries(LQuorriDocument& document) {
    // Fifteen seconds is only the upper limit; the wait ends as soon as the first entry is there.
    return PumpUntil([&] { return !document.currentPointerEntries.empty(); }, 15);
  }
  void ShowPane(int id) {
    LQuorriDockPane* pane = app_->MainFrame()->FindPane(id);
    // A pane docked together with others is a notebook page and shows only when its page is
    // selected. For a pane with another parent the cast gives null and nothing has to be switched.
    if (auto* book = dynamic_cast<wxAuiNotebook*>(pane->GetParent()))
      book->SetSelection(static_cast<size_t>(book->GetPageIndex(pane)));
    Pump();
  }

  // A list document of the list schema, with an empty line inside the list.
  LQuorriDocument* OpenList() {
    // The schema is written first, so that it can be found when the document that references it is
    // opened.
    Write("list.xsd", kListSchema);
    return Open("list.xml",
                "<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xsi:noNamespaceSchemaLocation=\"list.xsd\">\n\t\n</list>\n");
  }

  QuorriAppApp* app_ = nullptr;
  LQuorriEditorParentWnd* editor_ = nullptr;
  std::string folder_;
};

TEST_F(EditingHelpWindow, TypingAQuoteOffersTheSchemaNamesAndEnterInsertsOne) {
  LQuorriDocument* document = OpenOrder("{\n\t\"id\": \"a1\",\n\t\n}\n");
  ASSERT_NE(document, nullptr);
  // The match is the line break that ends the empty line, so the caret stands behind that line's
  // tab, where a new member would begin.
  const int inside = static_cast<int>(TextOf(*document).find("\n}"));
  Focus(*document, inside);
  // The names offered come from the schema entries at the caret, so typing has to wait until these
  // have arrived.
  ASSERT_TRUE(WaitForEntries(*document));
  LQuorriStyledTextCtrl& control = ControlOf(*document);

  wxUIActionSimulator sim;
  // One quote brings its partner and the separator, so the line becomes a tab, two quotes, a colon
  // and a space, with the caret between the quotes.
  sim.Text("\"");
  ASSERT_TRUE(PumpUntil([&] { return control.AutoCompActive(); }, 5)) << TextOf(*document);
  // The key separator waits behind the caret; the names of the schema are listed.
  EXPECT_NE(TextOf(*document).find("\t\"\": \n}"), std::string::npos) << TextOf(*document);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "completion-list-dark"
                                                   : "completion-list-light");
  // Of id, status and item only status begins with "st", so Enter has one possible choice. The
  // pump lets the list follow the typed letters before Enter is sent.
  sim.Text("st");
  Pump();
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !control.AutoCompActive(); }, 5));
  Pump();
  EXPECT_NE(TextOf(*document).find("\t\"status\": \n}"), std::string::npos) << TextOf(*document);
  // The caret went behind the separator, ready for the value.
  const std::string text = TextOf(*document);
  // The match begins at the name's closing quote; quote, colon and space are three bytes, so the
  // expected caret is just before the line break.
  EXPECT_EQ(control.GetCurrentPos(), static_cast<int>(text.find("\": \n}") + 3));
}

TEST_F(EditingHelpWindow, ThePointerShowsInTheStatusLineAndSurvivesAViewSwitch) {
  LQuorriDocument* document = Open("plain.json", "{\n\t\"a\": {\n\t\t\"b\": [1, 2, 3]\n\t}\n}\n");
  ASSERT_NE(document, nullptr);
  // The digit 2 occurs once in the text, inside the array of b, which makes b in a the member at
  // the caret.
  const int two = static_cast<int>(TextOf(*document).find("2"));
  Focus(*document, two);
  // Without the switch the status line shows the parent path.
  ASSERT_TRUE(PumpUntil([&] { return StatusPane0() == "{ a / { b"; }, 5)) << StatusPane0();

  ASSERT_TRUE(app_->ExecuteCommand(kCmdShowJSONPointerInStatusLine));
  // Moving the caret makes the status line be worked out anew after the switch. The new position
  // is still in the same array, and the array index does not show in the pointer.
  ControlOf(*document).GotoPos(two + 1);
  // The pointer is the member's whose name comes last before the caret.
  ASSERT_TRUE(PumpUntil([&] { return StatusPane0() == "/a/b"; }, 5)) << StatusPane0();
  std::u16string pointer;
  std::unique_ptr<LValidateResults> results;
  ASSERT_TRUE(document->GetActiveView()->GetJSONPointerAtCaret(pointer, results));
  EXPECT_EQ(pointer, u"/a/b");
  // The same string receives both forms in turn: the pointer "/a/b", then the path ".a.b".
  ASSERT_TRUE(document->GetActiveView()->GetJSONPathAtCaret(pointer, results));
  EXPECT_EQ(pointer, u".a.b");

  // To the grid and back: the caret stands on the same member again.
  ControlOf(*document).GotoPos(static_cast<int>(TextOf(*document).find("\"b\"") + 1));
  Pump();
  // The grid has no text caret, so the position has to be carried through the selected member.
  // Only the line is compared afterwards, counted from 1; the column may differ.
  ASSERT_TRUE(editor_->SwitchActiveDocumentView(kViewGrid, true));
  Pump();
  ASSERT_TRUE(editor_->SwitchActiveDocumentView(kViewText, true));
  Pump();
  int line = 0, column = 0, length = 0;
  document->GetActiveView()->GetCaret(line, column, length);
  EXPECT_EQ(line, 3);
}

TEST_F(EditingHelpWindow, TheElementsPaneListsTheSchemaAndAClickOpensTheDefinition) {
  LQuorriDocument* document = OpenOrder("{\n\t\"id\": \"a1\",\n\t\"item\": {}\n}\n");
  ASSERT_NE(document, nullptr);
  // Inside the top object, before its members.
  Focus(*document, 1);
  ASSERT_TRUE(WaitForEntries(*document));
  ShowPane(kPaneElements);
  LQuorriElementsPane* elements = app_->MainFrame()->ElementsPane();
  // The document has only id and item, so a count of three shows that the rows come from the
  // schema's properties and not from the members present.
  ASSERT_TRUE(PumpUntil([&] { return elements->Grid().Rows().size() == 3; }, 10))
      << elements->Grid().Rows().size() << " shown " << document->IsShownInContextPanes();
  std::vector<std::string> names;
  for (const LElementsInfoData* row : elements->Grid().Rows())
    names.push_back(Utf16ToUtf8(row->name));
  EXPECT_EQ(names, (std::vector<std::string>{"id", "status", "item"}));
  EXPECT_TRUE(elements->Grid().Rows()[0]->required);
  // The row keeps the place where the member is listed, /properties/item, and not the target of
  // its reference, /definitions/item.
  EXPECT_EQ(elements->Grid().Rows()[2]->schemaPointer, u"/properties/item");

  LQuorriSchemaInfoPane* info = app_->MainFrame()->SchemaInfoPane();
  ShowPane(kPaneSchemaInfo);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "elements-schema-info-dark"
                                                   : "elements-schema-info-light");

  // A click on the "item" row opens the schema at its definition.
  LElementsInfoGrid& grid = elements->Grid();
  wxUIActionSimulator mouse;
  // The rows are equally high and start at the top of the grid, so the middle of the third row is
  // two and a half row heights down: with a height of 20 that is 50.
  mouse.MouseMove(grid.ClientToScreen(wxPoint(10, grid.RowHeight() * 2 + grid.RowHeight() / 2)));
  Pump();
  mouse.MouseClick();
  // The schema has so far only been written to disk, never opened, so finding it among the open
  // documents proves that the click opened it.
  LQuorriDocument* schema = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        schema = editor_->FindDocumentByPath(Utf8ToUtf16(folder_ + "/order.schema.json"));
        return schema != nullptr;
      },
      5));
  EXPECT_EQ(editor_->GetActiveDocument(), schema);
  std::u16string selected;
  schema->GetActiveView()->GetSelectedText(selected);
  // It is enough that the selection contains the name; how far it reaches is left open.
  EXPECT_NE(selected.find(u"item"), std::u16string::npos) << Utf16ToUtf8(selected);
  (void)info;
}

TEST_F(EditingHelpWindow, HoverOverAReferenceShowsItsTargetAndCtrlClickGoesThere) {
  LQuorriDocument* schema =
      Open("ref.schema.json",
           "{\n\t\"$schema\": \"http://json-schema.org/draft-07/schema#\",\n"
           "\t\"properties\": {\n\t\t\"a\": {\"$ref\": \"#/definitions/thing\"}\n"
           "\t},\n\t\"definitions\": {\n\t\t\"thing\": {\"type\": \"string\"}\n"
           "\t}\n}\n");
  ASSERT_NE(schema, nullptr);
  ASSERT_TRUE(schema->IsJSONSchema());
  // The analysis of the schema runs in the background. The test goes on once at least one finding
  // has a marked place in the text, and the message on failure tells how many findings there were.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& f : schema->analysisFindings)
          if (f.firstMarked > 0) return true;
        return false;
      },
      15))
      << schema->analysisFindings.size();
  LQuorriStyledTextCtrl& control = ControlOf(*schema);
  // Four bytes into the reference, so the point is well inside it and not on its edge.
  const int target = static_cast<int>(TextOf(*schema).find("#/definitions/thing") + 4);
  control.SetFocus();
  Pump();
  wxUIActionSimulator mouse;
  // PointFromPosition gives the top left corner of a character. Two pixels to the right and half a
  // line down is a point on the character itself, which the mouse can hit without landing on its
  // neighbour or the line above.
  const wxPoint at(control.PointFromPosition(target).x + 2,
                   control.PointFromPosition(target).y + control.TextHeight(0) / 2);
  mouse.MouseMove(control.ClientToScreen(at));
  ASSERT_TRUE(PumpUntil(
      [&] { return ViewOf(*schema).ShownCallTip().find("CTRL + Left-click") != std::string::npos; },
      6))
      << ViewOf(*schema).ShownCallTip();
  EXPECT_NE(ViewOf(*schema).ShownCallTip().find("Pointer: /definitions/thing"), std::string::npos);

  // The simulator holds the key down until it is released, so KeyUp must follow the click;
  // otherwise Ctrl would stay pressed for everything typed later in the run.
  mouse.KeyDown(WXK_CONTROL);
  mouse.MouseClick();
  mouse.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Lines are compared, as the exact column of the caret at the target does not matter. The
        // searched text with its colon and brace occurs only at the definition, not in the
        // reference.
        return control.LineFromPosition(control.GetCurrentPos()) ==
               control.LineFromPosition(static_cast<int>(TextOf(*schema).find("\"thing\": {")));
      },
      5))
      << control.GetCurrentPos();

  // The tip again, then another document takes the focus: the tip goes with it.
  mouse.MouseMove(control.ClientToScreen(at) + wxPoint(0, 1));
  ASSERT_TRUE(PumpUntil([&] { return control.CallTipActive(); }, 6));
  LQuorriDocument* other = Open("other.json", "{}\n");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !control.CallTipActive(); }, 5));
  // The view's record of the tip must be cleared together with the tip, not only the control's
  // window.
  EXPECT_TRUE(ViewOf(*schema).ShownCallTip().empty());
}

TEST_F(EditingHelpWindow, XMLOpenElementsComeFromTheXMLLexer) {
  struct Case {
    const char* text;
    const char* caretAfter;  // the caret stands right after this text
    const char* path;
  };
  // The first and last cases differ only in the case of the end tag: </b> closes <b> and leaves a,
  // while </B> closes nothing and b stays open. The third shows that an empty-element tag is not
  // counted once the caret is behind it.
  for (const Case& c : {
           Case{"<a><b></b>\n</a>\n", "</b>", "<a> "},
           Case{"<a x=\"1\"><b>text</b></a>\n", "<b>te", "<a> <b> "},
           Case{"<a><br/>\n</a>\n", "<br/>", "<a> "},
           Case{"<a><b></B>\n</a>\n", "</B>", "<a> <b> "},
       }) {
    LQuorriDocument* document = Open("scan.xml", c.text);
    ASSERT_NE(document, nullptr) << c.text;
    const std::string text = TextOf(*document);
    // The start of the match plus its length: in the first case </b> is found at 6 and is 4 long,
    // so the caret goes to 10.
    Focus(*document, static_cast<int>(text.find(c.caretAfter) + std::string(c.caretAfter).size()));
    // The scan may take more than one step, and until it is complete the list of open elements can
    // be partial. The path is therefore read only after the flag is set.
    ASSERT_TRUE(PumpUntil([&] { return ViewOf(*document).XMLCaretContext().scanComplete; }, 5));
    EXPECT_EQ(Utf16ToUtf8(BuildXMLParentPathText(ViewOf(*document).XMLCaretContext())), c.path)
        << c.text;
    EXPECT_TRUE(PumpUntil([&] { return StatusPane0() == c.path; }, 5)) << StatusPane0();
    // Each case writes to the same scan.xml, so the document must be closed before the next case
    // opens the file with other content.
    app_->CloseDocument(document, true);
    Pump();
  }
}

TEST_F(EditingHelpWindow, AClosingAngleBracketEndsTheStartTagAndCtrlShiftSelectsTheBlock) {
  LQuorriDocument* document = Open("typing.xml", "<list>\n\t<item\n</list>\n");
  ASSERT_NE(document, nullptr);
  // The length of "<item" is 5, so the caret stands at the end of the unfinished start tag.
  const int afterItem = static_cast<int>(TextOf(*document).find("<item") + 5);
  Focus(*document, afterItem);
  wxUIActionSimulator sim;
  sim.Text(">");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(*document).find("</item>") != std::string::npos; }, 5))
      << TextOf(*document);
  EXPECT_EQ(TextOf(*document), "<list>\n\t<item></item>\n</list>\n");
  // The caret is moved by the typed bracket alone and ends up between the two tags, ready for
  // content.
  EXPECT_EQ(ControlOf(*document).GetCurrentPos(), afterItem + 1);
  // An end tag typed to its end gets nothing more.
  ControlOf(*document).GotoPos(static_cast<int>(TextOf(*document).find("</item") + 6));
  Pump();
  sim.Char(WXK_DELETE);
  sim.Text(">");
  // When nothing should happen there is no condition to wait for, so the events are pumped for
  // longer, to let an unwanted insertion show before the comparison.
  Pump(10);
  EXPECT_EQ(TextOf(*document), "<list>\n\t<item></item>\n</list>\n");

  // Ctrl+Shift+Right from before "list" into its name selects the element's block.
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  control.GotoPos(0);
  Pump();
  // The modifiers are held while the selection change arrives.
  sim.KeyDown(WXK_CONTROL);
  sim.KeyDown(WXK_SHIFT);
  sim.KeyDown(WXK_RIGHT);
  sim.KeyUp(WXK_RIGHT);
  Pump(10);
  sim.KeyUp(WXK_SHIFT);
  sim.KeyUp(WXK_CONTROL);
  // The first line, <list>, is only six characters long, so an end beyond 10 cannot come from the
  // plain word step that these keys make by themselves.
  ASSERT_TRUE(PumpUntil([&] { return control.GetSelectionEnd() > 10; }, 5))
      << control.GetSelectionStart() << " " << control.GetSelectionEnd();
  EXPECT_EQ(control.GetSelectionStart(), 0);
  // The block reaches to the end of its end tag, which is 7 characters long.
  EXPECT_EQ(control.GetSelectionEnd(), static_cast<int>(TextOf(*document).find("</list>") + 7));
}

TEST_F(EditingHelpWindow, AnXMLSchemaFillsTheElementsAndSchemaInfoPanes) {
  Write("list.xsd", kListSchema);
  LQuorriDocument* document = OpenList();
  ASSERT_NE(document, nullptr);
  // The caret goes between the tab and the line break of the empty line, directly inside list and
  // in no child.
  const int inside = static_cast<int>(TextOf(*document).find("\t\n") + 1);
  Focus(*document, inside);
  ShowPane(kPaneElements);
  LQuorriElementsPane* elements = app_->MainFrame()->ElementsPane();
  // The list in the document is empty, so both rows come from the content model.
  ASSERT_TRUE(PumpUntil([&] { return elements->Grid().Rows().size() == 2; }, 10))
      << elements->Grid().Rows().size();
  EXPECT_EQ(elements->Grid().Rows()[0]->name, u"item");
  // Being required follows from minOccurs: item has the default of 1, note has 0.
  EXPECT_TRUE(elements->Grid().Rows()[0]->required);
  EXPECT_FALSE(elements->Grid().Rows()[1]->required);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with "list" on a line of its own.
  EXPECT_EQ(Utf16ToUtf8(app_->MainFrame()->SchemaInfoPane()->InfoText()).rfind("list\n", 0), 0u)
      << Utf16ToUtf8(app_->MainFrame()->SchemaInfoPane()->InfoText());
  // Inside an element's text the pane tells of that element, as on its tag.
  LQuorriDocument* items = Open("items.xml",
                                "<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xsi:noNamespaceSchemaLocation=\"list.xsd\">\n"
                                "\t<item>some text</item>\n</list>\n");
  ASSERT_NE(items, nullptr);
  // The caret stands in the middle of the word "some", away from both tags.
  Focus(*items, static_cast<int>(TextOf(*items).find("some") + 2));
  ASSERT_TRUE(PumpUntil(
      [&] {
        return Utf16ToUtf8(app_->MainFrame()->SchemaInfoPane()->InfoText()).rfind("item\n", 0) ==
               0u;
      },
      10))
      << Utf16ToUtf8(app_->MainFrame()->SchemaInfoPane()->InfoText());
}

// A schema with a target namespace and a local element: a click into the
// text of <title> shows that element's information, as a click on its tag.
TEST_F(EditingHelpWindow, AClickIntoAnElementsTextShowsThatElementsSchemaInfo) {
  // Qualified local elements belong to the target namespace. The document declares that namespace
  // as its default, so title and year match their declarations without a prefix.
  Write("books.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:books"
           xmlns="urn:books" elementFormDefault="qualified">
  <xs:element name="book">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="title" type="xs:string"/>
        <xs:element name="year" type="xs:integer" minOccurs="0"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)");
  LQuorriDocument* document =
      Open("book.xml",
           "<?xml version=\"1.0\"?>\n"
           "<book xmlns=\"urn:books\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "      xsi:schemaLocation=\"urn:books books.xsd\">\n"
           "  <title>Dune and other stories</title>\n  <year>1965</year>\n</book>\n");
  ASSERT_NE(document, nullptr);
  ShowPane(kPaneSchemaInfo);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  auto info = [&] { return Utf16ToUtf8(app_->MainFrame()->SchemaInfoPane()->InfoText()); };
  // Clicks one byte into the first match of the given text and reports whether the caret arrived
  // exactly there. A click that misses thus fails as such, and not later as wrong information in
  // the pane.
  auto clickInto = [&](const std::string& where) {
    const int position = static_cast<int>(TextOf(*document).find(where) + 1);
    app_->MainFrame()->Raise();
    control.SetFocus();
    Pump();
    const wxPoint at(control.PointFromPosition(position).x + 2,
                     control.PointFromPosition(position).y + control.TextHeight(0) / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(control.ClientToScreen(at));
    Pump();
    mouse.MouseClick();
    return PumpUntil([&] { return control.GetCurrentPos() == position; }, 5);
  };
  struct Case {
    const char* tag;   // clicked into the element's name
    const char* text;  // clicked into its text
    const char* element;
  };
  // The first match of "title>" or "year>" is in the start tag, so one byte further is inside the
  // name. Two words of the title are tried, one at its start and one further on.
  const Case cases[] = {
      {"title>", "Dune", "title"}, {"title>", "other", "title"}, {"year>", "1965", "year"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(clickInto(c.tag));
    ASSERT_TRUE(PumpUntil([&] { return info().find(c.element) != std::string::npos; }, 10))
        << info();
    // The pane's text after the click on the tag is the measure for the click into the content;
    // the test does not fix its wording.
    const std::string onTag = info();
    ASSERT_TRUE(clickInto(c.text));
    EXPECT_TRUE(PumpUntil([&] { return info() == onTag; }, 10)) << info() << "\n--\n" << onTag;
  }
  windowtest::SaveScreenshot("schema-info-in-element-text");
}

TEST_F(EditingHelpWindow, TypingALessThanOffersTheAllowedChildrenAndEnterInsertsOne) {
  LQuorriDocument* document = OpenList();
  ASSERT_NE(document, nullptr);
  const int inside = static_cast<int>(TextOf(*document).find("\t\n") + 1);
  Focus(*document, inside);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  // The virtual keyboard's "<" is Shift with the comma key (the key of its
  // own that the keymap also names "less" sends nothing under Xvfb).
  wxUIActionSimulator sim;
  // The shifted comma gives '<' only on a keyboard layout such as the US one.
  sim.Char(',', wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return control.AutoCompActive(); }, 5)) << TextOf(*document);
  // Only the bracket itself was added: the line break follows it directly, with no end tag yet.
  EXPECT_NE(TextOf(*document).find("\t<\n"), std::string::npos) << TextOf(*document);
  // Of the two allowed children, item and note, only note begins with "no", although item comes
  // first in the schema.
  sim.Text("no");
  Pump();
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !control.AutoCompActive(); }, 5));
  Pump();
  // Enter inserts the bare name and leaves the tag open, so that attributes could still be typed.
  EXPECT_NE(TextOf(*document).find("\t<note\n"), std::string::npos) << TextOf(*document);
  // '>' then closes the chosen element.
  sim.Text(">");
  EXPECT_TRUE(PumpUntil(
      [&] { return TextOf(*document).find("\t<note></note>\n") != std::string::npos; }, 5))
      << TextOf(*document);
}

TEST_F(EditingHelpWindow, HoverOverAnInstanceValueShowsWhatItsSchemaSays) {
  LQuorriDocument* document = OpenOrder("{\n\t\"id\": \"a1\",\n\t\"status\": \"open\"\n}\n");
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->IsJSONSchema());
  // The caret is put at the very start, away from status, so a tip about status can only come from
  // the mouse position.
  Focus(*document, 0);
  // The information can be asked for only once the document has its schema, which arrives in the
  // background.
  ASSERT_TRUE(PumpUntil([&] { return document->HasInstanceSchema(); }, 15));
  std::u16string expected;
  ASSERT_TRUE(document->SchemaInformationAt(u"/status", expected));
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  // The match starts at the quote, so two bytes further is the second letter of the value.
  const int value = static_cast<int>(TextOf(*document).find("\"open\"") + 2);
  wxUIActionSimulator mouse;
  const wxPoint at(control.PointFromPosition(value).x + 2,
                   control.PointFromPosition(value).y + control.TextHeight(0) / 2);
  mouse.MouseMove(control.ClientToScreen(at));
  ASSERT_TRUE(PumpUntil([&] { return !ViewOf(*document).ShownCallTip().empty(); }, 6));
  // The tip is the schema's text of "status" (its enumeration), as the
  // Schema Info pane would show it.
  const std::string tip = ViewOf(*document).ShownCallTip();
  // The word "closed" is in the schema's enumeration and nowhere in the document, so the tip must
  // have been built from the schema.
  EXPECT_NE(tip.find("closed"), std::string::npos) << tip;
  // Only the first line is compared. If there is no line break, find returns npos and substr takes
  // the whole text.
  std::string firstLine = Utf16ToUtf8(expected.substr(0, expected.find(u'\n')));
  EXPECT_NE(tip.find(firstLine), std::string::npos) << tip << " / " << firstLine;
}

}  // namespace
