/*
 * Searches, selects, replaces and indents text in the editing component purely by sending it
 * messages, so no copy of the whole text is kept here. A search runs the pattern code straight
 * over the component's own characters and turns a match into the selection; a later replace tests
 * that selection again before changing it. The reason for a failed search or replace is kept until
 * the next one starts. The direct function has to be set first: without it messages answer 0, and
 * nothing is found, selected or inserted.
 */
#include "editor/views/LQuorriScintillaAccessor.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "editor/views/ScintillaMessages.h"
#include "foundation/StringConvert.h"

namespace {

// Lines this long or longer are not copied for their indentation.
constexpr std::intptr_t kLineBufferSize = 4000;

}  // namespace

std::intptr_t LQuorriScintillaAccessor::Send(unsigned int message, std::uintptr_t wParam,
                                             std::intptr_t lParam) const {
  if (directFunction_ == nullptr) return 0;
  return directFunction_(directPointer_, message, wParam, lParam);
}

// The view points into the component's own memory. The null test keeps a non-zero length from
// being paired with a null pointer.
std::string_view LQuorriScintillaAccessor::ComponentText() const {
  const std::intptr_t length = Send(sci::kGetLength);
  if (length <= 0) return {};
  const auto* characters = reinterpret_cast<const char*>(Send(sci::kGetCharacterPointer));
  if (characters == nullptr) return {};
  return std::string_view(characters, static_cast<std::size_t>(length));
}

bool LQuorriScintillaAccessor::FindText(std::u16string_view text, bool matchCase, bool wholeWord,
                                        bool fromSelectionEnd, bool regularExpression) {
  searchProblem_.clear();
  if (text.empty() || directFunction_ == nullptr) return false;
  const std::string_view content = ComponentText();
  // Starting at the selection's end makes repeated searches move on: with a match at 10 to 14
  // selected, the next search begins at 14. The clamp keeps a negative answer from turning into a
  // huge unsigned offset.
  const std::size_t from =
      fromSelectionEnd
          ? static_cast<std::size_t>(std::max<std::intptr_t>(0, Send(sci::kGetSelectionEnd)))
          : 0;
  const LTextPattern pattern{std::u16string(text), matchCase, wholeWord, regularExpression};
  const LTextSearchResult found = FindTextPattern(content, from, content.size(), pattern);
  if (found.status != LTextSearchStatus::Found) {
    searchProblem_ = found.message;
    return false;
  }
  SelectRange(static_cast<int>(found.start), static_cast<int>(found.end));
  return true;
}

bool LQuorriScintillaAccessor::ReplaceSelectedMatch(const LTextPattern& pattern,
                                                    std::u16string_view replacement) {
  searchProblem_.clear();
  if (directFunction_ == nullptr) return false;
  const std::intptr_t start = Send(sci::kGetSelectionStart);
  const std::intptr_t end = Send(sci::kGetSelectionEnd);
  // An empty selection is refused, so a pattern that can match nothing at all does not insert text
  // at the caret.
  if (start < 0 || end <= start) return false;
  const std::string_view content = ComponentText();
  // The match call receives these bytes as the plain replacement and fills in the groups, so they
  // are sent only after it has succeeded.
  std::string bytes = Utf16ToUtf8(replacement);
  const LTextSearchResult match = MatchTextPatternAt(content, static_cast<std::size_t>(start),
                                                     static_cast<std::size_t>(end), pattern, bytes);
  if (match.status != LTextSearchStatus::Found) {
    searchProblem_ = match.message;
    return false;
  }
  Send(sci::kReplaceSel, 0, reinterpret_cast<std::intptr_t>(bytes.c_str()));
  return true;
}

void LQuorriScintillaAccessor::SelectRange(int start, int end) {
  if (start < 0 || end < start || directFunction_ == nullptr) return;
  auto startLine = Send(sci::kLineFromPosition, static_cast<std::uintptr_t>(start));
  auto endLine = Send(sci::kLineFromPosition, static_cast<std::uintptr_t>(end));
  // Only a line inside a folded block needs it: with lines wrapped, making
  // a line visible first wraps the whole text.
  for (const std::intptr_t line : {startLine, endLine})
    if (line >= 0 && Send(sci::kGetLineVisible, static_cast<std::uintptr_t>(line)) == 0)
      Send(sci::kEnsureVisible, static_cast<std::uintptr_t>(line));
  std::intptr_t onScreen = Send(sci::kLinesOnScreen);
  if (onScreen + Send(sci::kGetFirstVisibleLine) < startLine + 2) {
    std::intptr_t first = startLine - onScreen / 2;
    Send(sci::kSetFirstVisibleLine, static_cast<std::uintptr_t>(first < 0 ? 0 : first));
  }
  Send(sci::kSetSel, static_cast<std::uintptr_t>(start), end);
}

void LQuorriScintillaAccessor::GetSelectedText(std::u16string& text) {
  text.clear();
  // The call without a buffer only asks for the size; the second one fills the buffer, which has
  // one byte to spare.
  std::intptr_t n = Send(sci::kGetSelText);
  if (n <= 0 || n >= INT_MAX) return;
  std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
  Send(sci::kGetSelText, 0, reinterpret_cast<std::intptr_t>(buffer.data()));
  // The component counts the terminating zero in its answer.
  std::size_t length = static_cast<std::size_t>(n);
  while (length > 0 && buffer[length - 1] == '\0') --length;
  text = Utf8ToUtf16(std::string_view(buffer.data(), length));
}

std::string LQuorriScintillaAccessor::PreviousLineIndentation(int line) const {
  if (line < 1) return {};
  std::intptr_t length = Send(sci::kLineLength, static_cast<std::uintptr_t>(line - 1));
  if (length <= 0 || length >= kLineBufferSize) return {};
  std::string previous(static_cast<std::size_t>(length), '\0');
  Send(sci::kGetLine, static_cast<std::uintptr_t>(line - 1),
       reinterpret_cast<std::intptr_t>(previous.data()));
  // Line-end characters are not in the set, so a blank line "\t\r\n" yields just "\t". When the
  // line holds nothing but spaces and tabs, all of it is the indentation.
  std::size_t indent = previous.find_first_not_of(" \t");
  return previous.substr(0, indent == std::string::npos ? previous.size() : indent);
}

// The caret already stands on the new line, so the line before it is the one to copy from.
// Replacing the empty selection also leaves the caret behind the inserted indentation.
void LQuorriScintillaAccessor::IndentNewLine() {
  auto line =
      Send(sci::kLineFromPosition, static_cast<std::uintptr_t>(Send(sci::kGetSelectionEnd)));
  std::string indent = PreviousLineIndentation(static_cast<int>(line));
  if (!indent.empty()) Send(sci::kReplaceSel, 0, reinterpret_cast<std::intptr_t>(indent.c_str()));
}

// Inserts at the line's start by position, so the selection is not replaced as it is in
// IndentNewLine.
void LQuorriScintillaAccessor::IndentLineLikePrevious(int line) {
  std::string indent = PreviousLineIndentation(line);
  if (indent.empty()) return;
  Send(sci::kInsertText,
       static_cast<std::uintptr_t>(Send(sci::kPositionFromLine, static_cast<std::uintptr_t>(line))),
       reinterpret_cast<std::intptr_t>(indent.c_str()));
}
