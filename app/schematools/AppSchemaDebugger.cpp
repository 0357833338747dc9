// The debugger's session on the editor's documents and panes, its commands
// and the frame's handlers of its messages.

#include "app/schematools/AppSchemaDebugger.h"

#include <algorithm>
#include <chrono>

#include "app/schematools/SchemaToolsHost.h"
#include "commands/CommandIds.h"
#include "commands/LCommandMap.h"
#include "commands/MessageNumbers.h"
#include "editor/document/DocumentValidationRun.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/PaneLayout.h"
#include "frame/messages/FrameMessages.h"

namespace {

// The worker waits for the user-interface thread as long as it takes: only
// the session's stop flag ends the wait early.
constexpr std::chrono::hours kNoTimeLimit(24 * 365);

// Payload of kMsgDebuggerSessionEnd. The message is posted and handled later, so it carries the
// number of the session that ended for OnSessionEnd to tell which one is meant.
struct LDebugSessionEndRecord : LWorkerRecord {
  std::uint64_t session = 0;
};

// Elements updates stay off while a handler moves between documents.
class LElementsUpdatesOff {
public:
  // Works by scope: early returns in the enclosing block also switch the updates back on. The
  // destructor sends true without having saved an earlier state.
  explicit LElementsUpdatesOff(LSchemaToolsHost& host) : host_(host) {
    host_.SetElementsUpdates(false);
  }
  ~LElementsUpdatesOff() { host_.SetElementsUpdates(true); }

private:
  LSchemaToolsHost& host_;
};

}  // namespace

// debugger_ receives *this while this object is still being built. The members declared after it,
// target_ and the serials among them, are not yet initialised then, so its constructor must not
// call back into the interface.
LAppSchemaDebugger::LAppSchemaDebugger(LSchemaToolsHost& host) : host_(host), debugger_(*this) {}

LAppSchemaDebugger::~LAppSchemaDebugger() {
  // The session ends in the destructor's body, while all members still exist. After the body,
  // target_ and the session's serials are destroyed before debugger_, and a callback arriving then
  // would use dead members.
  debugger_.EndSession();
}

LQuorriSchemaDebuggerPane* LAppSchemaDebugger::Pane() const {
  return host_.MainFrame() ? host_.MainFrame()->SchemaDebuggerPane() : nullptr;
}

// Until this has run, target_ is empty and SendToUI and PostSessionEnd do nothing, so it belongs
// before the first session. The handlers capture this, so the debugger must outlive their use by
// the frame.
void LAppSchemaDebugger::ConnectFrame(CMainFrame& frame) {
  target_ = frame.MessageTarget();
  frame.SetMessageHandler(kMsgDebuggerBreak, [this](LWorkerMessageEvent&) {
    LElementsUpdatesOff off(host_);
    debugger_.OnBreak();
    return nullptr;
  });
  frame.SetMessageHandler(kMsgDebuggerResultsChanged, [this](LWorkerMessageEvent&) {
    LElementsUpdatesOff off(host_);
    debugger_.OnResultsChanged();
    return nullptr;
  });
  frame.SetMessageHandler(kMsgDebuggerSessionEnd, [this](LWorkerMessageEvent& event) {
    // A message with no record, or one of another type, gives null here and is ignored.
    if (const auto* record = dynamic_cast<const LDebugSessionEndRecord*>(event.Record()))
      debugger_.OnSessionEnd(record->session);
    return nullptr;
  });
  if (LQuorriSchemaDebuggerPane* pane = frame.SchemaDebuggerPane()) pane->SetEvents(this);
}

// The session remembers documents by serial and looks them up at each use, because the user may
// close one at any time. A closed document is simply not found, where a kept pointer would dangle.
// Serial 0 stands for no document.
LQuorriDocument* LAppSchemaDebugger::DocumentBySerial(std::uint64_t serial) const {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (editor == nullptr || serial == 0) return nullptr;
  for (const auto& document : editor->Documents())
    if (document->Serial() == serial) return document.get();
  return nullptr;
}

LQuorriDocument* LAppSchemaDebugger::InstanceDocument() const {
  return DocumentBySerial(instanceSerial_);
}

std::uint64_t LAppSchemaDebugger::ResultsStepLimit(const LQuorriDocument& document) const {
  if (!debugger_.HasSession() || InstanceDocument() != &document) return 0;
  const LQuorriSchemaDebuggerPane* pane = Pane();
  const LSchemaValidationPathGridData* entry = pane ? pane->GetSelectedPathEntry() : nullptr;
  // The step is signed in the path entry. The test for a positive value keeps a negative one from
  // turning into a huge unsigned limit: 7 gives 7, while 0 and -1 both give 0, which means no
  // limit.
  return entry && entry->context.stepNumber > 0
             ? static_cast<std::uint64_t>(entry->context.stepNumber)
             : 0;
}

void LAppSchemaDebugger::StartForActiveDocument() {
  if (debugger_.HasSession()) return;
  LQuorriDocument* document = nullptr;
  // An editor document counts here if the editor tab is in front. Otherwise document stays null,
  // and the refusal below is asked about no JSON and no schema source.
  if (host_.MainFrame() && host_.MainFrame()->IsEditorTabActive() && host_.EditorWindow())
    document = host_.EditorWindow()->GetActiveDocument();
  // An empty text means the start may go on. The lines after the refusal use document without
  // another null test, so DebuggerStartRefusal must return a text whenever its first argument is
  // false.
  const std::u16string refusal =
      DebuggerStartRefusal(document != nullptr && document->Format() == kFormatJSON,
                           document ? document->schemaSource.kind : kSchemaSourceNone);
  if (!refusal.empty()) {
    host_.Questions().Ask(refusal, LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  LSchemaDebugStart start;
  document->GetText(start.instanceText);
  start.instancePath = document->Path();
  start.schemaSource = document->schemaSource;
  start.loader = host_.DocumentLoader();
  // The session's state is set before Start, because the interface methods that the session calls
  // find the instance through instanceSerial_ and resolve schema paths against instancePath_.
  instanceSerial_ = document->Serial();
  schemaSerial_ = 0;
  sessionDocuments_.clear();
  instancePath_ = document->Path();
  // A copy is kept because start is moved away below. ShowResults places findings in this text,
  // the one being validated, even if the document is edited meanwhile.
  instanceText_ = start.instanceText;
  document->lastCheckResults.reset();
  if (debugger_.Start(std::move(start)) != LDebugStartOutcome::Started) {
    // Clearing the serial is enough to undo the start, as InstanceDocument() then returns null.
    // The path and text stay until the next start overwrites them.
    instanceSerial_ = 0;
    return;
  }
  LElementsUpdatesOff off(host_);
  host_.MainFrame()->ShowPane(kPaneSchemaDebugger);
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  // The two groups must exist before a document is moved to one of them: the instance goes left,
  // the schema right.
  if (!editor->IsSplit()) editor->ToggleSplit();
  editor->MoveDocumentToLeftPane(document);
  std::u16string schemaPath;
  document->GetAssignedRootSchemaPath(schemaPath);
  // With no assigned schema path, or if the file fails to open, this part is skipped and the
  // session goes on with the instance alone.
  if (LQuorriDocument* schema = OpenDebuggerSchemaDocument(schemaPath)) {
    schemaSerial_ = schema->Serial();
    // An already open schema may share the instance's group, where the
    // instance would hide it at every step.
    if (schema != document) editor->MoveDocumentToRightPane(schema);
    editor->ActivateDocument(schema, false);
    // An empty JSON pointer addresses the whole document, so both stop markers begin at the root.
    schema->GoToJSONPointer(u"", kDebugMarkerStop);
  }
  // Looked up again by serial, since opening and moving the schema may have changed the set of
  // documents. The instance is activated after the schema so that it ends up in front.
  if (LQuorriDocument* instance = InstanceDocument()) {
    editor->ActivateDocument(instance, true);
    instance->GoToJSONPointer(u"", kDebugMarkerStop);
  }
  host_.UpdateResultsPane(false);
}

// An instance at /data/a.json turns schemas/s.json into /data/schemas/s.json. If the instance has
// no folder, as with a document never saved, the schema path is returned unchanged.
std::u16string LAppSchemaDebugger::ResolveSchemaPath(const std::u16string& schemaPath) const {
  std::u16string folder;
  SplitPathFileAndFolder(instancePath_, folder);
  return folder.empty() ? schemaPath : ResolveRelativePath(folder, schemaPath);
}

LQuorriDocument* LAppSchemaDebugger::OpenDebuggerSchemaDocument(const std::u16string& schemaPath) {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (editor == nullptr || schemaPath.empty()) return nullptr;
  const std::u16string path = ResolveSchemaPath(schemaPath);
  // A document that is already open is returned as it is: its associations and its group are left
  // alone. The steps below apply to a freshly loaded one.
  if (LQuorriDocument* open = editor->FindDocumentByPath(path)) return open;
  LQuorriDocument* document =
      editor->LoadDocument(path, u"", nullptr, kFormatJSON, nullptr, kViewText);
  if (document == nullptr) return nullptr;
  // The associations are read, changed in one flag and written back, so that the others keep their
  // values.
  LDocumentAssociations associations = document->Associations();
  associations.isJSONSchema = true;
  document->SetAssociations(associations);
  if (!editor->IsSplit()) editor->ToggleSplit();
  editor->MoveDocumentToRightPane(document);
  return document;
}

// Collects the documents whose markers ClearMarkers has to remove. Each serial is entered once,
// however often a step returns to the same schema.
void LAppSchemaDebugger::JoinSession(LQuorriDocument* document) {
  if (document == nullptr) return;
  if (std::find(sessionDocuments_.begin(), sessionDocuments_.end(), document->Serial()) ==
      sessionDocuments_.end())
    sessionDocuments_.push_back(document->Serial());
}

void LAppSchemaDebugger::SendToUI(int message, const std::atomic<bool>& stop) {
  // Blocks the calling worker until the message is handled or stop is set. Without a target it
  // returns at once.
  if (target_) target_->Send(message, nullptr, &stop, kNoTimeLimit);
}

void LAppSchemaDebugger::PostSessionEnd(std::uint64_t session) {
  auto record = std::make_unique<LDebugSessionEndRecord>();
  record->session = session;
  // Posted rather than sent, so the ending session does not wait for the handler. Ownership of the
  // record passes to the target.
  if (target_) target_->Post(kMsgDebuggerSessionEnd, std::move(record));
}

std::vector<std::u16string> LAppSchemaDebugger::InstanceBreakpoints() {
  std::vector<std::u16string> pointers;
  if (LQuorriDocument* instance = InstanceDocument())
    for (const LJSONPointerLocation& breakpoint : instance->breakpoints)
      pointers.push_back(breakpoint.pointer);
  return pointers;
}

// False means that no open document has this path, and pointers is left untouched; true with
// nothing added means the document is open but has no breakpoints. Breakpoints are appended to
// what the caller already holds, and no document is opened for them.
bool LAppSchemaDebugger::SchemaBreakpoints(const std::u16string& schemaPath,
                                           std::vector<std::u16string>& pointers) {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (editor == nullptr || schemaPath.empty()) return false;
  LQuorriDocument* document = editor->FindDocumentByPath(ResolveSchemaPath(schemaPath));
  if (document == nullptr) return false;
  JoinSession(document);
  for (const LJSONPointerLocation& breakpoint : document->breakpoints)
    pointers.push_back(breakpoint.pointer);
  return true;
}

void LAppSchemaDebugger::ClearMarkers() {
  // The instance is cleared by its own serial, since nothing here enters it in sessionDocuments_
  // as the instance.
  if (LQuorriDocument* instance = InstanceDocument()) instance->ClearDebuggerMarkers();
  for (std::uint64_t serial : sessionDocuments_)
    if (LQuorriDocument* document = DocumentBySerial(serial)) document->ClearDebuggerMarkers();
}

void LAppSchemaDebugger::ShowInstanceLocation(const std::u16string& pointer, unsigned marker) {
  if (LQuorriDocument* instance = InstanceDocument()) instance->GoToJSONPointer(pointer, marker);
}

void LAppSchemaDebugger::ShowSchemaLocation(const std::u16string& schemaPath,
                                            const std::u16string& pointer, unsigned marker) {
  LQuorriDocument* document = OpenDebuggerSchemaDocument(schemaPath);
  if (document == nullptr) return;
  // The schema joins before its marker is set, so that the next ClearMarkers finds it.
  JoinSession(document);
  host_.EditorWindow()->SelectDocumentTab(document);
  document->GoToJSONPointer(DocumentPointerOf(pointer), marker);
}

void LAppSchemaDebugger::ShowStep(LJSONSchemaValidatorDraft4& validator) {
  // The pane is filled before the Results pane is updated, because ResultsStepLimit reads the step
  // from the path entry selected there.
  if (LQuorriSchemaDebuggerPane* pane = Pane()) pane->ShowStep(validator);
  if (LQuorriDocument* instance = InstanceDocument()) {
    host_.EditorWindow()->ActivateDocument(instance, true);
    host_.UpdateResultsPane(false);
  }
}

void LAppSchemaDebugger::ShowResults(const LValidateResults& results) {
  LQuorriDocument* instance = InstanceDocument();
  if (instance == nullptr) return;
  // The session's set grows while the session runs: the instance document
  // gets a set of its own, copies of the findings so far placed in the
  // instance's text.
  auto shown = std::make_unique<LValidateResults>();
  shown->CopyFieldsFrom(results);
  shown->CopySourceLines(results.sourceLines);
  for (std::uint32_t i = 0; i < results.GetCount(); ++i)
    if (const LValidateResultRef finding = results.GetAt(i)) shown->Add(finding->Clone());
  // The copy counts as complete although the session may still be running, since nothing more is
  // added to it.
  shown->done = true;
  LocateFindingsInText(*shown, instanceText_);
  instance->lastCheckResults = std::move(shown);  // frozen from here on
}

void LAppSchemaDebugger::OnSessionEnded() {
  // Markers go first: once the serials are reset below, the documents can no longer be found.
  ClearMarkers();
  // StartForActiveDocument marks this schema without joining it to the session. If the session
  // ends before its breakpoints are read or a location in it is shown, ClearMarkers misses it.
  if (LQuorriDocument* schema = DocumentBySerial(schemaSerial_)) schema->ClearDebuggerMarkers();
  instanceSerial_ = 0;
  schemaSerial_ = 0;
  sessionDocuments_.clear();
  if (LQuorriSchemaDebuggerPane* pane = Pane()) pane->Clear();
  // Comes after the serials are reset, so ResultsStepLimit gives 0 and the findings are no longer
  // cut off at a step.
  if (host_.MainFrame()) host_.UpdateResultsPane(false);
}

void LAppSchemaDebugger::GoToSchemaLocation(const std::u16string& schemaPath,
                                            const std::u16string& pointer) {
  LQuorriDocument* instance = InstanceDocument();
  if (!debugger_.HasSession() || instance == nullptr || schemaPath.empty()) return;
  LElementsUpdatesOff off(host_);
  if (LQuorriDocument* document = OpenDebuggerSchemaDocument(schemaPath)) {
    JoinSession(document);
    host_.EditorWindow()->SelectDocumentTab(document);
    document->GoToJSONPointer(DocumentPointerOf(pointer), 0);
  }
  // The lookup is repeated because opening the schema may have changed the open documents; the
  // pointer from the top of the method is not reused.
  if ((instance = InstanceDocument()) != nullptr)
    host_.EditorWindow()->ActivateDocument(instance, true);
}

void LAppSchemaDebugger::ShowDebuggerStepInSchema() {
  LQuorriSchemaDebuggerPane* pane = Pane();
  const LSchemaValidationPathGridData* entry = pane ? pane->GetSelectedPathEntry() : nullptr;
  if (entry != nullptr && !entry->context.schemaPointer.empty())
    GoToSchemaLocation(entry->context.schemaPath, entry->context.schemaPointer);
  // Runs even when there is no schema location to go to, since a newly selected path entry also
  // changes the step limit of the Results pane.
  if (host_.MainFrame()) host_.UpdateResultsPane(false);
}

void LAppSchemaDebugger::OpenDebuggerScopeLocation(const LSchemaDynamicScopeGridData& row) {
  std::u16string schemaPath, pointer;
  if (DebugScopeRowLocation(row, schemaPath, pointer)) GoToSchemaLocation(schemaPath, pointer);
}

// Pairs each action with a callback that computes the command's state. The callbacks hold this or
// a reference to debugger_, so this object must outlive their use in the command map.
void LAppSchemaDebugger::Add() {
  LCommandMap& commands = host_.Commands();
  LSchemaDebugger& debugger = debugger_;
  commands.Add(
      kCmdDebuggerStart, [this] { StartForActiveDocument(); },
      [this, &debugger](LCommandState& state) {
        // Enabled for any active document, JSON or not: StartForActiveDocument then explains a
        // refusal in a message.
        state.Enabled = !debugger.HasSession() && host_.ActiveEditorDocument() != nullptr;
      });
  commands.Add(
      kCmdDebuggerStepIn, [&debugger] { debugger.StepIn(); },
      [&debugger](LCommandState& state) {
        // Step and run need a paused session, break needs a running one, and stop accepts both.
        state.Enabled = debugger.HasSession() && !debugger.IsRunning();
      });
  commands.Add(
      kCmdDebuggerRun, [&debugger] { debugger.Run(); },
      [&debugger](LCommandState& state) {
        state.Enabled = debugger.HasSession() && !debugger.IsRunning();
      });
  commands.Add(
      kCmdDebuggerBreak, [&debugger] { debugger.Break(); },
      [&debugger](LCommandState& state) {
        state.Enabled = debugger.HasSession() && debugger.IsRunning();
      });
  commands.Add(
      kCmdDebuggerStop, [&debugger] { debugger.Stop(); },
      [&debugger](LCommandState& state) { state.Enabled = debugger.HasSession(); });
  commands.Add(
      kCmdDebuggerBreakOnError, [&debugger] { debugger.ToggleBreakOnError(); },
      [&debugger](LCommandState& state) { state.Checked = debugger.BreakOnError(); });
  commands.Add(
      kCmdToggleDebuggerBreakpoint,
      [this] {
        LQuorriDocument* document = host_.ActiveEditorDocument();
        // The action repeats the test of its state callback, so it does nothing outside the text
        // view even if invoked without a state update.
        if (document != nullptr && document->ViewKind() == kViewText)
          document->ToggleDebuggerBreakpoint();
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = host_.ActiveEditorDocument();
        state.Enabled = document != nullptr && document->ViewKind() == kViewText;
      });
}
