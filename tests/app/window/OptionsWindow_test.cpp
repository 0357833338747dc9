// The Options sheet in the real program, worked with real keys and clicks:
// "Options..." opens it on the Tools page, a text colour picked on the Text
// colors page shows in the sample and Cancel takes it back, a Java runtime
// that does not load is reported after OK, and the Certificates page (page
// 5) lists the configured certificates with the details of a PKCS#12 file
// and assigns one through the certificate chooser.

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "platform/CertificateStore.h"
#include "platform/UserRegistry.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

void SaveWindowPicture(wxWindow* window, const std::string& name) {
  const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
  if (!folder || !*folder || !window) return;
  window->Raise();
  window->Update();
  Pump(20);
  const wxRect r = window->GetScreenRect();
  wxBitmap bitmap(r.width, r.height);
  {
    wxScreenDC screen;
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  const std::string suffix = windowtest::DarkRun() ? "-dark" : "";
  bitmap.SaveFile(std::string(folder) + "/" + name + suffix + ".png", wxBITMAP_TYPE_PNG);
}

void Click(wxWindow* window, wxPoint at = wxDefaultPosition) {
  wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
  if (top) top->Raise();
  Pump(3);
  if (at == wxDefaultPosition) at = wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
  wxUIActionSimulator mouse;
  mouse.MouseMove(window->ClientToScreen(at));
  Pump(3);
  mouse.MouseClick();
  Pump(5);
}

// Clicks the sheet's page of `id` in its list on the left.
void ClickPage(LQuorriAppSettings& sheet, int id) {
  auto* book = sheet.GetBookCtrl();
  wxListView* list = nullptr;
  for (wxWindow* child : book->GetChildren())
    if ((list = dynamic_cast<wxListView*>(child))) break;
  ASSERT_NE(list, nullptr);
  long item = -1;
  for (std::size_t i = 0; i < book->GetPageCount(); ++i)
    if (book->GetPage(i) == sheet.PageById(id)) item = static_cast<long>(i);
  ASSERT_GE(item, 0);
  wxRect rect;
  list->GetItemRect(item, rect);
  Click(list, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return sheet.ActivePageId() == id; }, 5));
}

class OptionsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    colorsBefore_ = app_->Colors().Entries;
  }
  void TearDown() override {
    Dialogs().optionsDriver = nullptr;
    Dialogs().certificateDriver = nullptr;
    Dialogs().questions.clear();
    Pump();
  }
  void RunCommand(int id) {
    wxCommandEvent click(wxEVT_MENU, ToToolkitId(id));
    click.SetEventObject(frame_);
    frame_->ProcessWindowEvent(click);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  std::vector<LColorEntry> colorsBefore_;
};

}  // namespace

TEST_F(OptionsWindow, OptionsOpensTheSheetOnTheToolsPage) {
  int page = 0;
  std::u16string firstTool;
  CTool tool;
  tool.Title = u"Pretty";
  app_->GetToolsCollection().clear();
  app_->GetToolsCollection().push_back(tool);
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    page = sheet.ActivePageId();
    auto* tools = dynamic_cast<LQuorriAppSettingsTools*>(sheet.PageById(1));
    if (tools) firstTool = FromWx(tools->List()->GetItemText(0));
    EXPECT_EQ(sheet.GetTitle(), "Options");
    ClickPage(sheet, LQuorriAppSettings::kEditorPage);
    SaveWindowPicture(&sheet, "options-editor");
    Click(sheet.FindWindow(wxID_CANCEL));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdOptions);
  EXPECT_EQ(page, LQuorriAppSettings::kToolsPage);
  EXPECT_EQ(firstTool, u"Pretty");
  app_->GetToolsCollection().clear();
}

TEST_F(OptionsWindow, APickedTextColourShowsInTheSampleAndCancelRestoresTheTable) {
  const std::uint32_t picked = 0x0000C0;  // a red that no default uses
  std::uint32_t sampleTagColour = 0;
  std::uint32_t tableColourWhileOpen = 0;
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    ClickPage(sheet, LQuorriAppSettings::kTextColorsPage);
    auto* page = dynamic_cast<LQuorriAppSettingsTextColors*>(sheet.PageById(7));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    // "Tag start", the third XML element, clicked in the list.
    wxListBox* elements = page->Elements();
    const int rowHeight = elements->GetClientSize().y / std::max(1, elements->GetCountPerPage());
    Click(elements, wxPoint(20, rowHeight * 2 + rowHeight / 2));
    EXPECT_TRUE(PumpUntil([&] { return elements->GetSelection() == 2; }, 5));
    // The colour dialog is the desktop's; its answer arrives as the picker's event.
    page->ColorButton()->SetColour(wxColour(0xC0, 0, 0));
    wxColourPickerEvent changed(page->ColorButton(), page->ColorButton()->GetId(),
                                wxColour(0xC0, 0, 0));
    page->ColorButton()->GetEventHandler()->ProcessEvent(changed);
    Pump(5);
    const wxColour tag = page->Sample()->StyleGetForeground(1);
    sampleTagColour = static_cast<std::uint32_t>(tag.Red() | tag.Green() << 8 | tag.Blue() << 16);
    for (const LColorEntry& entry : app_->Colors().Entries)
      if (entry.Tag == u"color_xml_tag") tableColourWhileOpen = entry.Color;
    SaveWindowPicture(&sheet, "options-text-colors");
    Click(sheet.FindWindow(wxID_CANCEL));
    return false;
  };
  RunCommand(kCmdOptions);
  EXPECT_EQ(sampleTagColour, picked);
  EXPECT_EQ(tableColourWhileOpen, picked);
  // Cancel: the table as it was, entry for entry.
  ASSERT_EQ(app_->Colors().Entries.size(), colorsBefore_.size());
  for (std::size_t i = 0; i < colorsBefore_.size(); ++i) {
    EXPECT_EQ(app_->Colors().Entries[i].Tag, colorsBefore_[i].Tag);
    EXPECT_EQ(app_->Colors().Entries[i].Color, colorsBefore_[i].Color);
  }
}

TEST_F(OptionsWindow, AJavaRuntimeThatDoesNotLoadIsReportedAfterOk) {
  const std::u16string pathBefore = app_->Options().JavaRuntimePath;
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    ClickPage(sheet, LQuorriAppSettings::kJavaPage);
    auto* page = dynamic_cast<LQuorriAppSettingsJava*>(sheet.PageById(4));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    EXPECT_FALSE(page->Path()->IsEnabled());
    Click(page->SetManually());
    EXPECT_TRUE(PumpUntil([&] { return page->Path()->IsEnabled(); }, 5));
    page->Path()->SetFocus();
    page->Path()->SelectAll();
    Pump();
    wxUIActionSimulator keys;
    keys.Text("/no/libjvm.so");
    Pump(10);
    EXPECT_EQ(page->Path()->GetValue(), "/no/libjvm.so");
    Click(sheet.FindWindow(wxID_OK));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdOptions);
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().questions[0]).rfind(
                "Unable to load Java runtime from /no/libjvm.so\n\nLoadLibrary(/no/libjvm.so) "
                "failed.",
                0),
            0u)
      << Utf16ToUtf8(Dialogs().questions[0]);
  EXPECT_EQ(app_->Options().JavaRuntimePath, u"/no/libjvm.so");
  app_->Options().JavaRuntimePath = pathBefore;
}

TEST_F(OptionsWindow, ThePage5ListsCertificatesAndAssignsOneFromAPKCS12Store) {
  testsupport::TempFolder pkiFolder("options-pki");
  dsigtest::TestPKI pki(pkiFolder);
  const std::string key = pki.Key("signer", "rsa:2048");
  const std::string certificate = pki.SelfSigned("signer", key, "/CN=Options Signer/O=Tests");
  const fs::path store = fs::path(platform::CurrentUserCertificatesFolder()) / "MY";
  fs::create_directories(store);
  pki.PKCS12((store / "signer.p12").string(), certificate, key, "");
  const std::vector<unsigned char> id =
      platform::CertificateKeyIdentifier(dsigtest::TestPKI::ReadCertificate(certificate).get());

  const LCertificatesCollection before = app_->Certificates();
  LCertificateID known;
  known.Title = u"Known signer";
  known.Store = u"[Current user]\\MY";
  ASSERT_TRUE(known.SetKeyIdentifier(id));
  LCertificateID unassigned;
  unassigned.Title = u"To assign";
  app_->Certificates().assign({known, unassigned});

  int page = 0;
  std::vector<std::u16string> titles;
  std::vector<std::u16string> details;
  std::u16string chooserSubject;
  Dialogs().certificateDriver = [&](LCertificateSelectDlg& dialog) {
    Click(dialog.FindWindow(LCertificateSelectDlg::kSelectId));
    EXPECT_TRUE(PumpUntil([&] { return dialog.List()->GetItemCount() == 1; }, 5));
    wxRect rect;
    dialog.List()->GetItemRect(0, rect);
    Click(dialog.List(), rect.GetPosition() + wxPoint(30, rect.height / 2));
    EXPECT_TRUE(PumpUntil([&] { return dialog.OkButton()->IsEnabled(); }, 5));
    chooserSubject = dialog.SubjectText();
    SaveWindowPicture(&dialog, "certificate-select");
    return true;
  };
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    page = sheet.ActivePageId();
    auto* certificates = dynamic_cast<LQuorriAppSettingsCertificates*>(sheet.PageById(5));
    EXPECT_NE(certificates, nullptr);
    if (!certificates) return false;
    wxListCtrl* list = certificates->List();
    for (long item = 0; item < list->GetItemCount(); ++item)
      titles.push_back(FromWx(list->GetItemText(item)));
    details = certificates->DetailTexts();
    SaveWindowPicture(&sheet, "options-certificates");
    // The second record: selected by a click, then a certificate assigned.
    wxRect rect;
    list->GetItemRect(1, rect);
    Click(list, rect.GetPosition() + wxPoint(30, rect.height / 2));
    EXPECT_TRUE(PumpUntil([&] { return list->GetSelectedItemCount() == 1 &&
                                       list->GetNextItem(-1, wxLIST_NEXT_ALL,
                                                         wxLIST_STATE_SELECTED) == 1; }, 5));
    Click(certificates->FindWindow(LQuorriAppSettingsCertificates::kAssignId));
    Click(sheet.FindWindow(wxID_OK));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdCertificateSettings);
  EXPECT_EQ(page, LQuorriAppSettings::kCertificatesPage);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Known signer", u"To assign"}));
  ASSERT_EQ(details.size(), 5u);
  EXPECT_EQ(details[0], u"[Current user]\\MY");
  EXPECT_EQ(details[1], u"Options Signer");
  EXPECT_EQ(details[2], u"Options Signer");
  EXPECT_FALSE(details[4].empty());
  EXPECT_EQ(chooserSubject, u"Options Signer");
  ASSERT_EQ(app_->Certificates().size(), 2u);
  EXPECT_EQ(app_->Certificates()[1].Title, u"To assign");
  EXPECT_EQ(app_->Certificates()[1].Store, u"[Current user]\\MY");
  ASSERT_EQ(app_->Certificates()[1].IDLen, id.size());
  EXPECT_TRUE(std::equal(id.begin(), id.end(), app_->Certificates()[1].ID.begin()));
  app_->Certificates() = before;
  fs::remove_all(store);
}

TEST_F(OptionsWindow, ANewToolTypedOnTheToolsPageIsKeptAfterOk) {
  const CToolsCollection before = app_->GetToolsCollection();
  app_->GetToolsCollection().clear();
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    auto* page = dynamic_cast<LQuorriAppSettingsTools*>(sheet.PageById(1));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    // An empty list: nothing selected, the details disabled.
    wxWindow* command = page->FindWindow(LQuorriAppSettingsTools::kCommandId);
    EXPECT_FALSE(command->IsEnabled());
    Click(page->FindWindow(LQuorriAppSettingsTools::kNewId));
    wxUIActionSimulator keys;
    // The new item's label is being edited: its title replaces "New tool".
    keys.Text("Lint");
    keys.Char(WXK_RETURN);
    Pump(10);
    EXPECT_TRUE(PumpUntil([&] { return command->IsEnabled(); }, 5));
    Click(command);
    keys.Text("/usr/bin/xmllint");
    Click(page->FindWindow(LQuorriAppSettingsTools::kArgumentsId));
    keys.Text("--noout ");
    Pump(5);
    auto* arguments =
        dynamic_cast<wxTextCtrl*>(page->FindWindow(LQuorriAppSettingsTools::kArgumentsId));
    arguments->SetInsertionPointEnd();
    arguments->WriteText("$(SelectedPath)");
    Click(page->FindWindow(LQuorriAppSettingsTools::kShowOutputId));
    Pump(5);
    SaveWindowPicture(&sheet, "options-tools");
    // OK without leaving the item: the page stores what was typed.
    Click(sheet.FindWindow(wxID_OK));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdOptions);
  ASSERT_EQ(app_->GetToolsCollection().size(), 1u);
  const CTool& tool = app_->GetToolsCollection().front();
  EXPECT_EQ(tool.Title, u"Lint");
  EXPECT_EQ(tool.Command, u"/usr/bin/xmllint");
  EXPECT_EQ(tool.Arguments, u"--noout $(SelectedPath)");
  EXPECT_TRUE(tool.ShowOutput);
  // Written to the registry store at once.
  CToolsCollection stored;
  if (auto key = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(),
                                             kToolsRegistryKey))
    stored.LoadFromRegistry(*key);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().Command, u"/usr/bin/xmllint");
  app_->GetToolsCollection() = before;
  app_->SaveToolsAndCertificates();
}
