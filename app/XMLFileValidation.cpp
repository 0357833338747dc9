#include "app/XMLFileValidation.h"

#include "foundation/TextFormat.h"
#include "xml/validators/LXercesValidator.h"

std::unique_ptr<LValidateResults> ValidateXMLFileWith(LXercesValidator& validator,
                                                      const LValidateRequest& request,
                                                      LXMLFileValidationDisplay& display,
                                                      std::int64_t now) {
  display.ShowStatusText(FormatText(u"Validating: %s", request.path));
  validator.EnableGrammarCaching();
  validator.SetSAXMode(true);
  std::unique_ptr<LValidateResults> results = validator.Validate(request);
  if (results) {
    results->time = now;
    display.AddReport(results->Clone(-1));
  }
  display.ShowIdleStatusText();
  return results;
}
