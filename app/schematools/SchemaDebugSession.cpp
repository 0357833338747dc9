#include "app/schematools/SchemaDebugSession.h"

#include <algorithm>
#include <new>

#include "commands/MessageNumbers.h"
#include "foundation/TextCase.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "platform/WorkerThread.h"

namespace {

// The worker only waits and calls the validator, whose walk runs on a thread
// of its own with a large stack.
constexpr std::size_t kDebuggerStackBytes = 30000;

bool HoldsPointer(const std::vector<std::u16string>& breakpoints, const std::u16string& pointer) {
  return std::any_of(breakpoints.begin(), breakpoints.end(),
                     [&](const std::u16string& b) { return EqualsNoCase(b, pointer); });
}

}  // namespace

std::u16string DebuggerStartRefusal(bool jsonDocument, std::int32_t schemaKind) {
  if (!jsonDocument)
    return u"There is no active JSON document available to start the schema debugger.";
  if (schemaKind == kSchemaSourceNone)
    return u"There is no JSON schema assigned to start the schema debugger.\n\nPlease use the "
           u"Quick Associations window to set a schema for this document.";
  if (schemaKind == kSchemaSourceTree)
    return u"An auto-generated JSON schema can't be used for debugging.\n\nPlease use the Quick "
           u"Associations window to set an explicit schema for this document.";
  return {};
}

std::u16string DocumentPointerOf(const std::u16string& findingPointer) {
  return findingPointer.starts_with(u'#') ? findingPointer.substr(1) : findingPointer;
}

// The session record: the worker's state, the step event (a flag with a
// condition variable) and the flags the commands set.
struct LSchemaDebugger::Session : public LJSONSchemaValidatorHistoryNotify {
  Session(LSchemaDebuggerUI& owner, std::uint64_t number,
          std::shared_ptr<LJSONCompiledSchema> compiledSchema)
      : ui(owner),
        id(number),
        compiled(std::move(compiledSchema)),
        validator(compiled ? compiled->validator : ownValidator) {}
  // The compiled schema's validator goes back to the cache without this
  // session's notifications.
  ~Session() override { validator.SetNotifySink(nullptr); }

  // Walk thread: before each step and after each recorded result.
  bool OnValidatorStep() override { return Pass(kMsgDebuggerBreak); }
  bool OnValidatorProgress() override { return true; }
  bool OnValidatorResult() override { return Pass(kMsgDebuggerResultsChanged); }
  void SetText(const std::u16string&) override {}

  bool Pass(int message) {
    if (!stop.load()) ui.SendToUI(message, stop);
    if (!stop.load() && !running.load()) WaitForStep();
    if (stop.load()) validator.RequestStop();
    return true;
  }
  void WaitForStep() {
    std::unique_lock lock(mutex);
    stepped.wait(lock, [this] { return stepEvent || stop.load(); });
  }
  void Signal() {
    {
      std::lock_guard lock(mutex);
      stepEvent = true;
    }
    stepped.notify_all();
  }
  void ResetEvent() {
    std::lock_guard lock(mutex);
    stepEvent = false;
  }
  // Ends every wait of the worker: the step event and a request that waits
  // for the user-interface thread.
  void Release() {
    {
      std::lock_guard lock(mutex);
      stop.store(true);
      stepEvent = true;
    }
    stepped.notify_all();
  }

  void Work() {
    LJSONSchemaSubSchemaResultList list;
    LValidationFixList fixes;
    try {
      validator.Validate(instance.get(), loader, list, false, fixes);
    } catch (const std::bad_alloc&) {
      // The run ends like a stopped one; the findings so far stay. What the
      // broken walk kept of the schema is not used again.
      if (compiled) {
        validator.KeepSchemaWork(false);
        validator.KeepSchemaWork(true);
      }
    }
    ui.PostSessionEnd(id);
  }

  LSchemaDebuggerUI& ui;
  const std::uint64_t id;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::mutex mutex;
  std::condition_variable stepped;
  bool stepEvent = false;
  std::unique_ptr<LJSONNodeDoc> instance;
  LJSONSchemaSource source;
  std::shared_ptr<LJSONSchemaNode> root;
  LJSONSchemaReferenceSets registry;
  LDocumentLoader* loader = nullptr;
  LValidateResults results;
  // The schema file's compiled form while the session holds it; null for a
  // schema built for this session alone.
  std::shared_ptr<LJSONCompiledSchema> compiled;
  LJSONSchemaValidatorDraft4 ownValidator;
  LJSONSchemaValidatorDraft4& validator;  // the compiled schema's, else ownValidator
  std::unique_ptr<platform::WorkerThread> worker;
};

LSchemaDebugger::LSchemaDebugger(LSchemaDebuggerUI& ui) : ui_(ui) {}

LSchemaDebugger::~LSchemaDebugger() {
  if (session_) {
    session_->Release();
    if (session_->worker) session_->worker->Join();
    session_.reset();
  }
}

LDebugStartOutcome LSchemaDebugger::Start(LSchemaDebugStart start) {
  if (session_) return LDebugStartOutcome::AlreadyRunning;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree =
      ParseJSONTextToTree(std::u16string_view(start.instanceText), true, wellFormed);
  if (!tree || !wellFormed) return LDebugStartOutcome::NotWellFormed;
  // A schema file is compiled once for the sessions while the texts it was
  // made from stay the same; a source whose references may lead into its
  // pool is built for each session.
  const std::u16string location = start.schemaSource.pool.entries.empty()
                                      ? start.schemaSource.ResolvedLocation(start.instancePath)
                                      : std::u16string();
  std::shared_ptr<LJSONCompiledSchema> compiled;
  if (!location.empty()) {
    std::u16string error;
    compiled = schemas_.Take(location, start.loader, error);
    if (!compiled) return LDebugStartOutcome::NoSchema;
  }
  auto session = std::make_unique<Session>(ui_, ++lastSessionId_, std::move(compiled));
  session->instance = std::move(tree);
  session->source = std::move(start.schemaSource);
  if (session->compiled) {
    session->root = session->compiled->schema;
    session->registry = session->compiled->sets;
    session->loader = &session->compiled->loader;
  } else {
    bool loadedNow = false;
    session->root = session->source.GetSchemaRoot(start.instancePath, loadedNow, session->registry,
                                                  start.loader);
    session->loader = start.loader;
  }
  if (!session->root) return LDebugStartOutcome::NoSchema;
  LJSONSchemaValidatorDraft4& validator = session->validator;
  validator.SetRootSchema(session->root.get(), kSchemaDraftUnknown, session->registry);
  validator.SetOptionFlags(kValidatorOptionHistory);
  if (!session->source.pool.entries.empty()) validator.SetSchemaPool(&session->source.pool);
  validator.SetNotifySink(session.get());
  session->results.valid = true;
  session->results.wellFormed = true;
  session->results.path = start.instancePath;
  Session* running = session.get();
  session_ = std::move(session);
  running->worker =
      platform::WorkerThread::Start([running] { running->Work(); }, kDebuggerStackBytes);
  if (!running->worker) {
    session_.reset();
    return LDebugStartOutcome::NoThread;
  }
  return LDebugStartOutcome::Started;
}

bool LSchemaDebugger::IsRunning() const {
  return session_ && session_->running.load();
}

std::uint64_t LSchemaDebugger::SessionId() const {
  return session_ ? session_->id : 0;
}

void LSchemaDebugger::StepIn() {
  if (session_) session_->Signal();
}

void LSchemaDebugger::Run() {
  if (!session_) return;
  session_->running.store(true);
  session_->Signal();
}

void LSchemaDebugger::Break() {
  if (!session_) return;
  session_->running.store(false);
  session_->Signal();
}

void LSchemaDebugger::Stop() {
  if (session_) session_->Release();
}

void LSchemaDebugger::OnBreak() {
  // A stopped session's worker no longer waits for this answer: its
  // validator may be running on.
  if (!session_ || session_->stop.load()) return;
  Session& session = *session_;
  session.ResetEvent();
  const LJSONSchemaWalkStack& path = session.validator.GetValidationPath();
  const auto& steps = session.validator.GetHistorySteps();
  if (!ui_.IsInstanceOpen() || path.empty()) return;
  const std::u16string instancePointer = steps.empty() ? std::u16string() : steps.back().first;
  const LJSONSchemaWalkContext& entry = path.back();
  unsigned instanceMarker = kDebugMarkerStop;
  unsigned schemaMarker = kDebugMarkerStop;
  if (HoldsPointer(ui_.InstanceBreakpoints(), instancePointer)) {
    session.running.store(false);
    instanceMarker = kDebugMarkerBreakpoint;
  }
  std::vector<std::u16string> schemaBreakpoints;
  if (ui_.SchemaBreakpoints(entry.schemaPath, schemaBreakpoints) &&
      instanceMarker == kDebugMarkerStop && HoldsPointer(schemaBreakpoints, entry.schemaPointer)) {
    session.running.store(false);
    schemaMarker = kDebugMarkerBreakpoint;
  }
  if (session.running.load()) return;
  ui_.ClearMarkers();
  ui_.ShowInstanceLocation(instancePointer, instanceMarker);
  if (!entry.schemaPath.empty())
    ui_.ShowSchemaLocation(entry.schemaPath, entry.schemaPointer, schemaMarker);
  ui_.ShowStep(session.validator);
}

void LSchemaDebugger::OnResultsChanged() {
  if (!session_ || session_->stop.load()) return;
  Session& session = *session_;
  const LJSONSchemaSubSchemaResult& result = session.validator.GetCurrentSubSchemaResult();
  const std::uint32_t before = session.results.GetCount();
  bool hasError = false;
  result.AddToResults(hasError, session.results);
  if (hasError) session.results.valid = false;
  const bool open = ui_.IsInstanceOpen();
  if (open && session.results.GetCount() != before) ui_.ShowResults(session.results);
  if (!breakOnError_ || !open || result.valid || result.schemaDocument.empty() ||
      result.schemaPointer.empty())
    return;
  session.ResetEvent();
  session.running.store(false);
  ui_.ClearMarkers();
  ui_.ShowInstanceLocation(DocumentPointerOf(result.instancePointer), kDebugMarkerError);
  std::u16string schemaPointer = result.schemaPointer;
  if (!result.keyword.empty()) schemaPointer += u"/" + result.keyword;
  ui_.ShowSchemaLocation(result.schemaDocument, schemaPointer, kDebugMarkerError);
  ui_.ShowStep(session.validator);
}

void LSchemaDebugger::OnSessionEnd(std::uint64_t session) {
  if (!session_ || session_->id != session) return;
  Finish();
}

void LSchemaDebugger::EndSession() {
  if (!session_) return;
  session_->Release();
  Finish();
}

void LSchemaDebugger::Finish() {
  // The worker has posted its end or is about to: nothing it waits for
  // remains, so the join is short.
  if (session_->worker) session_->worker->Join();
  session_.reset();
  ui_.OnSessionEnded();
}

const LValidateResults* LSchemaDebugger::Results() const {
  return session_ ? &session_->results : nullptr;
}

LJSONSchemaValidatorDraft4* LSchemaDebugger::Validator() const {
  return session_ ? &session_->validator : nullptr;
}

std::shared_ptr<LJSONSchemaNode> LSchemaDebugger::SchemaRoot() const {
  return session_ ? session_->root : nullptr;
}
