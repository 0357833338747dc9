#include "json/JSONParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EventRecorder.h"
#include "foundation/StringConvert.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONPointerImpl.h"

namespace {

std::string Events(std::u16string_view text, bool strict = true, bool positions = true) {
  EventRecorder recorder;
  recorder.showPositions = positions;
  EXPECT_TRUE(ParseJSONTextWithSink(text, &recorder, strict, true));
  return recorder.log;
}

struct EventCase {
  const char16_t* text;
  const char* events;
};

// Accepted and rejected inputs with their whole event streams (without positions).
TEST(JSONParserTest, EventStreams) {
  const EventCase cases[] = {
      {u"\"s\"", "str(\"s\")"},
      {u"-12", "int(-12)"},
      {u"true", "true"},
      {u"false", "false"},
      {u"null", "null"},
      {u"{}", "{ }"},
      {u"[]", "[ ]"},
      {u"{\"a\":{\"b\":[1,{}]}}", "{ name(\"a\") { name(\"b\") [ int(1) , { } ] } }"},
      {u"{\"a\":1,\"a\":2}", "{ name(\"a\") int(1) , name(\"a\") int(2) }"},
      {u"-0", "int(-0)"},
      {u"[1e5,1E+5,0.5,-1.25e-3]", "[ dbl(1e5) , dbl(1E+5) , dbl(0.5) , dbl(-1.25e-3) ]"},
      {u"\"a\\\"b\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", "str(\"a\\\"b\\\\\\/\\b\\f\\n\\r\\t\\u00e9\")"},
      {u"\"tab\there\nnewline\"", "str(\"tab\there\nnewline\")"},
      {u"\f[\f1\f]\f", "[ int(1) ]"},
      // Errors.
      {u"", "PERR(<EOF>)"},
      {u"[1,]", "[ int(1) , PERR(]) ]"},
      {u"{\"a\":1,}", "{ name(\"a\") int(1) , PERR(}) }"},
      {u"[1 2]", "[ int(1) PERR(2) PERR+(2)"},
      {u"{\"a\" 1}", "{ name(\"a\") PERR(1) PERR(1) PERR+(1)"},
      {u"[1", "[ int(1) PERR(<EOF>)"},
      {u"{} {}", "{ } PERR+({)"},
      {u"01", "int(0) PERR+(1)"},
      {u"1.", "LERR() PERR(<EOF>)"},
      {u".5", "LERR(.) int(5)"},
      {u"+1", "LERR(+) int(1)"},
      {u"NaN", "LERR(N) LERR(a) LERR(N) PERR(<EOF>)"},
      {u"-x", "LERR(-) LERR(x) PERR(<EOF>)"},
      {u"\"a\\x\"", "LERR(x) LERR() PERR(<EOF>)"},
      {u"[\"\\u12\"]", "[ LERR(\") PERR(<EOF>)"},
      {u"\uFEFF{}", "LERR(\uFEFF) { }"},
      {u"{\"a\":1 x \"b\":2}", "{ name(\"a\") int(1) LERR(x) PERR(\"b\") PERR+(\"b\")"},
      {u"tru", "LERR() PERR(<EOF>)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Events(c.text, true, false), c.events) << Utf16ToUtf8(c.text);
  }
}

TEST(JSONParserTest, LenientNumbersAllowLeadingZeros) {
  EXPECT_EQ(Events(u"[01, -007]", false, false), "[ int(01) , int(-007) ]");
  // The number choice stops at a leading zero: 01.5 is 01 and a stray dot.
  EXPECT_EQ(Events(u"01.5", false, false), "int(01) LERR(.) PERR+(5)");
  EXPECT_EQ(Events(u"0.5", false, false), "dbl(0.5)");
}

TEST(JSONParserTest, PositionsCountLinesCharactersAndCodeUnits) {
  EXPECT_EQ(Events(u"{\"a\": [1, 2.5]}"),
            "{@1:1+1 name(\"a\")@1:2+3 [@1:7+1 int(1)@1:8+1 ,@1:9+1 dbl(2.5)@1:11+3 ]@1:14+1 "
            "}@1:15+1");
  // Line feeds start lines; a lone carriage return does not.
  EXPECT_EQ(Events(u"[\n 1,\r2,\n  true]"),
            "[@1:1+1 int(1)@2:2+1 ,@2:3+1 int(2)@2:5+1 ,@2:6+1 true@3:3+4 ]@3:7+1");
  // A surrogate pair is one column but two code units of the token length.
  EXPECT_EQ(Events(u"[\"\U0001F600\", 1]"),
            "[@1:1+1 str(\"\U0001F600\")@1:2+4 ,@1:5+1 int(1)@1:7+1 ]@1:8+1");
  EXPECT_EQ(Events(u"\n[\"\U0001F600x\U0001F600\", null]"),
            "[@2:1+1 str(\"\U0001F600x\U0001F600\")@2:2+7 ,@2:7+1 null@2:9+4 ]@2:13+1");
  // Parser errors count columns from 0; lexical errors from 1.
  EXPECT_EQ(Events(u"[1 2]"), "[@1:1+1 int(1)@1:2+1 PERR(2)@1:3 PERR+(2)@1:3");
  EXPECT_EQ(Events(u"\n  [1 2]"), "[@2:3+1 int(1)@2:4+1 PERR(2)@2:5 PERR+(2)@2:5");
  EXPECT_EQ(Events(u""), "PERR(<EOF>)@1:0");
  EXPECT_EQ(Events(u"[1,\n x]"), "[@1:1+1 int(1)@1:2+1 ,@1:3+1 LERR(x)@2:2 PERR(])@2:2 ]@2:3+1");
}

TEST(JSONParserTest, ErrorPositionsPointIntoTheText) {
  const std::u16string text = u"[1 2]";
  struct Sink : EventRecorder {
    const char16_t* errorStart = nullptr;
    void OnParserError(bool, const char16_t*, const LJSONParsePosition* p) override {
      errorStart = p->start;
    }
  } sink;
  ASSERT_TRUE(ParseJSONTextWithSink(text, &sink, true, true));
  EXPECT_EQ(sink.errorStart, text.data() + 3);
}

// The ring keeps 500 tokens: long inputs and long runs of whitespace (each
// blank is a hidden token) must not disturb the tokens the parser reads.
TEST(JSONParserTest, ManyTokensAndLongWhitespaceRuns) {
  std::u16string text = u"[";
  std::string expected = "[";
  for (int i = 0; i < 3000; ++i) {
    if (i) {
      text += (i % 7 == 0) ? u" ,\n" : u",";
      expected += " ,";
    }
    const std::string n = std::to_string(i);
    text += std::u16string(n.begin(), n.end());
    expected += " int(" + n + ")";
  }
  text += u"]";
  expected += " ]";
  EXPECT_EQ(Events(text, true, false), expected);

  const std::u16string spaced = u"{\"key\"" + std::u16string(10000, u' ') + u":" +
                                std::u16string(10000, u'\n') + u"\"value\"}";
  EXPECT_EQ(Events(spaced), "{@1:1+1 name(\"key\")@1:2+5 str(\"value\")@10001:1+7 }@10001:8+1");
}

TEST(JSONParserTest, StopProtocol) {
  // Without a stop, every value is asked about but nothing more happens.
  EventRecorder recorder;
  recorder.showPositions = false;
  recorder.stopAfterValue = true;
  recorder.wantsRest = true;
  ASSERT_TRUE(ParseJSONTextWithSink(u"[1, 2] [3]", &recorder, true, true));
  // The first value stops the parse: OnStop with the next token, the rest is
  // skipped, and the open array misses its end. The array is a value too: a
  // sink that still wants the rest gets OnStop again, at the end.
  EXPECT_EQ(recorder.log, "[ int(1) STOP(,) PERR(<EOF>) STOP");

  EventRecorder quiet;
  quiet.showPositions = false;
  quiet.stopAfterValue = true;
  ASSERT_TRUE(ParseJSONTextWithSink(u"{\"a\": 1, \"b\": 2}", &quiet, true, true));
  EXPECT_EQ(quiet.log, "{ name(\"a\") int(1) PERR(<EOF>)");

  EventRecorder extra;
  extra.showPositions = false;
  extra.wantsRest = true;
  ASSERT_TRUE(ParseJSONTextWithSink(u"{} [x", &extra, true, true));
  EXPECT_EQ(extra.log, "{ } PERR+([) STOP([)");
}

TEST(JSONParserTest, NestingIsBoundedWithoutCrashing) {
  constexpr int kDepth = 100000;
  const std::u16string deep = std::u16string(kDepth, u'[') + std::u16string(kDepth, u']');
  bool wellFormed = true;
  auto doc = ParseJSONTextToTree(deep, true, wellFormed);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(wellFormed);
  // What lies within the limit is built; the rest of the document still parses.
  const std::u16string after = std::u16string(kDepth, u'[') + std::u16string(kDepth, u']');
  EventRecorder recorder;
  recorder.showPositions = false;
  ASSERT_TRUE(ParseJSONTextWithSink(u"[" + deep + u", 7]", &recorder, true, true));
  EXPECT_NE(recorder.log.find("PERR([)"), std::string::npos);
  EXPECT_NE(recorder.log.find(", int(7) ]"), std::string::npos);
  // Without a sink the parse simply ends.
  pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(deep.data(), deep.size());
  LJSONParserStreams streams;
  json_grammarLexer* lexer = nullptr;
  json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
  ASSERT_NE(parser, nullptr);
  RunJSONDocument(parser);
  FreeJSONParser(parser);
  FreeJSONLexer(lexer);
  streams.Release();
  input->close(input);
}

TEST(JSONParserTest, ParseJSONTextToTree) {
  bool wellFormed = false;
  EXPECT_EQ(ParseJSONTextToTree(static_cast<const char16_t*>(nullptr), true, wellFormed), nullptr);

  auto empty = ParseJSONTextToTree(u"", true, wellFormed);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(wellFormed);
  EXPECT_EQ(empty->GetChildCount(), 0u);

  auto doc = ParseJSONTextToTree(u"{\"a\": [1, 2]}", true, wellFormed);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(doc->GetChildCount(), 1u);
  LJSONNode* object = doc->GetChild(0);
  EXPECT_EQ(object->GetKind(), kJSONNodeKindObject);
  EXPECT_EQ(object->name, u"");
  EXPECT_EQ(object->parent, doc.get());
  ASSERT_EQ(object->GetChildCount(), 1u);
  LJSONNode* array = object->GetChild(0);
  EXPECT_EQ(array->GetKind(), kJSONNodeKindArray);
  EXPECT_EQ(array->name, u"a");
  ASSERT_EQ(array->GetChildCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(array->GetChild(i)->name, u"a");
    EXPECT_EQ(array->GetChild(i)->GetValueSubtype(), kJSONValueInteger);
    EXPECT_EQ(array->GetChild(i)->parent, array);
  }

  // Escapes stay as written, in names and values.
  doc = ParseJSONTextToTree(
      u"{\"n\\\"\": \"v\\u0041\\n\", \"d\": -1.5e3, \"t\": true, \"z\": null}", true, wellFormed);
  EXPECT_TRUE(wellFormed);
  object = doc->GetChild(0);
  ASSERT_EQ(object->GetChildCount(), 4u);
  EXPECT_EQ(object->GetChild(0)->name, u"n\\\"");
  std::u16string text;
  object->GetChild(0)->GetValueText(text);
  EXPECT_EQ(text, u"v\\u0041\\n");
  EXPECT_EQ(object->GetChild(1)->GetValueSubtype(), kJSONValueDouble);
  object->GetChild(1)->GetValueText(text);
  EXPECT_EQ(text, u"-1.5e3");
  EXPECT_EQ(object->GetChild(2)->GetValueSubtype(), kJSONValueBoolean);
  EXPECT_EQ(object->GetChild(3)->GetValueSubtype(), kJSONValueNull);

  // Objects and arrays inside arrays have no name; scalars carry the array's.
  doc = ParseJSONTextToTree(u"[[1], {\"k\": 2}, 3]", true, wellFormed);
  LJSONNode* root = doc->GetChild(0);
  EXPECT_EQ(root->GetChild(0)->name, u"");
  EXPECT_EQ(root->GetChild(0)->GetChild(0)->name, u"");
  EXPECT_EQ(root->GetChild(1)->name, u"");
  EXPECT_EQ(root->GetChild(1)->GetChild(0)->name, u"k");
  EXPECT_EQ(root->GetChild(2)->name, u"");
}

// A name is held once however many nodes carry it: the items of an array
// carry its name without a copy of their own (a long name over many items
// would otherwise cost its length per item), and members of one name in
// different objects share one text; renaming one node leaves the others.
TEST(JSONParserTest, TreeNodesShareTheirNames) {
  const std::u16string longName(100000, u'n');
  std::u16string text = u"{\"" + longName + u"\": [";
  for (int i = 0; i < 300; ++i) text += i ? u",7" : u"7";
  text += u"], \"r\": [{\"id\": 1, \"n\\u00e9\": 2}, {\"id\": 3, \"n\\u00e9\": [4]}]}";
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(text, true, wellFormed);
  ASSERT_TRUE(wellFormed);
  LJSONNode* array = doc->GetChild(0)->GetChild(0);
  ASSERT_EQ(array->GetChildCount(), 300u);
  EXPECT_EQ(array->name, longName);
  for (size_t i = 0; i < array->GetChildCount(); ++i) {
    if (!array->GetChild(i)->name.SharesTextWith(array->name)) {
      ADD_FAILURE() << "item " << i << " holds a name of its own";
      break;
    }
  }
  LJSONNode* records = doc->GetChild(0)->GetChild(1);
  ASSERT_EQ(records->GetChildCount(), 2u);
  LJSONNode* first = records->GetChild(0);
  LJSONNode* second = records->GetChild(1);
  EXPECT_EQ(second->GetChild(0)->name, u"id");
  EXPECT_TRUE(second->GetChild(0)->name.SharesTextWith(first->GetChild(0)->name));
  EXPECT_EQ(second->GetChild(1)->name, u"n\\u00e9");
  EXPECT_TRUE(second->GetChild(1)->name.SharesTextWith(first->GetChild(1)->name));
  EXPECT_TRUE(second->GetChild(1)->GetChild(0)->name.SharesTextWith(first->GetChild(1)->name));

  array->GetChild(5)->SetName(u"other");
  EXPECT_EQ(array->GetChild(5)->name, u"other");
  EXPECT_EQ(array->GetChild(4)->name, longName);
  EXPECT_EQ(array->name, longName);
  first->GetChild(0)->name.clear();
  EXPECT_TRUE(first->GetChild(0)->name.empty());
  EXPECT_EQ(second->GetChild(0)->name, u"id");

  // A deep copy shares the names too, and outlives the tree it came from.
  std::unique_ptr<LJSONNode> copy = array->DeepCopy();
  doc.reset();
  ASSERT_EQ(copy->GetChildCount(), 300u);
  EXPECT_EQ(copy->name, longName);
  EXPECT_EQ(copy->GetChild(299)->name, longName);
  EXPECT_EQ(copy->GetChild(5)->name, u"other");
}

// The tree builder remembers the name last given at each depth and member
// index, so that records repeating their names are cheap; every name still
// reads as written, and nodes of equal names share one text, when records
// change their order, names grow or shrink, or another level folds onto the
// same remembered slot.
TEST(JSONParserTest, MemberNamesReadAsWrittenWhateverCameBefore) {
  std::u16string wide = u"{\"n\": {\"inner\": 1}";
  for (int i = 1; i <= 16; ++i) wide += u", \"k" + Utf8ToUtf16(std::to_string(i)) + u"\": 0";
  wide += u", \"tail\": {\"inner\": 2}}";
  std::vector<std::string> wideNames = {"n", "inner"};
  for (int i = 1; i <= 16; ++i) wideNames.push_back("k" + std::to_string(i));
  wideNames.insert(wideNames.end(), {"tail", "inner"});
  const struct {
    const char* label;
    std::u16string text;
    std::vector<std::string> names;  // every member's name, in document order
  } cases[] = {
      {"records in one order",
       u"[{\"a\": 1, \"b\": 2}, {\"a\": 3, \"b\": 4}]",
       {"a", "b", "a", "b"}},
      {"records in changing orders",
       u"[{\"a\": 1, \"b\": 2}, {\"b\": 3, \"a\": 4}, {\"c\": 5, \"a\": 6}]",
       {"a", "b", "b", "a", "c", "a"}},
      {"same length, other name", u"[{\"ab\": 1}, {\"cd\": 2}, {\"ab\": 3}]", {"ab", "cd", "ab"}},
      {"longer and shorter names",
       u"[{\"ab\": 1}, {\"abc\": 2}, {\"a\": 3}, {\"ab\": 4}]",
       {"ab", "abc", "a", "ab"}},
      {"escaped form kept apart",
       u"[{\"\\u0061\": 1}, {\"a\": 2}, {\"\\u0061\": 3}]",
       {"\\u0061", "a", "\\u0061"}},
      {"empty name after a name", u"[{\"a\": 1}, {\"\": 2}, {\"a\": 3}]", {"a", "", "a"}},
      {"same index at other depths",
       u"{\"x\": {\"y\": {\"x\": 1}}, \"y\": [{\"x\": 2}]}",
       {"x", "y", "x", "y", "x"}},
      {"slots folded onto another level", wide, wideNames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool wellFormed = false;
    auto doc = ParseJSONTextToTree(c.text, true, wellFormed);
    ASSERT_TRUE(doc && wellFormed);
    // Members in document order: objects' children, depth first.
    std::vector<const LJSONNode*> members;
    std::vector<const LJSONNode*> pending(doc->children.rbegin(), doc->children.rend());
    while (!pending.empty()) {
      const LJSONNode* node = pending.back();
      pending.pop_back();
      if (node->parent && node->parent->kind == kJSONNodeKindObject) members.push_back(node);
      pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    std::vector<std::string> names;
    for (const LJSONNode* member : members) names.push_back(Utf16ToUtf8(member->name.str()));
    EXPECT_EQ(names, c.names);
    for (const LJSONNode* a : members) {
      for (const LJSONNode* b : members) {
        if (!a->name.empty() && a->name == b->name) {
          EXPECT_TRUE(a->name.SharesTextWith(b->name)) << Utf16ToUtf8(a->name.str());
        }
      }
    }
  }
}

// Every node of a tree, with its JSON pointer as text ("/a/0"), in document
// order (the document node left out).
std::vector<std::pair<std::string, const LJSONNode*>> NodesWithPointers(const LJSONNode& doc) {
  std::vector<std::pair<std::string, const LJSONNode*>> nodes;
  std::vector<const LJSONNode*> pending(doc.children.rbegin(), doc.children.rend());
  while (!pending.empty()) {
    const LJSONNode* node = pending.back();
    pending.pop_back();
    std::u16string pointer;
    BuildJSONPointer(node, pointer);
    nodes.emplace_back(Utf16ToUtf8(pointer), node);
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
  return nodes;
}

struct PlaceCase {
  const char16_t* text;
  const char* pointer;
  uint32_t line, column;
  int32_t length;
};

// A node keeps where it stands in the parsed text: an object's member at its
// name, anything else at its value's first token, and the length of that
// token. The places are those a JSON pointer to the node leads to.
TEST(JSONParserTest, TreeNodesKnowTheirPlaceInTheText) {
  const PlaceCase cases[] = {
      {u"{\"a\": [1, 2.5]}", "", 1, 1, 1},
      {u"{\"a\": [1, 2.5]}", "/a", 1, 2, 3},
      {u"{\"a\": [1, 2.5]}", "/a/1", 1, 11, 3},
      {u"[true, false, null]", "/2", 1, 15, 4},
      {u"  \"only\"", "", 1, 3, 6},
      // A line feed inside a string starts a line for what follows.
      {u"[\"two\nlines\", {\"k\": \"v\"}]", "/1", 2, 9, 1},
      {u"[\"two\nlines\", {\"k\": \"v\"}]", "/1/k", 2, 10, 3},
      {u"[\"two\nlines\", {\"k\": \"v\"}]", "/0", 1, 2, 11},
      // Characters beyond the BMP are one column but two code units.
      {u"{\"\U0001F600\": \"\U0001F600x\", \"b\": 0}", "/\U0001F600", 1, 2, 4},
      {u"{\"\U0001F600\": \"\U0001F600x\", \"b\": 0}", "/b", 1, 13, 3},
      {u"[\"\U0001F600\U0001F600\", -1e3]", "/1", 1, 8, 4},
      // CRLF: the carriage return is the line's last character.
      {u"{\r\n  \"a\": {\r\n    \"b\": [\r\n      7]}}", "/a", 2, 3, 3},
      {u"{\r\n  \"a\": {\r\n    \"b\": [\r\n      7]}}", "/a/b", 3, 5, 3},
      {u"{\r\n  \"a\": {\r\n    \"b\": [\r\n      7]}}", "/a/b/0", 4, 7, 1},
      // Escapes count as written.
      {u"{\"x\\ty\": \"\\u00e9\"}", "/x\\ty", 1, 2, 6},
      {u"[[], [[\"\\\"\"]]]", "/1/0/0", 1, 8, 4},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text) + " at " + c.pointer);
    bool wellFormed = false;
    const auto doc = ParseJSONTextToTree(c.text, true, wellFormed);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(wellFormed);
    const LJSONNode* node = nullptr;
    for (const auto& [pointer, at] : NodesWithPointers(*doc))
      if (pointer == c.pointer) node = at;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->textLine, c.line);
    EXPECT_EQ(node->textColumn, c.column);
    EXPECT_EQ(node->TextLength(), c.length);
  }
}

// Over every node of varied texts the tree's places agree with a search of
// the text for the node's pointer.
TEST(JSONParserTest, TreePlacesAgreeWithPointerLookups) {
  const char16_t* const texts[] = {
      u"{\"a\": {\"b\": [1, {\"c\": null}, [true, \"s\"]]}, \"d\": -0.5e2}",
      u"[\r\n {\"id\": 1, \"tags\": [\"x\", \"y\"]},\r\n {\"id\": 2, \"tags\": []}\r\n]",
      u"\n\n  [\"\U0001D11E\", {\"\U0001D11E\\n\": [[[\"deep\"]]]}, \"multi\nline\nstring\", 3]",
      u"{\"empty\": {}, \"list\": [{}, [], \"\"], \"esc\": \"\\\\\\\"\"}",
  };
  for (const char16_t* text : texts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    bool wellFormed = false;
    const auto doc = ParseJSONTextToTree(text, true, wellFormed);
    ASSERT_NE(doc, nullptr);
    for (const auto& [pointer, node] : NodesWithPointers(*doc)) {
      SCOPED_TRACE(pointer);
      int32_t line = 0, column = 0, length = 0;
      std::u16string message;
      ASSERT_TRUE(LocateJSONPointerInText(Utf8ToUtf16(pointer).c_str(), text, line, column, length,
                                          message));
      EXPECT_EQ(node->textLine, static_cast<uint32_t>(line));
      EXPECT_EQ(node->textColumn, static_cast<uint32_t>(column));
      EXPECT_EQ(node->TextLength(), length);
    }
    // A copy keeps the places; a node made by hand has none.
    const auto copy = doc->DeepCopy();
    const auto copied = NodesWithPointers(*copy);
    const auto original = NodesWithPointers(*doc);
    ASSERT_EQ(copied.size(), original.size());
    for (size_t i = 0; i < copied.size(); ++i) {
      EXPECT_EQ(copied[i].second->textLine, original[i].second->textLine);
      EXPECT_EQ(copied[i].second->textColumn, original[i].second->textColumn);
    }
  }
  EXPECT_EQ(CreateJSONNode(kJSONNodeKindObject)->textLine, 0u);
}

TEST(JSONParserTest, RawZeroCharacterInAStringIsKept) {
  const std::u16string text(u"{\"k\0x\": \"a\0b\"}", 14);
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(text, true, wellFormed);
  EXPECT_TRUE(wellFormed);
  LJSONNode* value = doc->GetChild(0)->GetChild(0);
  EXPECT_EQ(value->name, std::u16string(u"k\0x", 3));
  std::u16string got;
  value->GetValueText(got);
  EXPECT_EQ(got, std::u16string(u"a\0b", 3));
}

TEST(JSONParserTest, AFiveMegabyteStringIsOneToken) {
  const std::u16string big(5 * 1024 * 1024, u'x');
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(u"[\"" + big + u"\", 1]", true, wellFormed);
  ASSERT_TRUE(wellFormed);
  std::u16string value;
  doc->GetChild(0)->GetChild(0)->GetValueText(value);
  EXPECT_TRUE(value == big);
}

// Outside a string a raw U+0000 is a character that starts no token, not the
// end of the text.
TEST(JSONParserTest, RawZeroCharacterOutsideAStringIsALexicalError) {
  bool wellFormed = true;
  auto doc = ParseJSONTextToTree(std::u16string(u"123\0 4", 6), true, wellFormed);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(wellFormed);
  EXPECT_EQ(Events(std::u16string(u"123\0 4", 6), true, false), "int(123) LERR() PERR+(4)");
}

TEST(JSONParserTest, TreeOfTextsWithErrors) {
  bool wellFormed = true;
  auto doc = ParseJSONTextToTree(u"{\"a\": 1 x, \"b\": 2}", true, wellFormed);
  EXPECT_FALSE(wellFormed);

  // Leading zeros: well-formed only when numbers are lenient.
  ParseJSONTextToTree(u"[007]", false, wellFormed);
  EXPECT_TRUE(wellFormed);
  ParseJSONTextToTree(u"[007]", true, wellFormed);
  EXPECT_FALSE(wellFormed);

  // Two documents in a row: only the first is built.
  doc = ParseJSONTextToTree(u"{\"a\": 1} {\"b\": 2}", true, wellFormed);
  EXPECT_FALSE(wellFormed);
  ASSERT_EQ(doc->GetChildCount(), 1u);
  EXPECT_EQ(doc->GetChild(0)->GetChild(0)->name, u"a");
}

}  // namespace
