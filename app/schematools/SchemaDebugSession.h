#pragma once
// The JSON Schema debugger without its windows: a session validates one
// document's tree against its schema on a worker, stopping before each
// validation step until the user steps on, runs to a breakpoint or an error,
// or stops. The worker's validator calls the session on the walk thread it
// starts itself; the session then asks the user-interface thread to show the
// step (a sent message that it waits for) and waits on its step event. The
// user-interface side reads the validator only while the worker waits.
//
// A session keeps its own copy of the schema source (root and pool shared
// with the document's, so a pool reload or a regenerated schema of the
// document cannot pull the trees from under it) and its own instance tree.
// A schema file is compiled once for the debugger's sessions and made again
// when one of the texts it was made from changed (LJSONSharedSchemaCache);
// a session holds its compiled schema until it ends.
// Ending it (Stop, or EndSession when the program closes) sets its stop
// flag, releases the step wait and any request still waiting for the
// user-interface thread, and joins the worker.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/LValidateResults.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"

class LDocumentLoader;
class LJSONNodeDoc;
namespace platform {
class WorkerThread;
}

// The markers of GoToJSONPointer the debugger sets.
inline constexpr unsigned kDebugMarkerStop = 1;        // the current stop
inline constexpr unsigned kDebugMarkerBreakpoint = 3;  // a breakpoint was reached there
inline constexpr unsigned kDebugMarkerError = 5;       // a failing keyword

// What the session needs of the user-interface side.
class LSchemaDebuggerUI {
public:
  virtual ~LSchemaDebuggerUI() = default;

  // Worker side. Hands `message` to the user-interface thread, whose handler
  // calls the debugger's OnBreak or OnResultsChanged, and returns when it
  // was handled, or at once when `stop` becomes true.
  virtual void SendToUI(int message, const std::atomic<bool>& stop) = 0;
  // The run has ended: the user-interface thread is to call OnSessionEnd
  // with `session` (a message that nobody waits for).
  virtual void PostSessionEnd(std::uint64_t session) = 0;

  // User-interface side.
  virtual bool IsInstanceOpen() = 0;
  // The pointers of the instance document's breakpoints.
  virtual std::vector<std::u16string> InstanceBreakpoints() = 0;
  // The breakpoints of the open schema document of `schemaPath`; false when
  // no document of that path is open.
  virtual bool SchemaBreakpoints(const std::u16string& schemaPath,
                                 std::vector<std::u16string>& pointers) = 0;
  virtual void ClearMarkers() = 0;
  // The caret of the instance document to the pointer, with the markers.
  virtual void ShowInstanceLocation(const std::u16string& pointer, unsigned marker) = 0;
  // The schema document of `schemaPath`, opened when needed, at the pointer.
  virtual void ShowSchemaLocation(const std::u16string& schemaPath, const std::u16string& pointer,
                                  unsigned marker) = 0;
  // The debugger pane from the stopped validator; then the instance
  // document in front and the Results pane.
  virtual void ShowStep(LJSONSchemaValidatorDraft4& validator) = 0;
  // The session's findings grew: the instance document gets a copy.
  virtual void ShowResults(const LValidateResults& results) = 0;
  // The session is over: markers and the pane's lists go.
  virtual void OnSessionEnded() = 0;
};

// What a session starts from.
struct LSchemaDebugStart {
  std::u16string instanceText;
  std::u16string instancePath;     // relative schema locations are taken from its folder
  LJSONSchemaSource schemaSource;  // the document's, copied
  LDocumentLoader* loader = nullptr;
};

enum class LDebugStartOutcome {
  Started,
  NotWellFormed,  // the text gives no tree: nothing is said
  NoSchema,       // the schema cannot be loaded: nothing is said
  NoThread,
  AlreadyRunning,
};

// The message that refuses a start, empty when the document may be
// debugged: a JSON document with a schema that is neither missing nor
// generated from the document.
std::u16string DebuggerStartRefusal(bool jsonDocument, std::int32_t schemaKind);

// The instance pointer of a finding as a document pointer (without "#").
std::u16string DocumentPointerOf(const std::u16string& findingPointer);

class LSchemaDebugger {
public:
  explicit LSchemaDebugger(LSchemaDebuggerUI& ui);
  // Ends a session that still runs.
  ~LSchemaDebugger();
  LSchemaDebugger(const LSchemaDebugger&) = delete;
  LSchemaDebugger& operator=(const LSchemaDebugger&) = delete;

  LDebugStartOutcome Start(LSchemaDebugStart start);
  bool HasSession() const { return session_ != nullptr; }
  bool IsRunning() const;
  std::uint64_t SessionId() const;

  // The commands: one step; run to the next breakpoint (or error); break a
  // run at its next step; stop the session (the worker passes one more
  // notification and ends).
  void StepIn();
  void Run();
  void Break();
  void Stop();
  bool BreakOnError() const { return breakOnError_; }
  void ToggleBreakOnError() { breakOnError_ = !breakOnError_; }

  // The user-interface thread's handlers of the worker's messages.
  void OnBreak();
  void OnResultsChanged();
  // A session-end message; one of an earlier session is ignored.
  void OnSessionEnd(std::uint64_t session);
  // Ends the session now (the program closes): stop, release the waits,
  // join the worker, clear the display.
  void EndSession();

  // The session's findings so far; null without a session.
  const LValidateResults* Results() const;
  // The session's validator and schema; null without a session.
  LJSONSchemaValidatorDraft4* Validator() const;
  // The session's schema tree: for a schema file, the compiled one that
  // the next session shares while the file is unchanged.
  std::shared_ptr<LJSONSchemaNode> SchemaRoot() const;

private:
  struct Session;
  void Finish();

  LSchemaDebuggerUI& ui_;
  // The compiled schemas of the sessions: a session against an unchanged
  // schema file starts from the one made before.
  LJSONSharedSchemaCache schemas_;
  std::unique_ptr<Session> session_;
  bool breakOnError_ = true;
  std::uint64_t lastSessionId_ = 0;
};
