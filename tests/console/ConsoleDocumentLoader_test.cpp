/*
 * Checks that loading a console document turns a path or URL into UTF-16 text, or into an error
 * that names the input and the reason. Most cases go through Load, which gathers the verdict, text
 * and error of one call; the last test also drives the loader class directly. Local inputs are
 * built in a temporary folder and URLs point at an HTTP server the test itself runs.
 */
#include "console/ConsoleDocumentLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "tests/support/TestHttpServer.h"

namespace {

std::u16string U16(const std::filesystem::path& p) {
  return Utf8ToUtf16(p.string());
}

struct Loaded {
  bool ok;
  // Starts non-empty so that the empty-file case proves the text is replaced: if loading left it
  // alone, "old text" would fail the comparison with u"".
  std::u16string text = u"old text";
  std::u16string error;
};

Loaded Load(std::u16string_view path) {
  Loaded r{};
  r.ok = LoadConsoleDocumentText(path, r.text, r.error);
  return r;
}

}  // namespace

TEST(ConsoleDocumentLoader, LocalFilesInUtf8AndUtf16LoadAlike) {
  TempFolder dir;
  WriteWholeFile(dir / "utf8.json", "{\"a\":\"\xE2\x82\xAC\"}");
  // The length must be given because the literal holds NUL bytes, where a string built from the
  // pointer alone would end. Two bytes of byte order mark and nine little-endian units of two
  // bytes make 20.
  WriteWholeFile(dir / "utf16.json",
                 std::string("\xFF\xFE{\0\"\0a\0\"\0:\0\"\0\xAC\x20\"\0}\0", 20));
  WriteWholeFile(dir / "empty.json", "");
  const Loaded utf8 = Load(U16(dir / "utf8.json"));
  const Loaded utf16 = Load(U16(dir / "utf16.json"));
  ASSERT_TRUE(utf8.ok);
  ASSERT_TRUE(utf16.ok) << Utf16ToUtf8(utf16.error);
  EXPECT_EQ(utf8.text, u"{\"a\":\"\u20AC\"}");
  EXPECT_EQ(utf16.text, utf8.text);
  const Loaded empty = Load(U16(dir / "empty.json"));
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, u"");
}

TEST(ConsoleDocumentLoader, InputsThatAreNoDocumentFailWithTheReason) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir / "none.json").string(), "No such file or directory"},
      {dir.path().string(), "Is a directory"},
      // Neither is read: /dev/zero never ends, a FIFO without a writer never starts.
      {"/dev/zero", "Not a regular file."},
      {(dir / "fifo").string(), "Not a regular file."},
  };
  for (const auto& c : cases) {
    const Loaded loaded = Load(Utf8ToUtf16(c.path));
    EXPECT_FALSE(loaded.ok) << c.path;
    EXPECT_EQ(Utf16ToUtf8(loaded.error), c.path + ": " + c.reason);
  }
}

TEST(ConsoleDocumentLoader, UrlsAreFetched) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  const Loaded ok = Load(Utf8ToUtf16(server.Url("/ok")));
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text, u"hello");
  const std::u16string bad = Utf8ToUtf16(server.Url("/status/404"));
  const Loaded failed = Load(bad);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error,
            u"Unable to get content from Url: " + bad + u": The server answered with status 404");
  LConsoleDocumentLoader loader;
  std::u16string text, error;
  EXPECT_TRUE(loader.LoadDocument(Utf8ToUtf16(server.Url("/ok")), text, error, true, 1));
  EXPECT_EQ(text, u"hello");
}
