// When the checking commands are enabled, and which check each one runs.
#include "app/ValidationCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "foundation/LValidateResults.h"
#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

// Each document gets the text "{}", which is no XML, so the states follow the format that is set
// and not the content. YAML can be checked for well-formedness but not validated.
TEST(ValidationCommands, StatesByDocument) {
  EXPECT_FALSE(IsCheckWellFormedEnabled(nullptr));
  EXPECT_FALSE(IsValidateEnabled(nullptr));
  const struct {
    const char* name;
    int format;
    bool validate;
  } cases[] = {
      {"JSON", kFormatJSON, true},
      {"XML", kFormatXML, true},
      {"YAML", kFormatYAML, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFixture fixture;
    fixture.Open(u"{}", c.format);
    fixture.document->SetFormat(c.format);
    EXPECT_TRUE(IsCheckWellFormedEnabled(fixture.document.get()));
    EXPECT_EQ(IsValidateEnabled(fixture.document.get()), c.validate);
  }
}

TEST(ValidationCommands, WellFormedCheckOfAJSONDocument) {
  DocumentFixture fixture;
  fixture.Open(u"[1, 2", kFormatJSON);
  fixture.document->SetFormat(kFormatJSON);
  RunDocumentCheck(*fixture.document, false, nullptr);
  // The results are read straight after the call, without waiting, so this check has to be
  // finished when RunDocumentCheck returns.
  ASSERT_TRUE(fixture.document->lastCheckResults);
  EXPECT_FALSE(fixture.document->lastCheckResults->wellFormed);
}

}  // namespace

namespace {

// Findings are chosen by their step number, not by their place in the list. With limit 5, the
// steps 1, 7, 3, 0, 5, 6 leave 1, 3, 0, 5 in their old order.
TEST(FindingsUpToValidationStep, KeepsTheFindingsOfTheStepsUpToTheLimitInOrder) {
  auto filled = std::make_shared<LValidateResults>();
  LValidateResults& results = *filled;
  results.path = u"/doc.json";
  const std::uint64_t steps[] = {1, 7, 3, 0, 5, 6};
  for (std::uint64_t step : steps) {
    auto finding = std::make_unique<LValidateResult>();
    // Odd steps are errors and even ones warnings, so the expected error counts can be worked out:
    // limit 5 keeps the errors 1, 3 and 5, limit 6 adds only a warning, and limit 100 also brings
    // in error 7.
    finding->kind = step % 2 ? kValidateResultError : kValidateResultWarning;
    finding->validationStep = step;
    // Makes the digit from the step number, which works for steps 0 to 9 only.
    finding->description = u"step " + std::u16string(1, static_cast<char16_t>(u'0' + step));
    results.AddFinding(std::move(finding));
  }
  struct Case {
    std::uint64_t limit;
    std::vector<std::u16string> kept;
    int errors;
  };
  const Case cases[] = {
      {5, {u"step 1", u"step 3", u"step 0", u"step 5"}, 3},
      {6, {u"step 1", u"step 3", u"step 0", u"step 5", u"step 6"}, 3},
      {0, {u"step 0"}, 0},
      {100, {u"step 1", u"step 7", u"step 3", u"step 0", u"step 5", u"step 6"}, 4},
  };
  std::shared_ptr<const LValidateResults> frozen = filled;
  for (const Case& c : cases) {
    std::shared_ptr<const LValidateResults> kept = FindingsUpToValidationStep(frozen, c.limit);
    std::vector<std::u16string> descriptions;
    for (std::uint32_t i = 0; i < kept->GetCount(); ++i) {
      const LValidateResultRef finding = kept->GetAt(i);
      ASSERT_TRUE(finding);
      descriptions.push_back(finding->description);
      // Lent from the document's set, not copied.
      EXPECT_TRUE(std::any_of(results.findings.begin(), results.findings.end(),
                              [&](const auto& own) { return own.get() == finding.get(); }));
    }
    EXPECT_EQ(descriptions, c.kept) << c.limit;
    EXPECT_EQ(kept->GetErrorCount(), c.errors) << c.limit;
    EXPECT_EQ(kept->path, u"/doc.json");
  }
  EXPECT_EQ(results.GetCount(), 6u) << "the document's own set stays";

  // The selection holds the document's set: it outlives the document's hold.
  std::shared_ptr<const LValidateResults> kept = FindingsUpToValidationStep(frozen, 5);
  // A weak pointer watches the set without keeping it alive. Once filled and frozen let go, the
  // selection is the last holder, so the set must still exist until kept is reset. The reference
  // named results points into the same set and must not be used after that.
  const std::weak_ptr<const LValidateResults> watched = frozen;
  filled.reset();
  frozen.reset();
  EXPECT_FALSE(watched.expired());
  ASSERT_EQ(kept->GetCount(), 4u);
  EXPECT_EQ(kept->GetAt(3)->description, u"step 5");
  kept.reset();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
