/*
 * Decides what to offer at the caret in three stages. A backward pass over the current member on
 * the line counts quotes, looks for a colon and finds the first significant style; a decision tree
 * turns these facts into an outcome; a second backward pass cuts out the text typed so far. The
 * text itself is never changed: the insert flags only tell the caller what to add.
 * LastBracketStyleOnLine is independent of this.
 */
#include "editor/document/JSONCompletionRules.h"

namespace {

// The same numbers as the kJSONScanStyle constants in JSONCaretContext.h; a change to the lexer's
// styles has to reach both places.
constexpr int kDefault = 0;
constexpr int kBrace = 1;
constexpr int kKey = 2;
constexpr int kString = 4;
constexpr int kMemberValue = 5;
constexpr int kObjectContent = 6;
constexpr int kBracket = 9;
constexpr int kSchemaKey = 11;

bool IsFiller(int style) {
  return style == kDefault || style == kMemberValue || style == kObjectContent;
}

bool IsLineWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the typed prefix begins: after the nearest quote to the left, or where the run of the
// previous character's style begins.
enum class LPrefix { kNone, kBackToQuote, kByStyle };

}  // namespace

LJSONCompletionDecision DecideJSONCompletion(const LStyledTextReader& text, int ch,
                                             std::int64_t position) {
  LJSONCompletionDecision decision;
  // With a typed character the scan begins two before the caret, so a smaller position would give
  // a negative index.
  if (position < 2) return decision;
  const std::int64_t lineStart = text.PositionFromLine(text.LineFromPosition(position));
  // The typed character is left out of the scan and judged through `ch`. After typing the a of
  // "na, with the caret at 3, p is 1, the n; for Ctrl+Space at the same place p is 2.
  const std::int64_t p = position - (ch != 0 ? 2 : 1);
  const char prevChar = text.CharAt(p);
  const int prevStyle = text.StyleAt(p);
  const int nextStyle = text.StyleAt(p + 1);
  const int styleBefore = p - 1 < lineStart ? -1 : text.StyleAt(p - 1);
  const bool wsAfter = IsLineWhiteSpace(text.CharAt(position));

  int firstStyle = 0;
  bool firstFound = false;
  int quotes = 0;
  bool colonSeen = false;
  for (std::int64_t q = p; q >= lineStart && q >= 0; --q) {
    const char c = text.CharAt(q);
    const int style = text.StyleAt(q);
    const int before = q - 1 >= 0 ? text.StyleAt(q - 1) : -1;
    // A string's first character right after member-value style is passed over, so a value that
    // has only just been opened does not count as being inside a string.
    if (!firstFound && !IsFiller(style) && !(style == kString && before == kMemberValue)) {
      firstStyle = style;
      firstFound = true;
    }
    // Counts every quote outside string style and the one that opens a string value, but not the
    // one that closes it. With key quotes in key style, "a": "x gives 3, which is why the tests
    // below read more than 2 as a name plus an opened value.
    if (c == '"' && (style != kString || before == kMemberValue)) ++quotes;
    if (c == ':' && IsFiller(style)) colonSeen = true;
    // A comma outside a string ends the member, so names and colons of earlier members on the line
    // have no effect.
    if (c == ',' && style != kString) break;
  }
  decision.firstStyle = firstStyle;
  // A colon just typed lies after p, where the loop cannot see it.
  const bool colon = colonSeen || (ch == ':' && IsFiller(prevStyle));
  const bool inName =
      prevStyle == kKey || prevStyle == kSchemaKey || (prevChar == '"' && nextStyle == kKey);
  const bool valueStart = prevStyle == kObjectContent ||
                          (prevStyle == kString && styleBefore == kMemberValue) ||
                          (prevStyle == kDefault && !inName);
  const bool prevQuote = prevChar == '"';

  using O = LJSONCompletionDecision;
  O::Outcome outcome = O::kNothing;
  LPrefix prefix = LPrefix::kNone;
  if (firstStyle != kString) {
    if (ch == '"') {
      // A quote that opens a name: nothing but white space follows, and the member has no colon or
      // other quote yet.
      if (wsAfter && !colon && quotes == 0) {
        outcome = O::kNames;
        decision.insertColon = true;
      } else if (!prevQuote && wsAfter && colon && quotes == 2) {
        // A quote that opens a value: the two quotes counted are those of the name, as the typed
        // one is not among them.
        outcome = O::kValues;
        decision.insertQuote = true;
      }
    } else if (ch == 0 && prevQuote) {
      if (colon) {
        if (quotes > 2 && valueStart) outcome = O::kValues;
      } else if (quotes > 0 && (!wsAfter || valueStart)) {
        outcome = O::kNames;
      }
    } else if (ch == 0) {
      if (!wsAfter) {
        if (!colon && quotes > 0 && !valueStart) {
          outcome = O::kNames;
          prefix = LPrefix::kByStyle;
        }
      } else if (colon && quotes > 1 && valueStart) {
        outcome = O::kValues;
      }
    } else if (!colon) {
      if (wsAfter) {
        if (quotes == 1) {
          outcome = O::kNames;
          decision.insertColon = true;
          prefix = LPrefix::kBackToQuote;
        }
      } else if (quotes > 0 && inName) {
        if (!prevQuote) {
          outcome = O::kNames;
          prefix = LPrefix::kByStyle;
        }
      } else if (prevQuote && quotes > 0 && !inName) {
        outcome = O::kNames;
        prefix = LPrefix::kBackToQuote;
      }
    }
  } else if (ch == 0) {
    if (!prevQuote) {
      if (colon) {
        if (!wsAfter && quotes > 2 && !valueStart) {
          outcome = O::kValues;
          prefix = LPrefix::kByStyle;
        }
      } else if (quotes > 0 && !valueStart) {
        outcome = O::kNames;
        prefix = LPrefix::kBackToQuote;
      }
    }
  } else if (!prevQuote && !wsAfter && colon && quotes > 2 && !valueStart) {
    outcome = O::kValues;
    prefix = LPrefix::kByStyle;
  } else if (ch != '"' && ch != ':') {
    if (!wsAfter) {
      if (quotes > 0) {
        outcome = O::kNames;
        prefix = LPrefix::kByStyle;
      }
    } else if (quotes == 1) {
      outcome = O::kNames;
      decision.insertColon = true;
      prefix = LPrefix::kByStyle;
    }
  }
  decision.outcome = outcome;
  // Without a prefix rule the list opens unfiltered, with an empty prefix and length 0.
  if (outcome == O::kNothing || prefix == LPrefix::kNone) return decision;

  std::string typed;
  for (std::int64_t q = p; q >= lineStart && q >= 0; --q) {
    const char c = text.CharAt(q);
    if (prefix == LPrefix::kBackToQuote ? c == '"' : text.StyleAt(q) != prevStyle) break;
    typed.insert(typed.begin(), c);
  }
  // The scan began before the typed character, so it is added here; a typed quote is a delimiter
  // and stays out.
  if (ch != 0 && ch != '"') typed.push_back(static_cast<char>(ch));
  // A run taken by style can include the opening quote: "nam becomes nam, and a run of nothing but
  // quotes becomes empty.
  typed.erase(0, typed.find_first_not_of('"') == std::string::npos ? typed.size()
                                                                   : typed.find_first_not_of('"'));
  decision.prefix = typed;
  decision.lengthEntered = static_cast<int>(typed.size());
  return decision;
}

// Later matches overwrite earlier ones, so "a": { "b": [ gives 9. A negative line start gives -1
// before anything is read.
int LastBracketStyleOnLine(const LStyledTextReader& text, std::int64_t line) {
  const std::int64_t start = text.PositionFromLine(line);
  if (start < 0) return -1;
  const std::int64_t end = text.LineEndPosition(line);
  int found = -1;
  for (std::int64_t p = start; p < end; ++p) {
    const int style = text.StyleAt(p);
    if (style == kBrace || style == kBracket) found = style;
  }
  return found;
}
