/*
 * Checks the commands that lay out, minify and wrap JSON text, and the lookups between JSON
 * pointers and places in a text. The formatting tests go through Pretty and Minify, which run a
 * command into a fresh buffer and return all it wrote, with its success in an optional flag.
 * Output is compared after failures too, because what a command leaves behind for a broken text is
 * part of what the tests fix. The lookup tests call their functions directly and check result,
 * message and position together. Lines and columns count from 1 throughout.
 */
#include "json/JSONFormatCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParser.h"
#include "json/JSONPointerImpl.h"

namespace {

// The output is read whether or not the command succeeded, so tests can check what was written
// before and after an error. A caller that passes no ok does not check success at all.
std::u16string Pretty(std::u16string_view text, int32_t indent = 2, bool* ok = nullptr,
                      uint8_t unescape = 0) {
  LMemChunkBuffer output;
  bool result = PrettyPrintJSON(text, u"", &output, unescape, indent, nullptr);
  if (ok) *ok = result;
  std::u16string out;
  output.ReadWholeString(out);
  return out;
}

// Works like Pretty: a failed minify still returns what it wrote, and only ok tells the two
// outcomes apart.
std::u16string Minify(std::u16string_view text, bool* ok = nullptr) {
  LMemChunkBuffer output;
  bool result = RemoveJSONWhitespace(text, u"", &output, nullptr);
  if (ok) *ok = result;
  std::u16string out;
  output.ReadWholeString(out);
  return out;
}

std::string U8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

TEST(PrettyPrint, TheExampleDocument) {
  bool ok = false;
  EXPECT_EQ(U8(Pretty(uR"({"x":1,"y":[1,2],"z":{}})", 2, &ok)),
            "{\n  \"x\": 1,\n  \"y\": [ 1, 2 ],\n  \"z\": {\n\n  }\n}");
  EXPECT_TRUE(ok);
}

struct PrettyCase {
  const char16_t* input;
  const char* output;
};

TEST(PrettyPrint, LayoutRules) {
  // With their quotes these strings are 80 and 81 characters long. They mark the edge of the
  // one-line form: an array holding the first stays on one line, an array holding the second is
  // broken up.
  const std::u16string s80 = u"\"" + std::u16string(78, u'a') + u"\"";
  const std::u16string s81 = u"\"" + std::u16string(79, u'a') + u"\"";
  // Empty containers keep the padding of their form: an array gives two blanks between its
  // brackets, an object on its own gives an empty line, and the same object inside a one-line
  // array gives two blanks. Numbers and escapes come out as spelled, so 1.50 does not become 1.5.
  const PrettyCase cases[] = {
      {u"[1,2,3]", "[ 1, 2, 3 ]"},
      {u"[]", "[  ]"},
      {u"{}", "{\n\n}"},
      {u"  5 ", "5"},
      {u"\"a\\u00e9\"", "\"a\\u00e9\""},
      {u"[1.50, -0, 1e5]", "[ 1.50, -0, 1e5 ]"},
      {u"[007]", "[ 007 ]"},  // lenient numbers keep their text
      {uR"({"a\"":1})", "{\n  \"a\\\"\": 1\n}"},
      {uR"([[1,2],[3,[4]]])", "[ [ 1, 2 ], [ 3, [ 4 ] ] ]"},
      {uR"({"a":[{"b":1}]})", "{\n  \"a\": [ { \"b\": 1 } ]\n}"},
      {uR"([{},[]])", "[ {  }, [  ] ]"},
      // Two objects whose text without blanks is 80 characters or more.
      {uR"([{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa":1},{"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb":2}])",
       "[\n  {\n    \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\": 1\n  },\n  {\n    "
       "\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\": 2\n  }\n]"},
      // The same length in arrays goes on one line.
      {uR"([["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",1],["bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",2]])",
       "[ [ \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", 1 ], [ \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\", 2 ] "
       "]"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(Pretty(c.input)), c.output) << U8(c.input);
  EXPECT_EQ(Pretty(u"[" + s80 + u"]"), u"[ " + s80 + u" ]");
  EXPECT_EQ(Pretty(u"[" + s81 + u"]"), u"[\n  " + s81 + u"\n]");
}

// Arrays one after another and one inside another, short and long: the text
// of one never shows in a later one, whatever storage their levels share.
TEST(PrettyPrint, ArraysAfterArrays) {
  EXPECT_EQ(
      U8(Pretty(uR"({"a":[1],"b":[2,3],"c":[[4],[5,6]],"d":[]})")),
      "{\n  \"a\": [ 1 ],\n  \"b\": [ 2, 3 ],\n  \"c\": [ [ 4 ], [ 5, 6 ] ],\n  \"d\": [  ]\n}");
  std::u16string items;
  std::string lines;
  // The 300 items are far too long for one line, so this array and the one around it are broken
  // up, while its short neighbours [9] and [8,[7]] still go on one line each. Its items stand at
  // the second level, hence four blanks.
  for (int i = 0; i < 300; ++i) {
    items += std::u16string(i ? u"," : u"") + u"\"item\"";
    lines += std::string(i ? ",\n" : "") + "    \"item\"";
  }
  EXPECT_EQ(U8(Pretty(u"[[9],[" + items + u"],[8,[7]]]")),
            "[\n  [ 9 ],\n  [\n" + lines + "\n  ],\n  [ 8, [ 7 ] ]\n]");
}

// Short arrays go on one line by a form written beside their text; decoded
// strings take the re-parse of the closed array's text instead. For texts
// without escapes both must give the same: arrays at the size and character
// limits, holding objects, blanks inside strings, empty containers, nested
// arrays of which the inner stays multi-line while the outer is short, long
// strings, at several depths and indentation widths.
TEST(PrettyPrint, ShortArraysAsTheReparseFindsThem) {
  // No text here may hold an escape: the two runs compared below differ in the unescape argument,
  // and a decoded escape would make their outputs differ rightly.
  std::vector<std::u16string> texts = {
      uR"([[],{},[[]],[{}],{"a":[]},[{"a":{}}]])",
      uR"({"k":[{"name":"alpha beta gamma","v":[1,2,{"w":"x y z"}]}],"e":[ ]})",
      uR"([["a b","c d","e f","g h","i j","k l","m n","o p","q r","s t","u v","w x"]])",
      uR"({"s":[")" + std::u16string(81, u's') + uR"("],"t":[[")" + std::u16string(70, u't') +
          uR"("]],"u":[1,[")" + std::u16string(85, u'u') + uR"("]]})",
  };
  // Objects whose characters (blanks not counted) come around the limit of
  // 79, with blanks inside the strings; arrays whose text comes around 200 bytes.
  for (int n = 55; n <= 75; ++n) {
    // Without blanks this text has n + 12 characters, so the loop runs from 67 to 87 and meets 79
    // at n = 67. In the next text n adds only blanks inside a string: its array stays at 10
    // counted characters however long the text grows.
    texts.push_back(uR"([{"a":")" + std::u16string(static_cast<size_t>(n), u'x') + uR"( y z"}])");
    texts.push_back(uR"({"o":{"p":[{"b":")" + std::u16string(static_cast<size_t>(n), u' ') +
                    uR"("}]}})");
  }
  // An array of n such items is 6n + 1 characters long with its brackets, for n above 0. It passes
  // 79 between n = 12 (73) and n = 16 (97), and 200 between n = 32 (193) and n = 36 (217). Each
  // list stands at three different depths.
  for (int n = 0; n <= 40; n += 4) {
    std::u16string items;
    for (int i = 0; i < n; ++i) items += std::u16string(i ? u"," : u"") + u"12345";
    texts.push_back(u"[[" + items + u"],{\"m\":[" + items + u"]},[[[" + items + u"]]]]");
  }
  // Generated nests of small arrays and objects.
  std::mt19937 random(7);
  // Builds a random value by calling itself for the children, up to five per container. Below
  // depth 4 only the three scalar picks remain, which ends the recursion. Arrays are drawn twice
  // as often as objects, and member names may repeat within an object.
  std::function<std::u16string(int)> value = [&](int depth) -> std::u16string {
    const unsigned pick = random() % (depth > 4 ? 3 : 6);
    if (pick == 0) return u"\"w " + std::u16string(random() % 30, u'q') + u"\"";
    if (pick == 1) return u"-1.5e3";
    if (pick == 2) return u"true";
    std::u16string out = pick == 5 ? u"{" : u"[";
    for (unsigned i = 0, n = random() % 6; i < n; ++i) {
      if (i) out += u",";
      if (pick == 5) out += u"\"m" + std::u16string(random() % 8, u'n') + u"\":";
      out += value(depth + 1);
    }
    return out + (pick == 5 ? u"}" : u"]");
  };
  // Starting at depth 2 leaves room for three nested containers instead of five, so a shallow
  // value stands beside a possibly deep one.
  for (int i = 0; i < 300; ++i) texts.push_back(u"[" + value(0) + u"," + value(2) + u"]");
  for (const std::u16string& text : texts) {
    for (const int32_t indent : {2, 4, 0}) {
      bool lined = false, reparsed = false;
      const std::u16string byLine = Pretty(text, indent, &lined, 0);
      // The last argument picks the path: 0 keeps strings as written and uses the one-line form
      // made along the way, 1 decodes strings and goes through the re-parse.
      EXPECT_EQ(U8(byLine), U8(Pretty(text, indent, &reparsed, 1))) << U8(text) << " " << indent;
      // Without this check, two runs that failed in the same way would pass as equal.
      EXPECT_TRUE(lined && reparsed) << U8(text);
    }
  }
}

// Indentation deeper than 256 units, before members and values alike.
TEST(PrettyPrint, DeepIndentation) {
  std::u16string input;
  std::string expected;
  // Each level adds four blanks, so the members from depth 65 on stand behind more than 256. The
  // outermost brace has no name and no indentation, which is why depth 0 is treated apart.
  for (int depth = 0; depth < 70; ++depth) {
    input += u"{\"k\":";
    expected += std::string(depth ? static_cast<size_t>(depth) * 4 : 0, ' ') +
                (depth ? "\"k\": {\n" : "{\n");
  }
  input += u"1";
  for (int depth = 0; depth < 70; ++depth) input += u"}";
  const std::string out = U8(Pretty(input, 4));
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  // The innermost member lies 70 levels deep: 70 times 4 gives 280 blanks.
  EXPECT_NE(out.find("\n" + std::string(280, ' ') + "\"k\": 1\n"), std::string::npos);
}

TEST(PrettyPrint, IndentationWidths) {
  // A width of -1 indents with one tab per level; a width of 0 keeps the line breaks but writes no
  // indentation.
  EXPECT_EQ(U8(Pretty(uR"({"a":{"b":1}})", -1)), "{\n\t\"a\": {\n\t\t\"b\": 1\n\t}\n}");
  EXPECT_EQ(U8(Pretty(uR"({"a":{"b":1}})", 0)), "{\n\"a\": {\n\"b\": 1\n}\n}");
  EXPECT_EQ(U8(Pretty(uR"({"a":{"b":1}})", 4)), "{\n    \"a\": {\n        \"b\": 1\n    }\n}");
}

TEST(PrettyPrint, AnErrorCopiesTheRestOfTheText) {
  bool ok = true;
  // The text is laid out up to the 2; from the blank behind it on, the source follows unchanged.
  // The array would be short enough for one line, but it never closed properly, so it stays in its
  // broken-up form.
  EXPECT_EQ(U8(Pretty(u"{\"a\": [1, 2 x 3], \"b\": 4}", 2, &ok)),
            "{\n  \"a\": [\n    1,\n    2 x 3], \"b\": 4}");
  EXPECT_FALSE(ok);
  EXPECT_EQ(U8(Pretty(u"{\"a\": 1} {\"b\"", 2, &ok)), "{\n  \"a\": 1\n} {\"b\"");
  EXPECT_FALSE(ok);
  // An error at the very end loses nothing either.
  EXPECT_EQ(U8(Pretty(u"[1, 2", 2, &ok)), "[\n  1,\n  2");
  EXPECT_FALSE(ok);
}

TEST(PrettyPrint, UnescapingIsForTextInputOnly) {
  EXPECT_EQ(U8(Pretty(uR"({"\u0041":"x\u00e9"})", 2, nullptr, 1)), "{\n  \"A\": \"x\u00e9\"\n}");
  LMemChunkBuffer output;
  EXPECT_FALSE(PrettyPrintJSON(u"", u"", &output, 0, 2, nullptr));
}

TEST(Minify, RemovesAllWhiteSpaceBetweenTokens) {
  // Blanks go only between tokens: those inside strings and names stay, and escapes and number
  // spellings such as -1.50e3 are not rewritten.
  const PrettyCase cases[] = {
      {u"{ \"a\" : [ 1 ,\n 2 ] }", "{\"a\":[1,2]}"},
      {u"  \"x y\"  ", "\"x y\""},
      {u"[ {} , [ ] ]", "[{},[]]"},
      {u"{ \"a\\\"\" : \" s \\u00e9 \" , \"n\" : -1.50e3 , \"t\" : [ true , false , null ] }",
       "{\"a\\\"\":\" s \\u00e9 \",\"n\":-1.50e3,\"t\":[true,false,null]}"},
      {u"{\"o\": {\"p\": {}}, \"q\": [[ ]]}", "{\"o\":{\"p\":{}},\"q\":[[]]}"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(U8(Minify(c.input, &ok)), c.output) << U8(c.input);
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  Minify(u"{\"a\": 1,, }", &ok);
  EXPECT_FALSE(ok);
  // The pretty printer, in contrast, lays out the same text and keeps 007 as it stands.
  Minify(u"[007]", &ok);  // the strict number rule stays on
  EXPECT_FALSE(ok);
}

// Characters that start no token are dropped by the lexer: the minified text
// would silently lose them, so they fail the minify as they fail the printer.
TEST(Minify, LexicalErrorsFail) {
  // Among these are a comment behind the array and a leading U+FEFF: neither is accepted as white
  // space.
  const char16_t* const texts[] = {
      u"[++1]", u"{\"a\":1}garbage", u"[1]/**/", u"[\"a\\x\"]", u"[1.]",
      u"[tru]", u"\uFEFF[]",         u"[\"open",
  };
  for (const char16_t* text : texts) {
    bool ok = true;
    Minify(text, &ok);
    EXPECT_FALSE(ok) << U8(text);
    bool prettyOk = true;
    Pretty(text, 2, &prettyOk);
    EXPECT_FALSE(prettyOk) << U8(text);
  }
}

// A raw U+0000 inside a string is a character of the string: both formats
// keep it and everything after it.
// A comma is written together with what follows it: after errors (a second
// comma, a missing value, a dropped character, the end of the input) every
// comma still stands where the text had it.
TEST(Minify, CommasAroundErrorsStayInPlace) {
  // Characters that start no token do vanish, as the @ does, but the comma before them stays. The
  // last text is well formed and checks the commas in front of and behind nested containers.
  const struct {
    const char16_t* text;
    const char* minified;
  } cases[] = {
      {u"[1,,2]", "[1,,2]"},
      {u"[1,2,]", "[1,2,]"},
      {u"{\"a\":1,}", "{\"a\":1,}"},
      {u"[1, @2]", "[1,2]"},
      {u"[1,", "[1,"},
      {u"{\"a\":1,,\"b\":2}", "{\"a\":1,,\"b\":2}"},
      {u"[1 , , {\"k\" : [ , ]}]", "[1,,{\"k\":[,]"},
      {u"[1, [2, 3], {\"x\": [4]}, 5]", "[1,[2,3],{\"x\":[4]},5]"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(Minify(c.text)), c.minified) << U8(c.text);
}

TEST(Formatting, ZeroCharacterInAStringIsKept) {
  using namespace std::literals;
  // The sv literal carries its length, so the text goes on past the zero; built from a plain
  // pointer it would end there. The text has no blanks between its tokens, so the minified form
  // must equal it.
  const std::u16string text(u"{\"k\":\"a\0b\",\"n\":[1,2]}"sv);
  bool ok = false;
  EXPECT_EQ(Minify(text, &ok), text);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Pretty(text, 2, &ok), std::u16string(u"{\n  \"k\": \"a\0b\",\n  \"n\": [ 1, 2 ]\n}"sv));
  EXPECT_TRUE(ok);
}

TEST(Minify, OutputGrowthIsReported) {
  struct Host : LJSONRemoveWhitespaceImplCallbacks {
    int calls = 0;
    std::u16string drained;
    void OnOutputGrown(std::vector<LJSONParseLevel>&, LMemChunkBuffer* output,
                       const LJSONParsePosition*) override {
      ++calls;
      std::u16string part;
      // Takes the text gathered so far out of the buffer. The comparison at the end holds only if
      // this also empties the buffer, as otherwise the parts taken here would come again in the
      // rest.
      output->ToString(part, true);
      drained += part;
    }
  } host;
  std::u16string text = u"[";
  for (int i = 0; i < 5000; ++i) text += (i ? u", \"item\"" : u"\"item\"");
  text += u"]";
  LMemChunkBuffer output;
  ASSERT_TRUE(RemoveJSONWhitespace(text, u"", &output, &host));
  std::u16string rest;
  output.ToString(rest, true);
  // Without at least one call the comparison below would prove nothing about draining. The exact
  // number is left open, so a different growth step does not break the test.
  EXPECT_GT(host.calls, 0);
  std::u16string expected = u"[";
  for (int i = 0; i < 5000; ++i) expected += (i ? u",\"item\"" : u"\"item\"");
  expected += u"]";
  EXPECT_EQ(host.drained + rest, expected);
}

struct LocateCase {
  const char16_t* pointer;
  bool found;
  int32_t line, column, length;
  const char* message;
};

TEST(LocatePointer, Table) {
  const std::u16string text =
      u"{\"a\": 1, \"list\": [10, 20],\n \"o\": {\"b\": true}, \"n\": 5, \"a~/b\": 0}";
  // A member is found at its quoted name, an item at its value: /a gives length 3 for the name
  // with quotes, /list/1 gives column 23 and length 2 for the 20. The leading slash and the # are
  // optional. In a pointer ~0 stands for ~ and ~1 for /, so a~0~1b names a~/b. For /n/x the
  // message names n, whose value 5 has no children.
  const LocateCase cases[] = {
      {u"/a", true, 1, 2, 3, ""},
      {u"a", true, 1, 2, 3, ""},
      {u"#/a", true, 1, 2, 3, ""},
      {u"#a", true, 1, 2, 3, ""},
      {u"", true, 1, 1, 1, ""},
      {u"#", true, 1, 1, 1, ""},
      {u"/list", true, 1, 10, 6, ""},
      {u"/list/1", true, 1, 23, 2, ""},
      {u"/o/b", true, 2, 8, 3, ""},
      {u"/a~0~1b", true, 2, 28, 6, ""},
      {u"/list/5", false, 0, 0, -1, "Unable to locate \"5\""},
      {u"/o/c", false, 0, 0, -1, "Unable to locate \"c\""},
      {u"/n/x", false, 0, 0, -1, "Unable to locate \"n\""},
      {u"/missing", false, 0, 0, -1, "Unable to locate \"missing\""},
  };
  for (const auto& c : cases) {
    int32_t line = 0, column = 0, length = 0;
    std::u16string message;
    EXPECT_EQ(LocateJSONPointerInText(c.pointer, text, line, column, length, message), c.found)
        << U8(c.pointer);
    EXPECT_EQ(U8(message), c.message) << U8(c.pointer);
    EXPECT_EQ(length, c.length) << U8(c.pointer);
    // Rows that expect a miss give no position, only the length -1 and the message.
    if (c.found) {
      EXPECT_EQ(line, c.line) << U8(c.pointer);
      EXPECT_EQ(column, c.column) << U8(c.pointer);
    }
  }
}

TEST(LocatePointer, ErrorsAndLeftovers) {
  int32_t line = 0, column = 0, length = 0;
  std::u16string message;
  EXPECT_FALSE(LocateJSONPointerInText(u"/zz", u"{\"a\": 1,\n x", line, column, length, message));
  EXPECT_EQ(U8(message), "JSON parsing error at line 2");
  // Cleared between the calls so that an earlier message cannot pass for a new one; the last call
  // expects none at all.
  message.clear();
  EXPECT_FALSE(LocateJSONPointerInText(u"/a", u"5", line, column, length, message));
  EXPECT_EQ(U8(message), "Unable to resolve remaining pointer \"/a\"");
  message.clear();
  EXPECT_FALSE(LocateJSONPointerInText(u"/a", u"", line, column, length, message));
  EXPECT_EQ(length, -1);
  EXPECT_EQ(message, u"");
}

struct PositionCase {
  int32_t line, column;
  bool found;
  const char* pointer;
  int32_t kind;
};

TEST(PointerAtPosition, Table) {
  const std::u16string text =
      u"{\n  \"a\": 12  ,\n  \"list\": [1, 22],\n  \"o\": {\"b\": \"x\"}\n}";
  const PositionCase cases[] = {
      {2, 8, true, "/a", kJSONValueInteger},        // inside the number
      {2, 4, true, "/a", kJSONValueInteger},        // on the name: the member's value kind
      {2, 11, true, "/a", kJSONValueObject},        // blanks after the value, before the comma
      {1, 2, true, "", kJSONValueObject},           // before the first member
      {3, 15, true, "/list/1", kJSONValueInteger},  // second item
      {3, 12, true, "/list/0", kJSONValueInteger}, {4, 15, true, "/o/b", kJSONValueString},
      {9, 1, false, "", kJSONValueNotSet},
  };
  for (const auto& c : cases) {
    std::u16string pointer, message;
    // Kind and broken start with values that no row expects, so a call that leaves them unset
    // fails.
    int32_t kind = -1;
    bool broken = true;
    LJSONParsePosition brokenAt;
    EXPECT_EQ(FindJSONPointerAtPosition(text, c.line, c.column, pointer, kind, message, broken,
                                        brokenAt, kJSONPathStylePointer),
              c.found)
        << c.line << ":" << c.column;
    // A position outside the text is a miss, not a broken text, so this holds for the last row
    // too.
    EXPECT_FALSE(broken);
    if (c.found) {
      EXPECT_EQ(U8(pointer), c.pointer) << c.line << ":" << c.column;
      EXPECT_EQ(kind, c.kind) << c.line << ":" << c.column;
    } else {
      EXPECT_EQ(U8(message), "Unable to locate JSON pointer at line 9, position 1");
    }
  }
}

TEST(PointerAtPosition, BeforeARootArrayIsTheRoot) {
  std::u16string pointer, message;
  int32_t kind = 0;
  bool broken = false;
  LJSONParsePosition brokenAt;
  // The root array's placeholder name once came back as the pointer.
  ASSERT_TRUE(FindJSONPointerAtPosition(u"\n[\"\"]", 1, 1, pointer, kind, message, broken, brokenAt,
                                        kJSONPathStylePointer));
  EXPECT_EQ(U8(pointer), "");
  EXPECT_EQ(kind, kJSONValueArray);
}

TEST(PointerAtPosition, ParseErrorsAndDottedPaths) {
  std::u16string pointer, message;
  int32_t kind = 0;
  bool broken = false;
  LJSONParsePosition brokenAt;
  EXPECT_FALSE(FindJSONPointerAtPosition(u"{\"a\" 1,\n \"b\": 2}", 2, 8, pointer, kind, message,
                                         broken, brokenAt, kJSONPathStylePointer));
  EXPECT_EQ(U8(message), "JSON parsing error at line 1");
  // Column 19 is the 2, the second item, so its index is 1. In the dotted style a name with a
  // blank is written in brackets and quotes.
  ASSERT_TRUE(FindJSONPointerAtPosition(u"{\"a\": {\"b c\": [1, 2]}}", 1, 19, pointer, kind,
                                        message, broken, brokenAt, kJSONPathStyleDotted));
  EXPECT_EQ(U8(pointer), ".a.['b c'][1]");
  EXPECT_FALSE(FindJSONPointerAtPosition(u"", 1, 1, pointer, kind, message, broken, brokenAt,
                                         kJSONPathStylePointer));
}

TEST(PointerSink, DuplicateNamesOnlyWithinOneObject) {
  LMemChunkBuffer scratch;
  LJSON_ANTLR_JSONPointerImpl sink(&scratch);
  sink.EnableDuplicateNameCheck();
  // No member has this name, so the duplicate check is tested apart from any hit.
  sink.SetTargetPointer(u"/none");
  ASSERT_TRUE(ParseJSONTextWithSink(u"{\"a\":1,\"b\":{\"a\":2},\"a\":3}", &sink, false, false));
  ASSERT_EQ(sink.duplicateNames.size(), 1u);
  EXPECT_EQ(sink.duplicateNames[0].name, u"a");
  // Column 20 is where the second outer "a" starts: the repeated name is reported, not the first
  // one, and the "a" inside "b" counts for its own object only.
  EXPECT_EQ(sink.duplicateNames[0].position.column, 20);
}

TEST(SurroundWithArray, JoinsValuesWithCommas) {
  LMemChunkBuffer output;
  // The line breaks between the values give way to commas, while the one behind the last value
  // stays in front of the closing bracket.
  ASSERT_TRUE(ParseJSONUntilWellFormedError(u"{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n", &output, 2));
  std::u16string text;
  output.ToString(text, true);
  EXPECT_EQ(U8(text), "[{\"a\":1},{\"b\":2},{\"c\":3}\n]");
  ASSERT_TRUE(ParseJSONUntilWellFormedError(u"{\"a\":1}", &output, 2));
  // The buffer serves several calls, so its text is taken out after each; a leftover would show in
  // front of the next result.
  output.ToString(text, true);
  EXPECT_EQ(U8(text), "[{\"a\":1}]");
  EXPECT_FALSE(ParseJSONUntilWellFormedError(u"{\"a\":1}\n\"open", &output, 2));
}

}  // namespace

namespace {

TEST(PointerAtPosition, AMemberNameWithALineBreakFails) {
  std::u16string pointer, message;
  int32_t kind = 0;
  bool broken = false;
  LJSONParsePosition brokenAt;
  const std::u16string text = u"{\"a\": 1, \"b\n\": 2}";
  EXPECT_FALSE(FindJSONPointerAtPosition(text, 2, 4, pointer, kind, message, broken, brokenAt,
                                         kJSONPathStylePointer));
  EXPECT_TRUE(broken);
  EXPECT_EQ(brokenAt.line, 1);
  EXPECT_EQ(brokenAt.column, 10);
}

}  // namespace
