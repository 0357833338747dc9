/*
 * Answers editor messages from a plain string, so code that talks through a direct-call function
 * can be tested without a real component. The code under test gets Direct and Pointer; Direct
 * turns the pointer back into the object, and Answer picks the reply by message. Line starts are
 * worked out again on each query, so a test may assign the text directly. The public fields let it
 * set up the view and check the outcome.
 */
#pragma once
// An editing component in memory that answers, through a direct-call
// function, the messages the large-file buffer sends, the way the real
// component does: UTF-8 text, lines ending at LF (a CR before it belongs to
// the line end), byte positions, a view of `linesOnScreen` lines.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/largefile/LargeFileMessages.h"

namespace largefiletest {

class FakeScintilla {
public:
  static std::intptr_t Direct(std::intptr_t pointer, unsigned int message, std::uintptr_t w,
                              std::intptr_t l) {
    // The pointer must come from Pointer() of an object that still lives at the same address; a
    // copy of the object has a pointer of its own.
    return reinterpret_cast<FakeScintilla*>(pointer)->Answer(message, w, l);
  }
  std::intptr_t Pointer() { return reinterpret_cast<std::intptr_t>(this); }

  std::string text;
  std::string saved;  // the text at the save point
  long anchor = 0;
  long caret = 0;
  long firstVisible = 0;
  long linesOnScreen = 20;
  bool readOnly = false;
  int eolMode = sci::kEolLF;
  int loads = 0;  // SCI_SETTEXT calls

  // Types at the caret, as a user would (refused while read-only).
  void Type(const std::string& typed) {
    if (readOnly) return;
    const long from = std::min(anchor, caret), to = std::max(anchor, caret);
    text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), typed);
    anchor = caret = from + static_cast<long>(typed.size());
  }
  long LineCount() const { return static_cast<long>(LineStarts().size()); }
  std::string Line(long line) const {
    auto starts = LineStarts();
    const long end = line + 1 < static_cast<long>(starts.size()) ? starts[line + 1]
                                                                 : static_cast<long>(text.size());
    return text.substr(static_cast<std::size_t>(starts.at(line)),
                       static_cast<std::size_t>(end - starts.at(line)));
  }
  std::string Selected() const {
    const long from = std::min(anchor, caret), to = std::max(anchor, caret);
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }

private:
  std::vector<long> LineStarts() const {
    std::vector<long> starts{0};
    for (std::size_t p = 0; p < text.size(); ++p)
      if (text[p] == '\n') starts.push_back(static_cast<long>(p + 1));
    return starts;
  }
  long LineOf(long position) const {
    auto starts = LineStarts();
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    return static_cast<long>(it - starts.begin()) - 1;
  }
  long LineEnd(long line) const {
    auto starts = LineStarts();
    if (line + 1 >= static_cast<long>(starts.size())) return static_cast<long>(text.size());
    long end = starts[line + 1] - 1;
    // In "ab\r\ncd" the LF is at 3 and the CR at 2, so the end is 2. The first check keeps an
    // empty line from looking at a byte before its start.
    if (end > starts[line] && text[static_cast<std::size_t>(end - 1)] == '\r') --end;
    return end;
  }
  long Clamp(long position) const {
    return std::clamp(position, 0L, static_cast<long>(text.size()));
  }
  // The cast matters: isalnum is undefined for negative values other than EOF, and bytes of
  // letters outside ASCII can be negative as char.
  static bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  // Searches forward for a match lying wholly between from and to, and returns its start or -1.
  // The bytes are read unchecked, so to must not exceed the text. Use end only after a match, as a
  // candidate refused by the word test has written it too.
  long Find(int flags, long from, long to, const char* what, long& end) const {
    const std::string needle(what);
    for (long p = from; p + static_cast<long>(needle.size()) <= to; ++p) {
      bool same = true;
      for (std::size_t i = 0; i < needle.size() && same; ++i) {
        char a = text[static_cast<std::size_t>(p) + i], b = needle[i];
        if (!(flags & sci::kFindMatchCase)) {
          a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
          b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
        }
        same = a == b;
      }
      if (!same) continue;
      end = p + static_cast<long>(needle.size());
      if (flags & sci::kFindWholeWord) {
        // Seeking "cat" as a whole word in "concat cat" refuses position 3, since an n stands
        // before it, and finds 7.
        if (p > 0 && WordChar(text[static_cast<std::size_t>(p - 1)])) continue;
        if (end < static_cast<long>(text.size()) && WordChar(text[static_cast<std::size_t>(end)]))
          continue;
      }
      return p;
    }
    return -1;
  }
  // As the component does: the last line may not scroll above the view's bottom.
  void ScrollTo(long line) {
    // With 100 lines and 20 on screen, 95 becomes 80. With 5 lines the inner max keeps the upper
    // bound at 0, as clamp needs it no lower than the lower one.
    firstVisible = std::clamp(line, 0L, std::max(0L, LineCount() - linesOnScreen));
  }

  std::intptr_t Answer(unsigned int message, std::uintptr_t w, std::intptr_t l) {
    const long wl = static_cast<long>(w);
    switch (message) {
      case sci::kSetReadOnly:
        readOnly = w != 0;
        return 0;
      case sci::kGetReadOnly:
        return readOnly;
      case sci::kSetText:
        // Reads up to the first NUL, whereas kAppendText takes its length from w.
        text = reinterpret_cast<const char*>(l);
        anchor = caret = 0;
        firstVisible = 0;
        ++loads;
        return 0;
      case sci::kAppendText:
        text.append(reinterpret_cast<const char*>(l), w);
        return 0;
      case sci::kGetLength:
        return static_cast<std::intptr_t>(text.size());
      case sci::kGetCharAt:
        return wl >= 0 && wl < static_cast<long>(text.size()) ? text[w] : 0;
      case sci::kGetCharacterPointer:
        return reinterpret_cast<std::intptr_t>(text.c_str());
      case sci::kGetFirstVisibleLine:
        return firstVisible;
      case sci::kSetFirstVisibleLine:
        ScrollTo(wl);
        return 0;
      case sci::kLineScroll:
        ScrollTo(firstVisible + static_cast<long>(l));
        return 0;
      case sci::kLinesOnScreen:
        return linesOnScreen;
      case sci::kGetLineCount:
        return LineCount();
      case sci::kLineFromPosition:
        return LineOf(Clamp(wl));
      case sci::kPositionFromLine: {
        auto starts = LineStarts();
        return wl >= 0 && wl < static_cast<long>(starts.size()) ? starts[w] : -1;
      }
      case sci::kGetLineEndPosition:
        return LineEnd(wl);
      case sci::kGetColumn:
        return Clamp(wl) - LineStarts()[static_cast<std::size_t>(LineOf(Clamp(wl)))];
      case sci::kGoToPos:
        anchor = caret = Clamp(wl);
        return 0;
      case sci::kSetSel:
        anchor = Clamp(wl);
        // A negative end means the end of the text. The caret may lie before the anchor, so the
        // selection queries sort the two.
        caret = l < 0 ? static_cast<long>(text.size()) : Clamp(static_cast<long>(l));
        return 0;
      case sci::kSetAnchor:
        anchor = Clamp(wl);
        return 0;
      case sci::kSetCurrentPos:
        caret = Clamp(wl);
        return 0;
      case sci::kGetSelectionStart:
        return std::min(anchor, caret);
      case sci::kGetSelectionEnd:
        return std::max(anchor, caret);
      case sci::kGetCurrentPos:
        return caret;
      case sci::kDocumentEnd:
        anchor = caret = static_cast<long>(text.size());
        return 0;
      case sci::kPointYFromPosition:
        return (LineOf(Clamp(static_cast<long>(l))) - firstVisible) * 10;
      case sci::kPositionFromPoint: {
        auto starts = LineStarts();
        // The point is ignored and the start of the top line returned. The min is needed because
        // firstVisible is not adjusted when the text loses lines.
        return starts[static_cast<std::size_t>(std::min(firstVisible, LineCount() - 1))];
      }
      case sci::kSetEOLMode:
        eolMode = static_cast<int>(w);
        return 0;
      case sci::kConvertEOLs: {
        std::string converted;
        const char* end = w == sci::kEolCRLF ? "\r\n" : w == sci::kEolCR ? "\r" : "\n";
        for (std::size_t p = 0; p < text.size(); ++p) {
          // Steps over the CR of a CRLF so that the pair yields one line end, not two.
          if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
          if (text[p] == '\r' || text[p] == '\n')
            converted += end;
          else
            converted += text[p];
        }
        text = converted;
        return 0;
      }
      case sci::kSetSavePoint:
        saved = text;
        return 0;
      case sci::kEnsureVisible:
        return 0;
      case sci::kFindText: {
        auto* find = reinterpret_cast<sci::TextToFind*>(l);
        long end = 0;
        const long at =
            Find(static_cast<int>(w), find->chrg.cpMin, find->chrg.cpMax, find->lpstrText, end);
        if (at < 0) return -1;
        // Written only on a match; after -1 the caller's chrgText keeps its old values.
        find->chrgText.cpMin = at;
        find->chrgText.cpMax = end;
        return at;
      }
      case sci::kReplaceSel:
        // Goes through Type, so it is refused while read-only and otherwise leaves the caret
        // behind the new text.
        Type(reinterpret_cast<const char*>(l));
        return 0;
      default:
        // A message without a case silently gets 0, so code that starts sending a new one and
        // needs a real answer needs a case here.
        return 0;
    }
  }
};

}  // namespace largefiletest
