/*
 * Implements what the task classes share: reading and writing settings in DOM elements and
 * resolving paths against a base folder. CreateXML makes a detached element and hands it to the
 * virtual Save, so the derived class decides what goes into it. The free helpers accept a null
 * element, which lets calls be chained: a failed FindDescendantElement can be passed straight on
 * to GetAttributeText.
 */
#include "tasks/LTaskElement.h"

#include <xercesc/dom/DOMNodeList.hpp>

#include "foundation/PathUtils.h"
#include "foundation/TextCase.h"

namespace {

// Xerces wants terminated names; attribute names are short.
std::u16string Terminated(std::u16string_view text) {
  return std::u16string(text);
}

}  // namespace

void LTaskElement::Save(xercesc::DOMDocument*, xercesc::DOMElement*) const {}

std::u16string LTaskElement::ResolvePath(std::u16string_view path) const {
  if (!IsRelativePath(path)) return std::u16string(path);
  return ResolveRelativePath(baseFolder_, path);
}

xercesc::DOMElement* LTaskElement::CreateXML(xercesc::DOMDocument* document) const {
  if (!document) return nullptr;
  xercesc::DOMElement* element = document->createElement(u"task");
  Save(document, element);
  return element;
}

void LTaskElement::ReadBoolParameter(const xercesc::DOMElement* element, std::u16string_view name,
                                     bool& flag) {
  if (!element) return;
  const std::u16string value = GetAttributeText(element, name);
  // The DOM gives an empty text for a missing attribute, so absent and empty look alike here and
  // both keep the caller's default.
  if (value.empty()) return;
  flag = EqualsNoCase(value, u"true") || value == u"1";
}

std::u16string GetNodeLocalName(const xercesc::DOMNode* node) {
  if (!node) return {};
  const XMLCh* local = node->getLocalName();
  // Elements made with createElement, as in CreateXML, have no local name, so the node name stands
  // in. It may carry a prefix: "xs:element" has its colon at index 2 and loses three characters.
  std::u16string name = local && *local ? local : node->getNodeName();
  const std::size_t colon = name.find(u':');
  if (colon != std::u16string::npos) name.erase(0, colon + 1);
  return name;
}

xercesc::DOMElement* FindDescendantElement(const xercesc::DOMElement* element,
                                           std::u16string_view name) {
  if (!element) return nullptr;
  // Tag names are compared with their prefix, so "parameters" does not find "p:parameters". The
  // search covers all levels below the element but not the element itself.
  const xercesc::DOMNodeList* found = element->getElementsByTagName(Terminated(name).c_str());
  if (!found || found->getLength() == 0) return nullptr;
  xercesc::DOMNode* first = found->item(0);
  if (!first || first->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return nullptr;
  return static_cast<xercesc::DOMElement*>(first);
}

std::u16string GetAttributeText(const xercesc::DOMElement* element, std::u16string_view name) {
  if (!element) return {};
  const XMLCh* value = element->getAttribute(Terminated(name).c_str());
  return value ? std::u16string(value) : std::u16string();
}

void SetBoolAttribute(xercesc::DOMElement* element, std::u16string_view name, bool value) {
  if (!element) return;
  element->setAttribute(Terminated(name).c_str(), value ? u"true" : u"false");
}
