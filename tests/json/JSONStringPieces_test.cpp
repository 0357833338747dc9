// Long string values of file input come to sinks that ask for it in parts:
// joined, the parts give the same events as an in-memory parse, each part is
// bounded and ends between characters and escapes, and names stay whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseEvents.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr std::size_t kUnits = 64;
// A part ends at the first stop of the string sweep at or past the part
// length: at most one escape (\uXXXX) later.
constexpr std::size_t kLongestPart = kUnits + 6;

// True when `part` ends between two characters or escapes.
bool EndsAtABoundary(std::u16string_view part) {
  std::size_t i = 0;
  while (i < part.size()) {
    if (part[i] == u'\\') {
      i += i + 1 < part.size() && part[i + 1] == u'u' ? 6 : 2;
    } else if ((part[i] & 0xFC00) == 0xD800) {
      i += 2;
    } else {
      ++i;
    }
  }
  return i == part.size();
}

// Logs every event with strings joined from their parts, and checks each part.
class PartsRecorder : public LJSON_ANTLR_Interface {
public:
  explicit PartsRecorder(std::size_t units) : units_(units) {}

  std::string log;
  std::size_t parts = 0;
  std::size_t longestPart = 0;
  bool partsAtBoundaries = true;

  bool ReadsTextsByLength() const override { return true; }
  std::size_t StringPieceUnits() const override { return units_; }
  void OnStringPiece(const char16_t* text, const LJSONParsePosition* pos) override {
    const std::u16string_view part = EventText(text, pos);
    if (pending_.empty()) {
      EXPECT_EQ(part.substr(0, 1), u"\"");
      pendingLine_ = pos->line;
      pendingColumn_ = pos->column;
    } else {
      EXPECT_NE(part.substr(0, 1), u"\"");
      EXPECT_EQ(pos->line, pendingLine_);
      EXPECT_EQ(pos->column, pendingColumn_);
    }
    ++parts;
    longestPart = std::max(longestPart, part.size());
    if (!EndsAtABoundary(part)) partsAtBoundaries = false;
    pending_ += part;
  }
  void OnMemberName(const char16_t* t, const LJSONParsePosition* p) override { Add("name", t, p); }
  void OnBeginObject(const LJSONParsePosition* p) override { Add("{", nullptr, p); }
  void OnEndObject(const LJSONParsePosition* p) override { Add("}", nullptr, p); }
  void OnBeginArray(const LJSONParsePosition* p) override { Add("[", nullptr, p); }
  void OnEndArray(const LJSONParsePosition* p) override { Add("]", nullptr, p); }
  void OnComma(const LJSONParsePosition* p) override { Add(",", nullptr, p); }
  void OnString(const char16_t* t, const LJSONParsePosition* p) override {
    if (!pending_.empty()) {
      EXPECT_EQ(p->line, pendingLine_);
      EXPECT_EQ(p->column, pendingColumn_);
    }
    pending_ += EventText(t, p);
    const std::u16string whole = std::move(pending_);
    pending_.clear();
    Add("str", nullptr, p, &whole);
  }
  void OnInteger(const char16_t* t, const LJSONParsePosition* p) override { Add("int", t, p); }
  void OnDouble(const char16_t* t, const LJSONParsePosition* p) override { Add("dbl", t, p); }
  void OnTrue(const LJSONParsePosition* p) override { Add("true", nullptr, p); }
  void OnFalse(const LJSONParsePosition* p) override { Add("false", nullptr, p); }
  void OnNull(const LJSONParsePosition* p) override { Add("null", nullptr, p); }
  void OnParserError(bool extra, const char16_t* t, const LJSONParsePosition* p) override {
    Add(extra ? "PERR+" : "PERR", t, p);
  }
  void OnLexerError(const char16_t* t, const LJSONParsePosition* p) override {
    // Parts of a string that never ended are dropped with it.
    pending_.clear();
    Add("LERR", t, p);
  }
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}

private:
  // Texts by the length in `p` (they are not terminated), or `whole`.
  void Add(const char* what, const char16_t* text, const LJSONParsePosition* p,
           const std::u16string* whole = nullptr) {
    if (!log.empty()) log += ' ';
    log += what;
    if (whole) {
      log += "(" + Utf16ToUtf8(*whole) + ")";
    } else if (text) {
      log += "(" + Utf16ToUtf8(std::u16string(EventText(text, p))) + ")";
    }
    if (p) log += "@" + std::to_string(p->line) + ":" + std::to_string(p->column);
  }

  std::size_t units_;
  std::u16string pending_;
  int64_t pendingLine_ = 0;
  int64_t pendingColumn_ = 0;
};

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A string body with escapes, pairs and line feeds at every offset.
std::string MixedBody(int length) {
  const std::string pieces[] = {"a",    "\\u00e9", "\\n", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00",
                                "\\\\", "\\\"",    "\n",  "\xC3\xA9",         "bc"};
  std::string body;
  for (int i = 0; static_cast<int>(body.size()) < length; ++i) body += pieces[(i * 7 + i / 3) % 10];
  return body;
}

struct Case {
  const char* name;
  std::string json;
  bool parted;  // some string must come in parts
};

std::vector<Case> Cases() {
  const std::string body = MixedBody(3000);
  const std::string plain = std::string(1000, 'x');
  const std::string exact = std::string(kUnits - 1, 'y');  // with its quote: kUnits units
  return {
      {"long root string", "\"" + body + "\"", true},
      {"long strings in arrays and members",
       "{\"a\": [\"" + body + "\", 1, \"" + plain + "\"],\n \"b\": {\"c\": \"" + body + "\"}}",
       true},
      {"long member names stay whole", "{\"" + body + "\": 1, \"" + plain + "\": [\"s\"]}", false},
      {"short strings come whole", "[\"" + exact + "\", \"" + exact + "z\", \"\"]", true},
      {"long string after the document", "1 \"" + body + "\"", false},
      {"long string where a colon belongs", "{\"k\" \"" + body + "\"}", false},
      {"long strings too deep", Repeat("[", 1001) + "\"" + body + "\"" + Repeat("]", 1001), false},
      {"long string without its end", "[\"" + body, true},
      {"bad escape in a long string", "[\"" + plain + "\\q" + plain + "\"]", true},
  };
}

std::string Record(LJSONParseCall& call, PartsRecorder& sink) {
  EXPECT_TRUE(call.Run(&sink));
  return sink.log;
}

}  // namespace

TEST(JSONStringPieces, PartsJoinToTheEventsOfAWholeParse) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::u16string text = Utf8ToUtf16(c.json);
    LJSONParseCall inMemory(text);
    PartsRecorder whole(kUnits);
    const std::string expected = Record(inMemory, whole);
    // In-memory text is held whole by its owner: never parted.
    EXPECT_EQ(whole.parts, 0u);

    testsupport::TempFolder folder("tesloom-pieces");
    const std::string path = folder.Write("in.json", c.json);
    for (std::size_t block : {std::size_t{7}, std::size_t{100}, std::size_t{1} << 20}) {
      SCOPED_TRACE("block " + std::to_string(block));
      LJSONParseCall fromFile(LJSONParseCall::kFile, Utf8ToUtf16(path));
      fromFile.fileBlockBytes = block;
      PartsRecorder parted(kUnits);
      EXPECT_EQ(Record(fromFile, parted), expected);
      EXPECT_EQ(parted.parts > 0, c.parted);
      EXPECT_LE(parted.longestPart, kLongestPart);
      EXPECT_TRUE(parted.partsAtBoundaries);
    }
  }
}

TEST(JSONStringPieces, SinksThatDoNotAskGetWholeStrings) {
  const std::string json = "[\"" + MixedBody(3000) + "\"]";
  testsupport::TempFolder folder("tesloom-pieces");
  const std::string path = folder.Write("in.json", json);
  LJSONParseCall fromFile(LJSONParseCall::kFile, Utf8ToUtf16(path));
  fromFile.fileBlockBytes = 100;
  PartsRecorder whole(0);
  const std::u16string text = Utf8ToUtf16(json);
  LJSONParseCall inMemory(text);
  PartsRecorder reference(0);
  EXPECT_EQ(Record(fromFile, whole), Record(inMemory, reference));
  EXPECT_EQ(whole.parts, 0u);
}
