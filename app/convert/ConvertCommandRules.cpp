/*
 * Computes output names and transforms JSON texts in memory, without a window or a file. The
 * pointer table comes from a parser run whose sink collects the values by their pointers. For a
 * patch, ParseJSONPatchText comes first and yields the array of operations, which
 * ApplyJSONPatchToText then applies to the tree of one target text. Its failures are added as
 * findings to the caller's result set, so one parsed patch can serve many targets, each with its
 * own findings.
 */
#include "app/convert/ConvertCommandRules.h"

#include <utility>
#include <vector>

#include "convert/ConversionTaskResults.h"
#include "convert/LCSVOutputFromJSON.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "json/JSONEventParser.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONNode.h"
#include "json/JSONNodeLayout.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

std::u16string ConvertedFileName(std::u16string_view input, std::u16string_view extension) {
  return RemoveFileExtension(input) + std::u16string(extension);
}

std::u16string PatchedFileName(std::u16string_view input) {
  return RemoveFileExtension(input) + u"-patched.json";
}

std::u16string ConvertedDocumentTitle(std::u16string_view displayName,
                                      std::u16string_view extension) {
  std::u16string ignored;
  return SplitFileExtension(displayName, ignored) + std::u16string(extension);
}

bool JSONPointerValueTable(std::u16string_view text, std::u16string& table) {
  table.clear();
  if (text.empty()) return false;
  // The sink needs a buffer to be constructed, but the result is taken from its path map and the
  // buffer is not read.
  LMemChunkBuffer unused;
  LJSON_ANTLR_InterfaceImpl sink(&unused);
  sink.SetInstanceDataCallback(true, nullptr);
  // Pointer tokens as they are, not between quotes.
  sink.SetInstanceDataMode(false);
  if (!ParseJSONTextWithSink(text, &sink, kLenientNumbers, kWithLexerErrors) || sink.HasError())
    return false;
  LJSONInstancePathMap& entries = sink.GetPathInfoMap();
  if (entries.empty()) return false;
  // The map is ordered by the pointers' code units; each entry leaves it as
  // soon as it is written, so the table and the map are never both whole.
  while (!entries.empty()) {
    auto first = entries.begin();
    table += first->first;
    table += u'\t';
    // Quoted with the tab as separator, so that a tab inside a value does not start another
    // column.
    table += QuoteCSVField(first->second.text, false, u"\t");
    table += u'\n';
    entries.erase(first);
  }
  return true;
}

LParsedJSONPatch ParseJSONPatchText(std::u16string_view text) {
  LParsedJSONPatch parsed;
  bool wellFormed = false;
  parsed.tree = ParseJSONTextToTree(text, kStrictNumbers, wellFormed);
  if (!parsed.tree || !wellFormed) return parsed;
  const LJSONNode* top = parsed.tree.get();
  // Steps from the document node to its single top-level value. For a text such as [{...}] that is
  // the array; for {...} it is an object, and `operations` stays null.
  if (top->GetChildCount() == 1) top = top->GetChild(0);
  // Points into `tree`, so it is valid only as long as the tree in the same struct is kept.
  if (top && top->kind == kJSONNodeKindArray) parsed.operations = top;
  return parsed;
}

namespace {

// Owns a tree whose root the operations may replace or remove.
struct OwnedRoot {
  LJSONNode* node = nullptr;
  ~OwnedRoot() { delete node; }
};

}  // namespace

bool ApplyJSONPatchToText(const LJSONNode& operations, std::u16string_view text,
                          std::u16string_view indentUnit, std::u16string& patched,
                          LValidateResults& results) {
  bool wellFormed = false;
  OwnedRoot root;
  // Released from the smart pointer because ApplyJSONPatch takes the root by reference and may
  // exchange it; OwnedRoot deletes whichever node stands there at the end, on each way out.
  root.node = ParseJSONTextToTree(text, kStrictNumbers, wellFormed).release();
  // An empty text is an empty document the operations may fill.
  if (!root.node || !(wellFormed || text.empty())) {
    AddTaskResult(results, kTaskError,
                  u"The JSON data file can't be parsed. Maybe the JSON is not well-formed.");
    return false;
  }
  // Only what the operations change is written anew.
  LJSONTextLayout layout;
  // Recorded before the first operation, while the tree still matches the text it was parsed from.
  RecordJSONTreeLayout(layout, text, root.node, indentUnit);
  for (std::size_t i = 0; i < operations.GetChildCount(); ++i) {
    int code = kJSONPatchNone;
    std::u16string message;
    // Compared with the state afterwards: a document that was empty before has no value to lose,
    // so only an operation that takes the value away is refused.
    const bool hadValue = !JSONTreeHoldsNoValue(root.node);
    bool applied = ApplyJSONPatch(operations.GetChild(i), root.node, code, message);
    // Removing the whole document leaves no JSON text to write.
    if (applied && hadValue && JSONTreeHoldsNoValue(root.node)) {
      applied = false;
      message = u"The operation removes the whole document.";
    }
    if (!applied) {
      AddTaskResult(results, kTaskError,
                    FormatText(u"Unable to apply patch with index %d.\n", static_cast<int>(i)) +
                        EscapeHTMLText(message));
      return false;
    }
  }
  // Checked once after the last operation, because the intermediate trees are not written and may
  // nest deeper than the final one.
  if (root.node && JSONTreeNestsTooDeep(root.node)) {
    AddTaskResult(results, kTaskError,
                  FormatText(u"The patched document nests objects and arrays deeper than %d "
                             u"levels, more than a JSON reader accepts; it is not written.",
                             static_cast<int>(kJSONMaxNestingDepth)));
    return false;
  }
  // Written to a local first; `patched` is assigned after the last check that can fail.
  std::u16string out;
  WriteJSONTreeText(root.node, layout, indentUnit, out);
  patched = std::move(out);
  return true;
}
