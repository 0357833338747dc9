/*
 * Runs LQuorriScintillaAccessor against an editing component held in memory, so that searching,
 * replacing, selecting and indenting can be tested without a window. A test sets up the
 * component's text and selection, attaches the accessor and calls it; the accessor's messages
 * arrive at Answer, which reads or changes the public fields, and the test then checks those
 * fields. Positions are byte offsets into UTF-8 text, while patterns, replacements and selected
 * text cross the accessor as UTF-16. A component has to be attached before the accessor is used.
 */
#include "editor/views/LQuorriScintillaAccessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/views/ScintillaMessages.h"

namespace {

// An editing component in memory that answers the accessor's messages the
// way the real one does (lines end at LF; positions are bytes).
class FakeComponent {
public:
  explicit FakeComponent(std::string text) : text(std::move(text)) {}

  // The pointer argument is the address that Attach handed over, which is how a static function
  // reaches the right object.
  static std::intptr_t Direct(std::intptr_t pointer, unsigned int message, std::uintptr_t w,
                              std::intptr_t l) {
    return reinterpret_cast<FakeComponent*>(pointer)->Answer(message, w, l);
  }
  // The accessor gets the bare address of this object, so the component must stay in place and
  // outlive the accessor's calls. Attaching another component sends later messages there instead.
  void Attach(LQuorriScintillaAccessor& accessor) {
    accessor.SetDirectFunction(&Direct, reinterpret_cast<std::intptr_t>(this));
  }

  std::string text;
  // The selection runs from selStart up to, but not including, selEnd; equal values are a caret.
  // Answer subtracts them for lengths, so selStart must not be the larger one.
  long selStart = 0;
  long selEnd = 0;
  long firstVisible = 0;
  long linesOnScreen = 10;
  std::vector<long> ensuredVisible;
  std::vector<long> foldedLines;  // hidden inside folded blocks

private:
  // Computed afresh on each call because tests assign to text directly. Even an empty text has a
  // line starting at 0, and a final LF opens one more empty line: "a\n" gives 0 and 2.
  std::vector<long> LineStarts() const {
    std::vector<long> starts{0};
    for (std::size_t p = 0; p < text.size(); ++p)
      if (text[p] == '\n') starts.push_back(static_cast<long>(p + 1));
    return starts;
  }
  long LineOf(long position) const {
    auto starts = LineStarts();
    long line = 0;
    while (line + 1 < static_cast<long>(starts.size()) && starts[line + 1] <= position) ++line;
    return line;
  }
  // The next line's start lies just behind the LF, so one less leaves the LF out. The last line
  // has no LF and ends with the text either way.
  long LineEnd(long line, bool withLineEnd) const {
    auto starts = LineStarts();
    if (line + 1 < static_cast<long>(starts.size()))
      return starts[line + 1] - (withLineEnd ? 0 : 1);
    return static_cast<long>(text.size());
  }
  static bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  std::intptr_t Answer(unsigned int message, std::uintptr_t w, std::intptr_t l) {
    long wl = static_cast<long>(w);
    switch (message) {
      case sci::kGetSelectionEnd:
        return selEnd;
      case sci::kGetLineCount:
        return static_cast<std::intptr_t>(LineStarts().size());
      case sci::kGetLineEndPosition:
        return LineEnd(wl, false);
      case sci::kLineFromPosition:
        return LineOf(wl);
      case sci::kPositionFromLine:
        // at() throws for a line that does not exist, so a wrong line number ends the test instead
        // of reading stray memory.
        return LineStarts().at(w);
      case sci::kLineLength:
        return LineEnd(wl, true) - LineStarts().at(w);
      // Copies the line with its LF but without a terminating zero; the caller must rely on the
      // returned count and provide at least kLineLength bytes.
      case sci::kGetLine: {
        long start = LineStarts().at(w);
        std::memcpy(reinterpret_cast<char*>(l), text.data() + start,
                    static_cast<std::size_t>(LineEnd(wl, true) - start));
        return LineEnd(wl, true) - start;
      }
      case sci::kGetLineVisible:
        return std::find(foldedLines.begin(), foldedLines.end(), wl) == foldedLines.end();
      // Only notes the request and leaves foldedLines alone, so a test can see exactly which lines
      // were asked for.
      case sci::kEnsureVisible:
        ensuredVisible.push_back(wl);
        return 0;
      case sci::kLinesOnScreen:
        return linesOnScreen;
      case sci::kGetFirstVisibleLine:
        return firstVisible;
      case sci::kSetFirstVisibleLine:
        firstVisible = wl;
        return 0;
      case sci::kSetSel:
        selStart = wl;
        selEnd = static_cast<long>(l);
        return 0;
      // The result counts the terminating zero, so three selected bytes give 4. With a null buffer
      // the call only tells the size to allocate.
      case sci::kGetSelText: {
        std::string selected = text.substr(static_cast<std::size_t>(selStart),
                                           static_cast<std::size_t>(selEnd - selStart));
        if (l != 0) std::memcpy(reinterpret_cast<char*>(l), selected.c_str(), selected.size() + 1);
        return static_cast<std::intptr_t>(selected.size() + 1);
      }
      // The inserted text is read up to its terminating zero, and the selection collapses to a
      // caret behind it.
      case sci::kReplaceSel: {
        std::string insert(reinterpret_cast<const char*>(l));
        text.replace(static_cast<std::size_t>(selStart),
                     static_cast<std::size_t>(selEnd - selStart), insert);
        selStart = selEnd = selStart + static_cast<long>(insert.size());
        return 0;
      }
      case sci::kInsertText:
        text.insert(w, reinterpret_cast<const char*>(l));
        return 0;
      case sci::kGetLength:
        return static_cast<std::intptr_t>(text.size());
      case sci::kGetCharacterPointer:
        // This points into text itself and holds only until the text is next changed.
        return reinterpret_cast<std::intptr_t>(text.c_str());
      case sci::kGetSelectionStart:
        return selStart;
      // A message without a case here fails the test, since a silent 0 could pass for a real
      // answer.
      default:
        ADD_FAILURE() << "unexpected message " << message;
        return 0;
    }
  }
};

TEST(ScintillaAccessor, FindTextSearchesForwardFromTheSelectionAndNeverWraps) {
  FakeComponent component("alpha beta Alpha alphabet alpha");
  LQuorriScintillaAccessor accessor;
  component.Attach(accessor);

  EXPECT_FALSE(accessor.FindText(u"", false, false, false, false));
  ASSERT_TRUE(accessor.FindText(u"alpha", false, false, false, false));
  EXPECT_EQ(component.selStart, 0);
  EXPECT_EQ(component.selEnd, 5);
  ASSERT_TRUE(accessor.FindText(u"alpha", false, false, true, false));  // the next match
  EXPECT_EQ(component.selStart, 11);
  // Searching on from the match at 11, the "alpha" at 17 is only the beginning of "alphabet", so
  // the one at 26 is next.
  ASSERT_TRUE(accessor.FindText(u"alpha", true, true, true, false));
  EXPECT_EQ(component.selStart, 26) << "wrong case and part-of-word matches are skipped";
  EXPECT_FALSE(accessor.FindText(u"beta", false, false, true, false)) << "no wrapping";
  EXPECT_EQ(component.selStart, 26);

  // An empty selection at the start of a match finds that same match again.
  component.selStart = component.selEnd = 6;
  ASSERT_TRUE(accessor.FindText(u"beta", false, false, true, false));
  EXPECT_EQ(component.selStart, 6);
}

TEST(ScintillaAccessor, RegularExpressionsRunOnTheTextWithLineAnchors) {
  FakeComponent component("id: 12\nname: x\nid: 345\n");
  LQuorriScintillaAccessor accessor;
  component.Attach(accessor);
  ASSERT_TRUE(accessor.FindText(u"^id: (\\d+)$", true, false, true, true));
  EXPECT_EQ(component.text.substr(component.selStart, component.selEnd - component.selStart),
            "id: 12");
  // The first match covers bytes 0 to 6. The next "id:" line starts at 15, behind "name: x" and
  // its LF, which shows that ^ and $ match at every line and not just at the ends of the text.
  ASSERT_TRUE(accessor.FindText(u"^id: (\\d+)$", true, false, true, true));
  EXPECT_EQ(component.selStart, 15);
  EXPECT_EQ(component.selEnd, 22);
  EXPECT_TRUE(accessor.SearchProblem().empty());

  // A pattern that does not compile finds nothing and says why; the
  // selection stays where it was.
  EXPECT_FALSE(accessor.FindText(u"(unclosed", true, false, false, true));
  EXPECT_NE(accessor.SearchProblem().find(u"not valid"), std::u16string::npos);
  EXPECT_EQ(component.selStart, 15);
  // Taken literally the same text is searched for as it is.
  component.text = "f(unclosed";
  // The old selection, 15 to 22, lies beyond this 10-byte text, yet the match at 1 is found. The
  // successful search also clears the problem left by the bad pattern.
  ASSERT_TRUE(accessor.FindText(u"(unclosed", true, false, false, false));
  EXPECT_EQ(component.selStart, 1);
  EXPECT_TRUE(accessor.SearchProblem().empty());
}

// The "!" keeps $ from matching behind the letters, so a backtracking engine tries every way to
// divide the 40 letters among the repeated groups, which doubles with each letter.
TEST(ScintillaAccessor, ARunawayPatternStopsAtTheLimitInsteadOfHanging) {
  FakeComponent component(std::string(40, 'a') + "!");
  LQuorriScintillaAccessor accessor;
  component.Attach(accessor);
  EXPECT_FALSE(accessor.FindText(u"(a+)+$", true, false, false, true));
  EXPECT_NE(accessor.SearchProblem().find(u"too many steps"), std::u16string::npos);
}

TEST(ScintillaAccessor, ReplaceTakesOnlyASelectionThatIsAnOccurrence) {
  struct Case {
    const char* text;
    long selStart, selEnd;
    // The three flags in the rows below are match case, whole word and regular expression, in that
    // order.
    LTextPattern pattern;
    const char16_t* replacement;
    bool replaced;
    const char* after;
  };
  const Case cases[] = {
      {"one two one", 0, 3, {u"one", true, false, false}, u"1", true, "1 two one"},
      // Some other selection is the user's: it stays.
      {"one two one", 4, 7, {u"one", true, false, false}, u"1", false, "one two one"},
      {"one two one", 0, 2, {u"one", true, false, false}, u"1", false, "one two one"},
      {"One", 0, 3, {u"one", true, false, false}, u"1", false, "One"},
      {"One", 0, 3, {u"one", false, false, false}, u"1", true, "1"},
      // Whole words: a part of a word is no occurrence.
      {"ones", 0, 3, {u"one", true, true, false}, u"1", false, "ones"},
      // Groups of a regular expression fill the replacement.
      {"key=value", 0, 9, {u"(\\w+)=(\\w+)", true, false, true}, u"\\2=\\1", true, "value=key"},
      {"key=value", 0, 9, {u"(?<k>\\w+)=(\\w+)", true, false, true}, u"${k}:$2", true, "key:value"},
      // A longer match than the selection is no occurrence of it.
      {"aaa", 0, 2, {u"a+", true, false, true}, u"b", false, "aaa"},
      // An empty selection replaces nothing.
      {"abc", 1, 1, {u"b", true, false, false}, u"x", false, "abc"},
  };
  for (const Case& c : cases) {
    FakeComponent component(c.text);
    LQuorriScintillaAccessor accessor;
    component.Attach(accessor);
    component.selStart = c.selStart;
    component.selEnd = c.selEnd;
    // The result and the text are checked separately, so a call that reports false but still edits
    // the text fails too.
    EXPECT_EQ(accessor.ReplaceSelectedMatch(c.pattern, c.replacement), c.replaced) << c.text;
    EXPECT_EQ(component.text, c.after) << c.text;
  }
}

TEST(ScintillaAccessor, SelectRangeUnfoldsAndScrollsTheStartLineIntoTheMiddle) {
  std::string text;
  // Each line has 5 bytes, so line n starts at 5 * n, and the component shows 10 lines at a time.
  for (int i = 0; i < 100; ++i) text += "line\n";
  FakeComponent component(text);
  LQuorriScintillaAccessor accessor;
  component.Attach(accessor);

  // A range whose end lies before its start, or whose start is negative, must not unfold anything.
  accessor.SelectRange(10, 5);
  EXPECT_TRUE(component.ensuredVisible.empty());
  accessor.SelectRange(-1, 5);
  EXPECT_TRUE(component.ensuredVisible.empty());

  accessor.SelectRange(5, 7);  // line 1, on screen
  EXPECT_EQ(component.firstVisible, 0);
  EXPECT_EQ(component.selStart, 5);
  EXPECT_TRUE(component.ensuredVisible.empty()) << "no fold hides it";
  component.foldedLines = {50, 51, 52};
  accessor.SelectRange(50 * 5, 52 * 5);  // lines 50 to 52
  EXPECT_EQ(component.ensuredVisible, (std::vector<long>{50, 52}));
  EXPECT_EQ(component.firstVisible, 45);
  EXPECT_EQ(component.selEnd, 260);
}

TEST(ScintillaAccessor, SelectedTextIsConvertedFromUtf8) {
  FakeComponent component("a \xC3\xA9\xF0\x9F\x98\x80 b");
  LQuorriScintillaAccessor accessor;
  component.Attach(accessor);
  std::u16string selected = u"stale";
  // Nothing is selected yet, so the stale content must be replaced by an empty text, not kept.
  accessor.GetSelectedText(selected);
  EXPECT_EQ(selected, u"");
  // Bytes 2 to 8 hold a two-byte and a four-byte character, which become three UTF-16 units
  // because the second one needs a surrogate pair.
  component.selStart = 2;
  component.selEnd = 8;
  accessor.GetSelectedText(selected);
  EXPECT_EQ(selected, u"\u00E9\U0001F600");
}

TEST(ScintillaAccessor, NewLinesTakeThePreviousLinesIndentation) {
  struct Case {
    std::string previous;
    std::string inserted;
  };
  const Case cases[] = {
      {"\t  {\n", "\t  "},
      {"{\n", ""},
      {"   \n", "   "},
      {std::string(3998, ' ') + "\n", std::string(3998, ' ')},  // 3999 bytes: still used
      {std::string(3999, ' ') + "\n", ""},                      // 4000 bytes: skipped
  };
  for (const auto& c : cases) {
    FakeComponent component(c.previous + "x");
    LQuorriScintillaAccessor accessor;
    component.Attach(accessor);
    // Puts the caret at the start of the second line, in front of "x", where it stands after a
    // line break has been typed.
    component.selStart = component.selEnd = static_cast<long>(c.previous.size());
    accessor.IndentNewLine();
    EXPECT_EQ(component.text, c.previous + c.inserted + "x") << c.previous.size();

    FakeComponent other(c.previous + "x");
    other.Attach(accessor);
    // Here the line is given by number, and the caret of this component is still at 0, so the
    // result cannot come from the caret's line.
    accessor.IndentLineLikePrevious(1);
    EXPECT_EQ(other.text, c.previous + c.inserted + "x") << c.previous.size();
  }
  // The first line has no previous line.
  FakeComponent first("  x");
  LQuorriScintillaAccessor accessor;
  first.Attach(accessor);
  accessor.IndentNewLine();
  EXPECT_EQ(first.text, "  x");
}

}  // namespace
