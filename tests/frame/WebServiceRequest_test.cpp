#include "frame/panes/WebServiceRequest.h"

#include <gtest/gtest.h>

#include "editor/document/LQuorriDocument.h"
#include "foundation/StringConvert.h"
#include "tests/support/TestHttpServer.h"

namespace {

class WebServiceRequest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server_ = new testsupport::TestHttpServer({"--record"}); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()); }
  static std::u16string Url(const std::string& path) { return Utf8ToUtf16(server_->Url(path)); }

  static testsupport::TestHttpServer* server_;
};

testsupport::TestHttpServer* WebServiceRequest::server_ = nullptr;

TEST_F(WebServiceRequest, BodiesOfEveryKindArriveWithTheirHeaders) {
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  const Case cases[] = {
      {"/reply/200?body=%7B%22a%22%3A%5B1%2C2%5D%7D", 200, "{\"a\":[1,2]}"},
      {"/reply/200?body=%3Cr%3E%3Cv%3E1%3C%2Fv%3E%3C%2Fr%3E", 200, "<r><v>1</v></r>"},
      {"/ok", 200, "hello"},
      {"/reply/204", 204, ""},
      // An error status still shows what the service answered.
      {"/status/404", 404, "<html><body>error page</body></html>"},
  };
  for (const Case& c : cases) {
    const LWebServiceReply reply = SendWebServiceRequest(Url(c.path), u"GET", nullptr, kFormatJSON);
    ASSERT_TRUE(reply.sent) << c.path << " " << Utf16ToUtf8(reply.errorText);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(Utf16ToUtf8(reply.headers).rfind("HTTP/1.0 " + std::to_string(c.status), 0), 0u)
        << Utf16ToUtf8(reply.headers);
    EXPECT_NE(reply.headers.find(u"Content-Length: "), std::u16string::npos) << c.path;
  }
  // The whole address went out: port, path and query.
  const auto requests = server_->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), "GET /reply/200?body=%7B%22a%22%3A%5B1%2C2%5D%7D");
}

TEST_F(WebServiceRequest, ADocumentBodyIsLabelledWithItsMediaType) {
  struct Case {
    const char16_t* method;
    int format;
    const char16_t* body;
    const char* contentType;  // null: no Content-Type line at all
  };
  const std::u16string json = u"{\"k\": \"\u00e9\"}";
  const Case cases[] = {
      {u"POST", kFormatJSON, json.c_str(), "Content-Type: application/json; charset=utf-8"},
      {u"PUT", kFormatXML, u"<a/>", "Content-Type: application/xml; charset=utf-8"},
      {u"POST", kFormatYAML, u"a: 1", "Content-Type: text/plain; charset=utf-8"},
      {u"POST", kFormatJSON, u"", nullptr},
      {u"PUT", kFormatJSON, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::u16string body = c.body ? c.body : u"";
    const LWebServiceReply headers =
        SendWebServiceRequest(Url("/headers"), c.method, c.body ? &body : nullptr, c.format);
    ASSERT_TRUE(headers.sent) << Utf16ToUtf8(headers.errorText);
    if (c.contentType) {
      EXPECT_NE(headers.body.find(std::string(c.contentType) + "\n"), std::string::npos)
          << headers.body;
    } else {
      EXPECT_EQ(headers.body.find("Content-Type"), std::string::npos) << headers.body;
    }
    EXPECT_EQ(headers.body.find("charset=utf-8\ncharset"), std::string::npos);
    const LWebServiceReply echo =
        SendWebServiceRequest(Url("/echo"), c.method, c.body ? &body : nullptr, c.format);
    EXPECT_EQ(echo.body, Utf16ToUtf8(c.method) + ":" + Utf16ToUtf8(body));
  }
}

TEST_F(WebServiceRequest, AddressesThatReachNothingFailWithAReason) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x";
  for (const std::string& address :
       {closed, std::string("ftp://127.0.0.1/file"), std::string("not an address")}) {
    const LWebServiceReply reply =
        SendWebServiceRequest(Utf8ToUtf16(address), u"GET", nullptr, kFormatJSON);
    EXPECT_FALSE(reply.sent) << address;
    EXPECT_FALSE(reply.errorText.empty()) << address;
    EXPECT_TRUE(reply.headers.empty() && reply.body.empty()) << address;
  }
}

TEST_F(WebServiceRequest, TheStoredAddressKeepsNoCredentials) {
  EXPECT_EQ(WebServiceStoredAddress(u"http://user:secret@127.0.0.1:8080/a?b=1#c"),
            u"http://127.0.0.1:8080/a?b=1#c");
  EXPECT_EQ(WebServiceStoredAddress(u"https://only-user@example.org/"), u"https://example.org/");
  EXPECT_EQ(WebServiceStoredAddress(u"http://example.org/p"), u"http://example.org/p");
  const LWebServiceReply reply = SendWebServiceRequest(
      u"http://user:secret@127.0.0.1:" +
          Utf8ToUtf16(std::to_string(testsupport::ClosedLoopbackPort())) + u"/",
      u"GET", nullptr, kFormatJSON);
  EXPECT_EQ(reply.errorText.find(u"secret"), std::u16string::npos);
  EXPECT_EQ(WebServiceResponseDocumentName(kResponseFormatJSON), u"web-response.json");
  EXPECT_EQ(WebServiceResponseDocumentName(kResponseFormatXML), u"web-response.txt");
}

}  // namespace
