/*
 * Exercises LLargeTextFile on real files: opening, the line index, reading by line or block,
 * searching, and editing through a working copy. Opening reads the first block; the rest of the
 * index, a list of block records closed by an end record, is built in one go or on a worker thread
 * that reports to a listener. Edits go to a working copy beside the file, which is then committed
 * over it, discarded or dropped on closing. The tests therefore check both what the object returns
 * and which files are left in the folder.
 */
#include "foundation/LLargeTextFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own object of this class and so a folder of its own, which makes exact file
// counts possible. In the calls to Open, the last three flags turn on splitting of long lines,
// working in place without a copy, and blocks of fixed size that ignore line ends.
class LargeTextFile : public ::testing::Test {
protected:
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode keeps line ends as given. The stream is a temporary, closed at the end of this
    // statement, so the bytes are in the file before the path is returned. An existing file of
    // that name is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
    return Utf8ToUtf16(path.string());
  }
  // A file that cannot be opened gives an empty string too, so an empty result does not prove that
  // the file exists.
  static std::string Read(const std::u16string& path) {
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // "line 0\n" ... "line <n-1>\n"
  static std::string NumberedLines(int n, const char* end = "\n") {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + end;
    return text;
  }
  std::size_t FilesInDir() const {
    // Counts the entries of the folder itself without descending; a link or a subfolder counts as
    // one.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  static std::vector<std::u16string> Lines(LLargeTextFile& file, std::uint32_t first,
                                           std::uint32_t last, int* statusOut = nullptr) {
    std::vector<LLineText> lines;
    // Starts at a value the tests do not expect, so a status that was not set shows up. The return
    // value is ignored; callers look at the status or the texts, which keep their line ends.
    int status = -1;
    file.ReadLines(first, last, lines, status, nullptr);
    if (statusOut) *statusOut = status;
    std::vector<std::u16string> texts;
    for (auto& l : lines) texts.push_back(l.text);
    return texts;
  }
  // Must stay above dir_, which is initialised from it; members are initialised in the order of
  // their declaration.
  testsupport::TempFolder folder_{"tesloom-large"};
  fs::path dir_ = folder_.path();
};

}  // namespace

// The count is the number of line ends plus one: "a\r\nb\r\n" has two ends and so three lines, and
// an empty file still has one. A line feed followed by a carriage return is one end as well, while
// two line feeds are two.
TEST_F(LargeTextFile, LineEndStyleAndLineCount) {
  struct Case {
    const char* bytes;
    std::uint32_t style;
    std::uint32_t lines;
  } cases[] = {
      {"a\r\nb\r\n", kLineEndPair, 3}, {"a\nb", kLineEndLF, 2},   {"a\rb\rc", kLineEndCR, 3},
      {"a\n\rb", kLineEndPair, 2},     {"a\n\nb", kLineEndLF, 3}, {"abc", kLineEndNone, 1},
      {"", kLineEndNone, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    LLargeTextFile file;
    ASSERT_TRUE(file.Open(Write("f.txt", c.bytes), nullptr, nullptr, false, true, false));
    EXPECT_EQ(file.GetLineEndStyle(), c.style);
    EXPECT_EQ(file.GetLineCount(), c.lines);
    // None of these texts has a byte order mark, and each is taken as UTF-8, code page 65001.
    EXPECT_EQ(file.GetCodePage(), 65001u);
  }
  LLargeTextFile missing;
  EXPECT_FALSE(missing.Open(Utf8ToUtf16((dir_ / "none.txt").string()), nullptr, nullptr, false,
                            true, false));
  EXPECT_FALSE(missing.GetMessage().empty());
  EXPECT_FALSE(missing.HasContent());
}

TEST_F(LargeTextFile, BlocksOfFiveThousandLines) {
  const std::string text = NumberedLines(5000);
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(Write("f.txt", text), nullptr, nullptr, false, true, false));
  EXPECT_EQ(file.GetLineCount(), 5001u);  // the empty line after the last line end counts
  const LLineBlockList& blocks = file.GetBlockList();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].firstLine, 0u);
  EXPECT_EQ(blocks[0].offset, 0u);
  EXPECT_EQ(blocks[1].firstLine, 5000u);
  // The second block holds only the empty last line, so it starts where the text ends and has no
  // bytes.
  EXPECT_EQ(blocks[1].offset, text.size());
  EXPECT_TRUE(blocks[1].atLineStart);
  EXPECT_FALSE(blocks[2].atLineStart);  // the end record

  LLargeTextFile bigger;
  const std::string crlf = NumberedLines(12001, "\r\n");
  ASSERT_TRUE(bigger.Open(Write("g.txt", crlf), nullptr, nullptr, false, true, false));
  EXPECT_EQ(bigger.GetLineCount(), 12002u);
  const LLineBlockList& b = bigger.GetBlockList();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[1].firstLine, 5000u);
  EXPECT_EQ(b[1].offset, crlf.find("line 5000\r\n"));
  EXPECT_EQ(b[2].firstLine, 10000u);
  EXPECT_EQ(b[2].offset, crlf.find("line 10000\r\n"));
  EXPECT_EQ(b[3].offset, crlf.size());

  std::size_t found, previous;
  bool isLast;
  ASSERT_TRUE(bigger.FindBlockForLine(7000, found, previous, isLast));
  // The record found is the first one that starts after the line, and the one before it holds the
  // line: 7000 lies between 5000 (record 1) and 10000 (record 2).
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(previous, 1u);
  EXPECT_FALSE(isLast);
}

TEST_F(LargeTextFile, ByteOrderMarksAreSkipped) {
  LLargeTextFile utf8;
  ASSERT_TRUE(
      utf8.Open(Write("u8.txt", "\xEF\xBB\xBF{\"a\":1}\nx"), nullptr, nullptr, false, true, false));
  EXPECT_EQ(utf8.GetLineCount(), 2u);
  EXPECT_EQ(utf8.GetBlockList()[0].offset, 3u);
  std::vector<LLineText> block;
  ASSERT_TRUE(utf8.ReadBlockText(0, block));
  // A block comes back as one entry with its whole text, line ends included, unlike ReadLines,
  // which gives one entry for each line.
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].text, u"{\"a\":1}\nx");
  EXPECT_EQ(Lines(utf8, 0, 1), (std::vector<std::u16string>{u"{\"a\":1}\n", u"x"}));

  LLargeTextFile utf16;
  const std::u16string text = u"ab\r\n\u00e9\u4e2d\r\nz";
  std::string bytes = "\xFF\xFE";
  // Copies the characters as they lie in memory, which agrees with the mark FF FE only on a
  // little-endian machine.
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  ASSERT_TRUE(utf16.Open(Write("u16.txt", bytes), nullptr, nullptr, false, true, false));
  EXPECT_EQ(utf16.GetCodePage(), 1200u);
  EXPECT_EQ(utf16.GetLineEndStyle(), kLineEndPair);
  EXPECT_EQ(utf16.GetBlockList()[0].offset, 2u);
  EXPECT_EQ(Lines(utf16, 0, 2),
            (std::vector<std::u16string>{u"ab\r\n", u"\u00e9\u4e2d\r\n", u"z"}));
}

TEST_F(LargeTextFile, PseudoLinesNeverCutACharacter) {
  // 3000 two-byte characters and no line end.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\xC3\xA9";
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(Write("long.txt", text), nullptr, nullptr, true, true, false));
  // The cuts made in a long line are not line ends: the style stays "none" although the count is
  // above one.
  EXPECT_EQ(file.GetLineEndStyle(), kLineEndNone);
  const std::uint32_t count = file.GetLineCount();
  // 400 two-byte characters take 800 bytes, so 6000 bytes need at least 7 pieces by this
  // whole-number division.
  EXPECT_GE(count, 6000u / 800);
  std::u16string joined;
  for (const auto& line : Lines(file, 0, count - 1)) {
    // A sequence cut in two would be decoded with the replacement character U+FFFD. Joining the
    // pieces afterwards shows that nothing was lost or doubled at the cuts.
    EXPECT_EQ(line.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_LE(line.size(), 400u);
    joined += line;
  }
  EXPECT_EQ(joined, Utf8ToUtf16(text));

  LLargeTextFile unsplit;
  ASSERT_TRUE(unsplit.Open(Write("long.txt", text), nullptr, nullptr, false, true, false));
  EXPECT_EQ(unsplit.GetLineCount(), 1u);
}

TEST_F(LargeTextFile, FixedSizeBlocksAreAboutTwoMegabytesAndJoinToTheText) {
  // Line ends are ignored; three-byte characters sit across every possible cut.
  std::string text;
  while (text.size() < 4500000) text += "ab\xE4\xB8\xAD\n";
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(Write("big.txt", text), nullptr, nullptr, false, true, true));
  // Opening reads only the first block, so the index is completed before the records are counted.
  file.BuildLineIndex(nullptr);
  const LLineBlockList& blocks = file.GetBlockList();
  ASSERT_EQ(blocks.size(), 4u);  // three blocks and the end record
  EXPECT_GT(blocks[1].offset, 1900000u);
  EXPECT_LT(blocks[1].offset, 2100000u);
  EXPECT_FALSE(blocks[1].atLineStart);
  std::u16string joined;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Masking with C0
    // and comparing with 80 finds them, and no block may begin with one.
    EXPECT_NE(static_cast<unsigned char>(text[blocks[i].offset]) & 0xC0, 0x80u);
    std::vector<LLineText> out;
    ASSERT_TRUE(file.ReadBlockText(i, out));
    joined += out[0].text;
  }
  EXPECT_EQ(joined, Utf8ToUtf16(text));
}

TEST_F(LargeTextFile, ReadLinesAcrossBlocksAndAtTheEnds) {
  LLargeTextFile file;
  ASSERT_TRUE(
      file.Open(Write("f.txt", NumberedLines(12000)), nullptr, nullptr, false, true, false));
  EXPECT_EQ(Lines(file, 4998, 5001), (std::vector<std::u16string>{u"line 4998\n", u"line 4999\n",
                                                                  u"line 5000\n", u"line 5001\n"}));
  int status = -1;
  EXPECT_TRUE(Lines(file, 3, 2, &status).empty());
  EXPECT_EQ(status, kReadLinesNothingFound);
  EXPECT_TRUE(Lines(file, 20000, 20001, &status).empty());
  EXPECT_EQ(status, kReadLinesNothingFound);
  EXPECT_EQ(Lines(file, 11999, 12500, &status),
            (std::vector<std::u16string>{u"line 11999\n", u""}));
  EXPECT_EQ(status, kReadLinesOk);

  LLargeTextFile tooLong;
  ASSERT_TRUE(tooLong.Open(Write("l.txt", "a\n" + std::string(2000000, 'x') + "\nb"), nullptr,
                           nullptr, false, true, false));
  EXPECT_EQ(Lines(tooLong, 0, 0).size(), 1u);
  Lines(tooLong, 1, 1, &status);
  EXPECT_EQ(status, kReadLinesTooLong);
}

TEST_F(LargeTextFile, TextFromABufferInsteadOfAFile) {
  // Declared before the file so that it is destroyed after it. The word "two" is split between the
  // appends, with a new chunk added in between, so a line must be put together across chunks.
  LMemChunkBuffer buffer;
  const std::string first = "one\ntw";
  const std::string second = "o\nthree";
  buffer.Append(first.data(), static_cast<int>(first.size()));
  buffer.AddChunk(8192);
  buffer.Append(second.data(), static_cast<int>(second.size()));
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(u"", &buffer, nullptr, false, true, false));
  EXPECT_TRUE(file.HasContent());
  EXPECT_EQ(file.GetLineCount(), 3u);
  EXPECT_EQ(Lines(file, 0, 2), (std::vector<std::u16string>{u"one\n", u"two\n", u"three"}));
}

TEST_F(LargeTextFile, ReplaceNeedsAWorkingCopyAndCommitReplacesTheFile) {
  const std::u16string path = Write("f.txt", "a\nb\nc\nd\n");
  LLargeTextFile inPlace;
  ASSERT_TRUE(inPlace.Open(path, nullptr, nullptr, false, true, false));
  // A file opened in place refuses edits and commits by returning false and stays as it was;
  // nothing makes a working copy on its own.
  EXPECT_FALSE(inPlace.ReplaceLines(0, 0, "x\n", 2));
  EXPECT_FALSE(inPlace.CommitWorkingCopy());
  EXPECT_EQ(Read(path), "a\nb\nc\nd\n");

  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
  ASSERT_TRUE(file.HasWorkingCopy());
  const std::u16string working = file.GetWorkingPath();
  EXPECT_NE(working, path);
  EXPECT_EQ(Utf16ToUtf8(working).substr(Utf16ToUtf8(working).size() - 4), ".bak");

  // Two lines become three, so the count goes from 5 to 6, with the empty last line included. The
  // length passed is in bytes: 2 + 2 + 3 = 7.
  ASSERT_TRUE(file.ReplaceLines(1, 2, "B\nC\nC2\n", 7));
  EXPECT_EQ(Read(working), "a\nB\nC\nC2\nd\n");
  EXPECT_EQ(Read(path), "a\nb\nc\nd\n") << "the opened file changes only on commit";
  EXPECT_EQ(file.GetLineCount(), 6u);
  // The range covers the line's end too, so the caller must supply a new one if the next line is
  // to stay separate.
  ASSERT_TRUE(file.ReplaceLines(4, 4, "D", 1));  // the last line, replaced without its end
  EXPECT_EQ(Read(working), "a\nB\nC\nC2\nD");

  ASSERT_TRUE(file.CommitWorkingCopy());
  EXPECT_EQ(Read(path), "a\nB\nC\nC2\nD");
  EXPECT_EQ(FilesInDir(), 1u) << "neither the working copy nor a temporary file is left";
  EXPECT_EQ(file.GetWorkingPath(), path);
  // After a commit the working path is the file itself; closing must not delete it as it would an
  // uncommitted copy.
  file.Close();
  EXPECT_EQ(Read(path), "a\nB\nC\nC2\nD");
}

TEST_F(LargeTextFile, TheWorkingCopyIsNamedAfterItsFile) {
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"a short name", "orders.json"},
      // 240 two-byte characters: the whole would be longer than a name may be.
      {"a long name",
       [] {
         // 120 characters of two bytes and ".json" make 245 bytes. The suffix of 41 bytes would
         // bring that to 286, above the limit of 255, so at most 214 bytes of the name can be
         // kept.
         std::string name;
         for (int i = 0; i < 120; ++i) name += "\xC3\xA9";
         return name + ".json";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = Write(c.name, "a\nb\n");
    LLargeTextFile file;
    ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, true, false));
    // Second way to a copy: the file was opened in place, and the copy is made on request.
    ASSERT_TRUE(file.CreateWorkingCopy());
    const std::string working = fs::path(Utf16ToUtf8(file.GetWorkingPath())).filename().string();
    EXPECT_LE(working.size(), 255u);
    // A character cut in half would not survive the conversion to UTF-16 and back unchanged.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(working)), working) << "no character is cut";
    // "<name>.<GUID>.bak", the name cut to what fits.
    const std::size_t kept =
        working.size() - std::string(".01234567-89AB-CDEF-0123-456789ABCDEF.bak").size();
    EXPECT_EQ(working.substr(0, kept), c.name.substr(0, kept));
    EXPECT_EQ(working.substr(working.size() - 4), ".bak");
    EXPECT_EQ(working[kept], '.');
    EXPECT_EQ(Read(file.GetWorkingPath()), "a\nb\n");
    file.Close();
    EXPECT_EQ(FilesInDir(), 1u);
    // Empties the folder for the next case, whose count of one file would otherwise be wrong.
    fs::remove(Utf16ToUtf8(path));
  }
}

TEST_F(LargeTextFile, ACancelledWorkingCopyLeavesNoFile) {
  struct Progress : LWorkingCopyProgress {
    bool OnCopied(std::uint64_t copied, std::uint64_t total) override {
      ++calls;
      EXPECT_LE(copied, total);
      lastTotal = total;
      // Returning true cancels the copying, so with the initial value the first report ends it.
      return cancel;
    }
    bool cancel = true;
    int calls = 0;
    std::uint64_t lastTotal = 0;
  } progress;
  const std::string bytes = NumberedLines(200000);
  const std::u16string path = Write("f.txt", bytes);
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, true, false));
  EXPECT_EQ(file.MakeWorkingCopy(&progress), LWorkingCopyResult::Cancelled);
  EXPECT_GE(progress.calls, 1);
  EXPECT_FALSE(file.HasWorkingCopy());
  EXPECT_EQ(file.GetWorkingPath(), path);
  EXPECT_EQ(FilesInDir(), 1u) << "no part of a copy is left";
  // Not cancelled: the whole file, the progress told of its size.
  progress.cancel = false;
  // The same object can try again after a cancelled attempt.
  ASSERT_EQ(file.MakeWorkingCopy(&progress), LWorkingCopyResult::Made);
  EXPECT_EQ(progress.lastTotal, bytes.size());
  EXPECT_EQ(Read(file.GetWorkingPath()), bytes);
  // Dropping it keeps the index: the file still reads the same.
  ASSERT_TRUE(file.DiscardWorkingCopy());
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_EQ(file.GetLineCount(), 200001u);
  std::vector<LLineText> lines;
  int status = -1;
  ASSERT_TRUE(file.ReadLines(150000, 150000, lines, status, nullptr));
  EXPECT_EQ(lines[0].text, u"line 150000\n");
}

// Only a commit touches the opened file. Closing deletes the copy, and the edit with it.
TEST_F(LargeTextFile, CloseDropsAnUncommittedWorkingCopy) {
  const std::u16string path = Write("f.txt", "a\nb\n");
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
  ASSERT_TRUE(file.ReplaceLines(0, 0, "z\n", 2));
  EXPECT_EQ(FilesInDir(), 2u);
  file.Close();
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_EQ(Read(path), "a\nb\n");
}

TEST_F(LargeTextFile, ReplaceKeepsEveryLineAfterARangeEndingOnABlockBoundary) {
  const std::string text = NumberedLines(12000);
  const std::u16string path = Write("f.txt", text);
  struct Case {
    std::uint32_t first, last;
  } cases[] = {{4990, 4999}, {0, 4999}, {5000, 9999}, {4999, 5000}, {11999, 11999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    LLargeTextFile file;
    // The edits are not committed, so each case starts from the same file.
    ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
    ASSERT_TRUE(file.ReplaceLines(c.first, c.last, "new\n", 4));
    std::string expected = NumberedLines(static_cast<int>(c.first)) + "new\n";
    for (int i = static_cast<int>(c.last) + 1; i < 12000; ++i)
      expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(Read(file.GetWorkingPath()), expected);
    // One line takes the place of last - first + 1 lines. For 4990 to 4999 that is ten lines for
    // one, leaving 12001 - 9 = 11992.
    EXPECT_EQ(file.GetLineCount(), 12001u - (c.last - c.first));
    file.Close();
  }
}

// Writing the edited text to a fixed name beside the working copy would go through one of these
// links and overwrite victim.txt. Its content is checked for that reason.
TEST_F(LargeTextFile, ReplaceFollowsNoFilePlantedBesideTheWorkingCopy) {
  const std::u16string path = Write("f.txt", "a\nb\nc\n");
  const std::u16string victim = Write("victim.txt", "precious");
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
  const std::string working = Utf16ToUtf8(file.GetWorkingPath());
  // Names another user could guess from the working copy's name.
  fs::create_symlink(Utf16ToUtf8(victim), working + "_tmp");
  fs::create_symlink(Utf16ToUtf8(victim), working + ".tmp");
  ASSERT_TRUE(file.ReplaceLines(1, 1, "B\n", 2));
  EXPECT_EQ(Read(file.GetWorkingPath()), "a\nB\nc\n");
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(working + "_tmp")) << "a planted link is neither followed nor removed";
  EXPECT_FALSE(fs::is_symlink(working)) << "the working copy stays a file of its own";
  // The five are f.txt, victim.txt, the working copy and the two links.
  EXPECT_EQ(FilesInDir(), 5u) << "no temporary file is left";
  file.Close();
}

TEST_F(LargeTextFile, ReplaceBlockReplacesExactlyItsBytes) {
  const std::string text = NumberedLines(12000);
  const std::u16string path = Write("f.txt", text);
  for (std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE(block);
    LLargeTextFile file;
    ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
    // Taken by value, because the edit changes the file's own list while the old offsets are
    // needed to build the expected text.
    const LLineBlockList blocks = file.GetBlockList();
    ASSERT_EQ(blocks.size(), 4u);  // 0, 5000, 10000 and the end record
    ASSERT_TRUE(file.ReplaceBlock(block, "new\n", 4));
    const std::size_t from = blocks[block].offset, to = blocks[block + 1].offset;
    EXPECT_EQ(Read(file.GetWorkingPath()), text.substr(0, from) + "new\n" + text.substr(to));
    EXPECT_FALSE(file.ReplaceBlock(3, "x", 1)) << "the end record is no block";
    file.Close();
  }
}

TEST_F(LargeTextFile, DiscardWorkingCopyGoesBackToTheFile) {
  const std::u16string path = Write("f.txt", "a\nb\n");
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, true, false));
  // With no working copy there is nothing to discard, which is reported as false.
  EXPECT_FALSE(file.DiscardWorkingCopy());
  ASSERT_TRUE(file.CreateWorkingCopy());
  ASSERT_TRUE(file.ReplaceLines(0, 0, "z\n", 2));
  EXPECT_EQ(FilesInDir(), 2u);
  ASSERT_TRUE(file.DiscardWorkingCopy());
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_FALSE(file.HasWorkingCopy());
  EXPECT_EQ(file.GetWorkingPath(), path);
  EXPECT_EQ(Lines(file, 0, 1), (std::vector<std::u16string>{u"a\n", u"b\n"}));
  EXPECT_EQ(Read(path), "a\nb\n");
  ASSERT_TRUE(file.CreateWorkingCopy()) << "a new edit can begin";
  file.Close();
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(LargeTextFile, FailedCommitLeavesTheFileAndTheWorkingCopy) {
  const std::u16string path = Write("f.txt", "a\nb\n");
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, false, false));
  ASSERT_TRUE(file.ReplaceLines(0, 0, "z\n", 2));
  const std::u16string working = file.GetWorkingPath();
  // Something the working copy cannot be renamed over: a folder that holds a file.
  fs::rename(Utf16ToUtf8(path), dir_ / "saved.txt");
  fs::create_directory(Utf16ToUtf8(path));
  std::ofstream(fs::path(Utf16ToUtf8(path)) / "inside.txt") << "keep";
  // The failed rename must leave the edit intact: the copy, its path and its content are as
  // before, so that the commit can be tried again below.
  EXPECT_FALSE(file.CommitWorkingCopy());
  EXPECT_TRUE(file.HasWorkingCopy());
  EXPECT_EQ(file.GetWorkingPath(), working);
  EXPECT_EQ(Read(working), "z\nb\n");
  EXPECT_TRUE(fs::exists(fs::path(Utf16ToUtf8(path)) / "inside.txt"));
  // The old file still open elsewhere keeps its content when a commit succeeds.
  fs::remove_all(Utf16ToUtf8(path));
  fs::rename(dir_ / "saved.txt", Utf16ToUtf8(path));
  // Opened before the commit but read after it. Since the commit puts another file under the name
  // instead of rewriting the old one, this stream still sees the old text.
  std::ifstream reader(Utf16ToUtf8(path), std::ios::binary);
  ASSERT_TRUE(file.CommitWorkingCopy());
  std::stringstream old;
  old << reader.rdbuf();
  EXPECT_EQ(old.str(), "a\nb\n");
  EXPECT_EQ(Read(path), "z\nb\n");
}

TEST_F(LargeTextFile, FindTextPlainAndRegular) {
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(Write("f.txt", "alpha\nBeta (x\ngamma 42\n"), nullptr, nullptr, false, true,
                        false));
  std::vector<LLineText> lines;
  int status = -1, index = -1, position = -1;
  // The first flag makes case count and the second makes the text a regular expression. The index
  // is that of the line in the list, and the position is counted in characters from 0.
  ASSERT_TRUE(file.FindText(u"beta", false, false, 0, 2, lines, status, index, position));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(position, 0);
  lines.clear();
  EXPECT_FALSE(file.FindText(u"beta", true, false, 0, 2, lines, status, index, position));
  EXPECT_EQ(position, -1);
  lines.clear();
  ASSERT_TRUE(file.FindText(u"(x", true, false, 0, 2, lines, status, index, position));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(position, 5);
  lines.clear();
  // As a regular expression "(x" lacks its closing bracket; the search then finds nothing instead
  // of throwing.
  EXPECT_FALSE(file.FindText(u"(x", true, true, 0, 2, lines, status, index, position));
  lines.clear();
  ASSERT_TRUE(file.FindText(u"\\d+", true, true, 0, 2, lines, status, index, position));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(position, 6);
  lines.clear();
  // Empty search text is no match, although it could be said to occur everywhere.
  EXPECT_FALSE(file.FindText(u"", true, false, 0, 2, lines, status, index, position));
}

// A plain needle found with memmem, counting the blocks it was handed.
struct NeedleMatcher : LByteRunMatcher {
  explicit NeedleMatcher(std::string n) : needle(std::move(n)) {}
  // The position is relative to the block handed in, with -1 for no match; FindBytes turns it into
  // an offset in the file.
  std::int64_t FindFirst(std::string_view bytes) override {
    ++blocks;
    const std::size_t at = bytes.find(needle);
    return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
  }
  std::string needle;
  int blocks = 0;
};

TEST_F(LargeTextFile, TheByteSearchFindsTheLineAcrossBlockBoundaries) {
  // The needle sits on line 3000 of 8000, at every position around the
  // boundaries of blocks of several sizes.
  const std::string before = NumberedLines(3000);
  const std::string after = NumberedLines(5000);
  for (std::size_t blockBytes : {64u, 100u, 4096u, 65536u}) {
    // Moves the needle one byte at a time, so that it meets the block cuts in different places.
    for (int shift = 0; shift < 12; ++shift) {
      SCOPED_TRACE(testing::Message() << "block " << blockBytes << " shift " << shift);
      const std::string line = std::string(static_cast<std::size_t>(shift), 'x') + "NEEDLE\n";
      LLargeTextFile file;
      ASSERT_TRUE(
          file.Open(Write("f.txt", before + line + after), nullptr, nullptr, true, true, false));
      file.BuildLineIndex(nullptr);
      std::uint64_t from = 0, offset = 0;
      ASSERT_TRUE(file.LineStartOffset(10, from));
      EXPECT_EQ(from, NumberedLines(10).size());
      NeedleMatcher matcher("NEEDLE");
      // NEEDLE has six bytes, so at most five of them can lie before a cut; that is the 5 passed
      // here.
      ASSERT_EQ(file.FindBytes(matcher, from, 5, nullptr, offset, blockBytes),
                LByteSearchResult::Found);
      EXPECT_EQ(offset, before.size() + static_cast<std::size_t>(shift));
      EXPECT_EQ(file.LineAtOffset(offset), 3000u);
      // One byte before the needle's line is the line end of the line above, which still belongs
      // to that line, 2999.
      EXPECT_EQ(file.LineAtOffset(offset - static_cast<std::size_t>(shift) - 1), 2999u);
      // Past the match: nothing more.
      ASSERT_TRUE(file.LineStartOffset(3001, from));
      EXPECT_EQ(file.FindBytes(matcher, from, 5, nullptr, offset, blockBytes),
                LByteSearchResult::NotFound);
    }
  }
}

TEST_F(LargeTextFile, TheByteSearchOverlapsBlocksWithoutLineEnds) {
  // One line of 300 KB; the needle straddles each cut of 4096-byte blocks.
  for (std::size_t at : {4090u, 4093u, 8185u, 200000u}) {
    SCOPED_TRACE(at);
    std::string bytes(300000, 'a');
    bytes.replace(at, 6, "NEEDLE");
    LLargeTextFile file;
    ASSERT_TRUE(file.Open(Write("f.txt", bytes), nullptr, nullptr, true, true, false));
    NeedleMatcher matcher("NEEDLE");
    std::uint64_t offset = 0;
    ASSERT_EQ(file.FindBytes(matcher, 0, 5, nullptr, offset, 4096), LByteSearchResult::Found);
    EXPECT_EQ(offset, at);
  }
}

TEST_F(LargeTextFile, TheByteSearchStopsWhenAskedAndTellsHowFarItGot) {
  struct Progress : LByteSearchProgress {
    bool OnSearched(std::uint64_t offset) override {
      offsets.push_back(offset);
      // Returning true asks the search to stop, here at the third report.
      return offsets.size() == 3;
    }
    std::vector<std::uint64_t> offsets;
  } progress;
  const std::string text = NumberedLines(20000) + "NEEDLE\n";
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(Write("f.txt", text), nullptr, nullptr, true, true, false));
  NeedleMatcher matcher("NEEDLE");
  std::uint64_t offset = 0;
  EXPECT_EQ(file.FindBytes(matcher, 0, 5, &progress, offset, 4096), LByteSearchResult::Stopped);
  ASSERT_EQ(progress.offsets.size(), 3u);
  // Three reports and three searched blocks: each block is searched before its end is reported,
  // and none is searched after the stop.
  EXPECT_EQ(matcher.blocks, 3);
  for (std::size_t i = 0; i < progress.offsets.size(); ++i) {
    // Each block ends after a line end.
    EXPECT_EQ(text[progress.offsets[i] - 1], '\n');
    if (i > 0) {
      EXPECT_GT(progress.offsets[i], progress.offsets[i - 1]);
    }
  }
}

TEST_F(LargeTextFile, CopyFileRangeCopiesExactly) {
  std::string bytes(10000, '\0');
  // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a range copied from
  // a slightly wrong place would not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::u16string source = Write("s.bin", bytes);
  // From byte 100 only 9900 bytes remain, so asking for 50000 runs past the end. That still counts
  // as success and copies what there is, just as substr shortens its range.
  for (std::uint64_t count : {8192ull, 100ull, 50000ull}) {
    std::FILE* in = std::fopen(Utf16ToUtf8(source).c_str(), "rb");
    const std::string target = (dir_ / "t.bin").string();
    std::FILE* out = std::fopen(target.c_str(), "wb");
    EXPECT_TRUE(LLargeTextFile::CopyFileRange(in, out, 100, count));
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(Read(Utf8ToUtf16(target)), bytes.substr(100, count));
  }
}

TEST_F(LargeTextFile, ReadFileLinesByNumber) {
  const std::u16string path =
      Write("f.txt", "one\r\ntwo\n\nfour\r" + std::string(5000, 'x') + "\nlast");
  LFileLinesReader reader;
  std::map<std::uint32_t, std::string> lines;
  ReadFileLinesByNumber(reader, path, {4, 1, 1, 3, 5, 6, 0}, lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "one");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "four");
  // The line has 5000 characters; only the first 4096 are kept.
  EXPECT_EQ(lines[5], std::string(4096, 'x'));
  // Uses count because the index operator would insert the missing entry.
  EXPECT_EQ(lines.count(6), 0u) << "the last line has no line end";
}

TEST_F(LargeTextFile, BlocksComeFromTheFileThatWasOpenedEvenAfterItIsReplaced) {
  // Both lines have 11 bytes, so the two files are equally long and their blocks have the same
  // offsets. Reading from the wrong file would give whole lines, and only the words would tell.
  std::string first, second;
  while (first.size() < 4500000) first += "first line\n";
  while (second.size() < 4500000) second += "other line\n";
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "working copy");
    const std::u16string path = Write("f.txt", first);
    LLargeTextFile file;
    ASSERT_TRUE(file.Open(path, nullptr, nullptr, false, inPlace, true));
    std::vector<LLineText> out;
    ASSERT_TRUE(file.ReadBlockText(0, out));
    Write("replacement.txt", second);
    // Puts another file under the same name, while the object has already opened the first one.
    // The blocks read afterwards must still be the first file's.
    fs::rename(dir_ / "replacement.txt", Utf16ToUtf8(path));
    std::u16string joined;
    const std::size_t blocks = file.GetBlockList().size() - 1;
    ASSERT_GE(blocks, 2u);
    for (std::size_t i = 0; i < blocks; ++i) {
      ASSERT_TRUE(file.ReadBlockText(i, out));
      joined += out[0].text;
    }
    EXPECT_EQ(joined, Utf8ToUtf16(first));
    file.Close();
  }
}

TEST_F(LargeTextFile, OnlyRegularFilesAreOpened) {
  // The message names the file and the reason.
  const struct {
    std::string path;
    // A device such as /dev/zero has no end, so reading it like a file would not finish. The
    // reason for a folder is taken from strerror, because its wording belongs to the C library.
    std::string reason;
  } cases[] = {{"/dev/zero", "Not a regular file."}, {dir_.string(), std::strerror(EISDIR)}};
  for (const auto& c : cases) {
    LLargeTextFile file;
    EXPECT_FALSE(file.Open(Utf8ToUtf16(c.path), nullptr, nullptr, false, true, true)) << c.path;
    EXPECT_EQ(Utf16ToUtf8(file.GetMessage()), c.path + ": " + c.reason);
  }
}

namespace {

// Counts the worker's notices; with `hold` set the worker waits in its first
// notice until the test lets it go on.
class IndexNotices : public LLineIndexListener {
public:
  void OnLineIndexAdvanced() override {
    std::unique_lock lock(mutex_);
    ++count_;
    changed_.notify_all();
    // The wait gives up the mutex, so the test can call Count or Release while the worker is held.
    // If hold_ is false, the worker goes straight on.
    changed_.wait(lock, [this] { return !hold_; });
  }
  // Call it before the index is started; otherwise the first notices may already have passed.
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  void WaitForFirst() {
    std::unique_lock lock(mutex_);
    // Tests the count and not just the signal, so it returns at once if the first notice came
    // before this call.
    changed_.wait(lock, [this] { return count_ > 0; });
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

private:
  std::mutex mutex_;
  // Shared by the worker waiting for hold_ to fall and the test waiting for count_ to rise. Each
  // checks its own condition under mutex_, which guards both values.
  std::condition_variable changed_;
  int count_ = 0;
  bool hold_ = false;
};

// Takes over the worker's progress until the index is whole, waiting between tries instead of
// spinning. There is no limit, so an index that cannot finish, such as one whose listener is still
// held, hangs the test.
void FinishIndex(LLargeTextFile& file) {
  while (!file.UpdateLineIndex()) file.WaitForLineIndex(50);
}

}  // namespace

TEST_F(LargeTextFile, TheIndexBuiltOnTheWorkerEqualsTheOneBuiltInOneGo) {
  std::string noEnd;
  while (noEnd.size() < 5000000) noEnd += "{\"k\": \"\xE4\xB8\xAD value\"}, ";
  std::string oneLine;
  while (oneLine.size() < 7000000) oneLine += "[1, 2, 3, \"abc\"], ";
  oneLine += "\n[4]\n";
  struct Case {
    const char* name;
    std::string text;
    bool fixedSizeBlocks;
    std::uint32_t style;
  };
  const Case cases[] = {
      {"LF", NumberedLines(23456), false, kLineEndLF},
      {"CRLF", NumberedLines(23456, "\r\n"), false, kLineEndPair},
      {"CR", NumberedLines(12000, "\r"), false, kLineEndCR},
      {"last line without an end", NumberedLines(15000) + "the last line", false, kLineEndLF},
      {"exactly on a block boundary", NumberedLines(10000), false, kLineEndLF},
      {"no line end", noEnd, false, kLineEndNone},
      {"one huge line in segments", oneLine, true, kLineEndNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Write("index.txt", c.text);
    LLargeTextFile whole;
    ASSERT_TRUE(whole.Open(path, nullptr, nullptr, true, true, c.fixedSizeBlocks));
    // This index, built on the calling thread, is the yardstick: the worker's must agree with it
    // record by record.
    whole.BuildLineIndex(nullptr);
    LLargeTextFile worked;
    ASSERT_TRUE(worked.Open(path, nullptr, nullptr, true, true, c.fixedSizeBlocks));
    ASSERT_FALSE(worked.IsLineIndexComplete()) << "only the first block is read on opening";
    IndexNotices notices;
    ASSERT_TRUE(worked.StartLineIndex(&notices, 0));
    FinishIndex(worked);
    EXPECT_GE(notices.Count(), 1);
    EXPECT_FALSE(worked.IsBuildingLineIndex());
    EXPECT_TRUE(worked.LineIndexReadWhole());
    EXPECT_EQ(worked.GetLineCount(), whole.GetLineCount());
    EXPECT_EQ(worked.GetLineEndStyle(), c.style);
    EXPECT_EQ(worked.GetLineEndStyle(), whole.GetLineEndStyle());
    const LLineBlockList& a = worked.GetBlockList();
    const LLineBlockList& b = whole.GetBlockList();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].firstLine, b[i].firstLine) << "record " << i;
      EXPECT_EQ(a[i].offset, b[i].offset) << "record " << i;
      EXPECT_EQ(a[i].atLineStart, b[i].atLineStart) << "record " << i;
    }
    std::vector<LLineText> last, lastWhole;
    // The last record only marks the end, so the last block that can be read is the one before it.
    ASSERT_TRUE(worked.ReadBlockText(a.size() - 2, last));
    ASSERT_TRUE(whole.ReadBlockText(b.size() - 2, lastWhole));
    // Compared with == inside EXPECT_TRUE so that a failure does not print the two long texts.
    EXPECT_TRUE(last[0].text == lastWhole[0].text) << "the last block's text";
  }
}

TEST_F(LargeTextFile, TheFirstLinesAreReadWhileTheWorkerIsHeld) {
  const std::u16string path = Write("held.txt", NumberedLines(400000));
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, true, true, false));
  IndexNotices notices;
  notices.Hold();
  ASSERT_TRUE(file.StartLineIndex(&notices, 0));
  notices.WaitForFirst();
  // The worker waits in its first notice: the index is not whole.
  EXPECT_FALSE(file.UpdateLineIndex());
  EXPECT_TRUE(file.IsBuildingLineIndex());
  EXPECT_EQ(Lines(file, 0, 2),
            (std::vector<std::u16string>{u"line 0\n", u"line 1\n", u"line 2\n"}));
  EXPECT_EQ(Lines(file, 9999, 9999), std::vector<std::u16string>{u"line 9999\n"});
  const std::uint32_t known = file.IndexedLineCount();
  EXPECT_GE(known, kLinesPerBlock);
  EXPECT_LT(known, 400000u);
  // The block whose end is not known yet is not read (it would be read to the file's end).
  std::vector<LLineText> block;
  // While the index is growing there is no end record, so the last record is a real block whose
  // end is still open.
  EXPECT_FALSE(file.ReadBlockText(file.GetBlockList().size() - 1, block));
  // Must come before FinishIndex, which would otherwise wait for a worker that cannot go on.
  notices.Release();
  FinishIndex(file);
  EXPECT_EQ(file.IndexedLineCount(), 400001u);
  EXPECT_EQ(file.GetLineCount(), 400001u);
  EXPECT_EQ(Lines(file, 399999, 399999), std::vector<std::u16string>{u"line 399999\n"});
}

TEST_F(LargeTextFile, ClosingOrDestroyingWhileTheWorkerRunsStopsIt) {
  const std::u16string path = Write("closing.txt", NumberedLines(1500000));
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    IndexNotices notices;
    // Created after the listener, so that the file and its worker are gone before the listener is
    // destroyed.
    auto file = std::make_unique<LLargeTextFile>();
    ASSERT_TRUE(file->Open(path, nullptr, nullptr, true, true, false));
    ASSERT_TRUE(file->StartLineIndex(&notices, 0));
    notices.WaitForFirst();
    if (destroy) {
      file.reset();
    } else {
      file->Close();
      EXPECT_FALSE(file->IsBuildingLineIndex());
      EXPECT_EQ(file->GetPath(), u"");
    }
    // No notice comes after the worker was stopped.
    const int count = notices.Count();
    // Leaves time for a late notice to arrive; without the pause the comparison could pass before
    // one came.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(notices.Count(), count);
  }
}

TEST_F(LargeTextFile, AnEditWaitsForTheIndexUnderWay) {
  const std::u16string path = Write("edit.txt", NumberedLines(60000));
  LLargeTextFile file;
  ASSERT_TRUE(file.Open(path, nullptr, nullptr, true, true, false));
  ASSERT_TRUE(file.StartLineIndex(nullptr));
  ASSERT_TRUE(file.CreateWorkingCopy());
  const std::string replacement = "new\n";
  ASSERT_TRUE(file.ReplaceLines(50000, 50000, replacement.data(), replacement.size()));
  ASSERT_TRUE(file.CommitWorkingCopy());
  EXPECT_EQ(Lines(file, 49999, 50001),
            (std::vector<std::u16string>{u"line 49999\n", u"new\n", u"line 50001\n"}));
  EXPECT_EQ(file.GetLineCount(), 60001u);
}
