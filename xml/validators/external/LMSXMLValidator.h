#pragma once
// LMSXMLValidator: the entry of Microsoft's MSXML 3.0 parser in the
// validator list. MSXML is a Windows component, so on Linux the parser is
// never available: every document is answered with "MSXML is not
// available!" and the check counts as not done.

#include <memory>

#include "foundation/LValidatorBase.h"

class LMSXMLValidateResults : public LValidateResults {};

class LMSXMLValidator : public LValidatorBase {
public:
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;
  // Whether the parser could be made.
  bool IsAvailable() const { return false; }
};
