#pragma once
// One open file, or one new text, of the editor window. The document owns
// its four views and shows its content in one of them; the content lives only
// in the current view, which the document reads and writes through the view
// interface. It knows where the content came from, its format and encoding,
// keeps the snapshot its background jobs work on, and carries the state that
// validation, results and the editing commands keep per document. Everything
// here runs on the user-interface thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/DocumentPreviewPane.h"
#include "editor/document/LContentSnapshot.h"
#include "editor/document/LDocumentJobs.h"
#include "editor/document/LQuorriTextViewBase.h"
#include "editor/document/SchemaSuggestionLists.h"
#include "foundation/DocumentRecords.h"
#include "foundation/FileRecordStore.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextEncoding.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"

// Why the conversion to a "$ref" changed nothing (editor/document/JSONEditingOperations.h).
enum class LConvertToRefOutcome;
class LDocumentLoader;
class LDocumentValidationServices;
class LJSONNode;
class LJSONSchemaNode;
class LQuorriDocumentHost;
class LQuorriViewFactory;
class LXMLInfo;
class LXMLCatalog;
struct LXMLCaretContext;
struct LDocumentXMLGrammar;
struct LFileExtensionEntry;

// Document formats.
inline constexpr int kFormatXML = 0;
inline constexpr int kFormatJSON = 1;
inline constexpr int kFormatYAML = 2;
inline constexpr int kFormatUndetermined = 3;  // decided from the content; coloured as XML

// Document types.
inline constexpr int kDocTypeNone = 0;
inline constexpr int kDocTypeSchematron = 1;
inline constexpr int kDocTypeJSONLD = 3;

// The texts of a new document, by format hint.
inline constexpr std::u16string_view kNewXMLDocumentText =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
inline constexpr std::u16string_view kNewJSONDocumentText = u"{\n\t\n}\n";

// The background jobs, as bits of the enabled-jobs mask.
enum LDocumentJob : std::uint32_t {
  kJobValidation = 1,
  kJobPointerAtCaret = 2,
  kJobSampleData = 4,
  kJobSchemaGeneration = 8,
  kJobSampleHighlight = 0x100,  // not a bit of the mask: requested with the caret
};

// The switches of StartBackgroundJSONValidation by name.
inline constexpr bool kValidateInteractively = true;  // the user asked: the findings are shown
inline constexpr bool kValidateQuietly = false;
inline constexpr bool kGenerateFixes = true;

// The directions of StepTextHistory.
inline constexpr bool kUndoStep = true;
inline constexpr bool kRedoStep = false;

// Quiet time after the last request before a job starts (milliseconds).
inline constexpr std::uint32_t kQuietPointerAtCaretMs = 200;
inline constexpr std::uint32_t kQuietSampleHighlightMs = 200;
inline constexpr std::uint32_t kQuietSampleParseMs = 250;
inline constexpr std::uint32_t kQuietSchemaGenerationMs = 250;
inline constexpr std::uint32_t kQuietValidationMs = 150;
// Jobs of one kind that may run at once for a document.
inline constexpr int kMaxRunningJobsOfAKind = 2;

// A text longer than this turns word wrap off in the text view.
inline constexpr std::size_t kWordWrapLimitChars = 10000000;

// A JSON Pointer with the place and content it was computed for.
struct LJSONPointerLocation {
  std::u16string pointer;
  std::int32_t line = -1;  // 1-based; -1 unknown
  std::int32_t column = -1;
  std::uint64_t contentVersion = 0;
  std::uint64_t schemaVersion = 0;
  std::int32_t number = 0;
};

// Pending requests, their tick counts and the running counters of the
// background jobs.
struct LDocumentJobRequests {
  std::uint32_t enabledMask = 0xFF;
  bool validationPending = false;
  std::uint32_t validationTick = 0;
  bool schemaGenerationPending = false;
  std::uint32_t schemaGenerationTick = 0;
  bool sampleParsePending = false;
  std::uint32_t sampleParseTick = 0;
  bool pointerAtCaretPending = false;
  std::uint32_t pointerAtCaretTick = 0;
  bool sampleHighlightPending = false;
  std::uint32_t sampleHighlightTick = 0;
  std::int32_t runningValidations = 0;
  std::int32_t runningSchemaGenerations = 0;
  std::int32_t runningPointerAtCaret = 0;
};

class LQuorriDocument {
public:
  // The loader and host are lent and may be null (no application object);
  // the factory makes the four views at once. Their windows are made by the
  // editor window (CreateDocumentViews, editor/views/LQuorriViewsParent.h),
  // which hands the document the window that holds them.
  LQuorriDocument(LDocumentLoader* loader, LColorScheme& colors, LAppOptions& settings,
                  LQuorriViewFactory& views, LQuorriDocumentHost* host);
  LQuorriDocument(const LQuorriDocument&) = delete;
  LQuorriDocument& operator=(const LQuorriDocument&) = delete;
  // Writes the file association to the history database first.
  virtual ~LQuorriDocument();

  // Views ------------------------------------------------------------------

  // Makes `kind` the current view, moving the content there, or, without a
  // text, filling a new document by `formatHint`. False, with nothing
  // changed, when the view cannot take the content.
  bool SwitchView(int kind, bool setFocus, const std::u16string* text, int formatHint);
  // The current view; null before the first view was chosen.
  LQuorriView* GetActiveView() const;
  int ViewKind() const { return viewKind_; }
  LQuorriTextViewBase& TextView() const { return *textView_; }
  LQuorriView& View(int kind) const;
  // The window that holds the view windows (the document's tab); null before
  // the editor window made it.
  wxWindow* ViewsParent() const { return viewsParent_; }
  void SetViewsParent(wxWindow* window) { viewsParent_ = window; }
  void ShowTextInTextView(std::u16string_view text, bool setFocus);
  void ApplySyntaxMode();
  // One history across the views: a grid filled from the text view shows
  // that view's text, so when the grid has no step of its own left to take
  // back, Undo and Redo go on through the text view's steps, and the grid
  // shows where each one leads (steps whose text the grid cannot show are
  // passed over). The save point stays where the file is. False, with
  // nothing changed, when there is no such step.
  bool CanStepTextHistory(bool undo) const;
  bool StepTextHistory(bool undo);

  // Content and identity -----------------------------------------------------

  // Replaces the content of the current view and applies the format rule.
  bool SetText(std::u16string_view text, bool clearUndo, bool setSavePoint);
  // The whole content of the current view; unchanged without one.
  void GetText(std::u16string& text) const;
  void SetPath(std::u16string_view path, bool skipAssociationLookup);
  const std::u16string& Path() const { return path_; }
  // The file's information as it was read when the path was set, saved or reloaded.
  const WSFileRecord& FileRecord() const { return fileRecord_; }
  void SetTitle(std::u16string_view title) { title_ = title; }
  const std::u16string& Title() const { return title_; }
  // The title, else the path's file name, else empty.
  std::u16string& GetDisplayName(std::u16string& name) const;
  std::u16string DisplayName() const;
  void UpdateDocTypeFromName();
  // The file-extension entry of the display name's extension, or null.
  const LFileExtensionEntry* FindFileExtensionEntry() const;
  // The format rule: the file-extension entry decides, else an undetermined
  // format is decided from the content of the current view.
  void ApplyFormatRule();

  // The XML information of the content (format XML only); `fullRead` reads
  // the whole document, otherwise up to the root element's start tag.
  bool GetXMLInfo(LXMLInfo& info, bool fullRead) const;
  bool SelectByXPath(std::u16string_view xpath);

  bool IsModified(bool commitPendingEdit) const;
  // A view reports that its save point was left or reached.
  void MarkModified();
  void MarkUnmodified();

  int Format() const { return format_; }
  void SetFormat(int format) { format_ = format; }
  int DocType() const { return docType_; }
  void SetDocType(int type) { docType_ = type; }
  TextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  bool HasByteOrderMark() const { return byteOrderMark_; }
  bool IsBigEndian() const { return bigEndian_; }
  void SetByteOrder(bool byteOrderMark, bool bigEndian) {
    byteOrderMark_ = byteOrderMark;
    bigEndian_ = bigEndian;
  }
  const LDocumentAssociations& Associations() const { return associations_; }
  // Stores the associations (the Quick Associations commands refresh what follows).
  void SetAssociations(const LDocumentAssociations& associations);
  bool IsJSONSchema() const { return associations_.isJSONSchema; }

  // Files -------------------------------------------------------------------

  // Writes the content to its file (asking for a path when it has none, for
  // a URL or with `saveAs`) in the encoding of its declaration or the one it
  // was read in, keeping the byte-order mark. The old file stays as it was
  // when writing fails.
  bool Save(bool saveAs);
  // Reads the file again; asks first when the document is modified.
  void Reload();

  // Background jobs ---------------------------------------------------------

  // Called by the views after every change of the content.
  void OnContentChanged();
  // Called from idle processing for the active document.
  void OnIdleUpdate();
  // Marks a job requested now (views call it for the caret jobs).
  void RequestJob(LDocumentJob job);
  void SetBackgroundWorkEnabled(bool enabled) { backgroundWork_ = enabled; }
  bool IsBackgroundWorkEnabled() const { return backgroundWork_; }
  std::uint64_t ContentVersion() const { return contentVersion_; }
  // How often the text was read from its file again; what a run started
  // before a reload found is about a text that is gone.
  std::uint64_t LoadVersion() const { return loadVersion_; }
  LDocumentJobRequests& Jobs() { return jobs_; }
  const LDocumentJobRequests& Jobs() const { return jobs_; }
  // Refreshes the snapshot from the current view when the content version
  // moved on (or is still 0), under its lock.
  void RefreshSnapshot();
  const LContentSnapshot& Snapshot() const { return snapshot_.snapshot; }

  void StartBackgroundParse();
  void StartPointerAtPosition();
  void StartSchemaGeneration();
  void StartSchemaAnalysis();
  void StartJSONPointerResolving();
  // The JSON Pointer at the caret was found for the current content.
  void SetCurrentJSONPointer(const LJSONPointerLocation& location, bool withoutHistory);
  const LJSONPointerLocation& CurrentLocation() const { return currentLocation_; }

  // Unique among the documents of the process; task records carry it so that
  // a new document at the address of a closed one is never mistaken for it.
  std::uint64_t Serial() const { return serial_; }
  LQuorriDocumentHost* Host() const { return host_; }
  LDocumentLoader* Loader() const { return loader_; }
  LAppOptions& Settings() const { return settings_; }

  // Preview (DocumentPreview.cpp) -------------------------------------------

  // Writes the document's HTML preview into its preview file: its
  // stylesheet's output, or its own text for an HTML document. False, with
  // the reason in `errorText` where there is one to tell.
  bool GeneratePreview(std::u16string& errorText);
  // Registers the preview of a document just loaded and, with
  // "GeneratePreviewOnOpen", makes and shows it.
  void PreparePreviewOnLoad();
  // New sample data of a schema document: the Preview pane shows it as text.
  void OnParseFinished(const std::u16string& sampleText);
  // Marks, in the Preview pane's text, the sample value of the schema node
  // at the caret.
  void HighlightSampleDataForCaret();
  // What the Preview pane keeps for this document.
  LPreviewEntry preview;

  // Validation and results (DocumentValidation.cpp) --------------------------

  // Works out the schema of the document again and rebuilds what depends on it.
  void UpdateSchemaAssociation();
  // The JSON schema source the associations, the draft or the name give.
  void ResolveSchemaSource(LJSONSchemaSource& source) const;
  // The path of the schema the document is checked against; empty: none.
  void GetAssignedRootSchemaPath(std::u16string& path) const;
  // The explicit checks of the commands; their results become the last check
  // results and go to the Reports pane.
  void ValidateXMLDocument();
  void ValidateJSONDocument(bool validate);
  // A null schema path: the document's own schema references.
  void ValidateXMLDocumentWithSchema(LXMLCatalog* catalog, const std::u16string* schemaPath);
  // Starts a validation of the snapshot against the schema source.
  void StartBackgroundJSONValidation(bool interactive, bool generateFixes);
  // One idle slice of marking the background findings in the text view.
  void ShowValidationAnnotations();
  // Moves the caret to a finding; false when it names no place in the text.
  bool GoToValidationResult(int index);
  bool GoToFinding(const LValidateResult& finding);
  // The application's validation services; null without an application.
  LDocumentValidationServices* ValidationServices() const;
  // Fills the schema half of an XML caret context from the grammar of the
  // document's schema or DTD (XMLElementInfo.cpp): the element at the caret,
  // the children its content model allows and its attributes. False without
  // open elements, a validator or a declaration of the element.
  bool CollectXMLElementInfo(LXMLCaretContext& context);

  // What the schema says at the caret (DocumentSchemaContext.cpp) ------------

  // The keywords the lexer colours: all of them for a JSON Schema, none
  // otherwise; the text is coloured again.
  void UpdateSchemaKeywordList();
  // Whether an instance's positions can be looked up in a schema: there is
  // an evaluation map, or a schema tree to walk.
  bool HasInstanceSchema() const;
  // The schema entries of an instance position: from the evaluation map, or
  // by walking a schema tree held in memory.
  void CollectPointerEntries(const std::u16string& pointer,
                             std::vector<LSchemaEvaluationEntry>& entries) const;
  // The information text of the first entry of `pointer` that has one;
  // false when the schema says nothing there (the hover help).
  bool SchemaInformationAt(const std::u16string& pointer, std::u16string& text) const;
  // Rebuilds the entries of the current pointer from the evaluation map (or,
  // for a schema held in memory, by walking it) and refreshes the panes.
  // Unless forced, only once per location and schema version.
  void OnCurrentPointerChanged(bool force);
  // The Elements and Schema Info panes from the current-pointer entries,
  // while this is the active document of a shown editor tab.
  void UpdateElementsPane();
  void UpdateSchemaInfoPane();
  // The entries of the current pointer's parent (a member being named).
  void CollectSchemaSuggestionsForParent(std::vector<LSchemaEvaluationEntry>& entries) const;
  void CollectElementInfoByName(const std::u16string& pointer,
                                std::vector<LElementsInfoData>& rows) const;
  // Whether the context panes follow this document now.
  bool IsShownInContextPanes() const;

  // JSON editing (DocumentSchemaContext.cpp): each does nothing unless the
  // text view shows the document and its conditions hold.
  void UnescapeJSONText();
  // Tells the user why it refused where it keeps the schema from harm (a
  // single-schema keyword, an existing definition); other refusals are silent.
  LConvertToRefOutcome ConvertSubschemaToRef();
  void SurroundWithArray();
  // The indentation unit of rewritten JSON: a tab, or the tab width in blanks.
  std::u16string IndentUnit() const;

  LCaseInsensitiveTextSet schemaKeywords;
  LSchemaEvaluationMap evaluationMap;
  std::vector<LSchemaEvaluationEntry> currentPointerEntries;

  // The JSON Pointers the caret visited (DocumentNavigation.cpp): backward
  // and forward through them, the caret to a pointer, and the debugger's
  // breakpoints at pointers.
  void NavigateBackward();
  void NavigateForward();
  // The caret to what `pointer` addresses; `markerFlags` are the text view's
  // debugger markers to move there (GoToPosition).
  bool GoToJSONPointer(std::u16string_view pointer, unsigned markerFlags = 0);
  void ClearDebuggerMarkers();
  void ToggleDebuggerBreakpoint();

  // State of validation and results -----------------------------------------

  // Frozen once set: shared read-only with the Results pane and the Reports
  // pane (a background run's set is both, when it is the newest check).
  std::shared_ptr<const LValidateResults> lastCheckResults;
  std::shared_ptr<const LValidateResults> backgroundResults;
  std::uint32_t annotationCursor = 0;
  std::u16string annotationText;
  bool profiling = false;
  std::map<std::u16string, LQuorriDocument*> profiledSchemaDocuments;
  std::int32_t profilerDisplayMode = 1;
  std::shared_ptr<const LValidateResults> fixSuggestions;  // of the last run; null: none
  std::u16string xmlSchemaLocation;
  bool xmlSchemaLocationIsDTD = false;
  std::u16string schemaTargetNamespace;
  bool useBuiltInGrammars = false;
  std::unique_ptr<LJSONNode> schemaDocumentTree;
  std::shared_ptr<LJSONSchemaNode> schemaRoot;
  std::uint64_t schemaVersion = 0;
  LJSONSchemaSource schemaSource;
  std::int32_t schemaDraft = 5;
  LJSONDocumentState jsonState;
  std::list<LJSONPointerLocation> navigationBack;
  std::list<LJSONPointerLocation> navigationForward;
  std::list<LJSONPointerLocation> breakpoints;
  std::vector<LDocumentSchemaAnalysisFinding> analysisFindings;
  bool findingsResolved = false;
  std::u16string pendingReferencePath;
  std::u16string pendingReferencePointer;
  bool pendingReferenceOpen = false;
  // The grammar of the XML schema, loaded by the document's own validator.
  std::shared_ptr<LDocumentXMLGrammar> xmlGrammar;

private:
  void SetCurrentLocation(const LJSONPointerLocation& location);
  void UnderlineResolvedFindings();
  int DetectFormatFromContent() const;
  const LFileExtensionEntry* FindEntryForName(std::u16string_view name) const;
  void ApplyEntryFormat(const LFileExtensionEntry& entry);
  // `keptHistory`: the text view took the text as a step of the history it kept.
  bool SwitchToNewView(int kind, LQuorriView* oldView, bool setFocus, const std::u16string* text,
                       int formatHint, bool& keptHistory);
  // The text view's text becomes `text` as one undo step.
  void ReplaceTextAsOneStep(std::u16string_view text);
  bool WriteContent(std::u16string_view path, std::u16string_view text, TextEncoding encoding,
                    bool byteOrderMark, std::u16string& errorText) const;
  template <class Task>
  std::unique_ptr<Task> MakeTask();

  LDocumentLoader* loader_;
  LColorScheme& colors_;
  LAppOptions& settings_;
  LQuorriDocumentHost* host_;
  std::uint64_t serial_;
  std::unique_ptr<LQuorriTextViewBase> textView_;
  std::unique_ptr<LQuorriView> largeFileView_;
  std::unique_ptr<LQuorriView> gridView_;
  std::unique_ptr<LQuorriView> schemaView_;
  wxWindow* viewsParent_ = nullptr;  // a child window; the toolkit owns it
  int viewKind_ = kViewNone;
  std::u16string path_;
  bool modified_ = false;
  // By view kind: the view's save point holds the content of the file, so
  // reaching it again makes the document unmodified.
  std::array<bool, 4> savedInView_{};
  // The text view holds the document's text and its undo history.
  bool textViewFilled_ = false;
  // The current view was filled from the text view (or from a step of its
  // history) and nothing but the view's own steps changed it since.
  bool textHistoryBeneath_ = false;
  std::u16string title_;
  WSFileRecord fileRecord_;
  int format_ = kFormatXML;
  int docType_ = kDocTypeNone;
  TextEncoding encoding_ = kEncodingNotSet;
  bool byteOrderMark_ = false;
  bool bigEndian_ = false;
  LDocumentAssociations associations_;
  std::uint64_t contentVersion_ = 0;
  std::uint64_t loadVersion_ = 0;
  bool backgroundWork_ = true;
  mutable TContentSnapshotThreadSafeAccess snapshot_;
  LDocumentJobRequests jobs_;
  // The compiled schemas of the document's validation runs: dropped with
  // the document.
  std::shared_ptr<LJSONSharedSchemaCache> schemaCache_ = std::make_shared<LJSONSharedSchemaCache>();
  // The stop flag of the newest background validation: a newer one and the
  // document's end stop it, since its results could no longer be applied.
  std::shared_ptr<std::atomic<bool>> backgroundCancel_;
  LJSONPointerLocation currentLocation_;
};
