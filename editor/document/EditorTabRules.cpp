/*
 * Computes tab group geometry, tab indices and display texts from plain arguments. The functions
 * share no state and none calls another, so they may be called in any order.
 */
#include "editor/document/EditorTabRules.h"

LTabGroupLayout TabGroupLayout(int left, int top, int right, int bottom, bool split) {
  LTabGroupLayout layout;
  if (!split) {
    layout.left = {left, top, right - left, bottom - top};
    layout.right = {left, top, 0, 0};
    return layout;
  }
  // Across a client area from 0 to 1000 the left group is 498 wide, the gap of 4 ends at x = 502,
  // and the right group is 496 wide, leaving 2 free at the right edge.
  const int width = (right - left) / 2 - 2;
  layout.left = {left, top, width, bottom - top};
  const int x = left + width + 4;
  layout.right = {x, top, right - x - 2, bottom - top};
  return layout;
}

int CycledTabIndex(int current, int count, bool backwards) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return 0;
  if (backwards) return current == 0 ? count - 1 : current - 1;
  return current + 1 == count ? 0 : current + 1;
}

int TabActivatedAfterClose(int closed, int count) {
  // Closing tab 0 of 3 gives 0, the place the old tab 1 moves to; closing tab 2 of 3 gives 1.
  if (count <= 1 || closed < 0 || closed >= count) return -1;
  // The index as it will be once the closed tab is gone.
  return closed + 1 < count ? closed : closed - 1;
}

std::u16string UntitledTitle(int counter) {
  std::u16string title = u"Untitled";
  for (char c : std::to_string(counter + 1)) title.push_back(static_cast<char16_t>(c));
  return title;
}

std::u16string TabTitle(std::u16string_view displayName, bool modified) {
  std::u16string title(displayName);
  if (modified) title += u"*";
  return title;
}

std::u16string EncodingStatusText(TextEncoding encoding, bool byteOrderMark, bool notLittleEndian) {
  std::u16string text = EncodingToName(encoding);
  if (byteOrderMark) text += u" BOM";
  if (!notLittleEndian) text += u" LE";
  return text;
}
