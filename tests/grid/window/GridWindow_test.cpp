// The grid view as a user meets it: a JSON file opens in the grid, a click on
// a value opens its editor, typing and Enter add a member, a box is dragged,
// Ctrl+Z takes the drag back and Ctrl+S saves what the boxes hold; the same
// for an XML document.

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "commands/FrameCommands.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "grid/docview/GridPaths.h"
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GridWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    app_->Options().OnOpenJSONUseGrid = true;
    // The built-in file extensions name the text view for "json"; without
    // that entry the setting decides, as for a user who removed it.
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
    if (app_ && app_->MainFrame()) CloseEveryDocument();
    app_->Options().OnOpenJSONUseGrid = false;
    if (!savedEntry_.Extension.empty()) app_->FileExtensions().Entries.push_back(savedEntry_);
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_.path() / name).string();
    testsupport::WriteWholeFile(path, text);
    return path;
  }
  // Opens a file, shows it in the grid and focuses the grid.
  LGridView* OpenInGrid(const std::string& path, LQuorriDocument*& document) {
    document = app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
    if (!document) return nullptr;
    Pump();
    if (document->ViewKind() != kViewGrid &&
        !document->SwitchView(kViewGrid, true, nullptr, document->Format()))
      return nullptr;
    LGridView* grid = GridOf(document);
    if (grid) Focus(grid);
    return grid;
  }
  LGridView* GridOf(LQuorriDocument* document) {
    auto* view = dynamic_cast<LQuorriGridView*>(document ? document->GetActiveView() : nullptr);
    return view ? view->Grid() : nullptr;
  }
  // The screen point of a box's value or name part.
  wxPoint PointOf(LGridView* grid, LGridBox* box, bool value) {
    const int x = value ? grid->NameColumnWidth() + 30 : box->x + grid->RowHeight() + 8;
    return grid->ClientToScreen(wxPoint(x, box->y - grid->ScrollY() + grid->RowHeight() / 2));
  }
  void Click(const wxPoint& point) {
    sim_.MouseMove(point);
    Pump(3);
    sim_.MouseClick();
    Pump(3);
  }
  void Screenshot(const std::string& name) {
    const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    app_->MainFrame()->Refresh();
    app_->MainFrame()->Update();
    Pump(20);
    ImageOf(app_->MainFrame())
        .SaveFile(std::string(folder) + "/" + name + (windowtest::DarkRun() ? "-dark" : "-light") +
                      ".png",
                  wxBITMAP_TYPE_PNG);
  }
  // What the grid shows on the screen now, read from the X server: the
  // toolkit's screen device context keeps showing its first capture.
  wxImage ImageOf(wxWindow* window) {
    const wxRect area = window->GetScreenRect();
    Display* display = wxGetX11Display();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                             area.height, AllPlanes, ZPixmap);
    wxImage image(area.width, area.height);
    if (!shot) return image;
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
      }
    }
    XDestroyImage(shot);
    return image;
  }
  void Focus(LGridView* grid) {
    app_->MainFrame()->Raise();
    grid->SetFocus();
    Pump(10);
  }

  QuorriAppApp* app_ = nullptr;
  LFileExtensionEntry savedEntry_;
  testsupport::TempFolder folder_{"grid-window"};
  wxUIActionSimulator sim_;
};

TEST_F(GridWindow, JSONFileOpensInTheGridAndTheEditsAreSaved) {
  const std::string path =
      Write("people.json", "{\n\t\"name\": \"old\",\n\t\"list\": [\n\t\t1,\n\t\t2\n\t]\n}");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  ASSERT_EQ(document->ViewKind(), kViewGrid);
  LGridView* grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->IsShownOnScreen());
  Focus(grid);

  // A click on the value opens its editor; the typed text replaces it.
  LGridBox* name = FindGridBoxByPointer(u"/name", grid->GetRoot());
  ASSERT_NE(name, nullptr);
  Click(PointOf(grid, name, true));
  ASSERT_TRUE(
      PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartValue; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("new");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "new"; }, 5));
  // Enter commits the edit and nothing else; Escape then has nothing to take back.
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing() && grid->IsSelected(name); }, 5));
  sim_.Char(WXK_ESCAPE);
  Pump(5);
  EXPECT_EQ(name->parent->children.size(), 2u);
  // "Append value" of the context menu names a new last member.
  auto* view = dynamic_cast<LQuorriGridView*>(document->GetActiveView());
  ASSERT_TRUE(view->ExecuteGridCommand(33057));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartName; }, 5));
  sim_.Text("added");
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(
      PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartValue; }, 5));
  sim_.Text("yes");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "yes"; }, 5));
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  EXPECT_TRUE(document->IsModified(false));
  Screenshot("grid-view");

  // Drag the second item above the first.
  LGridBox* second = FindGridBoxByPointer(u"/list/1", grid->GetRoot());
  LGridBox* first = FindGridBoxByPointer(u"/list/0", grid->GetRoot());
  ASSERT_NE(second, nullptr);
  Click(PointOf(grid, second, false));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(second); }, 5));
  sim_.MouseMove(PointOf(grid, second, false));
  Pump(3);
  sim_.MouseDown();
  Pump(3);
  const wxPoint target = grid->ClientToScreen(
      wxPoint(first->x + grid->RowHeight() + 8, first->y - grid->ScrollY() + 2));
  for (int step = 1; step <= 5; ++step) {
    const wxPoint from = PointOf(grid, second, false);
    sim_.MouseMove(from + (target - from) * step / 5);
    Pump(2);
  }
  sim_.MouseUp();
  Pump(5);
  std::u16string text;
  document->GetText(text);
  EXPECT_NE(text.find(u"[\n\t\t2,\n\t\t1\n\t]"), std::u16string::npos) << Utf16ToUtf8(text);

  // Ctrl+Z takes the drag back.
  Focus(grid);
  sim_.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil(
      [&] {
        document->GetText(text);
        return text.find(u"[\n\t\t1,\n\t\t2\n\t]") != std::u16string::npos;
      },
      5))
      << Utf16ToUtf8(text);

  // Ctrl+S writes what the boxes hold.
  sim_.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !document->IsModified(false); }, 5));
  EXPECT_EQ(ReadFile(path),
            "{\n\t\"name\": \"new\",\n\t\"list\": [\n\t\t1,\n\t\t2\n\t],\n\t\"added\": \"yes\"\n}");
}

// The saved file differs from the one read only in the edited value, which
// is escaped for its single quotes; the rest keeps its bytes (odd
// indentation, a comment, CDATA, CRLF).
TEST_F(GridWindow, XMLDocumentIsEditedAndSavedInTheGrid) {
  const std::string original =
      "<?xml version='1.0' encoding=\"UTF-8\"?>\r\n<!--  note -->\r\n<doc>\r\n"
      "     <item  id='1'>a &amp; b</item>\r\n  <![CDATA[<raw>]]>\r\n</doc>\r\n";
  const std::string path = Write("doc.xml", original);
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  // The View menu's "Grid view" switches the document.
  wxCommandEvent gridView(wxEVT_MENU, ToToolkitId(kCmdGridView));
  app_->MainFrame()->ProcessWindowEvent(gridView);
  Pump();
  ASSERT_EQ(document->ViewKind(), kViewGrid);
  LGridView* grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  Focus(grid);
  ASSERT_TRUE(grid->GetRoot()->children.size() == 3u);
  LGridBox* item = grid->GetRoot()->children[2]->children[0];
  LGridBox* id = item->children[0];
  Click(PointOf(grid, id, true));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditBox() == id; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("a&b'<c");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "a&b'<c"; }, 5));
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  Screenshot("grid-view-xml");
  sim_.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !document->IsModified(false); }, 5));
  std::string expected = original;
  expected.replace(expected.find("id='1'"), 6, "id='a&amp;b&apos;&lt;c'");
  EXPECT_EQ(ReadFile(path), expected);
  // Well-formed: the text view and the grid show it again.
  wxCommandEvent textView(wxEVT_MENU, ToToolkitId(kCmdTextView));
  app_->MainFrame()->ProcessWindowEvent(textView);
  Pump(10);
  app_->MainFrame()->ProcessWindowEvent(gridView);
  Pump(10);
  ASSERT_EQ(document->ViewKind(), kViewGrid);
  grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  std::u16string value;
  grid->GetRoot()->children[2]->children[0]->children[0]->Data()->GetValueText(value);
  EXPECT_EQ(Utf16ToUtf8(value), "a&b'<c");
  EXPECT_FALSE(document->IsModified(false));
}

// A large file's records past the first boxes open collapsed and get their
// boxes only when reached: a click on a record's button shows what it holds,
// an edit there is saved, and every other byte of the file stays.
TEST_F(GridWindow, ALargeFilesCollapsedRecordOpensWithAClickAndItsEditIsSaved) {
  std::string original = "[\n";
  for (int i = 0; i < 2000; ++i)
    original += "  {\"id\": " + std::to_string(i) + ", \"name\": \"r" + std::to_string(i) +
                "\", \"tags\": [\"a\", \"b\"]}" + (i + 1 < 2000 ? ",\n" : "\n");
  original += "]\n";
  const std::string path = Write("large.json", original);
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  LGridBox* record = grid->GetRoot()->children.at(0)->children.at(1990);
  ASSERT_TRUE(record->collapsed);
  ASSERT_EQ(record->pendingChildren, 3u);
  grid->ScrollToBox(record, false, true);
  grid->Refresh();
  Pump(10);
  const int half = record->buttonSize / 2;
  Click(grid->ClientToScreen(wxPoint(record->x + record->buttonMargin + half,
                                     record->y - grid->ScrollY() + record->buttonMargin + half)));
  ASSERT_TRUE(PumpUntil([&] { return !record->collapsed; }, 5));
  ASSERT_EQ(record->children.size(), 3u);
  LGridBox* name = record->children[1];
  Pump(5);
  Click(PointOf(grid, name, true));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditBox() == name; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("opened");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "opened"; }, 5));
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  Screenshot("grid-large-record-opened");
  sim_.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !document->IsModified(false); }, 5));
  std::string expected = original;
  expected.replace(expected.find("\"r1990\""), 7, "\"opened\"");
  EXPECT_EQ(ReadFile(path), expected);
  // The records that were never reached still have no boxes.
  EXPECT_EQ(grid->GetRoot()->children[0]->children[1999]->pendingChildren, 3u);
}

TEST_F(GridWindow, TypingANameOffersTheDocumentsNamesAndAValueNone) {
  const std::string path = Write("names.json", "{\"alpha\": 1, \"beta\": 2, \"text\": \"x\"}");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  // A value being typed is offered no member names.
  LGridBox* text = FindGridBoxByPointer(u"/text", grid->GetRoot());
  Click(PointOf(grid, text, true));
  ASSERT_TRUE(
      PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartValue; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("al");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "al"; }, 5));
  Pump();
  EXPECT_FALSE(grid->Suggestions()->IsShown());
  sim_.Char(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  LGridBox* beta = FindGridBoxByPointer(u"/beta", grid->GetRoot());
  Click(PointOf(grid, beta, false));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(beta); }, 5));
  // The status bar follows the grid's selection.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return app_->MainFrame()->GetStatusBar()->GetStatusText(kStatusCaretField) == "/beta";
      },
      5));
  sim_.Char(WXK_RETURN);  // Enter on a selected box opens its name
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartName; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("al");
  ASSERT_TRUE(PumpUntil([&] { return grid->Suggestions()->IsShown(); }, 5));
  ASSERT_TRUE(grid->Suggestions()->List().HasVisibleItems());
  EXPECT_EQ(grid->Suggestions()->List().VisibleItems().front()->text, u"alpha");
  // The popup never takes the focus from the editor.
  EXPECT_EQ(wxWindow::FindFocus(), grid->EditControl());
  Screenshot("grid-suggestions");
  sim_.Char(WXK_DOWN);
  ASSERT_TRUE(PumpUntil([&] { return grid->Suggestions()->List().SelectedRow() == 0; }, 5));
  sim_.Char(WXK_RETURN);  // takes the suggestion and commits the name
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  EXPECT_FALSE(grid->Suggestions()->IsShown());
  EXPECT_EQ(beta->Data()->GetName(), u"alpha");
  sim_.Char(WXK_ESCAPE);
  Pump();
}

TEST_F(GridWindow, ATallValueEditorPagesAndControlEnterBreaksItsLine) {
  std::string value;
  for (int line = 0; line < 80; ++line)
    value += (line ? "\\n" : "") + ("line" + std::to_string(line));
  const std::string path = Write("tall.json", "{\"text\": \"" + value + "\"}");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  LGridBox* text = FindGridBoxByPointer(u"/text", grid->GetRoot());
  ASSERT_NE(text, nullptr);
  Click(PointOf(grid, text, true));
  ASSERT_TRUE(
      PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartValue; }, 5));
  LGridEdit* edit = grid->EditControl();
  ASSERT_EQ(edit->GetNumberOfLines(), 80);
  int width = 0;
  int height = 0;
  grid->GetClientSize(width, height);
  ASSERT_GT(edit->GetSize().y, height) << "the editor must be taller than the grid";
  const int page = LGridViewBase::EditorPageLine(0, 80, edit->GetSize().y, height, true);
  ASSERT_GT(page, 0);
  auto caretLine = [&] {
    long column = 0;
    long line = 0;
    edit->PositionToXY(edit->GetInsertionPoint(), &column, &line);
    return static_cast<int>(line);
  };
  edit->SetInsertionPoint(0);
  Pump(3);

  // Page Down moves the caret a grid's height of lines and the grid follows it.
  sim_.Char(WXK_PAGEDOWN);
  ASSERT_TRUE(PumpUntil([&] { return caretLine() == page; }, 5)) << caretLine();
  EXPECT_GT(grid->ScrollY(), 0);
  EXPECT_TRUE(grid->IsEditing());
  Screenshot("grid-tall-editor");
  sim_.Char(WXK_PAGEUP);
  ASSERT_TRUE(PumpUntil([&] { return caretLine() == 0; }, 5)) << caretLine();

  // Control+Enter breaks the line inside the editor; Enter alone commits.
  edit->SetInsertionPointEnd();
  Pump(3);
  sim_.Text("x");
  sim_.Char(WXK_RETURN, wxMOD_CONTROL);
  sim_.Text("y");
  ASSERT_TRUE(PumpUntil([&] { return edit->GetValue().EndsWith("line79x\ny"); }, 5));
  EXPECT_TRUE(grid->IsEditing());
  EXPECT_EQ(grid->EditBox(), text);
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing() || grid->EditBox() != text; }, 5));
  grid->EndInPlaceEdit(true);
  std::u16string saved;
  document->GetText(saved);
  EXPECT_NE(saved.find(u"line79x\\ny\""), std::u16string::npos) << Utf16ToUtf8(saved);
}

TEST_F(GridWindow, DraggingTheNameColumnBorderResizesIt) {
  const std::string path = Write("columns.json", "{\"alpha\": 1, \"beta\": 2}");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  LGridBox* alpha = FindGridBoxByPointer(u"/alpha", grid->GetRoot());
  ASSERT_NE(alpha, nullptr);
  const int before = grid->NameColumnWidth();
  const int y = alpha->y - grid->ScrollY() + grid->RowHeight() / 2;
  sim_.MouseMove(grid->ClientToScreen(wxPoint(before + 2, y)));
  Pump(3);
  sim_.MouseDown();
  Pump(3);
  for (int step = 1; step <= 5; ++step) {
    sim_.MouseMove(grid->ClientToScreen(wxPoint(before + 2 - 20 * step, y)));
    Pump(2);
  }
  sim_.MouseUp();
  Pump(5);
  EXPECT_NEAR(grid->NameColumnWidth(), before - 98, 2);
  // The release that ends the resize is no click: nothing is edited.
  EXPECT_FALSE(grid->IsEditing());
  Screenshot("grid-name-column");
}

TEST_F(GridWindow, F11InAnXMLGridGivesFindingsWithTheirXPath) {
  Write("s.xsd",
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"doc\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"item\" maxOccurs=\"unbounded\" type=\"xs:string\"/>"
        "</xs:sequence></xs:complexType></xs:element></xs:schema>");
  const std::string path =
      Write("checked.xml",
            "<doc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:noNamespaceSchemaLocation=\"s.xsd\"><item>a</item><wrong/></doc>");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  document->lastCheckResults.reset();
  sim_.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return document->lastCheckResults != nullptr; }, 10));
  bool named = false;
  for (const auto& finding : document->lastCheckResults->findings)
    if (finding->xpath.find(u"wrong") != std::u16string::npos) named = true;
  EXPECT_TRUE(named);
  EXPECT_GT(document->lastCheckResults->GetErrorCount(), 0);
}

TEST_F(GridWindow, XMLNamesAndValuesAreSuggestedFromTheSchema) {
  Write("order.xsd",
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"order\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"note\" type=\"xs:string\" minOccurs=\"0\"/>"
        "<xs:element name=\"item\" maxOccurs=\"unbounded\"><xs:complexType>"
        "<xs:attribute name=\"size\"><xs:simpleType><xs:restriction base=\"xs:string\">"
        "<xs:enumeration value=\"small\"/><xs:enumeration value=\"large\"/>"
        "</xs:restriction></xs:simpleType></xs:attribute>"
        "</xs:complexType></xs:element>"
        "</xs:sequence></xs:complexType></xs:element></xs:schema>");
  const std::string path =
      Write("order.xml",
            "<order xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:noNamespaceSchemaLocation=\"order.xsd\"><item size=\"small\"/></order>");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  auto entries = [&] {
    std::vector<std::u16string> texts;
    for (const LSuggestionEntry& entry : grid->Suggestions()->List().Entries())
      texts.push_back(entry.text);
    return texts;
  };

  // A new element inside "order" is offered what the schema allows there.
  LGridBox* order = grid->GetRoot()->children[0];
  Click(PointOf(grid, order, false));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(order); }, 5));
  auto* view = dynamic_cast<LQuorriGridView*>(document->GetActiveView());
  ASSERT_TRUE(view->ExecuteViewCommand(33063));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartName; }, 5));
  EXPECT_EQ(grid->EditBox()->parent, order);
  sim_.Text("i");
  ASSERT_TRUE(PumpUntil([&] { return grid->Suggestions()->IsShown(); }, 5));
  EXPECT_EQ(entries(), (std::vector<std::u16string>{u"item", u"note"}));
  EXPECT_EQ(grid->Suggestions()->List().VisibleItems().front()->text, u"item");
  Screenshot("grid-xml-suggestions");
  sim_.Char(WXK_DOWN);
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !grid->Suggestions()->IsShown(); }, 5));
  EXPECT_EQ(order->children[0]->Data()->GetName(), u"item");
  sim_.Char(WXK_ESCAPE);
  Pump();

  // The value of an attribute is offered its enumeration.
  LGridBox* item = order->children.back();
  ASSERT_EQ(item->children.size(), 1u);
  LGridBox* size = item->children[0];
  Click(PointOf(grid, size, true));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditBox() == size; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("la");
  ASSERT_TRUE(PumpUntil([&] { return grid->Suggestions()->IsShown(); }, 5));
  EXPECT_EQ(entries(), (std::vector<std::u16string>{u"small", u"large"}));
  EXPECT_EQ(grid->Suggestions()->List().VisibleItems().front()->text, u"large");
  sim_.Char(WXK_ESCAPE);
  Pump();
}

TEST_F(GridWindow, TextThatIsNotWellFormedStaysInTheTextView) {
  const std::string path = Write("broken.xml", "<a><b></a>");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  windowtest::Dialogs().questions.clear();
  wxCommandEvent gridView(wxEVT_MENU, ToToolkitId(kCmdGridView));
  app_->MainFrame()->ProcessWindowEvent(gridView);
  Pump();
  EXPECT_EQ(document->ViewKind(), kViewText);
  ASSERT_EQ(windowtest::Dialogs().questions.size(), 1u);
  EXPECT_EQ(windowtest::Dialogs().questions[0],
            u"Unable to switch to GridView. Please check for well-formed errors!");
  ASSERT_NE(document->lastCheckResults, nullptr);
  EXPECT_GT(document->lastCheckResults->GetErrorCount(), 0);
}

TEST_F(GridWindow, TheGridTakesTheLooksColours) {
  const std::string path = Write("look.json", "{\"a\": [true, null, \"text\"], \"b\": {\"c\": 1}}");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  grid->SelectBox(FindGridBoxByPointer(u"/a/1", grid->GetRoot()));
  grid->Redraw();
  Screenshot("grid-look");
  // Below the boxes the grid shows the window colour of the look.
  Pump(10);
  const wxRect area = grid->GetScreenRect();
  const wxImage image = ImageOf(grid);
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const int x = area.width / 2;
  const int y = area.height - 5;
  EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetRGB(),
            window.GetRGB());
  EXPECT_EQ(windowtest::DarkRun(), window.Red() < 128);
}

TEST_F(GridWindow, ChangedColourSettingsRepaintTheOpenGrid) {
  const std::string path = Write("colours.json", "{\"a\": 1, \"b\": 2, \"c\": 3}");
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  auto pure = [](const wxImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0)
          ++count;
    return count;
  };
  Pump(10);
  ASSERT_EQ(pure(ImageOf(grid)), 0);

  // The value rows take the new colours without any other event.
  LColorScheme& colors = app_->Colors();
  const LColorScheme saved = colors;
  colors.SetColor(u"color_grid_valuelight", 0x0000FF);  // COLORREF: pure red
  colors.SetColor(u"color_grid_valuedark", 0x0000FF);
  LoadGridColorsFromSettings(colors);
  EXPECT_TRUE(PumpUntil([&] { return pure(ImageOf(grid)) > 1000; }, 5));
  Screenshot("grid-colours-changed");

  colors = saved;
  LoadGridColorsFromSettings(colors);
  EXPECT_TRUE(PumpUntil([&] { return pure(ImageOf(grid)) == 0; }, 5));
}

// A user's work survives the switches between the grid and the text view:
// an unchanged document keeps its bytes and stays unmodified, the caret
// follows the selected box, Enter and Escape in the grid leave nothing
// unfinished behind, a grid edit changes only its member and is one undo
// step in the text view, whose save point stays where the file is.
TEST_F(GridWindow, ViewSwitchesKeepTheUsersWork) {
  const std::string original = "{\"a\":1,\"b\":[1,2],\"c\":\"x\"}";
  const std::string path = Write("compact.json", original);
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  auto switchTo = [&](int command) {
    wxCommandEvent event(wxEVT_MENU, ToToolkitId(command));
    app_->MainFrame()->ProcessWindowEvent(event);
    Pump(10);
  };
  auto text = [&] {
    std::u16string content;
    document->GetText(content);
    return Utf16ToUtf8(content);
  };
  LEditingComponent* component = document->TextView().EditingComponent();
  ASSERT_NE(component, nullptr);
  auto focusText = [&] {
    app_->MainFrame()->Raise();
    document->TextView().SetFocus();
    Pump(10);
  };

  // Unchanged: the same bytes, not modified, the caret at the selected box.
  LGridBox* b = FindGridBoxByPointer(u"/b", grid->GetRoot());
  Click(PointOf(grid, b, false));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(b); }, 5));
  switchTo(kCmdTextView);
  ASSERT_EQ(document->ViewKind(), kViewText);
  EXPECT_EQ(text(), original);
  EXPECT_FALSE(document->IsModified(false));
  const std::int64_t caret = component->SelectionStart();
  EXPECT_GE(caret, static_cast<std::int64_t>(original.find("\"b\"")));
  EXPECT_LE(caret, static_cast<std::int64_t>(original.find('[')));

  // A double-click on a value, typing, Enter and Escape: one changed value.
  switchTo(kCmdGridView);
  grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  Focus(grid);
  LGridBox* c = FindGridBoxByPointer(u"/c", grid->GetRoot());
  sim_.MouseMove(PointOf(grid, c, true));
  Pump(3);
  sim_.MouseDblClick();
  ASSERT_TRUE(
      PumpUntil([&] { return grid->IsEditing() && grid->EditPart() == kGridPartValue; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("yes");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "yes"; }, 5));
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  sim_.Char(WXK_ESCAPE);
  Pump(5);
  EXPECT_FALSE(grid->IsEditing());
  EXPECT_EQ(text(), "{\"a\":1,\"b\":[1,2],\"c\":\"yes\"}");
  EXPECT_TRUE(document->IsModified(false));
  Screenshot("grid-edit-committed");

  // Undo of a grid step leaves nothing selected.
  LGridBox* a = FindGridBoxByPointer(u"/a", grid->GetRoot());
  Click(PointOf(grid, a, false));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(a); }, 5));
  sim_.Char(WXK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return text() == "{\"b\":[1,2],\"c\":\"yes\"}"; }, 5)) << text();
  sim_.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return text() == "{\"a\":1,\"b\":[1,2],\"c\":\"yes\"}"; }, 5))
      << text();
  EXPECT_FALSE(grid->HasSelection());
  Screenshot("grid-undo-clears-selection");

  // In the text view the grid's changes are one undo step.
  switchTo(kCmdTextView);
  EXPECT_EQ(text(), "{\"a\":1,\"b\":[1,2],\"c\":\"yes\"}");
  EXPECT_TRUE(document->IsModified(false));
  focusText();
  sim_.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return text() == original; }, 5)) << text();
  EXPECT_FALSE(document->IsModified(false));
  sim_.Char('y', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return text() != original; }, 5));
  EXPECT_TRUE(document->IsModified(false));

  // Modified, to the grid and back, one more character and Ctrl+Z: the file
  // still differs, so the document stays modified and closing asks.
  switchTo(kCmdGridView);
  switchTo(kCmdTextView);
  focusText();
  sim_.Char(WXK_END, wxMOD_CONTROL);
  sim_.Text(" ");
  ASSERT_TRUE(PumpUntil([&] { return text().back() == ' '; }, 5));
  sim_.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return text().back() == '}'; }, 5));
  EXPECT_TRUE(document->IsModified(false));
  Screenshot("text-view-still-modified");
  windowtest::Dialogs().questions.clear();
  sim_.Char(WXK_F4, wxMOD_CONTROL);
  Pump(10);
  EXPECT_EQ(windowtest::Dialogs().questions.size(), 1u);
  EXPECT_EQ(app_->EditorWindow()->Documents().size(), 1u);
  EXPECT_EQ(ReadFile(path), original);
}

// Typed in the text view, then shown in the grid: Undo in the grid goes on
// into the text view's steps, passing over the texts the grid cannot show
// (the typing's halfway states), and Redo comes back; the save point stays
// where the file is, so closing asks only while the grid differs from it.
// The grid's own steps come first, and the text view keeps its history.
TEST_F(GridWindow, UndoInTheGridGoesOnIntoTheTextViewsSteps) {
  struct Case {
    const char* file;
    const char* original;
    int lefts;  // from the end to where the typing goes
    const char* typed;
    const char* edited;
  };
  const Case cases[] = {
      {"typed.json", "{\"a\": 1, \"b\": \"x\"}", 1, ", \"c\": 2",
       "{\"a\": 1, \"b\": \"x\", \"c\": 2}"},
      {"typed.xml", "<doc><a>1</a></doc>", 6, "<b/>", "<doc><a>1</a><b/></doc>"},
  };
  auto switchTo = [&](int command) {
    wxCommandEvent event(wxEVT_MENU, ToToolkitId(command));
    app_->MainFrame()->ProcessWindowEvent(event);
    Pump(10);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.original);
    LQuorriDocument* document = nullptr;
    ASSERT_NE(OpenInGrid(path, document), nullptr);
    auto text = [&] {
      std::u16string content;
      document->GetText(content);
      return Utf16ToUtf8(content);
    };
    auto showGrid = [&] {
      switchTo(kCmdGridView);
      LGridView* grid = GridOf(document);
      if (grid) Focus(grid);
      return grid;
    };

    switchTo(kCmdTextView);
    ASSERT_EQ(document->ViewKind(), kViewText);
    app_->MainFrame()->Raise();
    document->TextView().SetFocus();
    Pump(10);
    sim_.Char(WXK_END, wxMOD_CONTROL);
    for (int i = 0; i < c.lefts; ++i) sim_.Char(WXK_LEFT);
    sim_.Text(c.typed);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.edited; }, 10)) << text();
    ASSERT_TRUE(document->IsModified(false));

    // Undo in the grid takes the typing back, at the file's save point.
    LGridView* grid = showGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(text(), c.edited);
    EXPECT_TRUE(document->IsModified(false));
    sim_.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.original; }, 5)) << text();
    EXPECT_FALSE(document->IsModified(false));
    auto* view = dynamic_cast<LQuorriGridView*>(document->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->CanUndo());
    EXPECT_TRUE(view->CanRedo());
    Pump(5);
    Screenshot("grid-undo-of-typing");
    // Redo brings it back, modified again; Undo once more.
    sim_.Char('y', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.edited; }, 5)) << text();
    EXPECT_TRUE(document->IsModified(false));
    sim_.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.original; }, 5)) << text();

    // A grid step is undone before any step beneath it, and the document
    // is back at the file's content after it.
    grid = GridOf(document);
    ASSERT_NE(grid, nullptr);
    LGridBox* first = grid->GetRoot()->children.front();
    if (!first->children.empty()) first = first->children.front();
    Click(PointOf(grid, first, false));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(first); }, 5));
    sim_.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return text() != c.original; }, 5));
    EXPECT_TRUE(document->IsModified(false));
    sim_.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.original; }, 5)) << text();
    EXPECT_FALSE(document->IsModified(false));

    // The text view kept its history: Redo there is the typing again.
    switchTo(kCmdTextView);
    EXPECT_EQ(text(), c.original);
    EXPECT_FALSE(document->IsModified(false));
    app_->MainFrame()->Raise();
    document->TextView().SetFocus();
    Pump(10);
    sim_.Char('y', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.edited; }, 5)) << text();
    EXPECT_TRUE(document->IsModified(false));

    // Modified in the grid: closing asks (and Cancel keeps it); back at the
    // file's content it closes without a question.
    grid = showGrid();
    ASSERT_NE(grid, nullptr);
    windowtest::Dialogs().questions.clear();
    sim_.Char(WXK_F4, wxMOD_CONTROL);
    Pump(10);
    EXPECT_EQ(windowtest::Dialogs().questions.size(), 1u);
    ASSERT_EQ(app_->EditorWindow()->Documents().size(), 1u);
    Focus(grid);
    sim_.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return text() == c.original; }, 5)) << text();
    windowtest::Dialogs().questions.clear();
    sim_.Char(WXK_F4, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return app_->EditorWindow()->Documents().empty(); }, 5));
    EXPECT_TRUE(windowtest::Dialogs().questions.empty());
    EXPECT_EQ(ReadFile(path), c.original);
  }
}

// The caret of an XML document follows the switches as a JSON one's does:
// the selected element's start tag in the text view, the element at the
// caret selected in the grid.
TEST_F(GridWindow, TheCaretOfAnXMLDocumentFollowsTheViewSwitches) {
  const std::string original =
      "<doc>\n  <item id=\"1\">a</item>\n  <item id=\"2\">b</item>\n  <end/>\n</doc>\n";
  const std::string path = Write("caret.xml", original);
  LQuorriDocument* document = nullptr;
  LGridView* grid = OpenInGrid(path, document);
  ASSERT_NE(grid, nullptr);
  auto switchTo = [&](int command) {
    wxCommandEvent event(wxEVT_MENU, ToToolkitId(command));
    app_->MainFrame()->ProcessWindowEvent(event);
    Pump(10);
  };
  LEditingComponent* component = document->TextView().EditingComponent();
  ASSERT_NE(component, nullptr);
  auto caretLine = [&] {
    int line = 0, column = 0, length = 0;
    document->TextView().GetCaret(line, column, length);
    return line;
  };
  struct Case {
    const char* what;
    std::size_t child;  // of the document element, in the grid
    int line;           // of its start tag
  };
  const Case cases[] = {{"second item", 1, 3}, {"empty element", 2, 4}, {"first item", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid = GridOf(document);
    ASSERT_NE(grid, nullptr);
    Focus(grid);
    LGridBox* element = grid->GetRoot()->children.front()->children.at(c.child);
    Click(PointOf(grid, element, false));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsSelected(element); }, 5));
    switchTo(kCmdTextView);
    ASSERT_EQ(document->ViewKind(), kViewText);
    EXPECT_EQ(caretLine(), c.line);
    switchTo(kCmdGridView);
  }
  // From the text: the caret on the second item's line selects it.
  switchTo(kCmdTextView);
  app_->MainFrame()->Raise();
  document->TextView().SetFocus();
  Pump(5);
  sim_.Char(WXK_HOME, wxMOD_CONTROL);
  sim_.Char(WXK_DOWN);
  sim_.Char(WXK_DOWN);
  sim_.Char(WXK_END);
  ASSERT_TRUE(PumpUntil([&] { return caretLine() == 3; }, 5));
  switchTo(kCmdGridView);
  grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  LGridBox* second = grid->GetRoot()->children.front()->children.at(1);
  EXPECT_TRUE(grid->IsSelected(second) ||
              (grid->HasSelection() && grid->IsSelected(second->children.back())));
  Screenshot("grid-xml-caret-from-text");
  std::u16string text;
  document->GetText(text);
  EXPECT_EQ(Utf16ToUtf8(text), original);
  EXPECT_FALSE(document->IsModified(false));
}

TEST_F(GridWindow, EscapeTakesBackANewElementAndTheXMLStaysWellFormed) {
  const std::string original = "<doc>\r\n  <item id=\"1\">a</item>\r\n</doc>\r\n";
  const std::string path = Write("keep.xml", original);
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  wxCommandEvent gridView(wxEVT_MENU, ToToolkitId(kCmdGridView));
  app_->MainFrame()->ProcessWindowEvent(gridView);
  Pump(10);
  LGridView* grid = GridOf(document);
  ASSERT_NE(grid, nullptr);
  Focus(grid);
  std::u16string text;
  document->GetText(text);
  EXPECT_EQ(Utf16ToUtf8(text), original);
  EXPECT_FALSE(document->IsModified(false));
  // A value edited with Enter, then Escape: no unnamed element, no "</>".
  LGridBox* item = grid->GetRoot()->children.front()->children.front();
  ASSERT_EQ(item->children.size(), 2u);  // the attribute and the text
  LGridBox* content = item->children.back();
  Click(PointOf(grid, content, true));
  ASSERT_TRUE(PumpUntil([&] { return grid->IsEditing() && grid->EditBox() == content; }, 5));
  grid->EditControl()->SelectAll();
  sim_.Text("b");
  ASSERT_TRUE(PumpUntil([&] { return grid->EditControl()->GetValue() == "b"; }, 5));
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  sim_.Char(WXK_ESCAPE);
  Pump(5);
  // A new element from the command, named by nobody: Escape takes it back.
  auto* view = dynamic_cast<LQuorriGridView*>(document->GetActiveView());
  grid->SelectBox(item);
  const size_t children = item->parent->children.size();
  ASSERT_TRUE(view->ExecuteGridCommand(33061));  // a new element before the item
  ASSERT_TRUE(grid->IsNamingNewBox());
  Screenshot("grid-naming-new-element");
  sim_.Char(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }, 5));
  EXPECT_EQ(item->parent->children.size(), children);
  document->GetText(text);
  EXPECT_EQ(text.find(u"</>"), std::u16string::npos) << Utf16ToUtf8(text);
  EXPECT_NE(text.find(u">b</item>"), std::u16string::npos) << Utf16ToUtf8(text);
  // The grid shows the text again.
  wxCommandEvent textView(wxEVT_MENU, ToToolkitId(kCmdTextView));
  app_->MainFrame()->ProcessWindowEvent(textView);
  Pump(10);
  app_->MainFrame()->ProcessWindowEvent(gridView);
  Pump(10);
  EXPECT_EQ(document->ViewKind(), kViewGrid);
}

}  // namespace
