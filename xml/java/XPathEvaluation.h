#pragma once
// XPath over an XML document's text for the XPath Evaluator: the expression
// runs in Saxon-HE in the process's Java machine (on the thread that made
// it), and each node of the result is found again in the position-tagged DOM
// of the same text, so that the editor can select it. The entries are what
// the evaluator lists: first an Info entry naming the context, then one entry
// per item of the result, or an Error entry that ends the list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of entries.
inline constexpr std::int32_t kXPathEntryNode = 0;
inline constexpr std::int32_t kXPathEntryValue = 1;
inline constexpr std::int32_t kXPathEntryFunction = 2;
inline constexpr std::int32_t kXPathEntryError = 3;
inline constexpr std::int32_t kXPathEntryInfo = 4;

// Entry texts longer than this are cut and end in "...".
inline constexpr std::size_t kXPathEntryTextLimit = 1000;

struct LXPathEntry {
  std::int32_t kind = kXPathEntryValue;
  std::u16string text;
  std::u16string detail;    // an error's code
  std::u16string nodePath;  // a node's location path (BuildXPathForDOMNode); empty otherwise
};

// Where the evaluation starts.
struct LXPathContext {
  // The caret's offset in the text (UTF-16 units); -1: the document node.
  std::int64_t caretOffset = -1;
  // A simple location path of the selection (grid views); used when not empty.
  std::u16string selectionPath;
  // The attribute at the caret, named in the context's description.
  std::u16string attributeName;
};

// What EvaluateXPathOnText made of the text.
enum class LXPathOutcome {
  Evaluated,      // the entries are there (an Error entry among them at most)
  NotWellFormed,  // the text has well-formedness errors: no entries
  NoJava,         // no Java machine: one Error entry saying so
};

LXPathOutcome EvaluateXPathOnText(std::u16string_view text, std::u16string_view documentPath,
                                  std::u16string_view expression, const LXPathContext& context,
                                  std::vector<LXPathEntry>& entries);

// An error message up to Saxon's error code or "[err:" (kept whole when one
// of them starts it).
std::u16string CutXPathErrorText(std::u16string_view message, std::u16string_view errorCode);
// The first kXPathEntryTextLimit units and "..." for a longer text.
std::u16string CapXPathEntryText(std::u16string text);
