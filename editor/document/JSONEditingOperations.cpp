/*
 * Supports two editor commands on JSON text: finding and decoding an escaped token, and moving a
 * subschema to "definitions" with a $ref left in its place. The conversion parses the text into a
 * tree, changes the tree through JSON Patch operations built as text, and serializes it again. The
 * refusal text splits the pointer and picks the keyword with the same helpers as the conversion,
 * so both speak of the same segments. Results go to output parameters; the caller's text is not
 * touched.
 */
#include "editor/document/JSONEditingOperations.h"

#include <memory>
#include <vector>

#include "foundation/JSONEscape.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

namespace {

constexpr int kStyleKey = 2;
constexpr int kStyleString = 4;

// The segments of a pointer as written: "/a/b~1c" gives "a", "b~1c".
std::vector<std::u16string> SplitPointerAsWritten(std::u16string_view pointer) {
  std::vector<std::u16string> segments;
  // An empty pointer or one without a leading slash has no segments, which callers see as no
  // subschema keyword. A trailing slash does count: "/a/" gives "a" and an empty segment.
  if (pointer.empty() || pointer.front() != u'/') return segments;
  std::size_t start = 1;
  for (;;) {
    const std::size_t slash = pointer.find(u'/', start);
    // For the last segment `slash` is npos and the length becomes huge; substr cuts it at the end
    // of the pointer.
    segments.emplace_back(pointer.substr(start, slash - start));
    if (slash == std::u16string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

// Quotes and escapes text for use inside an operation. Without it a quote or backslash in a member
// name would break the operation's JSON.
std::u16string JSONString(std::u16string text) {
  EscapeJSONStringValue(text);
  return u"\"" + text + u"\"";
}

// Parses an operation text and applies its one element to the tree.
bool ApplyOperation(const std::u16string& operationText, LJSONNode*& root) {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> operation = ParseJSONTextToTree(operationText, true, wellFormed);
  if (!operation || !wellFormed || operation->GetChildCount() != 1) return false;
  int code = 0;
  std::u16string message;
  // `root` is passed by reference, so the patch can put another node in its place; the caller has
  // to compare it with its tree afterwards.
  return ApplyJSONPatch(operation->GetChild(0), root, code, message);
}

}  // namespace

bool FindUnescapeTokenRange(const LStyledTextReader& text, std::int64_t selectionStart,
                            std::int64_t& start, std::int64_t& end) {
  if (selectionStart < 0) return false;
  const std::int64_t documentEnd = text.LineEndPosition(text.LineFromPosition(text.Length()));
  const int style = text.StyleAt(selectionStart);
  if (style != kStyleKey && style != kStyleString) return false;
  // The run is left on both sides: `start` ends on the character before it, or at 0, and `end` on
  // the one after it. For [ "ab" ] with quotes in string style and the selection at 3, they become
  // 1 and 6.
  start = selectionStart;
  while (start > 0 && text.StyleAt(start) == style) --start;
  end = selectionStart + 1;
  while (end < documentEnd && text.StyleAt(end) == style) ++end;
  // Both outputs are already written when this is false, so they count only when the result is
  // true.
  return end + 1 < documentEnd;
}

std::u16string UnescapeJSONTextForEditor(std::u16string_view text) {
  std::u16string decoded(text);
  int count = 0;
  UnescapeJSONString(decoded, count);
  return decoded;
}

namespace {

// The deepest keyword of the pointer that holds subschemas (an index into
// `segments`), or segments.size() when there is none.
std::size_t DeepestSubschemaKeyword(const std::vector<std::u16string>& segments) {
  // Searches from the end, so the innermost keyword wins: /properties/a/items/oneOf/0 gives index
  // 3, the oneOf. The decrement inside the test lets the unsigned index stop after 0.
  for (std::size_t i = segments.size(); i-- > 0;) {
    const std::u16string& s = segments[i];
    if (s == u"properties" || s == u"additionalProperties" || s == u"items" || s == u"not" ||
        s == u"oneOf" || s == u"anyOf" || s == u"allOf")
      return i;
  }
  return segments.size();
}

}  // namespace

std::u16string ConvertToRefRefusalText(LConvertToRefOutcome outcome, std::u16string_view pointer) {
  const std::vector<std::u16string> segments = SplitPointerAsWritten(pointer);
  const std::size_t keyword = DeepestSubschemaKeyword(segments);
  // Covers two cases at once: no keyword, where the index equals the size, and a keyword at the
  // very end with no subschema named after it.
  if (keyword + 1 >= segments.size()) return {};
  if (outcome == LConvertToRefOutcome::kSingleSchemaKeyword)
    return u"Unable to convert to $ref: \"" + segments[keyword] +
           u"\" holds a single schema, not a named subschema that could move to "
           u"\"definitions\".";
  if (outcome == LConvertToRefOutcome::kDefinitionExists)
    return u"Unable to convert to $ref: \"definitions\" already holds \"" + segments[keyword + 1] +
           u"\", which would be replaced.";
  return {};
}

// For /properties/address the subschema is copied to /definitions/address, its old place gets {
// "$ref": "#/definitions/address" }, and referencePointer becomes /properties/address/$ref. Both
// output strings are written only on kConverted.
LConvertToRefOutcome ConvertSubschemaToRefInText(std::u16string_view text,
                                                 std::u16string_view pointer,
                                                 std::u16string_view indentUnit,
                                                 std::u16string& converted,
                                                 std::u16string& referencePointer) {
  const std::vector<std::u16string> segments = SplitPointerAsWritten(pointer);
  const std::size_t keyword = DeepestSubschemaKeyword(segments);
  if (keyword + 1 >= segments.size()) return LConvertToRefOutcome::kNoSubschemaKeyword;

  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, true, wellFormed);
  if (!tree || !wellFormed) return LConvertToRefOutcome::kNotWellFormed;

  std::u16string keywordPointer;
  // Segments are joined as written, so an escape such as ~1 in a name stays valid in every pointer
  // built from it.
  for (std::size_t i = 0; i <= keyword; ++i) keywordPointer += u"/" + segments[i];
  const std::u16string& name = segments[keyword + 1];
  const std::u16string subschemaPointer = keywordPointer + u"/" + name;
  const std::u16string& word = segments[keyword];
  LJSONNode* keywordValue = FindJSONNodeByPointer(tree.get(), keywordPointer);
  // These keywords hold the schema directly, so the next segment is one of its keywords and not a
  // subschema's name. An "items" array passes, and its index then serves as the definition's name.
  if (word == u"not" || word == u"additionalProperties" ||
      (word == u"items" && keywordValue && keywordValue->GetKind() == kJSONNodeKindObject))
    return LConvertToRefOutcome::kSingleSchemaKeyword;
  if (FindJSONNodeByPointer(tree.get(), subschemaPointer) == nullptr)
    return LConvertToRefOutcome::kPatchFailed;
  // Checked before any change, because a copy onto an existing member would replace that
  // definition.
  const std::u16string definitionPointer = u"/definitions/" + name;
  if (FindJSONNodeByPointer(tree.get(), definitionPointer) != nullptr)
    return LConvertToRefOutcome::kDefinitionExists;

  LJSONNode* root = tree.get();
  // Tried first on the tree as it is; JSON Patch needs the target's parent, so this fails while
  // "definitions" is missing and is repeated once it has been added.
  const std::u16string copy = u"{ \"op\": \"copy\", \"from\": " + JSONString(subschemaPointer) +
                              u", \"path\": " + JSONString(definitionPointer) + u" }";
  bool copied = ApplyOperation(copy, root);
  // "definitions" is made only when missing: an add over a member of
  // another kind would replace what it holds.
  if (!copied && FindJSONNodeByPointer(root, u"/definitions") == nullptr &&
      ApplyOperation(u"{ \"op\": \"add\", \"path\": \"/definitions\", \"value\": { } }", root))
    copied = ApplyOperation(copy, root);
  if (!copied) return LConvertToRefOutcome::kPatchFailed;
  // Has to follow the copy: done first, it would overwrite the subschema, and the copy would then
  // hold only the reference.
  const std::u16string replace = u"{ \"op\": \"replace\", \"path\": " +
                                 JSONString(subschemaPointer) + u", \"value\": { \"$ref\": " +
                                 JSONString(u"#/definitions/" + name) + u" } }";
  // Only `tree` is serialized below, so a patch that moved the root to another node counts as
  // failed.
  if (!ApplyOperation(replace, root) || root != tree.get())
    return LConvertToRefOutcome::kPatchFailed;
  converted.clear();
  // The whole text is written anew from the tree, indented with indentUnit, not just the two
  // places that changed.
  SerializeJSONNode(tree.get(), converted, 0, indentUnit);
  referencePointer = subschemaPointer + u"/$ref";
  return LConvertToRefOutcome::kConverted;
}
