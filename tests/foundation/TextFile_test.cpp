/*
 * Checks loading, writing and hashing of whole files on a real file system, inside a temporary
 * folder made for each test. Rows of raw bytes are written to disk and loaded, or text is written
 * by the tested function and its raw bytes are read back, so both directions are checked without
 * relying on each other. Loading reports through a result code, an error text and in-out encoding
 * details. The strict loader for editable text is compared with the ordinary one, which accepts
 * bytes that do not decode.
 */
#include "foundation/TextFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/EditableText.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Paths are handed out as UTF-16, as the tested functions take them, and turned back to UTF-8 for
// the standard streams. Write and Read work in binary mode and know nothing of encodings, so they
// show exactly what is on disk.
class TextFile : public ::testing::Test {
protected:
  std::u16string PathOf(const std::string& name) const {
    return Utf8ToUtf16((dir_ / name).string());
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is used. An existing file is replaced, but a missing parent folder is not
    // created.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Read(const std::u16string& path) {
    // A file that cannot be opened reads as an empty string, so a comparison with "" would not
    // prove that the file exists.
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The start values are ones a successful load must replace. Old text that is still there after a
  // failure shows that the loader left the caller's text untouched.
  struct Loaded {
    bool ok = false;
    std::u16string text = u"old text";
    std::u16string error;
    int code = -1;
    TextEncoding encoding = kEncodingNotSet;
    bool mark = false;
    bool notLittleEndian = false;
  };
  static Loaded Load(const std::u16string& path, std::uint32_t limit = 0,
                     TextEncoding encoding = kEncodingNotSet) {
    Loaded r;
    // The encoding goes in as the choice and comes out as the one used. A limit of 0 means no
    // limit, not a limit of zero bytes.
    r.encoding = encoding;
    r.ok = LoadTextFile(path, r.text, r.error, r.code, 1, r.encoding, r.mark, r.notLittleEndian,
                        limit);
    return r;
  }
  testsupport::TempFolder folder_{"tesloom-textfile"};
  fs::path dir_ = folder_.path();
};

}  // namespace

TEST_F(TextFile, LoadResultCodesAndTexts) {
  const std::u16string missing = PathOf("missing.json");
  Loaded r = Load(missing);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.error, u"File does not exist: " + missing);
  EXPECT_EQ(r.text, u"old text");

  // A file that is there but cannot be read names its reason, not "missing".
  const std::u16string locked = Write("locked.json", "{}");
  fs::permissions(dir_ / "locked.json", fs::perms::none);
  const bool privileged = ::geteuid() == 0;  // root reads the file all the same
  fs::create_directories(dir_ / "closed");
  // The inner file has to be created before its folder is closed, because afterwards an ordinary
  // user can no longer reach into it.
  const std::u16string behindClosed = Write("closed/inner.json", "{}");
  fs::permissions(dir_ / "closed", fs::perms::none);
  const struct {
    std::u16string path;
    int code;
    std::u16string error;
  } refusals[] = {
      {Utf8ToUtf16(dir_.string()), 1, u"Unable to open file: it is a folder, not a regular file."},
      {u"/dev/null", 1, u"Unable to open file: it is not a regular file."},
      {locked, 1, u"Unable to open file: Permission denied."},
      {behindClosed, 1, u"Unable to open file: Permission denied."},
      {PathOf("missing/inner.json"), 3, u"File does not exist: " + PathOf("missing/inner.json")},
  };
  for (const auto& c : refusals) {
    // Permission bits do not stop root, so these rows would load instead of failing when the tests
    // run as root.
    if (privileged && c.error.find(u"Permission") != std::u16string::npos) continue;
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    r = Load(c.path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.error, c.error);
  }
  // Without this the folder could not be entered or emptied again by its owner. The locked file
  // needs no such step, since removing a file depends on the rights of its folder.
  fs::permissions(dir_ / "closed", fs::perms::owner_all);

  const std::u16string path = Write("ten.json", "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
  r = Load(path, 10);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, u"0123456789");
  r = Load(path, 9);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.error, u"Size of file exceeds limit.");
  EXPECT_EQ(r.text, u"old text");

  std::uint64_t size = 0;
  EXPECT_TRUE(GetFileSizeByPath(path, size));
  EXPECT_EQ(size, 10u);
  EXPECT_FALSE(GetFileSizeByPath(missing, size));
}

TEST_F(TextFile, EmptyFileLeavesAnEmptyText) {
  const Loaded r = Load(Write("empty.json", ""));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.text.empty()) << "the previous text must not survive";
  EXPECT_FALSE(r.mark);
}

TEST_F(TextFile, LoadDetectsMarksAndDecodesChosenEncodings) {
  Loaded r = Load(Write("u8.json", "\xEF\xBB\xBF{\"\xC3\xA9\":1}"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, u"{\"\u00e9\":1}");
  EXPECT_EQ(r.encoding, kEncodingUtf8);
  EXPECT_TRUE(r.mark);
  EXPECT_TRUE(r.notLittleEndian);

  r = Load(Write("u16.json", std::string("\xFF\xFE{\0}\0", 6)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, u"{}");
  EXPECT_EQ(r.encoding, kEncodingUtf16);
  EXPECT_TRUE(r.mark);
  EXPECT_FALSE(r.notLittleEndian);

  // The encoding has to be chosen here: E9 at the end of the file starts a UTF-8 sequence that is
  // never completed, so detection would not give the accented letter.
  r = Load(Write("w1252.txt", "caf\xE9"), 0, 6);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, u"caf\u00e9");
  EXPECT_EQ(r.encoding, 6);
}

TEST_F(TextFile, WriteInEachEncodingFamilyWithAndWithoutMark) {
  // Some byte strings are split into two literals because a hex escape takes in all hex digits
  // that follow it: an "a" directly after \xBF would become part of the escape.
  struct Case {
    TextEncoding encoding;
    bool mark;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {kEncodingUtf8, false, u"a\u00e9", "a\xC3\xA9"},
      {kEncodingUtf8, true, u"a\u00e9",
       "\xEF\xBB\xBF"
       "a\xC3\xA9"},
      {kEncodingUtf16, false, u"abc", std::string("a\0b\0c\0", 6)},
      {kEncodingUtf16, true, u"abc",
       std::string("\xFF\xFE"
                   "a\0b\0c\0",
                   8)},
      {6, true, u"caf\u00e9", "caf\xE9"},  // code pages get no mark
      {kEncodingShiftJis, false, u"\u65e5", "\x93\xFA"},
      {kEncodingAscii, true, u"plain", "plain"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " mark " << c.mark);
    const std::u16string path = PathOf("out" + std::to_string(n++) + ".txt");
    std::u16string error;
    ASSERT_TRUE(
        WriteTextFileWithEncoding(c.text, nullptr, c.encoding, c.mark, path, error, false, false))
        << Utf16ToUtf8(error);
    EXPECT_EQ(Read(path), c.bytes);

    // The same from a chunk buffer whose text spans several chunks.
    LMemChunkBuffer chunks;
    // Starting a new chunk after each unit puts a boundary between any two characters, so text
    // lost or altered at a joint would show in the bytes.
    for (char16_t unit : c.text) {
      chunks.AppendString(std::u16string(1, unit));
      chunks.AddChunk(16);
    }
    // The text argument differs on purpose: when a buffer is given, its content is written and the
    // text is ignored. Append is off, so this replaces the first file and the same bytes are
    // expected.
    ASSERT_TRUE(WriteTextFileWithEncoding(u"ignored", &chunks, c.encoding, c.mark, path, error,
                                          false, false));
    EXPECT_EQ(Read(path), c.bytes);

    // The encoding is chosen again because a code page file could not be told from UTF-8. Equal
    // text also shows that a mark is consumed and does not turn up as a leading character.
    const Loaded back = Load(path, 0, c.encoding);
    EXPECT_EQ(back.text, c.text);
  }
}

TEST_F(TextFile, AppendAddsNoSecondMark) {
  // The file does not exist yet, so the first append creates it and writes the mark. The second
  // finds content and adds just its own byte.
  const std::u16string path = PathOf("log.txt");
  std::u16string error;
  ASSERT_TRUE(
      WriteTextFileWithEncoding(u"a", nullptr, kEncodingUtf8, true, path, error, false, true));
  EXPECT_EQ(Read(path),
            "\xEF\xBB\xBF"
            "a");
  ASSERT_TRUE(
      WriteTextFileWithEncoding(u"b", nullptr, kEncodingUtf8, true, path, error, false, true));
  EXPECT_EQ(Read(path),
            "\xEF\xBB\xBF"
            "ab");
  ASSERT_TRUE(
      WriteTextFileWithEncoding(u"c", nullptr, kEncodingUtf8, true, path, error, false, false));
  EXPECT_EQ(Read(path),
            "\xEF\xBB\xBF"
            "c")
      << "without append the file is replaced";
}

TEST_F(TextFile, WriteFailures) {
  std::u16string error;
  const std::u16string path = PathOf("x.txt");
  EXPECT_FALSE(
      WriteTextFileWithEncoding(u"a", nullptr, kEncodingNotSet, false, path, error, false, false));
  EXPECT_EQ(error, u"Unknown encoding");
  // The encoding is checked before the file is opened, so a bad number leaves no empty file
  // behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.txt"));

  const std::u16string nested = PathOf("a/b/c.txt");
  EXPECT_FALSE(WriteTextFileWithEncoding(u"a", nullptr, 0, false, nested, error, false, false));
  EXPECT_EQ(error, u"Error on writing " + nested);
  // The last two flags ask for missing folders to be created and for appending. With the first one
  // set, both levels, a and b, are created.
  ASSERT_TRUE(WriteTextFileWithEncoding(u"a", nullptr, 0, false, nested, error, true, false));
  EXPECT_EQ(Read(nested), "a");

  // Creating folders cannot succeed here, and the error then names the folder, with its closing
  // slash, instead of the file.
  Write("file", "x");  // a file where a folder should be
  const std::u16string blocked = PathOf("file/sub/c.txt");
  EXPECT_FALSE(WriteTextFileWithEncoding(u"a", nullptr, 0, false, blocked, error, true, false));
  EXPECT_EQ(error, u"Error on creating folder " + PathOf("file/sub/"));
}

TEST_F(TextFile, MD5OfFiles) {
  std::u16string digest = u"old";
  ASSERT_TRUE(ComputeFileMD5(Write("empty", ""), digest));
  EXPECT_EQ(digest, u"d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_TRUE(ComputeFileMD5(Write("abc", "abc"), digest));
  EXPECT_EQ(digest, u"900150983cd24fb0d6963f7d28e17f72");
  // Several 64 KiB blocks: one million 'a'.
  ASSERT_TRUE(ComputeFileMD5(Write("million", std::string(1000000, 'a')), digest));
  EXPECT_EQ(digest, u"7707d6ae4e027c70eea2a935c2296f21");
  // A failed call must not touch the caller's digest, so a known value is put in place first.
  digest = u"kept";
  EXPECT_FALSE(ComputeFileMD5(PathOf("missing"), digest));
  EXPECT_EQ(digest, u"kept");
}

TEST_F(TextFile, AnEditableTextIsRefusedWhenAByteDoesNotDecode) {
  // Offsets count bytes from the start of the file, mark included, and point at the first byte of
  // the bad sequence. After the mark, EF BB BF takes offsets 0 to 2 and the bracket 3, so C0 is
  // reported at 4. A truncated sequence is reported where it starts, not where the file ends. The
  // bytes 3D D8 00 DE form a valid surrogate pair, so that row loads.
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;  // chosen, or kEncodingNotSet to detect
    std::u16string error;   // empty: loaded
  } cases[] = {
      {"plain", "{\"a\": \"\xC3\xA9\"}", kEncodingNotSet, u""},
      {"stray byte", "{\"a\": \x80}", kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-8) at byte offset 6."},
      {"after a mark", "\xEF\xBB\xBF[\xC0\xAF]", kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-8) at byte offset 4."},
      {"truncated at the end", "[\"\xE2\x82", kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-8) at byte offset 2."},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]", kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-8) at byte offset 2."},
      {"zero byte", std::string("[1,\0 2]", 7), kEncodingNotSet,
       u"The file holds a zero byte at byte offset 3: it is not a UTF-8 text."},
      {"utf16 pair",
       std::string("\xFF\xFE"
                   "=\xD8\x00\xDE",
                   6),
       kEncodingNotSet, u""},
      {"utf16 lone surrogate", std::string("[\0\x00\xD8]\0", 6), kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-16) at byte offset 2."},
      {"utf16 odd end", std::string("[\0]\0 ", 5), kEncodingNotSet,
       u"The text is not valid in its encoding (UTF-16) at byte offset 4."},
      {"ascii", "ab\xE9", kEncodingAscii,
       u"The text is not valid in its encoding (ASCII) at byte offset 2."},
      {"windows-1252 unmapped", "ab\x81", 6,
       u"The text is not valid in its encoding (Windows-1252) at byte offset 2."},
      {"windows-1252", "caf\xE9", 6, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Write("editable.txt", c.bytes);
    Loaded r;
    r.encoding = c.encoding;
    r.ok = LoadEditableTextFile(path, r.text, r.error, r.code, 1, r.encoding, r.mark,
                                r.notLittleEndian, 0);
    // An empty error in the row stands for success, and the expected result and code are both
    // derived from it.
    EXPECT_EQ(r.ok, c.error.empty());
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.code, c.error.empty() ? kLoadResultOk : kLoadResultNotDecodable);
    if (!r.ok) {
      // Unlike the failures of the ordinary loader above, this one clears the old text, so a
      // partly decoded text cannot end up in an editor.
      EXPECT_TRUE(r.text.empty());
    }
    // The lenient reader takes every one of them.
    Loaded lenient = Load(path, 0, c.encoding);
    EXPECT_TRUE(lenient.ok);
  }
}
