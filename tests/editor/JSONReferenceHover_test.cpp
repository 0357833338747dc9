/*
 * Checks what a reference in a schema document offers to the mouse: the tip for a position, the
 * finding a click opens, and the bounds of the string token that gets marked. The first test
 * builds its findings by hand and needs no text; the second takes positions from a lexed line.
 */
#include "editor/document/JSONReferenceHover.h"

#include <gtest/gtest.h>

#include "tests/editor/LexedText.h"

namespace {

TEST(JSONReferenceHover, TextsAndTheClickRange) {
  LDocumentSchemaAnalysisFinding resolved;
  resolved.firstMarked = 10;
  resolved.lastMarked = 20;
  resolved.targetPointer = u"/definitions/a";
  LDocumentSchemaAnalysisFinding unresolved;
  unresolved.firstMarked = 30;
  unresolved.lastMarked = 35;
  const std::vector<LDocumentSchemaAnalysisFinding> findings{resolved, unresolved};
  struct Case {
    std::int64_t position;
    const char16_t* hover;
    // Compared by address, so the lookup must return the element of `findings` itself, not a copy.
    const LDocumentSchemaAnalysisFinding* click;
  };
  // The marked ranges are 10 to 20 and 30 to 35. Position 25 lies in neither, so it gets the
  // waiting text and no click target.
  for (const Case& c : {
           Case{10,
                u"CTRL + Left-click to follow reference\n\nPointer: /definitions/a\n"
                u"Schema path: n/a",
                &findings[0]},
           // The last marked position shows the tip but a click there opens nothing.
           Case{20,
                u"CTRL + Left-click to follow reference\n\nPointer: /definitions/a\n"
                u"Schema path: n/a",
                nullptr},
           Case{31, u"Unable to resolve target location of reference.", &findings[1]},
           Case{25, u"References are currently resolved...", nullptr},
       }) {
    EXPECT_EQ(BuildReferenceHoverText(findings, c.position), c.hover) << c.position;
    EXPECT_EQ(FindReferenceAtClick(findings, c.position), c.click) << c.position;
  }
  LDocumentSchemaAnalysisFinding withPath = resolved;
  withPath.targetSchemaPath = u"/s/other.json";
  EXPECT_EQ(BuildReferenceHoverText({withPath}, 15),
            u"CTRL + Left-click to follow reference\n\nPointer: /definitions/a\nSchema path: "
            u"/s/other.json");
}

TEST(JSONReferenceHover, StringTokenBoundsFromTheKeyToItsValue) {
  const LexedText text("{\"$ref\": \"#/definitions/a\", \"b\": 1}\n", true);
  std::int64_t first = -1, last = -1;
  // On the "$ref" key the bounds move on to the value's string.
  ASSERT_TRUE(FindStringTokenBounds(text, text.Find("$ref"), first, last));
  EXPECT_EQ(first, text.Find("\"#/"));
  // The end bound is one past the closing quote, where the comma stands.
  EXPECT_EQ(last, text.Find(", \"b\""));
  ASSERT_TRUE(FindStringTokenBounds(text, text.Find("definitions"), first, last));
  EXPECT_EQ(first, text.Find("\"#/"));
  // No string after the position on its line, and the line's end itself.
  EXPECT_FALSE(FindStringTokenBounds(text, text.Find("1}"), first, last));
  EXPECT_FALSE(FindStringTokenBounds(text, text.Find("\n"), first, last));
  // A failed lookup sets both bounds to 0, so those of the last success do not linger.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

}  // namespace
