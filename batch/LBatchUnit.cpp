#include "batch/LBatchUnit.h"

#include <array>

std::u16string ValidatorKindToName(std::int32_t kind) {
  static constexpr std::array<const char16_t*, 10> kNames = {
      u"Saxon", u"MSXML",   u"XercesC",    u"XercesC-SAX", u"AltovaXML",
      u"XSV",   u"CSEHTML", u"Schematron", u"RelaxNG",     u"JSONSchema"};
  if (kind < 0 || kind >= static_cast<std::int32_t>(kNames.size())) return {};
  return kNames[static_cast<std::size_t>(kind)];
}

void LValidationBatchUnit::WriteLogAttributes(xercesc::DOMElement* element) const {
  if (element && !externalSchema.empty())
    element->setAttribute(u"external_schema", externalSchema.c_str());
}
