/*
 * Holds the evaluator's decisions that depend only on values passed in. Document access comes
 * through two callbacks: one locates a JSON Pointer in the active view, the other lists the names
 * stored under a pointer. Both functions that take them accept an empty callback and then report
 * nothing found.
 */
#include "frame/panes/XPathPaneRules.h"

#include <set>

#include "foundation/TextFormat.h"

std::u16string XPathEntryKindName(std::int32_t kind) {
  switch (kind) {
    case kXPathEntryNode:
      return u"Node";
    case kXPathEntryValue:
      return u"Value";
    case kXPathEntryFunction:
      return u"Function";
    case kXPathEntryError:
      return u"Error";
    default:
      return u"Info";
  }
}

std::vector<LXPathEntry> JSONPointerEntries(int viewKind, bool onTyping, bool largeFileEditing,
                                            const std::function<LJSONPointerAnswer()>& locate) {
  std::vector<LXPathEntry> entries;
  auto add = [&entries](std::int32_t kind, std::u16string text) {
    LXPathEntry entry;
    entry.kind = kind;
    entry.text = std::move(text);
    entries.push_back(std::move(entry));
  };
  // Keeps its defaults when the view refuses or locate is empty, so the "Unable to locate" error
  // entry follows a refusal entry as well.
  LJSONPointerAnswer answer;
  if (viewKind == 1 && onTyping) {
    add(kXPathEntryInfo, u"\"Evaluate on typing\" is not supported for Large File view.");
  } else if (viewKind == 1 && largeFileEditing) {
    add(kXPathEntryError,
        u"Evaluation is not supported for Large File view while editing mode is active.");
  } else if (locate) {
    answer = locate();
  }
  if (answer.located) {
    add(kXPathEntryInfo,
        answer.line > 0 || answer.column > 0
            ? FormatText(u"JSONPointer located at Line %d, Pos %d", answer.line, answer.column)
            : std::u16string(u"JSONPointer located"));
  } else {
    add(kXPathEntryError, answer.errorText.empty()
                              ? std::u16string(u"Unable to locate JSONPointer in document.")
                              : answer.errorText);
  }
  return entries;
}

LXPathCompletion XPathCompletionNames(
    std::u16string_view expression,
    const std::function<std::vector<std::u16string>(const std::u16string&)>& namesUnder) {
  LXPathCompletion completion;
  // Everything before the last slash names the parent. For "/a/b" the slash is at 2, the parent is
  // "/a" and typedLength is 4 - 2 - 1 = 1; for "/" the parent is empty and typedLength is 0.
  const std::size_t slash = expression.rfind(u'/');
  if (expression.empty() || slash == std::u16string_view::npos || !namesUnder) return completion;
  std::set<std::u16string> names;
  for (const std::u16string& stored : namesUnder(std::u16string(expression.substr(0, slash)))) {
    std::u16string name;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      // Decodes in a single pass, so "~01" becomes "~1" and not "/". A tilde not followed by 0 or
      // 1 is kept as it is.
      if (stored[i] == u'~' && i + 1 < stored.size() &&
          (stored[i + 1] == u'0' || stored[i + 1] == u'1')) {
        name += stored[++i] == u'1' ? u'/' : u'~';
      } else {
        name += stored[i];
      }
    }
    if (!name.empty()) names.insert(std::move(name));
  }
  completion.names.assign(names.begin(), names.end());
  // The names are not filtered by the typed part; its length only tells the caller how much was
  // typed.
  completion.typedLength = static_cast<int>(expression.size() - slash - 1);
  return completion;
}
