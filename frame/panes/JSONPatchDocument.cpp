// GCC 12 at -O2 takes the string copies of this file, once it inlines
// them, for overflows (-Warray-bounds, -Wrestrict, -Wstringop-overflow,
// -Wstringop-overread): false positives in the library's string templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "frame/panes/JSONPatchDocument.h"

#include <memory>

#include "foundation/JSONEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONValueEquality.h"
#include "json/SerializeJSONNode.h"

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A double quote, the plain text as JSON string content, a double quote.
// The text is the user's own: "&amp;" stands for itself.
void AppendJSONString(std::u16string& out, std::u16string_view text) {
  std::u16string escaped(text);
  EscapeJSONStringValue(escaped, LEscapeSource::PlainText);
  out += u'"';
  out += escaped;
  out += u'"';
}

// True when `text` is exactly one JSON value: the value is put into the patch
// text as it stands, so anything more would add members or operations.
bool IsOneJSONValue(std::u16string_view text) {
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, false, wellFormed);
  return tree && wellFormed && tree->GetChildCount() == 1;
}

bool TakesFrom(std::u16string_view op) {
  return op == u"move" || op == u"copy";
}

bool TakesValue(std::u16string_view op) {
  return op == u"add" || op == u"replace" || op == u"test";
}

// The text of a scalar member of the operation object, JSON escapes decoded;
// false (field left as it was) when the member is missing or not a scalar.
bool ScalarMemberText(const LJSONNode* object, std::u16string_view name, std::u16string& text) {
  const LJSONNode* member = object->FindChildByName(name);
  if (!member || member->kind != kJSONNodeKindValue) return false;
  const auto* value = static_cast<const LJSONNodeValue*>(member);
  text = member->valueSubtype == kJSONValueString ? DecodeJSONStringText(value->valueText)
                                                  : value->valueText;
  return true;
}

}  // namespace

bool WritePatchDocument(const std::vector<LJSONPatchOperation>& operations, std::u16string& text,
                        std::u16string& error) {
  text.clear();
  error.clear();
  if (operations.empty()) {
    error = u"No JSONPatch operations are available.";
    return false;
  }
  std::u16string out = u"[\r\n";
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const LJSONPatchOperation& operation = operations[i];
    const int number = static_cast<int>(i) + 1;
    const std::u16string_view value = Trimmed(operation.value);
    if (operation.op.empty()) {
      error = FormatText(u"Operation %d has no op value.", number);
      return false;
    }
    if (TakesFrom(operation.op) && operation.from.empty()) {
      error = FormatText(u"Operation %d requires a from pointer.", number);
      return false;
    }
    if (TakesValue(operation.op)) {
      if (value.empty()) {
        error = FormatText(u"Operation %d requires a JSON value.", number);
        return false;
      }
      if (!IsOneJSONValue(value)) {
        error = FormatText(u"The value of operation %d is not one well-formed JSON value.", number);
        return false;
      }
    }
    if (i > 0) out += u",\r\n";
    out += u"  { \"op\": ";
    AppendJSONString(out, operation.op);
    out += u", \"path\": ";
    AppendJSONString(out, operation.path);
    if (TakesFrom(operation.op)) {
      out += u", \"from\": ";
      AppendJSONString(out, operation.from);
    }
    if (TakesValue(operation.op)) {
      out += u", \"value\": ";
      out += value;
    }
    out += u" }";
  }
  out += u"\r\n]\r\n";
  text = std::move(out);
  return true;
}

bool ReadPatchDocument(std::u16string_view text, std::vector<LJSONPatchOperation>& operations,
                       std::u16string& error) {
  error.clear();
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, false, wellFormed);
  const LJSONNode* root = tree.get();
  if (root && root->GetChildCount() == 1) root = root->GetChild(0);
  if (!root || !wellFormed || root->kind != kJSONNodeKindArray) {
    error = u"The JSONPatch document must be well-formed JSON with a top-level array.";
    return false;
  }
  std::vector<LJSONPatchOperation> read;
  read.reserve(root->GetChildCount());
  for (std::size_t i = 0; i < root->GetChildCount(); ++i) {
    const LJSONNode* element = root->GetChild(i);
    LJSONPatchOperation& operation = read.emplace_back();
    if (!element || element->kind != kJSONNodeKindObject) continue;
    ScalarMemberText(element, u"op", operation.op);
    ScalarMemberText(element, u"path", operation.path);
    ScalarMemberText(element, u"from", operation.from);
    if (const LJSONNode* value = element->FindChildByName(u"value")) {
      // A detached copy is written without its member name.
      std::unique_ptr<LJSONNode> copy = value->DeepCopy();
      if (copy) SerializeJSONNode(copy.get(), operation.value, 0, u"\t");
    }
  }
  operations = std::move(read);
  return true;
}

std::u16string PatchValueDisplayText(std::u16string_view value) {
  std::u16string shown(value);
  for (char16_t& c : shown)
    if (c == u'\r' || c == u'\n') c = u' ';
  shown = std::u16string(Trimmed(shown));
  if (shown.size() > 40) shown = shown.substr(0, 37) + u"...";
  return shown;
}

int JSONPatchOpIndex(std::u16string_view op) {
  auto lower = [](std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
  };
  const std::u16string wanted = lower(op);
  for (std::size_t i = 0; i < std::size(kJSONPatchOpNames); ++i)
    if (kJSONPatchOpNames[i] == wanted) return static_cast<int>(i);
  return 1;
}
