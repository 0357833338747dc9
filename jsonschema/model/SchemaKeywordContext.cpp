/*
 * Turns the keyword texts of one schema node into typed values in a walk context. Numbers, counts
 * and booleans go through small readers that give a fallback instead of an error. A keyword the
 * node lacks mostly leaves the inherited value alone, so filling one context from several nodes in
 * turn, as when a reference is followed, layers the later over the earlier. Names are gathered
 * from the node's keyword groups, and display data is computed from the schema node the context
 * holds, which need not be the node being read.
 */
#include "jsonschema/model/SchemaKeywordContext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONNumberValue.h"
#include "jsonschema/model/ElementsInfoData.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"

namespace {

// Keyword texts are read the way the C library reads wide text: leading white
// space and a sign, then as many characters as fit; a text without digits
// gives 0.
std::string NumberPrefix(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t c : text) {
    // Stopping here matters: narrowing a wider character could produce a false digit, as U+0131
    // would become 0x31, the character '1'.
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  return ascii;
}

// Skips leading white space and one sign; true when the sign was '-'.
size_t SkipSpaceAndSign(const std::string& ascii, bool& negative) {
  size_t i = 0;
  while (i < ascii.size() && std::isspace(static_cast<unsigned char>(ascii[i]))) ++i;
  negative = false;
  // The index moves past the sign only when there is one: "  -12" gives 3 with negative set, "12"
  // gives 0. A text of nothing but white space gives its own length, which leaves the caller an
  // empty range.
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) negative = ascii[i++] == '-';
  return i;
}

// The sign is taken off first because from_chars accepts neither leading white space nor '+', and
// is put back at the end. Text without a number leaves value at 0. On overflow or underflow
// from_chars leaves value untouched too, so comparing the digits with 1 tells the two apart:
// "-1e400" becomes minus HUGE_VAL, "1e-400" becomes 0.
double ReadDouble(const std::u16string& text) {
  // from_chars, unlike strtod, never depends on the process locale.
  const std::string ascii = NumberPrefix(text);
  bool negative = false;
  const size_t start = SkipSpaceAndSign(ascii, negative);
  double value = 0;
  const auto [end, error] =
      std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), value);
  // Out of range: beyond the largest double (1e309) or below the smallest.
  if (error == std::errc::result_out_of_range)
    value = CompareJSONNumberTexts(Utf8ToUtf16(std::string(ascii.data() + start, end)), u"1")
                        .value_or(-1) > 0
                ? HUGE_VAL
                : 0.0;
  return negative ? -value : value;
}

// A count by its exact value (1e3 and 10.0 are counts); -1, "not set", for
// a value that is no non-negative integer: the schema check reports those.
int64_t ReadCount(const std::u16string& text) {
  return ReadJSONCountText(text).value_or(-1);
}

// True only for the four letters "true" in any ASCII case; everything else, numbers and padded
// text included, is false. The length test also keeps the index within kTrue.
bool ReadBoolean(const std::u16string& text) {
  if (text.size() != 4) return false;
  static const char16_t kTrue[] = u"true";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

bool IsValueNode(const LJSONSchemaNode* node) {
  return node->GetJSONKind() == kJSONNodeKindValue;
}

}  // namespace

void SetWalkContextFlags(const LJSONSchemaNode* /*node*/, LJSONSchemaWalkContext& context,
                         const LJSONSchemaNode* parent) {
  // Without a parent the group is -1, which stands for no keyword group. The flags are assigned,
  // not merged, so whatever a copied context held from its former position is replaced.
  const int32_t group = parent ? parent->GetKeywordGroup() : -1;
  context.underDefinitions = group == kSchemaGroupDefinitions;
  context.underEnum = group == kSchemaGroupEnum;
  context.underOneOf = group == kSchemaGroupOneOf;
  context.underAnyOf = group == kSchemaGroupAnyOf;
  context.underAllOf = group == kSchemaGroupAllOf;
  context.underDependentSchemas = group == kSchemaGroupDependentSchemas;
  context.underDependentRequired = group == kSchemaGroupDependentRequired;
}

void FillSchemaKeywordContext(const LJSONSchemaNode* node, LJSONSchemaWalkContext& context,
                              const LJSONSchemaWalkStack& walkStack, bool display) {
  if (!node) return;
  // Once a reference has been followed, the context keeps the node, base URI and name it already
  // has, and only the constraints of the new node are added. This must run before the display
  // block, which reads context.schemaNode.
  if (!context.referenceFollowed) {
    context.schemaNode = const_cast<LJSONSchemaNode*>(node);
    context.baseURI = ComputeScopeBaseURI(walkStack);
  }
  if (display && context.schemaNode) {
    const LJSONSchemaNode* shown = context.schemaNode;
    shown->BuildSchemaPointer(context.schemaPointer);
    context.schemaPath = shown->GetRootSchemaPath();
    shown->CollectElementsInfo(context.propertyRows);
    CollectSchemaEnumValues(shown, context.enumerationTexts);
    shown->GetInfoText(context.informationText, LJSONSchemaNode::kInfoWithPath,
                       LJSONSchemaNode::kInfoSpaced);
  }
  // Boolean schemas and literals say nothing more.
  if (IsValueNode(node) || node->GetValueSubtype() == kJSONValueBoolean) return;

  std::u16string text;
  if (node->GetKeywordValue(u"$schema", text)) {
    // An unrecognised "$schema" leaves the inherited draft in force.
    const int32_t draft = DetectSchemaDraft(text);
    if (draft != kSchemaDraftUnknown) context.draft = draft;
  }
  context.emptySchema = node->GetChildCount() == 0 && node->GetKeywordCount() == 0;

  const LJSONSchemaNode* parent = node->GetParent();
  if (!context.referenceFollowed && (!parent || parent->GetJSONKind() != kJSONNodeKindArray))
    context.name = node->GetName();

  // Explicit types push out "any" and then join the types already present: "any" plus string gives
  // string, string plus integer gives both. A node whose flags are empty or contain "any" changes
  // nothing.
  const uint32_t flags = node->GetTypeFlags();
  if (flags != 0 && (flags & kSchemaTypeAny) == 0) {
    context.typeSet &= ~static_cast<uint32_t>(kSchemaTypeAny);
    context.typeSet |= flags;
  }

  // The source text is stored beside the double, which may have rounded it.
  if (node->GetKeywordValue(u"minimum", text)) {
    context.minimum = ReadDouble(text);
    context.minimumText = text;
    context.minimumSet = true;
  }
  // The keyword may hold a boolean or a number, so both readings are stored: "true" gives flag
  // true and limit 0, "5" gives flag false and limit 5.
  if (node->GetKeywordValue(u"exclusiveMinimum", text)) {
    context.exclusiveMinimumSet = true;
    context.exclusiveMinimumFlag = ReadBoolean(text);
    context.exclusiveMinimum = ReadDouble(text);
    context.exclusiveMinimumText = text;
  }
  if (node->GetKeywordValue(u"maximum", text)) {
    context.maximum = ReadDouble(text);
    context.maximumText = text;
    context.maximumSet = true;
  }
  if (node->GetKeywordValue(u"exclusiveMaximum", text)) {
    context.exclusiveMaximumSet = true;
    context.exclusiveMaximumFlag = ReadBoolean(text);
    context.exclusiveMaximum = ReadDouble(text);
    context.exclusiveMaximumText = text;
  }
  // A keyword that is present but holds no valid count writes -1 and so replaces an inherited
  // limit; an absent one keeps it.
  if (node->GetKeywordValue(u"minItems", text)) context.minItems = ReadCount(text);
  if (node->GetKeywordValue(u"maxItems", text)) context.maxItems = ReadCount(text);
  if (node->GetKeywordValue(u"uniqueItems", text)) {
    context.uniqueItems = ReadBoolean(text);
    context.uniqueItemsSet = true;
  }
  if (node->GetKeywordValue(u"additionalItems", text)) {
    context.additionalItems = ReadBoolean(text);
    context.additionalItemsSet = true;
  }
  if (node->GetKeywordValue(u"minProperties", text)) context.minProperties = ReadCount(text);
  if (node->GetKeywordValue(u"maxProperties", text)) context.maxProperties = ReadCount(text);
  if (node->GetKeywordValue(u"minLength", text)) context.minLength = ReadCount(text);
  if (node->GetKeywordValue(u"maxLength", text)) context.maxLength = ReadCount(text);
  if (node->GetKeywordValue(u"multipleOf", text)) {
    context.multipleOf = ReadDouble(text);
    context.multipleOfSet = true;
  }
  if (node->GetKeywordValue(u"pattern", text)) {
    context.pattern = text;
    context.patternSet = true;
  }
  if (node->GetKeywordValue(u"$recursiveAnchor", text)) context.recursiveAnchor = ReadBoolean(text);
  if (node->GetKeywordValue(u"format", text))
    context.formatCode = SchemaFormatCode(text, context.formatCode);

  // These three add to the lists in the context, so names from nodes read earlier stay.
  node->CollectPropertyNames(context);
  node->CollectPatternPropertyNames(context);
  node->CollectRequiredNames(context);

  if (node->GetKeywordValue(u"minContains", text)) context.minContains = ReadCount(text);
  if (node->GetKeywordValue(u"maxContains", text)) context.maxContains = ReadCount(text);

  // Unlike the keyword values above, these two are overwritten on every call: the node read last
  // decides.
  context.hasUnevaluatedProperties = node->FindGroup(kSchemaGroupUnevaluatedProperties) != nullptr;
  context.hasUnevaluatedItems = node->FindGroup(kSchemaGroupUnevaluatedItems) != nullptr;
}

// Only children of object kind contribute a name, whereas CollectElementsInfo makes a row for
// every child of the same group.
void LJSONSchemaNode::CollectPropertyNames(LJSONSchemaWalkContext& context) const {
  const LJSONSchemaNode* group = GetPropertiesGroup();
  if (!group) return;
  for (const LJSONSchemaNode* child : group->GetChildren())
    if (child->GetJSONKind() == kJSONNodeKindObject)
      context.propertyNames.push_back(child->GetName());
}

void LJSONSchemaNode::CollectPatternPropertyNames(LJSONSchemaWalkContext& context) const {
  const LJSONSchemaNode* group = GetPatternPropertiesGroup();
  if (!group) return;
  for (const LJSONSchemaNode* child : group->GetChildren())
    if (child->GetJSONKind() == kJSONNodeKindObject)
      context.patternPropertyNames.push_back(child->GetName());
}

void LJSONSchemaNode::CollectRequiredNames(LJSONSchemaWalkContext& context) const {
  const LJSONSchemaNode* group = GetRequiredGroup();
  if (!group) return;
  for (const LJSONSchemaNode* child : group->GetChildren())
    if (IsValueNode(child)) context.requiredNames.insert(child->GetValueText());
}

// Returns the first value child whose text is exactly equal. The position counts all children,
// also those that are no values: with children "a", an object and "b", looking for "b" gives 2.
// When nothing matches, the result is null and the position equals the number of children.
LJSONSchemaNode* LJSONSchemaNode::FindValueChildIndex(std::u16string_view text,
                                                      size_t& position) const {
  position = 0;
  for (LJSONSchemaNode* child : children) {
    if (IsValueNode(child) && child->GetValueText() == text) return child;
    ++position;
  }
  return nullptr;
}

void LJSONSchemaNode::CollectElementsInfo(std::vector<LElementsInfoData>& rows) const {
  const LJSONSchemaNode* group = GetPropertiesGroup();
  if (!group) return;
  const LJSONSchemaNode* required = GetRequiredGroup();
  // The owner name is the node's own keyword name, else that of its parent, else one made from the
  // file path.
  std::u16string owner = GetKeywordName();
  if (owner.empty() && parent) owner = parent->GetKeywordName();
  // The top schema of a document has no name of its own, nor has its
  // document: its link is named after the schema file it opens, without the
  // file's extension, so that the row keeps room for its types.
  if (owner.empty()) {
    owner = GetRootSchemaPath();
    if (const auto slash = owner.find_last_of(u"/\\"); slash != std::u16string::npos)
      owner.erase(0, slash + 1);
    // Only the last extension goes: "schemas/order.schema.json" ends up as "order.schema". A dot
    // in first place is kept, or a name such as ".json" would become empty.
    if (const auto dot = owner.rfind(u'.'); dot != std::u16string::npos && dot > 0)
      owner.erase(dot);
  }
  for (const LJSONSchemaNode* child : group->GetChildren()) {
    LElementsInfoData row;
    row.name = child->GetName();
    row.schemaPath = child->GetRootSchemaPath();
    child->BuildSchemaPointer(row.schemaPointer);
    // Required by the call but not used here; only whether the name was found counts.
    size_t position = 0;
    row.required = required && required->FindValueChildIndex(row.name, position) != nullptr;
    row.typeSet = child->GetTypeFlags();
    // The enumeration is looked up only for a row whose types include "any"; other rows keep the
    // default of hasEnum.
    if (row.typeSet & kSchemaTypeAny) row.hasEnum = child->GetEnumGroup() != nullptr;
    row.ownerName = owner;
    rows.push_back(std::move(row));
  }
}

// A null node or one without an enumeration adds nothing. Texts keep the order of the schema, and
// duplicates stay.
void CollectSchemaEnumValues(const LJSONSchemaNode* node, std::vector<std::u16string>& texts) {
  const LJSONSchemaNode* group = node ? node->GetEnumGroup() : nullptr;
  if (!group) return;
  for (const LJSONSchemaNode* child : group->GetChildren())
    if (IsValueNode(child) && !child->GetValueText().empty())
      texts.push_back(child->GetValueText());
}
