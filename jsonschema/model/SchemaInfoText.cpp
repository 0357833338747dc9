/*
 * Composes plain-text summaries of schemas from two sources: nodes of a loaded schema tree and
 * plain JSON nodes of a schema document. Both builders append labelled sections to the caller's
 * text and share the spacing rules of Layout, so a change to the wording of one usually belongs in
 * the other too. FormatAssignedSchemaInfo uses the JSON builder to join the definitions found for
 * one position into a hover text. Utf8CharVectorToWide stands apart and turns characters collected
 * backwards from the caret into readable text.
 */
#include "jsonschema/model/SchemaInfoText.h"

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaPointers.h"
#include "jsonschema/model/SchemaKeywordContext.h"

namespace {

// The two spacings as ready-made strings. A format of "date" gives "Format: date" and one line
// break when compact; when spaced, the value moves to the line below its label and an empty line
// follows.
struct Layout {
  std::u16string sectionEnd;
  std::u16string labelSeparator;
  explicit Layout(bool spaced)
      : sectionEnd(spaced ? u"\n\n" : u"\n"), labelSeparator(spaced ? u"\n" : u"") {}
};

// Removes the separator left after the last list entry: "a, b, " becomes "a, b". With no entries
// in the compact layout it takes the blank after the label instead.
void TrimTrailingBlanksAndCommas(std::u16string& text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u',')) text.pop_back();
}

// The names of the set type flags, in the information texts' order.
std::vector<std::u16string> TypeNames(uint32_t flags) {
  std::vector<std::u16string> names;
  SchemaTypeFlagsToNames(flags, names);
  return names;
}

// Null for a missing member and also for an object or array, so a result can go straight to
// ValueText.
const LJSONNode* ValueMember(const LJSONNode* node, std::u16string_view name) {
  const LJSONNode* member = node->FindChildByName(name);
  return member && member->kind == kJSONNodeKindValue ? member : nullptr;
}

// The cast is unchecked: the caller must have made sure that the node's kind is
// kJSONNodeKindValue.
const LJSONValueText& ValueText(const LJSONNode* node) {
  return static_cast<const LJSONNodeValue*>(node)->valueText;
}

}  // namespace

std::u16string LJSONSchemaNode::GetDescription() const {
  std::u16string text;
  GetKeywordValue(u"description", text);
  return text;
}

void LJSONSchemaNode::GetInfoText(std::u16string& text, bool withPath, bool spaced) const {
  const Layout layout(spaced);
  if (withPath && !text.empty()) text += u"\n";

  const std::vector<std::u16string> types = TypeNames(typeFlags);
  if (!types.empty()) {
    text += u"Type: ";
    for (size_t i = 0; i < types.size(); ++i) {
      if (i > 0) text += u", ";
      text += types[i];
    }
    text += layout.sectionEnd;
  }

  if (const LJSONSchemaNode* items = GetItemsGroup()) {
    // The heading appears as soon as there is an items group, even if neither a type nor a
    // reference can be named. The reference is consulted only when the items have no type names.
    text += u"Items:\n";
    const std::vector<std::u16string> itemTypes = TypeNames(items->GetTypeFlags());
    std::u16string ref;
    if (!itemTypes.empty()) {
      for (const std::u16string& name : itemTypes) text += name + u" ";
    } else if (items->GetKeywordValue(u"$ref", ref)) {
      text += u"$ref: " + ref;
    }
    text += layout.sectionEnd;
  }

  std::u16string value;
  if (GetKeywordValue(u"format", value))
    text += u"Format: " + layout.labelSeparator + value + layout.sectionEnd;
  if (GetKeywordValue(u"pattern", value))
    text += u"Pattern: " + layout.labelSeparator + value + layout.sectionEnd;

  // Gathered first, so that a schema without enumeration values gets no heading.
  std::vector<std::u16string> enumTexts;
  CollectSchemaEnumValues(this, enumTexts);
  if (!enumTexts.empty()) {
    text += u"Enumeration: " + layout.labelSeparator;
    for (const std::u16string& item : enumTexts) text += item + u", ";
    TrimTrailingBlanksAndCommas(text);
    text += layout.sectionEnd;
  }

  const std::u16string description = GetDescription();
  if (!description.empty())
    text += u"Description: " + layout.labelSeparator + description + layout.sectionEnd;

  if (withPath) {
    std::u16string pointer;
    BuildSchemaPointer(pointer);
    // No section end follows the pointer; a further text appended with a path starts with its own
    // line break.
    text += u"Schema path: " + layout.labelSeparator + pointer;
  }
}

void BuildSchemaInfoTextFromJSON(const LJSONNode* node, std::u16string& text, bool withPath,
                                 bool spaced) {
  if (!node) return;
  const Layout layout(spaced);
  if (withPath && !text.empty()) text += u"\n";

  if (const LJSONNode* type = node->FindChildByName(u"type")) {
    if (type->kind == kJSONNodeKindValue) text += u"Type: " + ValueText(type);
    if (!text.empty()) text += layout.sectionEnd;
  }

  if (const LJSONNode* items = node->FindChildByName(u"items")) {
    text += u"Items:\n";
    std::vector<std::u16string> unknown;
    // What the parser puts into `unknown` is not shown.
    const std::vector<std::u16string> names = TypeNames(ParseSchemaTypeKeyword(items, unknown));
    if (!names.empty()) {
      for (const std::u16string& name : names) text += name + u" ";
    } else if (const LJSONNode* ref = ValueMember(items, u"$ref")) {
      text += u"$ref: " + ValueText(ref);
    }
    text += u"\n\n";
  }

  if (const LJSONNode* format = ValueMember(node, u"format"))
    text += u"Format: " + layout.labelSeparator + ValueText(format) + layout.sectionEnd;

  const LJSONNode* enumeration = node->FindChildByName(u"enum");
  if (enumeration && enumeration->kind == kJSONNodeKindArray) {
    text += u"Enumeration: " + layout.labelSeparator;
    for (size_t i = 0; i < enumeration->GetChildCount(); ++i) {
      const LJSONNode* item = enumeration->GetChild(i);
      // Objects and arrays among the values are left out: [1, {}, 2] reads "1, 2".
      if (item->kind == kJSONNodeKindValue) text += ValueText(item) + u", ";
    }
    TrimTrailingBlanksAndCommas(text);
    if (!text.empty()) text += layout.sectionEnd;
  }

  if (const LJSONNode* description = ValueMember(node, u"description"))
    text += u"Description: " + layout.labelSeparator + ValueText(description) + layout.sectionEnd;

  if (withPath) {
    std::u16string pointer;
    // The pointer is built for the parent and the last step added by hand, because an array entry
    // is addressed by its position and not by its name. A document root has no parent and gets
    // just "/" and its name.
    const LJSONNode* parent = node->parent;
    if (parent) BuildJSONPointer(parent, pointer);
    text += u"Schema path: " + layout.labelSeparator + pointer + u"/";
    if (parent && parent->kind == kJSONNodeKindArray) {
      // Found by comparing node addresses, counted from 0: the third entry ends the path with 2.
      size_t index = 0;
      while (index < parent->GetChildCount() && parent->GetChild(index) != node) ++index;
      text += IntToText(static_cast<int64_t>(index));
    } else {
      text += node->name;
    }
  }
}

bool LSchemaDefinitionLookupResult::FormatAssignedSchemaInfo(std::u16string& hoverText,
                                                             std::u16string& pointer,
                                                             bool spaced) const {
  if (!completed) return false;
  pointer.clear();
  if (candidates.empty()) {
    hoverText = u"Unable to resolve in assigned schema.";
    if (!stopText.empty()) hoverText += u"\n\nStopped schema parsing at:\n" + stopText;
    return false;
  }
  // Counted in advance because the heading for several definitions must stand before the first of
  // them; skipped candidates do not count.
  size_t counted = 0;
  for (const Candidate& candidate : candidates)
    if (candidate.kind != kSchemaDefinitionSkipped) ++counted;
  if (counted > 1) hoverText = u"Multiple definitions found. Could be:\n\n";

  bool first = true;
  for (const Candidate& candidate : candidates) {
    if (candidate.kind == kSchemaDefinitionSkipped) continue;
    // Collects all members of one candidate, so the separator falls between candidates and not
    // between members of the same one.
    std::u16string part;
    for (const LJSONNode* node : candidate.nodes) {
      BuildSchemaInfoTextFromJSON(node, part, true, spaced);
      // Filled by the first member that yields a non-empty pointer; later members leave it alone.
      if (pointer.empty()) BuildJSONPointer(node, pointer);
    }
    if (!part.empty()) {
      if (!first) hoverText += u"--- or ---\n";
      hoverText += part;
    }
    first = false;
  }
  return true;
}

void Utf8CharVectorToWide(const std::vector<uint32_t>& cells, std::u16string& text) {
  // The cells are stored last character first, so going backwards restores reading order.
  for (size_t i = cells.size(); i > 0; --i) {
    uint32_t cell = cells[i - 1];
    std::string bytes;
    // Unpacks from the lowest byte up and ends at a zero byte or after four. The cell 0xA9C3 gives
    // the bytes C3 A9, which decode to "é"; a cell of 0 gives none and is skipped.
    for (int b = 0; b < 4 && (cell & 0xFF) != 0; ++b, cell >>= 8)
      bytes.push_back(static_cast<char>(cell & 0xFF));
    if (bytes.empty()) continue;
    bool valid = true;
    const std::u16string decoded = Utf8ToUtf16(bytes, &valid);
    // A four-byte character decodes to a surrogate pair, two code units, and is therefore dropped
    // whole.
    if (valid && decoded.size() == 1) text += decoded;
  }
}
