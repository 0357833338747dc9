// A document's checks without windows: the schema association, the explicit
// checks, the background validation with its receiver, and the marks of the
// background findings in the text.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LDocumentValidationTask.h"
#include "editor/views/TextViewXMLChecks.h"
#include "foundation/DocumentLoader.h"
#include "tests/editor/DocumentTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace documenttest;

namespace {

// gtest prints narrow strings readably and the expected values are narrow literals, so UTF-16
// results pass through here before they are compared.
std::string A(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// The text view with the marks it was given and the XML checks of the program.
class MarkingTextView : public FakeTextView {
public:
  using FakeTextView::FakeTextView;
  // Notes the request without touching marks, so a test that wants an empty list clears marks
  // itself. That way a nonempty cleared shows that the document asked for clearing, and a nonempty
  // marks that it added something afterwards.
  void ClearValidationMarks(int indicator) override { cleared.push_back(indicator); }
  void AddValidationMark(std::int64_t start, std::int64_t end,
                         std::unique_ptr<LValidateResult> finding) override {
    // The finding is owned by this call and goes away on return, so its kind is copied out.
    marks.push_back({start, end, finding->kind});
  }
  // Checks the text the view holds now rather than a file, so an edit made through the component
  // counts at once.
  std::unique_ptr<LValidateResults> CheckWellFormed() override {
    std::u16string text;
    GetText(text);
    return CheckTextViewWellFormed(Document(), text);
  }
  std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog* catalog,
                                                       std::u16string_view schema) override {
    std::u16string text;
    GetText(text);
    return ValidateTextViewWithSchema(Document(), text, catalog, schema);
  }
  // Records the target and reports success without moving a caret. Line and column arrive here
  // one-based, as the findings carry them.
  bool GoToPosition(int line, int column, int, unsigned) override {
    wentTo = {line, column};
    return true;
  }
  void DeleteAllMarkers(int marker) override {
    std::erase_if(markers, [&](const auto& m) { return m.second == marker; });
  }
  // Entries are kept in the order they were added and without merging, so a marker set twice on
  // one line would show up as two entries.
  void AddMarker(std::int64_t line, int marker) override { markers.emplace_back(line, marker); }

  struct Mark {
    std::int64_t start, end;
    std::int32_t kind;
  };
  std::vector<Mark> marks;
  std::vector<int> cleared;
  std::pair<int, int> wentTo{0, 0};
  std::vector<std::pair<std::int64_t, int>> markers;
};

// Because the document gets its text view from this factory, the static_cast in
// ValidatingDocument::Text holds.
class MarkingViewFactory : public FakeViewFactory {
public:
  std::unique_ptr<LQuorriTextViewBase> CreateTextView(LQuorriDocument& document,
                                                      const LColorScheme& colors) override {
    return std::make_unique<MarkingTextView>(document, colors);
  }
};

class RecordingServices : public LDocumentValidationServices {
public:
  LSchemaResolutionServices SchemaResolution() override {
    LSchemaResolutionServices services;
    // The pointer is null until the ValidatingDocument constructor sets it to the host's options.
    services.options = options;
    return services;
  }
  LXMLCatalog* XMLCatalog() override { return nullptr; }
  LXercesValidator* SchemaValidator() override { return nullptr; }
  void AddToReportsPane(std::shared_ptr<const LValidateResults> results) override {
    // The pointer is moved and the results are not copied, so a test can compare addresses to see
    // whether the pane and the document share one set.
    reports.push_back(std::move(results));
  }
  void RefreshResultsPane(bool goToFirst) override { refreshes.push_back(goToFirst); }
  void SetResultsPaneCaption(std::u16string_view caption) override {
    captions.emplace_back(caption);
  }
  // Counts the request and picks nothing, so a document without a schema still has none
  // afterwards.
  void SelectJSONSchema(LQuorriDocument&) override { ++selections; }

  const LAppOptions* options = nullptr;
  std::vector<std::shared_ptr<const LValidateResults>> reports;
  std::vector<bool> refreshes;
  std::vector<std::u16string> captions;
  int selections = 0;
};

class ValidatingHost : public FakeHost {
public:
  LDocumentLoader* DocumentLoader() override { return &loader; }
  LDocumentValidationServices* ValidationServices() override { return &services; }
  LFileDocumentLoader loader;
  RecordingServices services;
};

// A document over the marking text view with a host that validates.
struct ValidatingDocument {
  // The order matters: the services get the options before the document is built, and the document
  // must exist before its raw pointer can go into host.open. The schema file is written last,
  // which is early enough because a test loads it through UpdateSchemaAssociation. It accepts
  // {"id": 1} and rejects {"id": "seven"} as well as {}, where the required member is missing.
  ValidatingDocument() {
    host.services.options = &host.options;
    document = std::make_unique<LQuorriDocument>(&host.loader, colors, host.options, views, &host);
    host.open.push_back(document.get());
    testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                                R"({"type": "object", "required": ["id"],
                                    "properties": {"id": {"type": "integer"}}})");
  }
  // host.open holds a raw pointer, so the list is emptied before the document it points to is
  // destroyed. Both steps do no harm when a test has already closed the document itself.
  ~ValidatingDocument() {
    host.open.clear();
    document.reset();
  }
  MarkingTextView& Text() { return static_cast<MarkingTextView&>(document->TextView()); }
  // Puts the text into the view with background work switched off, so that loading starts no run
  // and the tests can count runs from zero. No file is written under the name; the path places the
  // document in the temporary folder, against which relative schema names are resolved.
  void Open(const std::u16string& text, int format, const std::string& name) {
    document->SetBackgroundWorkEnabled(false);
    document->SwitchView(kViewText, false, &text, format);
    document->SetBackgroundWorkEnabled(true);
    document->SetPath(Utf8ToUtf16((folder.path() / name).string()), true);
    document->SetFormat(format);
  }
  // The path is relative on purpose and resolves next to the document, so Open has to come first.
  // Setting the association is half the work: the tests call UpdateSchemaAssociation next, which
  // loads the schema and starts the background run.
  void AssociateSchema() {
    LDocumentAssociations associations;
    associations.jsonSchemaPath = u"order.schema.json";
    document->SetAssociations(associations);
  }
  // Hands every posted record to the receiver; progress notes are skipped.
  void ReceiveValidations(std::size_t count) {
    std::size_t received = 0;
    while (received < count) {
      // A failed ASSERT leaves this helper and not the calling test, which then goes on to fail at
      // its own checks.
      ASSERT_TRUE(host.mailbox->WaitFor(1));
      FakeMailbox::Posted posted = host.mailbox->Take();
      if (posted.message == kJobValidationFinished) ++received;
      // Records with other messages go to the receiver too, but do not count towards the number
      // awaited. The record is moved away here, so the message is looked at before.
      ReceiveDocumentJob(posted.message, std::move(posted.record), host);
    }
  }

  testsupport::TempFolder folder{"docvalid-document"};
  LColorScheme colors;
  ValidatingHost host;
  MarkingViewFactory views;
  // Declared last because it is built from the members above it and must go before them; members
  // are destroyed in reverse order.
  std::unique_ptr<LQuorriDocument> document;
};

// The pointer belongs to the results and lives as long as they do. Findings of other kinds are
// passed over, and null means that there is no error among them.
const LValidateResult* FirstError(const LValidateResults& results) {
  for (const auto& finding : results.findings)
    if (finding->kind == kValidateResultError) return finding.get();
  return nullptr;
}

// Runs the same check twice, first in the background through the association and then as an
// explicit command. Both fill lastCheckResults, but the explicit one also changes the pane's
// caption and asks for the first finding.
TEST(DocumentValidation, ValidateCommandFillsTheLastCheckResults) {
  ValidatingDocument fixture;
  fixture.Open(u"{\n  \"id\": \"seven\"\n}\n", kFormatJSON, "order.json");
  fixture.AssociateSchema();
  fixture.document->UpdateSchemaAssociation();
  EXPECT_EQ(fixture.document->schemaSource.kind, kSchemaSourcePath);
  EXPECT_NE(fixture.document->schemaRoot, nullptr);
  fixture.ReceiveValidations(1);  // the background run the association starts
  ASSERT_TRUE(fixture.document->backgroundResults);
  // The Results pane lists the run whose findings the text marks.
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_EQ(fixture.document->lastCheckResults->GetCount(),
            fixture.document->backgroundResults->GetCount());

  // True asks for validation against the schema, false for the well-formedness check used further
  // down.
  fixture.document->ValidateJSONDocument(true);
  // The start drops the earlier results at once, so the set found after the next receipt must come
  // from this run and cannot be left over from the background.
  EXPECT_FALSE(fixture.document->lastCheckResults);
  EXPECT_EQ(A(fixture.host.services.captions.back()), "Results - JSON validation started ...");
  fixture.ReceiveValidations(1);
  ASSERT_TRUE(fixture.document->lastCheckResults);
  const LValidateResult* error = FirstError(*fixture.document->lastCheckResults);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(A(error->jsonpointerInstance), "#/id");
  EXPECT_EQ(error->line, 2u);
  EXPECT_EQ(error->column, 3u);  // a member's pointer leads to its name
  EXPECT_EQ(A(fixture.host.services.captions.back()), "Results");
  ASSERT_FALSE(fixture.host.services.refreshes.empty());
  EXPECT_TRUE(fixture.host.services.refreshes.back());  // the caret goes to the first finding
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 0);

  EXPECT_TRUE(fixture.document->GoToValidationResult(0));
  // The view was sent to the same line and column that the finding carries.
  EXPECT_EQ(fixture.Text().wentTo, std::make_pair(2, 3));
}

// A background result is worth keeping while it describes the current text; an explicit check was
// asked for by the user and is reported even if the text has moved on.
TEST(DocumentValidation, BackgroundResultsOfChangedContentAreDropped) {
  ValidatingDocument fixture;
  fixture.Open(u"{\"id\": 1}", kFormatJSON, "order.json");
  fixture.AssociateSchema();
  fixture.document->UpdateSchemaAssociation();
  // The record stays in the mailbox until ReceiveValidations takes it, so this edit comes before
  // the receipt however fast the worker finishes.
  fixture.Text().component.Type(" ");  // the content moves on before the result is back
  fixture.ReceiveValidations(1);
  EXPECT_FALSE(fixture.document->backgroundResults);
  // A dropped result still ends its run. If the count stayed at one here, the document would look
  // busy from then on.
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 0);

  // An interactive run is applied all the same.
  fixture.document->ValidateJSONDocument(true);
  fixture.Text().component.Type(" ");
  fixture.ReceiveValidations(1);
  ASSERT_TRUE(fixture.document->lastCheckResults);
  // The text that was checked holds the integer 1, which the schema accepts.
  EXPECT_TRUE(fixture.document->lastCheckResults->valid);
}

TEST(DocumentValidation, TypingPauseStartsTheBackgroundRunAndTheFixClearsTheMarks) {
  ValidatingDocument fixture;
  // A multi-byte character before the finding: marks count bytes.
  fixture.Open(u"{\"n\": \"\u00e9\", \"id\": true}", kFormatJSON, "order.json");
  fixture.AssociateSchema();
  fixture.document->UpdateSchemaAssociation();
  fixture.ReceiveValidations(1);
  fixture.document->ShowValidationAnnotations();
  ASSERT_EQ(fixture.Text().marks.size(), 1u);
  EXPECT_EQ(fixture.Text().marks[0].kind, kValidateResultError);
  const std::string utf8 = Utf16ToUtf8(u"{\"n\": \"\u00e9\", \"id\": true}");
  // The member name "id", quotes included.
  EXPECT_EQ(fixture.Text().marks[0].start, static_cast<std::int64_t>(utf8.find("\"id\"")));
  // The end is the position of the closing quote itself: the quoted name covers bytes 12 to 15, so
  // the distance is 3 and not 4.
  EXPECT_EQ(fixture.Text().marks[0].end, static_cast<std::int64_t>(utf8.find("\"id\"") + 3));
  // Done: a later pass adds nothing.
  fixture.document->ShowValidationAnnotations();
  EXPECT_EQ(fixture.Text().marks.size(), 1u);

  // Typing the fix: after the quiet time the run starts and its results clear the marks.
  fixture.Text().marks.clear();
  fixture.Text().cleared.clear();
  // The clock is set before the edit, so the quiet time is measured from 5000.
  fixture.host.now = 5000;
  fixture.Text().component.SetSelection(static_cast<std::int64_t>(utf8.find("true")),
                                        static_cast<std::int64_t>(utf8.find("true") + 4));
  fixture.Text().component.ReplaceSelection("7");
  // Exactly at the end of the quiet time nothing starts yet; one millisecond later the run does.
  // The two idle calls pin down that the comparison is strict.
  fixture.host.now = 5000 + kQuietValidationMs;
  fixture.document->OnIdleUpdate();
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 0);
  fixture.host.now = 5000 + kQuietValidationMs + 1;
  fixture.document->OnIdleUpdate();
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 1);
  fixture.ReceiveValidations(1);
  ASSERT_TRUE(fixture.document->backgroundResults);
  EXPECT_TRUE(fixture.document->backgroundResults->valid);
  fixture.document->ShowValidationAnnotations();
  EXPECT_FALSE(fixture.Text().cleared.empty());
  EXPECT_TRUE(fixture.Text().marks.empty());
}

// A text long enough that its background run is still going when the test
// goes on; `id` decides its verdict.
std::u16string LongOrder(const std::u16string& id) {
  // The schema does not mention "items" and JSON Schema allows further members by default, so the
  // long array costs time without affecting the verdict.
  std::u16string text = u"{\"id\": " + id + u", \"items\": [";
  // The first item has no leading comma. The array content comes to 239,998 characters: 6 for the
  // first item and 8 for each of the other 29,999.
  for (int i = 0; i < 30000; ++i) text += i ? u", \"item\"" : u"\"item\"";
  return text + u"]}";
}

// The finished records the workers posted, handed to the receiver in turn;
// `seen` is told of each task first.
void ReceiveFinished(ValidatingDocument& fixture, std::size_t count,
                     const std::function<void(const LDocumentValidationTask&)>& seen) {
  // The loop header has no increment because a progress record must not count as a finished run.
  for (std::size_t received = 0; received < count;) {
    ASSERT_TRUE(fixture.host.mailbox->WaitFor(1));
    FakeMailbox::Posted posted = fixture.host.mailbox->Take();
    if (posted.message == kJobValidationFinished) {
      ++received;
      // The task is shown before the record is moved to the receiver below, as it may not be read
      // after that. The cast to a reference throws if a finished record is of another type.
      seen(dynamic_cast<const LDocumentValidationTask&>(*posted.record));
    }
    ReceiveDocumentJob(posted.message, std::move(posted.record), fixture.host);
  }
}

// An edit while the background run checks the text: the next run stops the
// older one, which brings back no results, and the text gets the newer
// text's verdict without a mark of the old one.
TEST(DocumentValidation, AnEditDuringABackgroundRunGetsTheNewerTextsVerdict) {
  ValidatingDocument fixture;
  fixture.Open(LongOrder(u"\"seven\""), kFormatJSON, "order.json");
  fixture.AssociateSchema();
  fixture.document->UpdateSchemaAssociation();  // the first run: "seven" is no integer
  // A run carries the content version it was started for as its number, which lets the test tell
  // the two runs apart later.
  const std::uint64_t first = fixture.document->ContentVersion();
  ASSERT_EQ(fixture.document->Jobs().runningValidations, 1);

  const std::string utf8(fixture.Text().component.Text());
  const auto value = static_cast<std::int64_t>(utf8.find("\"seven\""));
  fixture.host.now = 1000;
  // The value with its quotes is 7 bytes long, so the whole string is replaced and the text
  // becomes valid.
  fixture.Text().component.SetSelection(value, value + 7);
  fixture.Text().component.ReplaceSelection("7");
  fixture.host.now = 1000 + kQuietValidationMs + 1;
  fixture.document->OnIdleUpdate();
  // A stopped run counts as running until its record has been received, so both are counted here.
  ASSERT_EQ(fixture.document->Jobs().runningValidations, 2);
  const std::uint64_t second = fixture.document->ContentVersion();

  // Keyed by run number because the two records may arrive in either order. The value tells
  // whether the run brought results; at() throws if a run did not report.
  std::map<std::int64_t, bool> resultsOf;
  ReceiveFinished(fixture, 2, [&](const LDocumentValidationTask& task) {
    resultsOf[task.run.runNumber] = task.run.results != nullptr;
  });
  EXPECT_FALSE(resultsOf.at(static_cast<std::int64_t>(first))) << "the older run was not stopped";
  EXPECT_TRUE(resultsOf.at(static_cast<std::int64_t>(second)));
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 0);
  ASSERT_TRUE(fixture.document->backgroundResults);
  EXPECT_EQ(fixture.document->backgroundResults->runNumber, static_cast<std::int64_t>(second));
  EXPECT_TRUE(fixture.document->backgroundResults->valid);
  fixture.document->ShowValidationAnnotations();
  // No mark was cleared by hand in this test, so an empty list means that the older verdict never
  // reached the text.
  EXPECT_TRUE(fixture.Text().marks.empty());
  // What the schema says at the locations came with the run.
  EXPECT_TRUE(fixture.document->HasInstanceSchema());
}

// The document closes while its background run checks it: the run stops,
// and its record, received afterwards, touches nothing of the document.
TEST(DocumentValidation, ClosingTheDocumentDuringABackgroundRunIsSafe) {
  ValidatingDocument fixture;
  fixture.Open(LongOrder(u"7"), kFormatJSON, "order.json");
  fixture.AssociateSchema();
  fixture.document->UpdateSchemaAssociation();
  ASSERT_EQ(fixture.document->Jobs().runningValidations, 1);
  // Same order as in the fixture's destructor: the raw pointer leaves the host's list first. The
  // mailbox belongs to the host and outlives the document, so the record still has somewhere to
  // arrive.
  fixture.host.open.clear();
  fixture.document.reset();
  bool stopped = false;
  ReceiveFinished(fixture, 1, [&](const LDocumentValidationTask& task) {
    // A run that was stopped posts its record without results, while a completed one would carry
    // them.
    stopped = task.run.results == nullptr;
  });
  EXPECT_TRUE(stopped) << "the run went on after the document closed";
}

TEST(DocumentValidation, WithoutASchemaTheUserIsAskedUnlessTheDocumentIsASchema) {
  ValidatingDocument fixture;
  fixture.Open(u"{}", kFormatJSON, "free.json");
  fixture.document->UpdateSchemaAssociation();
  // The scripted answer to the question; Yes leads to the schema selection, which the services
  // merely count.
  fixture.host.answers = {LAnswer::Yes};
  fixture.document->ValidateJSONDocument(true);
  ASSERT_EQ(fixture.host.questions.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(A(fixture.host.questions[0]).rfind("Unable to resolve path to JSON schema", 0), 0u);
  EXPECT_EQ(fixture.host.services.selections, 1);
  EXPECT_EQ(fixture.document->Jobs().runningValidations, 0);  // still no schema: nothing runs

  LDocumentAssociations schema;
  // For a document that is itself a schema the missing association is no reason to ask, so the
  // number of questions stays at one.
  schema.isJSONSchema = true;
  fixture.document->SetAssociations(schema);
  fixture.document->ValidateJSONDocument(true);
  EXPECT_EQ(fixture.host.questions.size(), 1u);
}

TEST(DocumentValidation, WellFormedCheckGoesToTheReportsAndTheLastResults) {
  ValidatingDocument fixture;
  // The comma before the closing brace is what makes this text malformed.
  fixture.Open(u"{\"a\": 1,}", kFormatJSON, "broken.json");
  fixture.document->ValidateJSONDocument(false);
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_FALSE(fixture.document->lastCheckResults->wellFormed);
  EXPECT_GT(fixture.document->lastCheckResults->time, 0);
  ASSERT_EQ(fixture.host.services.reports.size(), 1u);
  EXPECT_EQ(fixture.host.services.reports[0], fixture.document->lastCheckResults)
      << "the Reports pane shares the document's frozen set";
  EXPECT_GT(fixture.host.services.reports[0]->GetCount(), 0u);

  // The next check gives the document a new set; the report keeps the old.
  const std::shared_ptr<const LValidateResults> first = fixture.host.services.reports[0];
  const std::uint32_t findings = first->GetCount();
  fixture.document->ValidateJSONDocument(false);
  ASSERT_EQ(fixture.host.services.reports.size(), 2u);
  // The first set is still held by two pointers, so its address cannot be reused and a different
  // pointer proves a new set.
  EXPECT_NE(fixture.document->lastCheckResults, first);
  EXPECT_EQ(first->GetCount(), findings);
  EXPECT_FALSE(first->wellFormed);
}

TEST(DocumentValidation, XMLChecksOfTheEditedText) {
  ValidatingDocument fixture;
  testsupport::WriteWholeFile(fixture.folder.path() / "notes.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="notes"><xs:complexType><xs:sequence>
    <xs:element name="note" type="xs:string" maxOccurs="unbounded"/>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)");
  fixture.Open(
      u"<notes xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      u"  xsi:noNamespaceSchemaLocation=\"notes.xsd\">\n  <memo/>\n</notes>\n",
      kFormatXML, "notes.xml");
  fixture.document->UpdateSchemaAssociation();
  EXPECT_EQ(A(fixture.document->xmlSchemaLocation), (fixture.folder.path() / "notes.xsd").string());
  std::u16string assigned;
  fixture.document->GetAssignedRootSchemaPath(assigned);
  EXPECT_EQ(assigned, fixture.document->xmlSchemaLocation);

  fixture.document->ValidateXMLDocumentWithSchema(nullptr, nullptr);
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_FALSE(fixture.document->lastCheckResults->valid);
  const LValidateResult* error = FirstError(*fixture.document->lastCheckResults);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->line, 3u);

  // An empty selection at the start turns the replacement into an insertion. The text then begins
  // with two angle brackets, which no parser accepts, and the second check has to see this unsaved
  // edit.
  fixture.Text().component.SetSelection(0, 0);
  fixture.Text().component.ReplaceSelection("<");
  fixture.document->ValidateXMLDocument();
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_TRUE(fixture.document->lastCheckResults->wellFormedMode);
  EXPECT_FALSE(fixture.document->lastCheckResults->wellFormed);
  // One report from the schema validation and one from the well-formedness check.
  EXPECT_EQ(fixture.host.services.reports.size(), 2u);
}

// The line matters to the breakpoint test alone; the navigation tests leave it at 1 and expect the
// view to go elsewhere.
LJSONPointerLocation At(const std::u16string& pointer, std::int32_t line = 1) {
  LJSONPointerLocation location;
  location.pointer = pointer;
  location.line = line;
  return location;
}

std::vector<std::string> Pointers(const std::list<LJSONPointerLocation>& list) {
  std::vector<std::string> pointers;
  for (const auto& entry : list) pointers.push_back(A(entry.pointer));
  return pointers;
}

TEST(DocumentNavigation, HistoryKeepsOneEntryPerVisitAndAtMost51) {
  ValidatingDocument fixture;
  fixture.Open(u"{}", kFormatJSON, "a.json");
  LQuorriDocument& document = *fixture.document;
  document.SetCurrentJSONPointer(At(u"/a"), false);
  // Visiting the location that is already current adds no second entry.
  document.SetCurrentJSONPointer(At(u"/a"), false);
  EXPECT_EQ(document.navigationBack.size(), 1u);
  // Without history only the current location moves.
  document.SetCurrentJSONPointer(At(u"/b"), true);
  EXPECT_EQ(A(document.CurrentLocation().pointer), "/b");
  EXPECT_EQ(document.navigationBack.size(), 1u);
  for (int i = 0; i < 60; ++i)
    document.SetCurrentJSONPointer(At(u"/" + Utf8ToUtf16(std::to_string(i))), false);
  EXPECT_EQ(document.navigationBack.size(), 51u);
  // The list held "/a" and gets 60 more, 61 in total. The ten oldest are dropped, namely "/a" and
  // "/0" to "/8", so "/9" is in front and "/59" at the end.
  EXPECT_EQ(A(document.navigationBack.front().pointer), "/9");
}

// The last entry of navigationBack is the current location. Going back moves it to
// navigationForward and shows the entry before it; going forward reverses that.
TEST(DocumentNavigation, BackwardThenForwardLeavesTheListsAsBefore) {
  ValidatingDocument fixture;
  fixture.Open(u"{\n\"a\": 1,\n\"b\": {\"c\": 2}\n}", kFormatJSON, "a.json");
  LQuorriDocument& document = *fixture.document;
  document.SetCurrentJSONPointer(At(u"/a"), false);
  document.NavigateBackward();  // one entry: nothing to go back to
  EXPECT_EQ(Pointers(document.navigationBack), std::vector<std::string>{"/a"});
  EXPECT_TRUE(document.navigationForward.empty());

  document.SetCurrentJSONPointer(At(u"/b/c"), false);
  document.NavigateBackward();
  EXPECT_EQ(fixture.Text().wentTo.first, 2);  // the line of "/a"
  EXPECT_EQ(Pointers(document.navigationBack), std::vector<std::string>{"/a"});
  EXPECT_EQ(Pointers(document.navigationForward), std::vector<std::string>{"/b/c"});
  document.NavigateForward();
  EXPECT_EQ(fixture.Text().wentTo.first, 3);
  EXPECT_EQ(Pointers(document.navigationBack), (std::vector<std::string>{"/a", "/b/c"}));
  EXPECT_TRUE(document.navigationForward.empty());
}

TEST(DocumentNavigation, ToggledTwiceLeavesNoBreakpoint) {
  ValidatingDocument fixture;
  fixture.Open(u"{\"a\": 1}", kFormatJSON, "a.json");
  LQuorriDocument& document = *fixture.document;
  document.ToggleDebuggerBreakpoint();  // no pointer: nothing
  EXPECT_TRUE(document.breakpoints.empty());
  document.SetCurrentJSONPointer(At(u"/a", 3), true);
  document.ToggleDebuggerBreakpoint();
  ASSERT_EQ(document.breakpoints.size(), 1u);
  EXPECT_EQ(fixture.Text().markers, (std::vector<std::pair<std::int64_t, int>>{{2, 4}}));
  document.SetCurrentJSONPointer(At(u"/A", 3), true);  // pointers compare without case
  document.ToggleDebuggerBreakpoint();
  EXPECT_TRUE(document.breakpoints.empty());
  EXPECT_TRUE(fixture.Text().markers.empty());
}

}  // namespace
