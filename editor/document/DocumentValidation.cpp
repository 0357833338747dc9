// The document's checks of its content and what it keeps of their outcome:
// the schema association, the explicit checks of the commands, the
// background JSON Schema validation with its receiver, the marks of the
// background findings in the text and the way to a finding.
#include <wx/utils.h>

#include <chrono>
#include <ctime>
#include <functional>

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LDocumentValidationTask.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/ValidationMarks.h"
#include "foundation/LAppOptions.h"
#include "foundation/LStringInputSource.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPointerImpl.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "platform/LargeBuffer.h"
#include "platform/WorkerThread.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidateResults.h"

namespace {

// The text view's two finding indicators.
constexpr int kFindingIndicators[] = {8, 11};

constexpr char16_t kNoSchemaAssociatedMessage[] = u"No JSON schema is associated with %s.";
constexpr char16_t kNoSchemaQuestion[] =
    u"Unable to resolve path to JSON schema for validation.\n\nPlease select a schema pool or use "
    u"the following File-select dialog to set a schema path for the document at the Quick "
    u"Association window.";

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint32_t SteadyMilliseconds() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

LQuorriDocument* OpenDocumentOf(const LQuorriDocument* candidate, std::uint64_t serial,
                                LQuorriDocumentHost& host) {
  auto* document = const_cast<LQuorriDocument*>(candidate);
  if (!document || !host.IsDocumentOpen(document) || document->Serial() != serial) return nullptr;
  return document;
}

// The marks go to the text view.
class LTextViewMarkSink : public LValidationMarkSink {
public:
  explicit LTextViewMarkSink(LQuorriTextViewBase& view) : view_(view) {}
  void ClearMarks() override {
    for (int indicator : kFindingIndicators) view_.ClearValidationMarks(indicator);
  }
  void Mark(std::int64_t start, std::int64_t end,
            std::unique_ptr<LValidateResult> finding) override {
    view_.AddValidationMark(start, end, std::move(finding));
  }

private:
  LQuorriTextViewBase& view_;
};

// The wait cursor for the length of a check on the user-interface thread.
class LWaitCursor {
public:
  LWaitCursor() { wxBeginBusyCursor(); }
  ~LWaitCursor() { wxEndBusyCursor(); }
};

}  // namespace

LDocumentValidationServices* LQuorriDocument::ValidationServices() const {
  return host_ ? host_->ValidationServices() : nullptr;
}

// Schema association ---------------------------------------------------------

void LQuorriDocument::ResolveSchemaSource(LJSONSchemaSource& source) const {
  LDocumentValidationServices* services = ValidationServices();
  if (!services) {
    source = LJSONSchemaSource();
    return;
  }
  const LSchemaResolutionServices resolution = services->SchemaResolution();
  source = ::ResolveSchemaSource(associations_, schemaDraft, DisplayName(), &resolution);
}

void LQuorriDocument::GetAssignedRootSchemaPath(std::u16string& path) const {
  path = ::GetAssignedRootSchemaPath(xmlSchemaLocation, schemaSource, path_);
}

void LQuorriDocument::UpdateSchemaAssociation() {
  if (format_ == kFormatXML) {
    xmlSchemaLocation.clear();
    xmlSchemaLocationIsDTD = false;
    useBuiltInGrammars = false;
    std::u16string text;
    GetText(text);
    LStringInputSource source(text);
    LXMLInfo info;
    ReadXMLInfo(&source, path_.empty() ? DisplayName() : path_, info, nullptr, false);
    const LXMLSchemaLocation location =
        ResolveXMLSchemaLocation(info, docType_ == kDocTypeSchematron, path_);
    useBuiltInGrammars = location.useBuiltInGrammars;
    if (location.location.empty()) return;
    xmlSchemaLocation = location.location;
    xmlSchemaLocationIsDTD = location.isDTD;
    LDocumentValidationServices* services = ValidationServices();
    if (!services || !services->XMLCatalog()) return;
    // The grammar of the schema feeds the element information of the editor.
    if (!xmlGrammar) {
      xmlGrammar = std::make_shared<LDocumentXMLGrammar>();
      xmlGrammar->validator = std::make_unique<LXercesValidator>();
      xmlGrammar->validator->Initialize(services->XMLCatalog(), loader_, true);
    }
    LValidateRequest request;
    request.path = xmlSchemaLocation;
    xmlGrammar->validator->ClearGrammarCache();
    LXercesValidateResults discarded;
    xmlGrammar->grammar = xmlGrammar->validator->LoadGrammar(request, nullptr, &discarded, true);
    LXMLInfo schemaInfo;
    if (ReadXMLInfo(nullptr, xmlSchemaLocation, schemaInfo, nullptr, true))
      schemaTargetNamespace = schemaInfo.targetNamespace;
    return;
  }
  if (format_ != kFormatJSON) return;

  schemaDocumentTree.reset();
  schemaRoot.reset();
  currentPointerEntries.clear();
  evaluationMap.clear();
  if (TextView().EditingComponent())
    for (int indicator : kFindingIndicators) TextView().ClearValidationMarks(indicator);
  if (associations_.isJSONSchema && schemaSource.kind == kSchemaSourceTree) schemaSource.Reset();

  LJSONSchemaSource resolved;
  ResolveSchemaSource(resolved);
  if (resolved.kind == kSchemaSourceNone) {
    if (schemaSource.kind == kSchemaSourceTree) {
      schemaRoot = schemaSource.schemaRoot;
      ++schemaVersion;
    } else {
      schemaSource.Reset();
      if (jobs_.enabledMask & kJobSchemaGeneration) RequestJob(kJobSchemaGeneration);
    }
    return;
  }
  schemaSource = resolved;
  if (schemaSource.kind == kSchemaSourcePool) {
    ++schemaVersion;
  } else if (loader_ && !schemaSource.location.empty()) {
    std::u16string location = schemaSource.location;
    if (IsRelativePath(location) && !PathIsURL(location)) {
      std::u16string folder;
      SplitPathFileAndFolder(path_, folder);
      if (!folder.empty()) location = ResolveRelativePath(folder, location);
    }
    std::u16string text, error;
    if (loader_->LoadDocument(location, text, error, kAnyDocument, kSchemaSourceSizeLimitMB)) {
      bool wellFormed = false;
      std::unique_ptr<LJSONNodeDoc> tree =
          ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
      if (tree && wellFormed) {
        LJSONSchemaReferenceSets sets;
        schemaRoot = CreateSchemaFromJSONDocument(tree.get(), location, true, sets);
        schemaDocumentTree = std::move(tree);
        ++schemaVersion;
      }
    }
  }
  StartBackgroundJSONValidation(kValidateQuietly, kGenerateFixes);
}

// Explicit checks --------------------------------------------------------------

namespace {

// `results` become the last check results, which the Reports pane shares.
void KeepCheckResults(LQuorriDocument& document, std::unique_ptr<LValidateResults> results) {
  if (!results) return;
  results->time = Now();
  // The check has ended: the set is frozen from here on.
  std::shared_ptr<const LValidateResults> frozen = std::move(results);
  if (LDocumentValidationServices* services = document.ValidationServices())
    services->AddToReportsPane(frozen);
  document.lastCheckResults = std::move(frozen);
  // Fixes belong to the validation they came from, which this check replaces.
  document.fixSuggestions.reset();
}

}  // namespace

void LQuorriDocument::ValidateXMLDocument() {
  LQuorriView* view = GetActiveView();
  if (!view) return;
  LWaitCursor wait;
  KeepCheckResults(*this, view->CheckWellFormed());
}

void LQuorriDocument::ValidateXMLDocumentWithSchema(LXMLCatalog* catalog,
                                                    const std::u16string* schemaPath) {
  LQuorriView* view = GetActiveView();
  if (!view || !ValidationServices()) return;
  LWaitCursor wait;
  KeepCheckResults(*this,
                   view->ValidateWithSchema(catalog, schemaPath ? *schemaPath : std::u16string()));
}

void LQuorriDocument::ValidateJSONDocument(bool validate) {
  LQuorriView* view = GetActiveView();
  if (!view) return;
  LWaitCursor wait;
  const std::u16string name = path_.empty() ? DisplayName() : path_;
  std::unique_ptr<LValidateResults> results;
  if (viewKind_ == kViewLargeFile) {
    LValidateRequest request;
    request.path = name;
    LJSONValidator validator;
    std::unique_ptr<LJSONValidatorResults> checked =
        CheckJSONWellFormed(&validator, request, false, nullptr);
    if (checked) checked->AddMessage(u"Well-formed check used current file content as JSON input.");
    results = std::move(checked);
  } else {
    if (validate && !associations_.isJSONSchema && !schemaSource.HasSchema() && host_) {
      LDocumentValidationServices* services = ValidationServices();
      if (host_->Ask(kNoSchemaQuestion, LQuestion::YesNo, LMessageIcon::Information) ==
              LAnswer::Yes &&
          services)
        services->SelectJSONSchema(*this);
    }
    // A schema generated from the document itself only helps entering data.
    const bool hasSchema =
        schemaSource.kind != kSchemaSourceNone && schemaSource.kind != kSchemaSourceTree;
    if (validate && hasSchema && host_ && loader_) {
      lastCheckResults.reset();
      StartBackgroundJSONValidation(kValidateInteractively, kGenerateFixes);
      return;
    }
    std::u16string text;
    view->GetText(text);
    LValidateRequest request;
    request.path = name;
    request.text = &text;
    LJSONValidator validator;
    validator.Initialize(nullptr, loader_, false);
    std::unique_ptr<LJSONValidatorResults> checked =
        CheckJSONWellFormed(&validator, request, false, nullptr);
    // Without a schema F11 says so, beside what the syntax check found.
    if (validate && checked)
      checked->AddMessage(FormatText(kNoSchemaAssociatedMessage, EscapeHTMLText(DisplayName())));
    results = std::move(checked);
  }
  KeepCheckResults(*this, std::move(results));
}

// Background validation ---------------------------------------------------------

void LQuorriDocument::StartBackgroundJSONValidation(bool interactive, bool generateFixes) {
  // Without a loader the worker could not read the schema and would end
  // without reporting back, leaving the job counted as running.
  if (format_ != kFormatJSON || !host_ || !loader_) return;
  if (schemaSource.kind == kSchemaSourceTree || schemaSource.kind == kSchemaSourceNone) return;
  LDocumentValidationServices* services = ValidationServices();
  if (interactive && services)
    services->SetResultsPaneCaption(u"Results - JSON validation started ...");
  auto task = MakeTask<LDocumentValidationTask>();
  LDocumentValidationRun& run = task->run;
  run.schemaSource = schemaSource;
  run.documentPath = path_;
  run.runNumber = static_cast<std::int64_t>(contentVersion_);
  run.interactive = interactive;
  run.loadVersion = loadVersion_;
  run.generateFixes = generateFixes;
  run.unevaluatedProperties = settings_.IndicateUnevaluatedJSONProperties;
  // The profiler's figures need the history; the background run notes what
  // the schema says at each location for the editing help, which costs a
  // few bytes a location instead of a record.
  run.evaluation = interactive && profiling;
  run.recordEvaluations = !interactive;
  run.loader = loader_;
  run.schemaDocument = associations_.isJSONSchema;
  run.schemaCache = schemaCache_;
  if (!task->window) return;
  if (!interactive) {
    // A running background run checks older text: its results would be
    // dropped, so it stops and leaves the processor to this one.
    if (backgroundCancel_) backgroundCancel_->store(true);
    backgroundCancel_ = std::make_shared<std::atomic<bool>>(false);
    task->cancel = backgroundCancel_;
  }
  ++jobs_.runningValidations;
  auto holder = std::make_shared<std::unique_ptr<LDocumentValidationTask>>(std::move(task));
  if (!platform::WorkerThread::StartDetached(
          [holder] { DocumentValidationThreadProc(std::move(*holder)); },
          kDocumentWorkerStackBytes))
    --jobs_.runningValidations;
}

void DocumentValidationThreadProc(std::unique_ptr<LDocumentValidationTask> task) {
  if (!task->window || !task->loader) return;
  task->snapshot.ToText(task->run.text);
  const std::shared_ptr<LJobMailbox> window = task->window;
  const LQuorriDocument* document = task->document;
  const std::uint64_t serial = task->documentSerial;
  const bool interactive = task->run.interactive;
  const std::uint64_t loadVersion = task->run.loadVersion;
  // Only an interactive run's progress is shown.
  std::function<void(std::uint64_t)> told;
  if (interactive)
    told = [&](std::uint64_t steps) {
      auto progress = std::make_unique<LDocumentValidationProgress>();
      progress->document = document;
      progress->documentSerial = serial;
      progress->steps = steps;
      progress->interactive = interactive;
      progress->loadVersion = loadVersion;
      window->Post(kJobValidationProgress, std::move(progress));
    };
  RunDocumentJSONValidation(task->run, told, task->cancel.get());
  std::u16string().swap(task->run.text);
  // The record must not keep its mailbox alive while it waits in it.
  task->window.reset();
  window->Post(kJobValidationFinished, std::move(task));
  // The run's text and tree are freed: their pages go back to the system
  // rather than staying with the worker's heap, once the results are on
  // their way.
  platform::ReturnFreedMemory();
}

void ReceiveValidationProgress(const LDocumentValidationProgress& progress,
                               LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(progress.document, progress.documentSerial, host);
  if (!document || !progress.interactive || progress.loadVersion != document->LoadVersion() ||
      host.ActiveDocument() != document)
    return;
  if (LDocumentValidationServices* services = document->ValidationServices())
    services->SetResultsPaneCaption(u"Results - JSON validation pending (" +
                                    Utf8ToUtf16(std::to_string(progress.steps)) +
                                    u" steps processed) ...");
}

void ReceiveValidationFinished(LDocumentValidationTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task.document, task.documentSerial, host);
  if (!document) return;
  LDocumentJobRequests& jobs = document->Jobs();
  if (jobs.runningValidations > 0) --jobs.runningValidations;
  LDocumentValidationRun& run = task.run;
  if (!run.results || run.loadVersion != document->LoadVersion() ||
      !IsValidationResultCurrent(run.runNumber, document->ContentVersion(), run.interactive))
    return;
  LDocumentValidationServices* services = document->ValidationServices();
  std::unique_ptr<LValidateResults> fixes = BuildFixSuggestions(run);
  fixes->runNumber = run.runNumber;
  run.results->time = Now();
  // The run's set is frozen from here on and shared, not copied.
  const std::shared_ptr<const LValidateResults> results(std::move(run.results));
  const bool marksText =
      run.schemaSource.kind != kSchemaSourceTree && run.schemaSource.kind != kSchemaSourceNone;
  if (run.interactive) {
    document->lastCheckResults = results;
    // The text marks what the check found at once, not only from the next edit on.
    if (marksText) {
      document->backgroundResults = results;
      document->annotationCursor = 0;
    }
    if (services && document->profiling) {
      std::vector<LProfilerEntry> entries;
      entries.reserve(run.evaluationMap.size());
      for (const auto& [pointer, record] : run.evaluationMap)
        entries.push_back({record.context.schemaPath, record.context.schemaPointer,
                           static_cast<std::int32_t>(record.elapsedTicks)});
      services->ApplyProfilerFigures(*document, entries);
    }
  } else if (marksText) {
    document->backgroundResults = results;
    document->annotationCursor = 0;
    document->evaluationMap = std::move(run.evaluations);
    // The run is the newest check of the text: the Results pane lists the
    // findings the text marks.
    document->lastCheckResults = results;
  }
  document->fixSuggestions = std::move(fixes);
  if (services && host.ActiveDocument() == document) {
    services->SetResultsPaneCaption(u"Results");
    services->RefreshResultsPane(run.interactive);
  }
  // The entries of the caret's pointer come from the new evaluation.
  if (!run.interactive) document->OnCurrentPointerChanged(true);
}

// Marks and the way to a finding ------------------------------------------------

void LQuorriDocument::ShowValidationAnnotations() {
  if (!backgroundResults ||
      backgroundResults->runNumber != static_cast<std::int64_t>(contentVersion_))
    return;
  if (viewKind_ != kViewText || !GetActiveView()) return;
  LEditingComponent* component = textView_->EditingComponent();
  if (!component) return;
  LTextViewMarkSink sink(*textView_);
  MarkValidationFindings(*backgroundResults, annotationCursor, annotationText,
                         format_ == kFormatJSON, *component, sink, &SteadyMilliseconds);
}

bool LQuorriDocument::GoToValidationResult(int index) {
  if (!lastCheckResults || index < 0 ||
      static_cast<std::uint32_t>(index) >= lastCheckResults->GetCount())
    return false;
  const LValidateResultRef finding = lastCheckResults->GetAt(static_cast<std::uint32_t>(index));
  return finding && GoToFinding(*finding);
}

bool LQuorriDocument::GoToFinding(const LValidateResult& finding) {
  LQuorriView* view = GetActiveView();
  if (!view) return false;
  const std::u16string& pointer = !finding.jsonpointerInstance.empty() ? finding.jsonpointerInstance
                                                                       : finding.jsonpointerSchema;
  if (viewKind_ == kViewGrid || viewKind_ == kViewLargeFile) {
    // The grid by its XPath, then its pointer; the large file by its pointer
    // (read from the file); else the finding's line.
    if (viewKind_ == kViewGrid && !finding.xpath.empty() &&
        view->SelectByXPath(false, finding.xpath))
      return true;
    if (!pointer.empty() && view->SelectJSONPointer(pointer)) return true;
    if (finding.line <= 0) return false;
    return view->GoToPosition(static_cast<int>(finding.line),
                              finding.column > 0 ? static_cast<int>(finding.column) : 1, -1, 0);
  }
  std::int32_t line = static_cast<std::int32_t>(finding.line);
  std::int32_t column = static_cast<std::int32_t>(finding.column);
  std::int32_t length = 0;
  if (line <= 0 && format_ == kFormatJSON &&
      (!finding.jsonpointerInstance.empty() || !finding.jsonpointerSchema.empty())) {
    std::u16string text, message;
    view->GetText(text);
    if (!LocateJSONPointerInText(finding.jsonpointerInstance.c_str(), text, line, column, length,
                                 message))
      return false;
  }
  if (line <= 0) return false;
  return view->GoToPosition(line, column > 0 ? column : 1, length, 0);
}
