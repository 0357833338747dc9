#pragma once
// The edit buffer of the large-file window: a run of consecutive lines of a
// file too large for the text view, loaded into an editing component, with
// the rules that move it through the file (scrolling, going to a line, the
// search that walks the file chunk by chunk) and the edit mode that writes
// the buffer back through a working copy beside the file.
//
// It holds no window: every call into the editing component goes through the
// component's direct-call function (the accessor's), and what the window
// shows around it (line selector, progress, messages, buttons) goes to
// LLargeFileBufferEvents. Tests put an in-memory component and events there.
//
// Files whose lines are longer than 1000 bytes on average, or that have no
// line end at all, are shown in segment mode: the unit is then one block of
// the file's line index, and the selector shows the segment instead of line
// numbers.
//
// Opening shows the first lines at once; the rest of the line index is built
// on a worker thread meanwhile. The lines indexed so far can be browsed, the
// line count and the selector grow as the worker goes on, and what needs the
// whole index (the search through the file, edit mode, going to a line not
// indexed yet) waits for it with the progress shown and the stop offered.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/controls/model/LLineSelectorModel.h"
#include "editor/views/LQuorriScintillaAccessor.h"
#include "editor/views/TextPatternSearch.h"
#include "foundation/LLargeTextFile.h"

class LLargeFileBufferEvents {
public:
  virtual ~LLargeFileBufferEvents() = default;
  // A message with an OK button.
  virtual void ShowMessage(std::u16string_view text) = 0;
  virtual bool AskYesNo(std::u16string_view text) = 0;
  // The selector's state (LLargeFileBuffer::Selector) changed: redraw it.
  virtual void SelectorChanged() = 0;
  // Progress of a scan or search in percent; -1 ends it.
  virtual void ShowProgress(int percent) = 0;
  // Between the steps of a long scan or search: lets the window paint and
  // the user ask to stop. True when the user asked to stop.
  virtual bool DispatchWaitingMessages() = 0;
  // Edit mode began or ended.
  virtual void EditModeChanged(bool editing) = 0;
  // The buffer was loaded from the file: the document is unmodified.
  virtual void LinesLoadedFromFile() = 0;
  // Called on the indexing thread: the worker found more of the line index
  // or ended. Only queues a call of LLargeFileBuffer::UpdateLineIndex on the
  // buffer's own thread; never touches a window.
  virtual void LineIndexAdvanced() = 0;
};

// What the line selector shows.
struct LLineSelectorState {
  bool showLines = true;        // line numbers; else segment information
  std::uint32_t lineCount = 1;  // the last line number
  std::uint32_t firstLine = 1;  // 1-based number of the first visible line
  std::int64_t segmentCount = 0;
  std::int64_t currentSegment = 0;
  std::int64_t segmentStart = 0;  // byte offset of the segment
};

// Scroll kinds of OnScroll.
inline constexpr int kScrollLine = 0;
inline constexpr int kScrollPage = 1;
inline constexpr int kScrollTrack = 2;
inline constexpr int kScrollJump = 3;

class LLargeFileBuffer : public LQuorriScintillaAccessor,
                         private LLargeTextFileProgress,
                         private LLineIndexListener,
                         private LByteSearchProgress,
                         private LWorkingCopyProgress {
public:
  static constexpr std::uint32_t kDefaultBufferLines = 10000;

  // `bufferLines`: the setting "LargeFileBufferLines"; the buffer holds one
  // line more than that.
  LLargeFileBuffer(LLargeFileBufferEvents& events, std::uint32_t bufferLines);
  ~LLargeFileBuffer() override;

  // Set right after the window made the component.
  void SetComponent(DirectFunction function, std::intptr_t pointer) {
    SetDirectFunction(function, pointer);
    function_ = function;
    pointer_ = pointer;
  }
  std::intptr_t Call(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const;
  // How often the indexing worker of the next OpenFile tells of new records
  // (LineIndexAdvanced); the window keeps the default.
  void SetIndexNoticeInterval(int milliseconds) { indexNoticeMilliseconds_ = milliseconds; }
  // How many bytes the search through the file reads at once; the window
  // keeps the default.
  void SetSearchBlockBytes(std::size_t bytes) { searchBlockBytes_ = bytes; }

  // Opens a file and shows its first buffer. On failure the reason is shown
  // ("An error occured on opening the file!") and the result is false.
  bool OpenFile(std::u16string_view path);
  // Leaves edit mode as EndEditMode does, stops the indexing worker and
  // closes the file.
  void CloseFile();
  // After LineIndexAdvanced, on the buffer's thread: takes the records the
  // worker found; the line count and the selector follow.
  void UpdateLineIndex();
  // Waits, showing the progress, until the line index is whole; false when
  // the user stopped the wait.
  bool AwaitLineIndex();
  bool IsIndexing() const { return file_.IsBuildingLineIndex(); }
  bool IsAwaitingLineIndex() const { return awaitingIndex_; }
  bool IsOpen() const { return !file_.GetPath().empty(); }

  // "Ln %d   Col %d   Ch %d" (segment mode "Ch %d") of the selection end.
  std::u16string GetStatusText();
  // Selects at a 0-based file line and column (segment mode: a 0-based
  // character offset given as column), a negative length to the line end.
  bool GoToLineColumn(std::uint32_t line, std::int64_t column, std::int64_t length);
  // Loads the buffer so that `line` lies in its middle.
  void ShowLineCentered(std::uint32_t line);
  // Reads the current buffer again from the file.
  void ReloadLineWindow();
  // The selector or the view scrolled (kinds above); `line` is 1-based.
  void OnScroll(int kind, bool forward, std::uint32_t line);
  // A line of the selector was chosen (typed or clicked).
  void OnLineActivated(std::uint32_t line);
  // The top of a 1-based file line in the component; false when not shown.
  bool GetLineTop(std::uint32_t line, int& y) const;
  // The component scrolled by itself (mouse wheel, keys in the text).
  void OnViewScrolled();
  // Decodes the file anew with another code page.
  void SetCodePage(std::uint32_t codePage);
  // Up, Down, Page Up and Page Down in segment mode move between blocks at
  // the ends of a block; true when the buffer moved.
  enum class LSegmentKey { Up, Down, PageUp, PageDown };
  bool OnSegmentKey(LSegmentKey key);
  // Ctrl+Home and Ctrl+End outside segment mode: the caret goes to the start
  // of the file's first line or the end of its last one, loading the buffer
  // that holds it (the end waits for the whole line index); false when it
  // did not move.
  bool GoToFileStart();
  bool GoToFileEnd();
  // The component's text height and lines per page (the window measures).
  void SetPageMetrics(int textHeight, int linesPerPage);

  // Finds the next match: in the buffer, then chunk by chunk in the file.
  // `stopped` tells that the user stopped the search.
  bool Find(std::u16string_view text, bool matchCase, bool wholeWord, bool fromCaret,
            bool regularExpression, bool& stopped);

  // Edit mode: a working copy beside the file takes the buffer's changes.
  // It is written on a worker with the progress shown and the stop offered;
  // a stopped copy leaves no file and no message.
  bool StartEditing();
  bool IsWritingBackup() const { return writingBackup_; }
  // Writes the buffer into the working copy and makes it the file.
  bool SaveChanges();
  // Leaves edit mode, moving the working copy over the file; false (edit
  // mode kept, the user told) when that fails.
  bool EndEditMode(bool reload);
  // Asks, then drops the buffer's changes and the working copy.
  bool CancelEditing();
  // Leaves edit mode without asking, dropping the changes; false (edit mode
  // and the working copy kept, the user told) when the file could not be
  // read again nor put back from the working copy.
  bool AbandonEditMode();
  bool IsEditing() const { return editing_; }

  bool IsSegmentMode() const;
  std::uint32_t FirstLine() const { return firstLine_; }
  std::uint32_t BufferLines() const { return bufferLines_; }
  // The lines indexed so far (all of them once the index is whole).
  std::uint32_t LineCount() const { return file_.IndexedLineCount(); }
  const LLineSelectorState& Selector() const { return selector_; }
  // "Lines: 1.234" and "Line ending: LF" after opening; while the index is
  // built "Lines: 1.234 (counting...)" with the lines indexed so far.
  const std::u16string& LineCountLabel() const { return lineCountLabel_; }
  const std::u16string& LineEndLabel() const { return lineEndLabel_; }
  LLargeTextFile& File() { return file_; }
  std::uint32_t CodePage() const { return file_.GetCodePage(); }

private:
  void OnBytesRead(std::uint64_t bytes) override;
  void OnLineIndexAdvanced() override { events_.LineIndexAdvanced(); }
  // Between two blocks of the search: the progress, the selector and, now
  // and then, the lines the search has reached.
  bool OnSearched(std::uint64_t offset) override;
  bool OnCopied(std::uint64_t copied, std::uint64_t total) override;
  // The first buffer (segment mode: the first block) of the file.
  void ShowFirstLines();
  // The selector's kind, the line-end label and the component's line ends.
  void SetUpMode();
  // The line count label and the selector's range from the index so far.
  void ShowLineCount();
  // Replaces the component's text by the lines; SCI_SETREADONLY is left off.
  void LoadLinesIntoEditor(const std::vector<LLineText>& lines, bool colourise, bool markSaved);
  void FinishLoad();
  void UpdateSelectorFirstLine();
  void SetSegment(std::size_t block);
  bool ReadBufferAt(std::uint32_t first, std::vector<LLineText>& lines);
  bool ShowBlock(std::size_t block, bool markSaved);
  std::size_t BlockHoldingLine(std::uint32_t line);
  std::int64_t SegmentDivisor() const;
  bool FindInFile(std::u16string_view text, bool matchCase, bool wholeWord, bool fromCaret,
                  bool regularExpression, bool& stopped);
  // The file's bytes are searched as they are when its text is UTF-8;
  // other encodings are searched line by line, decoded.
  bool SearchesBytes() const;
  // From line `fromLine` (normal mode; the chunks start at `line`) or block
  // `block` (segment mode) on: true with the chunk that holds the first
  // match (its first line in `line`; in segment mode `block` is the one
  // after it).
  bool FindChunkInBytes(const LTextPattern& pattern, bool segments, std::uint64_t& line,
                        std::uint64_t fromLine, std::size_t& block, bool& stopped);

  LLargeFileBufferEvents& events_;
  DirectFunction function_ = nullptr;
  std::intptr_t pointer_ = 0;
  LLargeTextFile file_;
  std::uint32_t bufferLines_;
  int indexNoticeMilliseconds_ = 100;
  std::size_t searchBlockBytes_ = kSearchBlockBytes;
  // When the search last moved the selector and showed the lines it reached.
  std::chrono::steady_clock::time_point searchShownAt_;
  std::chrono::steady_clock::time_point searchFollowedAt_;
  std::uint32_t firstLine_ = 0;
  int textHeight_ = 12;
  int linesPerPage_ = 20;
  int lastFirstVisible_ = 0;
  bool longLines_ = false;
  bool editing_ = false;
  bool scrolling_ = false;
  bool awaitingIndex_ = false;
  bool writingBackup_ = false;
  bool partialBuffer_ = false;  // the search shows a few lines of where it is
  bool segmentsShown_ = false;  // the mode the lines are shown in
  LLineSelectorState selector_;
  std::u16string lineCountLabel_;
  std::u16string lineEndLabel_;
  // Progress of a scan.
  std::uint64_t bytesScanned_ = 0;
  std::uint64_t bytesPerPercent_ = 1;
  int percentShown_ = 0;
};
