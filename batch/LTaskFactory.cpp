/*
 * Reads the type attribute of a task element, turns it into a numeric code through one table and
 * builds the task object for that code.
 */
#include "batch/LTaskFactory.h"

#include <array>
#include <string_view>
#include <utility>

#include "batch/JSONSchemaTestTasks.h"
#include "convert/LJSON2XMLConvertTask.h"
#include "convert/LXML2JSONConvertTask.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "tasks/LCallWebServiceTask.h"
#include "tasks/LTaskElementXSLTransformation.h"
#include "tasks/LXS3PSchemaDocTask.h"

namespace {

// The array's size is written out, so a new row needs the 7 raised, and a case in
// CreateTaskElement as well: without one, the name gets a code but no task object.
constexpr std::array<std::pair<std::u16string_view, std::int32_t>, 7> kTaskTypeNames{{
    {u"transformxsl", kTaskTypeTransformXSL},
    {u"xs3p_schemadoc", kTaskTypeXS3PSchemaDoc},
    {u"dsigsign", kTaskTypeDSIGSign},
    {u"dsigverify", kTaskTypeDSIGVerify},
    {u"xml2json", kTaskTypeXMLToJSON},
    {u"json2xml", kTaskTypeJSONToXML},
    {u"call-web-service", kTaskTypeCallWebService},
}};

}  // namespace

std::int32_t GetTaskTypeCode(const xercesc::DOMElement* element) {
  if (!element) return kTaskTypeNone;
  // No name in the table is empty, so an empty text runs through the whole loop and ends as
  // kTaskTypeNone.
  const std::u16string type = GetAttributeText(element, u"type");
  for (const auto& [name, code] : kTaskTypeNames) {
    if (type == name) return code;
  }
  return kTaskTypeNone;
}

std::unique_ptr<LTaskElement> CreateTaskElement(const xercesc::DOMElement* element) {
  switch (GetTaskTypeCode(element)) {
    case kTaskTypeTransformXSL:
      return std::make_unique<LTaskElementXSLTransformation>();
    case kTaskTypeXS3PSchemaDoc:
      return std::make_unique<LXS3PSchemaDocTask>();
    case kTaskTypeDSIGSign:
      return std::make_unique<LDSIGSignTask>();
    case kTaskTypeDSIGVerify:
      return std::make_unique<LDSIGVerifyTask>();
    case kTaskTypeXMLToJSON:
      return std::make_unique<LXML2JSONConvertTask>();
    case kTaskTypeJSONToXML:
      return std::make_unique<LJSON2XMLConvertTask>();
    case kTaskTypeCallWebService:
      return std::make_unique<LCallWebServiceTask>();
    case kTaskTypeJSONSchemaTestSuite:  // the type names never give it; kept for callers by code
      return std::make_unique<LJSONSchemaTestSuiteTask>();
    // kTaskTypeNone ends here too, so a null element or an unknown type gives a null pointer that
    // the caller has to test.
    default:
      return nullptr;
  }
}
