#pragma once
// The background JSON Schema validation of a document: the task record its
// worker fills, the worker, and the receivers of its two messages on the
// user-interface thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/document/DocumentValidationRun.h"
#include "editor/document/LDocumentJobs.h"

// A validation's progress (the record is the worker's note, not the task).
inline constexpr int kJobValidationProgress = kMsgValidationProgress;

struct LDocumentValidationTask : LDocumentTask {
  LDocumentValidationRun run;
  // Set when the results could no longer be applied (null: never): the run
  // ends early and posts no results.
  std::shared_ptr<const std::atomic<bool>> cancel;
};

struct LDocumentValidationProgress : LWorkerRecord {
  const LQuorriDocument* document = nullptr;
  std::uint64_t documentSerial = 0;
  std::uint64_t steps = 0;
  bool interactive = false;
  std::uint64_t loadVersion = 0;  // of the run
};

// Validates the snapshot and posts the record (also without results).
// Without a window or a document loader it ends at once.
void DocumentValidationThreadProc(std::unique_ptr<LDocumentValidationTask> task);

// Applies a finished validation to its document when that is still open and
// the results belong to its content (an interactive run always does).
void ReceiveValidationFinished(LDocumentValidationTask& task, LQuorriDocumentHost& host);
// Shows the progress of an interactive validation of the active document.
void ReceiveValidationProgress(const LDocumentValidationProgress& progress,
                               LQuorriDocumentHost& host);
