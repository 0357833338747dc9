// The text view's editing help for JSON: the caret's and the hovered
// position's context in time slices, the parent path in the status line, the
// keyword help in the Schema Info pane, the hover call tips, Ctrl+click on a
// reference, schema-driven completion and the closing of '{' and '['.

#include <algorithm>

#include "editor/document/DocumentContextPanes.h"
#include "editor/document/JSONCompletionRules.h"
#include "editor/document/JSONPointerAtCaret.h"
#include "editor/document/JSONReferenceHover.h"
#include "editor/document/JSONSchemaKeywordHelp.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/SchemaSuggestionLists.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "editor/views/ScintillaMessages.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "json/JSONParseLevel.h"

namespace {

// The component's messages of completion lists, call tips, indicators and folding.
constexpr unsigned int kAutoCShow = 2100;
// The numbers are the message codes Scintilla defines, so they must stay exactly as they are.
constexpr unsigned int kAutoCActive = 2102;
constexpr unsigned int kAutoCSetSeparator = 2106;
constexpr unsigned int kAutoCSetAutoHide = 2118;
constexpr unsigned int kAutoCSetOrder = 2660;
// With this order Scintilla sorts the list itself before showing it. The items arrive in the order
// of a UTF-16 set or of the class list, which need not be the order its prefix lookup relies on.
constexpr int kOrderPerformSort = 1;
constexpr unsigned int kCallTipShow = 2200;
constexpr unsigned int kCallTipActive = 2202;
constexpr unsigned int kIndicatorValueAt = 2507;
constexpr unsigned int kIndicatorStart = 2508;
constexpr unsigned int kGetFoldParent = 2225;

// Call tip backgrounds (0x00BBGGRR).
constexpr unsigned int kTipError = 0xA0A0F0;
// The bytes run blue, green, red: 0x00D1FF is blue 00, green D1, red FF, an amber. Written as a
// web colour it would be FFD100.
constexpr unsigned int kTipWarning = 0x00D1FF;
constexpr unsigned int kTipReference = 0xFFE0E0;

// Converts a signed position, line or count to the unsigned first argument of a component message.
// The sign is not checked, so a negative value turns into a huge one.
std::uintptr_t W(std::int64_t value) {
  return static_cast<std::uintptr_t>(value);
}

// Items joined by '~' as UTF-8, the form the component's lists take.
template <class Items>
std::string JoinCompletionItems(const Items& items) {
  // Empty items are dropped before the separator is considered, so the list has no blank entries:
  // "a", "", "b" gives "a~b". When every item is empty the result is empty too, and callers test
  // for that.
  std::u16string joined;
  for (const auto& item : items) {
    if (item.empty()) continue;
    if (!joined.empty()) joined += u'~';
    joined += item;
  }
  return Utf16ToUtf8(joined);
}

// The pointer of the object a finished context's position stands in, from
// the member names of its containers (the innermost one's name is the member
// being named, when there is one); false when an array lies on the way, since
// the context knows no indexes.
bool ContainerPointer(const LJSONCaretContext& context, std::u16string& pointer) {
  // An unfinished scan may lack the outer containers, so its pointer would start too deep. When an
  // array makes the walk fail, `pointer` may already hold a partial path, so callers use it only
  // after true.
  if (!context.done) return false;
  pointer.clear();
  // The entries run from the innermost container outwards, so the walk goes backwards to build the
  // pointer from the root. An entry whose `second` is -1 ends the path there, and what was
  // collected so far still counts as a result.
  for (auto entry = context.entries.rbegin(); entry != context.entries.rend(); ++entry) {
    if (entry->second == -1) break;
    if (entry->sequence != '{') return false;
    std::u16string name = entry->tagName.ToText();
    std::u16string escaped;
    // JSON Pointer reserves '~' and '/' inside a name. Escaping character by character keeps the
    // '~' of a fresh "~1" from being escaped again: the names "a/b" and "c~d" give "/a~1b/c~0d".
    for (char16_t c : name) {
      if (c == u'~')
        escaped += u"~0";
      else if (c == u'/')
        escaped += u"~1";
      else
        escaped += c;
    }
    pointer += u"/" + escaped;
  }
  return true;
}

// Null when the document has no host or the host has no panes; each caller tests for it before
// using the result.
LDocumentContextPanes* PanesOf(LQuorriDocument& document) {
  return document.Host() ? document.Host()->ContextPanes() : nullptr;
}

}  // namespace

// The component's text ---------------------------------------------------------

std::int64_t LQuorriTextView::LComponentText::Length() const {
  return component_.Length();
}
char LQuorriTextView::LComponentText::CharAt(std::int64_t position) const {
  return component_.CharAt(position);
}
// A position outside the text gives style 0 without asking the component. This lets
// CloseBracketAtLineEnd look at `position - 1` without a test of its own. The mask keeps the style
// byte alone.
int LQuorriTextView::LComponentText::StyleAt(std::int64_t position) const {
  if (position < 0 || position >= component_.Length()) return 0;
  return static_cast<int>(component_.Send(sci::kGetStyleAt, W(position)) & 0xFF);
}
std::int64_t LQuorriTextView::LComponentText::LineFromPosition(std::int64_t position) const {
  return component_.LineFromPosition(position);
}
std::int64_t LQuorriTextView::LComponentText::PositionFromLine(std::int64_t line) const {
  return component_.PositionFromLine(line);
}
std::int64_t LQuorriTextView::LComponentText::LineEndPosition(std::int64_t line) const {
  return component_.LineEndPosition(line);
}

// Null until the component is attached, so a caller must test the result before reading any text
// through it.
const LStyledTextReader* LQuorriTextView::StyledText() {
  return component_.IsAttached() ? &componentText_ : nullptr;
}

// The caret's pointer ----------------------------------------------------------

bool LQuorriTextView::GetJSONPointerAtCaret(std::u16string& pointer,
                                            std::unique_ptr<LValidateResults>& results) {
  return GetJSONPointerAt(pointer, results, kJSONPathStylePointer);
}

bool LQuorriTextView::GetJSONPathAtCaret(std::u16string& path,
                                         std::unique_ptr<LValidateResults>& results) {
  return GetJSONPointerAt(path, results, kJSONPathStyleDotted);
}

// Without an attached component the text stays empty and GetJSONPointerIn reports the failure, so
// both callers get an error finding in that case as well.
bool LQuorriTextView::GetJSONPointerAt(std::u16string& pointer,
                                       std::unique_ptr<LValidateResults>& results,
                                       std::uint8_t mode) {
  std::u16string text;
  if (component_.IsAttached()) GetText(text);
  return GetJSONPointerIn(text, pointer, results, mode);
}

// For callers that already hold the text, which must match what the component shows because the
// caret position comes from there. On success only `pointer` changes. On failure `pointer` is left
// alone and one error is appended to `results`, which is created if it was null; findings already
// in it stay.
bool LQuorriTextView::GetJSONPointerIn(std::u16string_view text, std::u16string& pointer,
                                       std::unique_ptr<LValidateResults>& results,
                                       std::uint8_t mode) {
  std::u16string message = u"Unable to get JSON pointer for current selection.";
  if (component_.IsAttached()) {
    // The pointer belongs to the end of the selection, while UpdateJSONCaretContext works from its
    // start. The two differ as soon as something is selected.
    const std::int64_t caret = component_.SelectionEnd();
    std::u16string found;
    // The lookup may replace the general message with a more exact one, which then becomes the
    // description of the finding below.
    if (FindJSONPointerAtCaret(componentText_, text, caret, mode, found, message)) {
      pointer = found;
      return true;
    }
  }
  if (!results) results = std::make_unique<LValidateResults>();
  auto finding = std::make_unique<LValidateResult>();
  finding->SetDescription(message);
  finding->kind = kValidateResultError;
  results->Add(std::move(finding));
  return false;
}

// Gives either the pointer or the reason there is none. `results` starts out null here, so the
// finding at index 0 is the one GetJSONPointerIn has just added.
std::u16string LQuorriTextView::PointerStatusText() {
  std::u16string pointer;
  std::unique_ptr<LValidateResults> results;
  if (GetJSONPointerAtCaret(pointer, results)) return pointer;
  if (results && results->GetCount() > 0)
    if (auto first = results->GetAt(0); first.get() && !first->description.empty())
      return first->description;
  return u"Unable to get JSON pointer for current selection.";
}

// Idle work --------------------------------------------------------------------

void LQuorriTextView::ShowStatusParentPath(bool done, std::uint64_t startTick,
                                           std::int32_t scanPosition, std::int32_t position,
                                           const std::u16string& path) {
  LDocumentContextPanes* panes = PanesOf(Document());
  if (panes == nullptr) return;
  std::u16string text;
  if (!done) {
    if (!BuildCaretScanProgressText(startTick, SteadyClockMilliseconds(), scanPosition, position,
                                    text))
      return;
  } else {
    text = path;
  }
  // An empty path only takes away what this view wrote: the idle text of
  // the status line stays until there is a path to show.
  if (text.empty() && shownParentPath_.empty()) return;
  shownParentPath_ = text;
  panes->ShowParentPath(text);
}

// Carries the caret's scan one time slice further, so a long text takes several calls until
// `jsonCaret_.done` is set. A restarted scan means the caret or the text has changed, and the
// completion list built for the old place is dropped with it.
void LQuorriTextView::UpdateJSONCaretContext() {
  const auto position = static_cast<std::int32_t>(component_.SelectionStart());
  if (!jsonCaret_.schemaInformation) schemaCompletionList_.clear();
  bool restarted = false;
  ComputeJSONCaretContext(componentText_, jsonCaret_, position, Document().ContentVersion(),
                          SteadyClockMilliseconds, restarted);
  if (restarted) schemaCompletionList_.clear();
  LDocumentContextPanes* panes = PanesOf(Document());
  if (panes != nullptr && !panes->IsJSONPointerShownInStatusLine())
    ShowStatusParentPath(jsonCaret_.done, jsonCaret_.startTick, jsonCaret_.scanPosition,
                         jsonCaret_.position, BuildJSONParentPathText(jsonCaret_));
  // The hover has its own context and its own slices. It is moved on from here, so a tip can still
  // appear while the pointer rests and no further event arrives.
  UpdateJSONHover();
}

// `contextDirty_` is cleared only once the scan is finished, which keeps the request alive until
// then. After that it is cleared even if there is no pane to fill.
void LQuorriTextView::RefreshJSONContextPanes() {
  if (!jsonCaret_.done) return;  // tried again at the next idle call
  contextDirty_ = false;
  LDocumentContextPanes* panes = PanesOf(Document());
  if (panes == nullptr || !Document().IsJSONSchema() || !Document().IsShownInContextPanes()) return;
  // The flag is cleared on a copy because UpdateJSONCaretContext reads the flag of `jsonCaret_` to
  // decide whether the completion list is kept.
  LJSONCaretContext copy = jsonCaret_;
  copy.schemaInformation = false;
  std::u16string help;
  BuildJSONSchemaKeywordHelp(copy, help, Document().schemaDraft);
  panes->SetSchemaInfo(help, u"", u"");
}

// UpdateJSONHover comes here on each call while the pointer rests. The same text is not sent again
// while a tip is open, which would otherwise rebuild the tip each time.
void LQuorriTextView::ShowCallTip(std::int64_t position, const std::string& text) {
  if (text == shownCallTip_ && Send(kCallTipActive) != 0) return;
  shownCallTip_ = text;
  Send(kCallTipShow, W(position), reinterpret_cast<std::intptr_t>(text.c_str()));
}

// Picks one text by rank: an error at the position, then a warning, then a reference, and last the
// schema's help. A negative position means that nothing is hovered. Each branch sets the tip's
// style before ShowCallTip opens the tip.
void LQuorriTextView::UpdateJSONHover() {
  if (jsonHover_.position < 0) return;
  const std::int32_t position = jsonHover_.position;
  // Once the schema text has been looked up the context is complete, and scanning again would be
  // wasted work.
  if (!jsonHover_.schemaInformation) {
    bool restarted = false;
    ComputeJSONCaretContext(componentText_, jsonHover_, position, Document().ContentVersion(),
                            SteadyClockMilliseconds, restarted);
  }
  std::u16string text;
  auto findingAt = [&](int indicator, std::int32_t kind, unsigned int colour) {
    if (Send(kIndicatorValueAt, W(indicator), position) <= 0) return false;
    // `findings_` is keyed by the start of the marked range, not by the hovered position. With a
    // mark over 112 to 125 and the pointer at 120, the component returns 112 and that is the key
    // looked up. The kind is compared too, so an error is not shown in the warning colour.
    const std::int64_t start = Send(kIndicatorStart, W(indicator), position);
    auto found = findings_.find(start);
    if (found == findings_.end() || found->second->kind != kind) return false;
    Send(sci::kStyleSetBack, sci::kStyleCallTip, colour);
    Send(sci::kCallTipUseStyle, 0);
    text = found->second->description;
    return true;
  };
  // While annotations are shown neither kind of finding is looked up, and the tip is left to
  // references and schema help.
  if (!AreAnnotationsShown() && !findingAt(kIndicatorError, kValidateResultError, kTipError))
    findingAt(kIndicatorWarning, kValidateResultWarning, kTipWarning);
  if (text.empty() && Send(kIndicatorValueAt, kIndicatorReference, position) > 0) {
    Send(sci::kStyleSetBack, sci::kStyleCallTip, kTipReference);
    Send(sci::kCallTipUseStyle, 0);
    text = BuildReferenceHoverText(Document().analysisFindings, position);
  }
  if (text.empty()) {
    UseCallTipStyle();
    if (Document().IsJSONSchema()) {
      if (jsonHover_.done) BuildJSONSchemaKeywordHelp(jsonHover_, text, Document().schemaDraft);
    } else {
      // The lookup waits for the finished scan and sets `schemaInformation` itself. Without an
      // instance schema the flag stays unset and no tip appears; with one but no text found, the
      // hint below is shown.
      if (!jsonHover_.schemaInformation && jsonHover_.done) LookUpHoverSchemaInformation();
      if (jsonHover_.schemaInformation)
        text = !hoverSchemaText_.empty()
                   ? hoverSchemaText_
                   : u"Please set the selection to fill the Schema Info pane\nfor more "
                     u"information if available.";
    }
  }
  if (!text.empty()) ShowCallTip(position, PrepareAnnotationText(text));
}

void LQuorriTextView::LookUpHoverSchemaInformation() {
  // An instance with a schema: what the schema says at the hovered value,
  // found once per hover through the position's JSON Pointer.
  hoverSchemaText_.clear();
  const LQuorriDocument& document = Document();
  if (!document.HasInstanceSchema() || !component_.IsAttached()) return;
  std::u16string text, pointer, message;
  GetText(text);
  if (FindJSONPointerAtCaret(componentText_, text, jsonHover_.position, kJSONPathStylePointer,
                             pointer, message))
    document.SchemaInformationAt(pointer, hoverSchemaText_);
  // Set even when no pointer or no information was found. Otherwise each later call during the
  // same hover would copy and search the whole text again.
  jsonHover_.schemaInformation = true;
}

// Only begins the scan, with the stored position reset first so that the last hover's context is
// not taken for this one. The JSON tip itself comes from UpdateJSONHover.
void LQuorriTextView::OnDwellStart(int position) {
  if (position < 0 || !component_.IsAttached()) return;
  if (Document().Format() == kFormatJSON) {
    jsonHover_.position = -1;
    bool restarted = false;
    ComputeJSONCaretContext(componentText_, jsonHover_, position, Document().ContentVersion(),
                            SteadyClockMilliseconds, restarted);
  } else {
    xmlHover_.caretPosition = -1;
    ComputeXMLCaretContext(xmlHover_, position, kCaretScanSliceMs);
  }
}

// The position of -1 makes UpdateJSONHover return at once, so a scan cut short cannot open a tip
// after the pointer has left.
void LQuorriTextView::OnDwellEnd() {
  if (Document().Format() == kFormatJSON) {
    jsonHover_.position = -1;
    jsonHover_.done = false;
  } else {
    xmlHover_.caretPosition = -1;
    xmlHover_.scanComplete = false;
  }
  shownCallTip_.clear();
  Send(sci::kCallTipCancel);
}

// Only notes the target in the document; OpenPendingReference opens it later. A release that ends
// a selection is ignored, so dragging over a reference with Ctrl held does not follow it.
void LQuorriTextView::OnIndicatorRelease(int position, bool controlDown) {
  if (GetSelectionLength() != 0 || !controlDown) return;
  LQuorriDocument& document = Document();
  if (const LDocumentSchemaAnalysisFinding* finding =
          FindReferenceAtClick(document.analysisFindings, position)) {
    document.pendingReferencePath = finding->targetSchemaPath;
    document.pendingReferencePointer = finding->targetPointer;
    document.pendingReferenceOpen = true;
  }
}

// Completion -------------------------------------------------------------------

void LQuorriTextView::ShowCompletion() {
  // Character 0 is neither a quote nor a bracket, so a completion asked for by hand reaches
  // neither the JSON-LD list nor the closing of brackets.
  OnCharAdded(0);
}

// The settings have to be sent before the list, since the component splits the list by the
// separator when it opens it. `lengthEntered` counts the characters before the caret that already
// belong to the item; the component replaces them with the chosen entry.
void LQuorriTextView::ShowCompletionList(const std::string& list, const char* fillUps,
                                         int lengthEntered) {
  if (list.empty()) return;
  Send(sci::kAutoCSetFillUps, 0, reinterpret_cast<std::intptr_t>(fillUps));
  Send(kAutoCSetSeparator, '~');
  Send(kAutoCSetOrder, kOrderPerformSort);
  // With nothing typed yet the list stays open even if no entry matches. Once part of a word is
  // there, a list without a match closes itself.
  Send(kAutoCSetAutoHide, lengthEntered > 0 ? 1 : 0);
  Send(kAutoCShow, W(std::max(lengthEntered, 0)), reinterpret_cast<std::intptr_t>(list.c_str()));
}

// Completion goes first, and a bracket is closed only when no list was opened. With a selection
// neither is done.
void LQuorriTextView::OnCharAdded(int character) {
  const std::int64_t position = Send(sci::kGetCurrentPos);
  if (GetSelectionLength() != 0 || position < 0) return;
  if (Document().Format() == kFormatJSON) {
    if (ShowJSONCompletion(character, static_cast<int>(position))) return;
    CloseBracketAtLineEnd(character, position);
  } else if (Document().Format() == kFormatXML) {
    OnXMLCharAdded(character, position);
  }
}

void LQuorriTextView::CloseBracketAtLineEnd(int ch, std::int64_t position) {
  if (ch != '{' && ch != '[') return;
  const int wanted = ch == '{' ? kJSONScanStyleBrace : kJSONScanStyleBracket;
  // A bracket inside a string has the string's style and is left alone. This needs current styles,
  // which ShowJSONCompletion brings up to date for the line just before this call unless a list
  // was already open.
  if (componentText_.StyleAt(position - 1) != wanted) return;
  const std::int64_t lineEnd = component_.LineEndPosition(component_.LineFromPosition(position));
  for (std::int64_t p = position; p < lineEnd; ++p) {
    const char c = component_.CharAt(p);
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
  }
  InsertText(ch == '{' ? u"\n}" : u"\n]", -1);
  IndentLineLikePrevious(static_cast<int>(component_.LineFromPosition(position) + 1));
  Send(sci::kSetSel, W(position), static_cast<std::intptr_t>(position));
}

// Returns true when it has handled the key with a list, which stops OnCharAdded from closing a
// bracket. The steps run from cheap to costly: the line's styles, the decision, the innermost
// container, and the whole context only as a last resort.
bool LQuorriTextView::ShowJSONCompletion(int ch, int position) {
  LQuorriDocument& document = Document();
  if (Send(kAutoCActive) != 0 || document.Format() != kFormatJSON || position < 0) return false;
  // The caret's line with current styles (and the lexer's names).
  const std::int64_t line = component_.LineFromPosition(position);
  const std::int64_t lineStart = component_.PositionFromLine(line);
  const std::int64_t lineEnd = component_.LineEndPosition(line);
  // While the flag is set, MergeLexedPropertyNames accepts the names the lexer reports. It must
  // enclose the colouring call exactly, or names from ordinary colouring would be merged as well.
  completionColourising_ = true;
  // Colouring starts at the line or at the end of the styled text, whichever comes first, so no
  // unstyled gap is left. For a line from 200 to 240 with styles up to 150 it runs from 150 to
  // 240.
  Send(sci::kColourise, W(std::min<std::int64_t>(lineStart, Send(sci::kGetEndStyled))),
       static_cast<std::intptr_t>(lineEnd));
  completionColourising_ = false;

  const LJSONCompletionDecision decision = DecideJSONCompletion(componentText_, ch, position);
  // Where nothing is offered the caret's context is not needed: its scan
  // reads backwards through the text, a slice of time for each key typed.
  const bool jsonLDDocument = document.DocType() == kDocTypeJSONLD;
  if (decision.outcome == LJSONCompletionDecision::kNothing && !(ch == '"' && jsonLDDocument))
    return false;

  std::set<std::u16string> values;
  if (!document.currentPointerEntries.empty()) CollectSchemaPropertyNames(values);
  // The context of the caret after the typed character, as far as its
  // innermost container: deep in a large text the whole context is a long
  // way back, and only the schema's names of the container need it (below).
  const auto caret = static_cast<std::int32_t>(component_.SelectionStart());
  bool restarted = false;
  ComputeJSONCaretContext(componentText_, jsonCaret_, caret, document.ContentVersion(),
                          SteadyClockMilliseconds, restarted, kCaretScanSliceMs, kScanToInnermost);

  const std::u16string innermost = jsonCaret_.InnermostName();
  const bool jsonLDKey = jsonLDDocument && !jsonCaret_.entries.empty() &&
                         (innermost == u"@type" || innermost == u"@id");
  // The class names are fetched once and kept in the view; an empty result is asked for again at
  // the next matching key.
  if (jsonLDKey && jsonLDList_.empty())
    if (LDocumentContextPanes* panes = PanesOf(document))
      jsonLDList_ = JoinCompletionItems(panes->JSONLDClassNames());

  const std::int64_t foldParent = Send(kGetFoldParent, W(line));
  // A line without a fold parent gives -1, which the test below accepts, so the list is also
  // offered at the outermost level.
  const int parentBracket =
      foldParent >= 0 ? LastBracketStyleOnLine(componentText_, foldParent) : -1;
  if (ch == '"' && jsonLDKey && !jsonLDList_.empty() &&
      decision.firstStyle != kJSONScanStyleString && (parentBracket == -1 || parentBracket == 1)) {
    ShowCompletionList(jsonLDList_, "", 0);
    return true;
  }
  if (decision.outcome == LJSONCompletionDecision::kNothing) return false;

  if (decision.outcome == LJSONCompletionDecision::kValues) {
    if (values.empty()) {
      if (jsonCaret_.entries.empty()) return false;
      // With no values from the schema entries, a keyword in a schema document can still offer a
      // built-in list, for `format` and `$schema` alone.
      if (decision.firstStyle == kJSONScanStyleSchemaKeyword && document.IsJSONSchema()) {
        LCaseInsensitiveTextSet listed;
        if (innermost == u"format") CollectSchemaValueList(kValueListFormats, listed);
        if (innermost == u"$schema") CollectSchemaValueList(kValueListMetaSchemas, listed);
        values.insert(listed.begin(), listed.end());
      }
      if (values.empty()) return false;
    }
    schemaCompletionList_ = JoinCompletionItems(values);
    // The quote has to be in the text before the list opens, because the chosen entry is inserted
    // at the caret.
    if (decision.insertQuote) InsertText(u"\"", -1);
    ShowCompletionList(schemaCompletionList_.empty() ? knownNamesList_ : schemaCompletionList_, "",
                       decision.lengthEntered);
    return true;
  }

  // Names: while a member is being named the pointer still points at it, so
  // its parent's entries apply.
  std::vector<LSchemaEvaluationEntry> parentEntries;
  const std::vector<LSchemaEvaluationEntry>* entries = &document.currentPointerEntries;
  const std::u16string& pointer = document.CurrentLocation().pointer;
  // Compares the last segment of the known pointer with the member being named. For "/a/b" with
  // the caret in the name "b" they agree, so the entries of "/a" are used; those of "b" itself
  // would offer the names allowed one level too deep.
  if (!decision.prefix.empty() && !pointer.empty() && !jsonCaret_.entries.empty()) {
    std::u16string rest = pointer, segment, last;
    int index = -1;
    while (!rest.empty() && PopJSONPointerSegment(rest, segment, index)) last = segment;
    if (!last.empty() && last == innermost) {
      document.CollectSchemaSuggestionsForParent(parentEntries);
      entries = &parentEntries;
    }
  }
  // The set merges a name that several schema entries allow into one list item.
  std::set<std::u16string> names;
  for (const LSchemaEvaluationEntry& entry : *entries)
    for (const LElementsInfoData& row : entry.propertyRows) names.insert(row.name);
  // Between members and in text that does not parse yet the caret's pointer
  // job finds nothing new; the object the caret stands in, as the caret
  // context names it, then says which names the schema allows.
  // The container's pointer takes the whole context: the scan goes on.
  std::u16string container;
  if (names.empty() && !document.evaluationMap.empty()) {
    // If this slice does not finish the scan, ContainerPointer refuses the context and no list
    // opens for this key. A later key can carry the scan further.
    ComputeJSONCaretContext(componentText_, jsonCaret_, caret, document.ContentVersion(),
                            SteadyClockMilliseconds, restarted);
    if (ContainerPointer(jsonCaret_, container)) {
      parentEntries.clear();
      CollectEvaluationEntries(document.evaluationMap, container, parentEntries);
      for (const LSchemaEvaluationEntry& entry : parentEntries)
        for (const LElementsInfoData& row : entry.propertyRows) names.insert(row.name);
    }
  }
  if (names.empty()) return false;
  schemaCompletionList_ = JoinCompletionItems(names);
  if (decision.insertColon) {
    InsertText(Utf8ToUtf16(kJSONKeySeparator), -1);
    // The caret goes back in front of the inserted separator, so that the chosen name lands before
    // it and not after it.
    Send(sci::kSetSel, W(position), position);
  }
  ShowCompletionList(schemaCompletionList_.empty() ? knownNamesList_ : schemaCompletionList_, "",
                     decision.lengthEntered);
  return true;
}

// Names are only added here, so one that has since left the text stays in the list.
// ShowJSONCompletion falls back on `knownNamesList_` when its own list comes out empty.
void LQuorriTextView::MergeLexedPropertyNames(const std::set<std::u16string>& names) {
  if (!completionColourising_) return;
  lexedPropertyNames_.insert(names.begin(), names.end());
  // The known names: the document's keywords and every name the lexer met.
  std::set<std::u16string> known(lexedPropertyNames_);
  known.insert(Document().schemaKeywords.begin(), Document().schemaKeywords.end());
  knownNamesList_ = JoinCompletionItems(known);
}

void LQuorriTextView::OpenPendingReference() {
  LQuorriDocument& document = Document();
  if (!document.pendingReferenceOpen) return;
  // The flag is cleared before anything is opened, so one click leads to one attempt, even without
  // panes. Path and pointer are copied first because the document itself is handed to the call and
  // its pending fields may change meanwhile.
  document.pendingReferenceOpen = false;
  const std::u16string path = document.pendingReferencePath;
  const std::u16string pointer = document.pendingReferencePointer;
  if (LDocumentContextPanes* panes = PanesOf(document))
    panes->OpenSchemaDefinition(path, pointer, document);
}
