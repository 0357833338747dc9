/*
 * Runs the units of a batch in settings order and then the settings' task, and finds the first
 * unit whose folder walk would reach a given file. Each unit gets a fresh walker and makes its own
 * run object, which drives the walk and sends results to the shared output sink. A unit that
 * cannot run is reported to that sink and the batch goes on; only a null sink, an unknown task
 * type or a failed task makes the whole run return false, with the reason in `validation.message`.
 */
#include "batch/LBatchValidation.h"

#include "batch/LBatchUnitRun.h"
#include "foundation/FileWalker.h"
#include "foundation/PathUtils.h"
#include "foundation/SameFile.h"
#include "foundation/TextFormat.h"
#include "xml/java/LXSLEngine.h"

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

}  // namespace

const LBatchUnit* FindUnitReadingFile(const LBatchSettings& settings, const std::u16string& file) {
  // An empty or missing file has no identity to compare with, so no folder is walked for it.
  if (file.empty() || !PathExists(file)) return nullptr;
  for (const auto& unit : settings.GetBatchUnits()) {
    const LBatchFolderSettings* folder = unit ? unit->GetFolderSettings() : nullptr;
    if (!folder || (unit->GetKindMask() & kBatchUnitKindWebService)) continue;
    LFileWalkerFolder walker;
    walker.SetFolder(folder->path.c_str());
    walker.SetIncludeSubfolders(folder->includeSubfolders);
    walker.SetExtensions(unit->GetFileExtensions());
    // Declared after the walker it refers to, and made anew per unit, so `found` starts false for
    // each walk.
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
  // Built only after the null check above, because the context promises its units a sink that is
  // not null.
  const LBatchRunContext context{validation, settings, output, schematronOptions, catalog};
  for (const auto& unitOwner : settings.GetBatchUnits()) {
    LBatchUnit* unit = unitOwner.get();
    if (!unit) continue;
    output->BeginBatchUnit(*unit);
    LFileWalkerFolder walker;
    if (const LBatchFolderSettings* folder = unit->GetFolderSettings()) {
      walker.SetFolder(folder->path.c_str());
      walker.SetIncludeSubfolders(folder->includeSubfolders);
      walker.SetExtensions(unit->GetFileExtensions());
    }
    std::u16string failure;  // why the unit did not run, sent after the message
    bool ran = false;
    if (const std::unique_ptr<LBatchUnitRun> run = unit->MakeRun(context, failure))
      ran = run->Run(walker, failure);
    // Covers both a null run and a run that returned false; either may have filled `failure`. The
    // next unit still starts, and the return value is unaffected.
    if (!ran) {
      const LBatchFolderSettings* folder = unit->GetFolderSettings();
      output->OutputMessage(
          FormatText(kUnableToStartBatch, folder ? folder->path : std::u16string()));
      if (!failure.empty()) output->OutputMessage(failure);
    }
  }

  // Checked after the loop, so the units' results have reached the sink even when the task type is
  // unknown.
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
