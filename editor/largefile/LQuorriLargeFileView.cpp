/*
 * Forwards the view interface to one large-file window, which holds only a run of the file's lines
 * in its editing component. Create has to come first: until then, and once the window is gone, the
 * calls do nothing or return empty results. Changes to the text are let through only in edit mode,
 * while searching and going to a line work in both modes. JSON Pointer and XML checks work on the
 * file on disk instead of the loaded lines, so positions are converted between component and file.
 */
#include "editor/largefile/LQuorriLargeFileView.h"

#include <wx/event.h>
#include <wx/utils.h>

#include "commands/CommandIds.h"
#include "commands/EditCommandDispatch.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/largefile/LargeFileMessages.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LAppOptions.h"
#include "foundation/LValidateResult.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONParseLevel.h"
#include "json/JSONPointerImpl.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Upper limit of findings requested from each of the two XML checks.
constexpr std::int32_t kFileCheckFindings = 100;

}  // namespace

LQuorriLargeFileView::LQuorriLargeFileView(LQuorriDocument& document, const LColorScheme& colors)
    : LQuorriNeutralView(document, colors) {}

// The weak reference turns null when the toolkit destroys the window first, for instance together
// with its parent, so the window is not destroyed twice.
LQuorriLargeFileView::~LQuorriLargeFileView() {
  if (window_) window_->Destroy();
}

// The window starts hidden and appears with Show. The parent window owns it; the view keeps only a
// weak reference.
bool LQuorriLargeFileView::Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent,
                                  const wxRect& rectangle, LAppOptions& settings) {
  auto* window =
      new LQuorriLineBasedParentWnd(parent, &Document(), editorWindow, settings, Colors(), true);
  window->SetSize(rectangle);
  window->Hide();
  window_ = window;
  return true;
}

// Without a window the answer is 0, which the callers read as position 0, no selection, or nothing
// to undo, redo or paste.
std::intptr_t LQuorriLargeFileView::Call(unsigned int message, std::uintptr_t w,
                                         std::intptr_t l) const {
  return window_ ? window_->Call(message, w, l) : 0;
}

wxWindow* LQuorriLargeFileView::GetWindow() const {
  return window_;
}

void LQuorriLargeFileView::Show(bool setFocus) {
  if (!window_) return;
  window_->Show();
  if (setFocus) SetFocus();
}

void LQuorriLargeFileView::Hide() {
  if (window_) window_->Hide();
}

bool LQuorriLargeFileView::IsEditable() const {
  return Editing();
}

// The focus goes to the editing component inside the window, the same one HasFocus compares with.
void LQuorriLargeFileView::SetFocus() {
  if (window_ && window_->Component()) window_->Component()->SetFocus();
}

bool LQuorriLargeFileView::HasFocus() const {
  return window_ && window_->Component() && wxWindow::FindFocus() == window_->Component();
}

void LQuorriLargeFileView::ApplyFont(const LFontSetting& font) {
  if (window_) window_->ApplyFont(font);
}

void LQuorriLargeFileView::ApplyColors(const LColorScheme& colors, int userInterfaceMode) {
  if (window_) window_->ApplyColors(colors, userInterfaceMode);
}

// The text passed in is ignored: the document's path is opened again and the window loads its
// lines itself. Edit mode has to end first; if that fails, the file is not reopened, so the edits
// stay in place, and the result is still true.
bool LQuorriLargeFileView::SetText(std::u16string_view /*text*/, bool /*emptyUndo*/,
                                   bool /*setSavePoint*/, bool /*updateAssociation*/) {
  if (!window_) return false;
  if (window_->IsEditing() && !window_->EndEditMode(true)) return true;
  wxBusyCursor wait;
  window_->OpenFile(Document().Path());
  return true;
}

std::u16string& LQuorriLargeFileView::GetStatusText(std::u16string& text) {
  text = window_ ? window_->GetStatusText() : std::u16string();
  return text;
}

// Zooming changes the height of the text lines, so the line selector beside them has to be
// refreshed as well.
void LQuorriLargeFileView::ZoomIn() {
  if (!window_) return;
  Call(sci::kZoomIn);
  window_->RefreshLineSelector();
}

void LQuorriLargeFileView::ZoomOut() {
  if (!window_) return;
  Call(sci::kZoomOut);
  window_->RefreshLineSelector();
}

void LQuorriLargeFileView::ToggleWhitespace() {
  whitespaceShown_ = !whitespaceShown_;
  Call(sci::kSetViewWS, whitespaceShown_ ? 1 : 0);
}

void LQuorriLargeFileView::ToggleLineEnds() {
  lineEndsShown_ = !lineEndsShown_;
  Call(sci::kSetViewEOL, lineEndsShown_ ? 1 : 0);
}

bool LQuorriLargeFileView::GoToPosition(int line, int column, int length,
                                        unsigned /*markerFlags*/) {
  if (!window_ || line == 0) return false;
  const bool done = window_->GoToLineColumn(static_cast<std::uint32_t>(line - 1),
                                            column > 0 ? column - 1 : 0, length);
  if (!done && window_->IsEditing()) Tell(kMsgLineNotInEditRange, false);
  return done;
}

// Selection positions are offsets in the component's text, that is in the loaded lines, not
// offsets in the file.
int LQuorriLargeFileView::GetSelectionStart() const {
  return static_cast<int>(Call(sci::kGetSelectionStart));
}

int LQuorriLargeFileView::GetSelectionEnd() const {
  return static_cast<int>(Call(sci::kGetSelectionEnd));
}

void LQuorriLargeFileView::GoToDocumentStart() {
  GoToPosition(1, 1, 0, 0);
}

// Looks for the partner of the brace at the selection end, within the loaded lines only. The
// component answers -1 when there is no match; the caret then stays where it is and -1 is
// returned.
int LQuorriLargeFileView::GoToMatchingBrace() {
  const std::intptr_t p = Call(sci::kBraceMatch, static_cast<std::uintptr_t>(GetSelectionEnd()));
  if (p >= 0) {
    // Unfolds the target line before the caret moves there; equal start and end leave an empty
    // selection.
    Call(sci::kEnsureVisible,
         static_cast<std::uintptr_t>(Call(sci::kLineFromPosition, static_cast<std::uintptr_t>(p))));
    Call(sci::kSetSel, static_cast<std::uintptr_t>(p), p);
  }
  return static_cast<int>(p);
}

int LQuorriLargeFileView::GetSelectionLength() const {
  return GetSelectionEnd() - GetSelectionStart();
}

void LQuorriLargeFileView::GetSelectedText(std::u16string& text) {
  if (window_)
    window_->Buffer().GetSelectedText(text);
  else
    text.clear();
}

bool LQuorriLargeFileView::CanUndo() const {
  return Editing() && Call(sci::kCanUndo) != 0;
}

bool LQuorriLargeFileView::CanRedo() const {
  return Editing() && Call(sci::kCanRedo) != 0;
}

// Cutting needs edit mode as well as a selection, copying only the selection.
bool LQuorriLargeFileView::HasSelection(bool forCut) const {
  if (forCut && !Editing()) return false;
  return GetSelectionStart() != GetSelectionEnd();
}

bool LQuorriLargeFileView::CanPaste() const {
  return Editing() && Call(sci::kCanPaste) != 0;
}

// An open completion list is closed before the text changes beneath it; Redo and Paste do the
// same.
void LQuorriLargeFileView::Undo() {
  if (!Editing()) return;
  Call(sci::kAutoCCancel);
  Call(sci::kUndo);
}

void LQuorriLargeFileView::Redo() {
  if (!Editing()) return;
  Call(sci::kAutoCCancel);
  Call(sci::kRedo);
}

void LQuorriLargeFileView::Cut() {
  if (Editing()) Call(sci::kCut);
}

void LQuorriLargeFileView::Copy() {
  Call(sci::kCopy);
}

void LQuorriLargeFileView::Paste() {
  if (!Editing()) return;
  Call(sci::kAutoCCancel);
  Call(sci::kPaste);
}

// Works in edit mode only and selects the loaded lines, not the whole file.
void LQuorriLargeFileView::SelectAll() {
  if (!Editing()) return;
  Call(sci::kAutoCCancel);
  Call(sci::kSelectAll);
}

bool LQuorriLargeFileView::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                                bool fromSelectionEnd, bool regularExpression, bool& stopped) {
  // Set before the window is tested, so the caller gets a defined value even without a window.
  stopped = false;
  return window_ &&
         window_->Find(text, matchCase, wholeWord, fromSelectionEnd, regularExpression, stopped);
}

// Replaces the current selection, then moves on to the next match. Outside edit mode, or with
// nothing selected, it only searches. The result tells whether a further match was found, not
// whether anything was replaced.
bool LQuorriLargeFileView::Replace(std::u16string_view findText, std::u16string_view replaceText,
                                   bool matchCase, bool wholeWord, bool regularExpression,
                                   bool& found) {
  found = false;
  if (!window_) return false;
  if (GetSelectionLength() > 0 && Editing()) {
    // The component reads a null-terminated UTF-8 string through the pointer, so this string has
    // to live until the call returns.
    const std::string utf8 = Utf16ToUtf8(replaceText);
    Call(sci::kReplaceSel, 0, reinterpret_cast<std::intptr_t>(utf8.c_str()));
  }
  bool stopped = false;
  // The search starts from the caret, which the replacement left behind the inserted text.
  // Replacing "a" by "aa" therefore does not find the new letters again.
  found = window_->Find(findText, matchCase, wholeWord, true, regularExpression, stopped);
  return found;
}

// Edit commands are taken only while the component has the focus, so those meant for another
// control are not run on this text.
bool LQuorriLargeFileView::ExecuteEditCommand(int id) {
  if (!HasFocus()) return false;
  return RunEditCommand(*this, id);
}

bool LQuorriLargeFileView::UpdateEditCommandUI(wxUpdateUIEvent& item) {
  if (!HasFocus()) return false;
  return UpdateEditCommand(item, FromToolkitId(item.GetId()),
                           {.copy = [&] { return HasSelection(false); },
                            .cut = [&] { return HasSelection(true); },
                            .paste = [&] { return CanPaste(); },
                            .selectAll = [&] { return Editing(); },
                            .undo = [&] { return CanUndo(); },
                            .redo = [&] { return CanRedo(); }});
}

void LQuorriLargeFileView::Close() {
  if (window_) window_->CloseFile();
}

void LQuorriLargeFileView::Tell(std::u16string_view text, bool information) const {
  if (LQuorriDocumentHost* host = Document().Host())
    host->Ask(text, LQuestion::Ok, information ? LMessageIcon::Information : LMessageIcon::Warning);
}

// Reads from disk with the buffer's code page as the encoding, up to kWholeFileLimitBytes. Changes
// still in the component are not part of this text.
bool LQuorriLargeFileView::ReadWholeFile(std::u16string& text) const {
  if (!window_) return false;
  wxBusyCursor wait;
  TextEncoding encoding = CodePageToEncoding(static_cast<int>(window_->Buffer().CodePage()));
  std::u16string error;
  int code = 0;
  bool mark = false, notLittleEndian = false;
  return LoadTextFile(window_->Path(), text, error, code, kTextKindHintNoDeclaration, encoding,
                      mark, notLittleEndian, kWholeFileLimitBytes);
}

// Parses the file from disk up to the caret's place. A failed lookup adds its message to `errors`,
// creating the list if needed; the earlier exits leave `errors` untouched.
bool LQuorriLargeFileView::GetJSONPointerAtCaret(std::u16string& pointer,
                                                 std::unique_ptr<LValidateResults>& errors) {
  if (!window_) return false;
  // While editing, the component's lines can differ from the text on disk, and the caret would
  // then point to another place in it.
  if (window_->IsEditing()) {
    Tell(kMsgPointerWhileEditing, true);
    return false;
  }
  std::u16string text;
  if (!ReadWholeFile(text)) return false;
  LLargeFileBuffer& buffer = window_->Buffer();
  const std::int64_t p = Call(sci::kGetSelectionEnd);
  std::int64_t line = 1, column = 0;
  if (!buffer.IsSegmentMode()) {
    if (p < 0) return false;
    line = std::int64_t(buffer.FirstLine()) +
           Call(sci::kLineFromPosition, static_cast<std::uintptr_t>(p)) + 1;
    column = Call(sci::kGetColumn, static_cast<std::uintptr_t>(p));
    if (line < 1) return false;
  } else {
    // The block's byte offset, in characters of the file's encoding.
    const LLineBlockList& blocks = buffer.File().GetBlockList();
    std::int64_t offset = 0;
    // Keeps the offset of the last block that starts at or before the buffer's first line. The
    // final list entry is never considered, and writing the bound as i + 1 keeps an empty list
    // from underflowing; the offset is then 0.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
      if (blocks[i].firstLine <= buffer.FirstLine())
        offset = static_cast<std::int64_t>(blocks[i].offset);
    const std::uint32_t codePage = buffer.CodePage();
    const std::int64_t divisor = codePage == 1200 || codePage == 950 ? 2 : 1;
    // The line stays 1 and the column carries the whole distance. With code page 1200 (two bytes a
    // unit), a block at byte 2000000 and caret position 10 give 1000000 + 10 + 1 = 1000011.
    column = p + offset / divisor + 1;
    if (column < 0) return false;
  }
  std::int32_t kind = 0;
  std::u16string message;
  bool brokenName = false;
  LJSONParsePosition brokenPosition{};
  if (FindJSONPointerAtPosition(text, static_cast<std::int32_t>(line),
                                static_cast<std::int32_t>(column), pointer, kind, message,
                                brokenName, brokenPosition, kJSONPathStylePointer)) {
    Tell(FormatText(kMsgPointerCopied, pointer), true);
    return true;
  }
  if (!errors) errors = std::make_unique<LValidateResults>();
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kValidateResultError;
  finding->SetDescription(message);
  errors->AddFinding(std::move(finding));
  return false;
}

// ReadWholeFile fails without a window, which also covers the use of window_ at the end. A located
// line of 0 counts as not found.
bool LQuorriLargeFileView::GoToJSONPointer(std::u16string_view pointer) {
  std::u16string text;
  if (!ReadWholeFile(text)) return false;
  // A string view need not end in a null character, but the lookup takes a plain pointer, so it
  // gets a terminated copy.
  const std::u16string terminated(pointer);
  std::int32_t line = 0, column = 0, length = -1;
  std::u16string message;
  if (!LocateJSONPointerInText(terminated.c_str(), text, line, column, length, message) ||
      line == 0)
    return false;
  // Columns count from 1 here, from 0 in the window.
  return window_->GoToLineColumn(static_cast<std::uint32_t>(line - 1), column > 0 ? column - 1 : 0,
                                 length > 0 ? length : -1);
}

// A null result means that the check could not start, for lack of a window or because the
// validator did not initialize; it does not mean that there were no findings.
std::unique_ptr<LValidateResults> LQuorriLargeFileView::CheckWellFormed() {
  if (!window_) return nullptr;
  wxBusyCursor wait;
  LValidateRequest request;
  request.path = window_->Path();
  request.maximumFindings = kFileCheckFindings;
  LXercesValidator validator(nullptr);
  if (!validator.Initialize(nullptr, nullptr, false)) return nullptr;
  return validator.CheckWellFormed(request);
}

// Runs like CheckWellFormed, with the schema path in the request and the catalog given to the
// validator when it is initialized.
std::unique_ptr<LValidateResults> LQuorriLargeFileView::ValidateWithSchema(
    LXMLCatalog* catalog, std::u16string_view schemaPath) {
  if (!window_) return nullptr;
  wxBusyCursor wait;
  LValidateRequest request;
  request.path = window_->Path();
  request.maximumFindings = kFileCheckFindings;
  request.externalSchema = schemaPath;
  LXercesValidator validator(nullptr);
  if (!validator.Initialize(catalog, nullptr, false)) return nullptr;
  return validator.Validate(request);
}
