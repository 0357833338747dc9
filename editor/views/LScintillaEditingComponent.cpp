/*
 * Turns each editing call of a document into a direct call to the Scintilla component, which holds
 * the text, selection and undo history; nothing is cached here, so each answer is the component's
 * current one. Positions are byte offsets into its text, not character counts. The methods differ
 * mainly in how they pass text, by length or zero-terminated, and in the range checks made before
 * a message is sent.
 */
#include "editor/views/LScintillaEditingComponent.h"

#include <string>

#include "editor/views/ScintillaMessages.h"

namespace {

// A negative value keeps its bits through the unsigned argument, so -1 can be read back as -1 by a
// receiver that takes it as signed.
std::uintptr_t W(std::int64_t value) {
  return static_cast<std::uintptr_t>(value);
}
}  // namespace

// The view points into the component's own buffer, so it holds only until the text is next
// changed; copy it to keep it longer. Taking the size from Length keeps zero bytes inside the
// text.
std::string_view LScintillaEditingComponent::Text() const {
  const auto* text = reinterpret_cast<const char*>(Send(sci::kGetCharacterPointer));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(Length())};
}

std::int64_t LScintillaEditingComponent::Length() const {
  return Send(sci::kGetLength);
}

// Without a component Length is 0, so every position falls outside and gives '\0'.
char LScintillaEditingComponent::CharAt(std::int64_t position) const {
  if (position < 0 || position >= Length()) return '\0';
  return static_cast<char>(Send(sci::kGetCharAt, W(position)));
}

void LScintillaEditingComponent::ClearAll() {
  Send(sci::kClearAll);
}

void LScintillaEditingComponent::AppendText(std::string_view utf8) {
  if (!utf8.empty())
    Send(sci::kAppendText, utf8.size(), reinterpret_cast<std::intptr_t>(utf8.data()));
}

void LScintillaEditingComponent::InsertText(std::int64_t position, std::string_view utf8) {
  if (utf8.empty()) return;
  const std::string text(utf8);  // the component takes a terminated text here
  Send(sci::kInsertText, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(position)),
       reinterpret_cast<std::intptr_t>(text.c_str()));
}

// An empty text is sent too, unlike in InsertText: it deletes the selection.
void LScintillaEditingComponent::ReplaceSelection(std::string_view utf8) {
  const std::string text(utf8);
  Send(sci::kReplaceSel, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
}

std::int64_t LScintillaEditingComponent::SelectionStart() const {
  return Send(sci::kGetSelectionStart);
}

std::int64_t LScintillaEditingComponent::SelectionEnd() const {
  return Send(sci::kGetSelectionEnd);
}

// The start becomes the anchor and the end the caret. Scintilla reads a negative end as the end of
// the document.
void LScintillaEditingComponent::SetSelection(std::int64_t start, std::int64_t end) {
  Send(sci::kSetSel, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(start)),
       static_cast<std::intptr_t>(end));
}

std::int64_t LScintillaEditingComponent::LineCount() const {
  return IsAttached() ? Send(sci::kGetLineCount) : 1;
}

std::int64_t LScintillaEditingComponent::LineFromPosition(std::int64_t position) const {
  return Send(sci::kLineFromPosition, W(position));
}

// The check comes first because Scintilla gives other meanings to lines outside the range: a
// negative one stands for the line of the selection's start.
std::int64_t LScintillaEditingComponent::PositionFromLine(std::int64_t line) const {
  if (line < 0 || line >= LineCount()) return -1;
  return Send(sci::kPositionFromLine, W(line));
}

std::int64_t LScintillaEditingComponent::LineEndPosition(std::int64_t line) const {
  return Send(sci::kGetLineEndPosition, W(line));
}

std::int64_t LScintillaEditingComponent::Column(std::int64_t position) const {
  return Send(sci::kGetColumn, W(position));
}

bool LScintillaEditingComponent::IsReadOnly() const {
  return Send(sci::kGetReadOnly) != 0;
}

void LScintillaEditingComponent::SetReadOnly(bool readOnly) {
  Send(sci::kSetReadOnly, readOnly ? 1 : 0);
}

void LScintillaEditingComponent::BeginUndoAction() {
  Send(sci::kBeginUndoAction);
}

void LScintillaEditingComponent::EndUndoAction() {
  Send(sci::kEndUndoAction);
}

// Scintilla also sets the save point here, so the document counts as unmodified afterwards.
void LScintillaEditingComponent::EmptyUndoBuffer() {
  Send(sci::kEmptyUndoBuffer);
}

bool LScintillaEditingComponent::CanUndo() const {
  return Send(sci::kCanUndo) != 0;
}

bool LScintillaEditingComponent::CanRedo() const {
  return Send(sci::kCanRedo) != 0;
}

void LScintillaEditingComponent::Undo() {
  Send(sci::kUndo);
}

void LScintillaEditingComponent::Redo() {
  Send(sci::kRedo);
}

void LScintillaEditingComponent::SetSavePoint() {
  Send(sci::kSetSavePoint);
}

bool LScintillaEditingComponent::IsModified() const {
  return Send(sci::kGetModify) != 0;
}

void LScintillaEditingComponent::SetIndicatorCurrent(int indicator) {
  Send(sci::kSetIndicatorCurrent, static_cast<std::uintptr_t>(indicator));
}

void LScintillaEditingComponent::IndicatorFillRange(std::int64_t start, std::int64_t length) {
  Send(sci::kIndicatorFillRange, W(start), static_cast<std::intptr_t>(length));
}

void LScintillaEditingComponent::IndicatorClearRange(std::int64_t start, std::int64_t length) {
  Send(sci::kIndicatorClearRange, W(start), static_cast<std::intptr_t>(length));
}

int LScintillaEditingComponent::WrapMode() const {
  return static_cast<int>(Send(sci::kGetWrapMode));
}

void LScintillaEditingComponent::SetWrapMode(int mode) {
  Send(sci::kSetWrapMode, static_cast<std::uintptr_t>(mode));
}
