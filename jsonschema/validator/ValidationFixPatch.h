#pragma once
// The finding that carries one proposed fix, as the results pane lists it
// ("Validation fix" for repairs, "Build structure" for added structure).

#include <cstdint>
#include <memory>

#include "foundation/LValidateResult.h"
#include "jsonschema/validator/ValidationFix.h"

class LValidateResultPatch : public LValidateResult {
public:
  LValidateResultPatch() = default;
  bool IsFixPatch() const override { return true; }
  std::unique_ptr<LValidateResult> Clone() const override;

  LValidationFixOperation fix;
  // The validation run the fix belongs to; 0 until the receiver sets it. A fix
  // of an older run must not be applied to a changed document.
  int64_t runNumber = 0;

protected:
  LValidateResultPatch(const LValidateResultPatch&) = default;
};

// A new finding for `fix`: kind 5 (build structure) when the fix adds
// structure, else 4 (validation fix); a description of what it does; the
// instance pointer it is about and the schema pointer that asked for it.
std::unique_ptr<LValidateResultPatch> CreateValidationFixPatch(const LValidationFixOperation& fix);
