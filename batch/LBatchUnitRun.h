#pragma once
// One batch unit's work in a batch run, made by the unit itself
// (`LBatchUnit::MakeRun`): the run object its folder walk hands every file
// to, and what that needs for as long as the walk lasts (a validator, a
// certificate, a filter), or the unit's work without a walk.

#include <string>

#include "foundation/LSchematronSettings.h"

class LBatchSettings;
class LBatchValidation;
class LFileWalkerFolder;
class LValidatorOutputBase;
class LXMLCatalog;

// What every unit of one batch run is made to run with; all of it lent.
struct LBatchRunContext {
  LBatchValidation& validation;
  const LBatchSettings& settings;
  LValidatorOutputBase* output;                  // never null
  const LSchematronSettings& schematronOptions;  // the program's Schematron settings
  LXMLCatalog* catalog;                          // may be null
};

class LBatchUnitRun {
public:
  virtual ~LBatchUnitRun() = default;
  // Walks `walker`, which is set to the unit's folder and extensions, or does
  // the unit's work without a walk. False when the work did not go through;
  // `failure` may then say why (it is shown after the unit's
  // "Unable to start batch" message).
  virtual bool Run(LFileWalkerFolder& walker, std::u16string& failure) = 0;
};
