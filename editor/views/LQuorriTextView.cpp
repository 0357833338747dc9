/*
 * Implements a document's text view on a Scintilla control that sits inside a container window.
 * Create builds both windows and hands the control's direct function to component_ and to the
 * accessor base; later operations are messages sent through these two. Positions are byte offsets
 * into UTF-8 text, counted from 0, while GetCaret, GoToPosition and SelectTagAt count lines and
 * columns from 1. Caret moves only request jobs and mark the context as out of date, and OnIdle
 * brings the panes up to date afterwards. The toolkit owns the windows, so OnWindowsDestroyed has
 * to drop the pointers once they are gone.
 */
#include "editor/views/LQuorriTextView.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cwctype>

#include "commands/EditCommandDispatch.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/LQuorriEditorScintillaParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/ScintillaMessages.h"
#include "editor/views/TextViewXMLChecks.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFontSetting.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "json/JSONPointerImpl.h"

namespace {

constexpr int kContainerId = 259;
constexpr int kComponentId = 258;
// One below the largest 32-bit signed integer. SetText compares it with a count of UTF-16 units,
// GetText with a count of UTF-8 bytes.
constexpr std::int64_t kLongestText = 0x7FFFFFFE;
constexpr int kErrorMarginWidth = 12;
// The component takes colours as blue, green, red from the high byte down, so 0x0000FF is red, not
// blue.
constexpr unsigned int kFoldMarkerFore = 0xFFFFFF;
constexpr unsigned int kFoldMarkerBack = 0x808080;
constexpr unsigned int kSelectedMarkerBack = 0x0000FF;
// Bytes of an attribute's name or value beyond this many are dropped, but the scan still runs on
// to the end of the name or value.
constexpr int kMaxAttributeBytes = 511;

std::uintptr_t W(std::int64_t value) {
  return static_cast<std::uintptr_t>(value);
}

// The caret position that the last selection change saw, shared by all text views.
std::int64_t lastCaretPosition = -1;

// The cast keeps bytes from 0x80 up from becoming negative arguments where char is signed.
bool IsBlank(char c) {
  return std::iswspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string WideToUTF8Buffer(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// Annotations show plain text, so the emphasis tags go, and so do trailing line breaks, which
// would add empty lines below the message. "<strong>Bad</strong> value\r\n" becomes "Bad value".
// After an erase the search resumes at the same index, because the rest of the text has moved down
// to it.
std::string PrepareAnnotationText(std::u16string_view text) {
  std::u16string plain(text);
  for (std::u16string_view tag : {u"<strong>", u"</strong>"}) {
    for (auto p = plain.find(tag); p != std::u16string::npos; p = plain.find(tag, p))
      plain.erase(p, tag.size());
  }
  while (!plain.empty() && (plain.back() == u'\n' || plain.back() == u'\r')) plain.pop_back();
  return WideToUTF8Buffer(plain);
}

LQuorriTextView::LQuorriTextView(LQuorriDocument& document, const LColorScheme& colors)
    : LQuorriTextViewBase(document, colors) {}

LQuorriTextView::~LQuorriTextView() {
  // The toolkit destroys the windows with the views parent; the container
  // must no longer reach this view.
  if (container_ != nullptr) container_->ForgetTextView();
}

// Clearing container_ keeps the destructor from calling into a window that no longer exists. Both
// attachments have to go, since component_ and the accessor base each hold the control's function
// and pointer.
void LQuorriTextView::OnWindowsDestroyed() {
  container_ = nullptr;
  control_ = nullptr;
  component_.Attach(nullptr, 0);
  SetDirectFunction(nullptr, 0);
}

bool LQuorriTextView::Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent,
                             const wxRect& rectangle, LAppOptions& settings) {
  editorWindow_ = editorWindow;
  settings_ = &settings;
  auto* container = new LQuorriEditorScintillaParentWnd(editorWindow, this);
  if (!container->Create(parent, kContainerId, rectangle.GetPosition(), rectangle.GetSize())) {
    // After a failed Create no parent window will destroy the container, so it is deleted here;
    // container_ and control_ have not been set yet.
    delete container;
    return false;
  }
  // The view stays hidden until Show is called, so a new view does not cover the one on display.
  container->Hide();
  auto* control =
      new LQuorriStyledTextCtrl(container, kComponentId, wxPoint(0, 0), rectangle.GetSize());
  container_ = container;
  control_ = control;
  container->SetComponent(control);
  component_.Attach(control->DirectFunction(), control->DirectPointer());
  SetDirectFunction(control->DirectFunction(), control->DirectPointer());
  // This sends messages and sets up the lexer, so it must follow both attachments and the
  // assignment of control_ and settings_.
  ApplySettings(settings);
  return true;
}

void LQuorriTextView::ApplySettings(const LAppOptions& settings) {
  // Code page 65001 is UTF-8. The conversions in this view and the byte positions it hands out
  // depend on it.
  Send(sci::kSetCodePage, 65001);
  Send(sci::kSetWrapMode, wordWrap_ ? 1 : 0);
  Send(sci::kSetWrapVisualFlags, 4);
  Send(sci::kSetTabWidth, settings.TextViewTabWidth);
  Send(sci::kSetIndentationGuides, indentGuides_ ? 3 : 0);
  Send(sci::kSetViewEOL, 0);
  Send(sci::kSetViewWS, 0);
  Send(sci::kSetUseTabs, settings.TextViewUseTabForIndent ? 1 : 0);
  Send(sci::kSetMarginWidthN, 0, kLineNumberMarginWidth);
  Send(sci::kSetMarginWidthN, 1, kErrorMarginWidth);
  Send(sci::kSetScrollWidthTracking, 1);
  // Margin 2 shows only the fold markers; the mask keeps them apart from the error and debugger
  // markers.
  Send(sci::kSetMarginMaskN, 2, static_cast<std::intptr_t>(sci::kMaskFolders));
  Send(sci::kSetMarginCursorN, 2, sci::kCursorArrow);
  const std::pair<int, int> foldMarkers[] = {
      {sci::kMarkNumFolderOpen, sci::kMarkBoxMinus},
      {sci::kMarkNumFolder, sci::kMarkBoxPlus},
      {sci::kMarkNumFolderSub, sci::kMarkVLine},
      {sci::kMarkNumFolderTail, sci::kMarkLCorner},
      {sci::kMarkNumFolderEnd, sci::kMarkBoxPlusConnected},
      {sci::kMarkNumFolderOpenMid, sci::kMarkBoxMinusConnected},
      {sci::kMarkNumFolderMidTail, sci::kMarkTCorner}};
  for (const auto& [marker, symbol] : foldMarkers) {
    Send(sci::kMarkerDefine, W(marker), symbol);
    Send(sci::kMarkerSetFore, W(marker), kFoldMarkerFore);
    Send(sci::kMarkerSetBack, W(marker), kFoldMarkerBack);
    Send(sci::kMarkerSetBackSelected, W(marker), kSelectedMarkerBack);
  }
  Send(sci::kAutoCSetMaxHeight, 20);
  const struct {
    int indicator, style;
    unsigned int color;
  } indicators[] = {{kIndicatorError, sci::kIndicSquiggle, 0x0000FF},
                    {kIndicatorWarning, sci::kIndicSquiggle, 0x00D1FF},
                    {kIndicatorReference, sci::kIndicPlain, 0xB08012},
                    {kIndicatorReferenceText, sci::kIndicTextFore, 0xB08012}};
  for (const auto& i : indicators) {
    Send(sci::kIndicSetStyle, W(i.indicator), i.style);
    Send(sci::kIndicSetFore, W(i.indicator), i.color);
  }
  const struct {
    int marker, symbol;
    unsigned int fore, back;
    int alpha;
  } markers[] = {{kMarkerErrorLine, sci::kMarkLeftRect, 0x7070F0, 0x7070F0, -1},
                 {kMarkerWarningLine, sci::kMarkLeftRect, 0x00D1FF, 0x00D1FF, -1},
                 {kMarkerDebuggerPosition, sci::kMarkShortArrow, 0x00D1FF, 0x00D1FF, -1},
                 {kMarkerBreakpoint, sci::kMarkCircle, 0x2020FF, 0x00D1FF, -1},
                 {kMarkerDebuggerHighlight, sci::kMarkBackground, 0, 0x66C9FF, 80},
                 {kMarkerDebuggerHighlightStrong, sci::kMarkBackground, 0, 0x2020FF, 40}};
  // An alpha of -1 stands for an opaque symbol, which gets a foreground and a selected background
  // colour. The two background markers tint the whole line instead and get a transparency.
  for (const auto& m : markers) {
    Send(sci::kMarkerDefine, W(m.marker), m.symbol);
    if (m.alpha < 0) Send(sci::kMarkerSetFore, W(m.marker), m.fore);
    Send(sci::kMarkerSetBack, W(m.marker), m.back);
    if (m.alpha < 0)
      Send(sci::kMarkerSetBackSelected, W(m.marker), kSelectedMarkerBack);
    else
      Send(sci::kMarkerSetAlpha, W(m.marker), m.alpha);
  }
  Send(sci::kSetMouseDwellTime, 900);
  // Switches off the component's built-in context menu, so that the container can show the
  // editor's own.
  Send(sci::kUsePopUp, 0);
  Send(sci::kStyleSetSize, sci::kStyleCallTip, Send(sci::kStyleGetSize, sci::kStyleCallTip) + 8);
  Send(sci::kAnnotationSetVisible, settings.ShowJSONValidationAnnotations ? 2 : 0);
  Send(sci::kSetCaretLineVisible, 1);
  // XML is only the starting point; DetectSyntax forces the syntax that fits the document's kind,
  // name or text.
  SetupLexer(kSyntaxXML, kNoColourise, kUnlessChanged);
}

// settings_ is set before control_ in Create, so a non-null control_ also means that settings_ can
// be used. The word lists are passed by address because the control's own styling runs read the
// same lists later.
void LQuorriTextView::SetupLexer(int syntax, bool colourise, bool force) {
  if (control_ == nullptr) return;
  // The document's keyword set, when it has one, takes the place of the
  // built-in keywords of schema mode.
  const std::string keywords = JoinKeywordSetForLexer(Document().schemaKeywords);
  SetupEditorLexer(component_.Function(), component_.Pointer(), syntax, colourise, force,
                   Document().IsJSONSchema(), Colors(), static_cast<int>(settings_->ActiveUIMode),
                   keywords.empty() ? nullptr : keywords.c_str(), &control_->WordLists());
}

// A schema is always JSON. Otherwise a name decides by its extension in any letter case, and only
// an unnamed document is judged by its text: the first non-blank among the first 1000 bytes makes
// it XML when it is '<'. So a named document with an extension other than yml or yaml counts as
// JSON whatever it contains, and "  <a/>" without a name counts as XML.
int LQuorriTextView::DetectSyntax(bool colourise) {
  int syntax = kSyntaxJSON;
  const std::u16string name = Document().DisplayName();
  if (Document().IsJSONSchema()) {
    syntax = kSyntaxJSON;
  } else if (!name.empty()) {
    std::u16string extension;
    SplitFileExtension(name, extension);
    for (char16_t& c : extension) c = static_cast<char16_t>(std::towlower(c));
    syntax = extension == u"yml" || extension == u"yaml" ? kSyntaxYAML : kSyntaxJSON;
  } else {
    const std::string_view text = component_.Text();
    const std::size_t head = std::min<std::size_t>(text.size(), 1000);
    for (std::size_t p = 0; p < head; ++p) {
      if (IsBlank(text[p])) continue;
      syntax = text[p] == '<' ? kSyntaxXML : kSyntaxJSON;
      break;
    }
  }
  SetupLexer(syntax, colourise, true);
  return syntax;
}

LEditingComponent* LQuorriTextView::EditingComponent() {
  return component_.IsAttached() ? &component_ : nullptr;
}

wxWindow* LQuorriTextView::GetWindow() const {
  return container_;
}

void LQuorriTextView::Show(bool setFocus) {
  if (container_ == nullptr) return;
  container_->Show();
  container_->Layout();
  if (setFocus) SetFocus();
}

void LQuorriTextView::Hide() {
  if (container_ == nullptr) return;
  // A call tip would stay over the view that takes this one's place.
  if (component_.IsAttached()) OnDwellEnd();
  container_->Hide();
}

bool LQuorriTextView::IsEditable() const {
  return component_.IsAttached() && Send(sci::kGetReadOnly) == 0;
}

void LQuorriTextView::SetFocus() {
  if (control_ != nullptr) control_->SetFocus();
}

bool LQuorriTextView::HasFocus() const {
  return control_ != nullptr && wxWindow::FindFocus() == control_;
}

// Each style carries its own font, so all 128 are set, the call-tip style among them. An empty
// name or a size of zero or less leaves the fonts as they are.
void LQuorriTextView::ApplyFont(const LFontSetting& font) {
  if (!component_.IsAttached() || font.Name.empty() || font.Size <= 0) return;
  const std::string face = Utf16ToUtf8(font.Name);
  for (int style = 0; style < 128; ++style) {
    Send(sci::kStyleSetFont, W(style), reinterpret_cast<std::intptr_t>(face.c_str()));
    Send(sci::kStyleSetSize, W(style), font.Size);
  }
}

void LQuorriTextView::ApplyColors(const LColorScheme& colors, int userInterfaceMode) {
  if (!component_.IsAttached()) return;
  ApplyEditorStyleColors(component_.Function(), component_.Pointer(), true, colors,
                         userInterfaceMode);
  ApplyEditorBaseColors(component_.Function(), component_.Pointer(), colors);
}

bool LQuorriTextView::SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
                              bool updateAssociation) {
  // A read-only component ignores edits, so the flag has to be cleared first; it is not set again
  // here. The undo action makes the removal of the old text and the insertion of the new one a
  // single undo step.
  Send(sci::kSetReadOnly, 0);
  Send(sci::kBeginUndoAction);
  // The toolkit copies the text of every insertion and deletion into each
  // of its modification events (the check, before and after the change, as
  // a string of four bytes a character): for the text of a large file that
  // took seconds and hundreds of megabytes. The text is replaced with the
  // modification events off, and the window hears of the change once.
  const std::intptr_t events = Send(sci::kGetModEventMask);
  Send(sci::kSetModEventMask, 0);
  // Replacing an empty text by an empty text is no change, and the container is not told of one.
  bool changed = component_.Length() > 0;
  if (container_ != nullptr) container_->Freeze();
  Send(sci::kClearAll);
  if (container_ != nullptr) container_->Thaw();
  if (!text.empty() && static_cast<std::int64_t>(text.size()) <= kLongestText) {
    const std::string utf8 = WideToUTF8Buffer(text);
    component_.AppendText(utf8);
    changed = true;
    // The completion lists of later parts decide the schema association.
    (void)updateAssociation;
    completionColourising_ = false;
  }
  // The mask comes back before the container is told, so that edits made in response raise their
  // events as usual.
  Send(sci::kSetModEventMask, static_cast<std::uintptr_t>(events));
  if (changed && container_ != nullptr) container_->OnTextReplaced();
  Send(sci::kEndUndoAction);
  if (emptyUndo) Send(sci::kEmptyUndoBuffer);
  // Set last, after the undo action is closed, so that the new text counts as unmodified. Without
  // it the replacement is a change that still has to be saved.
  if (setSavePoint) Send(sci::kSetSavePoint);
  return true;
}

// An empty or overlong document leaves `text` as it was instead of clearing it, so callers should
// pass an empty string.
void LQuorriTextView::GetText(std::u16string& text) {
  const std::string_view utf8 = component_.Text();
  if (utf8.empty() || static_cast<std::int64_t>(utf8.size()) > kLongestText) return;
  text = Utf8ToUtf16(utf8);
}

// Hands over the UTF-8 bytes without converting them, and reports encoding 0 for an empty document
// too.
void LQuorriTextView::GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) {
  const std::string_view utf8 = component_.Text();
  if (!utf8.empty() && utf8.size() <= 0xFFFFFFFEu) buffer.Append(utf8.data(), utf8.size());
  encoding = 0;
}

// Works from the selection's end, even when the user selected backwards and the caret stands at
// the start. A selection of bytes 12 to 20 reports length 8, in bytes; a detached view reports 0
// for all three values.
void LQuorriTextView::GetCaret(int& line, int& column, int& selectionLength) {
  const std::int64_t end = component_.SelectionEnd();
  if (end < 0 || !component_.IsAttached()) {
    line = column = selectionLength = 0;
    return;
  }
  line = static_cast<int>(component_.LineFromPosition(end) + 1);
  column = static_cast<int>(component_.Column(end) + 1);
  selectionLength = static_cast<int>(end - component_.SelectionStart());
}

std::u16string& LQuorriTextView::GetStatusText(std::u16string& text) {
  text.clear();
  const std::int64_t end = component_.SelectionEnd();
  if (end < 0 || !component_.IsAttached()) return text;
  const std::int64_t line = component_.LineFromPosition(end);
  const std::int64_t column = component_.Column(end);
  // "Ch" counts bytes from the line's start, not characters: with the line at 100 and the
  // selection end at 104 it shows 5, and a two-byte character moves it on by 2.
  const std::int64_t offset = end - component_.PositionFromLine(line);
  const std::string status = "Ln " + std::to_string(line + 1) + "   Col " +
                             std::to_string(column + 1) + "   Ch " + std::to_string(offset + 1);
  text = Utf8ToUtf16(status);
  return text;
}

// Each round asks for the next contracted fold and expands it with all its nested folds, so the
// search can go on at the following line. It ends when the component answers -1.
void LQuorriTextView::ExpandAllFolds() {
  if (!component_.IsAttached()) return;
  std::intptr_t from = 0;
  for (;;) {
    const std::intptr_t line = Send(sci::kContractedFoldNext, W(from));
    if (line < 0) break;
    Send(sci::kFoldChildren, W(line), sci::kFoldActionExpand);
    from = line + 1;
  }
}

// Scope 0 contracts just the one fold; any other value contracts its nested folds as well. The
// line is that of the selection's start, so a selected block folds at its first line.
void LQuorriTextView::FoldAtCaret(int scope) {
  if (!component_.IsAttached()) return;
  const auto line = component_.LineFromPosition(component_.SelectionStart());
  Send(scope == 0 ? sci::kFoldLine : sci::kFoldChildren, W(line), sci::kFoldActionContract);
}

void LQuorriTextView::ExpandFoldAtCaret(bool withChildren) {
  if (!component_.IsAttached()) return;
  const auto line = component_.LineFromPosition(component_.SelectionStart());
  Send(withChildren ? sci::kFoldChildren : sci::kFoldLine, W(line), sci::kFoldActionExpand);
}

bool LQuorriTextView::IsFoldPointAtCaret() const {
  if (!component_.IsAttached()) return false;
  const auto line = component_.LineFromPosition(component_.SelectionStart());
  constexpr std::intptr_t kFoldLevelHeaderFlag = 0x2000;
  // The fold level also holds the nesting depth in its lower bits, so the header flag is tested by
  // mask: 0x2401 is a fold point, 0x0402 is not.
  return (Send(sci::kGetFoldLevel, W(line)) & kFoldLevelHeaderFlag) != 0;
}

void LQuorriTextView::ZoomIn() {
  if (component_.IsAttached()) Send(sci::kZoomIn);
}

void LQuorriTextView::ZoomOut() {
  if (component_.IsAttached()) Send(sci::kZoomOut);
}

// The flag is kept as well as sent, because ApplySettings reads it and would otherwise undo the
// user's choice.
void LQuorriTextView::ToggleWordWrap() {
  wordWrap_ = !wordWrap_;
  Send(sci::kSetWrapMode, wordWrap_ ? 1 : 0);
}

void LQuorriTextView::ToggleLineNumbers() {
  lineNumbers_ = !lineNumbers_;
  Send(sci::kSetMarginWidthN, 0, lineNumbers_ ? kLineNumberMarginWidth : 0);
}

void LQuorriTextView::ToggleIndentGuides() {
  indentGuides_ = !indentGuides_;
  Send(sci::kSetIndentationGuides, indentGuides_ ? 3 : 0);
}

void LQuorriTextView::ToggleWhitespace() {
  whitespace_ = !whitespace_;
  Send(sci::kSetViewWS, whitespace_ ? 1 : 0);
}

void LQuorriTextView::ToggleLineEnds() {
  lineEnds_ = !lineEnds_;
  Send(sci::kSetViewEOL, lineEnds_ ? 1 : 0);
}

// The component itself holds this state; 2 is the value with which ApplySettings and
// ToggleAnnotations show annotations.
bool LQuorriTextView::AreAnnotationsShown() const {
  return Send(sci::kAnnotationGetVisible) == 2;
}

void LQuorriTextView::ToggleAnnotations() {
  Send(sci::kAnnotationSetVisible, AreAnnotationsShown() ? 0 : 2);
}

bool LQuorriTextView::GoToPosition(int line, int column, int length, unsigned markerFlags) {
  const struct {
    unsigned flag;
    int marker;
  } flagMarkers[] = {{1, kMarkerDebuggerPosition},
                     {2, kMarkerDebuggerHighlight},
                     {4, kMarkerDebuggerHighlightStrong}};
  for (const auto& f : flagMarkers)
    if (markerFlags & f.flag) Send(sci::kMarkerDeleteAll, W(f.marker));
  const std::int64_t lineIndex = line > 0 ? line - 1 : 0;
  std::int64_t columnIndex = column > 0 ? column - 1 : 0;
  const std::int64_t lineStart = Send(sci::kPositionFromLine, W(lineIndex));
  if (lineStart < 0 || !component_.IsAttached()) return false;
  std::int64_t end = lineStart + columnIndex + length;
  if (length < 0) {
    // The end of the line before its line-end characters, whether they are
    // CR LF or a single LF or CR.
    end = Send(sci::kGetLineEndPosition, W(lineIndex));
    if (end <= lineStart + columnIndex) {
      // The column lies beyond the line: select from the first non-blank on.
      std::int64_t count = 0;
      while (lineStart + count < end && IsBlank(component_.CharAt(lineStart + count))) ++count;
      if (lineStart + count < end) ++count;
      columnIndex = count;
    }
  }
  // With lines wrapped, making a line visible first wraps the whole text,
  // which for a large document takes seconds: only a line inside a folded
  // block needs it.
  if (Send(sci::kGetLineVisible, W(lineIndex)) == 0) Send(sci::kEnsureVisible, W(lineIndex));
  // Read before kSetSel, which scrolls on its own. If the target lies more than five lines below
  // the old top line, five more lines are scrolled, so that text below the target can be seen.
  // With the old top at 100, line index 105 does not scroll and 106 does.
  const std::int64_t first = Send(sci::kGetFirstVisibleLine);
  Send(sci::kSetSel, W(lineStart + columnIndex), static_cast<std::intptr_t>(end));
  for (const auto& f : flagMarkers)
    if (markerFlags & f.flag) Send(sci::kMarkerAdd, W(lineIndex), f.marker);
  if (first < lineIndex - 5) Send(sci::kLineScroll, 0, 5);
  return true;
}

// Goes through the accessor, which ignores a negative start or an end before the start, leaving
// the selection as it was.
void LQuorriTextView::SetSelection(int start, int end) {
  SelectRange(start, end);
}

int LQuorriTextView::GetSelectionStart() const {
  return static_cast<int>(component_.SelectionStart());
}

int LQuorriTextView::GetSelectionEnd() const {
  return static_cast<int>(component_.SelectionEnd());
}

void LQuorriTextView::GoToDocumentStart() {
  GoToPosition(1, 1, 0, 0);
}

// Looks for a brace right at the selection's end and returns the position of its partner, or -1
// without moving the caret. The partner may lie in a folded block, so its line is made visible
// before the caret goes there.
int LQuorriTextView::GoToMatchingBrace() {
  const std::intptr_t match = Send(sci::kBraceMatch, W(component_.SelectionEnd()));
  if (match >= 0) {
    Send(sci::kEnsureVisible, W(component_.LineFromPosition(match)));
    Send(sci::kSetSel, W(match), match);
  }
  return static_cast<int>(match);
}

int LQuorriTextView::GetSelectionLength() const {
  return static_cast<int>(component_.SelectionEnd() - component_.SelectionStart());
}

void LQuorriTextView::GetSelectedText(std::u16string& text) {
  // The class name is needed: an unqualified call would resolve to this method and recurse without
  // end.
  LQuorriScintillaAccessor::GetSelectedText(text);
}

void LQuorriTextView::InsertText(std::u16string_view text, int position) {
  if (!text.empty()) component_.InsertText(position, WideToUTF8Buffer(text));
}

void LQuorriTextView::BeginUndoAction() {
  Send(sci::kBeginUndoAction);
}

void LQuorriTextView::EndUndoAction() {
  Send(sci::kEndUndoAction);
}

bool LQuorriTextView::CanUndo() const {
  return Send(sci::kCanUndo) != 0;
}

bool LQuorriTextView::CanRedo() const {
  return Send(sci::kCanRedo) != 0;
}

// The argument makes no difference: the checks for copy and cut get the same answer.
bool LQuorriTextView::HasSelection(bool) const {
  return component_.SelectionStart() != component_.SelectionEnd();
}

bool LQuorriTextView::CanPaste() const {
  return Send(sci::kCanPaste) != 0;
}

void LQuorriTextView::Undo() {
  // An open completion list belongs to the text as it was when the list opened, so it is closed
  // before the text changes. Redo and Paste do the same.
  Send(sci::kAutoCCancel);
  Send(sci::kUndo);
}

void LQuorriTextView::Redo() {
  Send(sci::kAutoCCancel);
  Send(sci::kRedo);
}

void LQuorriTextView::Cut() {
  Send(sci::kCut);
}

void LQuorriTextView::Copy() {
  Send(sci::kCopy);
}

void LQuorriTextView::Paste() {
  Send(sci::kAutoCCancel);
  Send(sci::kPaste);
}

void LQuorriTextView::SelectAll() {
  Send(sci::kAutoCCancel);
  Send(sci::kSelectAll);
}

// `stopped` is written only when there is a search problem to report, so the caller must set it to
// false beforehand. A plain miss returns false with no message.
bool LQuorriTextView::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                           bool fromSelectionEnd, bool regularExpression, bool& stopped) {
  if (FindText(text, matchCase, wholeWord, fromSelectionEnd, regularExpression)) return true;
  ReportSearchProblem(stopped);
  return false;
}

// The result tells whether a next occurrence was selected, not whether anything was replaced:
// replacing the last occurrence changes the text and still returns false.
bool LQuorriTextView::Replace(std::u16string_view findText, std::u16string_view replaceText,
                              bool matchCase, bool wholeWord, bool regularExpression, bool& found) {
  // Only a selection that is an occurrence is replaced: a selection the
  // user made elsewhere stays, and the next occurrence after it is selected.
  const LTextPattern pattern{std::u16string(findText), matchCase, wholeWord, regularExpression};
  bool stopped = false;
  // A selection that simply is no match leaves no problem text and falls through to Find, so the
  // first call just selects an occurrence and the next one replaces it.
  if (!ReplaceSelectedMatch(pattern, replaceText) && !SearchProblem().empty()) {
    ReportSearchProblem(stopped);
    found = false;
    return false;
  }
  // After a replacement the caret stands behind the new text, so that text is not searched again;
  // replacing "a" by "aa" does not keep growing the same place.
  found = Find(findText, matchCase, wholeWord, true, regularExpression, stopped);
  return found;
}

void LQuorriTextView::ReportSearchProblem(bool& stopped) {
  if (SearchProblem().empty()) return;
  // The search did not reach the end: no offer to go on from the start.
  stopped = true;
  if (LQuorriDocumentHost* host = Document().Host())
    host->Ask(SearchProblem(), LQuestion::Ok, LMessageIcon::Warning);
}

// Keeps the context work out of caret handling, so several quick caret moves need not each refresh
// the panes. A view that is not on screen does nothing here, pending references included.
void LQuorriTextView::OnIdle() {
  if (control_ == nullptr || !control_->IsShownOnScreen()) return;
  LQuorriDocument& document = Document();
  if (document.Format() == kFormatXML) {
    UpdateXMLCaretContext();
    if (contextDirty_) RefreshXMLContextPanes();
  } else if (document.Format() == kFormatJSON) {
    UpdateJSONCaretContext();
    if (contextDirty_) RefreshJSONContextPanes();
  }
  OpenPendingReference();
}

bool LQuorriTextView::ExecuteEditCommand(int id) {
  // Without the focus the command is reported as not handled. UpdateEditCommandUI has the same
  // test, so an item's state and its action are decided by the same window.
  if (!HasFocus()) return false;
  return RunEditCommand(*this, id);
}

bool LQuorriTextView::UpdateEditCommandUI(wxUpdateUIEvent& item) {
  if (!HasFocus()) return false;
  return UpdateEditCommand(item, FromToolkitId(item.GetId()),
                           {.copy = [&] { return HasSelection(false); },
                            .cut = [&] { return HasSelection(true); },
                            .paste = [&] { return CanPaste(); },
                            .selectAll = [] { return true; },
                            .undo = [&] { return CanUndo(); },
                            .redo = [&] { return CanRedo(); }});
}

void LQuorriTextView::SetSavePoint() {
  Send(sci::kSetSavePoint);
}

// Only the given indicator is cleared, but the error and warning line markers, all annotations and
// the stored findings go in any case. Clearing the marks of both indicators therefore takes two
// calls.
void LQuorriTextView::ClearValidationMarks(int indicator) {
  if (!component_.IsAttached()) return;
  const std::int64_t length = component_.Length();
  // Clearing the annotations tells of every line on its own, and the toolkit
  // makes a change event of each: with the modification events off the
  // marks of a text of many lines go at once (nothing listens to these).
  const std::intptr_t events = Send(sci::kGetModEventMask);
  Send(sci::kSetModEventMask, 0);
  // The clear request acts on the current indicator, so this selection has to come first.
  Send(sci::kSetIndicatorCurrent, W(indicator));
  Send(sci::kIndicatorClearRange, 0, static_cast<std::intptr_t>(length));
  Send(sci::kMarkerDeleteAll, kMarkerErrorLine);
  Send(sci::kMarkerDeleteAll, kMarkerWarningLine);
  // Clearing the annotations visits every line, also when there are none.
  if (annotationsSet_) Send(sci::kAnnotationClearAll);
  annotationsSet_ = false;
  Send(sci::kSetModEventMask, static_cast<std::uintptr_t>(events));
  findings_.clear();
}

void LQuorriTextView::DeleteAllMarkers(int marker) {
  if (component_.IsAttached()) Send(sci::kMarkerDeleteAll, W(marker));
}

// `line` counts from 0 here, unlike the line taken by GoToPosition.
void LQuorriTextView::AddMarker(std::int64_t line, int marker) {
  if (component_.IsAttached() && line >= 0)
    Send(sci::kMarkerAdd, static_cast<std::uintptr_t>(line), marker);
}

// `end` is the last marked byte, not the one after it: 10 to 14 fills 5 bytes. It must lie inside
// the text, and a finding with an unusable range is dropped.
void LQuorriTextView::AddValidationMark(std::int64_t start, std::int64_t end,
                                        std::unique_ptr<LValidateResult> finding) {
  if (finding == nullptr || start < 0 || end < start || end >= component_.Length()) return;
  const bool warning = finding->kind == kValidateResultWarning;
  Send(sci::kSetIndicatorCurrent, warning ? kIndicatorWarning : kIndicatorError);
  Send(sci::kIndicatorFillRange, W(start), static_cast<std::intptr_t>(end - start + 1));
  const std::int64_t line = component_.LineFromPosition(start);
  if (line >= 0) {
    Send(sci::kMarkerAdd, W(line), warning ? kMarkerWarningLine : kMarkerErrorLine);
    const std::string annotation = PrepareAnnotationText(finding->description);
    // A line holds one annotation, so a further finding on the same line replaces the text shown,
    // while its indicator range is added to the earlier ones.
    Send(sci::kAnnotationSetText, W(line), reinterpret_cast<std::intptr_t>(annotation.c_str()));
    annotationsSet_ = true;
    Send(sci::kAnnotationSetStyle, W(line),
         warning ? kAnnotationStyleWarning : kAnnotationStyleError);
  }
  // The description is read above, before the finding is moved away. A second finding with the
  // same start is not stored; the first one stays.
  findings_.try_emplace(start, std::move(finding));
}

void LQuorriTextView::UseCallTipStyle() {
  Send(sci::kStyleSetBack, sci::kStyleCallTip, 0xFFE0C0);
  // Makes call tips use the call-tip style; without this message the colour set above would have
  // no effect.
  Send(sci::kCallTipUseStyle, 0);
}

void LQuorriTextView::OnCaretMoved() {
  // Selecting a fold block below moves the caret, which may lead back here; the guard keeps that
  // from nesting.
  if (inCaretMoved_) return;
  inCaretMoved_ = true;
  if (Document().Format() == kFormatXML && wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT))
    SelectXMLFoldBlock(lastCaretPosition);
  if (Document().Format() == kFormatJSON) {
    if (Document().Jobs().enabledMask & kJobPointerAtCaret)
      Document().RequestJob(kJobPointerAtCaret);
    if (Document().IsJSONSchema()) Document().RequestJob(kJobSampleHighlight);
  }
  // Updated only after the fold-block selection, which needs the position from before this move.
  lastCaretPosition = component_.SelectionEnd();
  MarkContextDirty();
  inCaretMoved_ = false;
}

// Walks back from the column to a '<' and forward to the next '>', and selects both with what lies
// between. In "<a><b>" column 6 starts at offset 4, goes back to 3 and selects bytes 3 to 6,
// "<b>". Without a '<' the walk stops at the line's start.
bool LQuorriTextView::SelectTagAt(int line, int column) {
  const std::int64_t lineIndex = line > 0 ? line - 1 : 0;
  const std::int64_t lineStart = component_.PositionFromLine(lineIndex);
  if (lineStart < 0) return false;
  std::int64_t offset = column <= 1 ? column : column - 2;
  while (offset > 0 && component_.CharAt(lineStart + offset) != '<') --offset;
  std::int64_t nextStart = component_.PositionFromLine(lineIndex + 1);
  // The last line has no next line; its end stands in.
  if (nextStart < 0) nextStart = component_.Length();
  // The search for '>' ends with the line, so a tag that closes on a later line gives false and
  // leaves the selection alone.
  for (std::int64_t p = lineStart + offset + 1; p < nextStart; ++p) {
    if (component_.CharAt(p) == '>') {
      SetSelection(static_cast<int>(lineStart + offset), static_cast<int>(p + 1));
      return true;
    }
  }
  return false;
}

// Finds the attribute by the lexer's styles, so the line must already be styled. In `<a id="x1">`
// with the caret at 8, the walk back crosses the string and the '=' and takes the run from 4 to 3
// as the name "id"; the value is "x1". Any other style met before a name ends the walk with false.
bool LQuorriTextView::GetAttributeAtCaret(std::u16string& name, std::u16string& value,
                                          int& nameStart, int& charBeforeCaret) {
  constexpr int kAttribute = 3, kDoubleString = 6, kOther = 8;
  const std::int64_t caret = component_.SelectionEnd();
  if (caret <= 0) return false;
  const std::int64_t line = component_.LineFromPosition(caret);
  const std::int64_t lineStart = component_.PositionFromLine(line);
  if (caret < lineStart) return false;
  const std::int64_t lineEnd = component_.LineEndPosition(line);
  bool found = false;
  std::int64_t first = -1;
  for (std::int64_t p = caret; p >= lineStart; --p) {
    // Written only when the walk reaches two bytes before the caret, and then even if no attribute
    // is found; the caller has to give it a starting value.
    if (p == caret - 2) charBeforeCaret = static_cast<unsigned char>(component_.CharAt(p));
    const int style = static_cast<int>(Send(sci::kGetStyleAt, W(p)));
    if (style == kAttribute) {
      found = true;
      first = p;
    } else if (found || (style != kDoubleString && style != kOther)) {
      break;
    }
  }
  if (!found) return false;
  nameStart = static_cast<int>(first);
  std::string nameBytes;
  std::int64_t p = first;
  for (; p < lineEnd && Send(sci::kGetStyleAt, W(p)) == kAttribute; ++p)
    if (nameBytes.size() < kMaxAttributeBytes) nameBytes.push_back(component_.CharAt(p));
  while (p < lineEnd && component_.CharAt(p) != '"') ++p;
  std::string valueBytes;
  // The first step skips the opening quote. The whole value is read, also the part behind the
  // caret, up to the closing quote or the line's end.
  for (++p; p < lineEnd && component_.CharAt(p) != '"'; ++p)
    if (valueBytes.size() < kMaxAttributeBytes) valueBytes.push_back(component_.CharAt(p));
  name = Utf8ToUtf16(nameBytes);
  value = Utf8ToUtf16(valueBytes);
  return true;
}

// Checks the text as it stands in the control, so edits that are not yet saved are covered.
std::unique_ptr<LValidateResults> LQuorriTextView::CheckWellFormed() {
  std::u16string text;
  GetText(text);
  return CheckTextViewWellFormed(Document(), text);
}

std::unique_ptr<LValidateResults> LQuorriTextView::ValidateWithSchema(
    LXMLCatalog* catalog, std::u16string_view schemaPath) {
  std::u16string text;
  GetText(text);
  return ValidateTextViewWithSchema(Document(), text, catalog, schemaPath);
}

// Gives null for formats other than JSON and XML, and when no path can be built for the caret; the
// collected errors are dropped. The JSON branch does not set the kind, so it relies on a new
// LViewLocation starting as kJSONPointer, the kind RestoreCaretLocation expects.
std::unique_ptr<LViewLocation> LQuorriTextView::SaveCaretLocation() {
  auto location = std::make_unique<LViewLocation>();
  std::unique_ptr<LValidateResults> errors;
  if (Document().Format() == kFormatJSON)
    return GetJSONPointerAtCaret(location->path, errors) ? std::move(location) : nullptr;
  if (Document().Format() != kFormatXML) return nullptr;
  // Names as the grid writes them in its paths: with their prefixes.
  location->kind = LViewLocation::kXPath;
  return GetXPathAtCaret(location->path, true, errors) ? std::move(location) : nullptr;
}

// For JSON the pointer is worked out from the very text returned, so the two belong together and
// the text is converted only once here.
std::unique_ptr<LViewLocation> LQuorriTextView::GetTextAndCaretLocation(std::u16string& text) {
  GetText(text);
  if (Document().Format() != kFormatJSON) return SaveCaretLocation();
  auto location = std::make_unique<LViewLocation>();
  std::unique_ptr<LValidateResults> errors;
  return GetJSONPointerIn(text, location->path, errors, kJSONPathStylePointer) ? std::move(location)
                                                                               : nullptr;
}

void LQuorriTextView::RestoreCaretLocation(const LViewLocation* location) {
  if (location == nullptr) return;
  // An XML place: the caret goes to the start tag of its element.
  if (location->kind == LViewLocation::kXPath) {
    SelectByXPath(false, location->path);
    return;
  }
  if (location->kind != LViewLocation::kJSONPointer) return;
  std::u16string text;
  GetText(text);
  std::int32_t line = 0, column = 0, length = 0;
  std::u16string message;
  // The pointer is looked up in the current text, so the place is found again even if its line has
  // moved. If it no longer exists, the caret stays where it is.
  if (!LocateJSONPointerInText(location->path.c_str(), text, line, column, length, message)) return;
  // A located length of 0 becomes -1, which makes GoToPosition select up to the line's end.
  GoToPosition(line, column, length > 0 ? length : -1, 0);
}
