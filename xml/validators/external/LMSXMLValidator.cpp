/*
 * Fills in the common facts about the document and then, as IsAvailable is constantly false, marks
 * the check as not done.
 */
#include "xml/validators/external/LMSXMLValidator.h"

#include "xml/validators/external/ExternalValidatorResults.h"

std::unique_ptr<LValidateResults> LMSXMLValidator::Validate(const LValidateRequest& request) {
  auto results = std::make_unique<LMSXMLValidateResults>();
  FillExternalValidatorResults(*results, request.path);
  if (!IsAvailable()) {
    results->done = false;
    results->general = u"MSXML is not available!";
  }
  return results;
}
