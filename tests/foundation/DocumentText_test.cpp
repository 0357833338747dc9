/*
 * Checks how the bytes of a document become UTF-16 text, and how faults in them are reported. The
 * same bytes go through decoding in memory, checking an open file, and loading from a path or a
 * URL, and these ways must agree on the text and on the offset of the first fault. Several inputs
 * are larger than a megabyte, so that characters and faults fall on or far behind block
 * boundaries. The download tests fetch from a local test server and read the size limit from the
 * test registry.
 */
#include "foundation/DocumentText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "SettingsTestFolder.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/StringConvert.h"
#include "platform/InputFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

namespace {

// All 64 bits set, a value that no offset in these inputs can reach.
constexpr std::uint64_t kNoError = ~std::uint64_t{0};

// The offset starts as kNoError, so a successful decode must leave it alone to pass the table
// below.
struct Decoded {
  bool ok;
  std::u16string text;
  std::uint64_t badOffset = kNoError;
};

Decoded Decode(const std::string& bytes) {
  Decoded d;
  d.ok = DecodeDocumentBytes(bytes, d.text, d.badOffset);
  return d;
}

}  // namespace

TEST(DocumentText, DecodingIsStrictAndNamesTheOffendingByte) {
  const struct {
    const char* name;
    // Rows with zero bytes give the length explicitly, because a string built from a plain literal
    // would end at the first zero.
    std::string bytes;
    bool ok;
    std::u16string text;
    // Counted from the first byte, mark included, and it names the start of the faulty character.
    // In "abc\xE2\x82" the cut character begins at 3. In the lone low surrogate case the mark and
    // the letter take two bytes each, which gives 4.
    std::uint64_t badOffset;
  } cases[] = {
      {"plain UTF-8", "[\"\xC3\xA9\"]", true, u"[\"\u00e9\"]", kNoError},
      {"UTF-8 mark", "\xEF\xBB\xBF[1]", true, u"[1]", kNoError},
      {"zero byte is a character", std::string("123\0 4", 6), true, std::u16string(u"123\0 4", 6),
       kNoError},
      {"one zero byte does not make UTF-16", std::string("1\0", 2), true, std::u16string(u"1\0", 2),
       kNoError},
      {"UTF-16 little-endian without mark", std::string("[\0001\0]\0", 6), true, u"[1]", kNoError},
      {"UTF-16 big-endian with mark", std::string("\xFE\xFF\0[\0]", 6), true, u"[]", kNoError},
      {"UTF-16 pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), true, u"\U0001F600", kNoError},
      {"stray continuation", "ab\x80", false, u"", 2},
      {"overlong slash", "[\xC0\xAF]", false, u"", 1},
      {"encoded surrogate", "\xED\xB0\x80", false, u"", 0},
      {"truncated at the end", "abc\xE2\x82", false, u"", 3},
      {"invalid after a mark", "\xEF\xBB\xBF\xFF", false, u"", 3},
      {"lone low surrogate",
       std::string("\xFF\xFE"
                   "a\0\x00\xDC",
                   6),
       false, u"", 4},
      {"high surrogate at the end", std::string("\xFF\xFE\x3D\xD8", 4), false, u"", 2},
      {"odd final byte",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       false, u"", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.ok, c.ok);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.badOffset, c.badOffset);
  }
}

TEST(DocumentText, FileCheckAndLoadingFindTheSameFaultsAcrossBlockEnds) {
  testsupport::TempFolder dir;
  // 1048576 bytes. The inputs below are sized around this number to place characters and faults on
  // either side of a block end.
  constexpr std::size_t kBlock = 1 << 20;
  // A three-byte character cut by the end of the first block is fine; a fault
  // far behind the first block is reported at its own offset, also behind a
  // byte-order mark.
  std::string spanning(kBlock - 1, 'a');
  // The filler is one byte short of a block, so the first byte of this character ends the first
  // block and the other two begin the second.
  spanning += "\xE4\xB8\xAD" + std::string(100, 'b');
  std::string late(3 * kBlock + 17, 'c');
  // The offset is 3 * 1048576 + 5 = 3145733, the number expected in the error text.
  late[3 * kBlock + 5] = '\xFF';
  // The mark takes 3 bytes, the filler 2097152 and the valid two-byte character 2, so the bad byte
  // is at offset 2097157.
  std::string markedLate = "\xEF\xBB\xBF" + std::string(2 * kBlock, 'e') + "\xC3\xA9\xC0";
  std::string cutAtTheEnd(kBlock, 'd');
  // The cut character starts exactly at the second block, at offset 1048576.
  cutAtTheEnd += "\xE4\xB8";
  std::string utf16 = "\xFF\xFE";
  // Half a block of two-byte characters fills 1048576 bytes. With the two bytes of the mark in
  // front, the cut surrogate starts at 1048578.
  for (std::size_t i = 0; i < kBlock / 2; ++i) utf16 += std::string("x\0", 2);
  utf16 += std::string("\x3D\xD8", 2);  // a high surrogate cut off by the end
  const struct {
    const char* name;
    std::string bytes;
    std::u16string error;
  } cases[] = {
      {"spanning character", spanning, u""},
      {"late fault", late, u": The text is not valid in its encoding at byte offset 3145733."},
      {"late fault after a mark", markedLate,
       u": The text is not valid in its encoding at byte offset 2097157."},
      {"cut at the end", cutAtTheEnd,
       u": The text is not valid in its encoding at byte offset 1048576."},
      {"UTF-16 cut pair", utf16,
       u": The text is not valid in its encoding at byte offset 1048578."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / "f.json").string();
    testsupport::WriteWholeFile(path, c.bytes);
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path));
    std::u16string error;
    EXPECT_EQ(CheckDocumentFileEncoding(file, Utf8ToUtf16(path), error), c.error.empty());
    // The message begins with the path, and a file without faults must leave the error empty.
    EXPECT_EQ(error, c.error.empty() ? u"" : Utf8ToUtf16(path) + c.error);
    // Whole-file decoding agrees.
    std::u16string text;
    std::uint64_t bad = 0;
    EXPECT_EQ(DecodeDocumentBytes(c.bytes, text, bad), c.error.empty());
    // So does loading, which decodes a UTF-8 file block by block as it reads.
    std::u16string loaded, loadError;
    EXPECT_EQ(LoadDocumentText(Utf8ToUtf16(path), 0, loaded, loadError), c.error.empty());
    EXPECT_EQ(loadError, error);
    // This holds for faulty input as well: whole-file decoding gives no text then, so loading must
    // not hand out the part it had already decoded.
    EXPECT_EQ(loaded, text);
  }
}

// Adds nothing to the base fixture but gives the download tests a suite name of their own.
class DocumentDownloads : public SettingsTestFolder {};

TEST_F(DocumentDownloads, CompressionBombStopsAtTheLimitWhileItArrives) {
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  // 200 MB of blanks in about 200 KB of gzip, refused at the 2 MB limit
  // without ever holding the decoded body.
  const std::u16string url = Utf8ToUtf16(server.Url("/bomb/200"));
  std::u16string text, error;
  EXPECT_FALSE(LoadDocumentText(url, 2000000, text, error));
  EXPECT_EQ(error, url + u": The document is larger than the limit of 2000000 bytes.");
  // A refused download must leave no partial text behind.
  EXPECT_TRUE(text.empty());
  // A body within the limit arrives decoded.
  EXPECT_TRUE(LoadDocumentText(url.substr(0, url.size() - 3) + u"1", 2000000, text, error))
      << Utf16ToUtf8(error);
  // Replacing the last three characters of the URL turned /bomb/200 into /bomb/1, whose body of
  // 1000000 blanks is below the limit of 2000000.
  EXPECT_EQ(text, std::u16string(1000000, u' '));
}

TEST_F(DocumentDownloads, BodiesAreDecodedAsTheyArriveWithTheLoadersRules) {
  testsupport::TempFolder dir;
  // The server hands out the files of this folder under /files/, so each case below only has to
  // rewrite d.json and fetch it again.
  testsupport::TestHttpServer server({"--files", dir.path().string()});
  ASSERT_TRUE(server.running());
  // Characters across the boundaries of the pieces and blocks the body
  // arrives in, and faults far into it.
  const std::string megabyte(1 << 20, 'a');
  std::string wide = "\xFF\xFE";
  // Each pair takes 4 bytes and the mark shifts them all by 2, so every megabyte boundary (1 << 20
  // bytes) within this text falls between the two halves of a pair.
  for (int i = 0; i < (1 << 19) + 1; ++i) wide += std::string("\x3D\xD8\x00\xDE", 4);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 across blocks", megabyte.substr(1) + "\xC3\xA9" + megabyte + "\xF0\x9F\x98\x80x"},
      {"UTF-8 mark", "\xEF\xBB\xBF" + megabyte + "\xE2\x82\xAC"},
      {"UTF-16 pairs across blocks", wide},
      {"bad byte three megabytes in", megabyte + megabyte + megabyte + "\x80" + megabyte},
      {"truncated at the end", megabyte + "\xE2\x82"},
      {"lone surrogate far in", wide + std::string("\x00\xDC", 2) + "a"},
      {"odd byte at the end", wide + "a"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteWholeFile(dir / "d.json", c.bytes);
    const std::u16string url = Utf8ToUtf16(server.Url("/files/d.json"));
    std::u16string text, error;
    // With 0 as the limit, a download is bound by the user's setting, as LimitIsAUserSetting
    // shows.
    const bool loaded = LoadDocumentText(url, 0, text, error);
    std::u16string expected;
    std::uint64_t bad = 0;
    // Decoding the same bytes in memory supplies the expected result, so the cases need no text or
    // offset of their own.
    const bool decodes = DecodeDocumentBytes(c.bytes, expected, bad);
    ASSERT_EQ(loaded, decodes) << Utf16ToUtf8(error);
    if (decodes) {
      // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
      EXPECT_TRUE(text == expected);
    } else {
      EXPECT_EQ(Utf16ToUtf8(error), Utf16ToUtf8(url) +
                                        ": The text is not valid in its encoding at byte offset " +
                                        std::to_string(bad) + ".");
      EXPECT_TRUE(text.empty());
    }
  }
}

TEST_F(DocumentDownloads, LimitIsAUserSetting) {
  // Without a stored value the default applies. A megabyte is 1000000 bytes here, not 1 << 20.
  EXPECT_EQ(DocumentDownloadLimitBytes(), kDefaultDocumentSizeLimitMB * 1000000ull);
  ASSERT_EQ(Registry().CreateKey(kProductRegistryKey), platform::RegistryStatus::Ok);
  auto key = platform::RegistryKey::Open(Registry(), kProductRegistryKey);
  ASSERT_TRUE(key);
  ASSERT_EQ(key->SetDWord(u"DocumentSizeLimitMB", 3), platform::RegistryStatus::Ok);
  EXPECT_EQ(DocumentDownloadLimitBytes(), 3000000u);
  testsupport::TestHttpServer server;
  ASSERT_TRUE(server.running());
  // This body decodes to 4 MB of blanks, more than the 3 MB set above. The limit argument of 0
  // below makes the loader use the setting.
  const std::u16string url = Utf8ToUtf16(server.Url("/bomb/4"));
  std::u16string text, error;
  EXPECT_FALSE(LoadDocumentText(url, 0, text, error));
  EXPECT_EQ(error, url + u": The document is larger than the limit of 3000000 bytes.");
}
