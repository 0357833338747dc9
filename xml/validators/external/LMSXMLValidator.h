#pragma once
// LMSXMLValidator: the entry of Microsoft's MSXML 3.0 parser in the
// validator list. MSXML is a Windows component, so on Linux the parser is
// never available: every document is answered with "MSXML is not
// available!" and the check counts as not done.

#include <memory>

#include "foundation/LValidatorBase.h"

// Hands out a new copy of a finding on every GetAt, which the caller deletes.
class LMSXMLValidateResults : public LValidateResults {
public:
  LMSXMLValidateResults() { copies = true; }
};

class LMSXMLValidator : public LValidatorBase {
public:
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;
  // Whether the parser could be made.
  bool IsAvailable() const { return false; }
};
