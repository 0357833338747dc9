#pragma once
// The JSON Schema debugger of the windowed program: the session of
// SchemaDebugSession.h carried out on the editor's documents, the Schema
// Debugger pane and the Results pane, and the commands that drive it. The
// application owns one; it reaches the application only through
// LSchemaToolsHost.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/schematools/SchemaDebugSession.h"
#include "frame/panes/LQuorriSchemaDebuggerPane.h"

class CMainFrame;
class LMessageTarget;
class LQuorriDocument;
class LSchemaToolsHost;

class LAppSchemaDebugger : public LSchemaDebuggerUI, public LQuorriSchemaDebuggerPaneEvents {
public:
  explicit LAppSchemaDebugger(LSchemaToolsHost& host);
  ~LAppSchemaDebugger() override;

  // Registers the debugger's commands (33127 and the ones that drive a
  // session) and the breakpoint toggle.
  void Add();

  LSchemaDebugger& Debugger() { return debugger_; }
  // 33127: a session for the active document.
  void StartForActiveDocument();
  // The frame's handlers of the worker's messages and the pane's events.
  void ConnectFrame(CMainFrame& frame);
  // The program closes: the session ends before the windows go.
  void EndSession() { debugger_.EndSession(); }

  // The document of the session's instance; null once it was closed.
  LQuorriDocument* InstanceDocument() const;
  // The Results pane's step limit for `document`: while it is the instance of
  // a running session, the step of the path entry selected in the Schema
  // Debugger pane, so that later findings are left out; 0 otherwise.
  std::uint64_t ResultsStepLimit(const LQuorriDocument& document) const;
  // The open document of a schema path (relative paths from the instance's
  // folder), else the path opened as a JSON Schema in the right group; null
  // for an empty path or a failed open.
  LQuorriDocument* OpenDebuggerSchemaDocument(const std::u16string& schemaPath);

  // LSchemaDebuggerUI
  void SendToUI(int message, const std::atomic<bool>& stop) override;
  void PostSessionEnd(std::uint64_t session) override;
  bool IsInstanceOpen() override { return InstanceDocument() != nullptr; }
  std::vector<std::u16string> InstanceBreakpoints() override;
  bool SchemaBreakpoints(const std::u16string& schemaPath,
                         std::vector<std::u16string>& pointers) override;
  void ClearMarkers() override;
  void ShowInstanceLocation(const std::u16string& pointer, unsigned marker) override;
  void ShowSchemaLocation(const std::u16string& schemaPath, const std::u16string& pointer,
                          unsigned marker) override;
  void ShowStep(LJSONSchemaValidatorDraft4& validator) override;
  void ShowResults(const LValidateResults& results) override;
  void OnSessionEnded() override;

  // LQuorriSchemaDebuggerPaneEvents
  void ShowDebuggerStepInSchema() override;
  void OpenDebuggerScopeLocation(const LSchemaDynamicScopeGridData& row) override;

private:
  LQuorriDocument* DocumentBySerial(std::uint64_t serial) const;
  std::u16string ResolveSchemaPath(const std::u16string& schemaPath) const;
  void JoinSession(LQuorriDocument* document);
  // The schema document at a pointer; the instance document in front again.
  void GoToSchemaLocation(const std::u16string& schemaPath, const std::u16string& pointer);
  LQuorriSchemaDebuggerPane* Pane() const;

  LSchemaToolsHost& host_;
  LSchemaDebugger debugger_;
  std::shared_ptr<LMessageTarget> target_;
  std::uint64_t instanceSerial_ = 0;
  std::uint64_t schemaSerial_ = 0;
  std::vector<std::uint64_t> sessionDocuments_;
  std::u16string instancePath_;
  std::u16string instanceText_;
};
