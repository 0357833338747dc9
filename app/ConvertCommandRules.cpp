/*
 * The parts of the convert commands that need no window: output names, the pointer/value table,
 * and reading and applying a JSON Patch. They take text and give back text, with failures as a
 * false result or an entry in the results record, so the commands can use them alike for files and
 * for open documents. A patch is parsed once by ParseJSONPatchText, and its operations are then
 * applied by ApplyJSONPatchToText to each target text.
 */
#include "app/ConvertCommandRules.h"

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
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

std::u16string ConvertedFileName(std::u16string_view input, std::u16string_view extension) {
  return RemoveFileExtension(input) + std::u16string(extension);
}

std::u16string PatchedFileName(std::u16string_view input) {
  return RemoveFileExtension(input) + u"-patched.json";
}

// `extension` is appended as it is and may carry more than an extension: data.json with
// "-pointer-values.csv" becomes data-pointer-values.csv.
std::u16string ConvertedDocumentTitle(std::u16string_view displayName,
                                      std::u16string_view extension) {
  std::u16string ignored;
  return SplitFileExtension(displayName, ignored) + std::u16string(extension);
}

// Writes one line per entry, the pointer, a tab and the value. False, with an empty table, for
// empty or malformed text and for text that yields no entries.
bool JSONPointerValueTable(std::u16string_view text, std::u16string& table) {
  table.clear();
  if (text.empty()) return false;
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
    // The value is quoted by the rules for a tab as separator, so a tab inside it does not start a
    // new column.
    table += QuoteCSVField(first->second.text, false, u"\t");
    table += u'\n';
    entries.erase(first);
  }
  return true;
}

// `operations` points into `tree`, so the returned record must be kept while the operations are
// used. It stays null for malformed text and for a top value that is not an array.
LParsedJSONPatch ParseJSONPatchText(std::u16string_view text) {
  LParsedJSONPatch parsed;
  bool wellFormed = false;
  parsed.tree = ParseJSONTextToTree(text, kStrictNumbers, wellFormed);
  if (!parsed.tree || !wellFormed) return parsed;
  const LJSONNode* top = parsed.tree.get();
  // A root with a single child is taken as the wrapper around the top value and is stepped
  // through.
  if (top->GetChildCount() == 1) top = top->GetChild(0);
  if (top && top->kind == kJSONNodeKindArray) parsed.operations = top;
  return parsed;
}

namespace {

// Owns a tree whose root the operations may replace or remove.
struct OwnedRoot {
  // Deletes whatever root is current on each way out. It must not be copied, as both copies would
  // delete the same node.
  LJSONNode* node = nullptr;
  ~OwnedRoot() { delete node; }
};

// A missing root and a document node without children both count as empty.
bool HoldsNoValue(const LJSONNode* root) {
  return !root || (root->kind == kJSONNodeKindDocument && root->children.empty());
}

// Deeper than the JSON reader accepts: such a text could not be read back.
bool NestsTooDeep(const LJSONNode* root) {
  // Uses its own stack instead of recursion, so a very deep tree can't exhaust the call stack.
  // Each node is paired with the number of containers above it: in [[1]] the outer array has depth
  // 1, the inner one 2, and the number stays at 2. The root must not be null.
  std::vector<std::pair<const LJSONNode*, std::uint32_t>> pending{{root, 0}};
  while (!pending.empty()) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    const bool container = node->kind == kJSONNodeKindObject || node->kind == kJSONNodeKindArray;
    const std::uint32_t depth = above + (container ? 1 : 0);
    // A depth equal to the limit still passes.
    if (depth > kJSONMaxNestingDepth) return true;
    for (const LJSONNode* child : node->children)
      if (child) pending.emplace_back(child, depth);
  }
  return false;
}

}  // namespace

// Applies the operations all or none as far as the caller sees: `patched` is set only at the very
// end, and a failure leaves it alone and adds an error to `results`.
bool ApplyJSONPatchToText(const LJSONNode& operations, std::u16string_view text,
                          std::u16string_view indentUnit, std::u16string& patched,
                          LValidateResults& results) {
  bool wellFormed = false;
  OwnedRoot root;
  root.node = ParseJSONTextToTree(text, kStrictNumbers, wellFormed).release();
  // An empty text is an empty document the operations may fill.
  if (!root.node || !(wellFormed || text.empty())) {
    AddTaskResult(results, kTaskError,
                  u"The JSON data file can't be parsed. Maybe the JSON is not well-formed.");
    return false;
  }
  // Each operation works on the outcome of the one before, and the first failure ends the run. The
  // index in the message counts from 0, so a failing third operation is reported as 2.
  for (std::size_t i = 0; i < operations.GetChildCount(); ++i) {
    int code = kJSONPatchNone;
    std::u16string message;
    // Remembered so that only the step from a value to none is refused; a document that was empty
    // before the operation may stay empty.
    const bool hadValue = !HoldsNoValue(root.node);
    bool applied = ApplyJSONPatch(operations.GetChild(i), root.node, code, message);
    // Removing the whole document leaves no JSON text to write.
    if (applied && hadValue && HoldsNoValue(root.node)) {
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
  // Checked after the last operation, since adding a value inside a nested one can take a tree
  // past the limit although the text read was within it.
  if (root.node && NestsTooDeep(root.node)) {
    AddTaskResult(results, kTaskError,
                  FormatText(u"The patched document nests objects and arrays deeper than %d "
                             u"levels, more than a JSON reader accepts; it is not written.",
                             static_cast<int>(kJSONMaxNestingDepth)));
    return false;
  }
  std::u16string out;
  if (root.node) SerializeJSONNode(root.node, out, 0, indentUnit);
  patched = std::move(out);
  return true;
}
