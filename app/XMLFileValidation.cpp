/*
 * Runs one validation between two status texts, stamps the result set while it can still be
 * written, and then gives the same frozen object to the display and to the caller.
 */
#include "app/XMLFileValidation.h"

#include "foundation/TextFormat.h"
#include "xml/validators/LXercesValidator.h"

std::shared_ptr<const LValidateResults> ValidateXMLFileWith(LXercesValidator& validator,
                                                            const LValidateRequest& request,
                                                            LXMLFileValidationDisplay& display,
                                                            std::int64_t now) {
  display.ShowStatusText(FormatText(u"Validating: %s", request.path));
  validator.EnableGrammarCaching();
  validator.SetSAXMode(true);
  std::shared_ptr<const LValidateResults> frozen;
  if (std::unique_ptr<LValidateResults> results = validator.Validate(request)) {
    // The time goes in before the move, because afterwards the set is reachable only as const.
    results->time = now;
    frozen = std::move(results);
    display.AddReport(frozen);
  }
  display.ShowIdleStatusText();
  return frozen;
}
