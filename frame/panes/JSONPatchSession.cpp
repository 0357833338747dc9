/*
 * Walks a document through the operations of a JSON Patch, turning each one into a separate edit
 * that the document's own undo can take back. StepNext drives it: it opens the session, has
 * ApplyStep compute the patched text and hands that to the document, while StepBack and Reset go
 * the other way through undo. The shared state is applied_, the count of operations now in the
 * document, and counters_, the change counter seen at each count. Whatever moves the document must
 * store its new counter at once, because Check ends a session whose counter does not match.
 */
#include "frame/panes/JSONPatchSession.h"

#include <memory>

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONNodeLayout.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

namespace {

// Owns a tree whose root a patch operation may replace or clear.
struct LOwnedRoot {
  LJSONNode* node = nullptr;
  // Deletes whatever node points to at the end, which need not be the root that was parsed;
  // deleting null does nothing.
  ~LOwnedRoot() { delete node; }
};

}  // namespace

// With count 4 and applied 2 the result is "applied", "applied", "next", "not run". When applied
// equals count no entry is "next", and a count of zero gives an empty list.
std::vector<std::u16string> LJSONPatchSession::Statuses(int count, int applied) {
  std::vector<std::u16string> statuses;
  for (int i = 0; i < count; ++i)
    statuses.emplace_back(i < applied ? u"applied" : i == applied ? u"next" : u"not run");
  return statuses;
}

// Changes neither the document nor the session: it reads the text, patches a tree built from it
// and returns the new text. On failure newText stays empty and error holds the reason that
// StepNext shows.
bool LJSONPatchSession::ApplyStep(const LJSONPatchSessionPane* pane,
                                  const LJSONPatchSessionDocument* document, int index,
                                  std::u16string& newText, std::u16string& error) const {
  newText.clear();
  error.clear();
  if (!pane || !document) {
    error = u"No JSON document is active.";
    return false;
  }
  if (index < 0) {
    error = u"No JSONPatch operation is selected.";
    return false;
  }
  // The list is written out and parsed again for each step, so nothing parsed is kept from one
  // step to the next.
  std::u16string patchText;
  if (!pane->WritePatchDocument(patchText, error)) return false;
  bool wellFormed = false;
  const std::unique_ptr<LJSONNodeDoc> patch = ParseJSONTextToTree(patchText, false, wellFormed);
  const LJSONNode* operations = patch.get();
  // The parsed document node wraps the root value as its single child, so the array is looked for
  // one level down.
  if (operations && operations->GetChildCount() == 1) operations = operations->GetChild(0);
  if (!operations || !wellFormed || operations->kind != kJSONNodeKindArray) {
    error = u"The JSONPatch operations can't be parsed as a top-level JSON array.";
    return false;
  }
  if (static_cast<std::size_t>(index) >= operations->GetChildCount()) {
    error = u"There is no next JSONPatch operation to execute.";
    return false;
  }
  std::u16string text;
  document->GetText(text);
  LOwnedRoot root;
  root.node = ParseJSONTextToTree(text, false, wellFormed).release();
  // Text that is not well-formed is refused unless it is empty: an empty document may still be
  // patched as long as the parser returned a root.
  if (!root.node || (!wellFormed && !text.empty())) {
    error =
        u"The active JSON document can't be parsed. Please fix well-formed errors before "
        u"previewing or applying JSONPatch operations.";
    return false;
  }
  // Only what the operation changes is written anew.
  LJSONTextLayout layout;
  // Must run before ApplyJSONPatch, while the tree still corresponds to the text the layout is
  // taken from.
  RecordJSONTreeLayout(layout, text, root.node, indentUnit_);
  int code = kJSONPatchNone;
  std::u16string message;
  if (!ApplyJSONPatch(operations->GetChild(static_cast<std::size_t>(index)), root.node, code,
                      message)) {
    // The index in the message counts from 0, so the first operation is reported as index 0.
    error = FormatText(u"Unable to apply patch with index %d.\n%s", index, message);
    return false;
  }
  WriteJSONTreeText(root.node, layout, indentUnit_, newText);
  return true;
}

// True when no session runs or when the document is still as the last step left it. A different or
// null document only gives a message and keeps the session, but a foreign change to the right
// document ends it, since undo and redo would no longer match the steps.
bool LJSONPatchSession::Check(LJSONPatchSessionPane* pane,
                              const LJSONPatchSessionDocument* document) {
  if (!running_) return true;
  if (!document || document->Identity() != documentIdentity_) {
    messages_(u"Please activate the document that contains the active JSONPatch debug session.",
              LMessageIcon::Information);
    return false;
  }
  if (applied_ >= 0 && static_cast<std::size_t>(applied_) < counters_.size() &&
      counters_[static_cast<std::size_t>(applied_)] == document->ChangeCounter())
    return true;
  messages_(
      u"The document undo state changed outside the JSONPatch pane. Please review the document "
      u"and start a new JSONPatch debug session.",
      LMessageIcon::Warning);
  End(pane);
  return false;
}

void LJSONPatchSession::Publish(LJSONPatchSessionPane* pane) const {
  if (pane) pane->SetStepPosition(Statuses(pane->OperationCount(), applied_), applied_, running_);
}

// The state is cleared before the pane is told, so a pane that asks IsRunning while redrawing
// already gets false.
void LJSONPatchSession::End(LJSONPatchSessionPane* pane) {
  running_ = false;
  documentIdentity_ = 0;
  counters_.clear();
  applied_ = 0;
  if (pane) pane->ShowSessionEnded();
}

bool LJSONPatchSession::StepNext(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!pane || !document || !document->IsJSONDocument()) {
    messages_(u"Please activate a JSON document before stepping through JSONPatch operations.",
              LMessageIcon::Information);
    return false;
  }
  // The first step opens the session. Entry 0 of counters_ is the untouched document, which is
  // what Reset returns to.
  if (!running_) {
    running_ = true;
    documentIdentity_ = document->Identity();
    counters_ = {document->ChangeCounter()};
    applied_ = 0;
  } else if (document->Identity() != documentIdentity_) {
    messages_(
        u"A JSONPatch debug session is already active for another document. Please reset or "
        u"accept that session first.",
        LMessageIcon::Information);
    return false;
  }
  if (!Check(pane, document)) return false;
  const int n = applied_;
  // Nothing left to apply counts as success, without a message, and applied_ stays as it is.
  if (n >= pane->OperationCount()) return true;

  // A step undone by Step Back comes back through the view's redo.
  if (static_cast<std::size_t>(n) + 1 < counters_.size() && document->HasActiveView() &&
      document->CanRedo()) {
    document->Redo();
    applied_ = n + 1;
    counters_[static_cast<std::size_t>(applied_)] = document->ChangeCounter();
    Publish(pane);
    return true;
  }

  std::u16string newText;
  std::u16string error;
  if (ApplyStep(pane, document, n, newText, error)) {
    // If the document refuses the text, applied_ and counters_ are left alone, so the same
    // operation is tried on the next call.
    if (!document->SetText(newText)) {
      messages_(u"Unable to update the active JSON document with the next JSONPatch operation.",
                LMessageIcon::Error);
      return false;
    }
    applied_ = n + 1;
    // Drops the counters of undone steps that can no longer be redone before the new one is added,
    // so that entry i again belongs to i applied operations.
    counters_.resize(static_cast<std::size_t>(n) + 1);
    counters_.push_back(document->ChangeCounter());
    Publish(pane);
    return true;
  }
  // The position stays at n. If the second of three operations fails, the pane shows "applied",
  // "failed: ..." and "not run", and the session goes on running.
  std::vector<std::u16string> statuses = Statuses(pane->OperationCount(), n);
  if (static_cast<std::size_t>(n) < statuses.size())
    statuses[static_cast<std::size_t>(n)] = FormatText(u"failed: %s", error);
  pane->SetStepPosition(statuses, n, running_);
  if (!error.empty()) messages_(error, LMessageIcon::Error);
  return false;
}

void LJSONPatchSession::Reset(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!running_ || !Check(pane, document)) return;
  // Undoes one step at a time and stores the counter after each, so a stop halfway leaves a
  // session that still passes Check with fewer steps applied.
  while (applied_ > 0) {
    if (!document->HasActiveView() || !document->CanUndo()) {
      messages_(
          u"The active view can't undo all JSONPatch steps. The debug session remains active.",
          LMessageIcon::Warning);
      Publish(pane);
      return;
    }
    document->Undo();
    --applied_;
    if (static_cast<std::size_t>(applied_) < counters_.size())
      counters_[static_cast<std::size_t>(applied_)] = document->ChangeCounter();
  }
  End(pane);
}

void LJSONPatchSession::StepBack(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!running_ || !Check(pane, document) || applied_ == 0) return;
  if (!document->HasActiveView() || !document->CanUndo()) {
    messages_(u"The active view can't undo the last JSONPatch step.", LMessageIcon::Warning);
    return;
  }
  document->Undo();
  --applied_;
  // The undo itself moves the change counter; without this the next Check would take it for a
  // foreign change. The entry above stays, as StepNext needs it to know that a redo is possible.
  counters_[static_cast<std::size_t>(applied_)] = document->ChangeCounter();
  Publish(pane);
}

void LJSONPatchSession::RunTo(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!pane) return;
  const int selected = pane->GetSelectedRow();
  // Row numbers start at 0: with applied_ 2 and row 2 selected one step is due, while row 1 is
  // already applied and nothing happens.
  if (selected < 0 || applied_ > selected) return;
  // The selected operation itself is applied too.
  while (StepNext(pane, document) && running_ && applied_ <= selected &&
         applied_ < pane->OperationCount()) {
  }
}

void LJSONPatchSession::ApplyAll(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!pane) return;
  // The bound on applied_ ends the loop, because StepNext returns true without progress once no
  // operation is left.
  while (applied_ < pane->OperationCount())
    if (!StepNext(pane, document) || !running_) return;
}

void LJSONPatchSession::Accept(LJSONPatchSessionPane* pane, LJSONPatchSessionDocument* document) {
  if (!Check(pane, document)) return;
  // The applied steps stay in the editor's undo history.
  End(pane);
}

void LJSONPatchSession::ForgetDocument(std::uint64_t identity, LJSONPatchSessionPane* pane) {
  // Only the identity is compared and no document is used, so this also works while the document
  // is being destroyed.
  if (running_ && identity == documentIdentity_) End(pane);
}
