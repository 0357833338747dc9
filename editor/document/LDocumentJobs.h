#pragma once
// Background jobs of a document. A starter builds a task record with a copy
// of the document's snapshot and hands it to a worker thread; the worker
// posts the finished record to the main window's mailbox, whose receiver
// (ReceiveDocumentJob) applies the result through the document when the
// document is still open and the result belongs to its current content, and
// frees the record in every case.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/LWorkerRecord.h"
#include "commands/MessageNumbers.h"
#include "editor/document/LContentSnapshot.h"
#include "foundation/DocumentRecords.h"
#include "foundation/LValidateResults.h"
#include "jsonschema/model/JSONSchemaNode.h"

class LDocumentLoader;
class LQuorriDocument;
class LQuorriDocumentHost;

// One reference met by the schema analysis, with where it was found.
struct LDocumentSchemaAnalysisFinding {
  std::u16string pointer;  // the referring node's pointer + "/$ref"
  std::u16string schemaPath;
  std::u16string reference;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int64_t length = 0;
  std::int64_t firstMarked = 0;
  std::int64_t lastMarked = 0;
  std::u16string targetPointer;
  std::u16string targetSchemaPath;
};

// Where a worker posts its finished record; callable from any thread. False
// (and the record freed) when nobody receives any more.
class LJobMailbox {
public:
  virtual ~LJobMailbox() = default;
  virtual bool Post(int message, std::unique_ptr<LWorkerRecord> record) = 0;
};

// The message numbers of finished jobs: the frame's numbers
// (commands/MessageNumbers.h) under the names the jobs use.
inline constexpr int kJobParseFinished = kMsgParseFinished;
inline constexpr int kJobValidationFinished = kMsgValidationFinished;
inline constexpr int kJobSchemaAnalysisFinished = kMsgSchemaAnalysisFinished;
inline constexpr int kJobPointerAtPositionFound = kMsgPointerAtPositionFound;
inline constexpr int kJobSchemaGenerated = kMsgSchemaGenerated;
inline constexpr int kJobPointerPositionsFound = kMsgPointerPositionsFound;

// Stack reservation of a document worker.
inline constexpr std::size_t kDocumentWorkerStackBytes = 30000;

// What every task record carries. The document is an identity only: the
// receiver looks it up among the open documents, together with its serial
// number, before it touches it.
struct LDocumentTask : LWorkerRecord {
  LDocumentLoader* loader = nullptr;
  LContentSnapshot snapshot;
  std::shared_ptr<LJobMailbox> window;
  const LQuorriDocument* document = nullptr;
  std::uint64_t documentSerial = 0;
  std::u16string documentPath;
  // The content version when the job started.
  std::uint64_t runNumber = 0;
};

// Sample data of a JSON Schema document.
struct LDocumentParseTask : LDocumentTask {
  LJSONDocumentState state;
  std::int32_t indentCount = -1;  // -1: a tab
};

// The JSON Pointer at the caret.
struct LDocumentPointerAtPositionTask : LDocumentTask {
  std::int32_t line = 0;            // 1-based
  std::int32_t column = 0;          // 0-based byte offset in the line
  std::u16string pointer;           // out
  std::int32_t number = 0;          // out: the kind of value found
  bool found = false;               // out
  bool brokenName = false;          // out: a member name that holds a line break
  std::int32_t brokenNameLine = 0;  // out
};

// A schema generated from JSON data that has none.
struct LDocumentSchemaGenerationTask : LDocumentTask {
  std::unique_ptr<LJSONSchemaNode> schema;  // out
};

// The references of a JSON Schema document and what its analysis found.
struct LDocumentSchemaAnalysisTask : LDocumentTask {
  std::unique_ptr<LValidateResults> results;  // out
  std::int32_t draft = 5;                     // out: the draft of the one top-level schema
  std::vector<LDocumentSchemaAnalysisFinding> findings;  // out
};

// The positions of the references the analysis found.
struct LDocumentPointerResolveTask : LDocumentTask {
  std::vector<LDocumentSchemaAnalysisFinding> findings;  // positions filled out
};

// Schema analyses running in the process (counted only).
int RunningSchemaAnalyses();

// The worker procedures; each owns its record until it posts it.
void DocumentParseThreadProc(std::unique_ptr<LDocumentParseTask> task);
void DocumentPointerAtPositionThreadProc(std::unique_ptr<LDocumentPointerAtPositionTask> task);
void DocumentSchemaGenerationThreadProc(std::unique_ptr<LDocumentSchemaGenerationTask> task);
void DocumentSchemaAnalysisThreadProc(std::unique_ptr<LDocumentSchemaAnalysisTask> task);
void DocumentPointerResolveThreadProc(std::unique_ptr<LDocumentPointerResolveTask> task);

// Applies a finished job's record on the user-interface thread and frees it.
void ReceiveDocumentJob(int message, std::unique_ptr<LWorkerRecord> record,
                        LQuorriDocumentHost& host);
