#include "editor/views/LJSONLexer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParser.h"
#include "tests/json/EventRecorder.h"

namespace {

// Styles written as one character each: digits, then 'a' for 10 and 'b' for
// 11; '?' marks a byte the lexer never styled.
constexpr char kUnstyled = 30;

char StyleChar(char style) {
  if (style == kUnstyled) return '?';
  return style < 10 ? static_cast<char>('0' + style) : static_cast<char>('a' + style - 10);
}

// The editing component's text in memory: lines end at LF, CR or CRLF.
class MemoryText : public LJSONLexerAccessor {
public:
  explicit MemoryText(std::string text, bool schema = false)
      : text_(std::move(text)), styles_(text_.size(), kUnstyled) {
    if (schema) properties_[std::string(kJSONSchemaLexerProperty)] = "1";
    for (std::size_t p = 0; p < text_.size(); ++p) {
      char c = text_[p];
      if (c == '\n' || (c == '\r' && (p + 1 >= text_.size() || text_[p + 1] != '\n')))
        lineStarts_.push_back(p + 1);
    }
    levels_.assign(lineStarts_.size(), kFoldLevelBase);
  }

  std::size_t Length() const override { return text_.size(); }
  char CharAt(std::size_t position) const override {
    return position < text_.size() ? text_[position] : '\0';
  }
  std::size_t LineFromPosition(std::size_t position) const override {
    std::size_t line = 0;
    while (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= position) ++line;
    return line;
  }
  int LevelAt(std::size_t line) const override { return levels_.at(line); }
  void SetLevel(std::size_t line, int level) override { levels_.at(line) = level; }
  std::string Property(std::string_view name) const override {
    auto found = properties_.find(std::string(name));
    return found == properties_.end() ? std::string() : found->second;
  }
  void SetStyles(std::size_t start, std::span<const char> styles) override {
    ASSERT_LE(start + styles.size(), styles_.size());
    std::copy(styles.begin(), styles.end(), styles_.begin() + static_cast<long>(start));
  }
  const void* Document() const override { return this; }

  void SetProperty(std::string name, std::string value) { properties_[name] = value; }

  std::string Styles() const {
    std::string out;
    for (char s : styles_) out.push_back(StyleChar(s));
    return out;
  }
  // The styles of the `nth` occurrence of `what`.
  std::string StylesOf(std::string_view what, int nth = 0) const {
    std::size_t at = text_.find(what);
    while (nth-- > 0 && at != std::string::npos) at = text_.find(what, at + 1);
    if (at == std::string::npos) return "<missing>";
    return Styles().substr(at, what.size());
  }
  const std::vector<int>& Levels() const { return levels_; }

private:
  std::string text_;
  std::vector<char> styles_;
  std::vector<std::size_t> lineStarts_{0};
  std::vector<int> levels_;
  std::map<std::string, std::string> properties_;
};

const LJSONWordList kValues{"true", "false", "null"};
const LJSONWordList kSchemaWords{"type", "properties", "items"};
const LJSONWordList* const kLists[] = {&kValues, &kSchemaWords};

void LexAll(MemoryText& text) {
  LexJSON(0, text.Length(), 0, kLists, text);
}

TEST(JSONLexer, PlainModeStyles) {
  struct Case {
    const char* text;
    const char* styles;
  };
  const Case cases[] = {
      {R"({"a": true})", "102000aaaa1"},
      // A word right after a visible character is not a keyword.
      {R"({"a":true})", "1020000001"},
      {R"([true, null])", "9000000aaaa9"},
      {R"([1, -2.5e3, truex])", "900000000000000009"},
      // An escaped quote does not end the string ...
      {R"(["a\"b"])", "90444409"},
      // ... and neither does a quote right after an escaped backslash.
      {R"(["a\\"])", "9044444"},
      {R"(["", 1])", "9000009"},
      // Blanks between a key and its ':' are skipped; a line end is not.
      {"{\"k\" \t: 1}", "1020000001"},
      {"{\"a\"\n: 1}", "104000001"},
      {"[1,\r\nnull\r\n]", "90000aaaa009"},
      {"[\n\"unclosed", "90044444444"},
      {"{\"\xF0\x9F\x98\x80\": \"\xC3\xA9\"}", "10222200004401"},
  };
  for (const auto& c : cases) {
    MemoryText text(c.text);
    LexAll(text);
    EXPECT_EQ(text.Styles(), c.styles) << c.text;
  }
}

TEST(JSONLexer, TheSchemaPropertyChoosesTheMode) {
  const std::string source = R"({"type": 1})";
  for (const char* value : {"1", "true"}) {
    MemoryText text(source);
    text.SetProperty(std::string(kJSONSchemaLexerProperty), value);
    LexAll(text);
    EXPECT_EQ(text.StylesOf("type"), "bbbb") << value;
  }
  for (const char* value : {"yes", "0", "", "TRUE"}) {
    MemoryText text(source);
    text.SetProperty(std::string(kJSONSchemaLexerProperty), value);
    LexAll(text);
    EXPECT_EQ(text.Styles(), "10222200001") << value;
  }
}

TEST(JSONLexer, SchemaKeywordsOutsideAndInsidePropertiesObjects) {
  MemoryText text(
      R"({"type": "object", "properties": {"type": {"type": "string"}}, "x": [1, "s"]})", true);
  LexAll(text);
  EXPECT_EQ(text.StylesOf("type", 0), "bbbb");
  EXPECT_EQ(text.StylesOf("properties"), "bbbbbbbbbb");
  EXPECT_EQ(text.StylesOf("type", 1), "2222");  // a property named "type"
  EXPECT_EQ(text.StylesOf("type", 2), "bbbb");
  EXPECT_EQ(text.StylesOf(R"("object")"), "44444444");
  EXPECT_EQ(text.StylesOf(R"(: "string")"), "5544444444");
  EXPECT_EQ(text.StylesOf(R"([1, "s"])"), "93334449");
  EXPECT_EQ(text.StylesOf(R"(, "x")"), "66626");
}

TEST(JSONLexer, SchemaModeNestingOfMinifiedText) {
  // The first line opens and closes containers in each state that can close
  // one: an object after a value word, an object after a nested container, an
  // array. Only the outer object is left open at its end.
  MemoryText text("{\"a\":{\"b\":true},\"c\":[{\"d\":[]}],\n\"e\":1\n}\nx", true);
  LexAll(text);
  const int B = kFoldLevelBase, H = kFoldLevelHeaderFlag;
  EXPECT_EQ(text.Levels(), (std::vector<int>{B | H, B + 1, B, B}));
  EXPECT_EQ(text.StylesOf(R"({"b":true})"), "16265aaaa1");
  // The last '}' closes the outer object: what follows is outside any container.
  EXPECT_EQ(text.StylesOf("x"), "0");
}

TEST(JSONLexer, SchemaModeRestylesFromTheStartButWritesOnlyTheRange) {
  MemoryText text("{\n\"properties\": {\n\"type\": 1\n}\n}", true);
  std::size_t second = std::string("{\n\"properties\": {\n").size();
  LexJSON(second, 6, kJSONStyleDefault, kLists, text);
  // Only the requested bytes are styled, and with the nesting of the whole
  // text: "type" is a property name here, not a schema keyword.
  std::string styles = text.Styles();
  EXPECT_EQ(styles.substr(0, second), std::string(second, '?'));
  EXPECT_EQ(styles.substr(second, 6), "622226");
  EXPECT_EQ(styles.substr(second + 6), std::string(styles.size() - second - 6, '?'));
}

TEST(JSONLexer, PlainFoldLevels) {
  MemoryText text("{\n  \"a\": [\n\n  1]\n}");
  LexAll(text);
  const int B = kFoldLevelBase, H = kFoldLevelHeaderFlag, W = kFoldLevelWhiteFlag;
  EXPECT_EQ(text.Levels(), (std::vector<int>{B | H, (B + 1) | H, (B + 2) | W, B + 1, B}));
}

TEST(JSONLexer, SchemaFoldLevels) {
  MemoryText text("{\n\"a\": [\n1\n]\n}", true);
  LexAll(text);
  const int B = kFoldLevelBase, H = kFoldLevelHeaderFlag;
  EXPECT_EQ(text.Levels(), (std::vector<int>{B | H, (B + 1) | H, B + 2, B + 1, B}));
}

TEST(JSONLexer, ARunStartingInsideAStringFinishesIt) {
  MemoryText text("[\"ab\ncd\", 1]");
  LexJSON(5, 7, kJSONStyleString, kLists, text);
  EXPECT_EQ(text.Styles(), "?????4440009");
}

TEST(JSONLexer, RunsWithoutKeywordListsColourNoWords) {
  MemoryText text(R"({"a": true})");
  LexJSON(0, text.Length(), 0, {}, text);
  EXPECT_EQ(text.Styles(), "10200000001");
}

class NameListener : public LJSONLexerEvents {
public:
  NameListener() { AddJSONLexerListener(this); }
  ~NameListener() override { RemoveJSONLexerListener(this); }
  void OnPropertyNames(const std::set<std::u16string>& names, const void* document,
                       int lexer) override {
    this->names = names;
    this->document = document;
    this->lexer = lexer;
    ++calls;
  }
  std::set<std::u16string> names;
  const void* document = nullptr;
  int lexer = 0;
  int calls = 0;
};

TEST(JSONLexer, ListenersHearTheKeysOfEachRun) {
  NameListener listener;
  MemoryText text("{\"b\": 1, \"a\": {\"b\": [\"v\"]}, \"\": 3, \"\xC3\xBC\xF0\x9F\x98\x80\": 0}");
  LexAll(text);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.names, (std::set<std::u16string>{u"a", u"b", u"\u00FC\U0001F600"}));
  EXPECT_EQ(listener.document, &text);
  EXPECT_EQ(listener.lexer, kJSONLexerLanguage);

  // The names of one run are not carried into the next, in either mode.
  MemoryText other(R"({"c": 1})", true);
  LexAll(other);
  EXPECT_EQ(listener.names, (std::set<std::u16string>{u"c"}));
  EXPECT_EQ(listener.document, &other);
}

// Collects the member names the parser reports, with escapes as written and
// without their quotes.
class NameRecorder : public EventRecorder {
public:
  void OnMemberName(const char16_t* t, const LJSONParsePosition* p) override {
    std::u16string name(t);
    if (name.size() >= 2) name = name.substr(1, name.size() - 2);
    if (!name.empty()) names.insert(name);
    EventRecorder::OnMemberName(t, p);
  }
  std::set<std::u16string> names;
};

// On the well-formed texts the parser is tested with, the lexer finds the
// parser's member names, and gives every bracket outside strings its style.
TEST(JSONLexer, AgreesWithTheParserOnWellFormedTexts) {
  const char16_t* texts[] = {
      u"\"s\"",
      u"-12",
      u"true",
      u"{}",
      u"[]",
      u"{\"a\":{\"b\":[1,{}]}}",
      u"{\"a\":1,\"a\":2}",
      u"[1e5,1E+5,0.5,-1.25e-3]",
      u"\"a\\\"b\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"",
      u"{\"a\": [1, 2]}",
      u"{\"n\\\"\": \"v\\u0041\\n\", \"d\": -1.5e3, \"t\": true, \"z\": null}",
      u"[[1], {\"k\": 2}, 3]",
      u"{\"{\": \"[}\", \"x y\": {\"\\u0041\": []}}",
  };
  for (const char16_t* source : texts) {
    const std::string utf8 = Utf16ToUtf8(source);
    NameRecorder parsed;
    ASSERT_TRUE(ParseJSONTextWithSink(source, &parsed, true, true)) << utf8;
    ASSERT_EQ(parsed.log.find("ERR"), std::string::npos) << utf8 << ": " << parsed.log;

    for (bool schema : {false, true}) {
      NameListener listener;
      MemoryText text(utf8, schema);
      LexAll(text);
      EXPECT_EQ(listener.names, parsed.names) << utf8 << (schema ? " (schema)" : "");
      const std::string styles = text.Styles();
      bool inString = false;
      for (std::size_t p = 0; p < utf8.size(); ++p) {
        char c = utf8[p];
        if (c == '"' && (p == 0 || utf8[p - 1] != '\\' || (p >= 2 && utf8[p - 2] == '\\')))
          inString = !inString;
        if (inString || (c != '{' && c != '}' && c != '[' && c != ']')) continue;
        EXPECT_EQ(styles[p], (c == '{' || c == '}') ? '1' : '9')
            << utf8 << " at " << p << (schema ? " (schema)" : "");
      }
    }
  }
}

}  // namespace
