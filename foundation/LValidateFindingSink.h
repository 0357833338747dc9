#pragma once
// LValidateFindingSink: where a check hands its findings while it runs, so
// that their number costs no memory. A JSON validation gets one through its
// walk; a result set with LValidateResults::findingSink set hands every
// finding added to it on instead of keeping it.

#include "foundation/LValidateResults.h"

class LValidateFindingSink {
public:
  // The next findings in order; the sink takes them over.
  virtual void OnStreamFindings(LValidateResultList& findings) = 0;

protected:
  ~LValidateFindingSink() = default;
};
