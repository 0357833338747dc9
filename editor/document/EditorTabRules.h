#pragma once
// The rules of the editor window's two tab groups that need no window: where
// the groups go, which tab Ctrl+Tab and closing select, the titles of new
// documents and tabs, and the encoding text of the status bar.

#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"

struct LTabGroupRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const LTabGroupRect&, const LTabGroupRect&) = default;
};

struct LTabGroupLayout {
  LTabGroupRect left;
  LTabGroupRect right;
};

// Unsplit, the left group fills the client area and the right one shrinks to
// nothing at its origin; split, the two share it with a gap between them.
LTabGroupLayout TabGroupLayout(int left, int top, int right, int bottom, bool split);

// The tab Ctrl+Tab (or Ctrl+Shift+Tab, `backwards`) selects, wrapping around;
// -1 when the group has no tab.
int CycledTabIndex(int current, int count, bool backwards);

// The tab that becomes active when tab `closed` of `count` tabs closes: the
// next one, or the previous one when the last tab closes; -1 when none is left.
int TabActivatedAfterClose(int closed, int count);

// "Untitled1" for the first new document: `counter` is the number of new
// documents titled so far.
std::u16string UntitledTitle(int counter);

// The display name, with "*" while the document is modified.
std::u16string TabTitle(std::u16string_view displayName, bool modified);

// The encoding's name, then " BOM" with a byte-order mark and " LE" for
// little-endian text.
std::u16string EncodingStatusText(TextEncoding encoding, bool byteOrderMark, bool notLittleEndian);
