// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "editor/largefile/LLargeFileBuffer.h"

#include <algorithm>
#include <climits>

#include "editor/largefile/LargeFileMessages.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFormat.h"

namespace {

// Shows a file too large to load whole by keeping one piece of it in an editing component and
// replacing that piece as the user scrolls, jumps or searches. Files with usable line ends are
// shown as a window of lines starting at firstLine_, while files without them or with very long
// lines are shown one index block at a time. OpenFile shows the start while a worker may still
// build the line index, and work that needs the whole index waits in AwaitLineIndex. A load goes
// through LoadLinesIntoEditor and then FinishLoad, which sets the read-only state again. Editing
// is confined to the piece on show and is written through a working copy, which EndEditMode moves
// over the file. Long steps dispatch waiting messages, so the file's state has to be checked again
// after them.
constexpr std::uint32_t kPreScanReadBytes = 0x8000;
constexpr std::uint64_t kLongLineAverageBytes = 1000;
constexpr std::uint32_t kCodePageUtf16 = 1200;
constexpr std::uint32_t kCodePageBig5 = 950;
// The largest text the component hands out in one piece.
constexpr std::size_t kMaxSavedBytes = 2147483646;
constexpr std::uint32_t kCodePageUtf8 = 65001;
// How often a search through the file moves the selector to where it is,
// and how often it shows the lines there.
constexpr std::chrono::milliseconds kSearchSelectorInterval{50};
constexpr std::chrono::milliseconds kSearchFollowInterval{250};
// The bytes a regular expression may reach across two blocks of a file
// without line ends.
constexpr std::size_t kPatternOverlapBytes = 4096;

// The search pattern over one block of the file's UTF-8 bytes after the
// other, with the buffer's own engine and options.
class LBlockPatternMatcher final : public LByteRunMatcher {
public:
  explicit LBlockPatternMatcher(const LTextPattern& pattern) : matcher_(pattern) {}
  // Returns the offset of the match in `bytes`, -1 for no match and -2 when the search itself
  // fails. In the last case the engine's message is kept for FindChunkInBytes to show.
  std::int64_t FindFirst(std::string_view bytes) override {
    const LTextSearchResult found = matcher_.Find(bytes, 0, bytes.size());
    switch (found.status) {
      case LTextSearchStatus::Found:
        return static_cast<std::int64_t>(found.start);
      case LTextSearchStatus::NotFound:
        return -1;
      default:
        message_ = found.message;
        return -2;
    }
  }
  const std::u16string& Message() const { return message_; }

private:
  LTextPatternMatcher matcher_;
  std::u16string message_;
};

}  // namespace

LLargeFileBuffer::LLargeFileBuffer(LLargeFileBufferEvents& events, std::uint32_t bufferLines)
    : events_(events), bufferLines_(bufferLines) {}

// Tries to commit pending working copy data without raising events. If the commit fails, the copy
// is detached before Close so that it stays on disk.
LLargeFileBuffer::~LLargeFileBuffer() {
  if (editing_ && file_.HasWorkingCopy() && !file_.CommitWorkingCopy()) file_.DetachWorkingCopy();
  file_.Close();
}

// Answers 0 while no component function is set, so callers need no check of their own.
std::intptr_t LLargeFileBuffer::Call(unsigned int message, std::uintptr_t w,
                                     std::intptr_t l) const {
  return function_ ? function_(pointer_, message, w, l) : 0;
}

// Evaluated afresh at each call, because the line end style can become known while the index is
// built; UpdateLineIndex handles such a change.
bool LLargeFileBuffer::IsSegmentMode() const {
  return file_.GetLineEndStyle() == kLineEndNone || longLines_;
}

void LLargeFileBuffer::SetPageMetrics(int textHeight, int linesPerPage) {
  if (textHeight > 0) textHeight_ = textHeight;
  if (linesPerPage > 0) linesPerPage_ = linesPerPage;
}

// Raises the percentage by at most one for each read, however large. For a file of 1,000,000 bytes
// one step takes more than 10,000 bytes, so a read of 32,768 still moves it by one.
void LLargeFileBuffer::OnBytesRead(std::uint64_t bytes) {
  bytesScanned_ += bytes;
  if (bytesScanned_ > bytesPerPercent_ && percentShown_ < 100) {
    bytesScanned_ = 0;
    events_.ShowProgress(++percentShown_);
  }
  events_.DispatchWaitingMessages();
}

// Replaces the component's whole text. It lifts the read-only state and does not restore it, so
// callers follow it with FinishLoad. `markSaved` tells the owner that the text now equals the
// file.
void LLargeFileBuffer::LoadLinesIntoEditor(const std::vector<LLineText>& lines, bool colourise,
                                           bool markSaved) {
  const bool segments = IsSegmentMode();
  // The text is replaced with the component's modification events off: the
  // toolkit copies the text of each insertion and deletion into its event.
  const std::intptr_t events = Call(sci::kGetModEventMask);
  Call(sci::kSetModEventMask, 0);
  Call(sci::kSetReadOnly, 0);
  Call(sci::kSetText, 0, reinterpret_cast<std::intptr_t>(""));
  // Segments are wrapped and scrolled by the component itself; a window of lines is not wrapped
  // and leaves the vertical scrolling to the selector.
  Call(sci::kSetWrapMode, segments ? 2 : 0);
  Call(sci::kSetCaretLineVisible, segments ? 0 : 1);
  Call(sci::kSetVScrollBar, segments ? 1 : 0);
  // The lines go in as one text.
  std::string utf8;
  std::size_t units = 0;
  for (const LLineText& line : lines) units += line.text.size();
  // Allows one and a half bytes for a UTF-16 unit: 1,000 units reserve 1,500 bytes. Text that
  // needs more makes the string grow.
  utf8.reserve(units + units / 2);
  for (const LLineText& line : lines) AppendUtf16AsUtf8(line.text, utf8);
  Call(sci::kAppendText, utf8.size(), reinterpret_cast<std::intptr_t>(utf8.data()));
  Call(sci::kSetModEventMask, static_cast<std::uintptr_t>(events));
  if (!lines.empty() && colourise) Call(sci::kColourise, 0, -1);
  // Undo must not reach back into the piece of the file that was shown before.
  Call(sci::kEmptyUndoBuffer);
  // OnScroll compares against this value to tell which way the view moved, so a load has to reset
  // it.
  lastFirstVisible_ = static_cast<int>(Call(sci::kGetFirstVisibleLine));
  if (markSaved) events_.LinesLoadedFromFile();
}

// Every load leaves the buffer read-only unless it is being edited.
void LLargeFileBuffer::FinishLoad() {
  Call(sci::kSetReadOnly, editing_ ? 0 : 1);
}

void LLargeFileBuffer::UpdateSelectorFirstLine() {
  if (IsSegmentMode()) return;
  selector_.firstLine =
      firstLine_ + static_cast<std::uint32_t>(Call(sci::kGetFirstVisibleLine)) + 1;
  if (editing_)
    selector_.lineCount = firstLine_ + static_cast<std::uint32_t>(Call(sci::kGetLineCount)) + 1;
  events_.SelectorChanged();
}

std::size_t LLargeFileBuffer::BlockHoldingLine(std::uint32_t line) {
  const LLineBlockList& blocks = file_.GetBlockList();
  std::size_t holding = 0;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (blocks[i].firstLine > line) break;
    holding = i;
  }
  return holding;
}

void LLargeFileBuffer::SetSegment(std::size_t block) {
  const LLineBlockList& blocks = file_.GetBlockList();
  if (block >= blocks.size()) return;
  // The selector counts segments from 1.
  selector_.currentSegment = static_cast<std::int64_t>(block) + 1;
  selector_.segmentStart = static_cast<std::int64_t>(blocks[block].offset);
  events_.SelectorChanged();
}

// Loads one block, makes it the current segment and stores its length. A block that cannot be read
// leaves the view as it was.
bool LLargeFileBuffer::ShowBlock(std::size_t block, bool markSaved) {
  std::vector<LLineText> lines;
  if (!file_.ReadBlockText(block, lines)) return false;
  LLineBlockList& blocks = file_.GetBlockList();
  firstLine_ = blocks[block].firstLine;
  LoadLinesIntoEditor(lines, true, markSaved);
  FinishLoad();
  const std::intptr_t count = Call(sci::kGetLineCount);
  // The end position of the last line is the block's length in the component. GoToLineColumn adds
  // these lengths up and takes 0 as not measured yet.
  blocks[block].cachedValue =
      Call(sci::kGetLineEndPosition, static_cast<std::uintptr_t>(count - 1));
  SetSegment(block);
  return true;
}

// The sum is taken in 64 bits and capped, so a window near the end of the line range cannot wrap
// round: 4,294,967,000 plus 1,000 is cut to 4,294,967,294.
bool LLargeFileBuffer::ReadBufferAt(std::uint32_t first, std::vector<LLineText>& lines) {
  int status = 0;
  const std::uint64_t last = std::uint64_t(first) + bufferLines_;
  return file_.ReadLines(first,
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(last, UINT32_MAX - 1)),
                         lines, status, nullptr);
}

// The previous file is closed first, which also settles an edit in progress. Failure to open is
// reported through a message, and the progress display is ended on both ways out.
bool LLargeFileBuffer::OpenFile(std::u16string_view path) {
  CloseFile();
  lineCountLabel_.clear();
  lineEndLabel_.clear();
  firstLine_ = 0;
  bytesScanned_ = 0;
  percentShown_ = 0;
  bytesPerPercent_ = 1;

  // A look at the first block decides whether the lines are long.
  LLineScanContext context;
  context.readSize = kPreScanReadBytes;
  context.progress = this;
  LLineBlockList first;
  LLineBlock start, stop;
  ResetLineBlock(start);
  InitLineBlock(stop, 1, kFileStart, kAtLineStart);
  longLines_ = false;
  platform::InputFile probe;
  // A probe that cannot be opened is passed over without a message, because the real open below
  // reports the failure.
  if (probe.Open(Utf16ToUtf8(path))) {
    bytesPerPercent_ = std::max<std::uint64_t>(1, probe.CurrentSize() / 100);
    context.file = &probe;
    if (ScanLineBlocks(context, path, nullptr, first, true, kLinesPerBlock, false, start, stop) &&
        !first.empty()) {
      const LLineBlock& last = first.back();
      longLines_ = last.firstLine != 0 && last.offset / last.firstLine > kLongLineAverageBytes;
    }
    probe.Close();
  }
  events_.ShowProgress(0);

  if (!file_.Open(path, nullptr, this, true, true, longLines_)) {
    events_.ShowProgress(-1);
    events_.ShowMessage(FormatText(kMsgOpenFailed, file_.GetMessage()));
    return false;
  }
  // The rest of the index is built on a worker while the first lines show;
  // without a worker, here and now.
  if (!file_.StartLineIndex(this, indexNoticeMilliseconds_)) file_.BuildLineIndex(this);
  // Remembers the mode the text was shown in, so that a different finding of the full index can be
  // noticed.
  segmentsShown_ = IsSegmentMode();
  ShowFirstLines();
  SetUpMode();
  ShowLineCount();
  events_.ShowProgress(-1);
  UpdateSelectorFirstLine();
  events_.SelectorChanged();
  return true;
}

// Does not go through ShowBlock, so it measures the first block itself when in segment mode. The
// caret is put at the start.
void LLargeFileBuffer::ShowFirstLines() {
  const bool segments = IsSegmentMode();
  std::vector<LLineText> lines;
  firstLine_ = 0;
  if (!(segments ? file_.ReadBlockText(0, lines) : ReadBufferAt(0, lines))) return;
  LoadLinesIntoEditor(lines, true, true);
  Call(sci::kGoToPos, 0);
  FinishLoad();
  if (segments) {
    const std::intptr_t count = Call(sci::kGetLineCount);
    file_.GetBlockList()[0].cachedValue =
        Call(sci::kGetLineEndPosition, static_cast<std::uintptr_t>(count - 1));
  }
}

// Sets the labels and the selector for the mode. In line mode the component is also given the
// file's line end style, so that typed line breaks match the file.
void LLargeFileBuffer::SetUpMode() {
  if (IsSegmentMode()) {
    selector_.showLines = false;
    selector_.currentSegment = 1;
    selector_.segmentStart = 0;
    lineCountLabel_.clear();
    lineEndLabel_ = kLabelLineEndingNone;
    return;
  }
  selector_.showLines = true;
  switch (file_.GetLineEndStyle()) {
    case kLineEndCR:
      lineEndLabel_ = u"Line ending: CR";
      Call(sci::kSetEOLMode, sci::kEolCR);
      break;
    case kLineEndPair:
      lineEndLabel_ = u"Line ending: CRLF";
      Call(sci::kSetEOLMode, sci::kEolCRLF);
      break;
    default:
      lineEndLabel_ = u"Line ending: LF";
      Call(sci::kSetEOLMode, sci::kEolLF);
      break;
  }
}

void LLargeFileBuffer::ShowLineCount() {
  if (IsSegmentMode()) {
    // While the index is built its last record starts a block of unknown
    // end: the blocks before it can be shown.
    const std::size_t records = file_.GetBlockList().size();
    selector_.segmentCount = records > 0 ? static_cast<std::int64_t>(records) - 1 : 0;
    return;
  }
  const std::uint32_t known = file_.IndexedLineCount();
  // While editing, the count that UpdateSelectorFirstLine took from the buffer must not be
  // overwritten by the index.
  if (!editing_) selector_.lineCount = std::max<std::uint32_t>(1, known);
  lineCountLabel_ = u"Lines: " + FormatThousands(known);
  if (!file_.IsLineIndexComplete()) lineCountLabel_ += kLabelCountingSuffix;
}

// Takes over what the worker has indexed so far and refreshes the display. It does nothing once
// the index is finished, so it can be called repeatedly.
void LLargeFileBuffer::UpdateLineIndex() {
  if (!IsOpen() || !file_.IsBuildingLineIndex()) return;
  if (file_.UpdateLineIndex()) {
    if (!file_.LineIndexReadWhole())
      events_.ShowMessage(FormatText(kMsgOpenFailed, file_.GetMessage()));
    // The first line end may lie beyond the first block: the whole index
    // then decides the mode, and the file is shown from its start again.
    if (IsSegmentMode() != segmentsShown_ && !editing_) {
      segmentsShown_ = IsSegmentMode();
      ShowFirstLines();
      SetUpMode();
    }
  }
  ShowLineCount();
  UpdateSelectorFirstLine();
  events_.SelectorChanged();
}

// Blocks the caller until the index is complete but keeps messages flowing. False means that the
// wait was stopped or that the file was closed meanwhile; the caller must then give up.
bool LLargeFileBuffer::AwaitLineIndex() {
  if (!IsOpen() || !file_.IsBuildingLineIndex()) return true;
  awaitingIndex_ = true;
  events_.ShowProgress(0);
  bool stopped = false;
  for (;;) {
    UpdateLineIndex();
    if (!file_.IsBuildingLineIndex()) break;
    // A size of 0 is raised to 1 to keep the percentage from dividing by zero.
    const std::uint64_t size = std::max<std::uint64_t>(1, file_.IndexedFileSize());
    events_.ShowProgress(
        static_cast<int>(std::min<std::uint64_t>(100, file_.IndexedBytes() * 100 / size)));
    if (events_.DispatchWaitingMessages()) {
      stopped = true;
      break;
    }
    // The wait is limited so that messages are dispatched again soon even when the worker has
    // nothing new.
    file_.WaitForLineIndex(50);
  }
  awaitingIndex_ = false;
  events_.ShowProgress(-1);
  // Dispatched messages can close the file, so being done waiting is not enough to go on.
  return !stopped && IsOpen();
}

void LLargeFileBuffer::CloseFile() {
  // Leaving edit mode moves the working copy over the file; when that fails
  // the working copy stays on disk (the message names it) instead of being
  // deleted with the file's other state.
  if (editing_ && !EndEditMode(false)) {
    file_.DetachWorkingCopy();
    editing_ = false;
  }
  file_.Close();
}

// The number of bytes taken for one character when a byte offset in the file is turned into a
// character count.
std::int64_t LLargeFileBuffer::SegmentDivisor() const {
  const std::uint32_t codePage = file_.GetCodePage();
  return codePage == kCodePageUtf16 || codePage == kCodePageBig5 ? 2 : 1;
}

// In segment mode the bytes before the block are converted and added. For UTF-16, a block at
// offset 65,536 and a caret at 10 give 32,768 + 10 + 1, so "Ch 32779".
std::u16string LLargeFileBuffer::GetStatusText() {
  std::int64_t p = Call(sci::kGetSelectionEnd);
  if (IsSegmentMode()) {
    const std::size_t block = BlockHoldingLine(firstLine_);
    const LLineBlockList& blocks = file_.GetBlockList();
    if (block < blocks.size())
      p += static_cast<std::int64_t>(blocks[block].offset) / SegmentDivisor();
    return FormatText(u"Ch %d", p + 1);
  }
  if (p < 0) return {};
  const std::int64_t line = Call(sci::kLineFromPosition, static_cast<std::uintptr_t>(p));
  const std::int64_t column = Call(sci::kGetColumn, static_cast<std::uintptr_t>(p));
  const std::int64_t lineStart = Call(sci::kPositionFromLine, static_cast<std::uintptr_t>(line));
  return FormatText(u"Ln %d   Col %d   Ch %d", std::int64_t(firstLine_) + line + 1, column + 1,
                    p - lineStart + 1);
}

// Works out how far the view should move, clamps that to the file, and then either scrolls inside
// the window or loads another one around the target. `line` counts from 1 and is read for the
// track and jump kinds alone; these also set the direction themselves.
void LLargeFileBuffer::OnScroll(int kind, bool forward, std::uint32_t line) {
  // A scroll that arrives while one runs (the component reports the
  // scrolling done here) does nothing.
  if (scrolling_ || !IsOpen()) return;
  if (IsSegmentMode()) {
    events_.SelectorChanged();
    return;
  }
  scrolling_ = true;
  // V is the first visible line within the window and F the file line where the window starts, so
  // F + V is the file line at the top of the view. P is a page, B the window size and T the lines
  // indexed so far.
  const std::int64_t V = Call(sci::kGetFirstVisibleLine);
  const std::int64_t F = firstLine_;
  const std::int64_t P = linesPerPage_;
  const std::int64_t B = bufferLines_;
  const std::int64_t T = file_.IndexedLineCount();
  const std::int64_t half = B > 0 ? B / 2 : 0;

  std::int64_t d = 0;
  switch (kind) {
    case kScrollLine:
      d = forward ? 1 : -1;
      break;
    case kScrollPage:
      d = forward ? P : -P;
      break;
    case kScrollTrack:
    case kScrollJump:
      d = std::int64_t(line) - F - V - 1;
      forward = d >= 0;
      break;
    default:
      break;
  }
  if (forward) {
    if (F + V + P > T)
      d = 0;
    else if (F + V + P + d > T)
      d = T - P - F - V;
  } else {
    if (F == 0 && V == 0)
      d = 0;
    else if (F + V < -d)
      d = -V - F;
  }
  const std::int64_t l = F + V + d;
  // A jump to a line already in view is left alone. A target equal to the top line goes on,
  // because OnViewScrolled relies on this path to renew the window.
  if (kind == kScrollJump && l > F + V && l < F + V + P) {
    scrolling_ = false;
    return;
  }
  // The selection in file lines, to put back after a move.
  const std::int64_t selStart = Call(sci::kGetSelectionStart);
  const std::int64_t selEnd = Call(sci::kGetSelectionEnd);
  // Kept as line and offset in the line, since component positions lose their meaning when the
  // window is replaced.
  const std::int64_t startLine = F + Call(sci::kLineFromPosition, selStart);
  const std::int64_t startColumn = selStart - Call(sci::kPositionFromLine, startLine - F);
  const std::int64_t endLine = F + Call(sci::kLineFromPosition, selEnd);
  const std::int64_t endColumn = selEnd - Call(sci::kPositionFromLine, endLine - F);

  const bool up = lastFirstVisible_ > V;
  const bool down = lastFirstVisible_ < V;
  bool move = false;
  if (d != 0 && !forward) {
    // Loads a new window when the view comes within two pages of its start while the file goes on
    // above, or when the target lies before it. Otherwise the component scrolls.
    if ((F > 0 && V < 2 * P) || l < F)
      move = true;
    else
      Call(sci::kLineScroll, 0, d);
  } else if (d != 0) {
    if ((F + B < T && V + 2 * P > B) || l > F + B)
      move = true;
    else
      Call(sci::kLineScroll, 0, d);
  } else if (!editing_) {
    // Without a distance to go, the component has scrolled already. The window is renewed only if
    // the view moved towards the edge it is near, or scrolling away from an edge would reload too.
    if (F > 0 && V < 2 * P) {
      move = up || (V + 2 * P > B && down);
    } else if (!(F + B >= T || V + 2 * P <= B)) {
      move = down || (V < 2 * P && up);
    }
  } else if ((V == 0 && F > 0) || V + P > B) {
    events_.ShowMessage(kMsgCannotScrollWhileEditing);
  }
  // The window holds unsaved edits, so it is not replaced while editing; the user gets a message
  // instead.
  if (move && editing_) {
    events_.ShowMessage(kMsgCannotScrollWhileEditing);
    move = false;
  }
  if (move) {
    const std::int64_t H = l > half ? l - half : 0;
    std::vector<LLineText> lines;
    if (ReadBufferAt(static_cast<std::uint32_t>(H), lines)) {
      firstLine_ = static_cast<std::uint32_t>(H);
      LoadLinesIntoEditor(lines, true, true);
      FinishLoad();
      Call(sci::kSetFirstVisibleLine, static_cast<std::uintptr_t>(l - H));
      // The selection is put back just when it lies inside the new window. The anchor is set
      // before the current position, each converted to the new window's lines.
      if (startLine > H && endLine < H + B) {
        Call(sci::kSetAnchor, Call(sci::kPositionFromLine, startLine - H) + startColumn);
        Call(sci::kSetCurrentPos, Call(sci::kPositionFromLine, endLine - H) + endColumn);
      }
    }
  }
  UpdateSelectorFirstLine();
  scrolling_ = false;
}

// Line numbers count from 1 here, and 0 is ignored.
void LLargeFileBuffer::OnLineActivated(std::uint32_t line) {
  if (line != 0) OnScroll(kScrollJump, true, line);
}

// Passes the line that is at the top already, so the distance is 0 and OnScroll merely decides
// whether the window needs renewing. The last position is updated afterwards because OnScroll
// compares with the old one.
void LLargeFileBuffer::OnViewScrolled() {
  if (IsSegmentMode() || scrolling_) return;
  OnScroll(kScrollJump, true,
           static_cast<std::uint32_t>(Call(sci::kGetFirstVisibleLine)) + firstLine_ + 1);
  lastFirstVisible_ = static_cast<int>(Call(sci::kGetFirstVisibleLine));
}

bool LLargeFileBuffer::GetLineTop(std::uint32_t line, int& y) const {
  y = 0;
  if (!function_ || line == 0 || IsSegmentMode()) return false;
  // Converts the line, counted from 1, to one inside the window. Lines outside it give false with
  // y at 0.
  const std::int64_t r = std::int64_t(line) - firstLine_ - 1;
  if (r < 0 || r > Call(sci::kGetLineCount) - 1) return false;
  const std::intptr_t position = Call(sci::kPositionFromLine, static_cast<std::uintptr_t>(r));
  if (position < 0) return false;
  y = static_cast<int>(Call(sci::kPointYFromPosition, 0, position));
  return true;
}

// `line` counts from 0 and `column` is an offset in that line. A negative length selects up to the
// end of the line. In segment mode `line` is not used to find the place; the column alone decides.
bool LLargeFileBuffer::GoToLineColumn(std::uint32_t line, std::int64_t column,
                                      std::int64_t length) {
  if (!IsOpen()) return false;
  // A place beyond the lines indexed so far is gone to once they are.
  if (IsIndexing() && (IsSegmentMode() || line >= file_.IndexedLineCount()) && !AwaitLineIndex())
    return false;
  if (IsSegmentMode()) {
    if (editing_) return false;
    // The column is a character offset into the file: blocks are measured
    // (loaded once each) until their lengths reach it.
    LLineBlockList& blocks = file_.GetBlockList();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
      bool measured = false;
      // Measuring means loading the block into the component, so the length is stored and later
      // jumps skip the load.
      if (blocks[i].cachedValue == 0) {
        std::vector<LLineText> lines;
        if (!file_.ReadBlockText(i, lines)) return false;
        LoadLinesIntoEditor(lines, false, false);
        blocks[i].cachedValue = Call(sci::kGetLineEndPosition,
                                     static_cast<std::uintptr_t>(Call(sci::kGetLineCount) - 1));
        firstLine_ = blocks[i].firstLine;
        measured = true;
      }
      sum += blocks[i].cachedValue;
      // For lengths of 1,000 and 1,200 and column 1,500 the sums are 1,000 and 2,200, so the
      // second block is taken. The position inside it is 1,500 - 1,000 - 1 = 499.
      if (sum < column) continue;
      // A block measured just now is in the component already and lacks only its colours and the
      // read-only state. Blocks passed on the way are not coloured, which saves that work.
      if (measured) {
        Call(sci::kColourise, 0, -1);
        FinishLoad();
        SetSegment(i);
      } else if (!ShowBlock(i, false)) {
        return false;
      }
      firstLine_ = blocks[i].firstLine;
      const std::int64_t inside =
          std::max<std::int64_t>(0, column - (sum - blocks[i].cachedValue) - 1);
      Call(sci::kGoToPos, static_cast<std::uintptr_t>(inside));
      Call(sci::kSetSel, static_cast<std::uintptr_t>(inside), inside);
      return true;
    }
    // The column lies beyond the last block. The last measured block may still be on show and
    // writable, so the read-only state is set again.
    FinishLoad();
    return false;
  }
  // Going outside the window would replace it, which is not possible while editing.
  if (editing_ &&
      (line < firstLine_ || std::uint64_t(line) >= std::uint64_t(firstLine_) + bufferLines_))
    return false;
  OnScroll(kScrollJump, true, line > 3 ? line - 3 : 1);
  const std::int64_t s = Call(sci::kPositionFromLine, line - firstLine_);
  if (s < 0) return false;
  std::int64_t end;
  if (length < 0) {
    end = Call(sci::kPositionFromLine, line - firstLine_ + 1);
    // Assumes a line end of two characters first. If the next line starts at 110, the end is 108;
    // with a single line feed at 109, the step below moves it to 109.
    end = end < 0 ? Call(sci::kGetLength) : end - 2;
    // A line end of one character.
    if (end >= s && Call(sci::kGetCharAt, static_cast<std::uintptr_t>(end)) != '\r' &&
        Call(sci::kGetCharAt, static_cast<std::uintptr_t>(end + 1)) == '\n')
      ++end;
    // A column at or behind the end of the line falls back to the start of the line.
    if (s + column >= end) column = 0;
  } else {
    end = s + column + length;
  }
  Call(sci::kSetSel, static_cast<std::uintptr_t>(s + column), end);
  return true;
}

// Loads the window with `line` at its middle, so there is room to scroll both ways, and puts that
// line at the top of the view. In segment mode the block that holds the line is shown instead.
void LLargeFileBuffer::ShowLineCentered(std::uint32_t line) {
  if (!IsOpen()) return;
  if (IsIndexing() && line >= file_.IndexedLineCount() && !AwaitLineIndex()) return;
  if (IsSegmentMode()) {
    ShowBlock(BlockHoldingLine(line), true);
    return;
  }
  const std::uint32_t start = line < bufferLines_ / 2 ? 0 : line - bufferLines_ / 2;
  std::vector<LLineText> lines;
  if (!ReadBufferAt(start, lines)) return;
  firstLine_ = start;
  LoadLinesIntoEditor(lines, true, true);
  FinishLoad();
  Call(sci::kSetFirstVisibleLine, line - start);
  UpdateSelectorFirstLine();
}

// Reads the same part of the file again and restores the view and the selection. These are saved
// as lines and offsets before the load, because a changed encoding can shift the positions.
void LLargeFileBuffer::ReloadLineWindow() {
  if (!IsOpen()) return;
  const std::int64_t selStart = Call(sci::kGetSelectionStart);
  const std::int64_t selEnd = Call(sci::kGetSelectionEnd);
  const std::int64_t startLine = Call(sci::kLineFromPosition, selStart);
  const std::int64_t startColumn = selStart - Call(sci::kPositionFromLine, startLine);
  const std::int64_t endLine = Call(sci::kLineFromPosition, selEnd);
  const std::int64_t endColumn = selEnd - Call(sci::kPositionFromLine, endLine);
  const std::int64_t firstVisible = Call(sci::kGetFirstVisibleLine);
  if (IsSegmentMode()) {
    // The reloaded block can be shorter than before, so the caret is held within it.
    if (ShowBlock(BlockHoldingLine(firstLine_), true))
      Call(sci::kGoToPos, static_cast<std::uintptr_t>(std::min(selEnd, Call(sci::kGetLength))));
    return;
  }
  std::vector<LLineText> lines;
  if (ReadBufferAt(firstLine_, lines)) {
    LoadLinesIntoEditor(lines, true, true);
    FinishLoad();
    // If fewer lines came back than the selection needs, the view stays as the load left it.
    if (Call(sci::kGetLineCount) >= endLine) {
      Call(sci::kSetFirstVisibleLine, static_cast<std::uintptr_t>(firstVisible));
      if (startLine > 0 && endLine < bufferLines_) {
        Call(sci::kSetAnchor, Call(sci::kPositionFromLine, startLine) + startColumn);
        Call(sci::kSetCurrentPos, Call(sci::kPositionFromLine, endLine) + endColumn);
      }
    }
  }
  UpdateSelectorFirstLine();
}

// The new code page must be set before the reload, which decodes the text with it. Code page 0 is
// ignored.
void LLargeFileBuffer::SetCodePage(std::uint32_t codePage) {
  if (codePage == 0) return;
  file_.SetCodePage(codePage);
  ReloadLineWindow();
}

// Lets a movement key cross from one block to the next. It returns true when another block was
// shown and false when the key has nothing to do here.
bool LLargeFileBuffer::OnSegmentKey(LSegmentKey key) {
  if (!IsSegmentMode() || !IsOpen()) return false;
  const bool back = key == LSegmentKey::Up || key == LSegmentKey::PageUp;
  const std::int64_t caretY = Call(sci::kPointYFromPosition, 0, Call(sci::kGetSelectionEnd));
  const std::int64_t top = Call(sci::kPositionFromPoint, 2, 2);
  const std::int64_t lastEnd =
      Call(sci::kGetLineEndPosition, static_cast<std::uintptr_t>(Call(sci::kGetLineCount) - 1));
  const std::int64_t endY = Call(sci::kPointYFromPosition, 0, lastEnd);
  // Going back needs the block's start in view and the caret in the top row; going forward needs
  // the caret on the row where the text ends.
  const bool acts = back ? firstLine_ != 0 && top == 0 && caretY <= textHeight_ : caretY >= endY;
  if (!acts) return false;
  if (editing_) {
    events_.ShowMessage(kMsgCannotScrollWhileEditing);
    return false;
  }
  const std::size_t block = BlockHoldingLine(firstLine_);
  const LLineBlockList& blocks = file_.GetBlockList();
  if (back && block == 0) return false;
  const std::size_t next = back ? block - 1 : block + 1;
  // The last record is the end mark: with four records the blocks are 0 to 2, and a step from 2 to
  // 3 is refused.
  if (next + 1 >= blocks.size()) return false;
  if (!ShowBlock(next, false)) return false;
  // Going back continues from the end of the earlier block, next to where the caret came from.
  if (back) Call(sci::kDocumentEnd);
  return true;
}

bool LLargeFileBuffer::GoToFileStart() {
  if (!IsOpen() || IsSegmentMode()) return false;
  return GoToLineColumn(0, 0, 0);
}

// The last line is unknown until the index is complete, hence the wait.
bool LLargeFileBuffer::GoToFileEnd() {
  if (!IsOpen() || IsSegmentMode() || !AwaitLineIndex()) return false;
  const std::uint32_t lines = LineCount();
  if (lines == 0 || !GoToLineColumn(lines - 1, 0, 0)) return false;
  // The last line is the buffer's last one now.
  Call(sci::kDocumentEnd);
  return true;
}

// Edit mode -----------------------------------------------------------------

bool LLargeFileBuffer::StartEditing() {
  if (editing_ || !IsOpen()) return false;
  // Saving replaces lines by their place in the whole index.
  if (!AwaitLineIndex()) return false;
  writingBackup_ = true;
  events_.ShowProgress(0);
  // The copy reports through OnCopied, whose answer can cancel it. A cancelled copy is not an
  // error and shows no message.
  const LWorkingCopyResult made = file_.MakeWorkingCopy(this);
  writingBackup_ = false;
  events_.ShowProgress(-1);
  if (made == LWorkingCopyResult::Cancelled) return false;
  if (made != LWorkingCopyResult::Made) {
    events_.ShowMessage(file_.GetMessage().empty()
                            ? std::u16string(kMsgEditModeFailed)
                            : std::u16string(kMsgEditModeFailed) + u"\n" + file_.GetMessage());
    return false;
  }
  // Set before the reload, because FinishLoad reads it to decide whether the buffer can be written
  // to.
  editing_ = true;
  ReloadLineWindow();
  Call(sci::kSetReadOnly, 0);
  Call(sci::kEmptyUndoBuffer);
  // Comes after the reload, so that the freshly loaded text counts as unchanged.
  Call(sci::kSetSavePoint);
  events_.EditModeChanged(true);
  return true;
}

// Writes the buffer over the lines or the block it was loaded from and then commits the working
// copy. On failure edit mode and the text in the buffer stay, so the user can try again.
bool LLargeFileBuffer::SaveChanges() {
  if (!editing_) return false;
  const bool segments = IsSegmentMode();
  if (!segments) {
    int mode = sci::kEolLF;
    if (file_.GetLineEndStyle() == kLineEndCR) mode = sci::kEolCR;
    if (file_.GetLineEndStyle() == kLineEndPair) mode = sci::kEolCRLF;
    // Typed or pasted text can carry other line ends, so they are brought to the file's style
    // before the text is read. A segment is left as it is.
    Call(sci::kConvertEOLs, static_cast<std::uintptr_t>(mode));
  }
  const std::int64_t length = Call(sci::kGetLength);
  const char* pointer = reinterpret_cast<const char*>(Call(sci::kGetCharacterPointer));
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxSavedBytes ||
      (length > 0 && pointer == nullptr)) {
    events_.ShowMessage(kMsgSaveFailed);
    return false;
  }
  // Converted right after the pointer is fetched, since a change to the component's text can make
  // it invalid.
  const std::u16string text =
      Utf8ToUtf16(std::string_view(pointer, static_cast<std::size_t>(length)));
  std::string bytes;
  if (file_.GetCodePage() == kCodePageUtf16) {
    bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  } else {
    TextEncoding encoding = CodePageToEncoding(static_cast<int>(file_.GetCodePage()));
    // A code page without a known encoding is written as UTF-8.
    if (encoding == kEncodingNotSet) encoding = kEncodingUtf8;
    EncodeText(text, encoding, bytes);
  }
  // In segment mode the buffer holds one block of the index: exactly its
  // bytes are replaced, so that nothing after it is lost.
  const bool replaced =
      segments ? file_.ReplaceBlock(BlockHoldingLine(firstLine_), bytes.data(), bytes.size())
               : file_.ReplaceLines(firstLine_,
                                    static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                        std::uint64_t(firstLine_) + bufferLines_, UINT32_MAX - 1)),
                                    bytes.data(), bytes.size());
  if (!replaced) {
    events_.ShowMessage(file_.GetMessage().empty()
                            ? std::u16string(kMsgSaveFailed)
                            : std::u16string(kMsgSaveFailed) + u"\n" + file_.GetMessage());
    return false;
  }
  return EndEditMode(true);
}

// Leaves edit mode by committing the working copy. SaveChanges asks for a reload; CloseFile does
// not, as the text is about to go.
bool LLargeFileBuffer::EndEditMode(bool reload) {
  if (!editing_) return true;
  if (file_.HasWorkingCopy() && !file_.CommitWorkingCopy()) {
    // The edits live only in the working copy: edit mode stays, so that
    // neither closing nor a reload deletes them.
    events_.ShowMessage(FormatText(kMsgCommitFailed, file_.GetWorkingPath(), file_.GetMessage()));
    return false;
  }
  Call(sci::kSetSavePoint);
  // Cleared before the reload, so that the load makes the buffer read-only and the selector is no
  // longer fed from the buffer's count.
  editing_ = false;
  if (!IsSegmentMode()) {
    selector_.lineCount = std::max<std::uint32_t>(1, file_.GetLineCount());
    lineCountLabel_ = u"Lines: " + FormatThousands(file_.GetLineCount());
  }
  events_.EditModeChanged(false);
  if (reload) ReloadLineWindow();
  // Needed for the path without a reload, which would otherwise leave the buffer writable.
  FinishLoad();
  events_.SelectorChanged();
  return true;
}

// Asks first and then drops the edits by loading the window from the file again. AbandonEditMode
// leaves the old text in the buffer, so the reload has to follow it.
bool LLargeFileBuffer::CancelEditing() {
  if (!editing_) return false;
  if (!events_.AskYesNo(kMsgRevertQuestion)) return false;
  if (!AbandonEditMode()) return false;
  ReloadLineWindow();
  return true;
}

bool LLargeFileBuffer::AbandonEditMode() {
  if (!editing_) return true;
  // The working copy holds nothing the file does not: the buffer's changes
  // were never written to it.
  if (!file_.DiscardWorkingCopy()) {
    // Neither the file nor its place could be had back: edit mode and the
    // working copy stay, so that closing still puts the copy there.
    events_.ShowMessage(FormatText(kMsgCancelFailed, file_.GetWorkingPath(), file_.GetMessage()));
    return false;
  }
  // A message after a successful discard is not a failure; it is shown as a note about the backup.
  if (!file_.GetMessage().empty())
    events_.ShowMessage(FormatText(kMsgBackupKept, file_.GetMessage()));
  Call(sci::kSetSavePoint);
  editing_ = false;
  if (!IsSegmentMode()) selector_.lineCount = std::max<std::uint32_t>(1, file_.GetLineCount());
  events_.EditModeChanged(false);
  FinishLoad();
  return true;
}

// Reports the copy's progress and hands back the answer of the message dispatch, by which the copy
// can be cancelled. A total of 0 is raised to 1 for the division.
bool LLargeFileBuffer::OnCopied(std::uint64_t copied, std::uint64_t total) {
  events_.ShowProgress(static_cast<int>(
      std::min<std::uint64_t>(100, copied * 100 / std::max<std::uint64_t>(1, total))));
  return events_.DispatchWaitingMessages();
}

// Search ----------------------------------------------------------------------

bool LLargeFileBuffer::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                            bool fromCaret, bool regularExpression, bool& stopped) {
  stopped = false;
  if (text.empty() || !IsOpen()) return false;
  // A pattern that does not compile would find nothing in any chunk: say so
  // before walking the file.
  if (regularExpression) {
    // Runs the pattern over an empty text, which is enough to learn whether it compiles.
    const LTextSearchResult check =
        FindTextPattern({}, 0, 0, {std::u16string(text), matchCase, wholeWord, true});
    if (check.status == LTextSearchStatus::InvalidPattern) {
      events_.ShowMessage(check.message);
      // Counts as stopped, so that the caller can tell a refused pattern from a search without a
      // match.
      stopped = true;
      return false;
    }
  }
  const bool found = FindInFile(text, matchCase, wholeWord, fromCaret, regularExpression, stopped);
  Call(sci::kColourise, 0, -1);
  events_.ShowProgress(-1);
  return found;
}

// Searches the buffer first and then the file in chunks. A chunk with a match is loaded and the
// buffer search runs again on it to select the match; if that finds nothing, the walk goes on
// behind the chunk.
bool LLargeFileBuffer::FindInFile(std::u16string_view text, bool matchCase, bool wholeWord,
                                  bool fromCaret, bool regularExpression, bool& stopped) {
  const bool segments = IsSegmentMode();
  const std::uint32_t F0 = firstLine_;
  const std::int64_t V0 = Call(sci::kGetFirstVisibleLine);
  // The count and the block list are whole once the walk begins.
  std::uint64_t T = 0;
  std::uint64_t step = 0;
  const LLineBlockList& blocks = file_.GetBlockList();
  // The block list may still be growing, so whether the next block is the last is decided again
  // once the index is complete.
  bool lastBlockKnown = !segments || !fromCaret || !IsIndexing();
  bool searchBuffer = false;
  bool fromSelection = fromCaret;
  std::uint64_t L = 0;
  std::size_t block = 0;
  bool lastBlock = false;
  if (fromCaret) {
    searchBuffer = true;
    // The file search starts at the line where the buffer ends; the lines before the caret are not
    // visited.
    L = std::uint64_t(firstLine_) + bufferLines_;
    if (segments) {
      block = BlockHoldingLine(firstLine_) + 1;
      lastBlock = block + 1 >= blocks.size();
    }
  } else if (editing_) {
    searchBuffer = true;
    L = firstLine_;
    Call(sci::kGoToPos, 0);
  } else {
    // From the top of the file, the buffer is of use only if it shows the file's start.
    searchBuffer = firstLine_ == 0;
    L = 0;
    block = 0;
  }
  events_.ShowProgress(0);

  for (;;) {
    if (searchBuffer && FindText(text, matchCase, wholeWord, fromSelection, regularExpression)) {
      UpdateSelectorFirstLine();
      return true;
    }
    // While editing, the search ends with the buffer, because showing another chunk would replace
    // the edits.
    if (editing_) {
      events_.ShowMessage(kMsgNoMatchInEditBuffer);
      return false;
    }
    // The wait dispatches messages and the finished index can change the mode, which would make
    // the line and block values held here meaningless.
    if (!AwaitLineIndex() || IsSegmentMode() != segments) {
      stopped = true;
      return false;
    }
    if (!lastBlockKnown) {
      lastBlock = block + 1 >= blocks.size();
      lastBlockKnown = true;
    }
    T = file_.GetLineCount();
    // Is 0 for files under 100 lines, which then show no progress.
    step = T / 100;
    // The chunks overlap by a line: the first one's first line is the
    // buffer's last, which the buffer search has looked at already. Its
    // match is not found again.
    const bool firstLineSearched =
        !segments && searchBuffer && std::uint64_t(firstLine_) + bufferLines_ == L;
    const std::uint64_t searchedLine = L;
    bool foundChunk = false;
    if (SearchesBytes()) {
      foundChunk = FindChunkInBytes({std::u16string(text), matchCase, wholeWord, regularExpression},
                                    segments, L, firstLineSearched ? L + 1 : L, block, stopped);
      // No match in the rest of the file: moving past the last line makes the line walk below end
      // at once.
      if (!foundChunk && !stopped) L = T + 1;
    }
    // The file, chunk by chunk from L on.
    while (!foundChunk && !stopped && L <= T) {
      if (step > 0) events_.ShowProgress(static_cast<int>(std::min<std::uint64_t>(100, L / step)));
      if (events_.DispatchWaitingMessages()) {
        stopped = true;
        break;
      }
      std::vector<LLineText> lines;
      int status = 0, index = -1, position = -1;
      if (!segments) {
        selector_.firstLine = static_cast<std::uint32_t>(L);
        events_.SelectorChanged();
        const std::uint64_t last = std::min<std::uint64_t>(L + bufferLines_, UINT32_MAX - 1);
        // In the first chunk the search starts one line later if the buffer search has covered
        // that line.
        const std::uint64_t from = firstLineSearched && L == searchedLine ? L + 1 : L;
        if (from <= last &&
            file_.FindText(text, matchCase, regularExpression, from,
                           static_cast<std::uint32_t>(last), lines, status, index, position)) {
          foundChunk = true;
          break;
        }
        L += bufferLines_;
      } else {
        if (lastBlock) {
          L = T + 1;
          break;
        }
        if (block + 1 >= blocks.size()) {
          lastBlock = true;
          L = T + 1;
          break;
        }
        const bool match = file_.FindText(text, matchCase, regularExpression, blocks[block].offset,
                                          0, lines, status, index, position);
        // Keeps the line of the block just searched and moves `block` on, so a match can be shown
        // by its line while a later pass starts with the next block.
        L = blocks[block].firstLine;
        ++block;
        if (match) {
          foundChunk = true;
          break;
        }
      }
    }
    if (stopped) {
      // The search view may hold just a few lines, so a stopped search loads the full window in
      // their place.
      if (partialBuffer_) ReloadLineWindow();
      partialBuffer_ = false;
      return false;
    }
    partialBuffer_ = false;
    if (!foundChunk) {
      // The end of the file: the lines the search started from come back.
      if (segments)
        ShowLineCentered(F0);
      else if (searchBuffer || firstLine_ != F0)
        ShowLineCentered(static_cast<std::uint32_t>(F0 + V0));
      events_.ShowMessage(kMsgEndOfFile);
      return false;
    }
    if (segments) {
      ShowBlock(BlockHoldingLine(static_cast<std::uint32_t>(L)), false);
    } else {
      std::vector<LLineText> lines;
      if (!ReadBufferAt(static_cast<std::uint32_t>(L), lines)) return false;
      firstLine_ = static_cast<std::uint32_t>(L);
      LoadLinesIntoEditor(lines, false, false);
      FinishLoad();
      UpdateSelectorFirstLine();
      // A later pass that finds nothing here (the whole-word option is the
      // buffer's alone) goes on after this chunk.
      L += bufferLines_;
    }
    searchBuffer = true;
    // Recognises the chunk that begins with the line searched before; L has been moved on by one
    // window by now.
    if (firstLineSearched && L == searchedLine + bufferLines_) {
      // The buffer from its second line on.
      fromSelection = true;
      Call(sci::kGoToPos, static_cast<std::uintptr_t>(Call(sci::kPositionFromLine, 1)));
    } else {
      fromSelection = false;
      Call(sci::kGoToPos, 0);
    }
  }
}

// The bytes can be searched without conversion when the file is UTF-8, which is the form the
// pattern matcher works on.
bool LLargeFileBuffer::SearchesBytes() const {
  return file_.GetCodePage() == kCodePageUtf8 && (file_.GetKindFlags() & kTextKind16Bit) == 0;
}

// Finds the next match from the given line or block by scanning the file's bytes, and sets `line`
// and `block` so that FindInFile can load the chunk holding it. Failures are shown here and
// reported as stopped.
bool LLargeFileBuffer::FindChunkInBytes(const LTextPattern& pattern, bool segments,
                                        std::uint64_t& line, std::uint64_t fromLine,
                                        std::size_t& block, bool& stopped) {
  const LLineBlockList& blocks = file_.GetBlockList();
  std::uint64_t from = 0;
  if (segments) {
    if (block + 1 >= blocks.size()) return false;
    from = blocks[block].offset;
  } else if (fromLine > UINT32_MAX ||
             !file_.LineStartOffset(static_cast<std::uint32_t>(fromLine), from)) {
    return false;
  }
  LBlockPatternMatcher matcher(pattern);
  // A plain text of n UTF-16 units takes at most 3n bytes, in any case.
  const std::size_t overlap =
      pattern.regularExpression ? kPatternOverlapBytes : 4 * pattern.text.size() + 4;
  searchShownAt_ = searchFollowedAt_ = std::chrono::steady_clock::now();
  std::uint64_t offset = 0;
  switch (file_.FindBytes(matcher, from, overlap, this, offset, searchBlockBytes_)) {
    case LByteSearchResult::Found:
      break;
    case LByteSearchResult::NotFound:
      return false;
    case LByteSearchResult::Stopped:
      stopped = true;
      return false;
    case LByteSearchResult::Failed:
      events_.ShowMessage(matcher.Message().empty() ? file_.GetMessage() : matcher.Message());
      stopped = true;
      return false;
  }
  if (segments) {
    const std::size_t holding = file_.BlockHoldingOffset(offset);
    line = blocks[holding].firstLine;
    // Points behind the block with the match, where a further pass has to continue.
    block = holding + 1;
    return true;
  }
  // The chunks are those of the walk line by line: lines L + kB to
  // L + (k + 1)B, both included, the first that holds the match.
  const std::uint64_t match = file_.LineAtOffset(offset);
  const std::uint64_t B = std::max<std::uint32_t>(1, bufferLines_);
  line += match > line ? (match - line - 1) / B * B : 0;
  return true;
}

// Called during the byte search with the offset reached. It shows the progress, moves the selector
// and the view at limited rates, and returns the dispatch's answer, by which the search can be
// stopped.
bool LLargeFileBuffer::OnSearched(std::uint64_t offset) {
  const std::uint64_t size = std::max<std::uint64_t>(1, file_.IndexedFileSize());
  events_.ShowProgress(static_cast<int>(std::min<std::uint64_t>(100, offset * 100 / size)));
  // A block takes a millisecond or two; drawing the selector and the lines
  // after each would take most of the search's time.
  const auto now = std::chrono::steady_clock::now();
  if (now - searchShownAt_ >= kSearchSelectorInterval) {
    searchShownAt_ = now;
    const std::size_t block = file_.BlockHoldingOffset(offset);
    const LLineBlockList& blocks = file_.GetBlockList();
    // Nested in the selector's interval, so the costlier loading of lines happens at a selector
    // update once its own longer interval has passed as well.
    if (block < blocks.size() && now - searchFollowedAt_ >= kSearchFollowInterval) {
      // The view follows the search.
      searchFollowedAt_ = now;
      if (IsSegmentMode()) {
        ShowBlock(block, false);
      } else {
        // A screenful; a search that is stopped there loads the whole buffer.
        std::vector<LLineText> lines;
        int status = 0;
        const std::uint32_t first = blocks[block].firstLine;
        if (file_.ReadLines(first, first + static_cast<std::uint32_t>(2 * linesPerPage_), lines,
                            status, nullptr)) {
          firstLine_ = first;
          LoadLinesIntoEditor(lines, false, false);
          FinishLoad();
          // Tells FindInFile that the buffer holds less than a full window, so that a stopped
          // search reloads it.
          partialBuffer_ = true;
        }
      }
    }
    if (block < blocks.size() && !IsSegmentMode()) {
      selector_.firstLine = blocks[block].firstLine + 1;
      events_.SelectorChanged();
    }
  }
  return events_.DispatchWaitingMessages();
}
