#pragma once
// Stepping a JSON Patch through a document, one operation at a time, each
// step an ordinary undoable edit of the document: Step Next applies the next
// operation (or redoes one that Step Back undid), Step Back undoes, Run To
// steps until the selected row is applied, Apply All steps to the end, Reset
// undoes every step and Accept keeps the result. The session remembers the
// document's change counter after each step and refuses to go on once the
// document was changed by anything else. No window: the pane and the
// document come through the interfaces below.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"

// The document a session steps through, with the undo of its active view.
class LJSONPatchSessionDocument {
public:
  virtual ~LJSONPatchSessionDocument() = default;
  // Tells one document from another for as long as the process runs.
  virtual std::uint64_t Identity() const = 0;
  virtual bool IsJSONDocument() const = 0;
  // Counts every change of the content, undo and redo included.
  virtual std::uint64_t ChangeCounter() const = 0;
  virtual void GetText(std::u16string& text) const = 0;
  // Replaces the content as one undoable edit; false when it could not.
  virtual bool SetText(std::u16string_view text) = 0;
  virtual bool HasActiveView() const = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
};

// The pane whose operations are stepped and that shows the progress.
class LJSONPatchSessionPane {
public:
  virtual ~LJSONPatchSessionPane() = default;
  virtual bool WritePatchDocument(std::u16string& text, std::u16string& error) const = 0;
  virtual int OperationCount() const = 0;
  // The selected row, or -1.
  virtual int GetSelectedRow() const = 0;
  // One status per operation, the step position and whether a session runs.
  virtual void SetStepPosition(const std::vector<std::u16string>& statuses, int position,
                               bool session) = 0;
  // The session ended: statuses emptied, list redrawn, fields reloaded.
  virtual void ShowSessionEnded() = 0;
};

// How the session tells the user something.
using LJSONPatchMessageSink = std::function<void(std::u16string_view text, LMessageIcon icon)>;

class LJSONPatchSession {
public:
  // `indentUnit` is what the patched document is written with.
  LJSONPatchSession(LJSONPatchMessageSink messages, std::u16string indentUnit)
      : messages_(std::move(messages)), indentUnit_(std::move(indentUnit)) {}

  void SetIndentUnit(std::u16string unit) { indentUnit_ = std::move(unit); }

  // The operation at `index` applied to the document's current text: true
  // and the patched text, else false and the reason.
  bool ApplyStep(const LJSONPatchSessionPane* pane, const LJSONPatchSessionDocument* document,
                 int index, std::u16string& newText, std::u16string& error) const;

  // The handlers of the pane's stepping buttons. `document` is the active
  // document of the editor tab, or null.
  void Reset(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);
  void StepBack(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);
  bool StepNext(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);
  void RunTo(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);
  void ApplyAll(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);
  void Accept(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document);

  // The document is going away: a session on it ends without touching it.
  void ForgetDocument(std::uint64_t identity, LJSONPatchSessionPane* pane);

  bool IsRunning() const { return running_; }
  std::uint64_t DocumentIdentity() const { return documentIdentity_; }
  int AppliedCount() const { return applied_; }
  // The statuses for `count` operations with `applied` of them applied.
  static std::vector<std::u16string> Statuses(int count, int applied);

private:
  bool Check(LJSONPatchSessionPane* pane, const LJSONPatchSessionDocument* document);
  void Publish(LJSONPatchSessionPane* pane) const;
  void End(LJSONPatchSessionPane* pane);

  LJSONPatchMessageSink messages_;
  std::u16string indentUnit_;
  bool running_ = false;
  std::uint64_t documentIdentity_ = 0;
  // Entry i: the document's change counter with i operations applied.
  std::vector<std::uint64_t> counters_;
  int applied_ = 0;
};
