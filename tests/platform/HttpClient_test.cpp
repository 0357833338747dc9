#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "tests/support/EnvironmentSkip.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

using platform::HttpError;
using platform::HttpOptions;
using platform::SendHttp;
using testsupport::TestHttpServer;

namespace {

class HttpClient : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server_ = new TestHttpServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()) << "test server did not start"; }
  static std::string Url(const std::string& path) { return server_->Url(path); }
  static TestHttpServer* server_;
};
TestHttpServer* HttpClient::server_ = nullptr;

}  // namespace

TEST_F(HttpClient, OkResponseGivesBodyRawHeadersAndOurUserAgent) {
  auto r = SendHttp(Url("/ok"), "GET", {});
  ASSERT_TRUE(r.ok()) << r.errorText;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(r.headers.rfind("HTTP/1.0 200", 0), 0u) << r.headers;
  EXPECT_NE(r.headers.find("Content-Type: text/plain\r\n"), std::string::npos);
  EXPECT_TRUE(r.errorText.empty());

  auto agent = SendHttp(Url("/agent"), "GET", {});
  EXPECT_EQ(agent.body, "xmlquorrimark");
}

TEST_F(HttpClient, NonSuccessStatusIsAFailureThatKeepsStatusAndHeaders) {
  for (int status : {404, 500, 403, 204 + 200}) {
    SCOPED_TRACE(status);
    auto r = SendHttp(Url("/status/" + std::to_string(status)), "GET", {});
    EXPECT_EQ(r.error, HttpError::HttpStatus);
    EXPECT_EQ(r.status, status);
    EXPECT_TRUE(r.body.empty()) << "an error page must never be handed out as the document";
    EXPECT_NE(r.headers.find("Content-Type: text/html"), std::string::npos);
    EXPECT_FALSE(r.errorText.empty());
  }
  EXPECT_TRUE(SendHttp(Url("/status/201"), "GET", {}).ok());
}

TEST_F(HttpClient, ExtraHeadersReplaceTheDefaultAcceptAndErrorBodiesAreKeptOnRequest) {
  auto plain = SendHttp(Url("/headers"), "GET", {});
  ASSERT_TRUE(plain.ok()) << plain.errorText;
  EXPECT_NE(plain.body.find("Accept: */*, text/*\n"), std::string::npos) << plain.body;

  HttpOptions options;
  options.extraHeaders = {"Accept: application/json", "Cache-Control: no-cache"};
  auto extra = SendHttp(Url("/headers"), "GET", {}, options);
  ASSERT_TRUE(extra.ok()) << extra.errorText;
  EXPECT_NE(extra.body.find("Accept: application/json\n"), std::string::npos) << extra.body;
  EXPECT_EQ(extra.body.find("text/*"), std::string::npos) << "one Accept header only";
  EXPECT_NE(extra.body.find("Cache-Control: no-cache\n"), std::string::npos);

  // A line break in a header line would let it add headers of its own.
  for (const char* injected : {"X-A: 1\r\nX-B: 2", "X-A: 1\nX-B: 2"}) {
    HttpOptions bad;
    bad.extraHeaders = {injected};
    EXPECT_EQ(SendHttp(Url("/headers"), "GET", {}, bad).error, HttpError::Other);
  }

  HttpOptions keep;
  keep.keepErrorBody = true;
  auto missing = SendHttp(Url("/status/404"), "GET", {}, keep);
  EXPECT_EQ(missing.error, HttpError::HttpStatus);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "<html><body>error page</body></html>");
  // The bodies of redirects on the way are not kept.
  auto moved = SendHttp(Url("/redirect/302?to=/status/500"), "GET", {}, keep);
  EXPECT_EQ(moved.status, 500);
  EXPECT_EQ(moved.body, "<html><body>error page</body></html>");
}

TEST(HttpUrl, InspectTellsTheSchemeAndWhetherCredentialsAreNamed) {
  struct Case {
    const char* url;
    bool parses;
    const char* scheme;
    bool credentials;
  };
  const Case cases[] = {
      {"http://host/x", true, "http", false},    {"HTTPS://user:pw@host/x", true, "https", true},
      {"http://user@host/", true, "http", true}, {"http://:pw@host/", true, "http", true},
      {"ftp://a:b@host/", true, "ftp", true},    {"not a url", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string scheme = "stale";
    bool credentials = true;
    EXPECT_EQ(platform::InspectUrl(c.url, scheme, credentials), c.parses);
    EXPECT_EQ(scheme, c.scheme);
    EXPECT_EQ(credentials, c.credentials);
  }
}

TEST_F(HttpClient, ClosedPortAndBadAddressesFail) {
  const int port = testsupport::ClosedLoopbackPort();
  auto closed = SendHttp("http://127.0.0.1:" + std::to_string(port) + "/ok", "GET", {});
  EXPECT_EQ(closed.error, HttpError::ConnectFailed);
  EXPECT_EQ(closed.status, 0);

  EXPECT_EQ(SendHttp("ftp://127.0.0.1/x", "GET", {}).error, HttpError::UnsupportedScheme);
  EXPECT_EQ(SendHttp("file:///etc/passwd", "GET", {}).error, HttpError::UnsupportedScheme);
  EXPECT_EQ(SendHttp("/etc/passwd", "GET", {}).error, HttpError::BadUrl);
  EXPECT_EQ(SendHttp(Url("/ok"), "GET\r\nX: y", {}).error, HttpError::BadVerb);
}

TEST_F(HttpClient, RedirectsAreFollowedButOnlyToHttpAndHttpsAndOnlySoOften) {
  for (int code : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(code);
    auto r = SendHttp(Url("/redirect/" + std::to_string(code) + "?to=/ok"), "GET", {});
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(r.headers.rfind("HTTP/1.0 200", 0), 0u) << "headers of the final response";
  }
  EXPECT_EQ(SendHttp(Url("/redirect/302?to=file:///etc/passwd"), "GET", {}).error,
            HttpError::UnsupportedScheme);
  EXPECT_EQ(SendHttp(Url("/redirect/302?to=ftp://127.0.0.1/x"), "GET", {}).error,
            HttpError::UnsupportedScheme);
  HttpOptions few;
  few.maxRedirects = 3;
  EXPECT_EQ(SendHttp(Url("/loop"), "GET", {}, few).error, HttpError::TooManyRedirects);
}

TEST_F(HttpClient, SizeLimitIsExactAndEnforcedWhileReceiving) {
  HttpOptions limit;
  limit.maxBodyBytes = 1000;
  auto exact = SendHttp(Url("/bytes/1000"), "GET", {}, limit);
  ASSERT_TRUE(exact.ok()) << exact.errorText;
  EXPECT_EQ(exact.body.size(), 1000u);
  auto over = SendHttp(Url("/bytes/1001"), "GET", {}, limit);
  EXPECT_EQ(over.error, HttpError::TooLarge);
  EXPECT_TRUE(over.body.empty());

  // The server never stops sending: only a limit applied on arrival ends this.
  limit.maxBodyBytes = 1 << 20;
  limit.transferTimeoutSeconds = 20;
  const auto start = std::chrono::steady_clock::now();
  auto endless = SendHttp(Url("/endless"), "GET", {}, limit);
  EXPECT_EQ(endless.error, HttpError::TooLarge);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(HttpClient, TransferTimeOutEndsAStalledResponse) {
  HttpOptions quick;
  quick.transferTimeoutSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  auto r = SendHttp(Url("/slow"), "GET", {}, quick);
  EXPECT_EQ(r.error, HttpError::Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpClient, CredentialsGoOnlyToTheNamedHostAndNeverIntoErrorTexts) {
  const std::string port = std::to_string(server_->port());
  auto direct = SendHttp("http://user:secret@127.0.0.1:" + port + "/auth", "GET", {});
  ASSERT_TRUE(direct.ok()) << direct.errorText;
  EXPECT_EQ(direct.body, "Basic dXNlcjpzZWNyZXQ=");  // user:secret

  // Same host after a redirect: still sent.
  auto same =
      SendHttp("http://user:secret@127.0.0.1:" + port + "/redirect/302?to=/auth", "GET", {});
  EXPECT_EQ(same.body, "Basic dXNlcjpzZWNyZXQ=");

  // Another host name (the same server under "localhost"): not sent.
  auto other = SendHttp("http://user:secret@127.0.0.1:" + port +
                            "/redirect/302?to=http://localhost:" + port + "/auth",
                        "GET", {});
  ASSERT_TRUE(other.ok()) << other.errorText;
  EXPECT_EQ(other.body, "none");

  // Credentials inside a Location header are not used either.
  auto injected =
      SendHttp(Url("/redirect/302?to=http://evil:pw@127.0.0.1:" + port + "/auth"), "GET", {});
  ASSERT_TRUE(injected.ok()) << injected.errorText;
  EXPECT_EQ(injected.body, "none");

  const int closedPort = testsupport::ClosedLoopbackPort();
  auto failed =
      SendHttp("http://user:secret@127.0.0.1:" + std::to_string(closedPort) + "/x", "GET", {});
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.errorText.find("secret"), std::string::npos) << failed.errorText;

  EXPECT_EQ(platform::RedactUrlCredentials("https://user:secret@example.org/a?b=1"),
            "https://example.org/a?b=1");
  EXPECT_EQ(platform::RedactUrlCredentials("http://example.org/a"), "http://example.org/a");
}

TEST_F(HttpClient, LargeHeadersCompressedBodiesAndRequestBodies) {
  auto big = SendHttp(Url("/bigheaders"), "GET", {});
  ASSERT_TRUE(big.ok()) << big.errorText;
  EXPECT_GT(big.headers.size(), 50000u);
  EXPECT_NE(big.headers.find("X-Filler-599: "), std::string::npos);

  auto zipped = SendHttp(Url("/gzip"), "GET", {});
  EXPECT_EQ(zipped.body, "compressed hello");

  auto post = SendHttp(Url("/echo"), "POST", "payload");
  EXPECT_EQ(post.body, "POST:payload");
  auto seeOther = SendHttp(Url("/redirect/303?to=/echo"), "POST", "payload");
  EXPECT_EQ(seeOther.body, "GET:");
  auto kept = SendHttp(Url("/redirect/307?to=/echo"), "POST", "payload");
  EXPECT_EQ(kept.body, "POST:payload");
}

TEST_F(HttpClient, ABodyCarriesOnlyTheContentTypeItsCallerNames) {
  struct Case {
    const char* verb;
    const char* body;
    const char* contentType;  // extra header, or null
    const char* expected;     // the Content-Type line the server saw, or null for none
  };
  const Case cases[] = {
      {"POST", "", nullptr, nullptr},
      {"PUT", "", nullptr, nullptr},
      {"POST", "a=1", nullptr, nullptr},
      {"POST", "{}", "Content-Type: application/json; charset=utf-8",
       "Content-Type: application/json; charset=utf-8\n"},
      {"PUT", "<a/>", "content-type: application/xml; charset=utf-8",
       "content-type: application/xml; charset=utf-8\n"},
  };
  for (const Case& c : cases) {
    HttpOptions options;
    if (c.contentType) options.extraHeaders = {c.contentType};
    auto r = SendHttp(Url("/headers"), c.verb, c.body, options);
    ASSERT_TRUE(r.ok()) << r.errorText;
    if (c.expected) {
      EXPECT_NE(r.body.find(c.expected), std::string::npos) << c.verb << "\n" << r.body;
      EXPECT_EQ(r.body.find("urlencoded"), std::string::npos) << r.body;
    } else {
      EXPECT_EQ(r.body.find("ontent-Type"), std::string::npos) << c.verb << " " << c.body << "\n"
                                                               << r.body;
    }
  }
}

namespace {

// A throw-away certificate authority and a server certificate for 127.0.0.1
// (and one for another name), made with the openssl command.
class HttpsClient : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempFolder("tesloom-tls");
    const std::string d = folder_->path().string();
    const std::string quiet = " >/dev/null 2>&1";
    auto run = [&](const std::string& cmd) { return std::system((cmd + quiet).c_str()) == 0; };
    ok_ = run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA -keyout " + d +
              "/ca.key -out " + d + "/ca.pem") &&
          MakeServerCert(run, d, "good", "IP:127.0.0.1") &&
          MakeServerCert(run, d, "wrong", "DNS:other.invalid");
    if (!ok_) return;
    good_ = new TestHttpServer({"--tls", d + "/good.pem", d + "/good.key"});
    wrong_ = new TestHttpServer({"--tls", d + "/wrong.pem", d + "/wrong.key"});
  }
  template <class Run>
  static bool MakeServerCert(Run& run, const std::string& d, const std::string& name,
                             const std::string& san) {
    return run("openssl req -newkey rsa:2048 -nodes -subj /CN=" + name + " -keyout " + d + "/" +
               name + ".key -out " + d + "/" + name + ".csr") &&
           testsupport::WriteWholeFile(d + "/" + name + ".ext", "subjectAltName=" + san + "\n") &&
           run("openssl x509 -req -days 2 -in " + d + "/" + name + ".csr -CA " + d +
               "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -extfile " + d + "/" + name +
               ".ext -out " + d + "/" + name + ".pem");
  }
  static void TearDownTestSuite() {
    delete good_;
    delete wrong_;
    delete folder_;
  }
  void SetUp() override {
    if (!ok_) TESLOOM_ENVIRONMENT_SKIP("openssl could not make the test certificates");
    ASSERT_TRUE(good_->running() && wrong_->running());
  }
  static inline testsupport::TempFolder* folder_ = nullptr;
  static inline bool ok_ = false;
  static inline TestHttpServer* good_ = nullptr;
  static inline TestHttpServer* wrong_ = nullptr;
};

}  // namespace

TEST_F(HttpsClient, CertificatesAndHostNamesAreVerified) {
  // Unknown authority: refused.
  EXPECT_EQ(SendHttp(good_->Url("/ok", "https"), "GET", {}).error, HttpError::Tls);

  HttpOptions trusted;
  trusted.caFile = (*folder_ / "ca.pem").string();
  auto r = SendHttp(good_->Url("/ok", "https"), "GET", {}, trusted);
  ASSERT_TRUE(r.ok()) << r.errorText;
  EXPECT_EQ(r.body, "hello");

  // A trusted certificate for another name: refused.
  EXPECT_EQ(SendHttp(wrong_->Url("/ok", "https"), "GET", {}, trusted).error, HttpError::Tls);
}

TEST_F(HttpsClient, CredentialsAreNotCarriedFromHttpsDownToHttp) {
  TestHttpServer plain;
  ASSERT_TRUE(plain.running());
  HttpOptions trusted;
  trusted.caFile = (*folder_ / "ca.pem").string();
  const std::string target = plain.Url("/auth");
  auto r = SendHttp("https://user:secret@127.0.0.1:" + std::to_string(good_->port()) +
                        "/redirect/302?to=" + target,
                    "GET", {}, trusted);
  ASSERT_TRUE(r.ok()) << r.errorText;
  EXPECT_EQ(r.body, "none");
}
