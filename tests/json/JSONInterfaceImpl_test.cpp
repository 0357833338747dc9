/*
 * Checks the sinks that a JSON parse feeds: one writes XML or, in instance data mode, fills a map
 * from paths to values, and the other splits a text at its first error. The tests put a sink over
 * an output buffer, set its options before the parse and then look at the buffer, the map or the
 * error state. The parse call can return true although the sink has recorded an error, so the two
 * are checked separately.
 */
#include "json/JSONInterfaceImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONParser.h"

namespace {

std::u16string Text(LMemChunkBuffer& buffer) {
  std::u16string text;
  buffer.ToString(text, false);
  return text;
}

std::string ToXML(std::u16string_view json) {
  LMemChunkBuffer out;
  LJSON_ANTLR_InterfaceImpl sink(&out);
  EXPECT_TRUE(ParseJSONTextWithSink(json, &sink, true, true));
  EXPECT_FALSE(sink.HasError());
  return Utf16ToUtf8(Text(out));
}

TEST(JSONToXMLTest, ObjectWithMembersAndArray) {
  // An array member has no element of its own: b gives one b element for each item.
  EXPECT_EQ(ToXML(u"{\"a\": 1, \"b\": [true, false]}"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<JSON>\n"
            "\t<a>1</a>\n"
            "\t<b>true</b>\n"
            "\t<b>false</b>\n"
            "</JSON>");
}

TEST(JSONToXMLTest, RootArraysAndEmptyContainers) {
  // A root array gets no XML declaration but a newline after the closing tag; with a root object
  // it is the other way round. The items are named array_element, having no member name to take.
  EXPECT_EQ(ToXML(u"[1, \"x\"]"),
            "<JSON>\n<array_element>1</array_element>\n"
            "<array_element>x</array_element>\n</JSON>\n");
  EXPECT_EQ(ToXML(u"[]"), "<JSON>\n<array_element/>\n</JSON>\n");
  EXPECT_EQ(ToXML(u"{\"e\": [], \"o\": {}}"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JSON>\n\t<e/>\n\t<o>\n\n\t</o>\n</JSON>");
  // Arrays in arrays are wrapped in an element named after the outer array.
  EXPECT_EQ(
      ToXML(u"{\"m\": [[1, 2], [3]]}"),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JSON>\n"
      "\t<m>\n\t<array_element>1</array_element>\n\t<array_element>2</array_element>\n\t</m>\n"
      "\t<m>\n\t<array_element>3</array_element>\n\t</m>\n</JSON>");
  // Objects in arrays repeat the array's name; invalid names are cleaned.
  EXPECT_EQ(ToXML(u"{\"list\": [{\"1st value\": 1}], \"a\\u0062\": 2}"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JSON>\n"
            "\t<list>\n\t\t<stvalue>1</stvalue>\n\t</list>\n\t<ab>2</ab>\n</JSON>");
  // A colon would make an undeclared namespace prefix: names lose theirs.
  EXPECT_EQ(ToXML(u"{\"p:q\": 1, \"a:b:c\": {\"x:\": 2}, \":\": [3]}"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JSON>\n"
            "\t<pq>1</pq>\n\t<abc>\n\t\t<x>2</x>\n\t</abc>\n\t<tag>3</tag>\n</JSON>");
}

TEST(JSONToXMLTest, StringsAreDecodedAndAlwaysWellFormed) {
  const struct {
    const char16_t* json;
    const char16_t* xml;
  } cases[] = {
      {uR"("<&\">'")", u"&lt;&amp;&quot;&gt;&apos;"},
      {uR"("\u00e9")", u"&#x00e9;"},
      {u"\"a\tb\"", u"a&#0009;b"},
      {uR"("\n\r\t")", u"&#0010;&#0013;&#0009;"},
      // A surrogate pair is one code point and one reference.
      {uR"("\ud83d\ude00")", u"&#x1F600;"},
      {u"\"\U0001F600\"", u"\U0001F600"},
      // An escaped backslash before u0041 is a backslash and the text u0041.
      {uR"("\\u0041")", u"\\u0041"},
      {uR"("\/\\")", u"/\\"},
      // Characters XML 1.0 forbids, escaped or raw, become U+FFFD.
      {uR"("\u0000\u0001\b\f")", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {uR"("\ud800x\udc00")", u"\uFFFDx\uFFFD"},
      {u"\"\x01\x1f\"", u"\uFFFD\uFFFD"},
      {uR"("\uFFFE")", u"\uFFFD"},
      {uR"("\u0026")", u"&#x0026;"},
  };
  for (const auto& c : cases) {
    const std::string xml = ToXML(u"[" + std::u16string(c.json) + u"]");
    const std::string expected =
        "<JSON>\n<array_element>" + Utf16ToUtf8(c.xml) + "</array_element>\n</JSON>\n";
    EXPECT_EQ(xml, expected) << Utf16ToUtf8(c.json);
  }
  // A lone surrogate in the JSON text itself.
  std::u16string lone = u"[\"x\"]";
  lone[2] = 0xD800;
  EXPECT_EQ(ToXML(lone), "<JSON>\n<array_element>\xEF\xBF\xBD</array_element>\n</JSON>\n");
}

// Counts the calls and, with takeEntries, drains the map on each one. sink must be set before
// takeEntries is used, since the callback reads the map through it.
class Collector : public LJSON_ANTLR_InterfaceImplInstanceDataCallback {
public:
  LJSON_ANTLR_InterfaceImpl* sink = nullptr;
  int calls = 0;
  bool takeEntries = false;
  std::vector<std::string> taken;
  void OnInstanceData() override {
    ++calls;
    if (!takeEntries) return;
    for (const auto& [path, info] : sink->GetPathInfoMap())
      taken.push_back(Utf16ToUtf8(path) + "=" + std::to_string(info.kind) + ":" +
                      Utf16ToUtf8(info.text));
    // With the path gone from the map, a later value at the same path can be entered again.
    sink->ClearPathInfoMap();
  }
};

std::vector<std::string> Entries(LJSON_ANTLR_InterfaceImpl& sink) {
  std::vector<std::string> out;
  for (const auto& [path, info] : sink.GetPathInfoMap())
    out.push_back(Utf16ToUtf8(path) + "=" + std::to_string(info.kind) + ":" +
                  Utf16ToUtf8(info.text));
  return out;
}

TEST(JSONInstanceDataTest, PathsKindsAndTexts) {
  LMemChunkBuffer out;
  LJSON_ANTLR_InterfaceImpl sink(&out);
  Collector callback;
  sink.SetInstanceDataCallback(true, &callback);
  // False leaves the names in the paths unquoted.
  sink.SetInstanceDataMode(false);
  ASSERT_TRUE(ParseJSONTextWithSink(
      u"{\"a\": {\"b\": \"x\\n\"}, \"list\": [1, 2.5, {\"k\": null}], \"t\": true}", &sink, true,
      true));
  // An entry reads path=kind:text. The root has the empty path, and array items go by their index
  // from 0. Kinds 1 to 5 are string, integer, decimal, boolean and null, 6 is an object and 7 an
  // array. Containers have no text, and strings keep their escapes.
  EXPECT_EQ(Entries(sink), (std::vector<std::string>{
                               "=6:", "/a=6:", "/a/b=1:x\\n", "/list=7:", "/list/0=2:1",
                               "/list/1=3:2.5", "/list/2=6:", "/list/2/k=5:null", "/t=4:true"}));
  EXPECT_EQ(callback.calls, 9);
  EXPECT_TRUE(Utf16ToUtf8(Text(out)).empty());
}

TEST(JSONInstanceDataTest, QuotedNamesAndRepeatedPaths) {
  LMemChunkBuffer out;
  LJSON_ANTLR_InterfaceImpl sink(&out);
  Collector callback;
  sink.SetInstanceDataCallback(true, &callback);  // names quoted by default
  ASSERT_TRUE(ParseJSONTextWithSink(u"{\"a\": 1, \"a\": 2}", &sink, true, true));
  EXPECT_EQ(Entries(sink), (std::vector<std::string>{"=6:", "/\"a\"=2:1"}));
  EXPECT_EQ(callback.calls, 3);  // the repeated path was offered too

  // A callback that takes each entry out sees the second value as well.
  LJSON_ANTLR_InterfaceImpl draining(&out);
  Collector taker;
  taker.sink = &draining;
  taker.takeEntries = true;
  draining.SetInstanceDataCallback(true, &taker);
  ASSERT_TRUE(ParseJSONTextWithSink(u"{\"a\": 1, \"a\": 2}", &draining, true, true));
  EXPECT_EQ(taker.taken, (std::vector<std::string>{"=6:", "/\"a\"=2:1", "/\"a\"=2:2"}));
  EXPECT_TRUE(draining.GetPathInfoMap().empty());
}

TEST(JSONInterfaceImplTest, ErrorsAreRecordedFirstPositionKept) {
  LMemChunkBuffer out;
  LJSON_ANTLR_InterfaceImpl sink(&out);
  sink.buildsTree = true;
  ASSERT_TRUE(ParseJSONTextWithSink(u"[1 2, 3 4]", &sink, true, true));
  EXPECT_TRUE(sink.HasError());
  EXPECT_EQ(sink.GetErrorPosition().line, 1);
  // Columns count from 0 and lines from 1: the unexpected 2 is at column 3. The second error, the
  // 4 at column 8, must not replace it.
  EXPECT_EQ(sink.GetErrorPosition().column, 3);

  LJSON_ANTLR_InterfaceImpl clean(&out);
  ASSERT_TRUE(ParseJSONTextWithSink(u"[1]", &clean, true, true));
  EXPECT_FALSE(clean.HasError());
  EXPECT_EQ(clean.GetErrorPosition().line, 0);
}

struct SplitResult {
  std::u16string prefix;
  std::u16string rest;
  bool stopped = false;
};

// Both the parser and the lexer get the sink, since either can meet the first error, and the sink
// gets the input before the run. Teardown goes parser, lexer, token streams, input.
SplitResult Split(const std::u16string& text) {
  SplitResult result;
  LMemChunkBuffer out;
  LJSON_ANTLR_ParseUntilWellFormedError sink(&out);
  pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(text.data(), text.size());
  sink.input = input;
  LJSONParserStreams streams;
  json_grammarLexer* lexer = nullptr;
  json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
  EXPECT_NE(parser, nullptr);
  SetJSONParserSink(parser, &sink);
  SetJSONLexerSink(lexer, &sink);
  RunJSONDocument(parser);
  FreeJSONParser(parser);
  FreeJSONLexer(lexer);
  streams.Release();
  input->close(input);
  out.ToString(result.prefix, false);
  result.rest = sink.GetRestText();
  result.stopped = sink.Stopped();
  return result;
}

TEST(JSONParseUntilWellFormedErrorTest, SplitsAtTheFirstError) {
  SplitResult two = Split(u"{\"a\": 1} {\"b\": 2}");
  EXPECT_TRUE(two.stopped);
  // The cut falls at the start of the offending token, so the space before it stays in the prefix.
  EXPECT_EQ(two.prefix, u"{\"a\": 1} ");
  EXPECT_EQ(two.rest, u"{\"b\": 2}");

  // The earlier of the first lexical and the first syntax error is the cut.
  SplitResult inner = Split(u"[1, x, 3]");
  EXPECT_EQ(inner.prefix, u"[1, ");
  EXPECT_EQ(inner.rest, u"x, 3]");
  // The syntax error at the 2, offset 3, comes before the lexical error at the x, offset 6.
  SplitResult syntax = Split(u"[1 2] x");
  EXPECT_EQ(syntax.prefix, u"[1 ");
  EXPECT_EQ(syntax.rest, u"2] x");

  SplitResult clean = Split(u"[1, 2]");
  EXPECT_FALSE(clean.stopped);
  // Without an error the buffer stays empty and does not receive the whole text, so a caller has
  // to ask Stopped() first.
  EXPECT_EQ(clean.prefix, u"");
  EXPECT_EQ(clean.rest, u"");
}

}  // namespace
