#pragma once
// The windowed program's validation of one XML file on disk that is not open
// in the editor (explorer files, the large-file window): the application's
// document validator checks it against the schema or DTD it references, or
// the external schema of the request, with grammar caching on so that a
// schema several files share is compiled once. The file is named in the
// status bar while it runs, and a copy of the results goes to the Reports
// pane. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/LValidateResults.h"
#include "foundation/LValidatorBase.h"

class LXercesValidator;

// Where the service shows what it does; the main frame in the program.
class LXMLFileValidationDisplay {
public:
  virtual ~LXMLFileValidationDisplay() = default;
  virtual void ShowStatusText(const std::u16string& text) = 0;
  virtual void ShowIdleStatusText() = 0;
  // Takes over a copy of a run's results.
  virtual void AddReport(std::unique_ptr<LValidateResults> results) = 0;
};

// Validates the request's file (path, `maximumFindings`, external
// schema) with `validator` and stamps the results with `now` (seconds since
// 1970). Null when the validator gave no result set; the status bar returns
// to its idle text in every case.
std::unique_ptr<LValidateResults> ValidateXMLFileWith(LXercesValidator& validator,
                                                      const LValidateRequest& request,
                                                      LXMLFileValidationDisplay& display,
                                                      std::int64_t now);
