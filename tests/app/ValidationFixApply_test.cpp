/*
 * Checks that the JSON Patch operations of a validation fix are applied to a text as a whole or
 * not at all, and that a fix is matched to the content version it was made for. Each table row
 * goes through ApplyValidationFixToText, and the flag applied decides whether the new text or the
 * message is compared. The version check stands alone and needs no text.
 */
#include "app/ValidationFixApply.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An empty JSON Pointer means the whole document, so the paths in the operations start at its
// root.
LValidationFixOperation Fix(std::vector<std::u16string> operations) {
  LValidationFixOperation fix;
  fix.instancePointer = u"";
  fix.operations = std::move(operations);
  return fix;
}

TEST(ValidationFixApply, AllOperationsApplyOrTheTextStaysAsItWas) {
  const struct {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> operations;
    bool parsed, applied;
    std::u16string result;  // the new text, or the message
  } cases[] = {
      {"remove a property",
       u"{\"a\": 1, \"extra\": 2}",
       {uR"({"op": "remove", "path": "/extra"})"},
       true,
       true,
       u"{\"a\": 1}"},
      {"two operations",
       u"{\"a\": 1}",
       {uR"({"op": "add", "path": "/b", "value": "x"})",
        uR"({"op": "replace", "path": "/a", "value": 2})"},
       true,
       true,
       u"{\"a\": 2, \"b\": \"x\"}"},
      {"an empty text is an empty document",
       u"",
       {uR"({"op": "add", "path": "", "value": [1]})"},
       true,
       true,
       u"[\n  1\n]"},
      {"the text is no JSON",
       u"{\"a\": ",
       {uR"({"op": "remove", "path": "/a"})"},
       false,
       false,
       kFixTextNotParsableMessage},
      {"an operation that is no JSON",
       u"{\"a\": 1}",
       {u"{\"op\": "},
       true,
       false,
       std::u16string(kFixFailedMessage) + u"\n" + kFixOperationNotParsableMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two spaces are the indentation for newly laid out text. It shows only in the row with
    // the empty document; the other rows that succeed keep their one-line form.
    const LFixApplication r = ApplyValidationFixToText(c.text, Fix(c.operations), u"  ");
    EXPECT_EQ(r.parsed, c.parsed);
    EXPECT_EQ(r.applied, c.applied);
    EXPECT_EQ(c.applied ? r.text : r.message, c.result);
  }

  // One failing operation of two: nothing changes, the message says why.
  const LFixApplication failed = ApplyValidationFixToText(
      u"{\"a\": 1}",
      Fix({uR"({"op": "remove", "path": "/a"})", uR"({"op": "remove", "path": "/missing"})"}),
      u"  ");
  // The flag parsed speaks of the document's text only, so it stays true when an operation fails.
  EXPECT_TRUE(failed.parsed);
  EXPECT_FALSE(failed.applied);
  EXPECT_TRUE(failed.text.empty());
  EXPECT_EQ(failed.message.rfind(std::u16string(kFixFailedMessage) + u"\n", 0), 0u);
  // The wording of the reason after the line break is left open; it only must not be empty.
  EXPECT_GT(failed.message.size(), std::u16string(kFixFailedMessage).size() + 1);
}

// The fix's version comes first, the current one second. They must be equal: a higher number is
// refused just like a lower one, and 0 fits every version tried here.
TEST(ValidationFixApply, AFixBelongsToTheContentVersionItWasMadeFor) {
  EXPECT_TRUE(IsFixForContentVersion(0, 7));  // not tied to a run
  EXPECT_TRUE(IsFixForContentVersion(7, 7));
  EXPECT_FALSE(IsFixForContentVersion(6, 7));
  EXPECT_FALSE(IsFixForContentVersion(8, 7));
}

}  // namespace
