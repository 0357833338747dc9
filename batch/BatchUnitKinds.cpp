/*
 * Turns the unit elements of a batch document into unit objects and writes such objects back as
 * elements. CreateBatchUnit picks the class from the element's type attribute but reads nothing
 * else, so ReadXML has to follow before the unit carries its settings. Each ReadXML here takes its
 * own attributes first and then hands the same element to LBatchUnit::ReadXML, whose result it
 * returns. Each WriteXML starts from the base class's element, stamps the type on it and adds to
 * that. The signing, verification and web service units also own a task, made in the constructor
 * and loaded from the unit's element.
 */
#include "batch/BatchUnitKinds.h"

#include <array>
#include <string_view>
#include <xercesc/dom/DOM.hpp>

#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/TextCase.h"
#include "tasks/LCallWebServiceTask.h"

using namespace xercesc;

namespace {

// The flag rule of the unit parameters that are read only when present: a
// present but empty value is false.
bool PresentFlag(const DOMElement* element, const char16_t* name) {
  // "TRUE" and "1" give true; "yes" or "0" give false. Callers test hasAttribute first, since an
  // absent attribute would otherwise look like false and overwrite the default.
  const std::u16string value = GetAttributeText(element, name);
  return EqualsNoCase(value, u"true") || value == u"1";
}

// The qualified call runs the base version although `unit` is a derived object; a virtual call
// would land in the WriteXML that called this and recurse without end. A null element from the
// base is passed on, so callers must expect one.
DOMElement* WriteTyped(const LBatchUnit& unit, DOMDocument* document, const char16_t* type) {
  DOMElement* element = unit.LBatchUnit::WriteXML(document);
  if (element) element->setAttribute(u"type", type);
  return element;
}

}  // namespace

DOMElement* LWellFormedBatchUnit::WriteXML(DOMDocument* document) const {
  return WriteTyped(*this, document, u"well_formed_check");
}

bool LJSONSyntaxBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  // Without a parameters element, or without the attribute on it, the flag keeps the value it had.
  if (const DOMElement* parameters = FindDescendantElement(element, u"parameters")) {
    if (parameters->hasAttribute(u"check-duplicate-properties"))
      checkDuplicateProperties = PresentFlag(parameters, u"check-duplicate-properties");
  }
  // The base runs last, so the unit's own fields are already changed even when this returns false.
  return LBatchUnit::ReadXML(element);
}

DOMElement* LJSONSyntaxBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"json_syntax_check");
  if (!element) return nullptr;
  DOMElement* parameters = document->createElement(u"parameters");
  SetBoolAttribute(parameters, u"check-duplicate-properties", checkDuplicateProperties);
  // A created element belongs to the document but is not in its tree until it is appended; without
  // this step the parameters would not be written.
  element->appendChild(parameters);
  return element;
}

void LBatchOutputUnit::ReadOutputAttributes(const DOMElement* element, bool withFolder) {
  // The folder is assigned even when the attribute is absent, so an earlier value does not
  // survive. BatchTargetPath takes an empty folder to mean beside the input file.
  if (withFolder) outputFolder = GetAttributeText(element, u"output_folder");
  LTaskElement::ReadBoolParameter(element, u"overwrite", overwrite);
}

void LBatchOutputUnit::WriteOutputAttributes(DOMElement* element, bool withFolder) const {
  // Lets callers pass the result of WriteTyped on without a check of their own.
  if (!element) return;
  if (withFolder) element->setAttribute(u"output_folder", outputFolder.c_str());
  SetBoolAttribute(element, u"overwrite", overwrite);
}

bool LXML2JSONBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  ReadOutputAttributes(element, true);
  if (const DOMElement* parameters = FindDescendantElement(element, u"parameters")) {
    // Presence alone switches the prefix on, even with an empty value. Nothing here switches it
    // off again, so reading into a used unit keeps an earlier true.
    if (parameters->hasAttribute(u"add-attribute-prefix")) {
      settings.AddAttributePrefix = true;
      settings.AttributePrefix = GetAttributeText(parameters, u"add-attribute-prefix");
    }
    if (parameters->hasAttribute(u"strip-namespace"))
      settings.StripNamespace = PresentFlag(parameters, u"strip-namespace");
    // Present or not: a parameters element always sets the replacement.
    settings.ColonReplacement = GetAttributeText(parameters, u"colon-replace");
    // An empty value still sets TransformFirst; LXML2JSONBatchRun::OpensAnyName therefore tests
    // the path as well as the flag.
    if (parameters->hasAttribute(u"transform-xsl")) {
      settings.TransformFirst = true;
      settings.StylesheetPath = GetAttributeText(parameters, u"transform-xsl");
    }
    // Pairs each attribute with the address of its setting, so that one loop applies the same rule
    // to all: minify-output="1" sets MinifyOutput, and an absent attribute leaves its setting
    // alone.
    const std::array<std::pair<const char16_t*, bool*>, 5> flags{{
        {u"force-string-type", &settings.ForceStringType},
        {u"force-attributes-string-type", &settings.ForceAttributesStringType},
        {u"preserve-whitespace", &settings.PreserveWhitespace},
        {u"minify-output", &settings.MinifyOutput},
        {u"wellformed-check-output", &settings.WellFormedCheckOutput},
    }};
    for (const auto& [name, flag] : flags) {
      if (parameters->hasAttribute(name)) *flag = PresentFlag(parameters, name);
    }
  }
  return LBatchUnit::ReadXML(element);
}

DOMElement* LXML2JSONBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"xml2json");
  WriteOutputAttributes(element, true);
  return element;
}

bool LJSON2XMLBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  ReadOutputAttributes(element, true);
  return LBatchUnit::ReadXML(element);
}

DOMElement* LJSON2XMLBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"json2xml");
  WriteOutputAttributes(element, true);
  return element;
}

// The units are the only owners of their tasks and never replace them, so the
// task is always of the unit's kind.
LDSIGSignBatchUnit::LDSIGSignBatchUnit() {
  task = std::make_unique<LDSIGSignTask>();
}

// The task stays changeable through a const unit, because unique_ptr does not pass constness on to
// what it points at. LDSIGSignBatchRun depends on this: it holds a const unit and sets the message
// and paths on the task for each file. The unit keeps ownership.
LDSIGSignTask* LDSIGSignBatchUnit::GetSignTask() const {
  return static_cast<LDSIGSignTask*>(task.get());
}

LDSIGVerifyBatchUnit::LDSIGVerifyBatchUnit() {
  task = std::make_unique<LDSIGVerifyTask>();
}

LDSIGVerifyTask* LDSIGVerifyBatchUnit::GetVerifyTask() const {
  return static_cast<LDSIGVerifyTask*>(task.get());
}

LCallWebServiceBatchUnit::LCallWebServiceBatchUnit() {
  task = std::make_unique<LCallWebServiceTask>();
}

LCallWebServiceTask* LCallWebServiceBatchUnit::GetWebServiceTask() const {
  return static_cast<LCallWebServiceTask*>(task.get());
}

bool LDSIGSignBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  ReadOutputAttributes(element, true);
  if (task) task->Load(element);
  return LBatchUnit::ReadXML(element);
}

DOMElement* LDSIGSignBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"dsigsign");
  WriteOutputAttributes(element, true);
  return element;
}

bool LDSIGVerifyBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  if (task) task->Load(element);
  return LBatchUnit::ReadXML(element);
}

DOMElement* LDSIGVerifyBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"dsigverify");
  if (element && task) task->Save(document, element);
  return element;
}

bool LCallWebServiceBatchUnit::ReadXML(const DOMElement* element) {
  if (!element) return false;
  // With false, output_folder is neither read here nor written in WriteXML; overwrite is handled
  // in both.
  ReadOutputAttributes(element, false);
  if (task) task->Load(element);
  return LBatchUnit::ReadXML(element);
}

DOMElement* LCallWebServiceBatchUnit::WriteXML(DOMDocument* document) const {
  DOMElement* element = WriteTyped(*this, document, u"call-web-service");
  WriteOutputAttributes(element, false);
  return element;
}

// Written with its type, so that a batch loaded and saved again keeps
// running its test-suite files instead of becoming a plain unit.
DOMElement* LJSONSchemaTestSuiteBatchUnit::WriteXML(DOMDocument* document) const {
  return WriteTyped(*this, document, u"json-schema-test-suite");
}

std::unique_ptr<LBatchUnit> CreateBatchUnit(const DOMElement* element) {
  if (!element) return nullptr;
  // Case does not matter, but the spellings must match those the WriteXML methods stamp, or a
  // saved unit would come back as a plain LBatchUnit.
  const std::u16string type = GetAttributeText(element, u"type");
  if (EqualsNoCase(type, u"validation")) return std::make_unique<LValidationBatchUnit>();
  if (EqualsNoCase(type, u"well_formed_check")) return std::make_unique<LWellFormedBatchUnit>();
  if (EqualsNoCase(type, u"json_syntax_check")) return std::make_unique<LJSONSyntaxBatchUnit>();
  if (EqualsNoCase(type, u"xml2json")) return std::make_unique<LXML2JSONBatchUnit>();
  if (EqualsNoCase(type, u"json2xml")) return std::make_unique<LJSON2XMLBatchUnit>();
  if (EqualsNoCase(type, u"dsigsign")) return std::make_unique<LDSIGSignBatchUnit>();
  if (EqualsNoCase(type, u"dsigverify")) return std::make_unique<LDSIGVerifyBatchUnit>();
  if (EqualsNoCase(type, u"call-web-service")) return std::make_unique<LCallWebServiceBatchUnit>();
  if (EqualsNoCase(type, u"json-schema-test-suite"))
    return std::make_unique<LJSONSchemaTestSuiteBatchUnit>();
  // An unknown or empty type gives a plain unit, not null, so a null result means only that there
  // was no element.
  return std::make_unique<LBatchUnit>();
}
