// The JSONPatch and Web Service Query panes in the real program, used with
// keys and clicks: a patch file loaded into the pane is stepped through a
// document, stepped back, and reset by undo; an edit outside the pane ends
// the session; a GET to the loopback server fills the response grid, and the
// address is kept without its password.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriJSONPatchPane.h"
#include "frame/panes/LQuorriWebServiceTesterPane.h"
#include "frame/panes/WebServiceRequest.h"
#include "grid/engine/LGridBox.h"
#include "grid/window/LGridView.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

class ToolPanesWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    Dialogs().questions.clear();
  }
  void TearDown() override {
    Dialogs().answers.clear();
    Dialogs().openPaths.clear();
    if (app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  void Click(wxWindow* window) {
    frame_->Raise();
    window->SetFocus();
    Pump();
    wxUIActionSimulator mouse;
    mouse.MouseMove(window->GetScreenRect().GetPosition() +
                    wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
    Pump();
    mouse.MouseClick();
    Pump(10);
  }
  // Clicks a button until `done` holds: on a loaded machine the first click
  // after a focus change can be lost. False when three clicks changed nothing.
  bool ClickUntil(wxWindow* window, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      Click(window);
      if (PumpUntil(done, 4)) return true;
    }
    return false;
  }
  static std::string Text(LQuorriDocument* document) {
    std::u16string text;
    document->GetText(text);
    return Utf16ToUtf8(text);
  }
  static std::string Statuses(const LQuorriJSONPatchPane& pane) {
    std::string out;
    for (int row = 0; row < pane.List()->GetItemCount(); ++row)
      out += (row ? "|" : "") + std::string(pane.List()->GetItemText(row, 5).utf8_str());
    return out;
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  testsupport::TempFolder folder_{"tesloom-toolpanes"};
};

TEST_F(ToolPanesWindow, AGetToTheLoopbackServerFillsTheResponseGrid) {
  const std::string orders =
      R"({"orders": [{"id": 7, "item": "lamp", "paid": true}, {"id": 8, "item": "desk", "paid": false}], "total": 2})";
  testsupport::WriteWholeFile(folder_.path() / "orders.json", orders);
  testsupport::TestHttpServer server({"--files", folder_.path().string()});
  ASSERT_TRUE(server.running());
  frame_->ShowPane(kPaneWebServiceQuery);
  LQuorriWebServiceTesterPane* pane = frame_->WebServiceTesterPane();
  ASSERT_NE(pane, nullptr);
  pane->SetAddressText(u"");
  Pump(10);
  EXPECT_FALSE(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend)->IsEnabled());

  const std::string address =
      "http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/files/orders.json";
  Click(pane->AddressEditor());
  wxUIActionSimulator keys;
  keys.Text(address.c_str());
  Pump(10);
  ASSERT_EQ(Utf16ToUtf8(pane->GetAddressText()), address);
  // Kept for the next start without the password.
  EXPECT_EQ(Utf16ToUtf8(app_->Options().WebServicePaneLastUrl),
            "http://127.0.0.1:" + std::to_string(server.port()) + "/files/orders.json");

  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend), [&] {
    return !pane->ResponseText().empty();
  })) << (Dialogs().questions.empty() ? "" : Utf16ToUtf8(Dialogs().questions.back()));
  EXPECT_EQ(pane->ResponseFormat(), kResponseFormatJSON);
  EXPECT_EQ(pane->ActiveTab(), LQuorriWebServiceTesterPane::kTabGrid);
  EXPECT_EQ(pane->HeaderText().rfind(u"HTTP/1.0 200", 0), 0u) << Utf16ToUtf8(pane->HeaderText());
  LGridBox* root = pane->Grid()->GetRoot();
  ASSERT_NE(root, nullptr);
  std::vector<std::u16string> names;
  std::function<void(const LGridBox*)> walk = [&](const LGridBox* box) {
    for (const LGridBox* child : box->children) {
      names.push_back(child->GetNodeName());
      walk(child);
    }
  };
  walk(root);
  EXPECT_NE(std::find(names.begin(), names.end(), u"orders"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"item"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"total"), names.end());
  Pump(10);
  windowtest::SaveScreenshot("web-service-json");

  // The response opens as a document of its own.
  const std::size_t open = app_->EditorWindow()->Documents().size();
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdCreateDocument),
                         [&] { return app_->EditorWindow()->Documents().size() > open; }));
  LQuorriDocument* opened = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->DisplayName(), u"web-response.json");
  EXPECT_EQ(Text(opened), orders);

  // A refused port: the reason, and the earlier body stays.
  pane->SetAddressText(
      Utf8ToUtf16("http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/"));
  const std::size_t asked = Dialogs().questions.size();
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend),
                         [&] { return Dialogs().questions.size() > asked; }));
  ASSERT_EQ(Dialogs().questions.size(), asked + 1);
  EXPECT_EQ(Dialogs().questions.back().rfind(u"Error on sending request:\n\n", 0), 0u);
  EXPECT_GT(Dialogs().questions.back().size(),
            std::u16string(u"Error on sending request:\n\n").size());
  EXPECT_TRUE(pane->ResponseText().empty());
  EXPECT_FALSE(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdCreateDocument)->IsEnabled());
  EXPECT_TRUE(pane->HeaderText().empty());
}

// Every name and value text of the grid's boxes, in document order.
std::u16string GridTexts(LGridBox* box) {
  std::u16string out;
  for (LGridBox* child : box->children) {
    if (LJSON_XMLGridBoxDataAccessorInterface* data = child->Data()) {
      std::u16string value;
      data->GetValueText(value);
      out += data->GetName() + u"=" + value + u";";
    }
    out += GridTexts(child);
  }
  return out;
}

TEST_F(ToolPanesWindow, XMLAndTextResponsesAndNoEntityIsRead) {
  testsupport::WriteWholeFile(folder_.path() / "secret.txt", "SECRET-CONTENT");
  testsupport::WriteWholeFile(folder_.path() / "list.xml",
                              "<?xml version=\"1.0\"?><list><entry key=\"k1\">one</entry></list>");
  testsupport::WriteWholeFile(
      folder_.path() / "entity.xml",
      "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + PathOf("secret.txt") + "\">]><r><v>&e;</v></r>");
  testsupport::WriteWholeFile(folder_.path() / "plain.txt", "just words");
  testsupport::TestHttpServer server({"--files", folder_.path().string()});
  ASSERT_TRUE(server.running());
  frame_->ShowPane(kPaneWebServiceQuery);
  LQuorriWebServiceTesterPane* pane = frame_->WebServiceTesterPane();
  ASSERT_NE(pane, nullptr);
  auto get = [&](const std::string& name) {
    pane->SetAddressText(Utf8ToUtf16(server.Url("/files/" + name)));
    return ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend),
                      [&] { return !pane->ResponseText().empty(); });
  };

  ASSERT_TRUE(get("list.xml"));
  EXPECT_EQ(pane->ResponseFormat(), kResponseFormatXML);
  EXPECT_EQ(pane->ActiveTab(), LQuorriWebServiceTesterPane::kTabGrid);
  const std::u16string xml = GridTexts(pane->Grid()->GetRoot());
  EXPECT_NE(xml.find(u"list="), std::u16string::npos) << Utf16ToUtf8(xml);
  EXPECT_NE(xml.find(u"one"), std::u16string::npos) << Utf16ToUtf8(xml);
  const std::size_t open = app_->EditorWindow()->Documents().size();
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdCreateDocument),
                         [&] { return app_->EditorWindow()->Documents().size() > open; }));
  EXPECT_EQ(app_->EditorWindow()->GetActiveDocument()->DisplayName(), u"web-response.txt");

  // The entity names a file of this machine: it is never read into the grid.
  ASSERT_TRUE(get("entity.xml"));
  if (LGridBox* root = pane->Grid()->GetRoot()) {
    EXPECT_EQ(GridTexts(root).find(u"SECRET"), std::u16string::npos)
        << Utf16ToUtf8(GridTexts(root));
  }
  EXPECT_EQ(pane->BodyText().find(u"SECRET-CONTENT"), std::u16string::npos);

  ASSERT_TRUE(get("plain.txt"));
  EXPECT_EQ(pane->ResponseFormat(), kResponseFormatNone);
  EXPECT_EQ(pane->ActiveTab(), LQuorriWebServiceTesterPane::kTabBody);
  EXPECT_EQ(pane->BodyText(), u"just words");
  EXPECT_EQ(pane->Grid()->GetRoot(), nullptr);
}

TEST_F(ToolPanesWindow, APostCarriesTheActiveDocumentWithItsMediaType) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  LQuorriDocument* document =
      app_->NewDocumentWithText(u"order.json", u"{\"id\": 7}", kFormatJSON, kViewNone);
  ASSERT_NE(document, nullptr);
  frame_->ShowPane(kPaneWebServiceQuery);
  LQuorriWebServiceTesterPane* pane = frame_->WebServiceTesterPane();
  ASSERT_NE(pane, nullptr);
  if (pane->UseDocumentBox()->IsChecked()) pane->UseDocumentBox()->SetValue(false);
  ASSERT_TRUE(
      ClickUntil(pane->UseDocumentBox(), [&] { return pane->UseDocumentBox()->IsChecked(); }));
  // The last method of the list, picked with the keyboard.
  frame_->Raise();
  pane->MethodChoice()->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Char(WXK_END);
  Pump(10);
  ASSERT_EQ(pane->MethodChoice()->GetStringSelection(), "POST");

  pane->SetAddressText(Utf8ToUtf16(server.Url("/headers")));
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend),
                         [&] { return !pane->ResponseText().empty(); }));
  EXPECT_NE(pane->BodyText().find(u"Content-Type: application/json; charset=utf-8\n"),
            std::u16string::npos)
      << Utf16ToUtf8(pane->BodyText());
  EXPECT_NE(pane->BodyText().find(u"Content-Length: 9\n"), std::u16string::npos);

  pane->SetAddressText(Utf8ToUtf16(server.Url("/echo")));
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriWebServiceTesterPane::kCmdSend),
                         [&] { return !pane->ResponseText().empty(); }));
  EXPECT_EQ(pane->BodyText(), u"POST:{\"id\": 7}");
  pane->UseDocumentBox()->SetValue(false);
  pane->MethodChoice()->SetSelection(0);
}

constexpr char kPatch[] = R"([
  {"op": "add", "path": "/b", "value": 2},
  {"op": "replace", "path": "/a", "value": 10}
])";

TEST_F(ToolPanesWindow, APatchIsSteppedThroughTheDocumentAndUndone) {
  testsupport::WriteWholeFile(folder_.path() / "steps.json", kPatch);
  LQuorriDocument* document =
      app_->NewDocumentWithText(u"data.json", u"{\"a\": 1}", kFormatJSON, kViewNone);
  ASSERT_NE(document, nullptr);
  frame_->ShowPane(kPaneJSONPatch);
  LQuorriJSONPatchPane* pane = frame_->JSONPatchPane();
  ASSERT_NE(pane, nullptr);
  Pump(10);

  Dialogs().openPaths.push_back(Utf8ToUtf16(PathOf("steps.json")));
  ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdLoad),
             [&] { return pane->List()->GetItemCount() == 2; });
  ASSERT_EQ(pane->List()->GetItemCount(), 2) << "the patch file was not loaded";
  EXPECT_EQ(pane->List()->GetItemText(0, 2), "/b");
  EXPECT_EQ(pane->OpChoice()->GetStringSelection(), "add");  // row 0 is selected and shown

  // The second operation's path typed into its field: it goes to /c instead.
  pane->SelectRow(1);
  Click(pane->PathEdit());
  pane->PathEdit()->SelectAll();
  wxUIActionSimulator keys;
  keys.Text("/c");
  Pump(10);
  ASSERT_EQ(pane->Operations()[1].path, u"/c");
  ASSERT_EQ(pane->Operations()[1].op, u"replace");
  // "replace" of a missing member fails: make it the list's first op, "add".
  frame_->Raise();
  pane->OpChoice()->SetFocus();
  Pump();
  keys.Char(WXK_HOME);
  Pump(10);
  ASSERT_EQ(pane->Operations()[1].op, u"add");

  app_->EditorWindow()->ActivateDocument(document, true);
  Pump();
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepNext),
                         [&] { return pane->StepPosition() == 1; }));
  EXPECT_EQ(Text(document), "{\"a\": 1, \"b\": 2}");
  EXPECT_EQ(Statuses(*pane), "applied|next");
  EXPECT_FALSE(pane->PathEdit()->IsEnabled());  // the list is locked while stepping
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepNext),
                         [&] { return pane->StepPosition() == 2; }));
  EXPECT_EQ(Text(document), "{\"a\": 1, \"b\": 2, \"c\": 10}");
  EXPECT_EQ(Statuses(*pane), "applied|applied");
  EXPECT_FALSE(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepNext)->IsEnabled());
  windowtest::SaveScreenshot("json-patch-stepped");

  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepBack),
                         [&] { return pane->StepPosition() == 1; }));
  EXPECT_EQ(Text(document), "{\"a\": 1, \"b\": 2}");
  EXPECT_EQ(Statuses(*pane), "applied|next");
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdReset),
                         [&] { return !pane->IsSessionActive(); }));
  EXPECT_EQ(Text(document), "{\"a\": 1}");
  EXPECT_EQ(Statuses(*pane), "|");
  EXPECT_TRUE(pane->PathEdit()->IsEnabled() || pane->GetSelectedRow() < 0);
  EXPECT_TRUE(Dialogs().questions.empty()) << Utf16ToUtf8(Dialogs().questions.front());

  // An undo in the editor ends the session at the next step.
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepNext),
                         [&] { return pane->StepPosition() == 1; }));
  ASSERT_EQ(Text(document), "{\"a\": 1, \"b\": 2}");
  app_->EditorWindow()->ActivateDocument(document, true);
  Pump();
  keys.Char('z', wxMOD_CONTROL);
  Pump(10);
  ASSERT_EQ(Text(document), "{\"a\": 1}");
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdStepNext),
                         [&] { return !Dialogs().questions.empty(); }));
  EXPECT_EQ(Dialogs().questions.back(),
            u"The document undo state changed outside the JSONPatch pane. Please review the "
            u"document and start a new JSONPatch debug session.");
  EXPECT_FALSE(pane->IsSessionActive());
  EXPECT_EQ(Text(document), "{\"a\": 1}");
}

TEST_F(ToolPanesWindow, PointerAndValueComeFromTheCaretAndTheListIsSavedAsPatchText) {
  LQuorriDocument* document = app_->NewDocumentWithText(
      u"data.json", u"{\n  \"a\": {\n    \"x\": [1, 2]\n  }\n}\n", kFormatJSON, kViewNone);
  ASSERT_NE(document, nullptr);
  frame_->ShowPane(kPaneJSONPatch);
  LQuorriJSONPatchPane* pane = frame_->JSONPatchPane();
  ASSERT_NE(pane, nullptr);
  while (pane->OperationCount() > 0) {
    pane->SelectRow(0);
    const int before = pane->OperationCount();
    ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdDelete),
                           [&] { return pane->OperationCount() < before; }));
  }
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdAdd),
                         [&] { return pane->OperationCount() == 1; }));
  ASSERT_EQ(pane->OperationCount(), 1);
  EXPECT_EQ(pane->Operations()[0].value, u"null");

  // The caret inside "x": its pointer goes to path, its value (nothing
  // selected) to the value editor.
  app_->EditorWindow()->ActivateDocument(document, true);
  document->GetActiveView()->GoToPosition(3, 6, 0, 0);
  Pump(10);
  ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdTakePath),
             [&] { return !pane->PathEdit()->GetValue().empty(); });
  EXPECT_EQ(pane->PathEdit()->GetValue(), "/a/x");
  app_->EditorWindow()->ActivateDocument(document, true);
  document->GetActiveView()->GoToPosition(3, 6, 0, 0);
  Pump(10);
  ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdUseSelectionAsValue),
             [&] { return pane->Operations()[0].value != u"null"; });
  EXPECT_EQ(pane->Operations()[0].path, u"/a/x");
  EXPECT_EQ(pane->Operations()[0].value, u"[\n\t1,\n\t2\n]");
  EXPECT_TRUE(Dialogs().questions.empty()) << Utf16ToUtf8(Dialogs().questions.front());

  Dialogs().savePaths.push_back(Utf8ToUtf16(PathOf("saved")));
  ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdSave),
             [&] { return std::filesystem::exists(folder_.path() / "saved.json"); });
  EXPECT_EQ(
      testsupport::ReadWholeFile(folder_.path() / "saved.json"),
      "[\r\n  { \"op\": \"replace\", \"path\": \"/a/x\", \"value\": [\n\t1,\n\t2\n] }\r\n]\r\n");

  // A value that is not one JSON value is refused on saving, naming its row.
  Click(pane->ValueEditor());
  pane->ValueEditor()->SelectAll();
  wxUIActionSimulator keys;
  keys.Text("1 }, { \"op\": \"remove\", \"path\": \"\"");
  Pump(10);
  Dialogs().savePaths.push_back(Utf8ToUtf16(PathOf("second.json")));
  const std::size_t asked = Dialogs().questions.size();
  ASSERT_TRUE(ClickUntil(pane->CommandButton(LQuorriJSONPatchPane::kCmdSave),
                         [&] { return Dialogs().questions.size() > asked; }));
  EXPECT_EQ(Dialogs().questions.back(),
            u"The value of operation 1 is not one well-formed JSON value.");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "second.json"));
}

}  // namespace
