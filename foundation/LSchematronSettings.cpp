/*
 * Writes the schema path, processing instruction name and engine choice to a "schematron_settings"
 * element and reads them back. The other settings do not pass through here, and reading leaves
 * them as they were.
 */
#include "foundation/LSchematronSettings.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "foundation/TextCase.h"

using namespace xercesc;

namespace {

constexpr const char16_t* kElementName = u"schematron_settings";

std::u16string Attribute(const DOMElement* element, const char16_t* name) {
  const XMLCh* value = element->getAttribute(name);
  return value ? std::u16string(value) : std::u16string();
}

}  // namespace

DOMElement* LSchematronSettings::WriteXML(DOMDocument* document) const {
  if (!document) return nullptr;
  DOMElement* element = document->createElement(kElementName);
  element->setAttribute(u"schema", SchemaPath.c_str());
  element->setAttribute(u"pi_name", SchematronPIName.c_str());
  // Any other engine value writes no attribute, which ReadXML turns back into 2.
  if (SchematronEngine == 0) element->setAttribute(u"engine", u"altovaxml");
  if (SchematronEngine == 1) element->setAttribute(u"engine", u"saxon");
  return element;
}

// Without an element or a matching child the fields keep their values, and the result is still
// true.
bool LSchematronSettings::ReadXML(const DOMElement* unitElement) {
  if (!unitElement) return true;
  for (const DOMNode* child = unitElement->getFirstChild(); child;
       child = child->getNextSibling()) {
    // The type test must come first: only an element node may be cast to DOMElement below.
    if (child->getNodeType() != DOMNode::ELEMENT_NODE ||
        std::u16string_view(child->getNodeName()) != kElementName)
      continue;
    const auto* element = static_cast<const DOMElement*>(child);
    SchemaPath = Attribute(element, u"schema");
    SchematronPIName = Attribute(element, u"pi_name");
    const std::u16string engine = LowerCaseText(Attribute(element, u"engine"));
    SchematronEngine = engine == u"altovaxml" ? 0 : engine == u"saxon" ? 1 : 2;
    break;
  }
  return true;
}
