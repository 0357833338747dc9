/*
 * Turns parsed JSON or XML into the tree of boxes that a grid shows. The two entry points that
 * take text parse it first and give up on malformed input before making a box; then a builder
 * walks the parsed tree with a stack of node and parent box pairs. JSON nodes themselves become
 * the accessors of their boxes, so ownership moves node by node, while XML nodes are only read and
 * copied into new accessors. The caller's running count decides which boxes start collapsed. A
 * collapsed JSON box can keep its children unbuilt in its node until the pending builder is run on
 * it.
 */
#include "grid/docview/GridBuilders.h"

#include <unordered_set>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMNotation.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include "foundation/LStringInputSource.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "grid/engine/LGridViewBase.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/parsers/LXMLInfo.h"

using namespace xercesc;

namespace {

std::u16string Text(const XMLCh* text) {
  // Xerces returns null for an absent value, such as the node value of an element, and a string
  // must not be constructed from null.
  return text ? std::u16string(text) : std::u16string();
}

int BoxKindOfJSONNode(int nodeKind) {
  switch (nodeKind) {
    case kJSONNodeKindDocument:
      return kGridBoxRoot;
    case kJSONNodeKindObject:
      return kGridBoxObject;
    case kJSONNodeKindArray:
      return kGridBoxArray;
    case kJSONNodeKindValue:
      return kGridBoxValue;
    default:
      return kGridBoxUnset;
  }
}

int BoxKindOfXMLNode(int type) {
  if (type == DOMNode::ELEMENT_NODE) return kGridBoxObject;
  if (type == DOMNode::DOCUMENT_NODE || type == DOMNode::DOCUMENT_FRAGMENT_NODE)
    return kGridBoxRoot;
  // The DOM numbers 2 to 8 run from attribute to comment, 10 is the document type and 12 a
  // notation; 9 and 11, document and fragment, were taken above.
  if ((type >= 2 && type <= 8) || type == 10 || type == 12) return kGridBoxValue;
  return kGridBoxUnset;
}

void Link(LGridBox* box, LGridBox*& slot, LGridBox* parent) {
  if (!parent) {
    // Without a parent the box is the top of a new tree; a slot that is already filled is left as
    // it is.
    if (!slot) slot = box;
    return;
  }
  box->parent = parent;
  parent->children.push_back(box);
}

bool HasGrandparent(const LGridBox* box) {
  // False for the root box and for the boxes directly under it, which keeps those two levels from
  // starting collapsed.
  return box->parent && box->parent->parent;
}

bool IsWhiteSpaceOnly(const std::u16string& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  // Empty text ends here too and counts as white space.
  return true;
}

// Tabs, line feeds and carriage returns off both ends; blanks stay.
std::u16string TrimBreaks(const std::u16string& text) {
  auto trimmed = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; };
  size_t end = text.size();
  while (end > 0 && trimmed(text[end - 1])) --end;
  // The bound by the already shortened end leaves an empty result, not a crossed range, when the
  // text holds nothing but breaks.
  size_t start = 0;
  while (start < end && trimmed(text[start])) ++start;
  return text.substr(start, end - start);
}

std::u16string TrimAllSpace(const std::u16string& text) {
  auto trimmed = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  size_t end = text.size();
  while (end > 0 && trimmed(text[end - 1])) --end;
  size_t start = 0;
  while (start < end && trimmed(text[start])) ++start;
  return text.substr(start, end - start);
}

std::u16string ExternalId(const std::u16string& publicId, const std::u16string& systemId) {
  if (!publicId.empty() && !systemId.empty())
    return u"PUBLIC \"" + publicId + u"\" \"" + systemId + u"\"";
  if (!systemId.empty()) return u"SYSTEM \"" + systemId + u"\"";
  // With neither id the result is empty, which the document type case below uses to decide whether
  // a blank goes before the subset's bracket.
  return {};
}

std::u16string NameText(const DOMNode* node) {
  std::u16string name = Text(node->getLocalName());
  // Nodes made without namespace support have no local name in the DOM; their node name stands in
  // for it. They have no prefix either, so none is added twice.
  if (name.empty()) name = Text(node->getNodeName());
  const std::u16string prefix = Text(node->getPrefix());
  return prefix.empty() ? name : prefix + u":" + name;
}

}  // namespace

namespace {

// Offers each member name once (the sink decodes and lists it), in document order.
class LNameOffer {
public:
  explicit LNameOffer(const LGridNameSink* sink) : sink_(sink) {}
  bool Wanted() const { return sink_ != nullptr; }
  void Offer(const std::u16string& name) {
    // The insert runs last, so empty names never enter the set, and its result is true only the
    // first time a name is seen.
    if (sink_ && !name.empty() && offered_.insert(name).second) (*sink_)(name);
  }
  // The names of a subtree whose boxes wait: the same as its boxes would
  // offer (items of arrays carry their array's name, which boxes drop).
  void OfferSubtree(const LJSONNode& top) {
    // Starts at the children, since the caller has already offered the name of the top node.
    // Filling the stack in reverse makes the first child come off first, which keeps document
    // order.
    std::vector<const LJSONNode*> pending(top.children.rbegin(), top.children.rend());
    while (!pending.empty()) {
      const LJSONNode* node = pending.back();
      pending.pop_back();
      if (!(node->parent && node->parent->kind == kJSONNodeKindArray)) Offer(node->name);
      pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
  }

private:
  const LGridNameSink* sink_;
  std::unordered_set<std::u16string> offered_;
};

// Boxes for the nodes in `pending` (each with the box it goes into; null for
// the top of a new tree, stored in `slot`). With `lazy` a box that starts
// collapsed keeps its children in its node (LGridBox::pendingChildren).
void BuildJSONBoxes(std::vector<std::pair<LJSONNode*, LGridBox*>>& pending, LGridBox*& slot,
                    LGridViewBase& grid, std::uint64_t& count, LNameOffer& names, bool lazy) {
  while (!pending.empty()) {
    // The pair is copied out, not referenced, because the pop on the next line destroys the
    // stack's entry.
    auto [node, parent] = pending.back();
    pending.pop_back();
    LGridBox* box = grid.CreateBox(false);
    if (!box) {
      // The node has already left its parent's child list, so no one else would free it. Its
      // subtree gets no boxes.
      delete node;
      continue;
    }
    ++count;
    box->kind = BoxKindOfJSONNode(node->kind);
    // Linking has to come before the array test below, which looks at the box's parent.
    Link(box, slot, parent);
    // The tree gives scalar items of arrays their array's name; in the grid
    // items have none (their index is their name).
    if (box->ParentIsArray()) node->name.clear();
    box->SetAccessor(node);
    box->ownsNode = true;
    // Runs after the name of an array item is cleared, so items offer nothing.
    names.Offer(node->name);
    // The count already includes this box: number 5,000 is still open, number 5,001 is the first
    // to start collapsed.
    if (count > kGridCollapseAfterBoxes && HasGrandparent(box)) box->collapsed = true;
    if (lazy && box->collapsed && !node->children.empty()) {
      box->pendingChildren = static_cast<std::uint32_t>(node->children.size());
      // The names must be offered now, because BuildPendingGridBoxes builds the waiting boxes
      // later with an offer that has no sink.
      if (names.Wanted()) names.OfferSubtree(*node);
      continue;
    }
    // Each child is cut from its node and pushed in reverse. The first child is then popped first
    // and its whole subtree is finished before the next sibling, so appending to the parent keeps
    // document order.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      (*child)->parent = nullptr;
      pending.emplace_back(*child, box);
    }
    // From here the children belong to the stack and then to their own boxes. Left in the list,
    // they would have two owners.
    node->children.clear();
    node->ForgetMemberIndex();
  }
}

}  // namespace

// Takes over the nodes under `top`: on return each one belongs to a box or has been deleted.
// `count` goes on from the caller's value, so several builds can share one limit, while repeated
// names are filtered only within one call.
void BuildGridBoxesFromJSON(LJSONNode* top, LGridBox*& slot, LGridViewBase& grid,
                            std::uint64_t& count, const LGridNameSink* names, bool lazy) {
  if (!top) return;
  // A box to append to that is not there: nothing is built.
  std::vector<std::pair<LJSONNode*, LGridBox*>> pending{{top, slot}};
  LNameOffer offer(names);
  BuildJSONBoxes(pending, slot, grid, count, offer, lazy);
}

void BuildPendingGridBoxes(LGridBox& box, LGridViewBase& grid) {
  auto* node = dynamic_cast<LJSONNode*>(box.GetAccessor());
  // Cleared before anything is built, so the box no longer counts as waiting even when the checks
  // below end the call.
  box.pendingChildren = 0;
  // Leaves alone a box whose accessor is no JSON node, or which already has child boxes.
  if (!node || !box.children.empty()) return;
  std::vector<std::pair<LJSONNode*, LGridBox*>> pending;
  for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
    (*child)->parent = nullptr;
    pending.emplace_back(*child, &box);
  }
  node->children.clear();
  node->ForgetMemberIndex();
  // These boxes come after more than the first boxes of the tree: they
  // start collapsed as they would have in a whole build.
  std::uint64_t count = kGridCollapseAfterBoxes;
  // Their names were offered when this box was left waiting.
  LNameOffer none(nullptr);
  // Only meets the signature: each entry on the stack has a parent, so Link never writes to the
  // slot.
  LGridBox* slot = &box;
  // The count starts at 5,000, so the first box here is number 5,001 and falls under the collapse
  // rule. Being lazy, the call builds one level and leaves deeper children waiting in their nodes.
  BuildJSONBoxes(pending, slot, grid, count, none, true);
}

LGridBox* AddXMLAccessorBox(LGridViewBase& grid, LGridBox* parent, int boxKind, int type,
                            std::u16string_view name, std::u16string_view value) {
  LGridBox* box = grid.CreateBox(false);
  if (!box) return nullptr;
  auto* accessor = new LGridBoxXMLDataAccessor;
  accessor->AssignValueSubtype(type);
  // A string view need not end in a zero, so the text is copied before it is passed as a C string.
  accessor->SetName(std::u16string(name).c_str());
  box->kind = boxKind;
  box->SetAccessor(accessor);
  box->ownsNode = true;
  if (!value.empty()) accessor->SetValueText(std::u16string(value).c_str());
  if (parent) {
    box->parent = parent;
    parent->children.push_back(box);
  }
  return box;
}

void AddXMLAttributeBox(LGridViewBase& grid, LGridBox* box, std::u16string_view name,
                        std::u16string_view value) {
  // A null box is accepted, so callers can pass on the result of AddXMLAccessorBox unchecked.
  if (box) AddXMLAccessorBox(grid, box, kGridBoxValue, DOMNode::ATTRIBUTE_NODE, name, value);
}

LGridBox* CreateXMLDeclarationBox(LGridViewBase& grid) {
  LGridBox* box =
      AddXMLAccessorBox(grid, nullptr, kGridBoxObject, kXMLTypeDeclaration, u"xml", u"");
  AddXMLAttributeBox(grid, box, u"version", u"1.0");
  AddXMLAttributeBox(grid, box, u"encoding", u"UTF-8");
  return box;
}

void BuildGridBoxesFromXML(const DOMNode* top, LGridBox*& slot, LGridViewBase& grid,
                           std::uint64_t& count) {
  if (!top) return;
  // Noted before the loop, because the slot is filled as soon as the first box is made.
  const bool topIsRoot = slot == nullptr;
  std::vector<std::pair<const DOMNode*, LGridBox*>> pending{{top, slot}};
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    const int type = node->getNodeType();
    const std::u16string rawValue = Text(node->getNodeValue());
    // Skipped before a box is taken or counted, so the indentation between elements does not use
    // up the collapse limit.
    if (type == DOMNode::TEXT_NODE && IsWhiteSpaceOnly(rawValue)) continue;
    LGridBox* box = grid.CreateBox(false);
    // The node's subtree is skipped with it. Nothing is freed, since the DOM document keeps its
    // nodes.
    if (!box) continue;
    auto* accessor = new LGridBoxXMLDataAccessor;
    ++count;
    if (topIsRoot && node == top)
      slot = box;
    else
      Link(box, slot, parent);
    box->SetAccessor(accessor);
    // What the box owns is the new accessor, not the DOM node, so the document may be freed once
    // the build is done.
    box->ownsNode = true;
    if (count > kGridCollapseAfterBoxes && HasGrandparent(box)) box->collapsed = true;
    accessor->AssignValueSubtype(type);
    box->kind = BoxKindOfXMLNode(type);
    // Only breaks and tabs at the ends go: a line feed, two blanks and `text` become two blanks
    // and `text`.
    const std::u16string value = TrimBreaks(rawValue);
    switch (type) {
      case DOMNode::ELEMENT_NODE:
        accessor->SetName(NameText(node).c_str());
        break;
      case DOMNode::ATTRIBUTE_NODE:
        accessor->SetName(NameText(node).c_str());
        accessor->SetValueText(value.c_str());
        break;
      case DOMNode::TEXT_NODE:
      case DOMNode::CDATA_SECTION_NODE:
        accessor->SetValueText(value.c_str());
        break;
      case DOMNode::PROCESSING_INSTRUCTION_NODE:
        accessor->SetName(
            Text(static_cast<const DOMProcessingInstruction*>(node)->getTarget()).c_str());
        accessor->SetValueText(value.c_str());
        break;
      case DOMNode::COMMENT_NODE:
        // Comments lose outer blanks as well, so `<!-- note -->` shows as `note`.
        accessor->SetValueText(TrimAllSpace(rawValue).c_str());
        break;
      case DOMNode::DOCUMENT_TYPE_NODE: {
        const auto* doctype = static_cast<const DOMDocumentType*>(node);
        accessor->SetName(Text(doctype->getName()).c_str());
        // The external id and the internal subset both stay; the subset in
        // its brackets, as it is written back.
        std::u16string text =
            ExternalId(Text(doctype->getPublicId()), Text(doctype->getSystemId()));
        const std::u16string subset = Text(doctype->getInternalSubset());
        // With system id `a.dtd` the value becomes `SYSTEM "a.dtd" [...]`; a subset alone starts
        // directly with its bracket.
        if (!subset.empty()) text += (text.empty() ? u"[" : u" [") + subset + u"]";
        accessor->SetValueText(text.c_str());
        break;
      }
      case DOMNode::NOTATION_NODE: {
        const auto* notation = static_cast<const DOMNotation*>(node);
        accessor->SetName(Text(node->getNodeName()).c_str());
        accessor->SetValueText(
            ExternalId(Text(notation->getPublicId()), Text(notation->getSystemId())).c_str());
        break;
      }
      default:
        break;
    }
    // Attributes first, then child nodes; pushed in reverse so they come in order.
    std::vector<const DOMNode*> next;
    if (type == DOMNode::ELEMENT_NODE) {
      if (const DOMNamedNodeMap* attributes = node->getAttributes())
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) next.push_back(attributes->item(i));
    }
    if (type == DOMNode::ELEMENT_NODE || type == DOMNode::DOCUMENT_NODE ||
        type == DOMNode::DOCUMENT_FRAGMENT_NODE) {
      const DOMNode* only = node->getFirstChild();
      // The text moves into the element only when there are no attributes and no other child. With
      // an attribute, or with CDATA as the only child, the content gets a box of its own.
      if (type == DOMNode::ELEMENT_NODE && next.empty() && only && !only->getNextSibling() &&
          only->getNodeType() == DOMNode::TEXT_NODE) {
        // Taken untrimmed: `<a>  </a>` keeps its two blanks, whereas the same text in an element
        // with attributes makes no box at all.
        accessor->SetValueText(Text(only->getNodeValue()).c_str());
      } else {
        for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
          next.push_back(child);
      }
    }
    for (auto child = next.rbegin(); child != next.rend(); ++child)
      pending.emplace_back(*child, box);
  }
}

LGridBox* BuildXMLGridFromText(std::u16string_view text, LGridViewBase& grid,
                               std::uint64_t& count) {
  std::unique_ptr<LXercesValidateResults> results;
  LDOMDocumentPtr document = ParseXMLToTaggedDOM(text, results, nullptr, true, false, true);
  // An unfinished parse or a single error ends the call before any box exists, so there is nothing
  // to undo.
  if (!document || !results || !results->done || results->GetErrorCount() > 0) return nullptr;
  LXMLInfo info;
  LStringInputSource source(text);
  // The XML declaration is no node of the DOM, so its facts come from a second pass over the same
  // text.
  ReadXMLInfo(&source, u"", info, nullptr, true);
  LGridBox* root = AddXMLAccessorBox(grid, nullptr, kGridBoxRoot, kXMLTypeNotSet, u"", u"");
  // Overwrites the caller's count, which starts again at the root box.
  count = 1;
  if (info.hasXMLDeclaration) {
    LGridBox* declaration =
        AddXMLAccessorBox(grid, root, kGridBoxObject, kXMLTypeDeclaration, u"xml", u"");
    if (!info.xmlVersion.empty())
      AddXMLAttributeBox(grid, declaration, u"version", info.xmlVersion);
    if (!info.xmlEncoding.empty())
      AddXMLAttributeBox(grid, declaration, u"encoding", info.xmlEncoding);
    if (!info.xmlStandalone.empty())
      AddXMLAttributeBox(grid, declaration, u"standalone", info.xmlStandalone);
    ++count;
  }
  // The root is passed as the slot, so each top-level node is appended to it, and the shared count
  // spans them all.
  for (const DOMNode* child = document->getFirstChild(); child; child = child->getNextSibling())
    BuildGridBoxesFromXML(child, root, grid, count);
  return root;
}

LGridBox* BuildJSONGridFromText(std::u16string_view text, LGridViewBase& grid, std::uint64_t& count,
                                const LGridNameSink* names, bool lazy) {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, false, wellFormed);
  // The parser can return a tree for malformed text too; it is freed here and no box is made.
  if (!tree || !wellFormed) return nullptr;
  LGridBox* root = nullptr;
  // The builder takes over the nodes, hence the release. Unlike the XML build, this one adds to
  // the count the caller passed in.
  BuildGridBoxesFromJSON(tree.release(), root, grid, count, names, lazy);
  return root;
}
