#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/SettingsRegistry.h"
#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"
#include "tasks/LCallWebServiceTask.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestHttpServer.h"

using namespace xercesc;
using testsupport::ReadWholeFile;
using testsupport::TestHttpServer;
using testsupport::WriteWholeFile;

namespace {

class XercesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { XMLPlatformUtils::Initialize(); }
  void TearDown() override { XMLPlatformUtils::Terminate(); }
};
::testing::Environment* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

std::u16string U(const std::string& text) {
  return Utf8ToUtf16(text);
}
std::string N(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::unique_ptr<XercesDOMParser> Parse(const std::string& xml) {
  auto parser = std::make_unique<XercesDOMParser>();
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test");
  parser->parse(source);
  EXPECT_EQ(parser->getErrorCount(), 0u) << xml;
  return parser;
}

TEST(CallWebServiceTask, LoadReadsTheURLsInOrderAndKeepsAbsentSettings) {
  auto parser = Parse(
      "<batch_unit type=\"call-web-service\"><parameters verb=\"POST\" output-path=\"/o/r.json\">"
      "<urls><url>http://a/1</url><group><url>http://b/2?x=1&amp;y=2</url></group><url/>"
      "<url><![CDATA[http://c/3]]></url></urls><urls><url>http://ignored/</url></urls>"
      "</parameters></batch_unit>");
  LCallWebServiceTask task;
  task.SetURLs({u"http://old/"});
  ASSERT_TRUE(task.Load(parser->getDocument()->getDocumentElement()));
  EXPECT_EQ(task.GetURLs(), (std::vector<std::u16string>{u"http://a/1", u"http://b/2?x=1&y=2", u"",
                                                         u"http://c/3"}));
  EXPECT_EQ(task.GetVerb(), u"POST");
  EXPECT_EQ(task.GetOutputPath(), u"/o/r.json");
  EXPECT_EQ(task.GetTaskType(), kTaskTypeCallWebService);
  EXPECT_TRUE(task.GetOverwrite());

  // Absent attributes keep what the task had; the list is emptied first.
  auto bare = Parse("<task type=\"call-web-service\"><parameters/></task>");
  ASSERT_TRUE(task.Load(bare->getDocument()->getDocumentElement()));
  EXPECT_TRUE(task.GetURLs().empty());
  EXPECT_EQ(task.GetVerb(), u"POST");
  EXPECT_EQ(task.GetOutputPath(), u"/o/r.json");

  auto none = Parse("<task type=\"call-web-service\"/>");
  task.SetURLs({u"http://old/"});
  EXPECT_TRUE(task.Load(none->getDocument()->getDocumentElement()));
  EXPECT_TRUE(task.GetURLs().empty());
  EXPECT_FALSE(task.Load(nullptr));

  // Nothing to request: success, nothing written.
  EXPECT_TRUE(task.Run());
}

// A plain and a TLS server (with a certificate trusted through the task's
// authorities file), one TLS server nobody trusts, and a private user
// registry whose download limit is 1 MB.
class CallWebService : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    certificates_ = new testsupport::TempFolder("tesloom-webservice-tls");
    const std::string d = certificates_->path().string();
    tls_ok_ = testsupport::MakeLoopbackCertificates(d);
    plain_ = new TestHttpServer({"--record"});
    if (tls_ok_) {
      tls_ = new TestHttpServer({"--record", "--tls", d + "/server.pem", d + "/server.key"});
      untrusted_ = new TestHttpServer({"--tls", d + "/untrusted.pem", d + "/untrusted.key"});
    }
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete tls_;
    delete untrusted_;
    delete certificates_;
    plain_ = tls_ = untrusted_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(plain_->running());
    configHome_.emplace("XDG_CONFIG_HOME", (folder_ / "config").string());
    platform::UserRegistry::UseFileForCurrentUser((folder_ / "registry.txt").string());
    auto& registry = platform::UserRegistry::ForCurrentUser();
    ASSERT_EQ(registry.CreateKey(kProductRegistryKey), platform::RegistryStatus::Ok);
    auto key = platform::RegistryKey::Open(registry, kProductRegistryKey);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetDWord(u"DocumentSizeLimitMB", 1), platform::RegistryStatus::Ok);
  }
  void TearDown() override {
    platform::UserRegistry::UseFileForCurrentUser(platform::UserRegistry::DefaultFilePath());
    configHome_.reset();
  }
  void RequireTLS() {
    if (!tls_ok_) TESLOOM_ENVIRONMENT_SKIP("openssl could not make the test certificates");
    ASSERT_TRUE(tls_->running() && untrusted_->running());
  }

  // A task over `urls` into `output` (none: no output path), trusting the test authority.
  std::unique_ptr<LCallWebServiceTask> Task(std::vector<std::string> urls,
                                            const std::string& output = "out.txt") {
    auto task = std::make_unique<LCallWebServiceTask>();
    std::vector<std::u16string> wide;
    for (const std::string& url : urls) wide.push_back(U(url));
    task->SetURLs(std::move(wide));
    if (!output.empty()) task->SetOutputPath(U((folder_ / output).string()));
    task->SetTrustedAuthoritiesFile((certificates_->path() / "ca.pem").string());
    return task;
  }
  std::string Output(const std::string& name = "out.txt") { return ReadWholeFile(folder_ / name); }

  testsupport::TempFolder folder_{"tesloom-webservice"};
  static inline testsupport::TempFolder* certificates_ = nullptr;
  static inline bool tls_ok_ = false;
  static inline TestHttpServer* plain_ = nullptr;
  static inline TestHttpServer* tls_ = nullptr;
  static inline TestHttpServer* untrusted_ = nullptr;

private:
  std::optional<testsupport::ScopedEnv> configHome_;
};

TEST_F(CallWebService, BodiesAreAppendedInListOrderAsOverwriteDecides) {
  // Absent file: the first response creates it, the others follow.
  for (const bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
    std::filesystem::remove(folder_ / "out.txt");
    auto task = Task({plain_->Url("/ok"), plain_->Url("/echo"), plain_->Url("/ok")});
    task->SetOverwrite(overwrite);
    EXPECT_TRUE(task->Run()) << N(task->GetMessage());
    EXPECT_EQ(Output(), "helloGET:hello");
    EXPECT_TRUE(task->GetMessage().empty());
  }

  // Overwrite on: appended after what the file held.
  ASSERT_TRUE(WriteWholeFile(folder_ / "out.txt", "old;"));
  auto append = Task({plain_->Url("/ok"), plain_->Url("/gzip")});
  EXPECT_TRUE(append->Run()) << N(append->GetMessage());
  EXPECT_EQ(Output(), "old;hellocompressed hello");

  // Overwrite off: an existing file stays as it was, though the URL is requested.
  ASSERT_TRUE(WriteWholeFile(folder_ / "out.txt", "old;"));
  const std::size_t before = plain_->Requests().size();
  auto keep = Task({plain_->Url("/ok?kept")});
  keep->SetOverwrite(false);
  EXPECT_TRUE(keep->Run());
  EXPECT_EQ(Output(), "old;");
  const auto requests = plain_->Requests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back(), "GET /ok?kept");

  // No output path: requested, nothing written anywhere.
  auto nowhere = Task({plain_->Url("/ok?nowhere")}, "");
  EXPECT_TRUE(nowhere->Run());
  EXPECT_EQ(plain_->Requests().back(), "GET /ok?nowhere");
}

TEST_F(CallWebService, RequestsCarryTheClientNameAcceptTypesAndTheVerb) {
  auto task = Task({plain_->Url("/headers")});
  EXPECT_TRUE(task->Run()) << N(task->GetMessage());
  const std::string headers = Output();
  EXPECT_NE(headers.find("User-Agent: xmlquorrimark\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Accept: */*, text/*, application/json\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Cache-Control: no-cache\n"), std::string::npos) << headers;

  struct Case {
    const char16_t* verb;
    std::string body;
  };
  for (const Case& c : {Case{u"", "GET:"}, Case{u"GET", "GET:"}, Case{u"DELETE", "DELETE:"}}) {
    SCOPED_TRACE(N(c.verb));
    std::filesystem::remove(folder_ / "out.txt");
    auto echo = Task({plain_->Url("/echo")});
    echo->SetVerb(c.verb);
    EXPECT_TRUE(echo->Run()) << N(echo->GetMessage());
    EXPECT_EQ(Output(), c.body);
  }
}

TEST_F(CallWebService, AURLWithAPortUsesThatPort) {
  TestHttpServer fixed({"--port", "8080", "--record"});
  if (!fixed.running()) TESLOOM_ENVIRONMENT_SKIP("port 8080 is in use on this machine");
  ASSERT_EQ(fixed.port(), 8080);
  auto task = Task({"http://127.0.0.1:8080/ok?at=8080"});
  EXPECT_TRUE(task->Run()) << N(task->GetMessage());
  EXPECT_EQ(Output(), "hello");
  EXPECT_EQ(fixed.Requests(), (std::vector<std::string>{"GET /ok?at=8080"}));
}

TEST_F(CallWebService, FailedURLsFailTheTaskWithOneLineEachAfterTheLastURL) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort());
  auto task = Task({plain_->Url("/status/404"), closed + "/ok", plain_->Url("/bytes/1000001"),
                    plain_->Url("/ok"), plain_->Url("/bytes/1000000")});
  EXPECT_FALSE(task->Run());
  // The error page is written like any body; the bodies after the failures still come.
  EXPECT_EQ(Output(), "<html><body>error page</body></html>hello" + std::string(1000000, 'a'));
  const std::vector<std::string> lines = Lines(N(task->GetMessage()));
  ASSERT_EQ(lines.size(), 3u) << N(task->GetMessage());
  EXPECT_EQ(lines[0], "Request to " + plain_->Url("/status/404") +
                          " failed: The server answered with status 404");
  EXPECT_EQ(lines[1].rfind("Request to " + closed + "/ok failed: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Request to " + plain_->Url("/bytes/1000001") +
                          " failed: The response is larger than the limit");

  // A file that cannot be written fails the URL.
  std::filesystem::create_directory(folder_ / "folder");
  auto unwritable = Task({plain_->Url("/ok")}, "folder");
  EXPECT_FALSE(unwritable->Run());
  EXPECT_EQ(N(unwritable->GetMessage())
                .rfind("Unable to write the response of " + plain_->Url("/ok") + " to " +
                           (folder_ / "folder").string() + ": ",
                       0),
            0u)
      << N(unwritable->GetMessage());
}

TEST_F(CallWebService, CredentialsGoOnlyOverHttpsAndNeverIntoMessages) {
  RequireTLS();
  const std::string port = std::to_string(tls_->port());
  auto secure = Task({"https://user:secret@127.0.0.1:" + port + "/auth"});
  EXPECT_TRUE(secure->Run()) << N(secure->GetMessage());
  EXPECT_EQ(Output(), "Basic dXNlcjpzZWNyZXQ=");

  // Over plain http the URL is not requested at all.
  std::filesystem::remove(folder_ / "out.txt");
  const std::size_t before = plain_->Requests().size();
  const std::string plainPort = std::to_string(plain_->port());
  auto plain = Task({"http://user:secret@127.0.0.1:" + plainPort + "/auth",
                     "http://:secret@127.0.0.1:" + plainPort + "/auth", plain_->Url("/ok")});
  EXPECT_FALSE(plain->Run());
  EXPECT_EQ(plain_->Requests().size(), before + 1);
  EXPECT_EQ(Output(), "hello");
  EXPECT_EQ(N(plain->GetMessage()),
            "Not requested: http://127.0.0.1:" + plainPort +
                "/auth names a user name or password, which are sent only over https.\n"
                "Not requested: http://127.0.0.1:" +
                plainPort + "/auth names a user name or password, which are sent only over https.");

  // A failing https request names its URL without the password either.
  auto refused =
      Task({"https://user:secret@127.0.0.1:" + std::to_string(untrusted_->port()) + "/auth"});
  EXPECT_FALSE(refused->Run());
  const std::string message = N(refused->GetMessage());
  EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  EXPECT_NE(message.find("https://127.0.0.1:" + std::to_string(untrusted_->port()) + "/auth"),
            std::string::npos)
      << message;
}

TEST_F(CallWebService, HttpsIsSpokenWithCheckedCertificates) {
  RequireTLS();
  auto trusted = Task({tls_->Url("/ok", "https"), tls_->Url("/gzip", "https")});
  EXPECT_TRUE(trusted->Run()) << N(trusted->GetMessage());
  EXPECT_EQ(Output(), "hellocompressed hello");

  std::filesystem::remove(folder_ / "out.txt");
  auto untrusted = Task({untrusted_->Url("/ok", "https")});
  EXPECT_FALSE(untrusted->Run());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.txt"));
  EXPECT_EQ(N(untrusted->GetMessage())
                .rfind("Request to " + untrusted_->Url("/ok", "https") + " failed: ", 0),
            0u);

  // Without the test authority the good server is not trusted either.
  LCallWebServiceTask system;
  system.SetURLs({U(tls_->Url("/ok", "https"))});
  EXPECT_FALSE(system.Run());
}

}  // namespace
