#include "editor/document/JSONCompletionRules.h"

#include <gtest/gtest.h>

#include "tests/editor/LexedText.h"

namespace {

// What the text view decides after typing `ch` (0: Ctrl+Space) at '|'; the
// typed character is in the text already, before the caret.
LJSONCompletionDecision Decide(std::string marked, int ch, bool schema = false) {
  const std::size_t at = marked.find('|');
  marked.erase(at, 1);
  const LexedText text(marked, schema);
  return DecideJSONCompletion(text, ch, static_cast<std::int64_t>(at));
}

TEST(JSONCompletionRules, DecisionsWhileTyping) {
  using D = LJSONCompletionDecision;
  struct Case {
    const char* text;
    int ch;
    bool schema;
    D::Outcome outcome;
    bool insertColon;
    bool insertQuote;
    const char* prefix;
  };
  const Case cases[] = {
      // A quote that opens a new member: names, and the key separator after the caret.
      {"{\n  \"|\n}", '"', false, D::kNames, true, false, ""},
      {"{\"a\": 1,\n  \"|\n}", '"', false, D::kNames, true, false, ""},
      // Letters of a name after its opening quote: the typed prefix filters.
      {"{\n  \"na|\n}", 'a', false, D::kNames, true, false, "na"},
      // A quote after a key and its separator: values, and a closing quote.
      {"{\n  \"size\": \"|\n}", '"', false, D::kValues, false, true, ""},
      // Ctrl+Space right after the opening quote of a value.
      {"{\"$schema\": \"|\"}", 0, true, D::kValues, false, false, ""},
      // A colon typed after a key, or a digit in a value: nothing.
      {"{\"a\":|}", ':', false, D::kNothing, false, false, ""},
      {"{\"a\": 1|}", '1', false, D::kNothing, false, false, ""},
      // The line alone decides; in an array the schema entries offer no names.
      {"[\"|\n]", '"', false, D::kNames, true, false, ""},
  };
  for (const Case& c : cases) {
    const D d = Decide(c.text, c.ch, c.schema);
    EXPECT_EQ(d.outcome, c.outcome) << c.text;
    EXPECT_EQ(d.insertColon, c.insertColon) << c.text;
    EXPECT_EQ(d.insertQuote, c.insertQuote) << c.text;
    EXPECT_EQ(d.prefix, c.prefix) << c.text;
    EXPECT_EQ(d.lengthEntered, static_cast<int>(std::string(c.prefix).size())) << c.text;
  }
}

TEST(JSONCompletionRules, LastBracketOfALine) {
  const LexedText text("{\"a\": [\n  1\n]}");
  EXPECT_EQ(LastBracketStyleOnLine(text, 0), 9);
  EXPECT_EQ(LastBracketStyleOnLine(text, 1), -1);
  EXPECT_EQ(LastBracketStyleOnLine(text, 7), -1);
}

}  // namespace
