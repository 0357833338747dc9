/*
 * Finds the element that an id names and loads a Reference with its transforms. FindElementsById
 * walks the tree from the document element and tests the elements it meets with HasId.
 * AppendSignatureTransforms turns a list into calls on the library's Reference and shares no state
 * with the search.
 */
#include "dsig/SignaturePlacement.h"

#include <string>
#include <xercesc/dom/DOMAttr.hpp>

#include "foundation/StringConvert.h"

using namespace xercesc;

namespace {

// The id and Id forms match without a namespace, so a prefixed attribute such as a:id does not
// count; xml:id is looked up by its own namespace.
bool HasId(const DOMElement* element, std::u16string_view value) {
  for (const XMLCh* name : {u"id", u"Id"}) {
    const DOMAttr* attribute = element->getAttributeNodeNS(nullptr, name);
    if (attribute && attribute->getValue() && std::u16string_view(attribute->getValue()) == value)
      return true;
  }
  const DOMAttr* xmlId = element->getAttributeNodeNS(kXMLNamespace.data(), u"id");
  return xmlId && xmlId->getValue() && std::u16string_view(xmlId->getValue()) == value;
}

}  // namespace

DOMElement* FindElementsById(std::u16string_view value, const DOMDocument* document) {
  if (!document || value.empty()) return nullptr;
  DOMElement* found = nullptr;
  DOMNode* node = document->getDocumentElement();
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        HasId(static_cast<DOMElement*>(node), value)) {
      // A second match ends the walk with null, so an ambiguous id does not resolve to whichever
      // element comes first.
      if (found) return nullptr;
      found = static_cast<DOMElement*>(node);
    }
    // Goes depth first without recursion, so deep nesting costs no stack.
    if (DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->getNextSibling()) node = node->getParentNode();
    if (node) node = node->getNextSibling();
  }
  return found;
}

void AppendSignatureTransforms(DSIGReference* reference, const LDSIGSignTransformList& transforms) {
  if (!reference) return;
  for (const LDSIGSignTransform& transform : transforms) {
    const std::u16string_view canonicalization = CanonicalizationURIOfKind(transform.kind);
    if (!canonicalization.empty()) {
      reference->appendCanonicalizationTransform(std::u16string(canonicalization).c_str());
    } else if (transform.kind == kTransformBase64) {
      reference->appendBase64Transform();
    } else if (transform.kind == kTransformXPath && !transform.value.empty()) {
      reference->appendXPathTransform(Utf16ToUtf8(transform.value).c_str());
    }
  }
}
