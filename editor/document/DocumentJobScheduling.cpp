// The document's side of its background jobs: the snapshot refresh, the
// requests a content change makes, the idle scheduler with its quiet times,
// and the starters that hand a task record to a worker thread.
#include <string>

#include "editor/document/JSONReferenceHover.h"
#include "editor/document/LDocumentJobs.h"
#include "editor/document/LDocumentValidationTask.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/StyledTextReader.h"
#include "foundation/LAppOptions.h"
#include "platform/WorkerThread.h"

namespace {

// True once more than `limit` milliseconds passed since `tick`, in the
// wrapping arithmetic of a 32-bit tick count.
bool QuietFor(std::uint32_t now, std::uint32_t tick, std::uint32_t limit) {
  // A tick count that wrapped still works: now 5 and tick 0xFFFFFFF0 differ by 21.
  return static_cast<std::uint32_t>(now - tick) > limit;
}

// Runs `procedure` with the record on a thread of its own. A record whose
// thread could not start is freed here.
template <class Task>
bool StartWorker(std::unique_ptr<Task> task, void (*procedure)(std::unique_ptr<Task>)) {
  // A lambda that held the unique_ptr itself could not be copied, so the record sits in a shared
  // holder. The procedure moves it out and owns it from then on.
  auto holder = std::make_shared<std::unique_ptr<Task>>(std::move(task));
  return platform::WorkerThread::StartDetached(
      [holder, procedure] { procedure(std::move(*holder)); }, kDocumentWorkerStackBytes);
}

// The characters of the first `bytes` bytes of a UTF-8 text (the parser
// counts characters where the component counts bytes).
std::int32_t CharacterCount(std::string_view utf8, std::size_t bytes) {
  std::int32_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of "aé" count as
  // 2. A `bytes` beyond the text is cut to its length.
  for (unsigned char c : utf8.substr(0, bytes))
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The byte position `characters` characters after `start`, the parser
// counting characters where the component counts bytes.
std::int64_t BytePosition(const LEditingComponent& component, std::int64_t start,
                          std::int64_t characters) {
  const std::string_view text = component.Text();
  std::size_t at = static_cast<std::size_t>(start);
  // Each round steps over one lead byte and its continuation bytes. In "aéb", 2 characters from 0
  // lead to byte 3, the "b". The walk stops at the end of the text, and a start beyond it comes
  // back unchanged.
  while (characters > 0 && at < text.size()) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    --characters;
  }
  return static_cast<std::int64_t>(at);
}

}  // namespace

// Enters the snapshot only if it is not entered yet, so that MakeTask and OnIdleUpdate can call
// this while they hold it and still leave it themselves. At content version 0 the text is fetched
// on every call, since equal versions are not taken as proof of a current copy.
void LQuorriDocument::RefreshSnapshot() {
  const bool entered = !snapshot_.IsEntered();
  if (entered) snapshot_.Enter();
  LContentSnapshot& snapshot = snapshot_.snapshot;
  LQuorriView* view = GetActiveView();
  if (view && (contentVersion_ == 0 || contentVersion_ != snapshot.version)) {
    snapshot.chunks.Clear();
    int encoding = kEncodingNotSet;
    view->GetTextBuffer(snapshot.chunks, encoding);
    snapshot.encoding = encoding;
    snapshot.version = contentVersion_;
  }
  if (entered) snapshot_.Leave();
}

// Fills the fields that the tasks share. The content version becomes the run number, by which
// receivers recognise a result that the text has outrun; pointer and serial together identify the
// document. Without a host the mailbox is null, which the starters check before they go on.
template <class Task>
std::unique_ptr<Task> LQuorriDocument::MakeTask() {
  auto task = std::make_unique<Task>();
  task->loader = loader_;
  task->window = host_ ? host_->JobMailbox() : nullptr;
  task->document = this;
  task->documentSerial = serial_;
  task->documentPath = path_;
  task->runNumber = contentVersion_;
  // The snapshot stays entered across refresh and copy, so the task gets the very text that was
  // just fetched.
  snapshot_.Enter();
  RefreshSnapshot();
  task->snapshot = snapshot_.snapshot;
  snapshot_.Leave();
  return task;
}

// The validation job starts in DocumentValidation.cpp.
template std::unique_ptr<LDocumentValidationTask> LQuorriDocument::MakeTask();

// Notes a job for OnIdleUpdate to start later. A repeated request keeps the one pending flag and
// moves its tick, so the quiet time starts over: requests at ticks 1000 and 1400 give one job that
// waits from 1400.
void LQuorriDocument::RequestJob(LDocumentJob job) {
  const std::uint32_t now = host_ ? host_->TickCount() : 0;
  switch (job) {
    case kJobValidation:
      jobs_.validationPending = true;
      jobs_.validationTick = now;
      break;
    case kJobPointerAtCaret:
      jobs_.pointerAtCaretPending = true;
      jobs_.pointerAtCaretTick = now;
      break;
    case kJobSampleData:
      jobs_.sampleParsePending = true;
      jobs_.sampleParseTick = now;
      break;
    case kJobSchemaGeneration:
      jobs_.schemaGenerationPending = true;
      jobs_.schemaGenerationTick = now;
      break;
    case kJobSampleHighlight:
      jobs_.sampleHighlightPending = true;
      jobs_.sampleHighlightTick = now;
      break;
  }
}

void LQuorriDocument::OnContentChanged() {
  if (!backgroundWork_) return;
  // The version must rise before the analysis starts, because MakeTask stamps it on the task and
  // compares it with the snapshot's to decide whether to fetch the text anew.
  ++contentVersion_;
  StartSchemaAnalysis();
  if (jobs_.enabledMask & kJobSampleData) RequestJob(kJobSampleData);
  if (jobs_.enabledMask & kJobSchemaGeneration) RequestJob(kJobSchemaGeneration);
  if (jobs_.enabledMask & kJobValidation) RequestJob(kJobValidation);
  if (host_) host_->RefreshPoolsFromEditedSchema(*this);
}

void LQuorriDocument::OnIdleUpdate() {
  LQuorriView* view = GetActiveView();
  if (!host_ || !view) return;
  view->OnIdle();
  snapshot_.Enter();
  if (contentVersion_ != snapshot_.snapshot.version) RefreshSnapshot();
  snapshot_.Leave();

  const std::uint32_t now = host_->TickCount();
  // A request that meets the running limit or a switched-off setting stays pending and is tried
  // again at a later idle call. The flag is cleared before the start, so a request made during the
  // start is not lost.
  if (jobs_.pointerAtCaretPending && settings_.RunJSONPointerResolving &&
      jobs_.runningPointerAtCaret < kMaxRunningJobsOfAKind &&
      QuietFor(now, jobs_.pointerAtCaretTick, kQuietPointerAtCaretMs)) {
    jobs_.pointerAtCaretPending = false;
    StartPointerAtPosition();
  }
  if (jobs_.sampleParsePending && settings_.RunGenerateJSONSampleData &&
      QuietFor(now, jobs_.sampleParseTick, kQuietSampleParseMs)) {
    jobs_.sampleParsePending = false;
    StartBackgroundParse();
  }
  if (jobs_.sampleHighlightPending &&
      QuietFor(now, jobs_.sampleHighlightTick, kQuietSampleHighlightMs)) {
    jobs_.sampleHighlightPending = false;
    HighlightSampleDataForCaret();
  }
  if (jobs_.schemaGenerationPending && jobs_.runningSchemaGenerations < kMaxRunningJobsOfAKind &&
      QuietFor(now, jobs_.schemaGenerationTick, kQuietSchemaGenerationMs)) {
    jobs_.schemaGenerationPending = false;
    StartSchemaGeneration();
  }
  if (jobs_.validationPending && settings_.RunBackgroundJSONValidation &&
      jobs_.runningValidations < kMaxRunningJobsOfAKind &&
      QuietFor(now, jobs_.validationTick, kQuietValidationMs)) {
    jobs_.validationPending = false;
    StartBackgroundJSONValidation(kValidateQuietly, kGenerateFixes);
  }
  // ReceivePointerResolve sets this flag, and the drawing waits for the idle call. Clearing it
  // gives one drawing for each result.
  if (findingsResolved) {
    findingsResolved = false;
    UnderlineResolvedFindings();
  }
}

// Clears both reference indicators over the whole text, then marks each finding that has a
// position. Findings count lines and columns from 1 and in characters, the component from 0 and in
// bytes, so each position is converted first.
void LQuorriDocument::UnderlineResolvedFindings() {
  LEditingComponent* component = textView_->EditingComponent();
  if (!component) return;
  for (int indicator : {kIndicatorReference, kIndicatorReferenceText}) {
    component->SetIndicatorCurrent(indicator);
    component->IndicatorClearRange(0, component->Length());
  }
  for (LDocumentSchemaAnalysisFinding& finding : analysisFindings) {
    if (finding.line <= 0 || finding.line > component->LineCount()) continue;
    const std::int64_t lineStart = component->PositionFromLine(finding.line - 1);
    // With a line start of 100, column 5 and length 10 in plain ASCII, start is 104 and end is
    // 113, the last character of the range rather than the one after it.
    std::int64_t start =
        BytePosition(*component, lineStart, finding.column > 0 ? finding.column - 1 : 0);
    std::int64_t end = finding.length > 0 ? BytePosition(*component, start, finding.length - 1)
                                          : component->LineEndPosition(finding.line - 1);
    // The mark goes on the reference's string: from the "$ref" key on to
    // its value.
    std::int64_t first = 0, last = 0;
    if (const LStyledTextReader* styled = textView_->StyledText();
        styled && FindStringTokenBounds(*styled, start, first, last)) {
      start = first;
      end = last;
    }
    if (end <= start + 1) continue;
    // The range leaves out the quotes of the reference's string.
    if (end > 0 && component->CharAt(end) != '"' && component->CharAt(end - 1) == '"') --end;
    // With quotes at 104 and 113, the mark runs from 105 to 112, which is 8 bytes.
    first = start + 1;
    last = end - 1;
    if (first >= 0 && last >= first && last < component->Length()) {
      for (int indicator : {kIndicatorReference, kIndicatorReferenceText}) {
        component->SetIndicatorCurrent(indicator);
        component->IndicatorFillRange(first, last - first + 1);
      }
    }
    finding.firstMarked = first;
    finding.lastMarked = last;
  }
}

// Runs at each counted content change without a quiet time or a running limit. Overlapping runs
// are harmless to the findings because ReceiveSchemaAnalysis drops those of an older version.
void LQuorriDocument::StartSchemaAnalysis() {
  if (!associations_.isJSONSchema || !host_ || !settings_.RunJSONSchemaAnalyzer) return;
  auto task = MakeTask<LDocumentSchemaAnalysisTask>();
  // Without a mailbox the result could not come back, so the task is freed here unstarted.
  if (!task->window) return;
  StartWorker(std::move(task), &DocumentSchemaAnalysisThreadProc);
}

void LQuorriDocument::StartJSONPointerResolving() {
  if (!associations_.isJSONSchema) return;
  // Holds back the underlining until the positions of the new findings have arrived.
  findingsResolved = false;
  if (!host_) return;
  auto task = MakeTask<LDocumentPointerResolveTask>();
  if (!task->window) return;
  // The worker fills in positions on its own copy, while the document keeps its list until
  // ReceivePointerResolve replaces it.
  task->findings = analysisFindings;
  StartWorker(std::move(task), &DocumentPointerResolveThreadProc);
}

void LQuorriDocument::StartBackgroundParse() {
  // OnIdleUpdate has already cleared the request, so a return here drops it until the next one.
  if (!associations_.isJSONSchema || !host_ || !settings_.RunGenerateJSONSampleData) return;
  auto task = MakeTask<LDocumentParseTask>();
  if (!task->window) return;
  task->indentCount = -1;
  StartWorker(std::move(task), &DocumentParseThreadProc);
}

void LQuorriDocument::StartSchemaGeneration() {
  if (format_ != kFormatJSON || !host_) return;
  // A schema from any other kind of source must not be replaced by a generated one.
  // ReceiveSchemaGeneration checks this again, as the source can change while the job runs.
  if (schemaSource.kind != kSchemaSourceTree && schemaSource.kind != kSchemaSourceNone) return;
  auto task = MakeTask<LDocumentSchemaGenerationTask>();
  if (!task->window) return;
  // ReceiveSchemaGeneration lowers this count when the result arrives. If the thread does not
  // start, no result will come, so the count is taken back here; otherwise it would use up the
  // running limit.
  ++jobs_.runningSchemaGenerations;
  if (!StartWorker(std::move(task), &DocumentSchemaGenerationThreadProc))
    --jobs_.runningSchemaGenerations;
}

void LQuorriDocument::StartPointerAtPosition() {
  if (viewKind_ != kViewText || format_ != kFormatJSON || !host_) return;
  LEditingComponent* component = textView_->EditingComponent();
  if (!component) return;
  const std::int64_t caret = component->SelectionEnd();
  if (caret < 0) return;
  const std::int64_t line = component->LineFromPosition(caret);
  const std::int64_t lineStart = component->PositionFromLine(line);
  // The line number plus one has to fit the task's 32-bit field.
  if (line + 1 >= 0x7FFFFFFF || lineStart < 0 || caret < lineStart) return;
  auto task = MakeTask<LDocumentPointerAtPositionTask>();
  if (!task->window) return;
  task->line = static_cast<std::int32_t>(line + 1);
  const std::string_view text = component->Text();
  const std::size_t start = static_cast<std::size_t>(lineStart);
  // substr throws when its start lies beyond the text, so this check has to come first.
  if (start > text.size()) return;
  task->column = CharacterCount(text.substr(start), static_cast<std::size_t>(caret - lineStart));
  ++jobs_.runningPointerAtCaret;
  if (!StartWorker(std::move(task), &DocumentPointerAtPositionThreadProc))
    --jobs_.runningPointerAtCaret;
}
