// What the schema says at the caret of a document, and the JSON editing
// operations that rewrite its text.

#include <memory>

#include "editor/document/DocumentContextPanes.h"
#include "editor/document/JSONEditingOperations.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "foundation/LAppOptions.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONParseLevel.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaInstanceLookup.h"

namespace {

// The instance path of the schema walk: member names quoted, indexes as
// they are.
std::vector<std::u16string> InstancePathSegments(const std::u16string& pointer) {
  // Pops one segment at a time until the pointer is used up. A segment reported with an index of 0
  // or more is kept bare, the others get quotes: "/items/0/name" becomes "items" in quotes, 0
  // without them, and "name" in quotes.
  std::vector<std::u16string> segments;
  std::u16string rest = pointer, segment;
  int index = -1;
  while (!rest.empty() && PopJSONPointerSegment(rest, segment, index))
    segments.push_back(index >= 0 ? segment : u"\"" + segment + u"\"");
  return segments;
}

}  // namespace

// Leaves the set empty for a document that is not a schema, without touching the lexer. For a
// schema the set is filled before the lexer is set up again, and the text is recoloured by force.
void LQuorriDocument::UpdateSchemaKeywordList() {
  schemaKeywords.clear();
  if (!associations_.isJSONSchema) return;
  for (std::u16string_view keyword : JSONSchemaKeywordNames()) schemaKeywords.emplace(keyword);
  textView_->SetupLexer(kSyntaxJSON, kColourise, kForceLexer);
}

// Tests the same two sources that CollectPointerEntries reads: the evaluations of a validation
// run, or a schema of the tree kind. The two methods have to change together.
bool LQuorriDocument::HasInstanceSchema() const {
  return !evaluationMap.empty() || (schemaRoot && schemaSource.kind == kSchemaSourceTree);
}

void LQuorriDocument::CollectPointerEntries(const std::u16string& pointer,
                                            std::vector<LSchemaEvaluationEntry>& entries) const {
  // Recorded evaluations take precedence: once there are some, the schema tree is not consulted,
  // even if they hold nothing for this pointer.
  if (!evaluationMap.empty()) {
    CollectEvaluationEntries(evaluationMap, pointer, entries);
    return;
  }
  if (!schemaRoot || schemaSource.kind != kSchemaSourceTree) return;
  LJSONSchemaNode* start = schemaRoot.get();
  // A document root with a single child only wraps the actual schema, so the walk starts at that
  // child.
  if (start->IsDocumentRoot() && start->GetChildCount() == 1) start = start->GetChildren()[0];
  LJSONSchemaInstanceLookup lookup;
  lookup.loader = loader_;
  FindSchemaNodesForInstancePath(start, InstancePathSegments(pointer), LJSONInstanceValueInfo(),
                                 lookup, false);
  // Segments left over mean that the walk stopped before the end of the pointer, so no entry is
  // made for it.
  if (!lookup.remainingSegments.empty() || lookup.results.empty() || lookup.results.back().empty())
    return;
  const LJSONSchemaWalkContext& found = lookup.results.front().back();
  // Only these three fields are filled. The schema path and pointer keep their defaults, and
  // UpdateSchemaInfoPane passes them on like that.
  LSchemaEvaluationEntry entry;
  entry.propertyRows = found.propertyRows;
  entry.informationText = found.informationText;
  entry.valueTexts = found.enumerationTexts;
  entries.push_back(std::move(entry));
}

// Takes the first entry with a non-empty information text and passes over those without. On false,
// `text` is left as it was.
bool LQuorriDocument::SchemaInformationAt(const std::u16string& pointer,
                                          std::u16string& text) const {
  std::vector<LSchemaEvaluationEntry> entries;
  CollectPointerEntries(pointer, entries);
  for (const LSchemaEvaluationEntry& entry : entries) {
    if (entry.informationText.empty()) continue;
    text = entry.informationText;
    return true;
  }
  return false;
}

// Collects the entries for the caret's pointer anew and then refreshes both panes, which read
// currentPointerEntries. Without `force` it does nothing while the location carries the current
// schema version; ReceiveValidationFinished forces it, because new evaluations have arrived.
void LQuorriDocument::OnCurrentPointerChanged(bool force) {
  if (!force && currentLocation_.schemaVersion == schemaVersion) return;
  currentPointerEntries.clear();
  CollectPointerEntries(currentLocation_.pointer, currentPointerEntries);
  UpdateElementsPane();
  UpdateSchemaInfoPane();
  // Raises the version and stamps the location with it, so the next unforced call returns at once
  // until either of the two changes. A forced call leaves both as they are.
  if (!force) currentLocation_.schemaVersion = ++schemaVersion;
}

// The context panes are shared by the open documents, so only the active one may write to them,
// and only while the editor's tab is shown.
bool LQuorriDocument::IsShownInContextPanes() const {
  LDocumentContextPanes* panes = host_ ? host_->ContextPanes() : nullptr;
  return panes && panes->IsEditorTabShown() && host_->ActiveDocument() == this;
}

// Joins the property rows of all entries in their order, without removing duplicates. Another
// format than JSON gives no rows and so clears the pane.
void LQuorriDocument::UpdateElementsPane() {
  if (!IsShownInContextPanes()) return;
  LDocumentContextPanes& panes = *host_->ContextPanes();
  std::vector<LElementsInfoData> rows;
  if (format_ == kFormatJSON)
    for (const LSchemaEvaluationEntry& entry : currentPointerEntries)
      rows.insert(rows.end(), entry.propertyRows.begin(), entry.propertyRows.end());
  if (rows.empty()) {
    panes.ClearElements();
  } else {
    panes.ShowElements(rows);
  }
}

// Unlike the elements pane, this one shows only the first entry. Without an entry it is given
// empty strings, which replace what was shown for the previous location. A schema document leaves
// the pane alone.
void LQuorriDocument::UpdateSchemaInfoPane() {
  if (associations_.isJSONSchema || !IsShownInContextPanes()) return;
  const LSchemaEvaluationEntry* first = format_ == kFormatJSON && !currentPointerEntries.empty()
                                            ? &currentPointerEntries.front()
                                            : nullptr;
  host_->ContextPanes()->SetSchemaInfo(first ? first->informationText : u"",
                                       first ? first->schemaPath : u"",
                                       first ? first->schemaPointer : u"");
}

void LQuorriDocument::CollectSchemaSuggestionsForParent(
    std::vector<LSchemaEvaluationEntry>& entries) const {
  std::u16string parent;
  // Returns before the clear, so without a schema or a parent pointer the caller's entries stay as
  // they were.
  if (!schemaRoot || !ParentJSONPointer(currentLocation_.pointer, parent)) return;
  entries.clear();
  CollectEvaluationEntries(evaluationMap, parent, entries);
}

void LQuorriDocument::CollectElementInfoByName(const std::u16string& pointer,
                                               std::vector<LElementsInfoData>& rows) const {
  ::CollectElementInfoByName(evaluationMap, pointer, rows);
}

void LQuorriView::CollectSchemaPropertyNames(std::set<std::u16string>& names) const {
  ::CollectSchemaPropertyNames(Document().currentPointerEntries, names);
}

// One level of indentation as the settings have it: a tab, or as many spaces as the tab width, so
// a width of 4 gives four spaces.
std::u16string LQuorriDocument::IndentUnit() const {
  if (settings_.TextViewUseTabForIndent) return u"\t";
  return std::u16string(settings_.TextViewTabWidth, u' ');
}

// JSON editing ------------------------------------------------------------------

void LQuorriDocument::UnescapeJSONText() {
  if (viewKind_ != kViewText) return;
  LEditingComponent* component = textView_->EditingComponent();
  if (!component) return;
  std::u16string text;
  textView_->GetSelectedText(text);
  const int selectionStart = textView_->GetSelectionStart();
  // With nothing selected, the token at the caret is looked up in the styled text and selected, so
  // that the replacement below covers exactly this token.
  if (text.empty() && selectionStart >= 0) {
    const LStyledTextReader* styled = textView_->StyledText();
    std::int64_t start = 0, end = 0;
    if (!styled || !FindUnescapeTokenRange(*styled, selectionStart, start, end)) return;
    textView_->SetSelection(static_cast<int>(start), static_cast<int>(end));
    textView_->GetSelectedText(text);
  }
  if (text.empty()) return;
  component->ReplaceSelection(Utf16ToUtf8(UnescapeJSONTextForEditor(text)));
}

LConvertToRefOutcome LQuorriDocument::ConvertSubschemaToRef() {
  if (!host_ || format_ != kFormatJSON || viewKind_ != kViewText || !associations_.isJSONSchema)
    return LConvertToRefOutcome::kNoSubschemaKeyword;
  // The pointer must have been computed for the current text; after an edit it could name a
  // different subschema. The root, with its empty pointer, cannot be converted.
  if (currentLocation_.contentVersion != contentVersion_ || currentLocation_.pointer.empty())
    return LConvertToRefOutcome::kNoSubschemaKeyword;
  std::u16string text, converted, reference;
  GetText(text);
  const LConvertToRefOutcome outcome = ConvertSubschemaToRefInText(
      text, currentLocation_.pointer, IndentUnit(), converted, reference);
  // Nothing has been changed at this point. The user is told only if the outcome has a refusal
  // text; the caller gets the outcome in either case.
  if (outcome != LConvertToRefOutcome::kConverted) {
    if (const std::u16string refusal = ConvertToRefRefusalText(outcome, currentLocation_.pointer);
        !refusal.empty())
      host_->Ask(refusal, LQuestion::Ok, LMessageIcon::Warning);
    return outcome;
  }
  if (!SetText(converted, false, false)) return LConvertToRefOutcome::kPatchFailed;
  // Works on the new text, so it has to follow SetText; the reference comes from the conversion.
  GoToJSONPointer(reference);
  return outcome;
}

// Works on the selection, or on the whole text when nothing is selected. The result is built in a
// buffer first, so input that fails to parse leaves the document unchanged.
void LQuorriDocument::SurroundWithArray() {
  if (!host_ || viewKind_ != kViewText) return;
  LEditingComponent* component = textView_->EditingComponent();
  if (!component) return;
  std::u16string text;
  textView_->GetSelectedText(text);
  const bool whole = text.empty();
  if (whole) GetText(text);
  if (text.empty()) return;
  LMemChunkBuffer buffer;
  // An indent of -1 stands for tabs; otherwise it is the number of spaces for each level.
  const int indent =
      settings_.TextViewUseTabForIndent ? -1 : static_cast<int>(settings_.TextViewTabWidth);
  if (!ParseJSONUntilWellFormedError(text, &buffer, indent)) {
    host_->Ask(u"Unable to surround JSON content with array.", LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  std::u16string surrounded;
  buffer.ToString(surrounded, true);
  // The whole text is exchanged through SetText, since there is no selection to replace; a
  // selection is replaced in the editor, which takes UTF-8.
  if (whole) {
    SetText(surrounded, false, false);
  } else {
    component->ReplaceSelection(Utf16ToUtf8(surrounded));
  }
  MarkModified();
}
