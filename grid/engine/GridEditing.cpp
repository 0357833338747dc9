// In-place editing: opening an editor over a name, value or type, committing
// it with an undo step, cancelling it, and the Enter and Tab moves.
#include <algorithm>

#include "grid/engine/GridColors.h"
#include "grid/engine/LGridViewBase.h"

namespace {

// Line breaks as the editor holds them: carriage return and line feed pairs.
std::u16string WithCRLF(const std::u16string& text) {
  // A lone return, a lone feed and an existing pair each become one pair, so "a\r\n\nb" turns into
  // "a\r\n\r\nb".
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      result += u"\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

// Only these four characters count as white space, the same set JSON and XML use; a no-break space
// stays in the value.
bool IsTrimmed(char16_t c) {
  return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

}  // namespace

LGridRect LGridViewBase::EditorRect(LGridBox* box, int part) const {
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  const int sx = scroll_.PositionX();
  const int sy = ScrollY();
  // The value column does not scroll sideways, so only y is shifted here. The editor gets at least
  // one row, which covers a box whose own height is still 0.
  if (part == kGridPartValue) {
    const int left = nameColumnWidth_ + 2;
    return {left, box->y - sy, width, box->y - sy + std::max(box->ownHeight, rowHeight_)};
  }
  // A container's first rowHeight_ pixels hold its expand button, so its name editor starts after
  // them. Only the left edge follows the sideways scroll; the right edge stays at the column
  // border.
  const int x = box->IsContainer() ? box->x + rowHeight_ : box->x;
  return {x - sx, box->y - sy, nameColumnWidth_, box->y - sy + rowHeight_};
}

// Empty both for an open editor without text and for no open text editor, the type selector
// included; a caller cannot tell these apart from the result.
std::u16string LGridViewBase::EditorText() const {
  if (!editing_ || !editors_ || !editors_->IsTextEditorVisible()) return {};
  return editors_->GetEditorText();
}

// All refusals come before the selection is cleared, so a false result leaves selection and edit
// state as they were. An edit that is already open is not committed here: OnTabKey, for one, ends
// it before calling.
bool LGridViewBase::BeginInPlaceEdit(LGridBox* box, int part) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  if (!data || !editors_) return false;
  std::uint32_t color = 0;
  if (manager_) {
    if (!manager_->CanEdit(box, part)) return false;
    bool allow = true;
    manager_->ConfirmEdit(box, part, allow);
    std::uint32_t typeColor = 0;
    if (manager_->GetTypeColor(data->GetValueSubtype(), typeColor)) color = typeColor;
    if (!allow) return false;
  }
  // Array elements are painted with their index in place of a name, so there is no name to edit.
  if (part == kGridPartName && box->ParentIsArray()) return false;
  if (part == kGridPartType) {
    if (box->IsContainer()) return false;
    // The selector sits at the right end of the name column and must be narrower than it. With a
    // widest label of 40 and rows of 20 it needs 80 pixels, so a column of 80 or less refuses the
    // edit.
    const int w = GridWidestTypeLabel() + 2 * rowHeight_;
    if (w >= nameColumnWidth_) return false;
  }
  if (part != kGridPartValue && part != kGridPartName && part != kGridPartType) return false;
  // Relayout has to come before the editor is placed, because EditorRect reads the position and
  // height that the layout stores in the box.
  if (ClearSelection()) {
    Relayout();
    Invalidate();
  }
  if (part == kGridPartValue) {
    std::u16string text;
    data->GetValueText(text);
    // The editor receives the host's display form, not the stored text. EndInPlaceEdit passes the
    // typed text through PrepareEditedText for the way back.
    if (manager_) manager_->GetDisplayText(box, kGridPartValue, text);
    editors_->ShowTextEditor(EditorRect(box, part), WithCRLF(text), color);
  } else if (part == kGridPartName) {
    std::u16string name = data->GetName();
    if (manager_) manager_->GetDisplayText(box, kGridPartName, name);
    editors_->ShowTextEditor(EditorRect(box, part), WithCRLF(name), 0);
  } else {
    const int w = GridWidestTypeLabel() + 2 * rowHeight_;
    std::vector<std::u16string> labels;
    for (int i = 0; i < data->GetTypeChoiceCount(); ++i)
      labels.push_back(data->GetTypeChoiceLetter(i));
    std::u16string current = data->GetTypeLetter();
    // A box without a type letter preselects the first choice; a letter that is not in the list
    // falls back to index 0 below.
    if (current.empty() && !labels.empty()) current = labels.front();
    const auto at = std::find(labels.begin(), labels.end(), current);
    const int sy = ScrollY();
    editors_->ShowTypeSelector(
        {nameColumnWidth_ - w, box->y - sy, nameColumnWidth_, box->y - sy + rowHeight_}, labels,
        at == labels.end() ? 0 : static_cast<int>(at - labels.begin()));
  }
  // Set before the host is notified, so a host that asks for the edited box or the editor's text
  // during the callback already sees this edit.
  editing_ = true;
  editBox_ = box;
  editPart_ = part;
  if (manager_) manager_->OnSelectionChanged();
  return true;
}

// Expects `text` in its stored form; no conversion happens here. The undo step takes the old name
// or value before the accessor is changed, and is added only after the change.
void LGridViewBase::ApplyEditedText(LGridBox* box, const std::u16string& text, int part) {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  if (!data) return;
  auto step = std::make_unique<LGridViewUndoStepContent>(this, box, part);
  if (part == kGridPartName) {
    step->text = data->GetName();
    data->SetName(text.c_str());
    box->OnDataChanged();
  } else if (part == kGridPartValue) {
    data->GetValueText(step->text);
    data->SetValueText(text.c_str());
  }
  AddUndoStep(std::move(step));
}

// Commits whichever editor is showing. The flags are cleared first, so a nested call, for instance
// from a focus change while the editor is being hidden, returns at the first line. editBox_ stays
// set until the end, and `box` keeps it for the steps below.
void LGridViewBase::EndInPlaceEdit(bool redraw) {
  if (!editing_) return;
  editing_ = false;
  const bool namingNew = namingNewBox_;
  namingNewBox_ = false;
  newBox_ = nullptr;
  const int part = editPart_;
  editPart_ = 0;
  LGridBox* box = editBox_;
  if (editors_ && editors_->IsTextEditorVisible()) {
    LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
    // A new box whose name was left empty must not commit anything: a content step on top of its
    // insertion would stop DropNewBox from finding that insertion as the newest step.
    const bool nameless = namingNew && editors_->GetEditorText().empty() && box &&
                          (!manager_ || manager_->NeedsName(box));
    // An editor the user did not change is closed without an undo step.
    if (data && editors_->IsEditorModified() && !nameless) {
      std::u16string text = editors_->GetEditorText();
      int type = data->GetValueSubtype();
      const int oldType = type;
      // The host may rewrite both the text and the type. If it returns false, the typed text is
      // dropped and the stored value stays.
      if (!manager_ || manager_->PrepareEditedText(box, part, text, type)) {
        if (type != oldType) {
          // The value keeps a type its text fits: both changes undo as one.
          undoList_.BeginGroup();
          undoList_.Push(std::make_unique<LGridViewUndoStepValueType>(this, box, oldType));
          data->AssignValueSubtype(type);
          ApplyEditedText(box, text, part);
          undoList_.CommitGroup();
        } else {
          ApplyEditedText(box, text, part);
        }
        if (part == kGridPartName) OnNameCommitted(text);
      }
    }
    editors_->HideTextEditor();
    // A new box that got no name is no member or element yet: it goes again.
    if (namingNew && box && data && data->GetName().empty() &&
        (!manager_ || manager_->NeedsName(box))) {
      // The test above reads the stored name after the commit, so a name the host refused ends
      // here as well as an empty one. The host hears of a changed selection and not of an ended
      // edit.
      DropNewBox(box);
      if (redraw) Invalidate();
      if (editors_) editors_->FocusGrid();
      if (manager_) manager_->OnSelectionChanged();
      return;
    }
    if (box) SelectBox(box);
    Relayout();
  } else if (editors_ && editors_->IsTypeSelectorVisible()) {
    LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
    // A negative index means that nothing is chosen in the selector, and the type is kept.
    const int index = editors_->GetTypeSelection();
    if (data && index >= 0) {
      const int type = data->TypeChoiceToSubtype(index);
      // Choosing the type the box already has makes no undo step and does not ask the host.
      if (type != data->GetValueSubtype() && (!manager_ || manager_->AcceptTypeChange(box, type))) {
        auto step =
            std::make_unique<LGridViewUndoStepValueType>(this, box, data->GetValueSubtype());
        data->SetSubtypeFromChoice(index);
        box->OnDataChanged();
        AddUndoStep(std::move(step));
      }
    }
    editors_->HideTypeSelector();
    if (box) SelectBox(box);
  } else {
    // Neither editor is showing, so there is nothing to commit: the box is not selected and the
    // host gets no end-of-edit call.
    editBox_ = nullptr;
    return;
  }
  if (redraw) Invalidate();
  if (editors_) editors_->FocusGrid();
  // The host is called while editBox_ still names the box; the pointer is cleared only afterwards.
  if (manager_) manager_->OnEditEnded(box, part);
  editBox_ = nullptr;
}

// Closes the editor without reading it, so no undo step is made and the box keeps its stored text
// or type.
void LGridViewBase::CancelInPlaceEdit() {
  if (!editing_) return;
  if (editors_) {
    if (editors_->IsTextEditorVisible())
      editors_->HideTextEditor();
    else if (editors_->IsTypeSelectorVisible())
      editors_->HideTypeSelector();
  }
  editing_ = false;
  namingNewBox_ = false;
  editPart_ = 0;
  // Escape on the first editor of a box just inserted takes the box back.
  const bool unfinished = editBox_ && editBox_ == newBox_;
  // Cleared only after the comparison above. newBox_ is set for a value editor too, so cancelling
  // takes a new box back whichever part was opened first.
  newBox_ = nullptr;
  if (unfinished) {
    DropNewBox(editBox_);
    if (manager_) manager_->OnSelectionChanged();
  } else if (editBox_) {
    SelectBox(editBox_);
  }
  Relayout();
  Invalidate();
  if (editors_) editors_->FocusGrid();
  editBox_ = nullptr;
}

// Only the text editor follows its box; an open type selector stays where it was placed.
void LGridViewBase::RepositionEditor() {
  if (!editing_ || !editBox_ || !editors_) return;
  if (editPart_ == kGridPartValue || editPart_ == kGridPartName)
    editors_->MoveTextEditor(EditorRect(editBox_, editPart_));
}

// Runs after each change of the text. The layout measures the edited box from the editor's text,
// so it must come first; the editor is then moved to the new rectangle and the box is scrolled
// into view.
void LGridViewBase::OnEditChange() {
  Relayout();
  RepositionEditor();
  if (editBox_) ScrollToBox(editBox_, false, false);
  Invalidate();
}

void LGridViewBase::OnEnterKey() {
  // Enter commits the open edit and nothing else: the box stays selected.
  if (editing_ && editBox_) {
    EndInPlaceEdit(false);
    Invalidate();
    return;
  }
  if (!selection_.empty()) {
    std::vector<LGridBox*> run;
    LGridBox* first = nullptr;
    // Without an open edit, Enter names the first box of the selection. For an array element
    // BeginInPlaceEdit refuses the name and the key has no effect.
    GetSelectionBounds(run, &first, nullptr);
    if (first) BeginInPlaceEdit(first, kGridPartName);
  }
}

bool LGridViewBase::BeginNewBoxEdit(LGridBox* box, int part) {
  // Set before the editor opens: the host is told of the edit at once.
  namingNewBox_ = part == kGridPartName;
  newBox_ = box;
  if (BeginInPlaceEdit(box, part)) return true;
  // A refused editor only resets the two marks; the inserted box stays in the tree.
  namingNewBox_ = false;
  newBox_ = nullptr;
  return false;
}

// Takes back an insertion by undoing its step and throwing the step away, so it cannot be redone.
// Returns without a change unless the newest step inserted exactly this box.
void LGridViewBase::DropNewBox(LGridBox* box) {
  // The box's insertion is the newest step (alone, or last of its command's
  // group), unless something came between.
  if (!box || undoList_.pendingGroup || undoList_.steps.empty()) return;
  LGridViewUndoStep* insertion = undoList_.steps.back().get();
  if (insertion->kind == 5) {
    // For a command that recorded several steps, only the last one is checked, but the whole group
    // is undone.
    auto* group = static_cast<LGridViewUndoStepCollection*>(insertion);
    if (group->steps.empty()) return;
    insertion = group->steps.back().get();
  }
  if (insertion->kind != 1) return;
  auto* step = static_cast<LGridViewUndoStepInsertDelete*>(insertion);
  if (step->boxes.size() != 1 || step->boxes.front() != box) return;
  // The step is taken off the list before it is undone, and the local owner keeps it alive through
  // Undo and Discard.
  std::unique_ptr<LGridViewUndoStep> owned = std::move(undoList_.steps.back());
  undoList_.steps.pop_back();
  owned->Undo();
  // Out of the tree again, as an undone insertion dropped from the redo list.
  owned->Discard(false);
  // The box has left the tree, so its pointer is only compared here, not followed.
  if (editBox_ == box) editBox_ = nullptr;
  ClearSelection();
  NotifyModified(true);
}

// Tab goes from a name or type editor to the value of the same box, and from a value editor on to
// the next box. With boxes selected it opens the value of the last one, or moves on if that value
// cannot be edited; with no selection it starts from the root.
void LGridViewBase::OnTabKey() {
  if (editing_ && editBox_) {
    LGridBox* box = editBox_;
    const int part = editPart_;
    EndInPlaceEdit(false);
    if (!box->parent || !nodeFactory_ || !box->Data()) return;
    if (part == kGridPartValue)
      SelectNextBox(box, false);
    else
      BeginInPlaceEdit(box, kGridPartValue);
    return;
  }
  if (!selection_.empty()) {
    std::vector<LGridBox*> run;
    LGridBox* last = nullptr;
    GetSelectionBounds(run, nullptr, &last);
    if (last && !BeginInPlaceEdit(last, kGridPartValue)) SelectNextBox(last, true);
    return;
  }
  SelectNextBox(root_, true);
}

int LGridViewBase::EditorPageLine(int currentLine, int lineCount, int editorHeight,
                                  int clientHeight, bool down) {
  if (lineCount <= 0 || editorHeight <= clientHeight) return -1;
  const int lineHeight = std::max(1, editorHeight / lineCount);
  const int linesPerPage = std::max(1, clientHeight / lineHeight);
  return down ? std::min(currentLine + linesPerPage, lineCount - 1)
              : std::max(currentLine - linesPerPage, 0);
}

// Trims the value of `top` and of its whole subtree, building pending children on the way. Its own
// stack replaces recursion, so depth does not use up the thread's stack.
void LGridViewBase::RemoveWhitespace(LGridBox* top) {
  std::vector<LGridBox*> pending{top};
  while (!pending.empty()) {
    LGridBox* box = pending.back();
    pending.pop_back();
    if (!box) continue;
    if (LJSON_XMLGridBoxDataAccessorInterface* data = box->Data()) {
      auto step = std::make_unique<LGridViewUndoStepContent>(this, box, kGridPartValue);
      data->GetValueText(step->text);
      // The white space the user sees goes, also where the host stores it
      // as escapes.
      std::u16string value = step->text;
      if (manager_) manager_->GetDisplayText(box, kGridPartValue, value);
      // Only the ends are trimmed: " \ta b\n" becomes "a b". The bound start < end keeps a value
      // of nothing but white space from running past its end; it becomes empty.
      size_t end = value.size();
      while (end > 0 && IsTrimmed(value[end - 1])) --end;
      size_t start = 0;
      while (start < end && IsTrimmed(value[start])) ++start;
      if (start > 0 || end < value.size()) {
        value = value.substr(start, end - start);
        int type = data->GetValueSubtype();
        // The trimmed display text goes through the host again to regain its stored form; if the
        // host refuses, the value is left alone.
        if (!manager_ || manager_->PrepareEditedText(box, kGridPartValue, value, type))
          data->SetValueText(value.c_str());
      }
      AddUndoStep(std::move(step));
    }
    // Depth first, children in order.
    box->EnsureChildren();
    // Pushed in reverse, because the last one pushed is the first one taken.
    pending.insert(pending.end(), box->children.rbegin(), box->children.rend());
  }
}
