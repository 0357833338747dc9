// The fast engine against the generated parser: for every input and every
// combination of options both must send the same events with the same texts,
// positions and error flags, ask StopRequested at the same points and stop in
// the same way. Inputs come from a table of hand-picked texts, from random
// token soup, and from single-character mutations of well-formed documents.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParseCall.h"
#include "tests/support/JSONEventLog.h"
#include "tests/support/TempFolder.h"

namespace {

// The tests fill these fields by position, as {strict, lexerErrors, stopAt, wantsRest, byLength}.
// A new field belongs at the end; swapping two flags would still compile and quietly test other
// combinations.
struct Options {
  bool strict = true;
  bool lexerErrors = true;
  int stopAt = 0;
  bool wantsRest = false;
  bool byLength = false;
};

// Runs one engine over a text in memory and returns what the log gathered. Log and call are new
// for each run, so no state of one engine's run reaches the other's. A run that returns false
// fails the test even if both engines would do so alike.
std::u16string Log(LJSONParseEngine engine, std::u16string_view text, const Options& o) {
  JSONEventLog log;
  log.text = text;
  log.stopAt = o.stopAt;
  log.wantsRest = o.wantsRest;
  log.byLength = o.byLength;
  LJSONParseCall call(text);
  call.engine = engine;
  call.strictNumbers = o.strict;
  call.lexerErrors = o.lexerErrors;
  EXPECT_TRUE(call.Run(&log));
  return log.log;
}

// Names a failing case in full, with flags as 1 or 0, for example "[1,] [strict 1, lexer 1, stop
// 2, rest 0, by length 0]".
std::string Describe(std::u16string_view text, const Options& o) {
  return Utf16ToUtf8(text) + " [strict " + std::to_string(o.strict) + ", lexer " +
         std::to_string(o.lexerErrors) + ", stop " + std::to_string(o.stopAt) + ", rest " +
         std::to_string(o.wantsRest) + ", by length " + std::to_string(o.byLength) + "]";
}

// True when both engines agree; the first difference fails the test.
bool Agree(std::u16string_view text, const Options& o) {
  const std::u16string expected = Log(LJSONParseEngine::Generated, text, o);
  const std::u16string actual = Log(LJSONParseEngine::Fast, text, o);
  // The logs are turned into UTF-8 to be readable in the failure message; the result returned
  // below rests on the UTF-16 logs themselves.
  EXPECT_EQ(Utf16ToUtf8(actual), Utf16ToUtf8(expected)) << Describe(text, o);
  return actual == expected;
}

// Every combination of the options.
void AgreeAlways(std::u16string_view text) {
  // Four flags and four stop points make 64 combinations, each run through both engines. The first
  // difference ends all the loops, so one broken text does not fill the output with up to 64
  // reports.
  for (bool strict : {true, false})
    for (bool lexerErrors : {true, false})
      for (int stopAt : {0, 1, 2, 4})
        for (bool wantsRest : {false, true})
          for (bool byLength : {false, true}) {
            if (!Agree(text, {strict, lexerErrors, stopAt, wantsRest, byLength})) return;
          }
}

const char16_t* const kTexts[] = {
    u"",
    u" ",
    u"\"s\"",
    u"-12",
    u"true",
    u"false",
    u"null",
    u"{}",
    u"[]",
    u"{\"a\":{\"b\":[1,{}]}}",
    u"{\"a\":1,\"a\":2}",
    u"-0",
    u"[1e5,1E+5,0.5,-1.25e-3,0e1,0E-0,10.25]",
    u"\"a\\\"b\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uABcd\"",
    u"\"tab\there\nnewline\"",
    u"\f[\f1\f]\f\r\n",
    u"[1,]",
    u"{\"a\":1,}",
    u"[1 2]",
    u"{\"a\" 1}",
    u"[1",
    u"{",
    u"{\"a\"",
    u"{\"a\":",
    u"{} {}",
    u"01",
    u"-01.5",
    u"01.5e3",
    u"1.",
    u"1.]",
    u"1e",
    u"1e+",
    u"1e+x]",
    u".5",
    u"+1",
    u"NaN",
    u"-x",
    u"- 1",
    u"--1",
    u"-",
    u"\"a\\x\"",
    u"\"a\\",
    u"[\"\\u12\"]",
    u"[\"\\u12G4\", 1]",
    u"\uFEFF{}",
    u"{\"a\":1 x \"b\":2}",
    u"tru",
    u"tru]",
    u"trux, 1",
    u"nul\n1",
    u"fals\u00e9",
    u"[tRue]",
    u"\"open",
    u"\"open\n\nstill",
    u"[\"\U0001F600\", 1]",
    u"\n[\"\U0001F600x\U0001F600\", null]",
    u"\U0001F600",
    u"[\xD800]",
    u"[\"\xD800\"]",
    u"[\"\xDC00\xD800\"]",
    u"\"\\\U0001F600\"",
    u"[1,\n x]",
    u"\n  [1 2]",
    u"}",
    u"]",
    u"]]",
    u":",
    u"[:]",
    u"{:}",
    u"{\"a\"::1}",
    u"{,}",
    u"[,]",
    u"[1,,2]",
    u"{\"a\":1 \"b\":2}",
    u"{1:2}",
    u"[[[]]",
    u"[]]",
    u"{\"a\":[}",
    u"[{]}",
    u"123\0 4",
    u"[\"a\0b\", 1]",
    u"\v1",
    u"1\v",
    u"[1, 2] [3]",
    u"{\"a\": 1, \"b\": 2}",
    u"{} [x",
    u"[1, {\"k\": [true, false, null]}, \"z\"] tail",
};

TEST(JSONEngineDifferential, TableOfTexts) {
  for (const char16_t* text : kTexts) AgreeAlways(text);
  // Texts that hold a U+0000 (the table stops at it).
  AgreeAlways(std::u16string(u"123\0 4", 6));
  // The length is given by hand, since a string built from the bare pointer would end at the zero.
  // It counts units, not source characters: bracket, quote, a, U+0000, b, quote, comma, blank, 1
  // and bracket make 10.
  AgreeAlways(std::u16string(u"[\"a\0b\", 1]", 10));
  AgreeAlways(std::u16string(u"[\0]", 3));
}

TEST(JSONEngineDifferential, NestingLimit) {
  // Depths on both sides of 1000 and one far beyond. The wrapped variant adds a level, so 999
  // arrays become 1000. The cut variant drops the last three closing brackets and puts an x there,
  // which leaves an error while arrays are still open.
  for (int depth : {999, 1000, 1001, 1002, 5000}) {
    const std::u16string arrays = std::u16string(depth, u'[') + std::u16string(depth, u']');
    std::u16string objects;
    for (int i = 0; i < depth; ++i) objects += u"{\"k\":";
    objects += u"1" + std::u16string(depth, u'}');
    for (const std::u16string& text :
         {arrays, objects, u"[" + arrays + u", 7]", arrays.substr(0, arrays.size() - 3) + u"x"}) {
      for (int stopAt : {0, 1, 3}) {
        if (!Agree(text, {true, true, stopAt, true, false})) return;
      }
    }
  }
}

// Random sequences of fragments that make up JSON and its typical mistakes.
std::u16string TokenSoup(std::mt19937& random) {
  // The two surrogate halves are separate fragments: drawn one after the other they join to
  // U+1F600, otherwise they stand unpaired. The lone quote, the backslash and the half-written
  // escapes likewise join with whatever is drawn next.
  static const char16_t* const kFragments[] = {
      u"{",          u"}",    u"[",     u"]",   u",",      u":",       u"\"a\"",  u"\"b c\"",
      u"\"",         u"\\",   u"\\u",   u"\\n", u"12",     u"0",       u"-",      u"1",
      u".",          u"e",    u"E",     u"+",   u"tru",    u"true",    u"false",  u"nul",
      u"null",       u" ",    u"\n",    u"\r",  u"\t",     u"x",       u"\xD83D", u"\xDE00",
      u"\U0001F600", u"\0",   u"\f",    u"\v",  u"\uFEFF", u"\"\\u00", u"ab",     u"00",
      u"0.5",        u"1e-3", u"\u00e9"};
  std::uniform_int_distribution<int> count(1, 24);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kFragments) - 1);
  std::u16string text;
  for (int n = count(random); n > 0; --n) {
    const char16_t* fragment = kFragments[pick(random)];
    // Through its pointer the U+0000 fragment looks like an empty string, and appending it that
    // way would add nothing, so the character is added by itself.
    if (*fragment == 0) {
      text += u'\0';
    } else {
      text += fragment;
    }
  }
  return text;
}

// Half of the draws fix stopAt at 0 and the other half take 0 to 5, so 0 comes up in about 7 of 12
// cases; lexerErrors is off in about one of four. The draws share the generator with the texts, so
// adding or reordering one changes the cases that follow.
Options RandomOptions(std::mt19937& random) {
  Options o;
  o.strict = random() & 1;
  o.lexerErrors = (random() & 3) != 0;
  o.stopAt = (random() & 1) ? 0 : static_cast<int>(random() % 6);
  o.wantsRest = random() & 1;
  o.byLength = random() & 1;
  return o;
}

TEST(JSONEngineDifferential, RandomTokenSoup) {
  // The fixed seed repeats the same cases on each run. The standard fixes the numbers mt19937
  // gives but not how uniform_int_distribution uses them, so another standard library may produce
  // other texts.
  std::mt19937 random(20261215);
  for (int i = 0; i < 4000; ++i) {
    const std::u16string text = TokenSoup(random);
    if (!Agree(text, RandomOptions(random))) return;
  }
}

TEST(JSONEngineDifferential, MutatedDocuments) {
  const std::u16string documents[] = {
      u"{\"name\": \"x\\ty\", \"list\": [1, -2.5e3, true, false, null], \"o\": {}}",
      u"[{\"a\": [[], {}]}, \"\U0001F600\", 0.125, -0, 17]",
      u"{\n  \"k\": \"v\",\n  \"n\": [\n    1,\n    2\n  ]\n}\n",
  };
  static const char16_t kReplacements[] = u"{}[],:\"\\-0123.eE+tfnux \n\r\xD83D";
  std::mt19937 random(7);
  for (const std::u16string& document : documents) {
    AgreeAlways(document);
    for (int i = 0; i < 600; ++i) {
      std::u16string text = document;
      // The range is that of the unedited document. Edits may shorten the text, so each draw is
      // taken modulo the present size. The place therefore names an existing unit, and an insert
      // goes in front of one, never at the very end.
      std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
      for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
        const std::size_t where = at(random) % text.size();
        // One less than the array's size leaves out its terminating zero.
        const char16_t c = kReplacements[random() % (std::size(kReplacements) - 1)];
        switch (random() % 3) {
          case 0:
            text.erase(where, 1);
            break;
          case 1:
            text.insert(where, 1, c);
            break;
          default:
            text[where] = c;
            break;
        }
        // Keeps the modulo above from dividing by zero when another edit follows.
        if (text.empty()) text = u"[";
      }
      if (!Agree(text, RandomOptions(random))) return;
    }
  }
}

// File input: the reference file stream against the fast engine's block
// reader with blocks of every small size, so that tokens, escapes and UTF-8
// sequences straddle block ends at every offset.
class JSONEngineDifferentialFiles : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test writes without a folder.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  // One file name serves all texts, so the tests finish their runs on a path before they write the
  // next text.
  std::u16string Write(const std::string& bytes) {
    return Utf8ToUtf16(folder_.Write("input.json", bytes));
  }
  // The counterpart of Log for a file, which the engine reads by itself with the given block size.
  // o.lexerErrors is not passed on; the callers here leave it true.
  static std::u16string FileLog(const std::u16string& path, LJSONParseEngine engine,
                                std::size_t blockBytes, const Options& o) {
    JSONEventLog log;
    log.stopAt = o.stopAt;
    log.wantsRest = o.wantsRest;
    log.byLength = o.byLength;
    LJSONParseCall call(LJSONParseCall::kFile, path);
    call.engine = engine;
    call.fileBlockBytes = blockBytes;
    call.strictNumbers = o.strict;
    EXPECT_TRUE(call.Run(&log));
    return log.log;
  }
  testsupport::TempFolder folder_{"tesloom-engines"};
};

TEST_F(JSONEngineDifferentialFiles, BlocksOfEverySize) {
  const std::string texts[] = {
      "{\"a\\u00e9\": [1, 2.5e-3, \"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\", true],\n \"b\": null}",
      "\xEF\xBB\xBF[1, 2]",
      "[\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\", x\xF0\x9F\x98\x80]",
      "{\"k\": \"a\\x\", 1e, tru}",
      std::string("[\"a\0b\", 1]", 10),
      std::string("123\0 4", 6),
      "[\"\xFF\xC3\"]",
      "\xFF\xFE[\x00"
      "1\x00]\x00",
      "\xFE\xFF\x00[\x00"
      "1\x00]",
      "",
  };
  for (const std::string& bytes : texts) {
    const std::u16string path = Write(bytes);
    for (const Options& o : {Options{}, Options{false, true, 2, true, true}}) {
      const std::u16string expected = FileLog(path, LJSONParseEngine::Generated, 1 << 20, o);
      // These sizes move the block ends through the short texts. In the third text the first emoji
      // takes bytes 2 to 5: blocks of 3, 4 and 5 bytes split it after its first, second and third
      // byte, and a block of 6 ends right behind it.
      for (std::size_t block = 1; block <= 13; ++block) {
        EXPECT_EQ(Utf16ToUtf8(FileLog(path, LJSONParseEngine::Fast, block, o)),
                  Utf16ToUtf8(expected))
            << bytes << " in blocks of " << block;
      }
    }
  }
}

// The sweep over a string body takes eight units at a time: each place where
// it stops (closing quote, escape, raw line feed, surrogate pair, and in
// memory a lone high surrogate) at every place of the first units, before
// bodies of sizes around eight; from files in blocks that end inside and
// around those runs.
TEST_F(JSONEngineDifferentialFiles, StringSweepStopsAtEveryPlace) {
  // The last two entries need not stop the sweep: the accented letter is one plain unit in memory
  // but two bytes in the file, which shifts the byte offsets against the unit offsets, and the
  // empty one leaves the closing quote to end the run.
  const std::string stops[] = {"\\\"", "\\u00e9", "\n", "\xF0\x9F\x98\x80", "\xC3\xA9", ""};
  for (const std::string& stop : stops)
    for (std::size_t before = 0; before <= 19; ++before)
      for (const std::size_t after : {0, 7, 8, 9}) {
        const std::string bytes = "[\"" + std::string(before, 'a') + stop +
                                  std::string(after, 'b') + "\", \"" + std::string(after, 'c') +
                                  "\"]";
        const std::u16string text = Utf8ToUtf16(bytes);
        for (const Options& o : {Options{}, Options{true, true, 0, false, true}})
          if (!Agree(text, o)) return;
        const std::u16string path = Write(bytes);
        const Options o{true, true, 0, false, true};
        const std::u16string expected = FileLog(path, LJSONParseEngine::Generated, 1 << 20, o);
        // A block of 1 splits whatever can be split, 8 and 15 to 17 end around one and two runs of
        // eight, and the largest holds the whole file at once.
        for (const std::size_t block : {1, 3, 8, 15, 16, 17, 1 << 20})
          ASSERT_EQ(Utf16ToUtf8(FileLog(path, LJSONParseEngine::Fast, block, o)),
                    Utf16ToUtf8(expected))
              << bytes << " in blocks of " << block;
      }
  // A lone high surrogate (no UTF-8 form) in memory.
  for (std::size_t before = 0; before <= 19; ++before) {
    std::u16string text = u"[\"" + std::u16string(before, u'a');
    text += char16_t(0xD800);
    // Nine plain units follow the surrogate, one more than a full step of eight.
    text += u"bbbbbbbbb\"]";
    if (!Agree(text, Options{})) return;
  }
}

TEST_F(JSONEngineDifferentialFiles, MegabytesOfRecordsAndAFiveMegabyteString) {
  std::string big = "[";
  for (int i = 0; big.size() < 3000000; ++i) {
    big += "{\"id\": " + std::to_string(i) + ", \"name\": \"n\xC3\xA9" + std::to_string(i) +
           "\", \"v\": [" + std::to_string(i * 0.5) + ", true, null]},\n";
  }
  // Each record ends in a comma, so this string completes a well-formed array. Its 5242880 letters
  // equal 80 blocks of 65536 bytes, so a single token has to survive many refills.
  big += "\"" + std::string(5 * 1024 * 1024, 'q') + "\xF0\x9F\x98\x80\"]";
  const std::u16string path = Write(big);
  const Options o;
  // Compared inside EXPECT_TRUE so that a difference does not print two huge logs.
  EXPECT_TRUE(FileLog(path, LJSONParseEngine::Fast, 65536, o) ==
              FileLog(path, LJSONParseEngine::Generated, 1 << 20, o));
}

}  // namespace
