/*
 * Drives a document's background jobs through a fake host whose clock and mailbox the tests
 * control. A content change raises the content version and requests jobs, an idle pass starts
 * those whose quiet time has passed, and a worker posts its record to the mailbox. The tests then
 * hand that record to ReceiveDocumentJob, which looks for the document among the host's open ones
 * before it delivers. Serial and content version travel with a record, so a late result can be
 * told from a current one. Because records are delivered by hand, a test can type or close the
 * document between start and receipt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/document/LDocumentJobs.h"
#include "editor/document/LQuorriDocument.h"
#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

// A JSON document in the text view, caret after `caretAfter`.
struct JSONDocument : DocumentFixture {
  // The caret is a byte offset into the UTF-8 text, hence the conversion before the search. In
  // {"a": 1} the string "1" is found at byte 6, so the caret lands at 7. The first occurrence
  // counts, and the string must occur in the text, since a failed search would give a meaningless
  // offset.
  JSONDocument(const std::u16string& text, std::string_view caretAfter) {
    host.options.RunJSONPointerResolving = true;
    Open(text, kFormatJSON);
    const std::string utf8 = Utf16ToUtf8(text);
    const auto at = static_cast<std::int64_t>(utf8.find(caretAfter) + caretAfter.size());
    Text().component.SetSelection(at, at);
  }
  // Hands every posted record to the receiver.
  void ReceiveAll(std::size_t count) {
    // Workers post from their own threads, so the wait comes before the first Take. A failed
    // ASSERT leaves this helper only, and the calling test runs on.
    ASSERT_TRUE(host.mailbox->WaitFor(count));
    for (std::size_t i = 0; i < count; ++i) {
      FakeMailbox::Posted posted = host.mailbox->Take();
      ReceiveDocumentJob(posted.message, std::move(posted.record), host);
    }
  }
};

// Shows that the version, not the view's text, decides whether the snapshot is taken again.
TEST(Snapshot, RefreshedOncePerContentVersion) {
  JSONDocument fixture(u"{\"a\": 1}", "1");
  LQuorriDocument& document = *fixture.document;
  // Version 0: a starter always takes the view's text.
  document.RefreshSnapshot();
  std::u16string text;
  document.Snapshot().ToText(text);
  EXPECT_EQ(text, u"{\"a\": 1}");
  EXPECT_EQ(document.Snapshot().encoding, kEncodingUtf8);

  // The caret stands behind the 1, so the typed zero turns the value into 10 and the version into
  // 1. The snapshot follows at the idle pass.
  fixture.Text().component.Type("0");
  EXPECT_EQ(document.ContentVersion(), 1u);
  document.OnIdleUpdate();
  EXPECT_EQ(document.Snapshot().version, 1u);
  document.Snapshot().ToText(text);
  EXPECT_EQ(text, u"{\"a\": 10}");
  // The same version again: the view's text is not copied a second time.
  fixture.Text().filling = true;
  // The view now holds 100 while the version stays at 1. A needless second copy would show here as
  // 100 instead of 10.
  fixture.Text().component.Type("0");
  document.OnIdleUpdate();
  document.Snapshot().ToText(text);
  EXPECT_EQ(text, u"{\"a\": 10}");
}

TEST(Snapshot, TextOfTheBytes) {
  LContentSnapshot snapshot;
  // Starts with text in it to show that ToText replaces its target, even when the snapshot is
  // empty.
  std::u16string text = u"left";
  snapshot.ToText(text);
  EXPECT_EQ(text, u"");
  snapshot.encoding = kEncodingUtf16;
  snapshot.chunks.AppendString(u"\U0001F600 wide");
  snapshot.ToText(text);
  EXPECT_EQ(text, u"\U0001F600 wide");
  LContentSnapshot copy = snapshot;
  copy.ToText(text);
  EXPECT_EQ(text, u"\U0001F600 wide");
  snapshot.chunks.Clear();
  // With no encoding set the bytes are read as UTF-8: C3 A9 becomes the single character U+00E9.
  snapshot.encoding = kEncodingNotSet;
  const std::string utf8 = "caf\xc3\xa9";
  snapshot.chunks.Append(utf8.data(), utf8.size());
  snapshot.ToText(text);
  EXPECT_EQ(text, u"caf\u00e9");
  // A character split between two chunks and one in a third.
  snapshot.chunks.Clear();
  // The first piece is exactly 4 bytes long and ends in C3, the lead byte of U+00E9, whose second
  // byte A9 opens the next piece. Decoding chunk by chunk would break that character.
  snapshot.chunks.SetChunkSize(4);
  for (const char* piece : {"caf\xc3", "\xa9!", "\xc3\xa9"}) {
    snapshot.chunks.Append(piece, std::strlen(piece));
  }
  // Guards the premise of the test: in a single chunk nothing would be split and the check below
  // would prove nothing.
  ASSERT_GE(snapshot.chunks.GetChunks().size(), 2u);
  snapshot.ToText(text);
  EXPECT_EQ(text, u"caf\u00e9!\u00e9");
}

TEST(Jobs, ContentChangesRequestTheEnabledJobsWhileBackgroundWorkIsOn) {
  JSONDocument fixture(u"{}", "{");
  LQuorriDocument& document = *fixture.document;
  // The mask filters requests: the typed blank requests validation, while sample parsing and
  // schema generation stay unrequested because their bits are missing.
  document.Jobs().enabledMask = kJobValidation | kJobPointerAtCaret;
  fixture.host.now = 5000;
  fixture.Text().component.Type(" ");
  EXPECT_EQ(document.ContentVersion(), 1u);
  EXPECT_TRUE(document.Jobs().validationPending);
  // The request keeps the host's time of the change, from which the quiet time is measured.
  EXPECT_EQ(document.Jobs().validationTick, 5000u);
  EXPECT_FALSE(document.Jobs().sampleParsePending);
  EXPECT_FALSE(document.Jobs().schemaGenerationPending);
  // Filling a first view changes nothing.
  document.SetBackgroundWorkEnabled(false);
  fixture.Text().component.Type(" ");
  EXPECT_EQ(document.ContentVersion(), 1u);
}

// Both jobs wait for a pause in typing, but with different lengths: the caret pointer starts once
// more than 200 ms have passed, the schema generation once more than 250 ms have.
TEST(Jobs, TypingPauseBeforeTheCaretPointerAndTheSchemaGeneration) {
  JSONDocument fixture(u"{\"a\": [1, 2]}", "2");
  LQuorriDocument& document = *fixture.document;
  // Keys every 150 ms: nothing starts.
  for (std::uint32_t t = 1000; t <= 1600; t += 150) {
    fixture.host.now = t;
    fixture.Text().component.Type(" ");
    document.RequestJob(kJobPointerAtCaret);
    document.OnIdleUpdate();
  }
  EXPECT_TRUE(document.Jobs().pointerAtCaretPending);
  EXPECT_TRUE(document.Jobs().schemaGenerationPending);
  EXPECT_EQ(document.Jobs().runningPointerAtCaret, 0);
  // 200 ms after the last key the pointer is not yet due, 201 ms after it is.
  fixture.host.now = 1600 + 200;
  document.OnIdleUpdate();
  EXPECT_TRUE(document.Jobs().pointerAtCaretPending);
  fixture.host.now = 1600 + 201;
  document.OnIdleUpdate();
  EXPECT_FALSE(document.Jobs().pointerAtCaretPending);
  EXPECT_EQ(document.Jobs().runningPointerAtCaret, 1);
  EXPECT_TRUE(document.Jobs().schemaGenerationPending);
  // The schema generation was still waiting at 201 ms and is started at 251 ms. The pointer job is
  // no longer pending, so this pass adds just one job and two records are due in all.
  fixture.host.now = 1600 + 251;
  document.OnIdleUpdate();
  EXPECT_FALSE(document.Jobs().schemaGenerationPending);
  EXPECT_EQ(document.Jobs().runningSchemaGenerations, 1);

  fixture.ReceiveAll(2);
  EXPECT_EQ(document.Jobs().runningPointerAtCaret, 0);
  EXPECT_EQ(document.Jobs().runningSchemaGenerations, 0);
  // The blanks typed behind the 2 leave the caret at the second array element, index 1. Lines
  // count from 1.
  EXPECT_EQ(document.CurrentLocation().pointer, u"/a/1");
  EXPECT_EQ(document.CurrentLocation().line, 1);
  EXPECT_EQ(document.schemaSource.kind, kSchemaSourceTree);
  EXPECT_NE(document.schemaSource.schemaRoot, nullptr);
}

TEST(Jobs, QuietTimeSurvivesTheWrapOfTheTickCount) {
  JSONDocument fixture(u"[1]", "1");
  fixture.host.now = 0xFFFFFF00u;
  fixture.document->RequestJob(kJobPointerAtCaret);
  fixture.host.now = 0xFFFFFF00u + 201;  // wrapped past zero
  fixture.document->OnIdleUpdate();
  EXPECT_EQ(fixture.document->Jobs().runningPointerAtCaret, 1);
  fixture.ReceiveAll(1);
  EXPECT_EQ(fixture.document->CurrentLocation().pointer, u"/0");
}

// At most two pointer jobs run at once. A further request stays pending instead of being lost and
// starts at an idle pass after one has ended.
TEST(Jobs, AThirdRequestWaitsForARunningJob) {
  JSONDocument fixture(u"[1, 2]", "1");
  LQuorriDocument& document = *fixture.document;
  // The counter is set by hand with no workers behind it, which reaches the limit without
  // depending on thread timing.
  document.Jobs().runningPointerAtCaret = 2;
  document.RequestJob(kJobPointerAtCaret);
  // A full second rules out the quiet time as the reason why the job does not start.
  fixture.host.now += 1000;
  document.OnIdleUpdate();
  EXPECT_TRUE(document.Jobs().pointerAtCaretPending);
  document.Jobs().runningPointerAtCaret = 1;
  document.OnIdleUpdate();
  EXPECT_FALSE(document.Jobs().pointerAtCaretPending);
  EXPECT_EQ(document.Jobs().runningPointerAtCaret, 2);
  // One record is due although the counter says 2, because the other running job was made up.
  fixture.ReceiveAll(1);
}

TEST(Jobs, AResultOfOlderContentIsDropped) {
  JSONDocument fixture(u"{\"a\": [1, 2]}", "2");
  LQuorriDocument& document = *fixture.document;
  // Starting the jobs directly skips the quiet time, so both work on version 0.
  document.StartPointerAtPosition();
  document.StartSchemaGeneration();
  // The user types on while the workers run.
  fixture.Text().component.Type(" ");
  fixture.ReceiveAll(2);
  // The counters must go down for dropped results too; otherwise two stale jobs would block later
  // ones for good.
  EXPECT_EQ(document.Jobs().runningPointerAtCaret, 0);
  EXPECT_EQ(document.Jobs().runningSchemaGenerations, 0);
  EXPECT_EQ(document.CurrentLocation().pointer, u"");
  EXPECT_EQ(document.schemaSource.kind, kSchemaSourceNone);
}

TEST(Jobs, CaretColumnCountsCharactersNotBytes) {
  // Two characters outside the BMP before the value: 8 bytes, 2 characters.
  JSONDocument fixture(u"{\"\U0001F600\U0001F600\": [true, 2]}", "tr");
  fixture.document->StartPointerAtPosition();
  fixture.ReceiveAll(1);
  EXPECT_EQ(fixture.document->CurrentLocation().pointer, u"/\U0001F600\U0001F600/0");
}

// The host's list of open documents decides whether a record is delivered. The first round keeps
// the document in memory but off that list, the second destroys it.
TEST(Jobs, ClosingADocumentWhileItsJobRunsFreesTheRecordOnly) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed);
    JSONDocument fixture(u"{\"a\": [1, 2]}", "2");
    fixture.document->StartPointerAtPosition();
    fixture.document->StartSchemaGeneration();
    // The records arrive for a document that the host no longer has open:
    // one still in memory must come out of it untouched, and under the
    // sanitizers a touch of a freed one fails.
    if (freed) {
      fixture.Close();
      fixture.ReceiveAll(2);
      continue;
    }
    fixture.host.open.clear();
    fixture.ReceiveAll(2);
    const LDocumentJobRequests& jobs = fixture.document->Jobs();
    // The counters stay at 1 because the receiver leaves a document it does not find open alone,
    // bookkeeping included.
    EXPECT_EQ(jobs.runningPointerAtCaret, 1);
    EXPECT_EQ(jobs.runningSchemaGenerations, 1);
    EXPECT_EQ(fixture.document->CurrentLocation().pointer, u"");
    EXPECT_EQ(fixture.document->schemaSource.kind, kSchemaSourceNone);
  }
}

TEST(Jobs, ADocumentAtTheAddressOfAClosedOneIsNotTheJobsDocument) {
  JSONDocument fixture(u"[1]", "1");
  auto task = std::make_unique<LDocumentPointerAtPositionTask>();
  task->document = fixture.document.get();
  // Address and content version match the open document, so the serial alone can reject this
  // record. It covers a new document allocated where a closed one used to be.
  task->documentSerial = fixture.document->Serial() + 1;
  task->runNumber = fixture.document->ContentVersion();
  task->found = true;
  task->pointer = u"/0";
  ReceiveDocumentJob(kJobPointerAtPositionFound, std::move(task), fixture.host);
  EXPECT_EQ(fixture.document->CurrentLocation().pointer, u"");
}

TEST(Jobs, SampleDataOfASchemaDocument) {
  JSONDocument fixture(u"{}", "{");
  LQuorriDocument& document = *fixture.document;
  LDocumentAssociations associations;
  associations.isJSONSchema = true;
  document.SetAssociations(associations);
  fixture.host.options.RunGenerateJSONSampleData = true;
  // The analyzer would post records of its own and upset the count of two expected below.
  fixture.host.options.RunJSONSchemaAnalyzer = false;
  fixture.Text().SetText(
      u"{\"type\": \"object\", \"properties\": {\"name\": {\"type\": \"string\"}},"
      u" \"required\": [\"name\"]}",
      false, false, false);
  EXPECT_TRUE(document.Jobs().sampleParsePending);
  fixture.host.now += 251;
  document.OnIdleUpdate();
  EXPECT_FALSE(document.Jobs().sampleParsePending);
  // The sample data and a schema generated from the text as data.
  fixture.ReceiveAll(2);
  EXPECT_NE(document.jsonState.schemaTree, nullptr);
  EXPECT_NE(document.jsonState.text.find(u"\"name\""), std::u16string::npos)
      << Utf16ToUtf8(document.jsonState.text);
}

}  // namespace

namespace {

TEST(Jobs, SchemaAnalysisOnEveryChangeThenTheReferencesAreUnderlined) {
  JSONDocument fixture(u"{}", "{");
  LQuorriDocument& document = *fixture.document;
  LDocumentAssociations associations;
  associations.isJSONSchema = true;
  document.SetAssociations(associations);
  fixture.host.options.RunJSONSchemaAnalyzer = true;
  const std::string text =
      "{\"$defs\": {\"a\": {\"type\": \"string\"}, \"b\": {}},\n"
      " \"properties\": {\"\xC3\xA9\": {\"$ref\": \"#/$defs/a\"}}}";
  // No quiet time: each change starts an analysis at once (the view's
  // SetText makes two: the text cleared, the new text); the older is dropped.
  fixture.Text().SetText(Utf8ToUtf16(text), false, false, false);
  // Two versions mean two analyses. Both records are received, and the findings come from the
  // second, since the first belongs to version 1.
  EXPECT_EQ(document.ContentVersion(), 2u);
  fixture.ReceiveAll(2);
  ASSERT_NE(document.lastCheckResults, nullptr);
  EXPECT_EQ(document.lastCheckResults->GetStatus(), kValidateStatusSchemaAnalysis);
  ASSERT_EQ(document.analysisFindings.size(), 1u);
  EXPECT_EQ(document.analysisFindings[0].pointer, u"/properties/\u00e9/$ref");
  EXPECT_EQ(document.analysisFindings[0].targetPointer, u"/$defs/a");
  // The resolving job follows; its positions are underlined at the next idle pass.
  fixture.ReceiveAll(1);
  // Receiving the positions just sets this flag. The idle pass draws the indicators and clears it,
  // so they are drawn once for a result.
  EXPECT_TRUE(document.findingsResolved);
  document.OnIdleUpdate();
  EXPECT_FALSE(document.findingsResolved);
  const auto& filled = fixture.Text().component.filled;
  ASSERT_EQ(filled.size(), 2u);
  // Indicator positions are byte offsets into the UTF-8 text. The two-byte character before the
  // reference would shift the marked range if characters were counted.
  const std::string marked = text.substr(static_cast<std::size_t>(filled[0].start),
                                         static_cast<std::size_t>(filled[0].length));
  // The name of the "$ref" member, inside its quotes.
  EXPECT_EQ(marked, "$ref");
  EXPECT_EQ(filled[0].indicator, kIndicatorReference);
  EXPECT_EQ(filled[1].indicator, kIndicatorReferenceText);
}

TEST(Jobs, ResolvedPositionsOfOlderContentAreDropped) {
  JSONDocument fixture(u"{}", "{");
  LQuorriDocument& document = *fixture.document;
  LDocumentAssociations associations;
  associations.isJSONSchema = true;
  document.SetAssociations(associations);
  fixture.host.options.RunJSONSchemaAnalyzer = false;
  fixture.Text().SetText(u"{\"properties\": {\"x\": {\"$ref\": \"#\"}}}", false, false, false);
  LDocumentSchemaAnalysisFinding finding;
  finding.pointer = u"/properties/x/$ref";
  // The finding is placed by hand, so the resolving job can be tested without an analysis before
  // it.
  document.analysisFindings = {finding};
  document.StartJSONPointerResolving();
  fixture.Text().component.Type(" ");
  fixture.ReceiveAll(1);
  EXPECT_FALSE(document.findingsResolved);
  EXPECT_EQ(document.analysisFindings[0].line, 0);
}

}  // namespace
