#include "batch/BatchRuns.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "convert/LJSON2XMLConvertTask.h"
#include "convert/LXML2JSONConvertTask.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/PlainText.h"
#include "foundation/ShownBytes.h"
#include "foundation/TextFormat.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// The not-done text of files that gave no results.
constexpr char16_t kNotChecked[] = u"The file was not checked: the validator gave no results.";

// The not-done text of a file whose run ran out of memory.
constexpr char16_t kNotEnoughMemory[] = u"Not enough memory to process this file.";

// Why a unit whose files go through the Java machine does not take a name
// that is not UTF-8: Java turns file names into text and back as UTF-8.
constexpr char16_t kJavaNameReason[] =
    u"its name is not valid UTF-8, and the Java machine that reads the unit's files opens "
    u"names only as UTF-8 text.";

// Files are sent in periods of this many, each followed by writing the log.
constexpr std::int32_t kLogWritePeriod = 20;

std::u16string WithoutTrailingSlashes(std::u16string path) {
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

// The note on a file that the unit's validator reads in the other format
// than the file's: an XML validator given a JSON file, the JSON Schema
// validator given an XML file; empty when it fits.
std::u16string ValidatorMismatchNote(std::int32_t validatorKind, const std::u16string& path) {
  const std::u16string name = ValidatorKindToName(validatorKind);
  if (validatorKind == kValidatorJSONSchema) {
    for (const char16_t* xml : {u"xml", u"xsd", u"xsl", u"xslt"}) {
      if (HasFileExtension(path, xml))
        return u"The unit's validator " + name +
               u" checks JSON: its XML files are read as JSON. Give the unit an XML validator "
               u"such as validator=\"XercesC\" for them.";
    }
    return {};
  }
  if (!HasFileExtension(path, u"json")) return {};
  return u"The unit's validator " + (name.empty() ? std::u16string(u"(none)") : name) +
         u" checks XML: its JSON files are read as XML. Give the unit validator=\"JSONSchema\" "
         u"and an external_schema to check them against a JSON Schema.";
}

// The general text of a file that was not signed: the task's message, then
// why, from the errors its run reported (the message alone is often empty).
std::u16string SigningFailureText(const LDSIGSignTask& task) {
  std::vector<std::u16string> lines;
  // Each line once, without blank ones.
  const auto add = [&](std::u16string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find(u'\n', start);
      if (end == std::u16string_view::npos) end = text.size();
      std::u16string_view line = text.substr(start, end - start);
      while (!line.empty() && (line.back() == u'\r' || line.back() == u' ')) line.remove_suffix(1);
      if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.emplace_back(line);
      start = end + 1;
    }
  };
  add(task.GetMessage());
  const LValidateResults& run = task.GetResults();
  if (lines.empty()) add(run.general);
  for (std::uint32_t i = 0; i < run.GetCount(); ++i) {
    const LValidateResultRef finding = run.GetAt(i);
    if (finding && finding->kind == kValidateResultError)
      add(HTMLToPlainText(finding->description));
  }
  std::u16string text;
  for (const std::u16string& line : lines) {
    if (!text.empty()) text += u'\n';
    text += line;
  }
  return text;
}

// The request of the checking runs.
LValidateRequest RequestFor(const std::u16string& path, const LBatchSettings* settings) {
  LValidateRequest request;
  request.path = path;
  if (settings) request.timeout = settings->GetTimeout();
  return request;
}

}  // namespace

std::u16string BatchTargetPath(const LBatchUnit& unit, const std::u16string& outputFolder,
                               const std::u16string& file, const std::u16string& newName) {
  std::u16string fileFolder;
  SplitPathFileAndFolder(file, fileFolder);
  if (outputFolder.empty()) return AppendPathComponent(fileFolder, newName);
  // The folder is compared up to a separator, so that the unit folder "in"
  // is not taken for the start of "input".
  std::u16string below;
  if (const LBatchFolderSettings* folder = unit.GetFolderSettings();
      folder && !folder->path.empty())
    below = GetSubPathBelowFolder(WithoutTrailingSlashes(folder->path) + u"/", fileFolder);
  std::u16string target = WithoutTrailingSlashes(outputFolder);
  if (!below.empty()) target = AppendPathComponent(target, below);
  return AppendPathComponent(target, newName);
}

void LBatchRunBase::Send(LValidateResults& results) {
  results.time = static_cast<std::int64_t>(std::time(nullptr));
  // Texts that quote such a path (a target path, the parser's words) show
  // it alike.
  if (std::u16string shown = ShownFileName(results.path); shown != results.path) {
    results.path = std::move(shown);
    results.general = ShownFileName(results.general);
    for (const auto& finding : results.findings) {
      if (!finding) continue;
      finding->file = ShownFileName(finding->file);
      finding->description = ShownFileName(finding->description);
    }
  }
  if (output_) {
    output_->OutputResults(results);
    const std::u16string logPath = settings_ ? settings_->GetLogPath() : std::u16string();
    if (!logPath.empty() && fileCount_ % kLogWritePeriod == 0) output_->WriteProgress(logPath);
  }
  ++fileCount_;
}

std::unique_ptr<LValidateResults> LBatchRunBase::NotDone(const std::u16string& path,
                                                         std::u16string general) {
  auto results = std::make_unique<LValidateResults>();
  results->path = path;
  results->general = std::move(general);
  return results;
}

bool LBatchRunBase::Report(const std::u16string& path, std::unique_ptr<LValidateResults> results,
                           bool LValidateResults::*passed) {
  if (!results) {
    Send(*NotDone(path, kNotChecked));
    return false;
  }
  if (!settings_ || settings_->GetLogValid() || !results->done || !((*results).*passed))
    Send(*results);
  else
    Skip();
  return true;
}

void LBatchRunBase::OnSkipped(const std::u16string& path, const std::u16string& reason) {
  if (output_) output_->OutputSkipped(path, reason);
}

bool LValidateBatchRun::OpensAnyName() const {
  if (!unit_) return false;
  const std::int32_t kind = unit_->validatorKind;
  return kind == kValidatorXercesC || kind == kValidatorXercesCSAX || kind == kValidatorJSONSchema;
}

std::u16string LValidateBatchRun::RawNameReason() const {
  const std::int32_t kind = unit_ ? unit_->validatorKind : kValidatorXercesC;
  if (kind == kValidatorSaxon || kind == kValidatorSchematron) return kJavaNameReason;
  return u"its name is not valid UTF-8, and the unit's validator takes names only as UTF-8 text.";
}

bool LValidateBatchRun::OnFile(const std::u16string& path) {
  if (!validator_) return false;
  LValidateRequest request = RequestFor(path, settings_);
  if (settings_) request.reuseCachedGrammars = settings_->GetCacheGrammars();
  request.keepBatchFile = true;
  if (unit_) request.externalSchema = unit_->GetExternalSchema();
  std::unique_ptr<LValidateResults> results;
  if (RunAsTest()) {
    results = NotDone(path, u"");
  } else {
    results = validator_->Validate(request);
  }
  // Said once per unit, with the first file it concerns.
  if (results && unit_ && !mismatchNoted_) {
    const std::u16string note = ValidatorMismatchNote(unit_->validatorKind, path);
    if (!note.empty()) {
      auto warning = std::make_unique<LValidateResult>();
      warning->kind = kValidateResultWarning;
      warning->description = EscapeHTMLText(note);
      results->AddFinding(std::move(warning));
      mismatchNoted_ = true;
    }
  }
  return Report(path, std::move(results), &LValidateResults::valid);
}

bool LWellFormedBatchRun::OnFile(const std::u16string& path) {
  if (!validator_) return false;
  const LValidateRequest request = RequestFor(path, settings_);
  std::unique_ptr<LValidateResults> results;
  if (RunAsTest()) {
    results = NotDone(path, u"");
  } else {
    results = validator_->CheckWellFormed(request);
  }
  return Report(path, std::move(results), &LValidateResults::wellFormed);
}

bool LJSONSyntaxBatchRun::OnFile(const std::u16string& path) {
  if (!validator_) return false;
  const LValidateRequest request = RequestFor(path, settings_);
  std::unique_ptr<LValidateResults> results;
  if (RunAsTest()) {
    results = NotDone(path, u"");
  } else {
    results = CheckJSONWellFormed(validator_, request,
                                  unit_ ? unit_->checkDuplicateProperties : true, nullptr);
  }
  return Report(path, std::move(results), &LValidateResults::wellFormed);
}

bool LXML2JSONBatchRun::OpensAnyName() const {
  return !unit_ || !xslEngine_ || !unit_->settings.TransformFirst ||
         unit_->settings.StylesheetPath.empty();
}

std::u16string LXML2JSONBatchRun::RawNameReason() const {
  return kJavaNameReason;
}

bool LXML2JSONBatchRun::OnFile(const std::u16string& path) {
  if (!settings_ || !unit_) return false;
  if (settings_->GetRunAsTest()) {
    Send(*NotDone(path, u""));
    return true;
  }
  LXML2JSONConvertTask task;
  task.inputPath = path;
  task.overwrite = unit_->overwrite;
  task.settings = unit_->settings;
  task.SetXSLEngine(xslEngine_);
  std::u16string folder, extension;
  const std::u16string name = SplitPathFileAndFolder(path, folder);
  task.outputPath = BatchTargetPath(*unit_, unit_->outputFolder, path,
                                    SplitFileExtension(name, extension) + u".json");
  task.Run();
  // The sink reads the task's set while the task lives.
  Send(task.results);
  return true;
}

bool LJSON2XMLBatchRun::OnFile(const std::u16string& path) {
  if (!settings_ || !unit_) return false;
  if (settings_->GetRunAsTest()) {
    Send(*NotDone(path, u""));
    return true;
  }
  LJSON2XMLConvertTask task;
  task.inputPath = path;
  task.overwrite = unit_->overwrite;
  std::u16string folder, extension;
  const std::u16string name = SplitPathFileAndFolder(path, folder);
  task.outputPath = BatchTargetPath(*unit_, unit_->outputFolder, path,
                                    SplitFileExtension(name, extension) + u".xml");
  task.Run();
  // The sink reads the task's set while the task lives.
  Send(task.results);
  return true;
}

bool LDSIGSignBatchRun::OnFile(const std::u16string& path) {
  if (!settings_ || !unit_ || !unit_->GetSignTask()) return false;
  std::unique_ptr<LValidateResults> results = NotDone(path, u"");
  if (!settings_->GetRunAsTest()) {
    LDSIGSignTask& task = *unit_->GetSignTask();
    task.SetMessage(u"");
    task.inputPath = path;
    std::u16string folder, extension;
    const std::u16string name = SplitPathFileAndFolder(path, folder);
    const std::u16string base = SplitFileExtension(name, extension);
    task.outputPath = BatchTargetPath(*unit_, unit_->outputFolder, path,
                                      base + task.outputPostfix + u"." + extension);
    try {
      if (task.Run()) {
        results->done = true;
        results->valid = true;
      } else {
        results->general = SigningFailureText(task);
      }
      // What the run warns about (where its password comes from among it)
      // goes to the log with it; its errors are in the general text.
      for (const auto& finding : task.GetResults().findings) {
        if (finding && finding->kind == kValidateResultWarning)
          results->AddFinding(finding->Clone());
      }
    } catch (const std::bad_alloc&) {
      // A file too large for memory ends its own run, not the batch's.
      results = NotDone(path, kNotEnoughMemory);
    }
  }
  Send(*results);
  return true;
}

bool LDSIGVerifyBatchRun::OnFile(const std::u16string& path) {
  if (!settings_ || !unit_ || !unit_->GetVerifyTask()) return false;
  if (settings_->GetRunAsTest()) {
    Send(*NotDone(path, u""));
    return true;
  }
  // The unit's task runs again for the next file: the sink reads its set
  // before that.
  LDSIGVerifyTask& task = *unit_->GetVerifyTask();
  task.SetMessage(u"");
  task.inputPath = path;
  task.GetResults().Reset();
  try {
    task.Run();  // the findings tell the outcome
  } catch (const std::bad_alloc&) {
    // A file too large for memory ends its own run, not the batch's.
    Send(*NotDone(path, kNotEnoughMemory));
    return true;
  }
  Send(task.GetResults());
  return true;
}
