/*
 * Turns schema nodes into pointer texts and flattens a schema tree into a map from pointer to kind
 * and text. CollectTypeAndRequiredLocations walks the tree with its own stack, asks
 * BuildSchemaPointer for the text of each node it pops, and hangs the type, keyword and required
 * entries below that text. Because the map keeps the first entry for a pointer, the order of the
 * insertions decides which one stays. CopySchemaNodeForView stands apart: it copies a node's own
 * data and leaves the tree links alone.
 */
#include "jsonschema/model/JSONSchemaPointers.h"

#include <algorithm>
#include <vector>

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "jsonschema/model/JSONSchemaNode.h"

// Text already in `text` becomes the tail of the pointer: a node at "/a/b" called with "type"
// yields "/a/b/type". On the document root no segments are gathered, so the text comes back
// unchanged and without a slash.
void LJSONSchemaNode::BuildSchemaPointer(std::u16string& text) const {
  // The nodes are gathered innermost first and their segments written once,
  // outermost first, so that a deep node costs the length of its pointer
  // rather than that times its depth. Every segment counts, also the empty
  // name of a member: the empty name of the top-level schema gives the
  // leading "/", and a member named "" must not share its parent's pointer.
  std::vector<const LJSONSchemaNode*> nodes;
  nodes.reserve(16);
  for (const LJSONSchemaNode* n = this; n && !n->IsDocumentRoot(); n = n->parent)
    nodes.push_back(n);
  const std::u16string tail = std::move(text);
  // A moved-from string has an unspecified value, so it is emptied before segments are appended.
  text.clear();
  // Room for the unescaped segments (indexes count a few digits), made once.
  size_t length = tail.size() + nodes.size();
  for (const LJSONSchemaNode* n : nodes) length += n->KeywordNameView().size();
  text.reserve(length);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it != nodes.rbegin()) text += u'/';
    const LJSONSchemaNode* n = *it;
    // An array element is named by its position among its siblings, not by its name; the third
    // child gives "2". The search is linear in the number of siblings.
    if (n->parent && n->parent->jsonKind == kJSONNodeKindArray) {
      const auto& siblings = n->parent->children;
      text += IntToText(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
    } else {
      AppendEscapedJSONPointerToken(text, n->KeywordNameView());
    }
  }
  if (!tail.empty()) {
    if (!nodes.empty()) text += u'/';
    text += tail;
  }
}

void CollectTypeAndRequiredLocations(const LJSONSchemaNode& root, LJSONSchemaLocationMap& map) {
  static const uint32_t kTypeOrder[] = {kSchemaTypeObject,  kSchemaTypeArray,  kSchemaTypeString,
                                        kSchemaTypeInteger, kSchemaTypeNumber, kSchemaTypeBoolean,
                                        kSchemaTypeNull};
  std::vector<const LJSONSchemaNode*> pending{&root};
  while (!pending.empty()) {
    const LJSONSchemaNode& node = *pending.back();
    pending.pop_back();
    std::u16string pointer;
    node.BuildSchemaPointer(pointer);
    switch (node.GetJSONKind()) {
      case kJSONNodeKindObject: {
        map.emplace(pointer, LJSONSchemaLocationEntry{kJSONValueObject, {}});
        std::vector<std::u16string> names;
        // The flags are tested in table order, so the indexes under "/type" follow kTypeOrder and
        // not the order in which the schema listed its types.
        for (uint32_t flag : kTypeOrder)
          if (node.GetTypeFlags() & flag) names.push_back(SchemaTypeFlagToName(flag));
        // A single type is entered as a string at "/type"; two or more become an array entry plus
        // "/type/0", "/type/1" and so on. Without type flags there is no "/type" entry from here.
        if (names.size() == 1) {
          map.emplace(pointer + u"/type", LJSONSchemaLocationEntry{kJSONValueString, names[0]});
        } else if (names.size() > 1) {
          map.emplace(pointer + u"/type", LJSONSchemaLocationEntry{kJSONValueArray, {}});
          for (size_t i = 0; i < names.size(); ++i)
            map.emplace(pointer + u"/type/" + IntToText(static_cast<int64_t>(i)),
                        LJSONSchemaLocationEntry{kJSONValueString, names[i]});
        }
        for (const auto& [key, value] : node.GetKeywords())
          map.emplace(pointer + u"/" + key, LJSONSchemaLocationEntry{value.kind, value.text});
        // The required marks sit on the property nodes, so the array is rebuilt from them: with
        // properties a, b, c where a and c are marked, "/required/0" is a and "/required/1" is c.
        if (const LJSONSchemaNode* properties = node.GetPropertiesGroup()) {
          std::vector<std::u16string> required;
          for (const LJSONSchemaNode* child : properties->GetChildren())
            if (child->IsRequired()) required.push_back(child->GetName());
          if (!required.empty()) {
            map.emplace(pointer + u"/required", LJSONSchemaLocationEntry{kJSONValueArray, {}});
            for (size_t i = 0; i < required.size(); ++i)
              map.emplace(pointer + u"/required/" + IntToText(static_cast<int64_t>(i)),
                          LJSONSchemaLocationEntry{kJSONValueString, required[i]});
          }
        }
        break;
      }
      case kJSONNodeKindValue:
        map.emplace(pointer, LJSONSchemaLocationEntry{node.GetValueSubtype(), node.GetValueText()});
        break;
      case kJSONNodeKindArray:
        map.emplace(pointer, LJSONSchemaLocationEntry{kJSONValueArray, {}});
        break;
      default:
        break;
    }
    // Children in child order: pushed last to first.
    const auto& children = node.GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

void CopySchemaNodeForView(LJSONSchemaNode& target, const LJSONSchemaNode& source) {
  target.keywordGroup = source.keywordGroup;
  target.typeFlags = source.typeFlags;
  target.jsonKind = source.jsonKind;
  target.valueSubtype = source.valueSubtype;
  target.isRequired = source.isRequired;
  target.draft = source.draft;
  target.minDraft = source.minDraft;
  target.name = source.name;
  target.valueText = source.valueText;
  // The plain fields above are overwritten, but keywords are added to those `target` already
  // holds, so a fresh target is needed for an exact copy.
  for (const auto& [key, value] : source.keywords) target.keywords.emplace(key, value);
}
