/*
 * Checks the accessor that gives the Xerces parser its streams for HTTP and HTTPS, against a test
 * server on this machine. A URL becomes a stream, which the tests read to the end in pieces or
 * drop early; failures must arrive as the parser's own exception. The suite shares one server,
 * while the encoding test starts another that records its requests.
 */
#include "platform/WinInetBinInputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/PlatformUtils.hpp>

#include "tests/support/TestHttpServer.h"

using namespace xercesc;

namespace {

class WinInetNetAccessorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Xerces must be initialized before any of its URLs or streams is made, and is terminated
    // last, after the server is gone.
    XMLPlatformUtils::Initialize();
    server_ = new testsupport::TestHttpServer();
  }
  static void TearDownTestSuite() {
    delete server_;
    XMLPlatformUtils::Terminate();
  }

  static std::unique_ptr<BinInputStream> Open(const std::string& url) {
    // Widening character by character is right only for ASCII, so the encoding test builds its URL
    // itself.
    const std::u16string wide(url.begin(), url.end());
    platform::WinInetNetAccessor accessor;
    // The accessor and the URL end with this call while the stream lives on, so the stream may not
    // depend on either.
    return std::unique_ptr<BinInputStream>(accessor.makeNew(XMLURL(wide.c_str())));
  }

  static testsupport::TestHttpServer* server_;
};

testsupport::TestHttpServer* WinInetNetAccessorTest::server_ = nullptr;

TEST_F(WinInetNetAccessorTest, OnlyHttpAndHttpsGetAStream) {
  platform::WinInetNetAccessor accessor;
  EXPECT_EQ(std::u16string(accessor.getId()), u"WinInetNetAccessor");
  for (const char16_t* url : {u"ftp://127.0.0.1/a.xsd", u"file:///tmp/a.xsd"})
    EXPECT_EQ(accessor.makeNew(XMLURL(url)), nullptr);
}

TEST_F(WinInetNetAccessorTest, NonASCIICharactersGoPercentEncodedFromUTF8) {
  testsupport::TestHttpServer recording({"--record"});
  ASSERT_TRUE(recording.running());
  const std::string base = recording.Url("/ok/");
  // e acute, a character outside the BMP (a surrogate pair) and a lone surrogate.
  std::u16string url(base.begin(), base.end());
  url += u"\u00e9\U0001F600-";
  url += static_cast<char16_t>(0xD800);
  platform::WinInetNetAccessor accessor;
  std::unique_ptr<BinInputStream> stream(accessor.makeNew(XMLURL(url.c_str())));
  ASSERT_TRUE(stream);
  const std::vector<std::string> requests = recording.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // U+00E9 becomes C3 A9 and the surrogate pair, joined to U+1F600, becomes F0 9F 98 80. The lone
  // surrogate is replaced by U+FFFD, which is EF BF BD.
  EXPECT_EQ(requests[0], "GET /ok/%C3%A9%F0%9F%98%80-%EF%BF%BD");
}

TEST_F(WinInetNetAccessorTest, DeliversTheWholeBodyInAnyPieces) {
  ASSERT_TRUE(server_->running());
  struct Case {
    std::size_t size;
    XMLSize_t piece;
  };
  // A body smaller than the piece, one that needs at least two reads, and one of 48 full pieces
  // and 7 bytes.
  for (const Case& c : {Case{5, 4000}, Case{4000, 3000}, Case{3 * 1024 * 1024 + 7, 65536}}) {
    SCOPED_TRACE(c.size);
    auto stream = Open(server_->Url("/bytes/" + std::to_string(c.size) + "?prefix=3c72"));
    ASSERT_TRUE(stream);
    std::string body, buffer(c.piece, '\0');
    XMLSize_t n;
    // A read may give less than was asked for; only 0 means the end, and it must stay 0 when asked
    // again.
    while ((n = stream->readBytes(reinterpret_cast<XMLByte*>(buffer.data()), c.piece)) > 0) {
      EXPECT_LE(n, c.piece);
      body.append(buffer.data(), n);
    }
    EXPECT_EQ(body.size(), c.size);
    EXPECT_EQ(body.substr(0, 2), c.size >= 2 ? "<r" : body.substr(0, 2));
    EXPECT_EQ(stream->curPos(), c.size);
    EXPECT_EQ(stream->readBytes(reinterpret_cast<XMLByte*>(buffer.data()), c.piece), 0u);
    EXPECT_EQ(stream->getContentType(), nullptr);
  }
}

TEST_F(WinInetNetAccessorTest, FailuresThrowTheParsersException) {
  struct Case {
    std::string url;
    XMLExcepts::Codes code;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/a.xsd",
       XMLExcepts::NetAcc_TargetResolution},
      {server_->Url("/status/404"), XMLExcepts::NetAcc_ReadSocket},
      {server_->Url("/loop"), XMLExcepts::NetAcc_ReadSocket},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    try {
      // The exception has to come while the stream is being made, as nothing is read here.
      Open(c.url);
      ADD_FAILURE() << "no exception";
    } catch (const NetAccessorException& e) {
      EXPECT_EQ(e.getCode(), c.code);
    }
  }
}

TEST_F(WinInetNetAccessorTest, AStreamLeftEarlyStopsItsTransfer) {
  auto stream = Open(server_->Url("/endless"));
  ASSERT_TRUE(stream);
  XMLByte buffer[100];
  EXPECT_EQ(stream->readBytes(buffer, sizeof buffer), sizeof buffer);
  stream.reset();  // must not wait for the endless body
}

}  // namespace
