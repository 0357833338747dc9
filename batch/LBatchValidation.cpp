#include "batch/LBatchValidation.h"

#include "batch/BatchRuns.h"
#include "batch/JSONSchemaTestTasks.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/PathUtils.h"
#include "foundation/SameFile.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "tasks/LCallWebServiceTask.h"
#include "xml/java/LXSLEngine.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"
#include "xml/validators/external/LCSEHTMLValidator.h"
#include "xml/validators/external/LMSXMLValidator.h"
#include "xml/validators/external/LSaxonValidator.h"
#include "xml/validators/external/LXSVValidator.h"
#include "xml/validators/schematron/LSchematron_XSLEngine.h"

namespace {

constexpr char16_t kNoOutputMessage[] =
    u"Internal error: Batch was started with no output object provided. Please report this "
    u"issue by mail to ";
constexpr char16_t kSupportAddress[] = u"support@tesloom.example";
constexpr char16_t kUnknownTaskMessage[] =
    u"The batch task of type \"%s\" is not known; it did not run.";

constexpr char16_t kTaskFailedMessage[] = u"The batch task did not succeed.";

// Stops a walk at the file it is looking for.
class LSameFileSearch : public LFileWalkerCallBack {
public:
  LSameFileSearch(const std::u16string& file, LFileWalkerFolder& walker)
      : file_(file), walker_(walker) {}
  bool OnFile(const std::u16string& path) override {
    if (IsSameFile(path, file_)) {
      found = true;
      walker_.Stop();
    }
    return false;
  }
  bool found = false;

private:
  const std::u16string& file_;
  LFileWalkerFolder& walker_;
};

// Why a web-service unit must not write its responses to `output`: it is a
// file the run reads or writes. Empty when it may.
std::u16string ProtectedOutputReason(const std::u16string& output,
                                     const LBatchValidation& validation,
                                     const LBatchSettings& settings) {
  if (output.empty() || !PathExists(output)) return {};
  if (FindSameFile(output, {validation.settingsPath}))
    return FormatText(u"Unable to write the responses to %s: it is the batch settings file.",
                      output);
  if (FindSameFile(output, {settings.GetLogPath()}))
    return FormatText(u"Unable to write the responses to %s: it is the batch log file.", output);
  if (const LBatchUnit* unit = FindUnitReadingFile(settings, output)) {
    const LBatchFolderSettings* folder = unit->GetFolderSettings();
    return FormatText(
        u"Unable to write the responses to %s: it is an input file of the batch "
        u"at %s.",
        output, folder ? folder->path : std::u16string());
  }
  return {};
}

// The validator of a validation unit's kind, initialised for the batch;
// null for the kinds that have none. RelaxNG has its entry, which checks
// nothing: such a unit walks its folder and sends no file.
std::unique_ptr<LValidatorBase> MakeValidator(const LValidationBatchUnit& unit,
                                              const LBatchValidation& validation,
                                              LSchematronSettings& schematron,
                                              LXMLCatalog* catalog) {
  std::unique_ptr<LValidatorBase> validator;
  switch (unit.validatorKind) {
    case kValidatorSaxon:
      validator = std::make_unique<LSaxonValidator>();
      break;
    case kValidatorMSXML:
      validator = std::make_unique<LMSXMLValidator>();
      break;
    case kValidatorXercesC:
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
      auto schematronEngine = std::make_unique<LSchematron_XSLEngine>(
          engine ? engine->GetXSLEngine() : nullptr, &schematron);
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
  validator->Initialize(catalog, nullptr, false);
  return validator;
}

}  // namespace

const LBatchUnit* FindUnitReadingFile(const LBatchSettings& settings, const std::u16string& file) {
  if (file.empty() || !PathExists(file)) return nullptr;
  for (const auto& unit : settings.GetBatchUnits()) {
    const LBatchFolderSettings* folder = unit ? unit->GetFolderSettings() : nullptr;
    if (!folder || (unit->GetKindMask() & kBatchUnitKindWebService)) continue;
    LFileWalkerFolder walker;
    walker.SetFolder(folder->path.c_str());
    walker.SetIncludeSubfolders(folder->includeSubfolders);
    walker.SetExtensions(unit->GetFileExtensions());
    LSameFileSearch search(file, walker);
    walker.SetCallBack(&search);
    walker.Walk();
    if (search.found) return unit.get();
  }
  return nullptr;
}

bool RunBatchUnit(LBatchValidation& validation, const LBatchSettings& settings,
                  LValidatorOutputBase* output, const LSchematronSettings& schematronOptions,
                  LXMLCatalog* catalog) {
  validation.message.clear();
  if (!output) {
    validation.message = std::u16string(kNoOutputMessage) + kSupportAddress;
    return false;
  }
  LTaskEngine* engine = validation.GetTaskEngine();
  // Every transformation of the batch (Schematron units, conversions with a
  // stylesheet, the task) has the batch's time limit, as its checks have.
  if (LXSLEngine* xslEngine = engine ? engine->GetXSLEngine() : nullptr)
    xslEngine->timeoutMilliseconds = settings.GetTimeout();
  for (const auto& unitOwner : settings.GetBatchUnits()) {
    const LBatchUnit* unit = unitOwner.get();
    if (!unit) continue;
    output->BeginBatchUnit(*unit);
    LFileWalkerFolder walker;
    if (const LBatchFolderSettings* folder = unit->GetFolderSettings()) {
      walker.SetFolder(folder->path.c_str());
      walker.SetIncludeSubfolders(folder->includeSubfolders);
      walker.SetExtensions(unit->GetFileExtensions());
    }
    const std::uint32_t mask = unit->GetKindMask();
    bool walked = false;
    bool started = false;
    std::u16string failure;  // a failed task's reason, sent after the message
    if (mask & kBatchUnitKindWellFormed) {
      LXercesValidator validator;
      validator.Initialize(catalog, nullptr, false);
      LWellFormedBatchRun run(&validator, output, &settings);
      walker.SetCallBack(&run);
      started = true;
      walked = walker.Walk();
    } else if (mask & kBatchUnitKindJSONSyntax) {
      LJSONValidator validator;
      validator.Initialize(catalog, nullptr, false);
      LJSONSyntaxBatchRun run(&validator, output, &settings,
                              dynamic_cast<const LJSONSyntaxBatchUnit*>(unit));
      walker.SetCallBack(&run);
      started = true;
      walked = walker.Walk();
    } else if (mask & kBatchUnitKindJSONToXML) {
      LJSON2XMLBatchRun run(output, &settings, dynamic_cast<const LJSON2XMLBatchUnit*>(unit));
      walker.SetCallBack(&run);
      started = true;
      walked = walker.Walk();
    } else if (mask & kBatchUnitKindXMLToJSON) {
      LXML2JSONBatchRun run(output, &settings, dynamic_cast<const LXML2JSONBatchUnit*>(unit),
                            engine ? engine->GetXSLEngine() : nullptr);
      walker.SetCallBack(&run);
      started = true;
      walked = walker.Walk();
    } else if (mask & kBatchUnitKindSign) {
      const auto* signUnit = dynamic_cast<const LDSIGSignBatchUnit*>(unit);
      if (LDSIGSignTask* task = signUnit ? signUnit->GetSignTask() : nullptr) {
        const std::unique_ptr<platform::CertificateContext> certificate =
            engine ? engine->FindSigningCertificate(task->certificateName) : nullptr;
        task->certificate = certificate.get();
        LDSIGSignBatchRun run(output, &settings, signUnit);
        walker.SetCallBack(&run);
        started = true;
        walked = walker.Walk();
        task->certificate = nullptr;
      }
    } else if (mask & kBatchUnitKindVerify) {
      const auto* verifyUnit = dynamic_cast<const LDSIGVerifyBatchUnit*>(unit);
      if (LDSIGVerifyTask* task = verifyUnit ? verifyUnit->GetVerifyTask() : nullptr) {
        const std::unique_ptr<platform::CertificateContext> certificate =
            engine ? engine->FindSigningCertificate(task->certificateName) : nullptr;
        task->certificate = certificate.get();
        LDSIGVerifyBatchRun run(output, &settings, verifyUnit);
        walker.SetCallBack(&run);
        started = true;
        walked = walker.Walk();
        task->certificate = nullptr;
      }
    } else if (mask & kBatchUnitKindWebService) {
      // No walk: the task runs once, and its outcome stands for the walk's.
      const auto* serviceUnit = dynamic_cast<const LCallWebServiceBatchUnit*>(unit);
      if (LCallWebServiceTask* task = serviceUnit ? serviceUnit->GetWebServiceTask() : nullptr) {
        task->SetOverwrite(serviceUnit->overwrite);
        started = true;
        failure = ProtectedOutputReason(task->GetOutputPath(), validation, settings);
        walked = failure.empty() && task->Run();
        if (!walked && failure.empty()) failure = task->GetMessage();
      }
    } else if (mask & kBatchUnitKindTestSuite) {
      if (auto* suiteUnit = dynamic_cast<LJSONSchemaTestSuiteBatchUnit*>(unitOwner.get())) {
        if (!suiteUnit->documentLoader) suiteUnit->documentLoader = validation.documentLoader;
        LJSONSchemaTestSuiteBatchRun run(suiteUnit, &settings, output);
        walker.SetCallBack(&run);
        started = true;
        walked = walker.Walk();
      }
    } else if (mask & kBatchUnitKindSchemaTesting) {
      if (auto* testingUnit = dynamic_cast<LJSONSchemaTestingBatchUnit*>(unitOwner.get())) {
        // Compiled once for the run; one that does not compile would test no
        // file, and the run would pass.
        const LTestIncludeFilter filter(testingUnit->includePattern,
                                        testingUnit->includePatternIsRegularExpression);
        if (filter.IsValid(failure)) {
          LJSONSchemaTestingBatchRun run(testingUnit, &settings, output, &filter);
          walker.SetCallBack(&run);
          started = true;
          walked = walker.Walk();
        }
      }
    } else if (mask & kBatchUnitKindValidation) {
      if (const auto* validationUnit = dynamic_cast<const LValidationBatchUnit*>(unit)) {
        // The engine's copy of the program's options, with the unit's schema.
        LSchematronSettings schematron = schematronOptions;
        if (validationUnit->useSchematronSettings)
          schematron.SchemaPath = validationUnit->schematronSettings.SchemaPath;
        std::unique_ptr<LValidatorBase> validator =
            MakeValidator(*validationUnit, validation, schematron, catalog);
        if (validator) {
          LValidateBatchRun run(validator.get(), output, &settings, validationUnit);
          walker.SetCallBack(&run);
          started = true;
          walked = walker.Walk();
        }
      }
    }
    if (!started || !walked) {
      const LBatchFolderSettings* folder = unit->GetFolderSettings();
      output->OutputMessage(
          FormatText(kUnableToStartBatch, folder ? folder->path : std::u16string()));
      if (!failure.empty()) output->OutputMessage(failure);
    }
  }

  if (settings.HasUnknownTask()) {
    validation.message = FormatText(kUnknownTaskMessage, settings.GetUnknownTaskType());
    return false;
  }
  LTaskElement* task = settings.GetTask();
  if (!task || !engine) return true;
  const bool ok = engine->RunTask(task);
  if (!ok) {
    validation.message = task->GetMessage();
    // The conversion tasks give their reasons only as findings.
    if (validation.message.empty()) validation.message = kTaskFailedMessage;
  }
  return ok;
}
