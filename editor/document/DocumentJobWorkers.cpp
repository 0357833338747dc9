/*
 * Runs the documents' background jobs on worker threads and brings their results back into the
 * documents. A thread procedure owns its task record, rebuilds the text from the record's
 * snapshot, writes its results into the record and posts it to the mailbox it carries.
 * ReceiveDocumentJob passes the record to the function for its kind, which first makes sure that
 * the document is still open. Except for the sample parse, the receivers defined here also drop
 * results of an older content version. A received schema analysis starts the pointer resolving,
 * whose positions the document underlines at a later idle call.
 */
#include <atomic>

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LDocumentJobs.h"
#include "editor/document/LDocumentValidationTask.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/SampleDataMap.h"
#include "foundation/LMemChunkBuffer.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPointerImpl.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/model/SchemaGeneration.h"
#include "jsonschema/validator/JSONSchemaAnalyzer.h"
#include "jsonschema/validator/SampleInstanceGeneration.h"

namespace {

// Several analyses can run at once on different threads, so the count has to be atomic.
std::atomic<int> runningSchemaAnalyses{0};

// The record leaves its mailbox behind: a record waiting in a mailbox must
// not keep that mailbox alive.
void PostFinished(int message, std::unique_ptr<LDocumentTask> task) {
  // The local pointer also keeps the mailbox alive during Post, after the record has given up its
  // share. Without a mailbox the record is simply freed.
  std::shared_ptr<LJobMailbox> window = std::move(task->window);
  if (window) window->Post(message, std::move(task));
}

// The document of a finished job when it is still open: the pointer alone
// could name a newer document at the address of a closed one.
LQuorriDocument* OpenDocumentOf(const LDocumentTask& task, LQuorriDocumentHost& host) {
  auto* document = const_cast<LQuorriDocument*>(task.document);
  // Until the host confirms that the document is open, the pointer serves as a mere key. Reading
  // the serial first could touch a deleted document.
  if (!document || !host.IsDocumentOpen(document)) return nullptr;
  if (document->Serial() != task.documentSerial) return nullptr;
  return document;
}

void ReceiveParse(LDocumentParseTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task, host);
  if (!document) return;
  // A document in the background keeps the new sample state too; the calls that follow are for the
  // active document.
  document->jsonState = task.state;
  if (host.ActiveDocument() != document) return;
  document->OnParseFinished(document->jsonState.text);
  document->HighlightSampleDataForCaret();
}

void ReceivePointerAtPosition(LDocumentPointerAtPositionTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task, host);
  if (!document) return;
  // Lowered before the version check, since an outdated result has ended its job as well.
  // Otherwise outdated runs would fill the limit that OnIdleUpdate tests, and no further job would
  // start.
  if (document->Jobs().runningPointerAtCaret > 0) --document->Jobs().runningPointerAtCaret;
  if (task.runNumber != document->ContentVersion()) return;
  // A broken name on the caret's own line still gives a usable location, but one that
  // SetCurrentJSONPointer keeps out of the navigation history.
  const bool atBrokenName = task.brokenName && task.brokenNameLine == task.line;
  if (!task.found && !atBrokenName) return;
  LJSONPointerLocation location;
  location.pointer = task.pointer;
  location.line = task.line;
  location.column = task.column;
  location.contentVersion = document->ContentVersion();
  location.number = task.number;
  document->SetCurrentJSONPointer(location, atBrokenName);
}

void ReceiveSchemaGeneration(LDocumentSchemaGenerationTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task, host);
  if (!document) return;
  LDocumentJobRequests& jobs = document->Jobs();
  // The slot is freed even when the result below turns out to be outdated or empty.
  if (jobs.runningSchemaGenerations > 0) --jobs.runningSchemaGenerations;
  if (task.runNumber != document->ContentVersion() || !task.schema) return;
  LJSONSchemaSource& source = document->schemaSource;
  // The document may have become a JSON Schema or got another schema source while the job ran; the
  // generated schema is then dropped.
  if (!document->IsJSONSchema() &&
      (source.kind == kSchemaSourceTree || source.kind == kSchemaSourceNone)) {
    source.Reset();
    source.kind = kSchemaSourceTree;
    source.schemaRoot = std::move(task.schema);
    ++document->schemaVersion;
  }
  // The caret's pointer is requested again once no other generation is under way, so a series of
  // runs does not ask for it each time.
  if (host.ActiveDocument() == document && jobs.runningSchemaGenerations == 0 &&
      (jobs.enabledMask & kJobPointerAtCaret))
    document->RequestJob(kJobPointerAtCaret);
}

void ReceiveSchemaAnalysis(LDocumentSchemaAnalysisTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task, host);
  if (!document || task.runNumber != document->ContentVersion()) return;
  // The keyword list, syntax mode and schema association are renewed only when the draft really
  // changed, and an unknown draft leaves the known one in place.
  if (task.draft != kSchemaDraftUnknown && task.draft != document->schemaDraft) {
    document->schemaDraft = task.draft;
    if (document->IsJSONSchema()) {
      document->UpdateSchemaKeywordList();
      document->ApplySyntaxMode();
      document->UpdateSchemaAssociation();
    }
  }
  // An analysis without results removes the results of an earlier analysis, but leaves those with
  // any other status alone.
  if (task.results) {
    document->lastCheckResults = std::move(task.results);
  } else if (document->lastCheckResults &&
             document->lastCheckResults->GetStatus() == kValidateStatusSchemaAnalysis) {
    document->lastCheckResults.reset();
  }
  if (LDocumentValidationServices* services = host.ValidationServices())
    services->RefreshResultsPane(false);
  // The findings must be stored first, because StartJSONPointerResolving copies them from the
  // document into its task.
  document->analysisFindings = task.findings;
  document->StartJSONPointerResolving();
}

void ReceivePointerResolve(LDocumentPointerResolveTask& task, LQuorriDocumentHost& host) {
  LQuorriDocument* document = OpenDocumentOf(task, host);
  if (!document || task.runNumber != document->ContentVersion()) return;
  // The version check above ensures that these positions were found in the current content
  // version. The flag leaves the drawing to OnIdleUpdate.
  document->analysisFindings = std::move(task.findings);
  document->findingsResolved = true;
}

}  // namespace

int RunningSchemaAnalyses() {
  return runningSchemaAnalyses.load();
}

void DocumentParseThreadProc(std::unique_ptr<LDocumentParseTask> task) {
  std::u16string text;
  task->snapshot.ToText(text);
  BuildSchemaSampleData(text, task->documentPath, task->loader, task->indentCount, task->state);
  PostFinished(kJobParseFinished, std::move(task));
}

void DocumentPointerAtPositionThreadProc(std::unique_ptr<LDocumentPointerAtPositionTask> task) {
  std::u16string text;
  task->snapshot.ToText(text);
  std::u16string message;
  LJSONParsePosition brokenAt;
  task->found = FindJSONPointerAtPosition(text, task->line, task->column, task->pointer,
                                          task->number, message, task->brokenName, brokenAt, 0);
  // ReceivePointerAtPosition compares this line with the caret's to tell whether the broken name
  // is the one being edited.
  task->brokenNameLine = static_cast<std::int32_t>(brokenAt.line);
  PostFinished(kJobPointerAtPositionFound, std::move(task));
}

// Builds a schema from the paths that the sink collects while the text is parsed. Empty text or a
// parse error leaves the schema null, yet the record is still posted, because its arrival is what
// lowers the document's count of running generations.
void DocumentSchemaGenerationThreadProc(std::unique_ptr<LDocumentSchemaGenerationTask> task) {
  std::u16string text;
  task->snapshot.ToText(text);
  if (!text.empty()) {
    LMemChunkBuffer output;
    LJSON_ANTLR_InterfaceImpl sink(&output);
    // The sink has to be in instance data mode before the parse, as its path map is read right
    // afterwards.
    sink.SetInstanceDataCallback(true, nullptr);
    sink.SetInstanceDataMode(true);
    if (ParseJSONTextWithSink(text, &sink, kStrictNumbers, kWithLexerErrors) && !sink.HasError())
      task->schema = GenerateSchemaFromInstancePaths(sink.GetPathInfoMap());
  }
  PostFinished(kJobSchemaGenerated, std::move(task));
}

// Parses the text to a tree, builds the schema from it and analyses that. Text that is not well
// formed gives no findings and no results, but is posted all the same, so the receiver can clear
// an earlier analysis.
void DocumentSchemaAnalysisThreadProc(std::unique_ptr<LDocumentSchemaAnalysisTask> task) {
  ++runningSchemaAnalyses;
  std::u16string text;
  task->snapshot.ToText(text);
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, false, wellFormed);
  if (tree && wellFormed) {
    LJSONSchemaReferenceSets sets;
    std::unique_ptr<LJSONSchemaNode> schema =
        CreateSchemaFromJSONDocument(tree.get(), task->documentPath, true, sets);
    if (schema) {
      // The draft is read from the schema's single child; with none or several, the task's draft
      // stays as it was.
      if (schema->GetChildCount() == 1) task->draft = schema->GetChildren()[0]->GetDraft();
      std::set<LJSONSchemaNode*> active;
      LJSONSchemaLoadedDocuments loaded;
      LJSONSchemaIssueList issues;
      LJSONSchemaReferencePairs references;
      LJSONSchemaAnalyzer analyzer;
      task->results = analyzer.AnalyzeUnusedDefinitions(schema.get(), active, nullptr, loaded,
                                                        task->loader, issues, sets, references);
      // Turns each reference into strings while the schema tree still exists, as it is freed at
      // the end of this block. A node at /properties/a gives the pointer /properties/a/$ref.
      // Without a target, the target fields are not filled in. Line and column are left to the
      // pointer resolve job.
      for (const auto& [node, target] : references) {
        LDocumentSchemaAnalysisFinding finding;
        node->BuildSchemaPointer(finding.pointer);
        finding.pointer += u"/$ref";
        finding.schemaPath = node->GetRootSchemaPath();
        node->GetKeywordValue(u"$ref", finding.reference);
        if (target) {
          target->BuildSchemaPointer(finding.targetPointer);
          finding.targetSchemaPath = target->GetRootSchemaPath();
        }
        task->findings.push_back(std::move(finding));
      }
    }
  }
  // Lowered before posting, so the receiver no longer finds this run in the count.
  --runningSchemaAnalyses;
  PostFinished(kJobSchemaAnalysisFinished, std::move(task));
}

void DocumentPointerResolveThreadProc(std::unique_ptr<LDocumentPointerResolveTask> task) {
  std::u16string text;
  task->snapshot.ToText(text);
  for (LDocumentSchemaAnalysisFinding& finding : task->findings) {
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::int32_t length = 0;
    std::u16string message;
    // A pointer that cannot be located leaves its finding's position untouched, and the loop goes
    // on with the next one.
    if (LocateJSONPointerInText(finding.pointer.c_str(), text, line, column, length, message) &&
        line > 0) {
      finding.line = line;
      finding.column = column;
      finding.length = length;
    }
  }
  PostFinished(kJobPointerPositionsFound, std::move(task));
}

// Hands a record to the receiver for its message. A record whose type does not match the message,
// or a message not listed, is ignored. The record is freed on return, so receivers move or copy
// out what they keep.
void ReceiveDocumentJob(int message, std::unique_ptr<LWorkerRecord> record,
                        LQuorriDocumentHost& host) {
  switch (message) {
    case kJobParseFinished:
      if (auto* task = dynamic_cast<LDocumentParseTask*>(record.get())) ReceiveParse(*task, host);
      break;
    case kJobPointerAtPositionFound:
      if (auto* task = dynamic_cast<LDocumentPointerAtPositionTask*>(record.get()))
        ReceivePointerAtPosition(*task, host);
      break;
    case kJobValidationFinished:
      if (auto* task = dynamic_cast<LDocumentValidationTask*>(record.get()))
        ReceiveValidationFinished(*task, host);
      break;
    case kJobValidationProgress:
      if (auto* progress = dynamic_cast<LDocumentValidationProgress*>(record.get()))
        ReceiveValidationProgress(*progress, host);
      break;
    case kJobSchemaAnalysisFinished:
      if (auto* task = dynamic_cast<LDocumentSchemaAnalysisTask*>(record.get()))
        ReceiveSchemaAnalysis(*task, host);
      break;
    case kJobPointerPositionsFound:
      if (auto* task = dynamic_cast<LDocumentPointerResolveTask*>(record.get()))
        ReceivePointerResolve(*task, host);
      break;
    case kJobSchemaGenerated:
      if (auto* task = dynamic_cast<LDocumentSchemaGenerationTask*>(record.get()))
        ReceiveSchemaGeneration(*task, host);
      break;
    default:
      break;
  }
}
