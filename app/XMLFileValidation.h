#pragma once
// The windowed program's validation of one XML file on disk that is not open
// in the editor (explorer files, the large-file window): the application's
// document validator checks it against the schema or DTD it references, or
// the external schema of the request, with grammar caching on so that a
// schema several files share is compiled once. The file is named in the
// status bar while it runs, and the Reports pane shares the results. User-
// interface thread only.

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
  // Shares a run's frozen results.
  virtual void AddReport(std::shared_ptr<const LValidateResults> results) = 0;
};

// Validates the request's file (path, `maximumFindings`, external
// schema) with `validator` and stamps the results with `now` (seconds since
// 1970). The results, frozen once the run ended and shared with the display;
// null when the validator gave no result set. The status bar returns to its
// idle text in every case.
std::shared_ptr<const LValidateResults> ValidateXMLFileWith(LXercesValidator& validator,
                                                            const LValidateRequest& request,
                                                            LXMLFileValidationDisplay& display,
                                                            std::int64_t now);
