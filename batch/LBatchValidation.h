#pragma once
// Running a batch: for every unit of the settings in order, its folder is
// walked and each file of the unit's extensions is handled by the run object
// of the unit's kind; each file's results go to the output sink, and the
// settings' task runs after the last unit. Everything runs on the caller's
// thread.
//
// What the sink receives: BeginBatchUnit once per unit; OutputResults per
// handled file that passes the run's filter, followed by Finish into the
// log path when one is set and the files handled before that file are a
// multiple of 20 (after the 1st, 21st, 41st ...), so a long batch's log is
// on disk while it grows; "Unable to start batch at %s" through
// OutputMessage for a unit that cannot run. The final Finish is the caller's.

#include <memory>
#include <string>

#include "batch/LBatchSettings.h"
#include "batch/LTaskEngine.h"
#include "foundation/LSchematronSettings.h"
#include "foundation/LValidatorOutputBase.h"

class LDocumentLoader;
class LXMLCatalog;

// The context of one batch run.
class LBatchValidation {
public:
  // `taskEngine` is lent (may be null: the task does not run then).
  explicit LBatchValidation(LTaskEngine* taskEngine) : taskEngine_(taskEngine) {}
  LBatchValidation(const LBatchValidation&) = delete;
  LBatchValidation& operator=(const LBatchValidation&) = delete;
  virtual ~LBatchValidation() = default;

  LTaskEngine* GetTaskEngine() const { return taskEngine_; }

  std::u16string xsvFolder;       // the XSV validator's program folder
  std::u16string workingFolder;   // the XSV validator's log folder
  std::u16string settingsFolder;  // kept for the caller; the run does not read it
  // The settings file the run was read from (empty when none): no unit
  // writes into it.
  std::u16string settingsPath;
  std::u16string message;  // why the last run returned false
  // The running program's document loader (lent, may be null): test-suite
  // units read from a settings file carry none and use this one.
  LDocumentLoader* documentLoader = nullptr;

private:
  LTaskEngine* taskEngine_;
};

// The message of a unit that cannot run, with the folder it was to walk.
inline constexpr char16_t kUnableToStartBatch[] = u"Unable to start batch at %s";

// The first unit of `settings` whose walk would hand `file` to its run (by
// file identity: also through links and other spellings), or null. A unit
// that walks nothing (a web-service unit) reads no such file.
const LBatchUnit* FindUnitReadingFile(const LBatchSettings& settings, const std::u16string& file);

// Runs every unit of `settings`, then its task. True unless there is no
// sink, the settings' task failed, or the settings named a task type that no
// task class has (`validation.message` says which). `schematronOptions` are
// the program's Schematron settings; `catalog` may be null.
bool RunBatchUnit(LBatchValidation& validation, const LBatchSettings& settings,
                  LValidatorOutputBase* output, const LSchematronSettings& schematronOptions,
                  LXMLCatalog* catalog);
