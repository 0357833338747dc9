#pragma once
// What the windows that embed the editing component for documents share:
// finding, selecting and fetching text, and carrying a line's indentation to a
// new line. Every operation goes through the component's direct-call function,
// which is also where tests put an in-memory stand-in for the component.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/views/TextPatternSearch.h"

class LQuorriScintillaAccessor {
public:
  // The component's message function and its instance pointer, as the
  // component hands them out (its "direct function" and "direct pointer").
  using DirectFunction = std::intptr_t (*)(std::intptr_t pointer, unsigned int message,
                                           std::uintptr_t wParam, std::intptr_t lParam);

  virtual ~LQuorriScintillaAccessor() = default;

  // Set by the owner right after it created the component.
  void SetDirectFunction(DirectFunction function, std::intptr_t pointer) {
    directFunction_ = function;
    directPointer_ = pointer;
  }

  // Selects the first match from the selection end (or the text start) on;
  // never wraps. Regular expressions run on PCRE2 under its limits; a pattern
  // that does not compile or stops at a limit finds nothing and leaves its
  // reason in SearchProblem().
  bool FindText(std::u16string_view text, bool matchCase, bool wholeWord, bool fromSelectionEnd,
                bool regularExpression);
  // Replaces the selection by `replacement` when it is exactly one match of
  // the pattern (groups of a regular expression filled in); any other
  // selection is left alone. True when it replaced.
  bool ReplaceSelectedMatch(const LTextPattern& pattern, std::u16string_view replacement);
  // Why the last search or replace found nothing although the text may hold
  // a match (an invalid pattern, a limit); empty otherwise.
  const std::u16string& SearchProblem() const { return searchProblem_; }
  // Selects [start, end), unfolding both lines and scrolling the start line
  // into the middle when it is not on screen.
  void SelectRange(int start, int end);
  void GetSelectedText(std::u16string& text);
  // After a line feed was typed: the new line gets the previous line's indentation.
  void IndentNewLine();
  void IndentLineLikePrevious(int line);

private:
  std::intptr_t Send(unsigned int message, std::uintptr_t wParam = 0,
                     std::intptr_t lParam = 0) const;
  std::string PreviousLineIndentation(int line) const;

  // The component's whole text, without a copy; valid until the next change.
  std::string_view ComponentText() const;

  DirectFunction directFunction_ = nullptr;
  std::intptr_t directPointer_ = 0;
  std::u16string searchProblem_;
};

// The component's messages the accessor and its users send.
namespace sci {
inline constexpr unsigned int kInsertText = 2003;
inline constexpr unsigned int kGetLineEndPosition = 2136;
inline constexpr unsigned int kGetSelectionEnd = 2145;
inline constexpr unsigned int kFindText = 2150;
inline constexpr unsigned int kGetFirstVisibleLine = 2152;
inline constexpr unsigned int kGetLine = 2153;
inline constexpr unsigned int kGetLineCount = 2154;
inline constexpr unsigned int kSetSel = 2160;
inline constexpr unsigned int kGetSelText = 2161;
inline constexpr unsigned int kLineFromPosition = 2166;
inline constexpr unsigned int kPositionFromLine = 2167;
inline constexpr unsigned int kReplaceSel = 2170;
inline constexpr unsigned int kEnsureVisible = 2232;
inline constexpr unsigned int kGetLineVisible = 2228;
inline constexpr unsigned int kLineLength = 2350;
inline constexpr unsigned int kLinesOnScreen = 2370;
inline constexpr unsigned int kSetFirstVisibleLine = 2613;

inline constexpr int kFindWholeWord = 2;
inline constexpr int kFindMatchCase = 4;
inline constexpr int kFindRegularExpression = 0x200000;

// The component's search record; its positions are `long`.
struct CharacterRange {
  long cpMin;
  long cpMax;
};
struct TextToFind {
  CharacterRange chrg;
  const char* lpstrText;
  CharacterRange chrgText;
};
}  // namespace sci
