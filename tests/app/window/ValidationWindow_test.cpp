// The checks of open documents in the real program: F11 and F10 fill the
// Results pane with the findings of a JSON document against its schema, of
// an XML document against its XSD and of a well-formedness error; a double
// click takes the caret to the finding, the text shows the background
// findings' marks, and typing the fix validates again and clears them.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kOrderSchema[] = R"({
  "type": "object",
  "required": ["id"],
  "properties": {"id": {"type": "integer"}, "note": {"type": "string"}}
})";

constexpr char kNotesSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="notes"><xs:complexType><xs:sequence>
    <xs:element name="note" type="xs:string" maxOccurs="unbounded"/>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)";

class ValidationWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    frame_->ShowPane(kPaneResults);
    pane_ = frame_->ResultsPane();
    ASSERT_NE(pane_, nullptr);
    testsupport::WriteWholeFile(folder_.path() / "order.schema.json", kOrderSchema);
    testsupport::WriteWholeFile(folder_.path() / "notes.xsd", kNotesSchema);
    Pump();
  }
  void TearDown() override {
    if (app_) app_->CloseAllDocuments();
    Pump();
  }

  LQuorriDocument* Open(const std::string& name, const std::string& text) {
    testsupport::WriteWholeFile(folder_.path() / name, text);
    LQuorriDocument* document = app_->OpenDocument(Utf8ToUtf16((folder_.path() / name).string()),
                                                   nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  // The association the Quick Associations pane would set.
  void AssociateSchema(LQuorriDocument& document) {
    LDocumentAssociations associations;
    associations.jsonSchemaPath = u"order.schema.json";
    document.SetAssociations(associations);
    document.UpdateSchemaAssociation();
  }
  CReportCtrl& Grid() { return *pane_->ValidatorWnd().GetResultsReportCtrl(); }
  std::string Cell(int row, int column) {
    return Utf16ToUtf8(Grid().GetItemText(Grid().GetItemOfRow(row), column));
  }
  // The first row that shows an error.
  int ErrorRow() {
    for (int row = 0; row < Grid().GetRowCount(); ++row)
      if (Cell(row, 1) == "Error") return row;
    return -1;
  }
  bool HasErrorRow() { return ErrorRow() >= 0; }
  void DoubleClickRow(int row) {
    LReportRect cell;
    ASSERT_TRUE(Grid().GetItemRect(Grid().GetItemOfRow(row), 1, cell, RCIR_BOUNDS));
    wxUIActionSimulator mouse;
    mouse.MouseMove(Grid().ClientToScreen(wxPoint(cell.left + 10, cell.top + 5)));
    Pump();
    mouse.MouseDblClick();
    Pump();
  }
  std::pair<int, int> Caret(LQuorriDocument& document) {
    int line = 0, column = 0, length = 0;
    document.GetActiveView()->GetCaret(line, column, length);
    return {line, column};
  }
  // The Results pane painted by its own painting, saved when pictures are
  // asked for; with `frame` also the frame as the screen shows it (the
  // virtual screen gives stale pictures after the first).
  void SavePanePicture(const std::string& name, bool frame) {
    Pump(20);
    if (frame) windowtest::SaveScreenshot(name + "-frame");
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    const wxSize size = pane_->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC memory(bitmap);
      memory.SetBackground(*wxWHITE_BRUSH);
      memory.Clear();
      const wxSize grid = Grid().GetClientSize();
      Grid().DrawItems(memory, LReportRect{0, 0, grid.x, grid.y});
      Grid().DrawHeader(memory);
    }
    bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriResultsPane* pane_ = nullptr;
  testsupport::TempFolder folder_{"docvalid-window"};
};

TEST_F(ValidationWindow, F11OnJSONFindsTheErrorAndTheFixClearsTheMarks) {
  LQuorriDocument* document = Open("order.json", "{\n  \"id\": \"seven\",\n  \"note\": \"x\"\n}\n");
  ASSERT_NE(document, nullptr);
  AssociateSchema(*document);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  ASSERT_TRUE(PumpUntil([&] { return HasErrorRow(); }, 20));
  const int row = ErrorRow();
  EXPECT_EQ(Cell(row, 2), "2");
  EXPECT_EQ(Cell(row, 3), "3");
  LValidateResultRef finding = pane_->ValidatorWnd().FindingOfRow(Grid().GetItemOfRow(row));
  ASSERT_TRUE(finding);
  EXPECT_EQ(Utf16ToUtf8(finding->jsonpointerInstance), "#/id");
  SavePanePicture("results-pane-json-document", true);

  // The caret went to the first finding; from elsewhere a double click takes it back.
  document->GetActiveView()->GoToPosition(4, 1, 0, 0);
  Pump();
  DoubleClickRow(row);
  ASSERT_TRUE(PumpUntil([&] { return Caret(*document).first == 2; }, 5));
  EXPECT_EQ(Caret(*document).second, 3);

  // The background run that the association started marks the finding in the text.
  auto& view = static_cast<LQuorriTextView&>(document->TextView());
  ASSERT_TRUE(PumpUntil([&] { return !view.Findings().empty(); }, 20));
  const std::int64_t mark = view.Findings().begin()->first;
  LEditingComponent* component = view.EditingComponent();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->LineFromPosition(mark), 1);

  // Typing the fix: after the quiet time the background run clears the marks.
  const std::string text(component->Text());
  const auto value = static_cast<std::int64_t>(text.find("\"seven\""));
  component->SetSelection(value, value + 7);
  component->ReplaceSelection("7");
  ASSERT_TRUE(PumpUntil(
      [&] {
        return document->backgroundResults && document->backgroundResults->valid &&
               view.Findings().empty();
      },
      20));
}

// One key typed into a checked document: after the pause the background
// run marks the value the key broke, and the Results pane lists the same
// finding as F11 on that text.
TEST_F(ValidationWindow, AKeyThatBreaksAValueGetsItsMarkAfterThePause) {
  testsupport::WriteWholeFile(folder_.path() / "order.schema.json",
                              R"({"type": "object", "required": ["id"],
                                  "properties": {"id": {"type": "integer", "maximum": 9}}})");
  LQuorriDocument* document = Open("typed.json", "{\n  \"note\": \"x\",\n  \"id\": 7\n}\n");
  ASSERT_NE(document, nullptr);
  AssociateSchema(*document);
  ASSERT_TRUE(PumpUntil(
      [&] { return document->backgroundResults && document->backgroundResults->valid; }, 20));
  auto& view = static_cast<LQuorriTextView&>(document->TextView());
  EXPECT_TRUE(view.Findings().empty());

  // The caret after the 7, as a click there would put it; then the key.
  LQuorriStyledTextCtrl& control = *view.Control();
  const std::string text(view.EditingComponent()->Text());
  control.SetSelection(static_cast<long>(text.find('7') + 1),
                       static_cast<long>(text.find('7') + 1));
  frame_->Raise();
  control.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));
  wxUIActionSimulator keys;
  keys.Char('5');
  ASSERT_TRUE(PumpUntil([&] { return !view.Findings().empty(); }, 20)) << "no mark after the key";
  EXPECT_NE(control.GetText().utf8_string().find("\"id\": 75"), std::string::npos);
  const std::int64_t mark = view.Findings().begin()->first;
  EXPECT_EQ(view.EditingComponent()->LineFromPosition(mark), 2);
  windowtest::SaveScreenshot("background-mark-after-a-key");

  // The background run's findings are what F11 finds on the same text.
  ASSERT_TRUE(document->backgroundResults);
  const std::shared_ptr<const LValidateResults> background = document->backgroundResults;
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  ASSERT_TRUE(PumpUntil([&] { return document->lastCheckResults != background; }, 20));
  ASSERT_TRUE(PumpUntil([&] { return document->lastCheckResults != nullptr; }, 20));
  const auto lines = [](const LValidateResults& results) {
    std::string all;
    for (const auto& finding : results.findings)
      all += std::to_string(finding->kind) + " " + std::to_string(finding->line) + ":" +
             std::to_string(finding->column) + " " + Utf16ToUtf8(finding->jsonpointerInstance) +
             " " + Utf16ToUtf8(finding->description) + "\n";
    return all;
  };
  EXPECT_EQ(lines(*document->lastCheckResults), lines(*background));
  EXPECT_TRUE(HasErrorRow());
}

TEST_F(ValidationWindow, F11OnXMLValidatesAgainstItsSchema) {
  LQuorriDocument* document =
      Open("notes.xml",
           "<notes xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "       xsi:noNamespaceSchemaLocation=\"notes.xsd\">\n"
           "  <note>a</note>\n  <memo>b</memo>\n</notes>\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Format(), kFormatXML);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  ASSERT_TRUE(PumpUntil([&] { return HasErrorRow(); }, 10));
  const int row = ErrorRow();
  EXPECT_EQ(Cell(row, 2), "4");
  SavePanePicture("results-pane-xml-document", false);
  document->GetActiveView()->GoToPosition(1, 1, 0, 0);
  Pump();
  DoubleClickRow(row);
  ASSERT_TRUE(PumpUntil([&] { return Caret(*document).first == 4; }, 5));
}

TEST_F(ValidationWindow, F10ShowsAWellFormednessError) {
  LQuorriDocument* document =
      Open("broken.xml", "<notes>\n  <note>a</note>\n  <note>b</not>\n</notes>\n");
  ASSERT_NE(document, nullptr);
  // Opening checked it already; the command checks again from nothing.
  EXPECT_TRUE(HasErrorRow());
  document->lastCheckResults.reset();
  app_->UpdateResultsPane(false);
  ASSERT_EQ(Grid().GetRowCount(), 0);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCheckJSONWellFormed));
  ASSERT_TRUE(PumpUntil([&] { return HasErrorRow(); }, 10));
  EXPECT_EQ(Cell(ErrorRow(), 2), "3");
  ASSERT_TRUE(document->lastCheckResults);
  EXPECT_TRUE(document->lastCheckResults->wellFormedMode);
  EXPECT_FALSE(document->lastCheckResults->wellFormed);
}

// A schema document is checked as Quorri checks a schema, against the
// meta-schema its "$schema" names (draft-07 when it names none): F11 lists
// each of the check's findings at its line and column, a member's at its
// name.
TEST_F(ValidationWindow, F11OnASchemaDocumentListsWhatItsMetaSchemaRejects) {
  const std::u16string text =
      u"{\n  \"type\": \"object\",\n  \"properties\": {\n    \"name\": {\"minLength\": -1},\n"
      u"    \"tags\": {\"type\": \"strin\"}\n  }\n}\n";
  LQuorriDocument* document = Open("shop.schema.json", Utf16ToUtf8(text));
  ASSERT_NE(document, nullptr);
  LDocumentAssociations associations = document->Associations();
  associations.isJSONSchema = true;
  document->SetAssociations(associations);
  document->UpdateSchemaAssociation();
  Pump();
  document->lastCheckResults.reset();
  frame_->Raise();
  document->GetActiveView()->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return HasErrorRow(); }, 20));
  SavePanePicture("results-pane-schema-document", true);

  std::u16string error;
  const auto quorri = CheckSchemaAgainstMetaSchema(text, document->Path(), error);
  ASSERT_TRUE(quorri) << Utf16ToUtf8(error);
  ASSERT_FALSE(quorri->valid);
  std::multiset<std::string> expected, shown;
  for (const auto& finding : quorri->findings)
    if (finding->kind == kValidateResultError)
      expected.insert(std::to_string(finding->line) + ":" + std::to_string(finding->column) + " " +
                      Utf16ToUtf8(finding->jsonpointerInstance));
  for (int row = 0; row < Grid().GetRowCount(); ++row) {
    if (Cell(row, 1) != "Error") continue;
    LValidateResultRef finding = pane_->ValidatorWnd().FindingOfRow(Grid().GetItemOfRow(row));
    ASSERT_TRUE(finding);
    shown.insert(Cell(row, 2) + ":" + Cell(row, 3) + " " +
                 Utf16ToUtf8(finding->jsonpointerInstance));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(expected.count("4:14 #/properties/name/minLength"));
  EXPECT_TRUE(expected.count("5:14 #/properties/tags/type"));
}

}  // namespace
