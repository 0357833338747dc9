#include "editor/document/LQuorriDocument.h"

#include <wx/window.h>

#include <atomic>
#include <ctime>

#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriViewFactory.h"
#include "editor/document/TextReplacement.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

std::atomic<std::uint64_t> nextDocumentSerial{1};

// Larger changes of the text view's text replace it whole.
constexpr size_t kInPlaceReplacementBytes = 4u << 20;

// The extension table's "no entry" format.
constexpr std::int32_t kNoEntryFormat = 5;

// The history database keeps a pool association as "<<" + name + ">>".
std::u16string JSONAssociationEntry(const LDocumentAssociations& associations) {
  if (!associations.jsonSchemaPath.empty()) return associations.jsonSchemaPath;
  if (!associations.schemaPoolName.empty()) return u"<<" + associations.schemaPoolName + u">>";
  return {};
}

void RedrawParentOf(LQuorriView& view) {
  wxWindow* window = view.GetWindow();
  if (!window || !window->GetParent()) return;
  window->GetParent()->Refresh(true);
  window->GetParent()->Update();
}

}  // namespace

LQuorriDocument::LQuorriDocument(LDocumentLoader* loader, LColorScheme& colors,
                                 LAppOptions& settings, LQuorriViewFactory& views,
                                 LQuorriDocumentHost* host)
    : loader_(loader),
      colors_(colors),
      settings_(settings),
      host_(host),
      serial_(nextDocumentSerial.fetch_add(1)),
      textView_(views.CreateTextView(*this, colors)),
      largeFileView_(views.CreateLargeFileView(*this, colors, settings)),
      gridView_(views.CreateGridView(*this, colors)),
      schemaView_(views.CreateJSONSchemaView(*this, colors)) {}

LQuorriDocument::~LQuorriDocument() {
  if (backgroundCancel_) backgroundCancel_->store(true);
  if (host_) {
    std::u16string path = path_;
    NormalizeFolderPath(path, true);
    host_->SetFileAssociation(path, associations_, JSONAssociationEntry(associations_));
  }
}

LQuorriView& LQuorriDocument::View(int kind) const {
  switch (kind) {
    case kViewLargeFile:
      return *largeFileView_;
    case kViewGrid:
      return *gridView_;
    case kViewJSONSchema:
      return *schemaView_;
    default:
      return *textView_;
  }
}

LQuorriView* LQuorriDocument::GetActiveView() const {
  if (viewKind_ < kViewText || viewKind_ > kViewJSONSchema) return nullptr;
  return &View(viewKind_);
}

bool LQuorriDocument::SwitchView(int kind, bool setFocus, const std::u16string* text,
                                 int formatHint) {
  if (kind == viewKind_) return true;
  LQuorriView* oldView = GetActiveView();
  const bool broughtText = text != nullptr;
  if (kind < kViewText || kind > kViewJSONSchema) return false;
  // The large-file view is only ever the first view of a document.
  if (oldView && kind == kViewLargeFile) return false;

  std::u16string moved;
  std::unique_ptr<LViewLocation> location;
  if (oldView) {
    oldView->Hide();
    // The caret goes to the same place in the new view, also when the
    // caller brings the text.
    if (text) {
      location = oldView->SaveCaretLocation();
    } else {
      location = oldView->GetTextAndCaretLocation(moved);
      text = &moved;
    }
  }
  const int oldKind = viewKind_;
  // The content moves, it does not change: the new view filling itself
  // leaves the document as modified as it was.
  const bool wasModified = modified_;
  bool keptHistory = false;
  const bool switched = SwitchToNewView(kind, oldView, setFocus, text, formatHint, keptHistory);
  if (!oldView) {
    // The first view holds the file's content, or a new document's.
    if (switched) savedInView_[viewKind_] = true;
    return switched;
  }
  if (switched) {
    oldView->Reset();
    LQuorriView& current = *GetActiveView();
    // A view shown for the first time, or after the options changed, takes the current font.
    if (host_)
      if (const LFontSetting* font = host_->ViewFont()) current.ApplyFont(*font);
    RedrawParentOf(current);
    modified_ = wasModified;
    if (!modified_) {
      savedInView_[viewKind_] = true;
      current.SetSavePoint();
    } else if (!keptHistory) {
      // A history that starts here has no state that is the file's.
      savedInView_[viewKind_] = false;
    }
    if (location) current.RestoreCaretLocation(location.get());
    textHistoryBeneath_ =
        oldKind == kViewText && viewKind_ != kViewText && !broughtText && textViewFilled_;
  } else {
    viewKind_ = oldKind;
    oldView->Show(true);
  }
  return switched;
}

bool LQuorriDocument::CanStepTextHistory(bool undo) const {
  if (!textHistoryBeneath_ || viewKind_ == kViewText || viewKind_ == kViewLargeFile) return false;
  return undo ? textView_->CanUndo() : textView_->CanRedo();
}

bool LQuorriDocument::StepTextHistory(bool undo) {
  if (!CanStepTextHistory(undo)) return false;
  LQuorriView& view = *GetActiveView();
  auto step = [this](bool back) {
    if (back)
      textView_->Undo();
    else
      textView_->Redo();
  };
  // Steps through texts the view cannot show (typing passes through such
  // texts) until one it can; none: every step is taken back again and the
  // view, which refused them all, is as it was.
  const bool wasModified = modified_;
  std::u16string text;
  int taken = 0;
  bool shown = false;
  while (undo ? textView_->CanUndo() : textView_->CanRedo()) {
    step(undo);
    ++taken;
    textView_->GetText(text);
    if ((shown = view.SetText(text, kEmptyUndo, kNoSavePoint, kKeepAssociation))) break;
  }
  if (!shown) {
    while (taken-- > 0) step(!undo);
    modified_ = wasModified;
    return false;
  }
  // The text view's save point tells whether this is the file's content.
  LEditingComponent* component = textView_->EditingComponent();
  const bool atFile = savedInView_[kViewText] && component && !component->IsModified();
  savedInView_[viewKind_] = atFile;
  if (atFile) view.SetSavePoint();
  modified_ = !atFile;
  // The view shows the place of the step, as the text view's caret has it.
  if (std::unique_ptr<LViewLocation> location = textView_->SaveCaretLocation())
    view.RestoreCaretLocation(location.get());
  return true;
}

bool LQuorriDocument::SwitchToNewView(int kind, LQuorriView* oldView, bool setFocus,
                                      const std::u16string* text, int formatHint,
                                      bool& keptHistory) {
  // The text a new document starts with.
  std::u16string_view newText;
  if (formatHint == kFormatXML) newText = kNewXMLDocumentText;
  if (formatHint == kFormatJSON) newText = kNewJSONDocumentText;

  if (kind == kViewText) {
    const std::u16string_view content = text ? std::u16string_view(*text) : newText;
    // Back in the text view the other view's changes are one more undo step
    // of the history the text view kept, its save point included.
    if (oldView && textViewFilled_) {
      ReplaceTextAsOneStep(content);
      textView_->Show(setFocus);
      RedrawParentOf(*textView_);
      viewKind_ = kViewText;
      keptHistory = true;
      return true;
    }
    ShowTextInTextView(content, setFocus);
    return true;
  }
  LQuorriView& view = View(kind);
  if (kind == kViewLargeFile) {
    // The large-file view reads the document's file itself.
    if (!view.SetText({}, kEmptyUndo, kSetSavePoint, kKeepAssociation)) return false;
    view.Show(setFocus);
    viewKind_ = kViewLargeFile;
    return true;
  }
  if (kind == kViewJSONSchema) {
    const bool accepted = text ? formatHint == kFormatJSON || formatHint == kFormatUndetermined
                               : formatHint == kFormatJSON;
    if (!accepted) return false;
  }
  // A grid or schema view takes a text, or a new document's text, or (a new
  // grid of no known format) nothing.
  const bool taken = text ? view.SetText(*text, kEmptyUndo, kNoSavePoint, kKeepAssociation)
                          : view.SetText(newText, kEmptyUndo, kSetSavePoint, kKeepAssociation);
  if (taken) {
    view.Show(setFocus);
    viewKind_ = kind;
    return true;
  }
  // A document being opened that its first view cannot show opens as text.
  if (oldView) return false;
  ShowTextInTextView(text ? std::u16string_view(*text) : newText, setFocus);
  return true;
}

void LQuorriDocument::ShowTextInTextView(std::u16string_view text, bool setFocus) {
  LQuorriTextViewBase& view = *textView_;
  if (text.size() > kWordWrapLimitChars && view.IsWordWrapOn()) view.ToggleWordWrap();
  view.SetText(text, kEmptyUndo, kNoSavePoint, kKeepAssociation);
  textViewFilled_ = true;
  view.Show(setFocus);
  RedrawParentOf(view);
  viewKind_ = kViewText;
}

void LQuorriDocument::ReplaceTextAsOneStep(std::u16string_view text) {
  LEditingComponent* component = textView_->EditingComponent();
  const std::string utf8 = component ? Utf16ToUtf8(text) : std::string();
  const LTextChange change =
      component ? FindTextChange(component->Text(), utf8) : LTextChange{0, 1, 1};
  if (change.IsEmpty()) return;
  // A small change is made in place; a large one (a reformatted document)
  // replaces the text at once, still as one undo step.
  if (component &&
      change.oldEnd - change.start + change.newEnd - change.start <= kInPlaceReplacementBytes)
    ReplaceChangedText(*component, utf8);
  else
    textView_->SetText(text, kKeepUndo, kNoSavePoint, kKeepAssociation);
}

void LQuorriDocument::ApplySyntaxMode() {
  int syntax = kSyntaxXML;
  if (format_ == kFormatJSON) syntax = kSyntaxJSON;
  if (format_ == kFormatYAML) syntax = kSyntaxYAML;
  textView_->SetupLexer(syntax, kColourise, kUnlessChanged);
}

bool LQuorriDocument::SetText(std::u16string_view text, bool clearUndo, bool setSavePoint) {
  useBuiltInGrammars = false;
  LQuorriView* view = GetActiveView();
  if (!view) return false;
  // Content from elsewhere is no step of the text view's history.
  if (viewKind_ != kViewText) textHistoryBeneath_ = false;
  if (setSavePoint) {
    // The content is the file's again: earlier save points of other views are not.
    savedInView_.fill(false);
    savedInView_[viewKind_] = true;
  }
  if (viewKind_ == kViewText && !clearUndo && !setSavePoint && textViewFilled_) {
    // The caret, the marks and the history outside the change stay.
    ReplaceTextAsOneStep(text);
  } else if (!view->SetText(text, clearUndo, setSavePoint, false)) {
    return false;
  }
  if (viewKind_ == kViewText) textViewFilled_ = true;
  ApplyFormatRule();
  ApplySyntaxMode();
  return true;
}

void LQuorriDocument::GetText(std::u16string& text) const {
  if (LQuorriView* view = GetActiveView()) view->GetText(text);
}

std::u16string& LQuorriDocument::GetDisplayName(std::u16string& name) const {
  if (!title_.empty()) {
    name = title_;
  } else if (!path_.empty()) {
    std::u16string folder;
    name = SplitPathFileAndFolder(path_, folder);
  } else {
    name.clear();
  }
  return name;
}

std::u16string LQuorriDocument::DisplayName() const {
  std::u16string name;
  return GetDisplayName(name);
}

void LQuorriDocument::UpdateDocTypeFromName() {
  std::u16string extension;
  SplitFileExtension(DisplayName(), extension);
  if (EqualsNoCase(extension, u"sch")) docType_ = kDocTypeSchematron;
}

const LFileExtensionEntry* LQuorriDocument::FindEntryForName(std::u16string_view name) const {
  if (!host_ || name.find(u'.') == std::u16string_view::npos) return nullptr;
  std::u16string extension;
  SplitFileExtension(name, extension);
  if (extension.empty()) return nullptr;
  for (const LFileExtensionEntry& entry : host_->FileExtensions().Entries)
    if (EqualsNoCase(entry.Extension, extension)) return &entry;
  return nullptr;
}

const LFileExtensionEntry* LQuorriDocument::FindFileExtensionEntry() const {
  return FindEntryForName(DisplayName());
}

void LQuorriDocument::ApplyEntryFormat(const LFileExtensionEntry& entry) {
  if (entry.Format == kFormatJSON) {
    format_ = kFormatJSON;
  } else if (entry.Format == kFormatYAML) {
    format_ = kFormatYAML;
  } else {
    format_ = kFormatXML;  // XML and generic text alike
  }
  if (entry.Type == 3) docType_ = kDocTypeSchematron;
  if (entry.Type == 4) docType_ = kDocTypeJSONLD;
}

int LQuorriDocument::DetectFormatFromContent() const {
  if (viewKind_ != kViewText) return kFormatUndetermined;
  const int syntax = textView_->DetectSyntax(false);
  if (syntax == kSyntaxXML) return kFormatXML;
  if (syntax == kSyntaxJSON) return kFormatJSON;
  return kFormatUndetermined;
}

void LQuorriDocument::ApplyFormatRule() {
  const LFileExtensionEntry* entry = FindFileExtensionEntry();
  if (entry && entry->Format != kNoEntryFormat) {
    ApplyEntryFormat(*entry);
  } else if (format_ == kFormatUndetermined) {
    format_ = DetectFormatFromContent();
  }
}

void LQuorriDocument::SetAssociations(const LDocumentAssociations& associations) {
  associations_ = associations;
  UpdateSchemaKeywordList();
  int syntax = kSyntaxXML;
  if (associations_.isJSONSchema) format_ = kFormatJSON;
  if (format_ == kFormatJSON) syntax = kSyntaxJSON;
  if (format_ == kFormatYAML) syntax = kSyntaxYAML;
  textView_->SetupLexer(syntax, kColourise, kForceLexer);
}

void LQuorriDocument::SetPath(std::u16string_view path, bool skipAssociationLookup) {
  path_ = path;
  title_.clear();
  UpdateDocTypeFromName();
  if (!host_) return;
  if (!skipAssociationLookup) {
    std::u16string normalised = path_;
    NormalizeFolderPath(normalised, true);
    LDocumentAssociations associations;
    std::u16string jsonEntry;
    if (host_->GetFileAssociation(normalised, associations, jsonEntry)) {
      if (jsonEntry.size() > 4 && jsonEntry.starts_with(u"<<")) {
        associations.schemaPoolName = jsonEntry.substr(2, jsonEntry.size() - 4);
      } else {
        associations.jsonSchemaPath = jsonEntry;
      }
      SetAssociations(associations);
    }
  }
  const LFileExtensionEntry* entry = FindEntryForName(path_);
  fileRecord_.SetPath(path_.c_str());
  fileRecord_.SetTimeStamp(static_cast<std::int64_t>(std::time(nullptr)));
  UpdateFileRecordFromShell(fileRecord_);
  if (entry && entry->Format != kNoEntryFormat) {
    ApplyEntryFormat(*entry);
  } else if (format_ == kFormatUndetermined) {
    format_ = DetectFormatFromContent();
  }
  ApplySyntaxMode();
  UpdateDocTypeFromName();
}

bool LQuorriDocument::IsModified(bool commitPendingEdit) const {
  if (commitPendingEdit)
    if (LQuorriView* view = GetActiveView()) view->CommitPendingEdit();
  return modified_;
}

void LQuorriDocument::MarkModified() {
  LQuorriView* view = GetActiveView();
  if (view && view->IsEditable()) modified_ = true;
}

void LQuorriDocument::MarkUnmodified() {
  LQuorriView* view = GetActiveView();
  // Only a save point that holds the file's content makes the document clean.
  if (view && view->IsEditable() && savedInView_[viewKind_]) modified_ = false;
}
