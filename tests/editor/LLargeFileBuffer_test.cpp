/*
 * Tests the buffer that shows a part of a big file in an editing component, using a fake component
 * and real files in a temporary folder. Open writes a file, connects a new buffer to the component
 * and to the recorded events, and by default waits until the line index is whole; some tests skip
 * that wait to act while a worker thread still indexes. The tests then call the buffer as the
 * window would and read the result from the component, the events and the bytes on disk. Index
 * notices arrive on the worker's thread, so their count and the flag that holds the worker are
 * atomic.
 */
#include "editor/largefile/LLargeFileBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "foundation/StringConvert.h"
#include "tests/editor/FakeScintilla.h"
#include "tests/support/TempFolder.h"

using largefiletest::FakeScintilla;
namespace fs = std::filesystem;

namespace {

// A count written on the indexing thread; a fresh Events starts it at 0.
struct NoticeCount {
  NoticeCount() = default;
  // std::atomic cannot be copied, so without these two members `events_ = Events()` in the tests
  // would not compile. Neither carries a count over: a copy starts at 0 and an assignment resets
  // its target.
  NoticeCount(const NoticeCount&) {}
  NoticeCount& operator=(const NoticeCount&) {
    value = 0;
    return *this;
  }
  std::atomic<int> value{0};
};

struct Events : LLargeFileBufferEvents {
  void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }
  bool AskYesNo(std::u16string_view text) override {
    questions.emplace_back(text);
    return answerYes;
  }
  void SelectorChanged() override { ++selectorRedraws; }
  void ShowProgress(int percent) override {
    if (percent >= 0) lastProgress = percent;
  }
  bool DispatchWaitingMessages() override {
    ++dispatches;
    // True means that the user wants to stop. The count runs on for the life of the Events, so a
    // stop relative to now adds to it: after 7 calls, stopAfter = 7 stops the next one, and
    // stopAfter = 9 lets two more pass first. A negative value never stops.
    return stopAfter >= 0 && dispatches > stopAfter;
  }
  void EditModeChanged(bool editing) override { editModes.push_back(editing); }
  void LinesLoadedFromFile() override { ++savedLoads; }
  // On the indexing thread, which waits here while `holdIndex` is set.
  void LineIndexAdvanced() override {
    // Counted before the wait, so a test that sees the count rise knows that the worker has
    // reached the hold.
    ++indexNotices.value;
    while (holdIndex != nullptr && holdIndex->load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::vector<std::u16string> messages;
  std::vector<std::u16string> questions;
  std::vector<bool> editModes;
  bool answerYes = true;
  int selectorRedraws = 0;
  int lastProgress = -1;
  int dispatches = 0;
  int stopAfter = -1;
  int savedLoads = 0;
  NoticeCount indexNotices;
  // The pointer is not atomic, so set it before the worker starts; only the flag behind it may
  // change while the worker runs. Null lets the worker pass.
  std::atomic<bool>* holdIndex = nullptr;
};

// "line 0\n" ... "line <n-1>\n", with `mark` on the lines listed in `marked`.
std::string NumberedLines(int n, const char* end = "\n", std::vector<int> marked = {},
                          const std::string& mark = " needle") {
  std::string text;
  std::size_t next = 0;
  for (int i = 0; i < n; ++i) {
    text += "line " + std::to_string(i);
    if (next < marked.size() && marked[next] == i) {
      text += mark;
      ++next;
    }
    text += end;
  }
  return text;
}

class LargeFileBuffer : public ::testing::Test {
protected:
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_.path() / name;
    // Binary mode keeps the line ends as given, on which the tests' offsets and byte comparisons
    // depend. The temporary stream closes at the end of this statement, so the file is complete
    // before a buffer opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return Utf8ToUtf16(path.string());
  }
  static std::string Read(const std::u16string& path) {
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::size_t FilesInFolder() const {
    // Folders count as well as files. A result of 2 usually means the file and the working copy
    // beside it.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_.path()), {}));
  }
  // A buffer of `bufferLines` over a new file.
  LLargeFileBuffer& Open(const std::string& bytes, std::uint32_t bufferLines = 10000,
                         const std::string& name = "big.json", bool wholeIndex = true) {
    path_ = Write(name, bytes);
    // This destroys the buffer of an earlier Open, so a reference returned by that call must not
    // be used any more.
    buffer_ = std::make_unique<LLargeFileBuffer>(events_, bufferLines);
    // Everything is set before OpenFile, because that call already fills the component and starts
    // the worker.
    buffer_->SetIndexNoticeInterval(noticeMilliseconds_);
    buffer_->SetSearchBlockBytes(searchBlockBytes_);
    buffer_->SetComponent(&FakeScintilla::Direct, component_.Pointer());
    buffer_->SetPageMetrics(10, static_cast<int>(component_.linesOnScreen));
    EXPECT_TRUE(buffer_->OpenFile(path_));
    if (wholeIndex) FinishIndex();
    return *buffer_;
  }
  // What the window does on each notice of the worker, until it has ended.
  void FinishIndex() {
    // The worker only builds the index; UpdateLineIndex, called on this thread, lets the buffer
    // take over what is ready. The loop has no deadline, so a worker held by holdIndex_ must be
    // released first.
    while (buffer_->IsIndexing()) {
      buffer_->File().WaitForLineIndex(50);
      buffer_->UpdateLineIndex();
    }
  }
  std::string SelectedLine() const {
    // Pointer() is not const, hence the cast; the message only asks for a line number. The result
    // is the caret's line within the buffer, with its line end, which is why the expected texts
    // end in "\n".
    const long line = static_cast<long>(FakeScintilla::Direct(
        const_cast<FakeScintilla&>(component_).Pointer(), sci::kLineFromPosition,
        static_cast<std::uintptr_t>(component_.caret), 0));
    return component_.Line(line);
  }
  // Moves the caret behind the match on a buffer line.
  void CaretAfterLine(long line) {
    // The start of the next line lies behind anything on this one. Anchor and caret move together,
    // so nothing stays selected. The line counts from the start of the buffer, not of the file.
    component_.anchor = component_.caret = static_cast<long>(FakeScintilla::Direct(
        component_.Pointer(), sci::kPositionFromLine, static_cast<std::uintptr_t>(line + 1), 0));
  }

  // The order of these members matters, as they are destroyed from the last to the first: the
  // buffer and its worker go before the events and the component they call, and the folder goes
  // last, when the file is no longer in use.
  testsupport::TempFolder folder_{"tesloom-largefile"};
  FakeScintilla component_;
  Events events_;
  std::atomic<bool> holdIndex_{false};  // outlives the buffer's worker
  std::unique_ptr<LLargeFileBuffer> buffer_;
  int noticeMilliseconds_ = 100;
  // Small blocks, so that the search through these small files takes many.
  std::size_t searchBlockBytes_ = 64 * 1024;
  std::u16string path_;
};

}  // namespace

TEST_F(LargeFileBuffer, ASmallFileIsOneBufferThatNeverMoves) {
  LLargeFileBuffer& buffer = Open(NumberedLines(5));
  EXPECT_EQ(component_.text, NumberedLines(5));
  EXPECT_TRUE(component_.readOnly);
  // Like the component, the index counts the empty line after the last line end.
  EXPECT_EQ(buffer.LineCountLabel(), u"Lines: 6");
  EXPECT_EQ(buffer.LineEndLabel(), u"Line ending: LF");
  EXPECT_EQ(buffer.Selector().lineCount, 6u);
  EXPECT_EQ(events_.savedLoads, 1);
  // A needless reload would leave the same text in the component, so only the number of loads can
  // show it.
  const int loads = component_.loads;
  for (int kind : {kScrollLine, kScrollPage}) {
    buffer.OnScroll(kind, true, 0);
    buffer.OnScroll(kind, false, 0);
  }
  buffer.OnLineActivated(4);
  EXPECT_EQ(component_.loads, loads);
  // FirstLine counts from 0 and the selector from 1; both name the file's first line.
  EXPECT_EQ(buffer.FirstLine(), 0u);
  EXPECT_EQ(buffer.Selector().firstLine, 1u);
}

TEST_F(LargeFileBuffer, ScrollingNearTheBufferEndLoadsTheLinesAroundCentred) {
  LLargeFileBuffer& buffer = Open(NumberedLines(30000), 10000);
  EXPECT_EQ(component_.LineCount(), 10002) << "10001 lines and the empty one after the last end";
  EXPECT_EQ(component_.Line(10000), "line 10000\n");
  // The label counts the empty line after the last line end too, and puts a dot between the
  // thousands.
  EXPECT_EQ(buffer.LineCountLabel(), u"Lines: 30.001");
  // The thumb dragged within two pages of the buffer's end: the view
  // scrolls, and when it reports that, the buffer moves, centred on the new
  // first visible line.
  buffer.OnScroll(kScrollTrack, true, 9975);
  EXPECT_EQ(buffer.FirstLine(), 0u);
  EXPECT_EQ(component_.firstVisible, 9974);
  buffer.OnViewScrolled();
  EXPECT_EQ(buffer.FirstLine(), 9974u - 5000u);
  EXPECT_EQ(component_.Line(0), "line 4974\n");
  EXPECT_EQ(component_.firstVisible, 5000);
  EXPECT_EQ(buffer.Selector().firstLine, 9975u);
  // A jump far into the file.
  buffer.OnLineActivated(25001);
  EXPECT_EQ(buffer.FirstLine(), 20000u);
  EXPECT_EQ(buffer.Selector().firstLine, 25001u);
  // Back to the start.
  buffer.OnLineActivated(1);
  EXPECT_EQ(buffer.FirstLine(), 0u);
  EXPECT_EQ(component_.firstVisible, 0);
}

TEST_F(LargeFileBuffer, GoingToALineShowsItAndSelectsFromTheColumn) {
  LLargeFileBuffer& buffer = Open(NumberedLines(30000));
  // Line and column count from 0. A length of -1 selects up to the line end without including it;
  // the 4 used below selects four characters.
  ASSERT_TRUE(buffer.GoToLineColumn(20000, 5, -1));
  EXPECT_EQ(component_.Selected(), "20000");
  EXPECT_EQ(buffer.GetStatusText(), u"Ln 20001   Col 11   Ch 11");
  ASSERT_TRUE(buffer.GoToLineColumn(0, 0, 4));
  EXPECT_EQ(buffer.FirstLine(), 0u);
  EXPECT_EQ(component_.Selected(), "line");
}

TEST_F(LargeFileBuffer, FilesWithoutLineEndsOrWithLongLinesAreShownInSegments) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"none", std::string(5000, 'x')},
      {"long",
       [] {
         std::string text;
         // With its line end each line has 1101 bytes, above the average of 1000 that the next
         // test still expects to be shown by lines.
         for (int i = 0; i < 6000; ++i) text += std::string(1100, 'a') + "\n";
         return text;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LLargeFileBuffer& buffer = Open(c.bytes, 10000, std::string(c.name) + ".txt");
    EXPECT_TRUE(buffer.IsSegmentMode());
    EXPECT_EQ(buffer.LineEndLabel(), u"Line ending: None");
    EXPECT_FALSE(buffer.Selector().showLines);
    EXPECT_EQ(buffer.Selector().currentSegment, 1);
    EXPECT_GE(buffer.Selector().segmentCount, 1);
    component_.anchor = component_.caret = 41;
    // A segment has no line numbers to show, so the status gives only the character position,
    // counted from 1.
    EXPECT_EQ(buffer.GetStatusText(), u"Ch 42");
  }
}

TEST_F(LargeFileBuffer, AnAverageOfAThousandBytesOrLessIsNormal) {
  std::string text;
  // 999 characters and the line end make exactly 1000 bytes, the highest average that is not split
  // into segments.
  for (int i = 0; i < 6000; ++i) text += std::string(999, 'a') + "\n";
  LLargeFileBuffer& buffer = Open(text);
  EXPECT_FALSE(buffer.IsSegmentMode());
  EXPECT_EQ(buffer.LineEndLabel(), u"Line ending: LF");
}

TEST_F(LargeFileBuffer, SearchWalksTheFileChunkByChunk) {
  // A match is shown in the chunk it was found in, not centred. Chunks start at multiples of 10000
  // and hold 10001 lines, so neighbours share a line: 65000 lies in the chunk from 60000, while
  // 60000 is the last line of the chunk from 50000 and is found there first.
  struct Case {
    const char* name;
    int matchLine;
    std::uint32_t firstLine;  // of the buffer that shows the match
  } cases[] = {
      {"far", 65000, 60000},
      {"on the chunk's last line", 60000, 50000},
  };
  // UTF-8 text is searched in its bytes, other code pages line by line.
  for (const std::uint32_t codePage : {65001u, 1252u})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", code page " << codePage);
      events_ = Events();
      LLargeFileBuffer& buffer = Open(NumberedLines(100000, "\n", {5, c.matchLine}));
      buffer.SetCodePage(codePage);
      // Starts as true, so that the checks below show that Find clears it.
      bool stopped = true;
      ASSERT_TRUE(buffer.Find(u"needle", true, false, true, false, stopped));
      EXPECT_EQ(SelectedLine(), "line 5 needle\n");
      CaretAfterLine(5);
      ASSERT_TRUE(buffer.Find(u"needle", true, false, true, false, stopped));
      EXPECT_FALSE(stopped);
      EXPECT_EQ(buffer.FirstLine(), c.firstLine);
      EXPECT_EQ(component_.Selected(), "needle");
      EXPECT_EQ(SelectedLine(), "line " + std::to_string(c.matchLine) + " needle\n");
      EXPECT_GT(events_.dispatches, 4) << "the window paints between the chunks";
      EXPECT_TRUE(events_.messages.empty());
      // The next one is the end, also when the match was the chunk's last line.
      EXPECT_FALSE(buffer.Find(u"needle", true, false, true, false, stopped));
      EXPECT_FALSE(stopped);
      EXPECT_EQ(events_.messages, std::vector<std::u16string>{u"Reached end of file."});
    }
}

TEST_F(LargeFileBuffer, TheSearchFindsTheRightLineWhateverTheBlocks) {
  struct Case {
    const char* name;
    std::u16string text;
    bool matchCase, wholeWord, regularExpression;
  } cases[] = {
      {"plain", u"needle", true, false, false},
      {"any case", u"NEEDLE", false, false, false},
      {"whole word", u"needle", true, true, false},
      {"regular expression", u"ne+dle$", true, false, true},
  };
  // Line 12345 holds "pineedle", which every search but the whole word
  // takes, and line 21000 "needles", which only the plain and the
  // case-blind searches take.
  std::string bytes = NumberedLines(50000, "\n", {12345, 21000, 40000});
  const auto mark = [&](int line, const std::string& with) {
    const std::string at = "line " + std::to_string(line) + " needle\n";
    // Each marked line must be in the text exactly as built here: if it is not found, replace
    // throws instead of leaving the test data unchanged.
    bytes.replace(bytes.find(at), at.size(), "line " + std::to_string(line) + with + "\n");
  };
  mark(12345, " pineedle");
  mark(21000, " needles");
  for (const std::size_t blockBytes : {std::size_t{64}, std::size_t{4096}, kSearchBlockBytes}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << blockBytes);
      events_ = Events();
      searchBlockBytes_ = blockBytes;
      LLargeFileBuffer& buffer = Open(bytes);
      buffer.OnLineActivated(8001);  // away from the start: the file is searched from line 0
      bool stopped = false;
      std::vector<int> expected = c.wholeWord           ? std::vector<int>{40000}
                                  : c.regularExpression ? std::vector<int>{12345, 40000}
                                                        : std::vector<int>{12345, 21000, 40000};
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // The first round searches from the file's start, the later ones go on from the caret
        // behind the last match.
        ASSERT_TRUE(
            buffer.Find(c.text, c.matchCase, c.wholeWord, i > 0, c.regularExpression, stopped));
        // The buffer's first line plus the caret's line within the buffer gives the line in the
        // file, counted from 0.
        EXPECT_EQ(buffer.FirstLine() + static_cast<std::uint32_t>(FakeScintilla::Direct(
                                           component_.Pointer(), sci::kLineFromPosition,
                                           static_cast<std::uintptr_t>(component_.caret), 0)),
                  static_cast<std::uint32_t>(expected[i]));
        // The selector must follow when a search moves the buffer or the view; its count starts at
        // 1.
        EXPECT_EQ(buffer.Selector().firstLine, buffer.FirstLine() + component_.firstVisible + 1);
      }
      EXPECT_FALSE(
          buffer.Find(c.text, c.matchCase, c.wholeWord, true, c.regularExpression, stopped))
          << SelectedLine() << " at " << buffer.FirstLine();
      EXPECT_FALSE(stopped);
      ASSERT_EQ(events_.messages.size(), 1u);
      EXPECT_EQ(events_.messages[0], u"Reached end of file.");
    }
  }
}

TEST_F(LargeFileBuffer, TheSearchFindsMatchesAtTheEdgesOfItsBlocks) {
  // Lines of 64 bytes, so that blocks of 4096 bytes end right after every
  // 64th line (a regular expression's blocks hold two overlaps, 8194 bytes,
  // and end after every 128th); line 1500 is longer than a block, and the
  // last line has no line end.
  const auto line = [](int i) {
    std::string text = "line " + std::to_string(i) + " ";
    text.resize(63, '.');
    return text + "\n";
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back(line(i));
  lines[1500] = "long " + std::string(9000, '.') + "\n";
  lines.back().pop_back();
  struct Case {
    const char* name;
    int line;
    std::size_t column;  // where the match starts in its line
  } cases[] = {
      {"first bytes of a block", 128, 0},
      {"last bytes of a block", 255, 63 - 11},
      // The long line's first block starts with it; the match begins three
      // bytes before that block's end.
      {"across two blocks of a long line", 1500, 4096 - 3},
      {"last line, without a line end", 1999, 63 - 11},
  };
  // A text of 11 bytes; without case it holds an 's' (whose other cases
  // include the long s); the regular expression also takes a longer text.
  struct Pattern {
    const char* name;
    std::u16string text;
    bool matchCase, regularExpression;
    const char* placed;  // what the file holds at the place
  } patterns[] = {
      {"plain", u"Find Me Now", true, false, "Find Me Now"},
      {"any case", u"find me NOW", false, false, "FIND me now"},
      {"any case with an s", u"is the last", false, false, "IS THE LAST"},
      {"regular expression", u"F[a-z]+d Me+ No*w", true, true, "Find Meee Now"},
  };
  for (const Case& c : cases)
    for (const Pattern& p : patterns) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << p.name);
      std::vector<std::string> placed = lines;
      const std::string with = p.placed;
      std::size_t column = c.column;
      // A regular expression's first block on this line is 8194 bytes long, so its match has to
      // start at 8191 to cross the edge. The line has 9005 characters before its end and leaves
      // room for that.
      if (c.line == 1500 && p.regularExpression) column = 8194 - 3;
      // A longer match at the end of a line moves left to keep the line end.
      if (column + with.size() > 63 && c.line != 1500) column = 63 - with.size();
      // As many bytes are replaced as are put in, so the lines keep their lengths and the blocks
      // still end at the planned places.
      placed[static_cast<std::size_t>(c.line)].replace(column, with.size(), with);
      std::string bytes;
      for (const std::string& l : placed) bytes += l;
      events_ = Events();
      searchBlockBytes_ = 4096;
      LLargeFileBuffer& buffer = Open(bytes, 100);
      buffer.OnLineActivated(900);  // the file is searched from its start
      bool stopped = false;
      ASSERT_TRUE(buffer.Find(p.text, p.matchCase, false, false, p.regularExpression, stopped));
      EXPECT_EQ(component_.Selected(), with);
      EXPECT_EQ(buffer.FirstLine() + static_cast<std::uint32_t>(FakeScintilla::Direct(
                                         component_.Pointer(), sci::kLineFromPosition,
                                         static_cast<std::uintptr_t>(component_.caret), 0)),
                static_cast<std::uint32_t>(c.line));
      // Past it, nothing more.
      EXPECT_FALSE(buffer.Find(p.text, p.matchCase, false, true, p.regularExpression, stopped));
      EXPECT_FALSE(stopped);
      EXPECT_EQ(events_.messages, std::vector<std::u16string>{u"Reached end of file."});
    }
}

TEST_F(LargeFileBuffer, TheSearchFindsTheSegmentOfAFileWithoutLineEnds) {
  std::string bytes;
  while (bytes.size() < 7000000) bytes += "{\"k\": [1, 2, 3]}, ";
  const std::size_t at = 5000003;
  // Six bytes replace six, so the file keeps its size and the match starts exactly at `at`.
  bytes.replace(at, 6, "needle");
  LLargeFileBuffer& buffer = Open(bytes, 10000, "segments.txt");
  ASSERT_TRUE(buffer.IsSegmentMode());
  bool stopped = false;
  ASSERT_TRUE(buffer.Find(u"needle", true, false, false, false, stopped));
  EXPECT_EQ(component_.Selected(), "needle");
  const LLineBlockList& blocks = buffer.File().GetBlockList();
  const std::int64_t segment = buffer.Selector().currentSegment;
  ASSERT_GE(segment, 1);
  // Segments count from 1 and the block list from 0, so the shown block is at segment - 1. The
  // match must lie from that block's offset up to, but not including, the next one's.
  EXPECT_LE(blocks[static_cast<std::size_t>(segment - 1)].offset, at);
  EXPECT_GT(blocks[static_cast<std::size_t>(segment)].offset, at);
  // The component holds just this segment, so a position in it is the file offset less the block's
  // offset.
  EXPECT_EQ(static_cast<std::size_t>(component_.anchor),
            at - blocks[static_cast<std::size_t>(segment - 1)].offset);
}

TEST_F(LargeFileBuffer, AWholeWordOnlyInsideLongerWordsReachesTheEnd) {
  LLargeFileBuffer& buffer = Open(NumberedLines(40000, "\n", {15000, 32000}, " needles"));
  buffer.OnLineActivated(101);
  // Together with the visible line below, this gives the file line on top before the search. Only
  // the sum is compared at the end, so the buffer may come back with another first line as long as
  // the same text is on top.
  const std::uint32_t first = buffer.FirstLine();
  const long visible = component_.firstVisible;
  bool stopped = false;
  EXPECT_FALSE(buffer.Find(u"needle", true, true, true, false, stopped));
  ASSERT_EQ(events_.messages.size(), 1u);
  EXPECT_EQ(events_.messages[0], u"Reached end of file.");
  // The lines the search started from are shown again.
  EXPECT_EQ(buffer.FirstLine() + static_cast<std::uint32_t>(component_.firstVisible),
            first + static_cast<std::uint32_t>(visible));
}

TEST_F(LargeFileBuffer, ASearchFromTheStartOrAtTheFileEnd) {
  LLargeFileBuffer& buffer = Open(NumberedLines(30000, "\n", {3}));
  bool stopped = false;
  // Not from the caret while the buffer starts at line 0: the buffer from its start.
  component_.anchor = component_.caret = 500;
  ASSERT_TRUE(buffer.Find(u"needle", true, false, false, false, stopped));
  EXPECT_EQ(SelectedLine(), "line 3 needle\n");
  // With the buffer holding the last line and nothing after the caret, no
  // chunk is searched.
  buffer.OnLineActivated(29990);
  const std::uint32_t first = buffer.FirstLine();
  ASSERT_GT(first + buffer.BufferLines(), 30000u);
  // The window gets to paint between chunks, so an unchanged number of dispatches shows that no
  // chunk was searched.
  const int dispatches = events_.dispatches;
  EXPECT_FALSE(buffer.Find(u"needle", true, false, true, false, stopped));
  EXPECT_EQ(events_.dispatches, dispatches);
  EXPECT_EQ(events_.messages.back(), u"Reached end of file.");
}

TEST_F(LargeFileBuffer, AStoppedSearchEndsQuietly) {
  LLargeFileBuffer& buffer = Open(NumberedLines(100000, "\n", {90000}));
  events_.stopAfter = events_.dispatches + 2;
  bool stopped = false;
  EXPECT_FALSE(buffer.Find(u"needle", true, false, true, false, stopped));
  EXPECT_TRUE(stopped);
  // The end-of-file message would tell the user that there is no match, although the rest of the
  // file was not searched.
  EXPECT_TRUE(events_.messages.empty());
}

TEST_F(LargeFileBuffer, EditModeWritesTheBufferBackThroughAWorkingCopy) {
  const std::string original = NumberedLines(30000, "\r\n");
  LLargeFileBuffer& buffer = Open(original, 10000, "crlf.txt");
  buffer.OnLineActivated(15001);
  const std::uint32_t first = buffer.FirstLine();
  // The buffer has to start inside the file, so that the save must keep lines on both sides of it:
  // those in front as well as those behind.
  ASSERT_GT(first, 0u);
  ASSERT_TRUE(buffer.StartEditing());
  EXPECT_TRUE(buffer.IsEditing());
  EXPECT_FALSE(component_.readOnly);
  EXPECT_EQ(FilesInFolder(), 2u) << "the working copy lies beside the file";
  // An edit typed with LF line ends at the buffer's start.
  component_.anchor = component_.caret = 0;
  component_.Type("inserted\nsecond\n");
  ASSERT_TRUE(buffer.SaveChanges());
  EXPECT_FALSE(buffer.IsEditing());
  EXPECT_TRUE(component_.readOnly);
  EXPECT_EQ(FilesInFolder(), 1u);
  // The lines before the buffer come first, unchanged. The typed LF must have become CRLF, or the
  // file would end up with mixed line ends.
  std::string expected = NumberedLines(static_cast<int>(first), "\r\n") + "inserted\r\nsecond\r\n";
  for (int i = static_cast<int>(first); i < 30000; ++i)
    expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(Read(path_), expected) << "the saved range, in the file's own line ends";
  // The 30000 lines, the two typed ones and the empty one at the end; the count must be up to date
  // right after the save.
  EXPECT_EQ(buffer.LineCountLabel(), u"Lines: 30.003");
  EXPECT_EQ(events_.editModes, (std::vector<bool>{true, false}));
}

TEST_F(LargeFileBuffer, CancelLeavesTheBytesAndShowsThemAgain) {
  const std::string original = NumberedLines(100);
  LLargeFileBuffer& buffer = Open(original);
  ASSERT_TRUE(buffer.StartEditing());
  component_.Type("changed ");
  // Cancelling asks first. A No must keep both edit mode and the working copy, since the Yes that
  // follows still has to bring the old text back.
  events_.answerYes = false;
  EXPECT_FALSE(buffer.CancelEditing());
  EXPECT_TRUE(buffer.IsEditing());
  events_.answerYes = true;
  EXPECT_TRUE(buffer.CancelEditing());
  EXPECT_FALSE(buffer.IsEditing());
  EXPECT_EQ(events_.questions.back(), u"Revert changes and reload file content?");
  EXPECT_EQ(Read(path_), original);
  EXPECT_EQ(component_.text, original);
  EXPECT_EQ(FilesInFolder(), 1u) << "the working copy is gone";
}

TEST_F(LargeFileBuffer, ACancelWithoutTheFilePutsTheBackupInItsPlace) {
  const std::string original = NumberedLines(100);
  LLargeFileBuffer& buffer = Open(original, 10000, "f.txt");
  ASSERT_TRUE(buffer.StartEditing());
  // Taken while the copy exists, so that the test can look for it on disk later without asking the
  // buffer.
  const std::u16string backup = buffer.File().GetWorkingPath();
  component_.anchor = component_.caret = 0;
  component_.Type("changed ");
  // Another program removed the file and left a folder in its place: the
  // file can be neither read nor put back, and the backup is all there is.
  fs::remove(Utf16ToUtf8(path_));
  fs::create_directory(Utf16ToUtf8(path_));
  EXPECT_FALSE(buffer.CancelEditing());
  EXPECT_TRUE(buffer.IsEditing());
  ASSERT_TRUE(fs::exists(Utf16ToUtf8(backup)));
  // Typing changes only the component. Until a save, the working copy still has the file's
  // original bytes, and that is what lets it stand in for the lost file.
  EXPECT_EQ(Read(backup), original);
  ASSERT_FALSE(events_.messages.empty());
  EXPECT_NE(events_.messages.back().find(backup), std::u16string::npos) << "the user is told where";
  // With the folder gone, the backup becomes the file again.
  fs::remove(Utf16ToUtf8(path_));
  EXPECT_TRUE(buffer.CancelEditing());
  EXPECT_FALSE(buffer.IsEditing());
  EXPECT_EQ(Read(path_), original);
  EXPECT_FALSE(fs::exists(Utf16ToUtf8(backup)));
  EXPECT_EQ(FilesInFolder(), 1u);
  EXPECT_EQ(component_.text, original);
  // The file reads as before, also beyond the buffer.
  buffer.CloseFile();
  EXPECT_EQ(Read(path_), original);
}

TEST_F(LargeFileBuffer, AStoppedBackupLeavesNoFileAndNoEditMode) {
  const std::string original = NumberedLines(100);
  LLargeFileBuffer& buffer = Open(original);
  events_.stopAfter = events_.dispatches;  // the user stops at the first look
  EXPECT_FALSE(buffer.StartEditing());
  EXPECT_FALSE(buffer.IsEditing());
  // Checked apart from edit mode, because a stop during the copy has to end this state as well.
  EXPECT_FALSE(buffer.IsWritingBackup());
  EXPECT_TRUE(component_.readOnly);
  EXPECT_TRUE(events_.messages.empty()) << "a stop is no failure";
  EXPECT_TRUE(events_.editModes.empty());
  // A copy that was begun and given up must be deleted again, so that only the file itself is
  // left.
  EXPECT_EQ(FilesInFolder(), 1u);
  EXPECT_EQ(Read(path_), original);
  // Not stopped, it begins edit mode.
  events_.stopAfter = -1;
  ASSERT_TRUE(buffer.StartEditing());
  EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(LargeFileBuffer, WhileEditingTheBufferStaysWhereItIs) {
  LLargeFileBuffer& buffer = Open(NumberedLines(30000));
  buffer.OnLineActivated(20001);
  const std::uint32_t first = buffer.FirstLine();
  ASSERT_TRUE(buffer.StartEditing());
  EXPECT_FALSE(buffer.GoToLineColumn(10, 5, 0));
  buffer.OnLineActivated(2);
  EXPECT_EQ(buffer.FirstLine(), first);
  ASSERT_FALSE(events_.messages.empty());
  EXPECT_EQ(events_.messages.back(),
            u"Can't scroll outside of current edit buffer.\nPlease save changes to browse the "
            u"whole document.");
  bool stopped = false;
  EXPECT_FALSE(buffer.Find(u"line 3\n", true, false, false, false, stopped));
  EXPECT_EQ(events_.messages.back(),
            u"No match found in current edit buffer. Please save to search in the whole "
            u"document.");
  EXPECT_EQ(buffer.FirstLine(), first);
}

TEST_F(LargeFileBuffer, ASegmentSaveReplacesOnlyTheLoadedBlock) {
  std::string original;
  for (int i = 0; i < 12000; ++i) original += std::to_string(i) + std::string(1100, 'b') + "\n";
  LLargeFileBuffer& buffer = Open(original, 10000, "long.txt");
  ASSERT_TRUE(buffer.IsSegmentMode());
  // A copy of the list and not a reference, because the save makes the file longer and the
  // buffer's own list need not stay the same.
  const LLineBlockList blocks = buffer.File().GetBlockList();
  ASSERT_GE(blocks.size(), 3u);
  const std::size_t blockEnd = blocks[1].offset;
  ASSERT_TRUE(buffer.StartEditing());
  component_.anchor = component_.caret = 0;
  component_.Type("edited ");
  ASSERT_TRUE(buffer.SaveChanges());
  EXPECT_EQ(Read(path_), "edited " + original) << "every byte after the block is kept";
  // Confirms that the file goes on behind the loaded block. Without such bytes the comparison
  // above could not show that a save keeps them.
  EXPECT_LT(blockEnd, original.size());
}

TEST_F(LargeFileBuffer, AFailedCommitKeepsEditModeAndTheWorkingCopy) {
  LLargeFileBuffer& buffer = Open(NumberedLines(50), 10000, "f.txt");
  ASSERT_TRUE(buffer.StartEditing());
  const std::u16string working = buffer.File().GetWorkingPath();
  component_.anchor = component_.caret = 0;
  component_.Type("kept ");
  // Something the working copy cannot be renamed over.
  fs::rename(Utf16ToUtf8(path_), folder_.path() / "aside.txt");
  fs::create_directory(Utf16ToUtf8(path_));
  // With something in it, the folder cannot be cleared away by a plain remove, so the path stays
  // blocked until remove_all below.
  std::ofstream(fs::path(Utf16ToUtf8(path_)) / "inside") << "x";
  EXPECT_FALSE(buffer.SaveChanges());
  EXPECT_TRUE(buffer.IsEditing());
  EXPECT_TRUE(buffer.File().HasWorkingCopy());
  ASSERT_TRUE(fs::exists(Utf16ToUtf8(working)));
  // The save has written the edits into the working copy before the commit failed, so it no longer
  // holds the original text. It is now the place on disk where the edits are, which is why the
  // message must name it.
  EXPECT_EQ(Read(working).substr(0, 5), "kept ");
  EXPECT_NE(events_.messages.back().find(working), std::u16string::npos);
  // Once the way is free, saving again succeeds.
  fs::remove_all(Utf16ToUtf8(path_));
  // The second save starts from the same edit mode and working copy, without another StartEditing.
  ASSERT_TRUE(buffer.SaveChanges());
  EXPECT_EQ(Read(path_).substr(0, 5), "kept ");
  EXPECT_FALSE(buffer.IsEditing());
}

TEST_F(LargeFileBuffer, ClosingAfterAFailedCommitLeavesTheWorkingCopyOnDisk) {
  LLargeFileBuffer& buffer = Open(NumberedLines(50), 10000, "f.txt");
  ASSERT_TRUE(buffer.StartEditing());
  const std::u16string working = buffer.File().GetWorkingPath();
  component_.anchor = component_.caret = 0;
  component_.Type("kept ");
  fs::rename(Utf16ToUtf8(path_), folder_.path() / "aside.txt");
  fs::create_directory(Utf16ToUtf8(path_));
  std::ofstream(fs::path(Utf16ToUtf8(path_)) / "inside") << "x";
  EXPECT_FALSE(buffer.SaveChanges());
  // Closing must not tidy the working copy away here: the component's text goes with the buffer,
  // and the copy is what remains of the edits.
  buffer.CloseFile();
  ASSERT_TRUE(fs::exists(Utf16ToUtf8(working))) << "the edits are not deleted";
  EXPECT_EQ(Read(working).substr(0, 5), "kept ");
}

TEST_F(LargeFileBuffer, TheFirstLinesShowWhileTheRestIsIndexed) {
  std::string noEnd;
  while (noEnd.size() < 9000000) noEnd += "{\"k\": [1, 2, 3]}, ";
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string countingLabel;  // right after opening
    std::u16string label;          // once the index is whole
    std::int64_t segmentsAtOpen;   // segment mode: the blocks shown so far
  } cases[] = {
      {"lines", NumberedLines(30000), u"Lines: 5.000 (counting...)", u"Lines: 30.001", 0},
      {"segments", noEnd, u"", u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LLargeFileBuffer& buffer = Open(c.bytes, 10000, std::string(c.name) + ".txt", false);
    EXPECT_TRUE(buffer.IsIndexing());
    EXPECT_EQ(buffer.LineCountLabel(), c.countingLabel);
    // Zero segments marks the case that is shown by lines, so this field also chooses which checks
    // apply.
    if (c.segmentsAtOpen == 0) {
      EXPECT_EQ(component_.Line(0), "line 0\n");
      // That is 10001 lines and the empty one, while the index has counted only 5000: the first
      // buffer is filled without waiting for the index.
      EXPECT_EQ(component_.LineCount(), 10002) << "the first buffer is whole";
      EXPECT_EQ(buffer.Selector().lineCount, 5000u) << "the lines indexed so far";
    } else {
      EXPECT_TRUE(buffer.IsSegmentMode());
      EXPECT_EQ(component_.text.substr(0, 18), noEnd.substr(0, 18));
      EXPECT_EQ(buffer.Selector().segmentCount, c.segmentsAtOpen);
    }
    FinishIndex();
    EXPECT_GE(events_.indexNotices.value, 1);
    EXPECT_EQ(buffer.LineCountLabel(), c.label);
    if (c.segmentsAtOpen == 0) {
      EXPECT_EQ(buffer.Selector().lineCount, 30001u);
      EXPECT_EQ(buffer.LineCount(), 30001u);
    } else {
      // The 9,000,000 bytes fill four blocks and leave a shorter fifth; only the first was known
      // at opening.
      EXPECT_EQ(buffer.Selector().segmentCount, 5) << "blocks of about 2 MB";
    }
    EXPECT_EQ(buffer.FirstLine(), 0u) << "the view stays where it was";
  }
}

TEST_F(LargeFileBuffer, WhatNeedsTheWholeIndexWaitsForIt) {
  struct Case {
    const char* name;
    std::function<bool(LLargeFileBuffer&)> act;
    std::function<void(LLargeFileBuffer&)> check;
  } cases[] = {
      {"going to a line not indexed yet",
       [](LLargeFileBuffer& b) { return b.GoToLineColumn(250000, 0, 4); },
       [this](LLargeFileBuffer&) { EXPECT_EQ(SelectedLine(), "line 250000 needle\n"); }},
      {"a search through the file",
       [](LLargeFileBuffer& b) {
         bool stopped = false;
         return b.Find(u"needle", true, false, false, false, stopped) && !stopped;
       },
       [this](LLargeFileBuffer& b) {
         EXPECT_EQ(SelectedLine(), "line 250000 needle\n");
         EXPECT_GT(b.FirstLine(), 200000u);
       }},
      {"edit mode", [](LLargeFileBuffer& b) { return b.StartEditing(); },
       [](LLargeFileBuffer& b) {
         EXPECT_TRUE(b.IsEditing());
         // Nothing was typed, so this save has to write the same bytes again, which is compared
         // after closing.
         EXPECT_TRUE(b.SaveChanges());
       }},
  };
  // The marked line lies far behind the 5000 lines counted at opening, so none of the actions can
  // do with the part indexed so far.
  const std::string bytes = NumberedLines(300000, "\n", {250000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_ = Events();
    LLargeFileBuffer& buffer = Open(bytes, 10000, "wait.txt", false);
    ASSERT_TRUE(buffer.IsIndexing());
    EXPECT_TRUE(c.act(buffer));
    // FinishIndex is not called in this test, so the action itself must have waited for the worker
    // and taken over the whole index.
    EXPECT_FALSE(buffer.IsIndexing());
    EXPECT_EQ(buffer.LineCountLabel(), u"Lines: 300.001");
    EXPECT_EQ(buffer.LineCount(), 300001u);
    c.check(buffer);
    EXPECT_TRUE(events_.messages.empty());
    buffer.CloseFile();
    EXPECT_EQ(Read(path_), bytes) << "the file is as it was";
  }
}

TEST_F(LargeFileBuffer, ClosingWhileIndexingStopsTheWorker) {
  // Enough lines to keep the worker busy until the buffer is closed; in a small file the index
  // could be whole before that.
  const std::string bytes = NumberedLines(1500000);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    events_ = Events();
    LLargeFileBuffer& buffer = Open(bytes, 10000, "closing.txt", false);
    ASSERT_TRUE(buffer.IsIndexing());
    if (destroy) {
      // The reference `buffer` dangles from here on, so this branch asks it nothing more.
      buffer_.reset();
    } else {
      buffer.CloseFile();
      EXPECT_FALSE(buffer.IsIndexing());
      EXPECT_FALSE(buffer.IsOpen());
      buffer.UpdateLineIndex();  // a notice queued before the close changes nothing
    }
    // How many notices came before the close depends on timing, so only a change afterwards
    // counts: a worker still running could raise the number during the pause.
    const int notices = events_.indexNotices.value;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events_.indexNotices.value, notices) << "no notice after the worker stopped";
    EXPECT_EQ(FilesInFolder(), 1u);
  }
}

TEST_F(LargeFileBuffer, AStoppedWaitForTheIndexLeavesTheViewAndTheIndexGoesOn) {
  const std::string bytes = NumberedLines(1500000, "\n", {1400000});
  struct Case {
    const char* name;
    std::function<bool(LLargeFileBuffer&, bool&)> act;
  } cases[] = {
      {"going to a line",
       [](LLargeFileBuffer& b, bool& stopped) {
         // GoToLineColumn tells of a stop only by returning false, so the flag is set here to let
         // both cases share the checks below.
         stopped = !b.GoToLineColumn(1400000, 0, 4);
         return !stopped;
       }},
      {"a search",
       [](LLargeFileBuffer& b, bool& stopped) {
         return b.Find(u"needle", true, false, false, false, stopped);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_ = Events();
    // The worker waits at its first notice, far before the marked line, so
    // the index is still being built whatever the machine's load.
    holdIndex_ = true;
    events_.holdIndex = &holdIndex_;
    // Without an interval the first notice need not wait for the usual 100 milliseconds, in which
    // the worker could get much further into the file.
    noticeMilliseconds_ = 0;
    LLargeFileBuffer& buffer = Open(bytes, 10000, "stopped.txt", false);
    // The wait is bounded, so that a notice that never comes cannot hang the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events_.indexNotices.value == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Any count is above 0 after the next call, so that call stops, however many came before it.
    events_.stopAfter = 0;  // the user stops at the first look
    bool stopped = false;
    EXPECT_FALSE(c.act(buffer, stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(buffer.FirstLine(), 0u) << "the first lines stay";
    EXPECT_EQ(component_.Line(0), "line 0\n");
    EXPECT_TRUE(events_.messages.empty());
    // The worker must be let go before FinishIndex, which would otherwise wait for a thread that
    // is itself waiting.
    holdIndex_ = false;
    events_.stopAfter = -1;
    FinishIndex();
    EXPECT_EQ(buffer.LineCountLabel(), u"Lines: 1.500.001");
    // The jump that was stopped before now succeeds, with the index that went on building after
    // the stop.
    ASSERT_TRUE(buffer.GoToLineColumn(1400000, 0, 4));
    EXPECT_EQ(SelectedLine(), "line 1400000 needle\n");
  }
}
