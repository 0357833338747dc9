/*
 * Turns JSON files read in streaming parses into one generated schema, or validates one such file
 * into a result list. In a generation the parser fills the sink's map of pending paths, and a
 * callback empties it into a schema tree shared by the whole run, so the map is kept small. In a
 * validation one object passes the validator's texts to the progress while another collects
 * findings, and the result list is put together after the parse. The worker variant runs that
 * validation on a second thread while the caller polls its newest text under a mutex.
 */
#include "app/LargeDataRules.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <mutex>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseCall.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaGeneration.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "platform/WorkerThread.h"

namespace {

// Draft-07 rules, whatever draft the schema declares, as the console's
// streaming validation does.
constexpr std::int32_t kStreamingDraft = 2;
constexpr std::uint64_t kProgressInterval = 10000;

// Merges the pending paths into the schema in batches while the parse runs.
class LSchemaFromLargeDataCallback : public LJSON_ANTLR_InterfaceImplInstanceDataCallback {
public:
  LSchemaFromLargeDataCallback(LJSON_ANTLR_InterfaceImpl& sink, LLargeDataProgress& progress,
                               std::unique_ptr<LJSONSchemaNode>& root, bool& cancelled)
      : sink_(sink), progress_(progress), root_(root), cancelled_(cancelled) {}

  void SetFile(const std::u16string& file) { file_ = file; }

  void OnInstanceData() override {
    LJSONInstancePathMap& pending = sink_.GetPathInfoMap();
    // The limit itself is still allowed: 1000 pending paths wait, 1001 are merged. Past this line
    // the map is not empty, so begin() below is valid.
    if (pending.size() <= kPendingPathLimit) return;
    // Once a stop is noted the progress is not asked again. The parse goes on, and its later
    // batches are only discarded.
    if (!cancelled_ && progress_.OnProgress(file_, pending.begin()->first)) cancelled_ = true;
    MergePending();
  }

  void MergePending() {
    LJSONInstancePathMap& pending = sink_.GetPathInfoMap();
    if (cancelled_) {
      // Cleared without merging, so that the map does not grow for the rest of the parse after a
      // stop.
      pending.clear();
      return;
    }
    // The first merge creates the wrapper; later batches and later files merge into the same tree.
    if (!root_) root_ = CreateGeneratedSchemaWrapper();
    if (!root_) return;
    for (const auto& [path, value] : pending)
      MergeInstanceIntoGeneratedSchema(path, value, root_.get());
    pending.clear();
  }

private:
  LJSON_ANTLR_InterfaceImpl& sink_;
  LLargeDataProgress& progress_;
  // The tree and the stop flag belong to the generating function. Each file gets its own callback,
  // and these references carry both from one file to the next.
  std::unique_ptr<LJSONSchemaNode>& root_;
  bool& cancelled_;
  std::u16string file_;
};

// The validator's progress: its texts, else every so many calls the path
// the parse has reached; a stop of the user stops the validator.
class LStreamingNotify : public LJSONSchemaValidatorHistoryNotify {
public:
  LStreamingNotify(LJSONSchemaValidatorDraft4& validator, LLargeDataProgress& progress,
                   const std::u16string& file)
      : validator_(validator), progress_(progress), file_(file) {}

  bool OnValidatorStep() override { return true; }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string& text) override { pending_ = text; }
  bool OnValidatorProgress() override {
    // A text of the validator goes first. Without one, calls 0, 10000, 20000 and so on take the
    // parser's position, so a path is not built on every call.
    if (pending_.empty() && calls_ % kProgressInterval == 0) {
      const LJSONSchemaStreamParseState& parse = validator_.GetStreamParser();
      if (parse.reached) pending_ = parse.reached->Pointer();
    }
    // The flag is never reset: after one stop each further call answers false, whatever the
    // progress says then.
    if (!pending_.empty() && progress_.OnProgress(file_, pending_)) stopped_ = true;
    pending_.clear();
    ++calls_;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

private:
  LJSONSchemaValidatorDraft4& validator_;
  LLargeDataProgress& progress_;
  const std::u16string& file_;
  std::u16string pending_;
  std::uint64_t calls_ = 0;
  bool stopped_ = false;
};

// Keeps the first findings of the instance and counts the rest.
class LLimitedFindings : public LJSONStreamFindingSink {
public:
  // Takes over a batch and leaves the list empty. With 620 findings in all, the first 500 are kept
  // and count ends at 620, which is how the report knows that the limit was passed.
  void OnStreamFindings(LValidateResultList& findings) override {
    for (auto& finding : findings) {
      ++count;
      if (kept.size() < kStreamingResultLimit) kept.push_back(std::move(finding));
    }
    findings.clear();
  }
  LValidateResultList kept;
  std::size_t count = 0;
};

std::unique_ptr<LValidateResult> Finding(int kind, std::u16string description) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->description = std::move(description);
  return finding;
}

// 3725 seconds give 01:02:05. Hours are not wrapped at a day, so 90000 seconds give 25:00:00. A
// negative span, possible when the system clock is set back during the run, counts as zero.
std::u16string DurationText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return FormatText(u"Duration: %02d:%02d:%02d (h:m:s)", static_cast<int>(seconds / 3600),
                    static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

}  // namespace

std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromLargeFiles(
    const std::vector<std::u16string>& paths, LLargeDataProgress& progress) {
  std::unique_ptr<LJSONSchemaNode> root;
  bool cancelled = false;
  for (const std::u16string& path : paths) {
    LMemChunkBuffer unused;
    LJSON_ANTLR_InterfaceImpl sink(&unused);
    LSchemaFromLargeDataCallback callback(sink, progress, root, cancelled);
    callback.SetFile(path);
    sink.SetInstanceDataCallback(true, &callback);
    sink.SetInstanceDataMode(true);
    LJSONParseCall call(LJSONParseCall::kFile, path);
    call.strictNumbers = false;
    call.Run(&sink);
    // What the parse left pending is merged, also after a stop: the paths
    // of the batches dropped meanwhile are gone, these are not.
    const bool wasCancelled = cancelled;
    // With the flag lowered MergePending merges instead of clearing. Raising it again afterwards
    // makes the next file's batches be dropped too, without asking the user a second time.
    cancelled = false;
    callback.MergePending();
    cancelled = wasCancelled;
  }
  return root;
}

// A first file named orders.json gives orders-generated-schema.json. The folder and the extension
// are split off only to be dropped.
std::u16string LargeDataSchemaDocumentName(std::u16string_view firstPath) {
  std::u16string folder, extension;
  const std::u16string file = SplitPathFileAndFolder(firstPath, folder);
  return SplitFileExtension(file, extension) + u"-generated-schema.json";
}

std::unique_ptr<LValidateResults> ValidateLargeDataFile(const std::u16string& path,
                                                        LJSONValidationSetup& setup,
                                                        LLargeDataProgress& progress) {
  const std::time_t start = std::time(nullptr);
  LJSONSchemaValidatorDraft4 validator;
  LStreamingNotify notify(validator, progress, path);
  // The caller's draft, option flags and document path are overwritten here and stay changed after
  // the call; only the schema side of the setup is the caller's choice.
  setup.notify = &notify;
  setup.draft = kStreamingDraft;
  setup.optionFlags = 0;
  setup.documentPath = path;
  LLimitedFindings findings;
  std::unique_ptr<LJSONValidatorResults> validated =
      ValidateJSONStream(validator, path, true, setup, &findings);
  // The notify object is a local while the setup belongs to the caller, so a pointer left in it
  // would dangle after the return.
  setup.notify = nullptr;
  const std::time_t end = std::time(nullptr);

  auto results = std::make_unique<LValidateResults>();
  results->time = static_cast<std::int64_t>(end);
  if (notify.Stopped() || validator.IsStopRequested())
    results->AddFinding(Finding(kValidateResultMessage,
                                u"Validation was terminated by user request.\nResults collected "
                                u"until termination are shown."));
  // A run that gave no result object counts as not well-formed.
  const bool wellFormed = validated && validated->wellFormed;
  if (!wellFormed) {
    auto error = Finding(kValidateResultError,
                         u"A JSON parsing error occurred during validation. Please check for "
                         u"well-formed errors.");
    // At the parser's position: the run's first error finding that has one.
    if (validated)
      for (const auto& finding : validated->findings)
        if (finding && finding->kind == kValidateResultError && finding->line > 0) {
          error->line = finding->line;
          error->column = finding->column;
          break;
        }
    results->AddFinding(std::move(error));
  }
  results->AddFinding(Finding(kValidateResultMessage, DurationText(end - start)));
  results->done = true;
  results->path = path;
  // Compares the full count, not the kept ones: exactly 500 findings give no notice, 501 do.
  if (findings.count > kStreamingResultLimit)
    results->AddFinding(
        Finding(kValidateResultMessage,
                u"Number of results exceeds size limit. Reporting stopped after limit."));
  bool anyError = false;
  for (auto& finding : findings.kept) {
    // The kind is read before the finding is moved into the results, because the pointer is given
    // away there.
    if (finding && finding->kind == kValidateResultError) anyError = true;
    results->AddFinding(std::move(finding));
  }
  if (validated)
    for (auto& finding : validated->findings) {
      if (finding && finding->kind == kValidateResultError) anyError = true;
      results->AddFinding(std::move(finding));
    }
  results->wellFormed = wellFormed;
  // The notices added above do not touch anyError, and the parse error among them is already
  // covered by wellFormed.
  results->valid = wellFormed && !anyError;
  return results;
}

namespace {

// The stack of the worker: that of the window thread, which ran the
// validation before.
constexpr std::size_t kLargeDataWorkerStackBytes = std::size_t{8} << 20;

// The worker's side of the progress: the newest text, kept for the waiting
// thread, and the stop it asked for.
class LWorkerProgress : public LLargeDataProgress {
public:
  // Runs on the worker. It only stores the text and returns the last known answer, so the
  // validation never waits for the window to be painted.
  bool OnProgress(const std::u16string& file, const std::u16string& text) override {
    std::lock_guard lock(mutex);
    this->file = file;
    this->text = text;
    return stop.load();
  }

  std::mutex mutex;
  std::condition_variable ended;
  std::u16string file, text;  // under the mutex
  bool done = false;          // under the mutex
  // Atomic because the waiting thread reads and sets it without holding the mutex.
  std::atomic<bool> stop{false};
};

}  // namespace

std::unique_ptr<LValidateResults> ValidateLargeDataFileOnWorker(const std::u16string& path,
                                                                LJSONValidationSetup& setup,
                                                                LLargeDataProgress& progress) {
  LWorkerProgress told;
  std::unique_ptr<LValidateResults> results;
  std::exception_ptr failure;
  // Captures this function's locals by reference, so they have to outlive the worker, which the
  // Join below waits for.
  auto work = [&] {
    try {
      results = ValidateLargeDataFile(path, setup, told);
    } catch (...) {
      // An exception does not cross threads by itself; it is stored here and rethrown on the
      // calling thread after the join.
      failure = std::current_exception();
    }
    std::lock_guard lock(told.mutex);
    // Set after a failure as well, otherwise the waiting loop would never end.
    told.done = true;
    told.ended.notify_all();
  };
  const std::unique_ptr<platform::WorkerThread> worker =
      platform::WorkerThread::Start(work, kLargeDataWorkerStackBytes);
  // Here the caller's progress is passed directly, since validation and window share one thread.
  if (!worker) return ValidateLargeDataFile(path, setup, progress);
  // Until the worker reports its first text, the progress hears the path with an empty text.
  std::u16string file = path, text;
  for (;;) {
    {
      std::unique_lock lock(told.mutex);
      // True means the worker has finished; false means the wait ran out, and the loop goes on to
      // tell the progress. The predicate also covers a worker that ended before the wait began.
      if (told.ended.wait_for(lock, std::chrono::milliseconds(kLargeDataWaitMs),
                              [&] { return told.done; }))
        break;
      if (!told.text.empty()) {
        file = told.file;
        text = told.text;
      }
    }
    // Told outside the lock: the window is painted meanwhile.
    if (!told.stop.load() && progress.OnProgress(file, text)) told.stop.store(true);
  }
  // After the join the worker no longer writes, so failure and results are read without the lock.
  worker->Join();
  if (failure) std::rethrow_exception(failure);
  return results;
}
