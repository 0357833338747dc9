// The debugger session as a state machine against a fake user-interface
// thread: the worker's messages queue up here and the test thread handles
// them one by one, as the frame does, while the worker waits.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/schematools/SchemaDebugSession.h"
#include "commands/MessageNumbers.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/support/TempFolder.h"

namespace {

// What the session showed, in order.
struct Shown {
  std::string what;  // "instance" or "schema"
  std::string pointer;
  unsigned marker = 0;
  // Filled for schema locations; an instance location leaves it empty.
  std::string path;
};

// Stands between two threads. The worker calls SendToUI and PostSessionEnd, which fill the queue;
// the test thread takes messages out and calls the debugger, which calls back into the Show
// methods. The mutex guards the queue and the handled flags. The recorded fields below have no
// lock, so the tests set and read them from the thread that handles the messages.
class FakeUI : public LSchemaDebuggerUI {
public:
  struct Message {
    int number = 0;
    std::uint64_t session = 0;
    // Shared because the sender may give up after a stop while the message is still queued. A late
    // Answer then writes to a flag that still exists.
    std::shared_ptr<bool> handled;  // the sender's flag; null for a posted message
  };

  // Blocks the worker until Answer sets the flag or the stop flag is raised. Whoever raises stop
  // need not notify changed_, so the wait wakes every 5 milliseconds to look at it again. The flag
  // is read and written under mutex_, which the wait releases while it sleeps.
  void SendToUI(int message, const std::atomic<bool>& stop) override {
    auto handled = std::make_shared<bool>(false);
    std::unique_lock lock(mutex_);
    queue_.push_back({message, 0, handled});
    changed_.notify_all();
    // The frame's Send: until answered or stopped; a request left behind is
    // answered to nobody.
    while (!*handled && !stop.load()) changed_.wait_for(lock, std::chrono::milliseconds(5));
  }
  // Does not wait for an answer, so a worker that is finishing cannot block on a thread that may
  // be waiting for it to end. The session number lets the receiver tell a late message from one of
  // the current session.
  void PostSessionEnd(std::uint64_t session) override {
    std::lock_guard lock(mutex_);
    queue_.push_back({kMsgDebuggerSessionEnd, session, nullptr});
    changed_.notify_all();
  }

  // Waits for the next message (a guard against a hang, not a measure).
  bool Next(Message& message) {
    // The predicate is checked before the first wait, so a message queued earlier is found at
    // once. After 30 seconds without one the result is false and the message stays untouched.
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return !queue_.empty(); }))
      return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
  }
  void Answer(const Message& message) {
    std::lock_guard lock(mutex_);
    // A posted message has no flag, since nobody waits for it.
    if (message.handled) *message.handled = true;
    changed_.notify_all();
  }
  // Handles one message as the frame does; false when none came.
  bool HandleOne(LSchemaDebugger& debugger) {
    // The answer comes after the handler. Until then the worker stays blocked in SendToUI, so the
    // handler can look at the validator while it stands still; answering first would let both
    // threads work on it together.
    Message message;
    if (!Next(message)) return false;
    if (message.number == kMsgDebuggerBreak) debugger.OnBreak();
    if (message.number == kMsgDebuggerResultsChanged) debugger.OnResultsChanged();
    if (message.number == kMsgDebuggerSessionEnd) debugger.OnSessionEnd(message.session);
    Answer(message);
    return true;
  }
  // Handles messages until something new was shown or the session ended.
  bool HandleUntilShownOrEnded(LSchemaDebugger& debugger) {
    // ShowStep is the one place that raises steps, so a changed count means a new stop was shown.
    // The result is also true when the session ended without a stop; a test that needs a live
    // session must check HasSession afterwards.
    const std::size_t before = steps;
    while (debugger.HasSession() && steps == before)
      if (!HandleOne(debugger)) return false;
    return true;
  }

  bool IsInstanceOpen() override { return instanceOpen; }
  std::vector<std::u16string> InstanceBreakpoints() override { return instanceBreakpoints; }
  // The path is ignored: the same breakpoints are given for whatever schema file is asked about.
  // The result tells whether the schema counts as open.
  bool SchemaBreakpoints(const std::u16string&, std::vector<std::u16string>& pointers) override {
    pointers = schemaBreakpoints;
    return schemaOpen;
  }
  void ClearMarkers() override { ++clears; }
  void ShowInstanceLocation(const std::u16string& pointer, unsigned marker) override {
    shown.push_back({"instance", Utf16ToUtf8(pointer), marker, ""});
  }
  void ShowSchemaLocation(const std::u16string& path, const std::u16string& pointer,
                          unsigned marker) override {
    shown.push_back({"schema", Utf16ToUtf8(pointer), marker, Utf16ToUtf8(path)});
  }
  void ShowStep(LJSONSchemaValidatorDraft4& validator) override {
    ++steps;
    // The length of the validation path is the depth of the stop: 1 at the root, 2 at /a and 3 at
    // /a/b.
    pathSizes.push_back(validator.GetValidationPath().size());
  }
  void ShowResults(const LValidateResults& results) override { findings = results.GetCount(); }
  void OnSessionEnded() override { ++ended; }

  std::vector<std::string> InstancePointers() const {
    std::vector<std::string> pointers;
    for (const Shown& s : shown)
      if (s.what == "instance") pointers.push_back(s.pointer);
    return pointers;
  }
  // Searches from the back for the latest entry of the given kind, null if there is none. The
  // pointer leads into the vector and is no longer valid once another location is shown or the
  // list is cleared.
  const Shown* LastShown(const std::string& what) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (it->what == what) return &*it;
    return nullptr;
  }

  bool instanceOpen = true;
  bool schemaOpen = true;
  std::vector<std::u16string> instanceBreakpoints;
  std::vector<std::u16string> schemaBreakpoints;
  std::vector<Shown> shown;
  std::vector<std::size_t> pathSizes;
  std::size_t steps = 0;
  int clears = 0;
  int ended = 0;
  std::uint32_t findings = 0;

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Message> queue_;
};

// Three nested steps: the root, /a and /a/b.
constexpr char kNestedSchema[] = R"({
  "type": "object",
  "properties": {"a": {"type": "object", "properties": {"b": {"type": "integer"}}}}
})";

// Gives each test a fresh folder, a fake interface and a debugger with no session. Start begins a
// session, and the test then pumps the queue by hand; without that the worker would stay at its
// first request.
class SchemaDebuggerSession : public ::testing::Test {
protected:
  void SetUp() override { schemaPath_ = folder_.Write("nested.schema.json", kNestedSchema); }
  // Some tests leave a session waiting at a stop, so it is ended here before the members are
  // destroyed.
  void TearDown() override { debugger_.EndSession(); }

  LDebugStartOutcome Start(const std::string& instance) {
    LSchemaDebugStart start;
    start.instanceText = Utf8ToUtf16(instance);
    // No test writes doc.json, as the text comes from instanceText. The path still matters: it
    // gives the folder in which the relative schema location is found.
    start.instancePath = Utf8ToUtf16((folder_.path() / "doc.json").string());
    start.schemaSource.kind = kSchemaSourcePath;
    start.schemaSource.location = u"nested.schema.json";
    start.loader = &loader_;
    return debugger_.Start(std::move(start));
  }
  // Handles messages until the session ended.
  void RunOut() {
    while (debugger_.HasSession()) ASSERT_TRUE(ui_.HandleOne(debugger_));
  }

  testsupport::TempFolder folder_{"debug-session"};
  std::string schemaPath_;
  LFileDocumentLoader loader_;
  FakeUI ui_;
  // Declared last and so destroyed first, while the interface and the loader it works with still
  // exist.
  LSchemaDebugger debugger_{ui_};
};

TEST(SchemaDebuggerStart, RefusalsName) {
  const struct {
    bool json;
    std::int32_t kind;
    const char* start;  // beginning of the refusal; empty: may start
  } cases[] = {
      {false, kSchemaSourcePath, "There is no active JSON document"},
      {true, kSchemaSourceNone, "There is no JSON schema assigned"},
      {true, kSchemaSourceTree, "An auto-generated JSON schema can't be used"},
      {true, kSchemaSourcePath, ""},
      {true, kSchemaSourceCatalog, ""},
      {true, kSchemaSourcePool, ""},
  };
  for (const auto& c : cases) {
    // Comparing the position found by rfind from 0 with 0 is a test for the beginning, so the rest
    // of a refusal may be reworded freely.
    const std::string refusal = Utf16ToUtf8(DebuggerStartRefusal(c.json, c.kind));
    if (*c.start == '\0')
      EXPECT_TRUE(refusal.empty()) << c.kind;
    else
      EXPECT_EQ(refusal.rfind(c.start, 0), 0u) << refusal;
  }
}

TEST_F(SchemaDebuggerSession, AStartThatCannotWorkLeavesNoSession) {
  EXPECT_EQ(Start("{\"a\": "), LDebugStartOutcome::NotWellFormed);
  EXPECT_FALSE(debugger_.HasSession());
  // Removed after the first start, so that one fails for its text alone, and the second, whose
  // text is well formed, for the schema alone.
  std::filesystem::remove(schemaPath_);
  EXPECT_EQ(Start("{\"a\": {}}"), LDebugStartOutcome::NoSchema);
  EXPECT_FALSE(debugger_.HasSession());
  // The end callback belongs to a session that had begun; a refused start does not call it.
  EXPECT_EQ(ui_.ended, 0);
}

TEST_F(SchemaDebuggerSession, EachStepInShowsTheNextStepAndTheRunEndsTheSession) {
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  // The refused second start leaves the running session as it was, which the steps below go on to
  // show.
  EXPECT_EQ(Start("{}"), LDebugStartOutcome::AlreadyRunning);
  // The first stop comes without a command: a new session halts at the root, and the two StepIn
  // calls then reach /a and /a/b.
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  for (int i = 0; i < 2; ++i) {
    debugger_.StepIn();
    ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  }
  EXPECT_EQ(ui_.InstancePointers(), (std::vector<std::string>{"", "/a", "/a/b"}));
  EXPECT_EQ(ui_.pathSizes, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_NE(ui_.LastShown("schema"), nullptr);
  EXPECT_EQ(ui_.LastShown("schema")->pointer, "/properties/a/properties/b");
  EXPECT_EQ(ui_.LastShown("schema")->marker, kDebugMarkerStop);
  EXPECT_FALSE(debugger_.IsRunning());
  // Nothing is left below or after /a/b, so this step finds no further stop and the session runs
  // to its end.
  debugger_.StepIn();
  RunOut();
  EXPECT_EQ(ui_.ended, 1);
  EXPECT_EQ(ui_.steps, 3u) << "no stop after the last step";
}

TEST_F(SchemaDebuggerSession, RunStopsAtAnInstanceBreakpointWithItsMarker) {
  ui_.instanceBreakpoints = {u"/A/B"};  // compared without regard to case
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  debugger_.Run();
  EXPECT_TRUE(debugger_.IsRunning());
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  // The helper also returns true for an ended session, so this separates a stop at the breakpoint
  // from a run to the end.
  ASSERT_TRUE(debugger_.HasSession());
  EXPECT_FALSE(debugger_.IsRunning());
  ASSERT_NE(ui_.LastShown("instance"), nullptr);
  EXPECT_EQ(ui_.LastShown("instance")->pointer, "/a/b");
  EXPECT_EQ(ui_.LastShown("instance")->marker, kDebugMarkerBreakpoint);
  // The two steps are the first stop at the root and the one at /a/b.
  EXPECT_EQ(ui_.steps, 2u) << "the run passed /a without stopping";
  debugger_.Stop();
  RunOut();
}

TEST_F(SchemaDebuggerSession, ASchemaBreakpointStopsARun) {
  ui_.schemaBreakpoints = {u"/properties/a"};
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  debugger_.Run();
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  EXPECT_EQ(ui_.LastShown("instance")->pointer, "/a");
  // The breakpoint marker goes to the side that has the breakpoint. Here that is the schema, so
  // the instance gets the plain stop marker; with an instance breakpoint it is the instance that
  // carries it.
  EXPECT_EQ(ui_.LastShown("instance")->marker, kDebugMarkerStop);
  EXPECT_EQ(ui_.LastShown("schema")->marker, kDebugMarkerBreakpoint);
}

TEST_F(SchemaDebuggerSession, BreakOnErrorStopsAtTheFailingKeyword) {
  ASSERT_TRUE(debugger_.BreakOnError()) << "on from the start";
  ASSERT_EQ(Start("{\"a\": {\"b\": \"seven\"}}"), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  debugger_.Run();
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  ASSERT_TRUE(debugger_.HasSession());
  EXPECT_FALSE(debugger_.IsRunning());
  const Shown* instance = ui_.LastShown("instance");
  const Shown* schema = ui_.LastShown("schema");
  ASSERT_TRUE(instance && schema);
  EXPECT_EQ(instance->pointer, "/a/b");
  EXPECT_EQ(instance->marker, kDebugMarkerError);
  // An error stop points at the keyword that failed, one level deeper than a step, which shows the
  // subschema /properties/a/properties/b.
  EXPECT_EQ(schema->pointer, "/properties/a/properties/b/type");
  EXPECT_EQ(schema->marker, kDebugMarkerError);
  EXPECT_EQ(schema->path, schemaPath_);
  // The session is still open here, so the findings reach the interface during the run and not
  // just at its end.
  EXPECT_GT(ui_.findings, 0u);
  ASSERT_NE(debugger_.Results(), nullptr);
  EXPECT_FALSE(debugger_.Results()->valid);
  debugger_.Stop();
  RunOut();
}

TEST_F(SchemaDebuggerSession, WithoutBreakOnErrorARunGoesToTheEnd) {
  // The setting is on in a new debugger, so one toggle turns it off.
  debugger_.ToggleBreakOnError();
  ASSERT_EQ(Start("{\"a\": {\"b\": \"seven\"}}"), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  debugger_.Run();
  RunOut();
  // The one step is the first stop at the root; the error at /a/b did not add another.
  EXPECT_EQ(ui_.steps, 1u);
  EXPECT_GT(ui_.findings, 0u) << "the findings reached the document all the same";
  EXPECT_EQ(ui_.ended, 1);
}

TEST_F(SchemaDebuggerSession, StopWhileWaitingEndsTheSession) {
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  debugger_.Stop();
  RunOut();
  EXPECT_EQ(ui_.ended, 1);
  EXPECT_EQ(ui_.steps, 1u);
  // The validator goes with its session, so a pointer taken at a stop must not be used after the
  // end.
  EXPECT_EQ(debugger_.Validator(), nullptr);
}

TEST_F(SchemaDebuggerSession, ClosingMidSessionReleasesTheWaitingRequestAndJoins) {
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  // The first request is never answered: the worker waits for the
  // user-interface thread, which is closing instead.
  FakeUI::Message pending;
  // Takes the request out of the queue without answering it, so the worker stays inside SendToUI
  // and can leave only through the stop flag.
  ASSERT_TRUE(ui_.Next(pending));
  const std::uint64_t session = debugger_.SessionId();
  debugger_.EndSession();
  EXPECT_FALSE(debugger_.HasSession());
  // No message has been handled yet, so this call came from EndSession itself. The end message
  // still in the queue must not lead to a second one.
  EXPECT_EQ(ui_.ended, 1);
  // What the worker left in the queue finds no session.
  ui_.Answer(pending);
  FakeUI::Message end;
  ASSERT_TRUE(ui_.Next(end));
  EXPECT_EQ(end.number, kMsgDebuggerSessionEnd);
  // The message names a session that is already closed, so the count of ended sessions stays at 1.
  // A break with no session is ignored as well.
  debugger_.OnSessionEnd(end.session);
  debugger_.OnBreak();
  EXPECT_EQ(end.session, session);
  EXPECT_EQ(ui_.ended, 1);
  // A new session does not take the old end message for its own.
  ASSERT_EQ(Start("{\"a\": {\"b\": 1}}"), LDebugStartOutcome::Started);
  // Comparing session numbers is what protects the new session here: the old number must not close
  // it.
  debugger_.OnSessionEnd(session);
  EXPECT_TRUE(debugger_.HasSession());
}

// A session against the schema file the last one used starts from its
// compiled schema and takes the same steps to the same findings; once the
// file changed, the next session reads it again.
TEST_F(SchemaDebuggerSession, ASecondSessionReusesTheCompiledSchemaUntilTheFileChanges) {
  // With break on error the wrong value at /a/b could add a stop, and the lists of steps would
  // then hold more than the three nested places.
  debugger_.ToggleBreakOnError();
  struct Outcome {
    // Holding the first tree keeps its memory in use, so a newly compiled schema cannot land at
    // the same address and pass for the old one.
    std::shared_ptr<LJSONSchemaNode> schema;
    std::vector<std::string> pointers;
    std::vector<std::size_t> pathSizes;
    std::uint32_t findings = 0;
  };
  // An ASSERT leaves just the lambda, so the calls are wrapped in ASSERT_NO_FATAL_FAILURE to end
  // the test too. The recordings are cleared because one interface serves three sessions; steps
  // may keep counting, since the helper compares it with its own starting value.
  auto session = [&](Outcome& outcome) {
    ui_.shown.clear();
    ui_.pathSizes.clear();
    ui_.findings = 0;
    ASSERT_EQ(Start(R"({"a": {"b": "seven"}})"), LDebugStartOutcome::Started);
    outcome.schema = debugger_.SchemaRoot();
    ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
    // Each turn steps once and waits. After the stops at the root, /a and /a/b, the third StepIn
    // ends the session and with it the loop.
    while (debugger_.HasSession()) {
      debugger_.StepIn();
      ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
    }
    outcome.pointers = ui_.InstancePointers();
    outcome.pathSizes = ui_.pathSizes;
    outcome.findings = ui_.findings;
  };
  Outcome first, second, changed;
  ASSERT_NO_FATAL_FAILURE(session(first));
  ASSERT_NO_FATAL_FAILURE(session(second));
  EXPECT_EQ(second.schema, first.schema) << "the compiled schema was made once";
  EXPECT_EQ(second.pointers, first.pointers);
  EXPECT_EQ(second.pathSizes, first.pathSizes);
  EXPECT_EQ(first.pointers, (std::vector<std::string>{"", "/a", "/a/b"}));
  EXPECT_GT(first.findings, 0u);
  EXPECT_EQ(second.findings, first.findings);

  // The new schema has no properties, so validation stops at the root alone and the text "seven"
  // is no longer a finding.
  folder_.Write("nested.schema.json", R"({"type": "object"})");
  ASSERT_NO_FATAL_FAILURE(session(changed));
  EXPECT_NE(changed.schema, first.schema) << "the changed file was read again";
  EXPECT_EQ(changed.pointers, (std::vector<std::string>{""}));
  EXPECT_EQ(changed.findings, 0u);
}

TEST_F(SchemaDebuggerSession, APoolReloadMidSessionLeavesTheSessionItsSchemas) {
  // The root schema refers into a second pool entry by its identifier.
  LJSONSchemaReferenceSets rootSets, partSets;
  std::u16string error;
  auto root = LoadJSONSchemaFromText(
      u"{\"properties\": {\"a\": {\"$ref\": \"http://example.com/part.json\"}}}", u"main.json",
      rootSets, error);
  auto part = LoadJSONSchemaFromText(
      u"{\"$id\": \"http://example.com/part.json\", \"properties\": {\"b\": "
      u"{\"type\": \"integer\"}}}",
      u"part.json", partSets, error);
  ASSERT_TRUE(root && part) << Utf16ToUtf8(error);
  auto document = std::make_unique<LJSONSchemaSource>();
  document->kind = kSchemaSourcePool;
  ASSERT_TRUE(AddSchemaToPool(document->pool, std::move(root), rootSets, u"main.json"));
  ASSERT_TRUE(AddSchemaToPool(document->pool, std::move(part), partSets, u"part.json"));

  LSchemaDebugStart start;
  // The rule that b is an integer stands in part.json alone, so a finding for "x" proves that the
  // reference from main.json was followed.
  start.instanceText = u"{\"a\": {\"b\": \"x\"}}";
  // The session gets a copy of the source. After the reset below, the test itself holds nothing
  // that keeps the schemas alive.
  start.schemaSource = *document;
  start.loader = &loader_;
  debugger_.ToggleBreakOnError();
  ASSERT_EQ(debugger_.Start(std::move(start)), LDebugStartOutcome::Started);
  ASSERT_TRUE(ui_.HandleUntilShownOrEnded(debugger_));
  // The pools are read again: the document's source lets go of every tree.
  document.reset();
  debugger_.Run();
  RunOut();
  EXPECT_GT(ui_.findings, 0u) << "the reference into the other entry still resolved";
  EXPECT_EQ(ui_.ended, 1);
}

}  // namespace
