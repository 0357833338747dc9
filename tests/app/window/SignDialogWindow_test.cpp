// The signing dialog in the real program, worked with real keys and clicks:
// its opening rules (the postfix, the naming by what is signed, "Show
// providers" only with Ctrl held), the key controls by key source and type,
// a certificate chosen through the certificate chooser, ids typed into the
// ID list and looked up in the lent document, transforms picked from the
// in-place list of kinds, and the values turned into a signing task, with an
// Object id the task cannot take refused.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "app/sign/LDSIGSignDlg.h"
#include "dsig/LDSIGSignTask.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "platform/CertificateStore.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/TempFolder.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/validators/LXercesValidateResults.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::SaveWindowPicture;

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

void TypeKeys(const std::string& text) {
  wxUIActionSimulator keys;
  keys.Text(text.c_str());
  Pump(5);
}

void PressKey(int key) {
  wxUIActionSimulator keys;
  keys.Char(key);
  Pump(5);
}

class SignDialogWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    dialog_ = app_->SignDialog();
    ASSERT_NE(dialog_, nullptr);
    Dialogs().questions.clear();
  }
  void TearDown() override {
    Dialogs().certificateDriver = nullptr;
    Dialogs().openPaths.clear();
    if (dialog_) {
      dialog_->SetDocument(nullptr);
      dialog_->Hide();
    }
    Pump();
  }
  // Opens the dialog as the application does before each signing.
  void Open(bool singleDocument) {
    dialog_->SetSingleDocument(singleDocument);
    dialog_->TransferDataToWindow();
    dialog_->Show();
    dialog_->Raise();
    Pump(10);
  }
  template <class T>
  T* Control(int id) {
    return dynamic_cast<T*>(dialog_->FindWindow(id));
  }
  // Picks a list entry as the toolkit reports a user's choice.
  void Choose(int id, int row) {
    auto* list = Control<wxChoice>(id);
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(list);
    event.SetInt(row);
    list->ProcessWindowEvent(event);
    Pump(3);
  }
  // Clicks a button of a report grid's row.
  void ClickRow(LSignListCtrl& list, int row) {
    LReportRect cell;
    ASSERT_TRUE(list.GetItemRect(list.GetItemOfRow(row), 0, cell, RCIR_BOUNDS));
    Click(&list, wxPoint(cell.left + 10, (cell.top + cell.bottom) / 2));
  }
  std::u16string Cell(LSignListCtrl& list, int row, int column) {
    return list.GetItemText(list.GetItemOfRow(row), column);
  }
  // Moves through the in-place list of kinds with the arrow keys to an
  // entry and takes it with Enter.
  void ChooseKind(LSignListCtrl& list, int entry) {
    ASSERT_TRUE(PumpUntil([&] { return list.ListEditor() != nullptr; }, 5));
    list.ListEditor()->SetFocus();
    Pump(3);
    for (int i = list.ListEditor()->GetSelection(); i < entry; ++i) PressKey(WXK_DOWN);
    PressKey(WXK_RETURN);
  }

  QuorriAppApp* app_ = nullptr;
  LDSIGSignDlg* dialog_ = nullptr;
};

TEST_F(SignDialogWindow, KeyControlsIdsAndTransformsBecomeTheSigningTask) {
  dialog_->Values().outputPostfix.clear();
  dialog_->Values().references.clear();
  dialog_->Values().documentTransforms.clear();
  Open(false);
  // The postfix comes back; explorer files ask for each destination.
  EXPECT_EQ(Control<wxTextCtrl>(LDSIGSignDlg::kPostfixId)->GetValue(), "_signed");
  EXPECT_TRUE(Control<wxRadioButton>(LDSIGSignDlg::kAskOutputId)->IsEnabled());
  EXPECT_TRUE(Control<wxRadioButton>(LDSIGSignDlg::kAskOutputId)->GetValue());
  EXPECT_FALSE(Control<wxButton>(LDSIGSignDlg::kShowProvidersId)->IsShown());
  // A certificate is the key until one is chosen: nothing to sign with yet.
  EXPECT_TRUE(Control<wxButton>(LDSIGSignDlg::kSelectId)->IsEnabled());
  EXPECT_FALSE(Control<wxChoice>(LDSIGSignDlg::kKeyTypeId)->IsEnabled());
  EXPECT_FALSE(Control<wxButton>(wxID_OK)->IsEnabled());

  // A password key for HMAC.
  Click(Control<wxRadioButton>(LDSIGSignDlg::kUseFileId));
  EXPECT_TRUE(Control<wxChoice>(LDSIGSignDlg::kKeyTypeId)->IsEnabled());
  EXPECT_FALSE(Control<wxChoice>(LDSIGSignDlg::kHashId)->IsEnabled()) << "RSA: no hash list";
  EXPECT_TRUE(Control<wxTextCtrl>(LDSIGSignDlg::kPfxPathId)->IsEnabled());
  Choose(LDSIGSignDlg::kKeyTypeId, kSignKeyHMAC);
  EXPECT_TRUE(Control<wxChoice>(LDSIGSignDlg::kHashId)->IsEnabled());
  EXPECT_FALSE(Control<wxTextCtrl>(LDSIGSignDlg::kPfxPathId)->IsEnabled());
  EXPECT_FALSE(Control<wxButton>(wxID_OK)->IsEnabled());
  Click(Control<wxTextCtrl>(LDSIGSignDlg::kPasswordId));
  TypeKeys("pw");
  EXPECT_TRUE(Control<wxButton>(wxID_OK)->IsEnabled());
  Choose(LDSIGSignDlg::kHashId, kSignHashSHA384);

  // Two ids typed into the ID list; signing explorer files has no document
  // to look them up in.
  Click(Control<wxRadioButton>(LDSIGSignDlg::kByIdId));
  LSignListCtrl& ids = *dialog_->IdList();
  EXPECT_TRUE(ids.IsEnabled());
  for (const char* id : {"n1", "n2"}) {
    Click(Control<wxButton>(LDSIGSignDlg::kAddIdId));
    ASSERT_TRUE(PumpUntil([&] { return ids.TextEditor() != nullptr; }, 5));
    TypeKeys(id);
    PressKey(WXK_RETURN);
    EXPECT_EQ(ids.TextEditor(), nullptr);
  }
  ASSERT_EQ(ids.GetRowCount(), 2);
  EXPECT_EQ(Cell(ids, 1, 0), u"n2");
  EXPECT_EQ(Cell(ids, 1, 1), u"");
  EXPECT_EQ(dialog_->CurrentReference(), 1);

  // A transform for "n2", chosen from the in-place list, which offers no XPath.
  LSignListCtrl& transforms = *dialog_->TransformList();
  Click(Control<wxButton>(LDSIGSignDlg::kAddTransformId));
  ASSERT_TRUE(PumpUntil([&] { return transforms.ListEditor() != nullptr; }, 5));
  EXPECT_EQ(transforms.ListEditor()->GetCount(), 7u);
  EXPECT_EQ(transforms.ListEditor()->GetStringSelection(), "Canonical XML");
  EXPECT_EQ(transforms.ListEditor()->FindString("XPath"), wxNOT_FOUND);
  ChooseKind(transforms, kTransformBase64);
  EXPECT_EQ(transforms.ListEditor(), nullptr);
  EXPECT_EQ(Cell(transforms, 0, 0), u"Base64");

  // "n1" has transforms of its own: none.
  ClickRow(ids, 0);
  EXPECT_EQ(dialog_->CurrentReference(), 0);
  EXPECT_EQ(transforms.GetRowCount(), 0);
  // Remove with nothing selected in the transform list does nothing.
  Click(Control<wxButton>(LDSIGSignDlg::kRemoveTransformId));
  EXPECT_EQ(dialog_->Values().references[1].transforms.size(), 1u);

  // An Object id the task cannot use.
  Click(Control<wxCheckBox>(LDSIGSignDlg::kObjectIdId));
  EXPECT_TRUE(Control<wxTextCtrl>(LDSIGSignDlg::kObjectIdTextId)->IsEnabled());
  Click(Control<wxTextCtrl>(LDSIGSignDlg::kObjectIdTextId));
  TypeKeys("id-%s");
  SaveWindowPicture(dialog_, "sign-dialog");
  Click(Control<wxButton>(wxID_OK));
  EXPECT_FALSE(dialog_->IsShown());
  EXPECT_EQ(dialog_->GetReturnCode(), wxID_OK);

  LDSIGSignTask task;
  EXPECT_FALSE(app_->FillSignTaskFromDialog(*dialog_, task));
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().questions[0]).rfind("The Id for the Object element must be", 0),
            0u);

  // Shown again, the values are kept; a plain id is taken.
  Open(false);
  EXPECT_EQ(Cell(ids, 0, 0), u"n1");
  EXPECT_TRUE(Control<wxRadioButton>(LDSIGSignDlg::kUseCertificateId)->GetValue())
      << "each opening starts from the certificate";
  Click(Control<wxRadioButton>(LDSIGSignDlg::kUseFileId));
  auto* objectId = Control<wxTextCtrl>(LDSIGSignDlg::kObjectIdTextId);
  objectId->SetFocus();
  objectId->SelectAll();
  TypeKeys("object-1");
  Click(Control<wxButton>(wxID_OK));
  ASSERT_TRUE(app_->FillSignTaskFromDialog(*dialog_, task));
  EXPECT_EQ(task.idFormat, u"object-1");
  EXPECT_EQ(task.password, u"pw");
  EXPECT_EQ(Utf16ToUtf8(task.signatureMethod),
            "http://www.w3.org/2001/04/xmldsig-more#hmac-sha384");
  EXPECT_EQ(Utf16ToUtf8(task.digestMethod), "http://www.w3.org/2001/04/xmldsig-more#sha384");
  EXPECT_TRUE(task.signIdReferences);
  ASSERT_EQ(task.references.size(), 2u);
  EXPECT_EQ(task.references[0].referenceId, u"n1");
  EXPECT_EQ(task.references[1].referenceId, u"n2");
  ASSERT_EQ(task.references[1].transforms.size(), 1u);
  EXPECT_EQ(task.references[1].transforms[0].kind, kTransformBase64);
  EXPECT_EQ(task.outputNaming, kOutputNamingAsk);
}

TEST_F(SignDialogWindow, TheActiveDocumentSavesAutomaticallyAndItsIdsAreLookedUp) {
  xercesc::XMLPlatformUtils::Initialize();
  std::unique_ptr<LXercesValidateResults> results;
  const LDOMDocumentPtr document =
      ParseXMLToTaggedDOM(u"<order><item id='dup'/><item Id='dup'/><total ID='sum'/></order>",
                          results, nullptr, true, false, false);
  ASSERT_TRUE(document);
  dialog_->Values().references.clear();
  dialog_->Values().referenceMode = kSignWholeDocument;
  dialog_->SetDocument(document.get());
  Open(true);
  EXPECT_FALSE(Control<wxRadioButton>(LDSIGSignDlg::kAskOutputId)->IsEnabled());
  EXPECT_TRUE(Control<wxRadioButton>(LDSIGSignDlg::kAutoOutputId)->GetValue());
  EXPECT_TRUE(Control<wxTextCtrl>(LDSIGSignDlg::kPostfixId)->IsEnabled());
  EXPECT_FALSE(dialog_->IdList()->IsEnabled());

  Click(Control<wxRadioButton>(LDSIGSignDlg::kByIdId));
  LSignListCtrl& ids = *dialog_->IdList();
  const struct {
    const char* id;
    const char16_t* location;
  } cases[] = {
      {"dup", u"Warning: multiple elements found"},
      {"sum", u"order[1]/total[1]"},
      {"none", u"No element found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Click(Control<wxButton>(LDSIGSignDlg::kAddIdId));
    ASSERT_TRUE(PumpUntil([&] { return ids.TextEditor() != nullptr; }, 5));
    TypeKeys(c.id);
    PressKey(WXK_RETURN);
    EXPECT_EQ(Cell(ids, ids.GetRowCount() - 1, 1), c.location);
  }
  EXPECT_EQ(dialog_->Values().references[1].location, u"order[1]/total[1]");
  EXPECT_TRUE(dialog_->Values().references[0].location.empty());

  // The row of "dup" removed: the others move up.
  ClickRow(ids, 0);
  Click(Control<wxButton>(LDSIGSignDlg::kRemoveIdId));
  ASSERT_EQ(ids.GetRowCount(), 2);
  ASSERT_EQ(dialog_->Values().references.size(), 2u);
  EXPECT_EQ(dialog_->Values().references[0].referenceId, u"sum");
  EXPECT_EQ(Cell(ids, 0, 0), u"sum");
  EXPECT_EQ(dialog_->CurrentReference(), -1);
  Click(Control<wxButton>(wxID_CANCEL));
  EXPECT_FALSE(dialog_->IsShown());
}

TEST_F(SignDialogWindow, ShowProvidersIsOfferedWhileCtrlIsHeldAtTheOpening) {
  wxUIActionSimulator keys;
  keys.KeyDown(WXK_CONTROL);
  Pump(5);
  Open(false);
  keys.KeyUp(WXK_CONTROL);
  Pump(5);
  auto* providers = Control<wxButton>(LDSIGSignDlg::kShowProvidersId);
  ASSERT_TRUE(providers->IsShown());
  Click(providers);
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  const std::string listing = Utf16ToUtf8(Dialogs().questions[0]);
  EXPECT_NE(listing.find("Listing of available Providers."), std::string::npos) << listing;
  EXPECT_NE(listing.find("default"), std::string::npos) << listing;
  Open(false);
  EXPECT_FALSE(providers->IsShown());
}

TEST_F(SignDialogWindow, SelectTakesTheCertificateChosenInTheChooser) {
  testsupport::TempFolder pkiFolder("sign-dialog-pki");
  dsigtest::TestPKI pki(pkiFolder);
  const std::string key = pki.Key("signer", "rsa:2048");
  const std::string certificate = pki.SelfSigned("signer", key, "/CN=Dialog Signer/O=Tests");
  const fs::path store = fs::path(platform::CurrentUserCertificatesFolder()) / "MY";
  fs::create_directories(store);
  pki.PKCS12((store / "dialog-signer.p12").string(), certificate, key, "");
  dialog_->Values().certificate = LCertificateID();
  Open(false);
  EXPECT_FALSE(Control<wxButton>(wxID_OK)->IsEnabled());
  Dialogs().certificateDriver = [&](LCertificateSelectDlg& chooser) {
    Click(chooser.FindWindow(LCertificateSelectDlg::kSelectId));
    EXPECT_TRUE(PumpUntil([&] { return chooser.List()->GetItemCount() >= 1; }, 5));
    long row = -1;
    for (long item = 0; item < chooser.List()->GetItemCount(); ++item)
      if (chooser.List()->GetItemText(item) == "Dialog Signer") row = item;
    EXPECT_GE(row, 0);
    wxRect rect;
    chooser.List()->GetItemRect(row, rect);
    Click(chooser.List(), rect.GetPosition() + wxPoint(30, rect.height / 2));
    return PumpUntil([&] { return chooser.OkButton()->IsEnabled(); }, 5);
  };
  Click(Control<wxButton>(LDSIGSignDlg::kSelectId));
  EXPECT_EQ(dialog_->SubjectText(), u"Dialog Signer");
  EXPECT_EQ(dialog_->IssuerText(), u"Dialog Signer");
  EXPECT_TRUE(Control<wxButton>(wxID_OK)->IsEnabled());
  EXPECT_NE(dialog_->Values().certificate.IDLen, 0u);
  // The store as the other tests expect to find it: not there.
  fs::remove_all(store);
}

}  // namespace
