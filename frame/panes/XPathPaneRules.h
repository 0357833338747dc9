#pragma once
// The XPath Evaluator's rules that need no window: the rows it lists, the
// JSON Pointer entries by view kind, and the names it offers after a "/".

#include <functional>
#include <string>
#include <vector>

#include "xml/java/XPathEvaluation.h"

// At most this many rows are listed; the entries behind them stay.
inline constexpr std::size_t kMaxXPathRows = 8001;
inline constexpr std::u16string_view kXPathRowLimitText =
    u"Reached maximal number of XPath results that can be displayed!";

// "Node", "Value", "Function", "Error", "Info".
std::u16string XPathEntryKindName(std::int32_t kind);
// The number of rows listed for `entries` entries.
inline std::size_t XPathRowCount(std::size_t entries) {
  return entries < kMaxXPathRows ? entries : kMaxXPathRows;
}

// What the active view answered for a JSON Pointer.
struct LJSONPointerAnswer {
  bool located = false;
  int line = 0;  // both 0 unless the text view located it
  int column = 0;
  std::u16string errorText;
};

// The entries of a JSON Pointer evaluation in a view of `viewKind` (0 text, 1
// large file, 2 grid, 3 JSON Schema); `locate` asks the view and is not
// called where the large-file view refuses.
std::vector<LXPathEntry> JSONPointerEntries(int viewKind, bool onTyping, bool largeFileEditing,
                                            const std::function<LJSONPointerAnswer()>& locate);

// The names offered after the last "/" of `expression`: the names stored under
// the text before it (`namesUnder`), JSON Pointer escapes decoded, sorted and
// without repeats; none without a "/". `typedLength` is the number of
// characters typed after the "/".
struct LXPathCompletion {
  std::vector<std::u16string> names;
  int typedLength = 0;
};
LXPathCompletion XPathCompletionNames(
    std::u16string_view expression,
    const std::function<std::vector<std::u16string>(const std::u16string&)>& namesUnder);
