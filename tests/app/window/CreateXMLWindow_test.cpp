// "Create XML from Schema" in the real program: the dialog driven with clicks
// and keys (browse, the recent list, namespaces, Remove, "Create XML"), and
// the command that turns the choice into the new document "untitled.xml".

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

#include "AppWindowTests.h"
#include "app/AppValidationServices.h"
#include "app/QuorriCreateXMLFromSchemaDlg.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

// "order" stands before "catalog" so that a sorted list can be told from one in file order, and
// "item" is abstract so that a root list that fails to filter shows a third entry.
constexpr char kShopSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:shop"
           xmlns="urn:shop" elementFormDefault="qualified">
  <xs:element name="order" type="xs:string"/>
  <xs:element name="item" type="xs:string" abstract="true"/>
  <xs:element name="catalog" type="xs:string"/>
</xs:schema>
)";
// Has no targetNamespace, which gives the tests the case of an empty namespace beside "urn:shop".
constexpr char kNotesSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="notes" type="xs:string"/>
</xs:schema>
)";

class CreateXMLWindow : public ::testing::Test {
protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, which is why TearDown
  // checks app_ and the frame again.
  void SetUp() override {
    app_ = &AppWithFrame();
    ASSERT_NE(app_->MainFrame(), nullptr);
    testsupport::WriteWholeFile(folder_.path() / "shop.xsd", kShopSchema);
    testsupport::WriteWholeFile(folder_.path() / "notes.xsd", kNotesSchema);
  }
  // Answers a test queued but did not use are dropped, so that they cannot answer a dialog of a
  // later test.
  void TearDown() override {
    Dialogs().openPaths.clear();
    Dialogs().xmlChoices.clear();
    if (app_ && app_->MainFrame()) app_->CloseAllDocuments();
    Pump();
  }
  std::u16string PathOf(const std::string& name) const {
    return Utf8ToUtf16((folder_.path() / name).string());
  }
  // The simulator works in screen coordinates, hence the conversion. The first Pump lets the
  // window see the pointer arrive before the button goes down, the second lets the click's
  // handlers run before the caller checks anything.
  void ClickAt(wxWindow* window, const wxPoint& point) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(point));
    Pump();
    mouse.MouseClick();
    Pump(10);
  }
  void Click(wxWindow* window) {
    ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
  }
  // Clicks a little below the top of the row, found by hit tests down the list.
  void ClickRow(wxListBox* list, int row) {
    // Rows count from 0. The scan goes down in steps of 2 pixels, so a row starting at y = 23 is
    // first hit at 24 and clicked at 28, clear of its upper edge. A row scrolled out of view is
    // never hit; that records a failure, but the test carries on without the click.
    for (int y = 0; y < list->GetClientSize().y; y += 2) {
      if (list->HitTest(wxPoint(10, y)) != row) continue;
      ClickAt(list, wxPoint(10, y + 4));
      return;
    }
    ADD_FAILURE() << "row " << row << " not on the screen";
  }
  // The parameter is the base class that wxListBox and wxChoice share, so one helper reads both,
  // in the order shown.
  std::vector<std::string> Entries(wxItemContainerImmutable* box) {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < box->GetCount(); ++i)
      entries.push_back(box->GetString(i).utf8_string());
    return entries;
  }

  // The dialog as the screen shows it, when the run asks for pictures.
  void SaveDialogPicture(wxDialog& dialog, const std::string& name) {
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    // The picture is copied from the screen, so pending painting has to be finished first.
    Pump(20);
    const wxRect r = dialog.GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    {
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    // The inner block has already destroyed the memory DC; a bitmap still selected into a DC
    // should not be used elsewhere.
    bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  QuorriAppApp* app_ = nullptr;
  testsupport::TempFolder folder_{"create-xml-window"};
};

TEST_F(CreateXMLWindow, TheDialogLoadsSchemasAndHandsBackTheChoice) {
  // Shown with Show and not ShowModal, so control returns here and the test can send its own
  // clicks and keys.
  QuorriCreateXMLFromSchemaDlg dialog(app_->MainFrame(), app_->Validation().XMLCatalog(), nullptr,
                                      Dialogs(), {PathOf("notes.xsd")});
  dialog.Show();
  dialog.Raise();
  Pump(10);
  EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());  // no path yet

  // "..." takes the file of the open dialog, puts it first in the list and loads it.
  Dialogs().openPaths.push_back(PathOf("shop.xsd"));
  // The path is queued before the click because the browse handler asks for it while Click pumps
  // events.
  Click(dialog.FindWindow(QuorriCreateXMLFromSchemaDlg::kBrowseId));
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openTitles.back()), "Please select W3C schema");
  EXPECT_EQ(Entries(dialog.RecentList()),
            (std::vector<std::string>{Utf16ToUtf8(PathOf("shop.xsd")),
                                      Utf16ToUtf8(PathOf("notes.xsd"))}));
  EXPECT_EQ(dialog.TargetNamespaceEdit()->GetValue().utf8_string(), "urn:shop");
  ASSERT_NE(dialog.NamespaceBox()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(dialog.NamespaceBox()->GetStringSelection().utf8_string(), "urn:shop");
  EXPECT_EQ(dialog.NamespaceBox()->GetString(0).utf8_string(), "<no namespace>");
  // The abstract element is no root; the box sorts and selects the first.
  EXPECT_EQ(Entries(dialog.RootElementBox()), (std::vector<std::string>{"catalog", "order"}));
  EXPECT_EQ(dialog.RootElementBox()->GetSelection(), 0);
  EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
  SaveDialogPicture(dialog, "create-xml-from-schema");

  // "<no namespace>" lists the root elements of every namespace.
  dialog.NamespaceBox()->SetFocus();
  // Without this the key could go to the control that had the focus before.
  Pump();
  wxUIActionSimulator keys;
  // One step up is enough because "urn:shop" sits directly below "<no namespace>", which is entry
  // 0.
  keys.Char(WXK_UP);
  Pump(10);
  EXPECT_EQ(dialog.NamespaceBox()->GetSelection(), 0);
  EXPECT_EQ(Entries(dialog.RootElementBox()), (std::vector<std::string>{"catalog", "order"}));

  // A click on the recent schema without namespace loads it.
  ClickRow(dialog.RecentList(), 1);
  // Row 1 is notes.xsd, since browsing put shop.xsd above it.
  EXPECT_EQ(dialog.PathEdit()->GetValue().utf8_string(), Utf16ToUtf8(PathOf("notes.xsd")));
  EXPECT_EQ(dialog.TargetNamespaceEdit()->GetValue().utf8_string(), "");
  EXPECT_EQ(Entries(dialog.RootElementBox()), (std::vector<std::string>{"notes"}));

  // Remove takes the selected entry out of the list.
  ClickRow(dialog.RecentList(), 0);
  ASSERT_TRUE(dialog.FindWindow(QuorriCreateXMLFromSchemaDlg::kRemoveId)->IsEnabled());
  // Row 0 is shop.xsd, so notes.xsd must be the one left.
  Click(dialog.FindWindow(QuorriCreateXMLFromSchemaDlg::kRemoveId));
  EXPECT_EQ(Entries(dialog.RecentList()),
            (std::vector<std::string>{Utf16ToUtf8(PathOf("notes.xsd"))}));

  // notes.xsd has moved up to row 0; clicking it makes it the schema that OK hands back.
  ClickRow(dialog.RecentList(), 0);
  Click(dialog.FindWindow(wxID_OK));
  EXPECT_FALSE(dialog.IsShown());
  // OK only hides the dialog; the object lives until the end of the test, so its choice can still
  // be read.
  const LCreateXMLChoice choice = dialog.Choice();
  EXPECT_EQ(choice.schemaPath, PathOf("notes.xsd"));
  EXPECT_EQ(Utf16ToUtf8(choice.rootElement), "notes");
  EXPECT_EQ(choice.targetNamespace, u"");
  EXPECT_EQ(choice.recentSchemas, (std::vector<std::u16string>{PathOf("notes.xsd")}));
}

TEST_F(CreateXMLWindow, TheCommandOpensUntitledXMLPointingToTheSchema) {
  // Differs from the choice's list, so that the list offered to the dialog and the one stored
  // afterwards can be told apart.
  app_->Options().ValidateWithSchemaHistory = {PathOf("notes.xsd")};
  LCreateXMLChoice choice;
  choice.recentSchemas = {PathOf("shop.xsd"), PathOf("notes.xsd")};
  choice.schemaPath = PathOf("shop.xsd");
  choice.rootElement = u"order";
  choice.targetNamespace = u"urn:shop";
  Dialogs().xmlChoices.push_back(choice);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCreateXMLFromSchema));
  EXPECT_EQ(Dialogs().offeredSchemas, (std::vector<std::u16string>{PathOf("notes.xsd")}));
  EXPECT_EQ(app_->Options().ValidateWithSchemaHistory, choice.recentSchemas);
  LQuorriDocument* document = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Utf16ToUtf8(document->DisplayName()), "untitled.xml");
  EXPECT_EQ(document->Format(), kFormatXML);
  EXPECT_TRUE(document->Path().empty());
  std::u16string text;
  document->GetText(text);
  // Only the beginnings are compared, as the rest of the schema location depends on the temporary
  // folder.
  EXPECT_NE(text.find(u"<order xmlns:xsi="), std::u16string::npos);
  EXPECT_NE(text.find(u"xsi:schemaLocation=\"urn:shop file://"), std::u16string::npos);

  // A cancelled dialog and a choice without root element make nothing.
  const std::size_t open = app_->EditorWindow()->Documents().size();
  // The first run used up the queued choice, so this one finds none, which counts as Cancel. The
  // command still reports success.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCreateXMLFromSchema));
  choice.rootElement.clear();
  Dialogs().xmlChoices.push_back(choice);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCreateXMLFromSchema));
  // The count was taken with "untitled.xml" open, so one comparison covers both runs.
  EXPECT_EQ(app_->EditorWindow()->Documents().size(), open);
}

}  // namespace
