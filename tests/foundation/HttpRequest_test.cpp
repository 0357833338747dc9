#include "foundation/HttpRequest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/StringConvert.h"
#include "tests/support/TestHttpServer.h"

using testsupport::TestHttpServer;

namespace {

class HttpRequest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server_ = new TestHttpServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()) << "test server did not start"; }
  static std::u16string Url(const std::string& path) { return Utf8ToUtf16(server_->Url(path)); }

  struct Loaded {
    bool ok;
    std::u16string text = u"old text";
    std::u16string error = u"old error";
    int code = -1;
    bool mark = true;
    bool notLittleEndian = false;
  };
  static Loaded Load(std::u16string_view url, int limitMegabytes = 0) {
    Loaded r{};
    r.ok = LoadURLContent(url, r.text, r.error, r.code, r.mark, r.notLittleEndian, limitMegabytes);
    return r;
  }
  static TestHttpServer* server_;
};
TestHttpServer* HttpRequest::server_ = nullptr;

}  // namespace

TEST_F(HttpRequest, SendHttpRequestGivesHeadersAndBodyOfASuccess) {
  std::u16string headers;
  std::unique_ptr<unsigned char[]> body;
  std::uint64_t length = 0;
  ASSERT_TRUE(SendHttpRequest(Url("/ok"), u"GET", headers, body, length));
  EXPECT_EQ(headers.rfind(u"HTTP/1.0 200", 0), 0u);
  ASSERT_EQ(length, 5u);
  EXPECT_EQ(std::memcmp(body.get(), "hello", 5), 0);

  std::unique_ptr<unsigned char[]> empty;
  ASSERT_TRUE(SendHttpRequest(Url("/bytes/0"), u"GET", headers, empty, length));
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(length, 0u);

  const char payload[] = "abc";
  std::unique_ptr<unsigned char[]> echoed;
  ASSERT_TRUE(SendHttpRequest(Url("/echo"), u"POST", headers, echoed, length, payload, 3));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(echoed.get()), length), "POST:abc");
}

TEST_F(HttpRequest, ErrorStatusFailsButKeepsTheRawHeaders) {
  std::u16string headers;
  std::unique_ptr<unsigned char[]> body;
  std::uint64_t length = 77;
  EXPECT_FALSE(SendHttpRequest(Url("/status/404"), u"GET", headers, body, length));
  EXPECT_EQ(headers.rfind(u"HTTP/1.0 404", 0), 0u) << Utf16ToUtf8(headers);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(length, 77u);
}

TEST_F(HttpRequest, LoadURLContentFailuresGiveCodeFourAndTheAddress) {
  const int closedPort = testsupport::ClosedLoopbackPort();
  const std::u16string closed =
      u"http://127.0.0.1:" + Utf8ToUtf16(std::to_string(closedPort)) + u"/x.json";
  for (const std::u16string& url : {Url("/status/404"), Url("/status/500"), closed}) {
    SCOPED_TRACE(Utf16ToUtf8(url));
    const Loaded r = Load(url);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.error, u"Unable to get content from Url: " + url);
    EXPECT_EQ(r.text, u"old text") << "an error page is never the document";
  }

  const std::u16string withSecret =
      u"http://user:secret@127.0.0.1:" + Utf8ToUtf16(std::to_string(closedPort)) + u"/x";
  const Loaded r = Load(withSecret);
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.error.find(u"secret"), std::u16string::npos) << Utf16ToUtf8(r.error);
}

TEST_F(HttpRequest, LoadURLContentIgnoresWhatIsNoUrl) {
  for (std::u16string_view notUrl : {u"", u"/etc/hostname", u"a.json", u"C:\\x.json"}) {
    const Loaded r = Load(notUrl);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.error, u"old error");
    EXPECT_EQ(r.text, u"old text");
  }
}

TEST_F(HttpRequest, LoadURLContentDecodesAndStripsTheMark) {
  const Loaded plain = Load(Url("/ok"));
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(plain.text, u"hello");
  EXPECT_FALSE(plain.mark);
  EXPECT_TRUE(plain.notLittleEndian);
  EXPECT_EQ(plain.code, -1);
  EXPECT_EQ(plain.error, u"old error");

  const Loaded utf8 = Load(Url("/bytes/8?prefix=efbbbfc3a9"));
  ASSERT_TRUE(utf8.ok);
  EXPECT_EQ(utf8.text, u"\u00e9aaa");
  EXPECT_TRUE(utf8.mark);
  EXPECT_TRUE(utf8.notLittleEndian);

  const Loaded utf16 = Load(Url("/bytes/6?prefix=fffe41004200"));
  ASSERT_TRUE(utf16.ok);
  EXPECT_EQ(utf16.text, u"AB");
  EXPECT_TRUE(utf16.mark);
  EXPECT_FALSE(utf16.notLittleEndian);

  const Loaded empty = Load(Url("/bytes/0"));
  EXPECT_FALSE(empty.ok);
  EXPECT_TRUE(empty.text.empty());
  EXPECT_EQ(empty.error, u"old error");
}

TEST_F(HttpRequest, LoadURLContentAppliesTheMegabyteLimit) {
  struct Case {
    const char* path;
    int limit;
    bool accepted;
  };
  const Case cases[] = {
      {"/bytes/2999999", 2, true},
      {"/bytes/3000000", 2, false},
      {"/bytes/3000002?prefix=efbbbf", 2, true},  // the mark does not count
      {"/bytes/3000003?prefix=efbbbf", 2, false},
      {"/bytes/3000000", 0, true},  // no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Loaded r = Load(Url(c.path), c.limit);
    EXPECT_EQ(r.ok, c.accepted);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.error, u"old error");
    if (!c.accepted) {
      EXPECT_TRUE(r.text.empty());
    }
  }
}
