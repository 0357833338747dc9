// "Validate file(s) with schema" in the real program: the schema dialog
// driven with clicks and keys (browse, the recent list, Remove, a double
// click), and the command that validates the active XML document against
// the chosen schema and keeps the recent list.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "AppWindowTests.h"
#include "app/QuorriValidateSelectSchemaDlg.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;

constexpr char kShopSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:shop"
           xmlns="urn:shop" elementFormDefault="qualified">
  <xs:element name="order">
    <xs:complexType><xs:sequence><xs:element name="item" type="xs:string"/></xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";
// No schema reference of its own; "note" is not what the schema allows.
constexpr char kOrder[] = R"(<?xml version="1.0"?>
<order xmlns="urn:shop"><note>late</note></order>
)";

class SelectSchemaWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    ASSERT_NE(app_->MainFrame(), nullptr);
    testsupport::WriteWholeFile(folder_.path() / "shop.xsd", kShopSchema);
    testsupport::WriteWholeFile(folder_.path() / "other.xsd", kShopSchema);
    testsupport::WriteWholeFile(folder_.path() / "order.xml", kOrder);
    testsupport::WriteWholeFile(folder_.path() / "broken.xsd", "<xs:schema");
  }
  void TearDown() override {
    Dialogs().openPaths.clear();
    Dialogs().validationChoices.clear();
    if (app_ && app_->MainFrame()) app_->CloseAllDocuments();
    Pump();
  }
  std::u16string PathOf(const std::string& name) const {
    return Utf8ToUtf16((folder_.path() / name).string());
  }
  void ClickAt(wxWindow* window, const wxPoint& point, bool twice = false) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->ClientToScreen(point));
    Pump();
    if (twice)
      mouse.MouseDblClick();
    else
      mouse.MouseClick();
    Pump(10);
  }
  void Click(wxWindow* window) {
    ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
  }
  // Clicks a little below the top of the row, found by hit tests down the list.
  void ClickRow(wxListBox* list, int row, bool twice = false) {
    for (int y = 0; y < list->GetClientSize().y; y += 2) {
      if (list->HitTest(wxPoint(10, y)) != row) continue;
      ClickAt(list, wxPoint(10, y + 4), twice);
      return;
    }
    ADD_FAILURE() << "row " << row << " not on the screen";
  }
  std::vector<std::string> Entries(wxListBox* box) {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < box->GetCount(); ++i)
      entries.push_back(box->GetString(i).utf8_string());
    return entries;
  }
  void SaveDialogPicture(wxDialog& dialog, const std::string& name) {
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    Pump(20);
    const wxRect r = dialog.GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    {
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  QuorriAppApp* app_ = nullptr;
  testsupport::TempFolder folder_{"select-schema-window"};
};

TEST_F(SelectSchemaWindow, TheDialogChoosesAPathAndKeepsTheRecentList) {
  const std::u16string shop = PathOf("shop.xsd");
  QuorriValidateSelectSchemaDlg dialog(
      app_->MainFrame(), Dialogs(),
      {shop, PathOf("other.xsd"), u"/tmp/gone-a.xsd", u"/tmp/gone-b.xsd"});
  dialog.Show();
  dialog.Raise();
  Pump(10);
  wxWindow* validate = dialog.FindWindow(wxID_OK);
  wxWindow* remove = dialog.FindWindow(QuorriValidateSelectSchemaDlg::kRemoveId);
  EXPECT_FALSE(validate->IsEnabled());  // no path yet
  EXPECT_FALSE(remove->IsEnabled());    // nothing selected

  // "..." with a file already listed, spelled in other letters and with '\':
  // no second entry, and it keeps its place.
  std::u16string again = shop;
  std::replace(again.begin(), again.end(), u'/', u'\\');
  again.replace(again.size() - 8, 8, u"SHOP.XSD");
  Dialogs().openPaths.push_back(again);
  Click(dialog.FindWindow(QuorriValidateSelectSchemaDlg::kBrowseId));
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openTitles.back()), "Please select W3C (XSD) or RelaxNG schema");
  ASSERT_EQ(Dialogs().openFilters.back().size(), 4u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openFilters.back()[0].patterns), "*.xsd;*.dtd;*.rng");
  EXPECT_EQ(Entries(dialog.RecentList()).size(), 4u);
  EXPECT_EQ(Entries(dialog.RecentList()).front(), Utf16ToUtf8(shop));
  EXPECT_EQ(dialog.SchemaPath(), again);
  EXPECT_TRUE(validate->IsEnabled());

  // A click on a recent entry makes it the path.
  ClickRow(dialog.RecentList(), 1);
  EXPECT_EQ(dialog.SchemaPath(), PathOf("other.xsd"));
  EXPECT_TRUE(remove->IsEnabled());

  // Two entries chosen with Shift go together.
  ClickRow(dialog.RecentList(), 2);
  wxUIActionSimulator keys;
  keys.KeyDown(WXK_SHIFT);
  ClickRow(dialog.RecentList(), 3);
  keys.KeyUp(WXK_SHIFT);
  Pump();
  wxArrayInt selected;
  ASSERT_EQ(dialog.RecentList()->GetSelections(selected), 2);
  Click(remove);
  EXPECT_EQ(Entries(dialog.RecentList()),
            (std::vector<std::string>{Utf16ToUtf8(shop), Utf16ToUtf8(PathOf("other.xsd"))}));
  EXPECT_FALSE(remove->IsEnabled());
  SaveDialogPicture(dialog, "validate-select-schema");

  // Emptying the path field disables "Validate".
  dialog.PathEdit()->SetFocus();
  dialog.PathEdit()->SelectAll();
  Pump();
  keys.Char(WXK_DELETE);
  Pump();
  EXPECT_FALSE(validate->IsEnabled());

  // A double click on an entry takes it and closes the dialog.
  ClickRow(dialog.RecentList(), 0, true);
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_EQ(dialog.SchemaPath(), shop);
  EXPECT_EQ(dialog.RecentSchemas(), (std::vector<std::u16string>{shop, PathOf("other.xsd")}));
}

TEST_F(SelectSchemaWindow, TheCommandValidatesTheActiveXMLDocumentAgainstTheChosenSchema) {
  app_->Options().ValidateWithSchemaHistory = {PathOf("other.xsd")};
  LQuorriDocument* document = app_->OpenDocument(PathOf("order.xml"), nullptr, -1, kFormatXML);
  ASSERT_NE(document, nullptr);
  Pump(10);

  LCreateXMLChoice choice;
  choice.schemaPath = PathOf("shop.xsd");
  choice.recentSchemas = {PathOf("other.xsd")};
  Dialogs().validationChoices.push_back(choice);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateWithSchema));
  EXPECT_EQ(Dialogs().offeredSchemas, (std::vector<std::u16string>{PathOf("other.xsd")}));
  // The schema went to the front of the list and into the settings file.
  EXPECT_EQ(app_->Options().ValidateWithSchemaHistory,
            (std::vector<std::u16string>{PathOf("shop.xsd"), PathOf("other.xsd")}));
  LAppOptions saved;
  saved.LoadJSON();
  EXPECT_EQ(saved.ValidateWithSchemaHistory, app_->Options().ValidateWithSchemaHistory);

  ASSERT_NE(document->lastCheckResults, nullptr);
  EXPECT_GT(document->lastCheckResults->GetErrorCount(), 0);
  bool namesNote = false;
  for (std::uint32_t i = 0; i < document->lastCheckResults->GetCount(); ++i)
    namesNote |=
        document->lastCheckResults->GetAt(i)->description.find(u"note") != std::u16string::npos;
  EXPECT_TRUE(namesNote);

  // A schema that is not XML is used, but does not enter the list.
  choice.schemaPath = PathOf("broken.xsd");
  choice.recentSchemas = app_->Options().ValidateWithSchemaHistory;
  Dialogs().validationChoices.push_back(choice);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateWithSchema));
  EXPECT_EQ(app_->Options().ValidateWithSchemaHistory.size(), 2u);

  // Cancelled: the list and the results stay.
  const LValidateResults* before = document->lastCheckResults.get();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateWithSchema));
  EXPECT_EQ(document->lastCheckResults.get(), before);
  EXPECT_EQ(app_->Options().ValidateWithSchemaHistory.size(), 2u);
}

}  // namespace
