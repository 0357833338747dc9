/*
 * Makes, for each kind of batch unit, the object that does its work in one batch run. A unit's
 * MakeRun pairs the callback of its kind with what that callback needs, such as a validator, a
 * task or a filter, and returns null when the unit cannot start. Run then receives the caller's
 * folder walker, installs the callback and walks; the web-service unit leaves the walker alone and
 * runs its task once. The run objects keep pointers and references to the unit, the settings and
 * the output, so these must outlive them.
 */
#include "batch/LBatchUnitRun.h"

#include <memory>
#include <optional>
#include <utility>

#include "batch/BatchRuns.h"
#include "batch/JSONSchemaTestTasks.h"
#include "batch/LBatchValidation.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/FileWalker.h"
#include "foundation/PathUtils.h"
#include "foundation/SameFile.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "tasks/LCallWebServiceTask.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"
#include "xml/validators/external/LCSEHTMLValidator.h"
#include "xml/validators/external/LMSXMLValidator.h"
#include "xml/validators/external/LSaxonValidator.h"
#include "xml/validators/external/LXSVValidator.h"
#include "xml/validators/schematron/LSchematron_XSLEngine.h"

namespace {

// The walker comes from the caller, and just the callback is set here. It is not taken out again
// afterwards, so the walker must not be used for another walk once the run object is gone, unless
// it is given a new callback.
bool Walk(LFileWalkerFolder& walker, LFileWalkerCallBack& callback) {
  walker.SetCallBack(&callback);
  return walker.Walk();
}

// Null when the batch has no task engine; callers pass that null on.
LXSLEngine* XSLEngineOf(const LBatchRunContext& context) {
  LTaskEngine* engine = context.validation.GetTaskEngine();
  return engine ? engine->GetXSLEngine() : nullptr;
}

// A walk whose run object needs nothing beyond what it is made with.
template <class Callback>
class LWalkUnitRun : public LBatchUnitRun {
public:
  // Builds the callback in place from whatever the unit's MakeRun passes, so one template serves
  // callbacks with different constructor parameters.
  template <class... Arguments>
  explicit LWalkUnitRun(Arguments&&... arguments)
      : callback_(std::forward<Arguments>(arguments)...) {}
  bool Run(LFileWalkerFolder& walker, std::u16string& /*failure*/) override {
    return Walk(walker, callback_);
  }

private:
  Callback callback_;
};

// A walk over a validator of its own, initialised for the batch.
template <class Validator, class Callback>
class LValidatorWalkUnitRun : public LBatchUnitRun {
public:
  // The catalog is taken off the front of the arguments because it is meant for the validator; the
  // rest go to the callback, after the validator's address.
  template <class... Arguments>
  explicit LValidatorWalkUnitRun(LXMLCatalog* catalog, Arguments&&... arguments)
      : callback_(&validator_, std::forward<Arguments>(arguments)...) {
    // Done once when the run is made, so the files of the walk share one initialised validator.
    validator_.Initialize(catalog, nullptr, false);
  }
  bool Run(LFileWalkerFolder& walker, std::u16string& /*failure*/) override {
    return Walk(walker, callback_);
  }

private:
  // Declared before callback_, which holds its address: the validator is built first and destroyed
  // last.
  Validator validator_;
  Callback callback_;
};

// The signing and verification walks: the task of the unit holds the
// certificate its name selects while the walk lasts.
template <class Task, class Unit, class Callback>
class LSignatureWalkUnitRun : public LBatchUnitRun {
public:
  // The engine may be null here; Run checks for that. The task belongs to the unit and is held by
  // reference.
  LSignatureWalkUnitRun(const LBatchRunContext& context, const Unit& unit, Task& task)
      : engine_(context.validation.GetTaskEngine()),
        task_(task),
        callback_(context.output, &context.settings, &unit) {}
  bool Run(LFileWalkerFolder& walker, std::u16string& /*failure*/) override {
    // Looked up when the walk starts, not when the run is made, and owned by this function.
    // Without an engine the certificate is null and the walk still takes place.
    const std::unique_ptr<platform::CertificateContext> certificate =
        engine_ ? engine_->FindSigningCertificate(task_.certificateName) : nullptr;
    // A borrowed pointer: the task can use the certificate during the walk but does not own it.
    task_.certificate = certificate.get();
    const bool walked = Walk(walker, callback_);
    // Reset before the certificate is freed on return. The task lives on in its unit and would
    // otherwise keep a dangling pointer.
    task_.certificate = nullptr;
    return walked;
  }

private:
  LTaskEngine* engine_;
  Task& task_;
  Callback callback_;
};

// Why a web-service unit must not write its responses to `output`: it is a
// file the run reads or writes. Empty when it may.
std::u16string ProtectedOutputReason(const std::u16string& output,
                                     const LBatchValidation& validation,
                                     const LBatchSettings& settings) {
  // A file that does not exist yet cannot be overwritten, so such a path skips the comparisons
  // below. They run in order, and the first match decides the message.
  if (output.empty() || !PathExists(output)) return {};
  if (FindSameFile(output, {validation.settingsPath}))
    return FormatText(u"Unable to write the responses to %s: it is the batch settings file.",
                      output);
  if (FindSameFile(output, {settings.GetLogPath()}))
    return FormatText(u"Unable to write the responses to %s: it is the batch log file.", output);
  // Looks through the units of the whole batch, not just the web-service unit. If the unit found
  // has no folder settings, the message ends with an empty folder.
  if (const LBatchUnit* unit = FindUnitReadingFile(settings, output)) {
    const LBatchFolderSettings* folder = unit->GetFolderSettings();
    return FormatText(
        u"Unable to write the responses to %s: it is an input file of the batch "
        u"at %s.",
        output, folder ? folder->path : std::u16string());
  }
  return {};
}

// No walk: the web-service task runs once, and its outcome stands for the
// walk's.
class LWebServiceUnitRun : public LBatchUnitRun {
public:
  LWebServiceUnitRun(const LBatchRunContext& context, const LCallWebServiceBatchUnit& unit,
                     LCallWebServiceTask& task)
      : context_(context), unit_(unit), task_(task) {}
  bool Run(LFileWalkerFolder& /*walker*/, std::u16string& failure) override {
    // The overwrite choice is kept on the unit, so it is copied to the task before each run.
    task_.SetOverwrite(unit_.overwrite);
    // The check uses the resolved path. The assignment also clears any text the caller left in
    // `failure`, which the next two lines rely on.
    failure = ProtectedOutputReason(task_.ResolvePath(task_.GetOutputPath()), context_.validation,
                                    context_.settings);
    // A protected output stops here: `failure` is not empty, so the task is not started and no
    // call is made.
    const bool ran = failure.empty() && task_.Run();
    // Takes the task's own message just when the task ran and failed, so a protection reason is
    // not replaced.
    if (!ran && failure.empty()) failure = task_.GetMessage();
    return ran;
  }

private:
  const LBatchRunContext& context_;
  const LCallWebServiceBatchUnit& unit_;
  LCallWebServiceTask& task_;
};

// A test collection's walk with its include filter, compiled once for the run.
class LSchemaTestingUnitRun : public LBatchUnitRun {
public:
  LSchemaTestingUnitRun(const LBatchRunContext& context, LJSONSchemaTestingBatchUnit& unit)
      : filter_(unit.includePattern, unit.includePatternIsRegularExpression),
        callback_(&unit, &context.settings, context.output, &filter_) {}
  // Lets MakeRun test the very filter the walk will use, before the run is handed out.
  const LTestIncludeFilter& GetFilter() const { return filter_; }
  bool Run(LFileWalkerFolder& walker, std::u16string& /*failure*/) override {
    return Walk(walker, callback_);
  }

private:
  // Declared before callback_, which is given its address, so the filter exists first and is
  // destroyed last.
  LTestIncludeFilter filter_;
  LJSONSchemaTestingBatchRun callback_;
};

// The validator of a validation unit's kind, initialised for the batch;
// null for the kinds that have none. RelaxNG has its entry, which checks
// nothing: such a unit walks its folder and sends no file.
std::unique_ptr<LValidatorBase> MakeValidator(const LValidationBatchUnit& unit,
                                              const LBatchValidation& validation,
                                              LSchematronSettings& schematron,
                                              LXMLCatalog* catalog) {
  std::unique_ptr<LValidatorBase> validator;
  // Each case does the setup special to its kind and leaves the shared initialisation to the end
  // of the function.
  switch (unit.validatorKind) {
    case kValidatorSaxon:
      validator = std::make_unique<LSaxonValidator>();
      break;
    case kValidatorMSXML:
      validator = std::make_unique<LMSXMLValidator>();
      break;
    case kValidatorXercesC:
    // Both Xerces kinds use one class and differ just in SAX mode, which is on for kind 3 and off
    // for kind 2.
    case kValidatorXercesCSAX: {
      auto xerces = std::make_unique<LXercesValidator>();
      xerces->SetSAXMode(unit.validatorKind == kValidatorXercesCSAX);
      validator = std::move(xerces);
      break;
    }
    case kValidatorXSV: {
      auto xsv = std::make_unique<LXSVValidator>();
      xsv->xsvFolder = validation.xsvFolder;
      xsv->logFolder = validation.workingFolder;
      validator = std::move(xsv);
      break;
    }
    case kValidatorCSEHTML:
      validator = std::make_unique<LCSEHTMLValidator>();
      break;
    case kValidatorSchematron: {
      LTaskEngine* engine = validation.GetTaskEngine();
      // Keeps the address of `schematron`, which the caller must therefore keep alive and in place
      // as long as the validator.
      auto schematronEngine = std::make_unique<LSchematron_XSLEngine>(
          engine ? engine->GetXSLEngine() : nullptr, &schematron);
      // With a schema of the unit's own, the schema is read and the stylesheet selected once here,
      // while the run is being made. Without one, the engine has just the options passed to its
      // constructor.
      if (unit.useSchematronSettings && !unit.schematronSettings.SchemaPath.empty()) {
        schematronEngine->SetSchemaPath(unit.schematronSettings.SchemaPath, true);
        LXMLInfo info;
        ReadXMLInfo(nullptr, unit.schematronSettings.SchemaPath, info, nullptr, false);
        schematronEngine->SelectStylesheet(info);
      }
      validator = std::move(schematronEngine);
      break;
    }
    case kValidatorRelaxNG:
      validator = std::make_unique<LRelaxNGValidator>();
      break;
    case kValidatorJSONSchema: {
      auto json = std::make_unique<LJSONValidatorBuiltIn>();
      json->checkMetaSchema = true;
      validator = std::move(json);
      break;
    }
    default:  // AltovaXML and unknown kinds
      return nullptr;
  }
  // Comes after the switch, so SAX mode, the XSV folders and the schema path are already set when
  // the validator is initialised.
  validator->Initialize(catalog, nullptr, false);
  return validator;
}

// A validation unit's walk over the validator of its kind, with the
// engine's copy of the program's Schematron options and the unit's schema.
class LValidationUnitRun : public LBatchUnitRun {
public:
  // The steps depend on each other: the options are copied, the unit's schema is put into the
  // copy, the validator is made with the copy's address, and the callback is made with the
  // validator. Working on a copy keeps one unit's schema out of the options that other units start
  // from.
  LValidationUnitRun(const LBatchRunContext& context, const LValidationBatchUnit& unit)
      : schematron_(context.schematronOptions) {
    // Replaces the program's schema path even when the unit's is empty; MakeValidator then sets no
    // schema path on the engine.
    if (unit.useSchematronSettings) schematron_.SchemaPath = unit.schematronSettings.SchemaPath;
    validator_ = MakeValidator(unit, context.validation, schematron_, context.catalog);
    // Left unset when the kind has no validator, which is why callback_ is optional.
    if (validator_) callback_.emplace(validator_.get(), context.output, &context.settings, &unit);
  }
  bool HasValidator() const { return validator_ != nullptr; }
  bool Run(LFileWalkerFolder& walker, std::u16string& /*failure*/) override {
    // Needs a validator, since callback_ is empty without one; MakeRun keeps to this by discarding
    // such a run.
    return Walk(walker, *callback_);
  }

private:
  // Members are destroyed in reverse order, so the callback goes before the validator and the
  // validator before these options. Reordering them would leave a pointer to a destroyed member.
  LSchematronSettings schematron_;  // the Schematron validator keeps its address
  std::unique_ptr<LValidatorBase> validator_;
  std::optional<LValidateBatchRun> callback_;
};

}  // namespace

std::unique_ptr<LBatchUnitRun> LBatchUnit::MakeRun(const LBatchRunContext& /*context*/,
                                                   std::u16string& /*failure*/) {
  return nullptr;
}

std::unique_ptr<LBatchUnitRun> LValidationBatchUnit::MakeRun(const LBatchRunContext& context,
                                                             std::u16string& /*failure*/) {
  auto run = std::make_unique<LValidationUnitRun>(context, *this);
  // The run is built first and then asked, because the choice of validator is made in its
  // constructor. An AltovaXML unit ends here, with null and no reason in `failure`.
  if (!run->HasValidator()) return nullptr;
  return run;
}

std::unique_ptr<LBatchUnitRun> LWellFormedBatchUnit::MakeRun(const LBatchRunContext& context,
                                                             std::u16string& /*failure*/) {
  // The run's constructor keeps the catalog for the validator and forwards the other two. Unlike
  // the JSON syntax walk, this callback is not given the unit.
  return std::make_unique<LValidatorWalkUnitRun<LXercesValidator, LWellFormedBatchRun>>(
      context.catalog, context.output, &context.settings);
}

std::unique_ptr<LBatchUnitRun> LJSONSyntaxBatchUnit::MakeRun(const LBatchRunContext& context,
                                                             std::u16string& /*failure*/) {
  return std::make_unique<LValidatorWalkUnitRun<LJSONValidator, LJSONSyntaxBatchRun>>(
      context.catalog, context.output, &context.settings, this);
}

std::unique_ptr<LBatchUnitRun> LJSON2XMLBatchUnit::MakeRun(const LBatchRunContext& context,
                                                           std::u16string& /*failure*/) {
  return std::make_unique<LWalkUnitRun<LJSON2XMLBatchRun>>(context.output, &context.settings, this);
}

std::unique_ptr<LBatchUnitRun> LXML2JSONBatchUnit::MakeRun(const LBatchRunContext& context,
                                                           std::u16string& /*failure*/) {
  // The XSL engine is null when the batch has no task engine; the run is made all the same.
  return std::make_unique<LWalkUnitRun<LXML2JSONBatchRun>>(context.output, &context.settings, this,
                                                           XSLEngineOf(context));
}

std::unique_ptr<LBatchUnitRun> LDSIGSignBatchUnit::MakeRun(const LBatchRunContext& context,
                                                           std::u16string& /*failure*/) {
  LDSIGSignTask* task = GetSignTask();
  // A unit without its task cannot start, and no reason is given. Otherwise the run refers to the
  // task held by the unit, so that task must not be replaced while the run exists.
  if (!task) return nullptr;
  return std::make_unique<
      LSignatureWalkUnitRun<LDSIGSignTask, LDSIGSignBatchUnit, LDSIGSignBatchRun>>(context, *this,
                                                                                   *task);
}

std::unique_ptr<LBatchUnitRun> LDSIGVerifyBatchUnit::MakeRun(const LBatchRunContext& context,
                                                             std::u16string& /*failure*/) {
  LDSIGVerifyTask* task = GetVerifyTask();
  if (!task) return nullptr;
  return std::make_unique<
      LSignatureWalkUnitRun<LDSIGVerifyTask, LDSIGVerifyBatchUnit, LDSIGVerifyBatchRun>>(
      context, *this, *task);
}

std::unique_ptr<LBatchUnitRun> LCallWebServiceBatchUnit::MakeRun(const LBatchRunContext& context,
                                                                 std::u16string& /*failure*/) {
  LCallWebServiceTask* task = GetWebServiceTask();
  if (!task) return nullptr;
  return std::make_unique<LWebServiceUnitRun>(context, *this, *task);
}

std::unique_ptr<LBatchUnitRun> LJSONSchemaTestSuiteBatchUnit::MakeRun(
    const LBatchRunContext& context, std::u16string& /*failure*/) {
  // A loader already set on the unit takes precedence over the batch's. The one set here stays on
  // the unit after the run.
  if (!documentLoader) documentLoader = context.validation.documentLoader;
  return std::make_unique<LWalkUnitRun<LJSONSchemaTestSuiteBatchRun>>(this, &context.settings,
                                                                      context.output);
}

std::unique_ptr<LBatchUnitRun> LJSONSchemaTestingBatchUnit::MakeRun(const LBatchRunContext& context,
                                                                    std::u16string& failure) {
  // One that does not compile would test no file, and the run would pass.
  auto run = std::make_unique<LSchemaTestingUnitRun>(context, *this);
  // IsValid receives `failure` to fill with the reason; the other MakeRun methods here leave that
  // text untouched.
  if (!run->GetFilter().IsValid(failure)) return nullptr;
  return run;
}
