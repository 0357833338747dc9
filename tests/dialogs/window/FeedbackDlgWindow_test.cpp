// The feedback dialog: its input checks, the payload, the request to a
// loopback https endpoint and the messages of the server's answers, then the
// dialog itself driven with keys and clicks.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/FeedbackSubmission.h"
#include "dialogs/LFileChooser.h"
#include "dialogs/LQuorriFeedbackDlg.h"
#include "foundation/StringConvert.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestHttpServer.h"

namespace {

using feedback::LFeedbackInput;

constexpr int kFeedbackId = LQuorriFeedbackDlg::kFeedbackEditId;
constexpr int kEmailId = LQuorriFeedbackDlg::kEmailEditId;

// Runs the event loop by hand, as the tests do not start it: each round handles waiting events and
// idle work, then sleeps 10 ms so that the display server and a running request can get on. The
// default of 10 rounds takes at least 100 ms.
void Pump(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::u16string U(const std::string& text) {
  return Utf8ToUtf16(text);
}

// A file of `size` bytes in `folder`.
std::u16string MakeFile(const testsupport::TempFolder& folder, const std::string& name,
                        std::size_t size) {
  const std::string path = (folder / name).string();
  // The contents are plain x's whatever the name says; the input checks accept them by extension
  // and size.
  testsupport::WriteWholeFile(path, std::string(size, 'x'));
  return U(path);
}

TEST(FeedbackInput, ChecksStopAtTheFirstProblem) {
  const testsupport::TempFolder folder("tesloom-feedback");
  const std::u16string png = MakeFile(folder, "shot.PNG", 10);
  const std::u16string gif = MakeFile(folder, "shot.gif", 10);
  const std::u16string noDot = MakeFile(folder, "shot", 10);
  // 3,932,160 bytes are exactly 5,242,880 characters of base64.
  const std::u16string largest = MakeFile(folder, "largest.png", 3932160);
  // One byte more starts another group of three: 1,310,721 * 4 = 5,242,884 characters, which is
  // over the 5,242,880 allowed.
  const std::u16string tooLarge = MakeFile(folder, "large.bmp", 3932161);
  // A folder with an image extension shows that an existing path is not enough; it has to be a
  // file.
  std::filesystem::create_directory(folder / "dir.png");
  const std::u16string dir = U((folder / "dir.png").string());
  const std::u16string missing = U((folder / "missing.png").string());

  struct Case {
    LFeedbackInput input;
    std::u16string message;  // empty: accepted
    // The control that should get the focus, or 0. Problems with the screenshot give 0 as well,
    // although they have a message.
    int focus;
  };
  const std::u16string tooLargeText =
      u"Screenshot uploads are limited to 5 MB after base64 encoding. Please select a smaller "
      u"image.";
  const std::u16string noFile =
      u"The selected screenshot file does not exist or cannot be accessed.";
  const std::u16string badType = u"Please select a PNG, JPG, JPEG, or BMP file as screenshot.";
  // Blank text counts as none, and blanks around the screenshot path are ignored. For the address
  // it is enough here that an @ stands after the first character, so a@ passes while @example.org
  // and nobody do not.
  const Case cases[] = {
      {{u" \t\n ", {}, false, {}}, u"Please enter your feedback before sending.", kFeedbackId},
      {{u"fine", {}, false, {}}, {}, 0},
      {{u"fine", png, false, {}}, {}, 0},
      {{u"fine", u"  " + png + u"  ", false, {}}, {}, 0},
      {{u"fine", missing, false, {}}, noFile, 0},
      {{u"fine", dir, false, {}}, noFile, 0},
      {{u"fine", gif, false, {}}, badType, 0},
      {{u"fine", noDot, false, {}}, badType, 0},
      {{u"fine", largest, false, {}}, {}, 0},
      {{u"fine", tooLarge, false, {}}, tooLargeText, 0},
      {{u"fine", {}, true, u"  "},
       u"Please enter your email address or clear the contact checkbox.",
       kEmailId},
      {{u"fine", {}, true, u"@example.org"},
       u"Please enter a valid email address so we can get in contact with you.",
       kEmailId},
      {{u"fine", {}, true, u"nobody"},
       u"Please enter a valid email address so we can get in contact with you.",
       kEmailId},
      {{u"fine", {}, true, u"a@"}, {}, 0},
      // Without the check box the address is neither checked nor sent.
      {{u"fine", {}, false, u"@"}, {}, 0},
  };
  for (const Case& c : cases) {
    LFeedbackInput input = c.input;
    const feedback::LInputProblem problem = feedback::ValidateInput(input, kFeedbackId, kEmailId);
    const std::string label =
        Utf16ToUtf8(c.input.feedbackText + u"|" + c.input.screenshotPath + u"|" + c.input.email);
    EXPECT_EQ(Utf16ToUtf8(problem.message), Utf16ToUtf8(c.message)) << label;
    EXPECT_EQ(problem.focusId, c.focus) << label;
  }
}

TEST(FeedbackPayload, KeysInOrderAndTextKeptAsTyped) {
  const testsupport::TempFolder folder("tesloom-feedback");
  const std::string shot = (folder / "sub" / "a b.png").string();
  std::filesystem::create_directory(folder / "sub");
  testsupport::WriteWholeFile(shot, "hello");

  // The text holds quotes, a backslash and a real line break. Each is escaped in its own way, so
  // the n after the typed backslash cannot be taken for a line break.
  LFeedbackInput input{u"He said \"C:\\new\"\nthen left", U(shot), true, u"me@example.org"};
  std::u16string payload;
  std::u16string error;
  ASSERT_TRUE(feedback::BuildFeedbackPayload(input, payload, error)) << Utf16ToUtf8(error);
  // A backslash typed by the user stays a backslash (\\n, not \n).
  EXPECT_EQ(Utf16ToUtf8(payload),
            "{\"feedback\":\"He said \\\"C:\\\\new\\\"\\nthen left\",\"imageBase64\":\"aGVsbG8=\","
            "\"imageFileName\":\"a b.png\",\"userEmail\":\"me@example.org\","
            "\"productId\":\"Tesloom\",\"firstRunNoFeedback\":false}");

  // The address is still in the input but goes out empty once the contact box is off. The keys
  // stay in the payload with empty values.
  input.contactMe = false;
  input.screenshotPath.clear();
  ASSERT_TRUE(feedback::BuildFeedbackPayload(input, payload, error));
  EXPECT_NE(payload.find(u"\"imageBase64\":\"\",\"imageFileName\":\"\",\"userEmail\":\"\""),
            std::u16string::npos)
      << Utf16ToUtf8(payload);

  ASSERT_TRUE(feedback::BuildDeclinePayload(payload));
  EXPECT_EQ(Utf16ToUtf8(payload),
            "{\"feedback\":\"\",\"imageBase64\":\"\",\"imageFileName\":\"\",\"userEmail\":\"\","
            "\"productId\":\"Tesloom\",\"firstRunNoFeedback\":true}");

  // A screenshot emptied after the check is refused when it is encoded.
  testsupport::WriteWholeFile(shot, "");
  // BuildFeedbackPayload reads the file itself, so it can still fail after ValidateInput has
  // passed; the error text then says why.
  input.screenshotPath = U(shot);
  EXPECT_FALSE(feedback::BuildFeedbackPayload(input, payload, error));
  EXPECT_EQ(error, u"The selected screenshot file is empty.");
  EXPECT_EQ(feedback::FileNameFromPath(u"C:\\x\\shot.png"), u"shot.png");
  EXPECT_EQ(feedback::FileNameFromPath(u"shot.png"), u"shot.png");
}

TEST(FeedbackReply, MessagesByStatusAndBody) {
  struct Case {
    long status;
    std::u16string reply;
    std::u16string message;
    bool accepted;
  };
  // On 400 the title and the detail are joined by a blank line, or one stands alone. A body that
  // is not JSON is shown as it is, and an empty one gives a fixed sentence. The other failures
  // name the status and add the body after a blank line if there is one.
  const Case cases[] = {
      {200, u"", u"Thank you very much for your feedback.", true},
      {400, u"{\"title\":\" Bad \",\"detail\":\"Too \\\"short\\\"\"}", u"Bad\n\nToo \"short\"",
       false},
      {400, u"{\"detail\":\"Only the detail\"}", u"Only the detail", false},
      {400, u"{\"title\":\"Only the title\"}", u"Only the title", false},
      {400, u"not json", u"not json", false},
      {400, u"",
       u"The feedback could not be submitted because the request was rejected by the server.",
       false},
      {500, u"oops", u"Submitting feedback failed with HTTP status 500.\n\noops", false},
      {503, u"", u"Submitting feedback failed with HTTP status 503.", false},
  };
  for (const Case& c : cases) {
    const feedback::LSendOutcome outcome = feedback::OutcomeOfReply(c.status, c.reply);
    EXPECT_EQ(Utf16ToUtf8(outcome.message), Utf16ToUtf8(c.message)) << Utf16ToUtf8(c.reply);
    EXPECT_EQ(outcome.accepted, c.accepted) << Utf16ToUtf8(c.reply);
  }
}

// A loopback https endpoint with a certificate authority of its own.
class FeedbackEndpoint : public ::testing::Test {
protected:
  // GoogleTest runs this once for a suite, not for each test, so the tests share the server and
  // its certificates. When the certificates cannot be made, no server is started and SetUp skips
  // the tests.
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempFolder("tesloom-feedback-tls");
    const std::string d = folder_->path().string();
    if (!testsupport::MakeLoopbackCertificates(d)) return;
    server_ = new testsupport::TestHttpServer(
        {"--record", "--tls", d + "/server.pem", d + "/server.key"});
  }
  static void TearDownTestSuite() {
    // The server goes first because its certificate and key lie in the folder.
    delete server_;
    delete folder_;
  }
  void SetUp() override {
    if (!server_ || !server_->running()) TESLOOM_ENVIRONMENT_SKIP("no loopback https server");
    // The server records requests for the whole suite. Starting from the current count keeps those
    // of earlier tests out of NewRequests.
    seen_ = server_->Requests().size();
  }
  // The requests the server answered since the last call.
  std::vector<std::string> NewRequests() {
    const std::vector<std::string> all = server_->Requests();
    std::vector<std::string> recent(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return recent;
  }
  static std::string Url(const std::string& path) { return server_->Url(path, "https"); }
  // Options that accept the test's own certificate authority; with the default options the same
  // server is refused, as a test below shows.
  static platform::HttpOptions Trusting() {
    platform::HttpOptions options;
    options.caFile = (folder_->path() / "ca.pem").string();
    options.transferTimeoutSeconds = 20;
    return options;
  }

  static testsupport::TempFolder* folder_;
  static testsupport::TestHttpServer* server_;
  std::size_t seen_ = 0;
};

testsupport::TempFolder* FeedbackEndpoint::folder_ = nullptr;
testsupport::TestHttpServer* FeedbackEndpoint::server_ = nullptr;

TEST_F(FeedbackEndpoint, PostsTheJSONAndReadsEveryStatus) {
  long status = 0;
  std::u16string reply;
  std::u16string error;
  // Two letters lie outside ASCII, so the echo equals the payload only if the text is encoded on
  // the way out and decoded to match on the way back.
  const std::u16string payload = u"{\"feedback\":\"gr\u00FC\u00DFe\"}";
  // A true result means that an answer arrived, not that it was a good one: 400 and 500 below
  // return true too, so the caller has to look at the status.
  ASSERT_TRUE(feedback::PostFeedback(Url("/echo"), payload, status, reply, error, Trusting()))
      << Utf16ToUtf8(error);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(reply, u"POST:" + payload);

  ASSERT_TRUE(feedback::PostFeedback(Url("/headers"), payload, status, reply, error, Trusting()));
  EXPECT_NE(reply.find(u"Content-Type: application/json; charset=utf-8"), std::u16string::npos)
      << Utf16ToUtf8(reply);

  // Answers outside 2xx are answers too, with their bodies.
  ASSERT_TRUE(feedback::PostFeedback(Url("/reply/400?body=%7B%22detail%22%3A%22No%22%7D"), payload,
                                     status, reply, error, Trusting()));
  EXPECT_EQ(status, 400);
  EXPECT_EQ(feedback::OutcomeOfReply(status, reply).message, u"No");
  ASSERT_TRUE(feedback::PostFeedback(Url("/reply/500?body=down"), payload, status, reply, error,
                                     Trusting()));
  EXPECT_EQ(status, 500);
  EXPECT_EQ(reply, u"down");
}

TEST_F(FeedbackEndpoint, NothingIsSentWithoutAnHttpsEndpoint) {
  // A start value other than 0 shows that a failed call resets the status.
  long status = 7;
  std::u16string reply;
  std::u16string error;
  const std::string plain = "http://127.0.0.1:" + std::to_string(server_->port()) + "/echo";
  // An empty endpoint, plain http and a text that is no URL are turned down with the same message,
  // before a request goes out.
  for (const std::string& endpoint : {std::string(), plain, std::string("not a url")}) {
    EXPECT_FALSE(feedback::PostFeedback(endpoint, u"{}", status, reply, error, Trusting()));
    EXPECT_EQ(error, u"Unable to prepare the feedback service request.") << endpoint;
    EXPECT_EQ(status, 0);
  }
  // An endpoint whose certificate nobody vouches for is not talked to.
  EXPECT_FALSE(feedback::PostFeedback(Url("/echo"), u"{}", status, reply, error));
  EXPECT_EQ(error, u"Unable to connect to the feedback service.");
  EXPECT_TRUE(NewRequests().empty());
}

// Answers "Browse..." with queued paths.
class LScriptedFiles : public LFileChooser {
public:
  bool AskOpenPath(std::u16string& path, std::u16string_view,
                   const std::vector<LFileFilter>& filters) override {
    // The filters are kept even when no path is queued. An empty queue counts as the user
    // cancelling: false, with the path untouched.
    lastFilters = filters;
    if (paths.empty()) return false;
    path = paths.front();
    paths.pop_front();
    return true;
  }
  bool AskSaveFilePath(std::u16string&, std::u16string_view,
                       const std::vector<LFileFilter>&) override {
    return false;
  }
  std::deque<std::u16string> paths;
  std::vector<LFileFilter> lastFilters;
};

class FeedbackDialog : public FeedbackEndpoint {
protected:
  // Events still waiting after the dialogs are gone are handled here, while files_ and messages_
  // exist.
  void TearDown() override { Pump(20); }

  // Takes the place of message boxes, which would hold up the test until someone closes them. Text
  // and warning flag go into two lists under the same index.
  LQuorriFeedbackDlg::MessageSink Recorder() {
    return [this](std::u16string_view text, bool warning) {
      messages_.push_back(Utf16ToUtf8(text));
      warnings_.push_back(warning);
    };
  }
  void Open(LQuorriFeedbackDlg& dialog) {
    // Show returns at once, unlike ShowModal, so the test can go on to drive the dialog. Raise
    // brings it to the front, because the simulated clicks go to whatever window is there.
    dialog.Show();
    dialog.Raise();
    Pump(20);
  }
  void Click(wxWindow* window) {
    ASSERT_NE(window, nullptr);
    wxUIActionSimulator mouse;
    const wxSize size = window->GetSize();
    // A check box control can be wider than its box and label, so the click goes 8 pixels in from
    // the left instead of to the middle.
    const int x = dynamic_cast<wxCheckBox*>(window) ? 8 : size.x / 2;
    mouse.MouseMove(window->GetScreenPosition() + wxPoint(x, size.y / 2));
    // The move has to be processed before the click, or the click may land where the pointer was.
    Pump(3);
    mouse.MouseClick();
    Pump(10);
  }
  void Type(wxWindow* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    Pump(3);
    wxUIActionSimulator keys;
    keys.Text(text);
    Pump(5);
  }
  void SavePicture(wxDialog& dialog, const std::string& name) {
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    Pump(20);
    const wxRect r = dialog.GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    {
      // The inner block ends the memory context, which releases the bitmap; it has to be free
      // before it is saved.
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
  // Pumps until the request has been answered and its message shown.
  void WaitForMessages(std::size_t count) {
    // Gives up after 500 rounds of at least 10 ms, so after 5 seconds or more, without failing.
    // The caller has to check the count itself.
    for (int i = 0; i < 500 && messages_.size() < count; ++i) Pump(1);
  }

  LScriptedFiles files_;
  std::vector<std::string> messages_;
  std::vector<bool> warnings_;
};

TEST_F(FeedbackDialog, SendingShowsTheServersAnswerAndClosesOnlyWhenAccepted) {
  const testsupport::TempFolder folder("tesloom-feedback");
  const std::u16string shot = MakeFile(folder, "shot.png", 3);

  LQuorriFeedbackDlg rejected(nullptr, files_, Recorder(),
                              Url("/reply/400?body=%7B%22title%22%3A%22Rejected%22%7D"),
                              Trusting());
  Open(rejected);
  EXPECT_EQ(rejected.GetTitle(), "Feedback");
  wxWindow* email = rejected.FindWindow(kEmailId);
  EXPECT_FALSE(email->IsEnabled());
  // Sending nothing is refused at once, before any request.
  Click(rejected.FindWindow(wxID_OK));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Please enter your feedback before sending.");
  EXPECT_TRUE(NewRequests().empty());

  Type(rejected.FindWindow(kFeedbackId), "More colours");
  Click(rejected.FindWindow(LQuorriFeedbackDlg::kContactMeId));
  EXPECT_TRUE(email->IsEnabled());
  Type(email, "me@example.org");
  // The path is queued first because the click on Browse asks for it.
  files_.paths.push_back(shot);
  Click(rejected.FindWindow(LQuorriFeedbackDlg::kBrowseId));
  ASSERT_FALSE(files_.lastFilters.empty());
  EXPECT_EQ(files_.lastFilters[0].patterns, u"*.png;*.jpg;*.jpeg;*.bmp");
  EXPECT_EQ(static_cast<wxTextCtrl*>(rejected.FindWindow(LQuorriFeedbackDlg::kScreenshotEditId))
                ->GetValue(),
            wxString::FromUTF8(Utf16ToUtf8(shot)));
  SavePicture(rejected, "feedback-dialog");
  Click(rejected.FindWindow(wxID_OK));
  WaitForMessages(2);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1], "Rejected");
  EXPECT_TRUE(warnings_[1]);
  // After a rejection the dialog stays open with Sent() false, so the user can change the text and
  // try again.
  EXPECT_TRUE(rejected.IsShown());
  EXPECT_FALSE(rejected.Sent());
  EXPECT_EQ(NewRequests().size(), 1u);

  LQuorriFeedbackDlg accepted(nullptr, files_, Recorder(), Url("/echo"), Trusting());
  accepted.firstCloseMode = true;
  Open(accepted);
  Type(accepted.FindWindow(kFeedbackId), "Nice");
  Click(accepted.FindWindow(wxID_OK));
  WaitForMessages(3);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[2], "Thank you very much for your feedback.");
  EXPECT_FALSE(warnings_[2]);
  EXPECT_TRUE(accepted.Sent());
  EXPECT_FALSE(accepted.IsShown());
  // Exactly one request, although firstCloseMode is on: closing after a successful sending does
  // not send a decline as well.
  EXPECT_EQ(NewRequests(), std::vector<std::string>{"POST /echo"});
}

TEST_F(FeedbackDialog, LeavingTheFirstCloseDialogDeclinesOnce) {
  struct Case {
    bool firstClose;
    std::string endpoint;
    std::size_t requests;
  };
  // A decline needs both first-close mode and an endpoint; leaving an ordinary dialog, or having
  // no endpoint, sends nothing.
  const Case cases[] = {
      {true, Url("/reply/200"), 1},
      {false, Url("/reply/200"), 0},
      {true, "", 0},
  };
  for (const Case& c : cases) {
    LQuorriFeedbackDlg dialog(nullptr, files_, Recorder(), c.endpoint, Trusting());
    dialog.firstCloseMode = c.firstClose;
    Open(dialog);
    Type(dialog.FindWindow(kFeedbackId), "unsent");
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    // Waits up to 300 rounds for the dialog to go. The requests are counted right afterwards, so a
    // decline must have reached the server by then.
    for (int i = 0; i < 300 && dialog.IsShown(); ++i) Pump(1);
    EXPECT_FALSE(dialog.IsShown()) << c.endpoint;
    EXPECT_EQ(NewRequests().size(), c.requests) << c.endpoint;
  }
  // Leaving shows no message in any of the three cases, even with text typed and not sent.
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
