/*
 * Turns batch units into `batch_unit` elements and back, and maps validator kinds to their names.
 * Reading a validation unit takes its own attributes first and then hands the same element to the
 * base class for the folders and extensions. Writing runs the other way: the base class makes the
 * element and the validation unit adds to it. Elements are made by the caller's document and
 * returned unattached, so placing them is up to the caller.
 */
#include "batch/LBatchUnit.h"

#include <array>
#include <memory>
#include <xercesc/dom/DOM.hpp>

#include "foundation/TextCase.h"
#include "tasks/LTaskElement.h"

using namespace xercesc;

std::u16string ValidatorKindToName(std::int32_t kind) {
  // Indexed by kind, so the order has to follow the kValidator values: entry 3 is "XercesC-SAX"
  // because kValidatorXercesCSAX is 3. The lookup by name goes through this table too.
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

std::int32_t ValidatorKindFromName(std::u16string_view name) {
  // Tries the kinds in turn: "xercesc-sax" fails against 0 to 2 and returns 3. A kind added after
  // kValidatorJSONSchema needs this bound moved, or its name would not be found.
  for (std::int32_t kind = kValidatorSaxon; kind <= kValidatorJSONSchema; ++kind) {
    if (EqualsNoCase(name, ValidatorKindToName(kind))) return kind;
  }
  return -1;
}

namespace {

// "subfolders" of the folder and project settings: true exactly for "true"
// in any case or "1"; absent or anything else is false.
bool ReadSubfolders(const DOMElement* element) {
  const std::u16string value = GetAttributeText(element, u"subfolders");
  return EqualsNoCase(value, u"true") || value == u"1";
}

}  // namespace

bool LBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  // Cleared so that a second read does not append to the first list. The folder and project
  // settings are replaced just when their element is found.
  extensions.clear();
  if (const DOMElement* folder = FindDescendantElement(element, u"folder_settings")) {
    folderSettings = std::make_unique<LBatchFolderSettings>();
    folderSettings->path = GetAttributeText(folder, u"folder");
    folderSettings->includeSubfolders = ReadSubfolders(folder);
  }
  if (const DOMElement* project = FindDescendantElement(element, u"spyproject_settings")) {
    projectSettings = std::make_unique<LBatchXMLSpyProjectSettings>();
    projectSettings->path = GetAttributeText(project, u"starting_path");
    projectSettings->includeSubfolders = ReadSubfolders(project);
  }
  if (const DOMElement* list = FindDescendantElement(element, u"file_extensions")) {
    const DOMNodeList* found = list->getElementsByTagName(u"extension");
    for (XMLSize_t i = 0; found && i < found->getLength(); ++i) {
      const DOMNode* extension = found->item(i);
      const DOMNode* text = extension->getFirstChild();
      // Takes the text of the first child, such as "xml". Without a child, the element's own node
      // value is null in the DOM, so an empty string is added and the entry is not skipped.
      const XMLCh* value = text ? text->getNodeValue() : extension->getNodeValue();
      extensions.push_back(value ? std::u16string(value) : std::u16string());
    }
  }
  return true;
}

DOMElement* LBatchUnit::WriteXML(DOMDocument* document) const {
  if (!document) return nullptr;
  DOMElement* unit = document->createElement(u"batch_unit");
  if (folderSettings) {
    DOMElement* folder = document->createElement(u"folder_settings");
    folder->setAttribute(u"folder", folderSettings->path.c_str());
    SetBoolAttribute(folder, u"subfolders", folderSettings->includeSubfolders);
    unit->appendChild(folder);
  }
  if (projectSettings) {
    DOMElement* project = document->createElement(u"spyproject_settings");
    project->setAttribute(u"starting_path", projectSettings->path.c_str());
    SetBoolAttribute(project, u"subfolders", projectSettings->includeSubfolders);
    unit->appendChild(project);
  }
  DOMElement* list = document->createElement(u"file_extensions");
  for (const std::u16string& extension : extensions) {
    DOMElement* item = document->createElement(u"extension");
    item->appendChild(document->createTextNode(extension.c_str()));
    list->appendChild(item);
  }
  unit->appendChild(list);
  return unit;
}

bool LValidationBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  const std::int32_t kind = ValidatorKindFromName(GetAttributeText(element, u"validator"));
  // An unknown name gives -1 and leaves the kind as it was, which is XercesC for a new unit.
  if (kind >= 0) validatorKind = kind;
  externalSchema = GetAttributeText(element, u"external_schema");
  if (FindDescendantElement(element, u"schematron_settings")) {
    useSchematronSettings = true;
    schematronSettings.ReadXML(element);
  }
  return LBatchUnit::ReadXML(element);
}

DOMElement* LValidationBatchUnit::WriteXML(DOMDocument* document) const {
  // The base class also makes the check for a null document, and its null is passed on.
  DOMElement* unit = LBatchUnit::WriteXML(document);
  if (!unit) return nullptr;
  unit->setAttribute(u"type", u"validation");
  unit->setAttribute(u"validator", ValidatorKindToName(validatorKind).c_str());
  if (!externalSchema.empty()) unit->setAttribute(u"external_schema", externalSchema.c_str());
  // Schematron settings held by a unit of another kind are left out of the element, even with the
  // flag set.
  if (validatorKind == kValidatorSchematron && useSchematronSettings) {
    if (DOMElement* settings = schematronSettings.WriteXML(document)) unit->appendChild(settings);
  }
  return unit;
}
