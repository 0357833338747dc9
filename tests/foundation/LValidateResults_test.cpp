/*
 * Checks the findings of a validation, the result set that holds them, and the small validator
 * interface that produces such sets. A set has one writer: it is filled, marked done, then shared
 * as const, after which threads read it without a lock. The tests pin down which operations copy,
 * move or keep the findings, the source lines and the plain fields, because the error count is a
 * separate field that can differ from the list. Finding and FilledResults build the inputs, and
 * the message tests convert UTF-16 to UTF-8 for comparison.
 */
#include "foundation/LValidateResults.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/LValidatorBase.h"
#include "foundation/StringConvert.h"

namespace {

std::unique_ptr<LValidateResult> Finding(int kind, const char16_t* description,
                                         std::uint32_t line = 0) {
  // The caller owns the finding until it hands it to a set or list; a line left at 0 means that
  // the test gives no position.
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = line;
  finding->SetDescription(description);
  return finding;
}

TEST(LValidateResult, ToHTMLAddsLabelledLines) {
  struct Case {
    const char* name;
    const char16_t* xpath;
    const char16_t* instance;
    const char16_t* schema;
    const char16_t* file;
    const char* expected;
  };
  // The parts keep a fixed order: description, then XPath or the two pointers, then the file, with
  // empty ones left out. An XPath suppresses both pointers, even when they are set. The
  // description is inserted as HTML, while the other texts are escaped, so "/a<b>&c" cannot add
  // tags of its own.
  const Case cases[] = {
      {"description only", u"", u"", u"", u"", "Bad <b>value</b>"},
      {"xpath hides the pointers", u"/a/b[1]", u"/x", u"#/s", u"",
       "Bad <b>value</b>\n<font color=\"#ff0000\">XPath:</font> /a/b[1]"},
      {"both pointers and the file", u"", u"/items/0", u"#/properties/items", u"/tmp/d.json",
       "Bad <b>value</b>\n<font color=\"#ff0000\">Position:</font> /items/0"
       "\n<font color=\"#ff0000\">At schema definition:</font> #/properties/items"
       "\n<font color=\"#ff0000\">In file:</font> /tmp/d.json"},
      {"schema pointer alone", u"", u"", u"#/type", u"",
       "Bad <b>value</b>\n<font color=\"#ff0000\">At schema definition:</font> #/type"},
      {"document texts are escaped", u"", u"/a<b>&c", u"", u"/tmp/x&<y>.json",
       "Bad <b>value</b>\n<font color=\"#ff0000\">Position:</font> /a&lt;b&gt;&amp;c"
       "\n<font color=\"#ff0000\">In file:</font> /tmp/x&amp;&lt;y&gt;.json"},
  };
  for (const auto& c : cases) {
    LValidateResult finding;
    finding.SetDescription(u"Bad <b>value</b>");
    finding.xpath = c.xpath;
    finding.jsonpointerInstance = c.instance;
    finding.jsonpointerSchema = c.schema;
    finding.file = c.file;
    // Starting from "old" shows that the text is replaced and not appended to.
    std::u16string out = u"old";
    EXPECT_EQ(Utf16ToUtf8(finding.ToHTML(out, u"#ff0000")), c.expected) << c.name;
  }
}

TEST(LValidateResult, CloneCopiesEveryField) {
  // The context is a bare pointer: the clone holds the same address, so both findings refer to one
  // object that neither copies.
  int marker = 0;
  LValidateResult finding;
  finding.line = 3;
  finding.column = 4;
  finding.file = u"f";
  finding.kind = kValidateResultWarning;
  finding.xpath = u"x";
  finding.jsonpointerInstance = u"/i";
  finding.jsonpointerSchema = u"/s";
  finding.context = &marker;
  finding.validationStep = 77;
  finding.sourceLine = u"src";
  finding.SetDescription(u"d");
  auto copy = finding.Clone();
  EXPECT_EQ(copy->line, 3u);
  EXPECT_EQ(copy->column, 4u);
  EXPECT_EQ(copy->file, u"f");
  EXPECT_EQ(copy->kind, kValidateResultWarning);
  EXPECT_EQ(copy->xpath, u"x");
  EXPECT_EQ(copy->jsonpointerInstance, u"/i");
  EXPECT_EQ(copy->jsonpointerSchema, u"/s");
  EXPECT_EQ(copy->context, &marker);
  EXPECT_EQ(copy->validationStep, 77u);
  EXPECT_EQ(copy->sourceLine, u"src");
  EXPECT_EQ(copy->description, u"d");
  EXPECT_FALSE(copy->IsFixPatch());
  EXPECT_FALSE(copy->HasFixPatch());
  // A null description clears the text that was there.
  copy->SetDescription(static_cast<const char16_t*>(nullptr));
  EXPECT_TRUE(copy->description.empty());
}

TEST(LValidateResults, GetAtLendsTheStoredFindingsAndNullOutOfRange) {
  LValidateResults results;
  EXPECT_FALSE(results.GetAt(0));
  results.Add(Finding(kValidateResultError, u"one"));
  // A null finding is ignored, which keeps null entries out of the list; the count stays at 1.
  results.Add(nullptr);
  ASSERT_EQ(results.GetCount(), 1u);
  const LValidateResultRef lent = results.GetAt(0);
  ASSERT_TRUE(lent);
  // The lent finding is the stored object itself, not a copy.
  EXPECT_EQ(lent.get(), results.findings[0].get());
  EXPECT_EQ(lent->description, u"one");
  EXPECT_FALSE(results.GetAt(1));
  // This is 4294967295, the largest index. A check written as index + 1 <= count would wrap to 0
  // and let it through.
  EXPECT_FALSE(results.GetAt(static_cast<std::uint32_t>(-1)));
}

// A check on a worker: it fills its set, and once it has ended the set is
// frozen and handed on to be shared.
std::shared_ptr<const LValidateResults> ProduceOnAWorker(int findings) {
  std::promise<std::shared_ptr<const LValidateResults>> handed;
  std::future<std::shared_ptr<const LValidateResults>> received = handed.get_future();
  // The promise is captured by reference, which is sound because the thread is joined before this
  // function returns.
  std::thread producer([&handed, findings] {
    auto results = std::make_unique<LValidateResults>();
    results->path = u"/d/doc.json";
    // Lines run from 1, so the finding at index i has line i + 1; the readers in the next test
    // count on this.
    for (std::uint32_t line = 1; line <= static_cast<std::uint32_t>(findings); ++line)
      results->AddFinding(Finding(kValidateResultError, u"finding", line));
    results->done = true;
    // The unique owner becomes a shared owner of a const set here. Passing it through the promise
    // also orders the threads: whoever takes it from the future sees all the writes made before.
    handed.set_value(std::move(results));  // never written again
  });
  // Joining before the future is read cannot block for good, since set_value does not wait for a
  // receiver.
  producer.join();
  return received.get();
}

TEST(LValidateResults, ASharedSetOutlivesItsProducerAndItsLentFindingsStayValid) {
  std::shared_ptr<const LValidateResults> document = ProduceOnAWorker(200);
  ASSERT_TRUE(document);
  std::shared_ptr<const LValidateResults> reports = document;
  // A weak reference does not keep the set alive, so it can tell when the last owner has gone.
  const std::weak_ptr<const LValidateResults> watched = document;
  const LValidateResultRef lent = document->GetAt(199);
  ASSERT_TRUE(lent);
  EXPECT_EQ(lent.get(), document->findings[199].get());

  // The document lets its set go (a new check); the Reports pane still holds
  // it, so the lent finding is still the set's.
  document.reset();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(lent->line, 200u);
  EXPECT_EQ(lent->description, u"finding");

  // Readers on other threads share the frozen set with nothing to lock.
  std::vector<std::future<std::uint32_t>> readers;
  // Each reader captures its own shared pointer by value, so the set stays alive for a reader
  // whatever the other owners do.
  for (int reader = 0; reader < 3; ++reader)
    readers.push_back(std::async(std::launch::async, [held = reports] {
      std::uint32_t lines = 0;
      for (std::uint32_t i = 0; i < held->GetCount(); ++i)
        if (const LValidateResultRef finding = held->GetAt(i); finding && finding->line == i + 1)
          ++lines;
      return lines;
    }));
  // Each get waits for its reader to end. The readers' shares must be gone before the set can
  // expire further down.
  for (auto& reader : readers) EXPECT_EQ(reader.get(), 200u);

  // A holder that has only the set reaches its sharers; an unshared set has none.
  EXPECT_EQ(reports->weak_from_this().lock(), reports);
  LValidateResults alone;
  EXPECT_FALSE(alone.weak_from_this().lock());

  reports.reset();
  // The lent finding is still in scope here, yet the set is gone: holding a finding does not hold
  // its set.
  EXPECT_TRUE(watched.expired());
}

TEST(LValidateResults, AddFindingCountsErrorsOnly) {
  LValidateResults results;
  results.AddFinding(Finding(kValidateResultError, u"e"));
  results.AddFinding(Finding(kValidateResultWarning, u"w"));
  results.AddFinding(Finding(kValidateResultError, u"e2"));
  results.AddFinding(nullptr);
  // The null is dropped; of the three kept findings the two errors count, the warning does not.
  EXPECT_EQ(results.GetCount(), 3u);
  EXPECT_EQ(results.GetErrorCount(), 2);
  // Add stores the finding without touching the error count, so code that relies on the count has
  // to use AddFinding.
  results.Add(Finding(kValidateResultError, u"not counted"));
  EXPECT_EQ(results.GetErrorCount(), 2);
}

// Gives the fields values that differ from a fresh set, so that a field missed by a copy or reset
// shows up. The three errors go through AddFinding, which makes the error count 3.
std::unique_ptr<LValidateResults> FilledResults() {
  auto results = std::make_unique<LValidateResults>();
  results->path = u"/d/doc.xml";
  results->schemaPath = u"/d/s.xsd";
  results->general = u"g";
  results->summary = u"s";
  results->validatorOutput = u"raw";
  results->time = 1234;
  results->status = kValidateStatusConversion;
  results->done = results->valid = results->isSchema = results->ruleBased = true;
  results->runNumber = 9;
  results->sourceLines[2] = "line two";
  // An empty text is still an entry, so the map holds two lines.
  results->sourceLines[5] = "";
  for (int i = 0; i < 3; ++i) results->AddFinding(Finding(kValidateResultError, u"f", i + 1));
  return results;
}

TEST(LValidateResults, CopyFieldsFromCopiesEveryFieldButFindingsAndSourceLines) {
  auto filled = FilledResults();
  // These are the flags FilledResults leaves alone; setting them here lets the copy of each be
  // checked.
  filled->schemaDtdRef = filled->externalSchema = filled->wellFormedMode = true;
  filled->noSummary = filled->couldNotRun = filled->wellFormed = true;
  LValidateResults copy;
  copy.Add(Finding(kValidateResultMessage, u"mine"));
  copy.sourceLines[1] = "mine";
  copy.CopyFieldsFrom(*filled);
  EXPECT_EQ(copy.path, filled->path);
  EXPECT_EQ(copy.schemaPath, filled->schemaPath);
  EXPECT_EQ(copy.general, filled->general);
  EXPECT_EQ(copy.summary, filled->summary);
  EXPECT_EQ(copy.validatorOutput, u"raw");
  EXPECT_EQ(copy.time, 1234);
  EXPECT_EQ(copy.status, kValidateStatusConversion);
  EXPECT_TRUE(copy.valid && copy.done && copy.isSchema && copy.ruleBased);
  EXPECT_TRUE(copy.schemaDtdRef && copy.externalSchema && copy.wellFormedMode);
  EXPECT_TRUE(copy.noSummary && copy.couldNotRun && copy.wellFormed);
  // The count is copied as a plain field, so it says 3 although this set holds one finding, and
  // that one is only a message.
  EXPECT_EQ(copy.errorCount, 3);
  EXPECT_EQ(copy.runNumber, 9);
  // The set's own findings and lines stay.
  ASSERT_EQ(copy.GetCount(), 1u);
  EXPECT_EQ(copy.findings[0]->description, u"mine");
  EXPECT_EQ(copy.sourceLines, (LSourceLineMap{{1, "mine"}}));
}

TEST(LValidateResults, ResetStateKeepsPathStatusFindingsAndLines) {
  auto results = FilledResults();
  results->couldNotRun = results->noSummary = results->externalSchema = true;
  results->ResetState();
  EXPECT_FALSE(results->done || results->valid || results->isSchema || results->ruleBased ||
               results->couldNotRun || results->noSummary || results->externalSchema);
  // The count goes to zero while the three findings stay in the list; the two do not agree again
  // until the findings are dropped as well.
  EXPECT_EQ(results->errorCount, 0);
  EXPECT_EQ(results->runNumber, 0);
  EXPECT_TRUE(results->general.empty() && results->summary.empty() &&
              results->validatorOutput.empty());
  EXPECT_EQ(results->path, u"/d/doc.xml");
  EXPECT_EQ(results->schemaPath, u"/d/s.xsd");
  EXPECT_EQ(results->time, 1234);
  EXPECT_EQ(results->status, kValidateStatusConversion);
  EXPECT_EQ(results->GetCount(), 3u);
  EXPECT_EQ(results->sourceLines.size(), 2u);

  // Reset goes further and drops the findings and source lines too, but the status still survives
  // it.
  results->Reset();
  EXPECT_EQ(results->GetCount(), 0u);
  EXPECT_TRUE(results->sourceLines.empty());
  EXPECT_EQ(results->status, kValidateStatusConversion);
}

TEST(LValidateResults, MovingContentsBetweenSets) {
  auto source = FilledResults();
  LValidateResults target;
  target.Add(Finding(kValidateResultMessage, u"first"));
  target.sourceLines[1] = "mine";
  target.AppendFrom(*source);
  ASSERT_EQ(target.GetCount(), 4u);
  EXPECT_EQ(target.findings[0]->description, u"first");
  EXPECT_EQ(target.findings[3]->line, 3u);
  // The other set's lines are dropped, this set's stay.
  EXPECT_EQ(target.sourceLines, (LSourceLineMap{{1, "mine"}}));
  EXPECT_EQ(source->GetCount(), 0u);
  EXPECT_TRUE(source->sourceLines.empty());

  LValidateResultList findings;
  findings.push_back(Finding(kValidateResultError, u"replaced"));
  LSourceLineMap lines{{7, "replaced"}};
  // The set's contents go out through the arguments and replace what they held: findings ends with
  // the set's 4 entries, without "replaced", and the set is left empty.
  target.TakeContents(findings, lines);
  EXPECT_EQ(findings.size(), 4u);
  EXPECT_EQ(lines, (LSourceLineMap{{1, "mine"}}));
  EXPECT_EQ(target.GetCount(), 0u);
  EXPECT_TRUE(target.sourceLines.empty());

  target.sourceLines[9] = "old";
  target.CopySourceLines(lines);
  EXPECT_EQ(target.sourceLines, lines);
}

TEST(RemoveResultAt, RemovesInRangeOnly) {
  LValidateResultList list;
  for (std::uint32_t i = 1; i <= 3; ++i) list.push_back(Finding(kValidateResultError, u"", i));
  // The index counts from 0, so the second finding goes and the others keep their order.
  RemoveResultAt(list, 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->line, 1u);
  EXPECT_EQ(list[1]->line, 3u);
  // With two findings left, index 2 is just past the end; the call does nothing.
  RemoveResultAt(list, 2);
  EXPECT_EQ(list.size(), 2u);
}

TEST(LValidateResults, StatusMessages) {
  struct Case {
    const char* name;
    std::int32_t status;
    const char16_t* general;
    bool wellFormedMode, done, valid, schemaDtdRef, isSchema, externalSchema, ruleBased;
    const char* expected;
  };
  // With status 0 the first match decides: the general text, then a check that is not done, then a
  // missing schema. That last message needs a finished validation with none of the five flags
  // valid, schemaDtdRef, isSchema, externalSchema and ruleBased set, so five rows set one each and
  // expect the path alone. Status 1 adds the general text but never says that a check did not
  // start; status 2 shows the path even when there is a general text.
  const Case cases[] = {
      {"general message wins", 0, u"Parse error", false, true, false, false, false, false, false,
       "/d/a.xml: Parse error"},
      {"well-formed check not started", 0, u"", true, false, false, false, false, false, false,
       "/d/a.xml: The well-formed check didn't start"},
      {"well-formed check done", 0, u"", true, true, false, false, false, false, false, "/d/a.xml"},
      {"validation not started", 0, u"", false, false, false, false, false, false, false,
       "/d/a.xml: The validation didn't start"},
      {"no schema found", 0, u"", false, true, false, false, false, false, false,
       "/d/a.xml: Unable to locate a schema or DTD reference"},
      {"external schema", 0, u"", false, true, false, false, false, true, false, "/d/a.xml"},
      {"valid", 0, u"", false, true, true, false, false, false, false, "/d/a.xml"},
      {"schema reference", 0, u"", false, true, false, true, false, false, false, "/d/a.xml"},
      {"is schema", 0, u"", false, true, false, false, true, false, false, "/d/a.xml"},
      {"rule based", 0, u"", false, true, false, false, false, false, true, "/d/a.xml"},
      {"signature with general", 1, u"Signature invalid", false, false, false, false, false, false,
       false, "/d/a.xml: Signature invalid"},
      {"signature without general", 1, u"", false, false, false, false, false, false, false,
       "/d/a.xml"},
      {"conversion shows the path alone", 2, u"Failed", false, false, false, false, false, false,
       false, "/d/a.xml"},
  };
  for (const auto& c : cases) {
    LValidateResults results;
    results.path = u"/d/a.xml";
    results.status = c.status;
    results.general = c.general;
    results.wellFormedMode = c.wellFormedMode;
    results.done = c.done;
    results.valid = c.valid;
    results.schemaDtdRef = c.schemaDtdRef;
    results.isSchema = c.isSchema;
    results.externalSchema = c.externalSchema;
    results.ruleBased = c.ruleBased;
    std::u16string out = u"old";
    EXPECT_EQ(Utf16ToUtf8(results.GetStatusMessage(out)), c.expected) << c.name;
  }
}

// A minimal validator that accepts every request. It reads nothing from the document and only
// echoes parts of the request into a new set, so a test can see that the request arrived.
class AcceptingValidator : public LValidatorBase {
public:
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override {
    auto results = std::make_unique<LValidateResults>();
    results->path = request.path;
    // The flag records whether the request named a schema: a non-empty path such as "/d/x.xsd"
    // sets it.
    results->externalSchema = !request.externalSchema.empty();
    results->done = results->valid = true;
    return results;
  }
};

TEST(LValidatorBase, BaseDefaultsAndRequest) {
  LValidateRequest request;
  // The defaults matter to callers that fill in only some fields: a request starts with a timeout
  // of -1, a maximum of 0 findings and a null text pointer.
  EXPECT_EQ(request.timeout, -1);
  EXPECT_EQ(request.maximumFindings, 0);
  EXPECT_EQ(request.text, nullptr);
  AcceptingValidator validator;
  // The derived class does not override Initialize, so this runs the base version, which succeeds
  // without a catalog or a document loader and leaves both members null.
  EXPECT_TRUE(validator.Initialize(nullptr, nullptr, true));
  EXPECT_EQ(validator.catalog, nullptr);
  EXPECT_EQ(validator.documentLoader, nullptr);
  request.path = u"/d/x.xml";
  request.externalSchema = u"/d/x.xsd";
  auto results = validator.Validate(request);
  EXPECT_EQ(results->path, u"/d/x.xml");
  EXPECT_TRUE(results->externalSchema);
}

TEST(IsSchemaFileExtension, SchemaExtensionsOrTheCallersMark) {
  // Only the last extension counts, in any letter case: "a.RNG" matches, "a.xsd.xml" does not, and
  // a file merely named "xsd" has no extension. The caller's mark makes the answer true whatever
  // the path says.
  const struct {
    const char16_t* path;
    bool marked;
    bool expected;
  } cases[] = {
      {u"/d/a.xsd", false, true},  {u"/d/a.RNG", false, true}, {u"/d/a.Dtd", false, true},
      {u"/d/a.xml", false, false}, {u"/d/xsd", false, false},  {u"/d/a.xsd.xml", false, false},
      {u"/d/a.xml", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSchemaFileExtension(c.path, c.marked), c.expected) << Utf16ToUtf8(c.path);
}

}  // namespace
