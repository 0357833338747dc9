// The Options sheet in the real program, worked with real keys and clicks:
// Tools > Options opens it on the Tools page, a text colour picked on the
// Text colors page shows in the sample and Cancel takes it back, as it takes
// back a font size and grid colours picked on the Editor page, a Java runtime
// that does not load is reported after OK, and the Certificates page (page
// 5) lists the configured certificates with the details of a PKCS#12 file
// and assigns one through the certificate chooser. The Schematron page,
// made with the sheet but not among its pages, and the verification key
// dialog are worked on their own.

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "app/options/LCustomizeDlg.h"
#include "app/sign/LDSIGAskPwdDlg.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "dsig/LDSIGVerifyTask.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "grid/engine/GridColors.h"
#include "grid/window/LGridView.h"
#include "grid/window/LQuorriGridView.h"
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
using windowtest::SaveWindowPicture;

// Clicks with the real pointer, at a point in the window's client coordinates or at its middle
// when none is given. The top-level window is raised first, since the click lands on whatever is
// uppermost on the screen. The pumps in between let the raise, the move and the click be handled
// in turn, so a caller may look at the result on return, though slower effects still need
// PumpUntil.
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
  // The assignment sits in the condition, so after the loop the pointer is either the first list
  // view among the children or null.
  for (wxWindow* child : book->GetChildren())
    if ((list = dynamic_cast<wxListView*>(child))) break;
  ASSERT_NE(list, nullptr);
  long item = -1;
  // The list shows pages in book order, so the index of the page with this id is also its row. An
  // unknown id leaves -1 and fails the next check.
  for (std::size_t i = 0; i < book->GetPageCount(); ++i)
    if (book->GetPage(i) == sheet.PageById(id)) item = static_cast<long>(i);
  // A fatal assertion leaves only this helper; the calling driver carries on with its next step.
  ASSERT_GE(item, 0);
  wxRect rect;
  list->GetItemRect(item, rect);
  Click(list, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return sheet.ActivePageId() == id; }, 5));
}

// The tests hand Dialogs() a driver that works the sheet while it is open and returns whether it
// was left with OK. The drivers return bool, so they use EXPECT and early returns: gtest's ASSERT
// macros need a void function. What they see goes into locals captured by reference, which the
// test checks once the command has returned.
class OptionsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    colorsBefore_ = app_->Colors().Entries;
  }
  void TearDown() override {
    // The drivers capture locals of the finished test by reference, so they must not stay
    // installed for a later one.
    Dialogs().optionsDriver = nullptr;
    Dialogs().certificateDriver = nullptr;
    Dialogs().questions.clear();
    Pump();
  }
  // Sends the menu event straight to the frame, without opening the menu. ProcessWindowEvent
  // returns only after the handler has run, so the results of a driven sheet can be checked on the
  // next line.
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

TEST_F(OptionsWindow, ToolsOptionsByKeysOpensTheSheetOnTheToolsPage) {
  // Zero stands for "the driver has not run yet"; the wait after the key presses relies on it.
  int page = 0;
  std::u16string firstTool;
  CTool tool;
  tool.Title = u"Pretty";
  // A collection with one known tool makes the first row of the page predictable.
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
    // After Cancel the return code is not wxID_OK, so the caller is told that the sheet was
    // dismissed.
    return sheet.GetReturnCode() == wxID_OK;
  };
  // The "Tools" menu by its mnemonic, then its first item, "Options...".
  frame_->Raise();
  frame_->SetFocus();
  Pump(10);
  wxUIActionSimulator keys;
  // The keys are only queued here; the menu opens, and later the sheet, while events are pumped.
  keys.Char('t', wxMOD_ALT);
  Pump(20);
  keys.Char(WXK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return page != 0; }, 10));
  EXPECT_EQ(page, LQuorriAppSettings::kToolsPage);
  EXPECT_EQ(firstTool, u"Pretty");
  app_->GetToolsCollection().clear();
}

TEST_F(OptionsWindow, APickedTextColourShowsInTheSampleAndCancelRestoresTheTable) {
  // The colour table keeps red in the lowest byte: wxColour(0xC0, 0, 0) becomes 0xC0 | 0 << 8 | 0
  // << 16, which is 0x0000C0.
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
    // The row height is estimated from the visible area; max keeps the division valid when no row
    // fits. With 200 pixels and 10 rows a row is 20 high, and the click at 2 * 20 + 10 = 50 falls
    // in the middle of the third.
    const int rowHeight = elements->GetClientSize().y / std::max(1, elements->GetCountPerPage());
    Click(elements, wxPoint(20, rowHeight * 2 + rowHeight / 2));
    EXPECT_TRUE(PumpUntil([&] { return elements->GetSelection() == 2; }, 5));
    // The colour dialog is the desktop's; its answer arrives as the picker's event.
    page->ColorButton()->SetColour(wxColour(0xC0, 0, 0));
    // SetColour changes the button without sending an event, so the page would not notice the new
    // colour unless this one is sent by hand.
    wxColourPickerEvent changed(page->ColorButton(), page->ColorButton()->GetId(),
                                wxColour(0xC0, 0, 0));
    page->ColorButton()->GetEventHandler()->ProcessEvent(changed);
    Pump(5);
    // Style 1 is the tag style of Scintilla's HTML and XML lexer.
    const wxColour tag = page->Sample()->StyleGetForeground(1);
    sampleTagColour = static_cast<std::uint32_t>(tag.Red() | tag.Green() << 8 | tag.Blue() << 16);
    // Read before Cancel: the application's own table takes the colour while the sheet is still
    // open, so Cancel has something to undo.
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
    // The path can be edited only after the manual setting has been chosen.
    EXPECT_FALSE(page->Path()->IsEnabled());
    Click(page->SetManually());
    EXPECT_TRUE(PumpUntil([&] { return page->Path()->IsEnabled(); }, 5));
    page->Path()->SetFocus();
    // With everything selected, the typed path replaces the old one and is not inserted into it.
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
  // rfind with position 0 finds the text only at the very start, so this compares a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(
      Utf16ToUtf8(Dialogs().questions[0])
          .rfind("Unable to load Java runtime from /no/libjvm.so\n\nLoadLibrary(/no/libjvm.so) "
                 "failed.",
                 0),
      0u)
      << Utf16ToUtf8(Dialogs().questions[0]);
  // The failure is only reported: the path that did not load is stored all the same.
  EXPECT_EQ(app_->Options().JavaRuntimePath, u"/no/libjvm.so");
  app_->Options().JavaRuntimePath = pathBefore;
}

TEST_F(OptionsWindow, ThePage5ListsCertificatesAndAssignsOneFromAPKCS12Store) {
  testsupport::TempFolder pkiFolder("options-pki");
  dsigtest::TestPKI pki(pkiFolder);
  const std::string key = pki.Key("signer", "rsa:2048");
  const std::string certificate = pki.SelfSigned("signer", key, "/CN=Options Signer/O=Tests");
  // This folder is what the records below call "[Current user]\MY".
  const fs::path store = fs::path(platform::CurrentUserCertificatesFolder()) / "MY";
  fs::create_directories(store);
  pki.PKCS12((store / "signer.p12").string(), certificate, key, "");
  // The identifier ties a record to its certificate: the known record gets it here, and the
  // assigned record must end up with the same bytes.
  const std::vector<unsigned char> id =
      platform::CertificateKeyIdentifier(dsigtest::TestPKI::ReadCertificate(certificate).get());

  const LCertificatesCollection before = app_->Certificates();
  LCertificateID known;
  known.Title = u"Known signer";
  known.Store = u"[Current user]\\MY";
  ASSERT_TRUE(known.SetKeyIdentifier(id));
  LCertificateID unassigned;
  unassigned.Title = u"To assign";
  // The order matters: the known record is row 0, whose details are read first, and the one to
  // assign is row 1.
  app_->Certificates().assign({known, unassigned});

  int page = 0;
  std::vector<std::u16string> titles;
  std::vector<std::u16string> details;
  std::u16string chooserSubject;
  // Runs nested inside the options driver, when the assign button opens the chooser, so it must be
  // installed before the sheet opens.
  Dialogs().certificateDriver = [&](LCertificateSelectDlg& dialog) {
    Click(dialog.FindWindow(LCertificateSelectDlg::kSelectId));
    // Exactly one row is expected, so no other certificate may be left in the store. That is why
    // each test using it removes the folder at its end.
    EXPECT_TRUE(PumpUntil([&] { return dialog.List()->GetItemCount() == 1; }, 5));
    wxRect rect;
    dialog.List()->GetItemRect(0, rect);
    Click(dialog.List(), rect.GetPosition() + wxPoint(30, rect.height / 2));
    // The OK button opens up only once a certificate is selected, so this also confirms that the
    // click hit the row.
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
    // Taken before the second row is clicked, so these are the details of the known record.
    details = certificates->DetailTexts();
    SaveWindowPicture(&sheet, "options-certificates");
    // The second record: selected by a click, then a certificate assigned.
    wxRect rect;
    list->GetItemRect(1, rect);
    Click(list, rect.GetPosition() + wxPoint(30, rect.height / 2));
    // Both conditions are needed: one row alone is selected, and it is the second. Assigning too
    // early would change the known record instead.
    EXPECT_TRUE(PumpUntil(
        [&] {
          return list->GetSelectedItemCount() == 1 &&
                 list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 1;
        },
        5));
    // The chooser opens and is worked by its own driver during this click, so the assignment is
    // finished before OK is pressed.
    Click(certificates->FindWindow(LQuorriAppSettingsCertificates::kAssignId));
    Click(sheet.FindWindow(wxID_OK));
    return sheet.GetReturnCode() == wxID_OK;
  };
  // Another command than the other tests use: it opens the same sheet directly on the certificates
  // page.
  RunCommand(kCmdCertificateSettings);
  EXPECT_EQ(page, LQuorriAppSettings::kCertificatesPage);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Known signer", u"To assign"}));
  ASSERT_EQ(details.size(), 5u);
  EXPECT_EQ(details[0], u"[Current user]\\MY");
  // The certificate is self-signed, so its subject and its issuer are the same name.
  EXPECT_EQ(details[1], u"Options Signer");
  EXPECT_EQ(details[2], u"Options Signer");
  EXPECT_FALSE(details[4].empty());
  EXPECT_EQ(chooserSubject, u"Options Signer");
  ASSERT_EQ(app_->Certificates().size(), 2u);
  EXPECT_EQ(app_->Certificates()[1].Title, u"To assign");
  EXPECT_EQ(app_->Certificates()[1].Store, u"[Current user]\\MY");
  // The length is settled first, so that the comparison below covers exactly the bytes in use.
  ASSERT_EQ(app_->Certificates()[1].IDLen, id.size());
  EXPECT_TRUE(std::equal(id.begin(), id.end(), app_->Certificates()[1].ID.begin()));
  // The records and the store folder live beyond this test, so both are put back.
  app_->Certificates() = before;
  fs::remove_all(store);
}

TEST_F(OptionsWindow, ANewToolTypedOnTheToolsPageIsKeptAfterOk) {
  // A full copy, since the test replaces the collection both in memory and in the registry store.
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
    // Return ends the label editing; until then further keys would go into the title.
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
    // WriteText inserts at the caret, so the caret is moved to the end to append to the typed
    // part. "--noout " and the macro then join into the one value checked after OK.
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
  // A key that cannot be opened leaves the collection empty, and the size check below then fails.
  // Reading a fresh collection proves the tool was written out and not just kept in memory.
  if (auto key =
          platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), kToolsRegistryKey))
    stored.LoadFromRegistry(*key);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().Command, u"/usr/bin/xmllint");
  app_->GetToolsCollection() = before;
  // Putting back the collection in memory is not enough: the registry store would still hold the
  // "Lint" tool.
  app_->SaveToolsAndCertificates();
}

TEST_F(OptionsWindow, CancelTakesBackAFontSizeAndGridColoursPickedOnTheEditorPage) {
  const LFontSetting fontBefore = app_->EditorFont();
  const std::uint32_t objectBefore = GridColors().object;
  // The typed size must differ from the current one, or the wait would succeed without any change:
  // 20 gives 21, and any other size gives 20.
  const int typedSize = fontBefore.Size == 20 ? 21 : 20;
  int sizeWhileOpen = 0;
  std::uint32_t objectWhileOpen = 0;
  bool previewFilled = false;
  bool previewCompact = false;
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    ClickPage(sheet, LQuorriAppSettings::kEditorPage);
    auto* page = dynamic_cast<LQuorriAppSettingsFonts*>(sheet.PageById(3));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    // Not only the preview control must exist; it must also have content loaded.
    previewFilled = page->PreviewGrid() && page->PreviewGrid()->GetRoot() != nullptr;
    // The size typed into its field takes effect as the field is left.
    wxSpinCtrl* size = page->SizeControl();
    // Near the left edge, in the text part of the control and away from its arrow buttons.
    Click(size, wxPoint(10, size->GetSize().y / 2));
    wxUIActionSimulator keys;
    // Selects the old number, so that the typed one replaces it.
    keys.Char('a', wxMOD_CONTROL);
    keys.Text(std::to_string(typedSize).c_str());
    keys.Char(WXK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return app_->EditorFont().Size == typedSize; }, 5));
    sizeWhileOpen = app_->EditorFont().Size;
    Click(page->FindWindow(LQuorriAppSettingsFonts::kDarkThemeId));
    Pump(5);
    // The theme writes into the grid colours of the whole process, not just those of the preview,
    // so Cancel has to take them back as well.
    objectWhileOpen = GridColors().object;
    Click(page->CompactMode());
    EXPECT_TRUE(PumpUntil([&] { return page->PreviewGrid()->IsCompactMode(); }, 5));
    previewCompact = page->PreviewGrid()->IsCompactMode();
    Click(sheet.FindWindow(wxID_CANCEL));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdOptions);
  EXPECT_TRUE(previewFilled);
  EXPECT_TRUE(previewCompact);
  EXPECT_EQ(sizeWhileOpen, typedSize);
  // The dark theme's object colour, so the click on the theme button is known to have taken
  // effect.
  EXPECT_EQ(objectWhileOpen, GridRGB(220, 220, 220));
  // Cancel: the font entry and the process's grid colours as they were.
  EXPECT_EQ(app_->EditorFont().Size, fontBefore.Size);
  EXPECT_EQ(app_->EditorFont().Name, fontBefore.Name);
  EXPECT_EQ(GridColors().object, objectBefore);
}

TEST_F(OptionsWindow, AFontSizeConfirmedWithOkReachesDocumentsAndViewsOpenedLater) {
  const LFontSetting fontBefore = app_->EditorFont();
  // Again a size that differs from the current one: 24 gives 25, and any other size gives 24.
  const int typedSize = fontBefore.Size == 24 ? 25 : 24;
  Dialogs().optionsDriver = [&](LQuorriAppSettings& sheet) {
    ClickPage(sheet, LQuorriAppSettings::kEditorPage);
    auto* page = dynamic_cast<LQuorriAppSettingsFonts*>(sheet.PageById(3));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    wxSpinCtrl* size = page->SizeControl();
    Click(size, wxPoint(10, size->GetSize().y / 2));
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    keys.Text(std::to_string(typedSize).c_str());
    keys.Char(WXK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return app_->EditorFont().Size == typedSize; }, 5));
    Click(sheet.FindWindow(wxID_OK));
    return sheet.GetReturnCode() == wxID_OK;
  };
  RunCommand(kCmdOptions);
  // Fatal, because all that follows measures against this size.
  ASSERT_EQ(app_->EditorFont().Size, typedSize);

  testsupport::TempFolder folder("options-font");
  testsupport::WriteWholeFile(folder.path() / "later.json", "{\"a\": [1, 2]}\n");
  // Opened only after OK, so the document has to take the font from the stored setting and not
  // from a live update.
  LQuorriDocument* document = app_->OpenDocument(
      Utf8ToUtf16((folder.path() / "later.json").string()), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  auto& text = *static_cast<LQuorriTextView&>(document->TextView()).Control();
  EXPECT_EQ(text.StyleGetSize(wxSTC_STYLE_DEFAULT), typedSize);
  // The grid shown later measures its rows by the same font.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdGridView));
  Pump();
  LGridView* grid = dynamic_cast<LQuorriGridView&>(document->View(kViewGrid)).Grid();
  ASSERT_NE(grid, nullptr);
  // A memory DC needs a bitmap selected before it can measure text; one pixel is enough, as
  // nothing is drawn.
  wxBitmap probe(1, 1);
  wxMemoryDC dc(probe);
  dc.SetFont(wxFont(
      wxFontInfo(typedSize).FaceName(wxString::FromUTF8(Utf16ToUtf8(app_->EditorFont().Name)))));
  // A lower bound only: a row may be higher than its text, but a row measured with a smaller font
  // would fall short of it.
  EXPECT_GE(grid->RowHeight(), dc.GetCharHeight());
  windowtest::SaveScreenshot("grid-after-font-change");
  app_->CloseDocument(document, true);

  // The setting and the editor window each have to be given the old font, or later tests would
  // open documents in the typed size.
  app_->EditorFont() = fontBefore;
  app_->EditorWindow()->SetEditorFont(fontBefore);
}

TEST_F(OptionsWindow, TheSchematronPageEnablesItsControlsByItsSwitchesAndStoresItsValues) {
  // Works on a copy of the options, so the switches set here and the values stored by the page do
  // not reach the application.
  LOptionsPages pages = ReadOptionsPages(app_->Options(), app_->GetToolsCollection(),
                                         app_->Certificates(), app_->Colors());
  pages.schematron.SchematronDoPreProcess = true;
  pages.schematron.SchematronUseSVRL = false;
  pages.schematron.SchematronPIName = u"schematron-schema";
  LFontSetting font = app_->EditorFont();
  LFileExtensionTable extensions = app_->FileExtensions();
  LColorScheme colors = app_->Colors();
  // The page writes its values to the pages object through this context, so both must stay alive
  // as long as the page does.
  LOptionsSheetContext context{pages, app_->Options(), font, extensions, colors, Dialogs(), {}};
  auto* dialog = new wxDialog(frame_, wxID_ANY, "Schematron");
  auto* page = new LQuorriAppSettingsSchematron(dialog, context);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(page, 1, wxEXPAND);
  dialog->SetSizerAndFit(sizer);
  dialog->Show();
  dialog->Raise();
  Pump(10);
  page->MarkShown();
  auto enabled = [&](int id) { return page->FindWindow(id)->IsEnabled(); };
  // ISO text output chosen: its stylesheet and the separators are open.
  EXPECT_TRUE(enabled(LQuorriAppSettingsSchematron::kISOXSLId));
  EXPECT_TRUE(enabled(LQuorriAppSettingsSchematron::kSingleNewLineId));
  EXPECT_TRUE(enabled(LQuorriAppSettingsSchematron::kPreProcessXSLId));
  Click(page->FindWindow(LQuorriAppSettingsSchematron::kSVRLId));
  // SVRL output uses neither the ISO stylesheet nor the separators, so the whole group closes with
  // that choice.
  EXPECT_TRUE(PumpUntil([&] { return !enabled(LQuorriAppSettingsSchematron::kISOXSLId); }, 5));
  for (int id :
       {LQuorriAppSettingsSchematron::kBrowseISOId, LQuorriAppSettingsSchematron::kSingleNewLineId,
        LQuorriAppSettingsSchematron::kDoubleNewLineId})
    EXPECT_FALSE(enabled(id)) << id;
  // Preprocessing started switched on, so this click switches it off.
  Click(page->FindWindow(LQuorriAppSettingsSchematron::kPreProcessId));
  EXPECT_TRUE(
      PumpUntil([&] { return !enabled(LQuorriAppSettingsSchematron::kPreProcessXSLId); }, 5));
  for (int id :
       {LQuorriAppSettingsSchematron::kAlwaysId, LQuorriAppSettingsSchematron::kOnlyWithIncludesId,
        LQuorriAppSettingsSchematron::kBrowsePreProcessId})
    EXPECT_FALSE(enabled(id)) << id;
  // The abstract stylesheet does not depend on the preprocessing switch.
  EXPECT_TRUE(enabled(LQuorriAppSettingsSchematron::kAbstractXSLId));
  page->Store();
  EXPECT_FALSE(pages.schematron.SchematronDoPreProcess);
  EXPECT_TRUE(pages.schematron.SchematronUseSVRL);
  // The page was given this name and nothing edited it, so Store must hand it back unchanged.
  EXPECT_EQ(pages.schematron.SchematronPIName, u"schematron-schema");
  dialog->Destroy();
  // A destroyed top-level window is deleted only when events are next handled, so this lets it go
  // while the context is still in scope.
  Pump();
}

TEST_F(OptionsWindow, TheVerificationKeyDialogEnablesVerifyByItsKeyModeAndPicksACertificate) {
  testsupport::TempFolder pkiFolder("askpwd-pki");
  dsigtest::TestPKI pki(pkiFolder);
  const std::string key = pki.Key("verifier", "rsa:2048");
  const std::string certificate = pki.SelfSigned("verifier", key, "/CN=Key Verifier/O=Tests");
  const fs::path store = fs::path(platform::CurrentUserCertificatesFolder()) / "MY";
  fs::create_directories(store);
  pki.PKCS12((store / "verifier.p12").string(), certificate, key, "");
  const std::vector<unsigned char> id =
      platform::CertificateKeyIdentifier(dsigtest::TestPKI::ReadCertificate(certificate).get());

  auto* dialog = new LDSIGAskPwdDlg(frame_);
  // Stands in for showing the chooser modally: it is shown as a plain window, worked with clicks
  // and hidden again. The returned true means that the selection was accepted.
  dialog->chooseCertificate = [&](LCertificateSelectDlg& chooser) {
    chooser.Show();
    chooser.Raise();
    Pump(10);
    Click(chooser.FindWindow(LCertificateSelectDlg::kSelectId));
    EXPECT_TRUE(PumpUntil([&] { return chooser.List()->GetItemCount() == 1; }, 5));
    wxRect rect;
    chooser.List()->GetItemRect(0, rect);
    Click(chooser.List(), rect.GetPosition() + wxPoint(30, rect.height / 2));
    EXPECT_TRUE(PumpUntil([&] { return chooser.OkButton()->IsEnabled(); }, 5));
    chooser.Hide();
    return true;
  };
  // Prepare comes before Show, both here and when the dialog is opened again below, and sets the
  // controls from the current choice.
  dialog->Prepare();
  dialog->Show();
  dialog->Raise();
  Pump(10);
  // At first: certificate mode without a certificate.
  EXPECT_FALSE(dialog->VerifyButton()->IsEnabled());
  EXPECT_TRUE(dialog->SelectButton()->IsEnabled());
  EXPECT_FALSE(dialog->PasswordEdit()->IsEnabled());

  Click(dialog->ModeButton(kVerifyKeyFromKeyInfo));
  // A key taken from the signature's own key information needs no input, so verifying is possible
  // at once.
  EXPECT_TRUE(PumpUntil([&] { return dialog->VerifyButton()->IsEnabled(); }, 5));
  EXPECT_FALSE(dialog->SelectButton()->IsEnabled());

  Click(dialog->ModeButton(kVerifyKeyFromPassword));
  EXPECT_TRUE(PumpUntil([&] { return dialog->PasswordEdit()->IsEnabled(); }, 5));
  // Password mode alone is not enough: the button stays closed until some text has been typed.
  EXPECT_FALSE(dialog->VerifyButton()->IsEnabled());
  Click(dialog->PasswordEdit());
  wxUIActionSimulator keys;
  keys.Text("s3cret");
  EXPECT_TRUE(PumpUntil([&] { return dialog->VerifyButton()->IsEnabled(); }, 5));
  // Masked: the edit holds the text, the screen shows none of it.
  EXPECT_TRUE(dialog->PasswordEdit()->HasFlag(wxTE_PASSWORD));

  // Back to the certificate: the password waits for a later switch back.
  Click(dialog->ModeButton(kVerifyKeyFromCertificate));
  EXPECT_TRUE(PumpUntil([&] { return !dialog->PasswordEdit()->IsEnabled(); }, 5));
  // The field is only disabled, not emptied, so the choice still carries the password in
  // certificate mode.
  EXPECT_EQ(dialog->Choice().password, u"s3cret");
  // Each mode looks at its own input, so the typed password does not count while no certificate
  // has been picked.
  EXPECT_FALSE(dialog->VerifyButton()->IsEnabled());
  Click(dialog->SelectButton());
  EXPECT_TRUE(PumpUntil([&] { return dialog->VerifyButton()->IsEnabled(); }, 5));
  EXPECT_EQ(dialog->SubjectText(), u"Key Verifier");
  EXPECT_EQ(dialog->IssuerText(), u"Key Verifier");
  // Store names are matched without regard to case.
  std::u16string storePath = dialog->Choice().certificate.Store;
  // Lowers just the letters A to Z and leaves brackets, blank and backslash alone, so "[Current
  // user]\MY" would give the expected text too.
  for (char16_t& c : storePath)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  EXPECT_EQ(storePath, u"[current user]\\my");
  ASSERT_EQ(dialog->Choice().certificate.IDLen, id.size());

  // "Verify": certificate mode gives the task the certificate found.
  Click(dialog->VerifyButton());
  Pump(5);
  EXPECT_EQ(dialog->Choice().keyMode, kVerifyKeyFromCertificate);
  LDSIGVerifyTask task;
  // The task holds a plain pointer to the certificate, so the returned owner must be kept for as
  // long as the task is used.
  const auto found = GiveVerifyKeyToTask(dialog->Choice(), task);
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(task.certificate, found.get());
  // The choice still holds a password, but the key mode decides what is handed over, so none of it
  // gets into the task.
  EXPECT_TRUE(task.password.empty());

  // Kept for the next verification: opened again it shows the same names.
  dialog->Hide();
  // Prepare keeps the earlier certificate, so verifying is possible without choosing again.
  dialog->Prepare();
  EXPECT_EQ(dialog->SubjectText(), u"Key Verifier");
  EXPECT_TRUE(dialog->VerifyButton()->IsEnabled());
  dialog->Destroy();
  Pump();
  fs::remove_all(store);
}

// Tools > "Customize..." by keys shows the customisation dialog beside the
// frame: the commands of a menu with their descriptions, and the toolbars,
// which its check boxes show and hide as View > Toolbars does.
TEST_F(OptionsWindow, ToolsCustomizeListsTheCommandsAndShowsAndHidesTheToolbars) {
  // The "Tools" menu by its mnemonic, then its second item.
  frame_->Raise();
  frame_->SetFocus();
  Pump(10);
  wxUIActionSimulator keys;
  keys.Char('t', wxMOD_ALT);
  Pump(20);
  keys.Char(WXK_DOWN);
  Pump(10);
  keys.Char(WXK_RETURN);
  LCustomizeDlg* dialog = nullptr;
  // The dialog is modeless and appears while events are pumped, so it is looked up through the
  // frame until it is visible.
  ASSERT_TRUE(PumpUntil(
      [&] {
        dialog = LCustomizeDlg::Of(frame_);
        return dialog && dialog->IsShown();
      },
      10));
  EXPECT_EQ(dialog->GetTitle(), "Customize");
  EXPECT_FALSE(dialog->IsModal());
  // A row of a list: a click on its first row, then Down to it.
  auto chooseRow = [&](wxListBox* list, int row) {
    Click(list, wxPoint(24, 8));
    // A list box moves its selection by one row per Down, so row 1 takes one key press after the
    // click on row 0.
    for (int i = 0; i < row; ++i) {
      keys.Char(WXK_DOWN);
      Pump(3);
    }
    return PumpUntil([&] { return list->GetSelection() == row; }, 5);
  };
  wxListBox* categories = dialog->Categories();
  // Looked up by name, so the test does not depend on the position of the menu among the
  // categories.
  const int json = categories->FindString("JSON");
  ASSERT_NE(json, wxNOT_FOUND);
  ASSERT_TRUE(chooseRow(categories, json));
  wxListBox* commands = dialog->Commands();
  ASSERT_GT(commands->GetCount(), 1u);
  EXPECT_EQ(commands->GetString(0), "Check if JSON well-formed");
  EXPECT_EQ(commands->GetString(1), "Validate JSON");
  ASSERT_TRUE(chooseRow(commands, 1));
  EXPECT_EQ(dialog->Description()->GetLabel(), "Validate instance against a JSON Schema.");
  // Every command of every menu, once each, under "All Commands".
  EXPECT_EQ(categories->GetString(categories->GetCount() - 1), "All Commands");
  SaveWindowPicture(dialog, "customize-commands");

  // The "Toolbars" tab, clicked.
  wxNotebook* pages = dialog->Pages();
  wxPoint tab(4, 4);
  // Looks for the second tab by probing every 4 pixels along two heights, 4 and 14, as its place
  // depends on the theme. If neither height meets it, x runs off the right edge and the wait for
  // the page change fails.
  for (; tab.x < pages->GetClientSize().x; tab.x += 4) {
    if (pages->HitTest(tab) == 1) break;
    if (pages->HitTest(wxPoint(tab.x, 14)) == 1) {
      tab.y = 14;
      break;
    }
  }
  // The probe stops at the tab's left edge, so 8 pixels more put the click inside: a hit at x = 60
  // is clicked at 68.
  Click(pages, tab + wxPoint(8, 0));
  ASSERT_TRUE(PumpUntil([&] { return pages->GetSelection() == 1; }, 5));
  wxCheckListBox* toolbars = dialog->Toolbars();
  ASSERT_EQ(toolbars->GetCount(), 2u);
  EXPECT_EQ(toolbars->GetString(1), "JSON Schema Debugger");
  EXPECT_TRUE(toolbars->IsChecked(0));
  EXPECT_TRUE(toolbars->IsChecked(1));
  // A reference to the dock manager's own record, not a copy, so IsShown follows the toolbar as it
  // is hidden and shown.
  wxAuiPaneInfo& debuggerBar = frame_->DockManager().GetPane(frame_->DebuggerToolbar());
  // The check box at the left of a row, clicked.
  auto clickCheckBox = [&](int row) {
    int y = 0;
    while (y < toolbars->GetClientSize().y && toolbars->HitTest(wxPoint(10, y)) != row) ++y;
    // The loop stops at the first pixel line of the row, and 8 more reach the height of its check
    // box.
    Click(toolbars, wxPoint(12, y + 8));
  };
  clickCheckBox(1);
  ASSERT_TRUE(PumpUntil([&] { return !debuggerBar.IsShown(); }, 5));
  EXPECT_FALSE(toolbars->IsChecked(1));
  SaveWindowPicture(dialog, "customize-toolbars");
  clickCheckBox(1);
  ASSERT_TRUE(PumpUntil([&] { return debuggerBar.IsShown(); }, 5));
  // View > Toolbars closes the main toolbar: the check mark follows.
  RunCommand(kCmdMainToolbar);
  EXPECT_TRUE(PumpUntil([&] { return !toolbars->IsChecked(0); }, 5));
  // The command toggles, so running it a second time brings the main toolbar back for later tests.
  RunCommand(kCmdMainToolbar);
  EXPECT_TRUE(PumpUntil([&] { return toolbars->IsChecked(0); }, 5));

  // Closed, it comes back as it was with the next "Customize...".
  Click(dialog->FindWindow(wxID_CLOSE));
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 5));
  RunCommand(kCmdCustomize);
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }, 5));
  // The same object as before: closing only hid the dialog, which is why it keeps its state.
  EXPECT_EQ(LCustomizeDlg::Of(frame_), dialog);
  // Since closing merely hides it, the dialog has to be destroyed here to be gone from the shared
  // frame.
  dialog->Destroy();
  Pump();
}
