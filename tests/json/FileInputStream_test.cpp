/*
 * Checks the file-backed character stream under the ANTLR lexer, alone and with the whole JSON
 * parser on top. Inputs of more than four megabytes are written to a temporary folder so that
 * characters, look-ahead, rewinding and substrings have to work across the stream's block
 * boundaries. The expected values come from converting the same bytes to UTF-16 in memory. The
 * last test reads from a text in memory instead and looks at how the token buffer is filled.
 */
#include "json/FileInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "json/JSONParseEvents.h"
#include "json/JSONParser.h"
#include "tests/support/TempFolder.h"

namespace {

// Keeps the strings and counts the other events and the errors.
class RecordingSink : public LJSON_ANTLR_Interface {
public:
  std::vector<std::u16string> strings;
  // Filled for string values only, not for member names, so their indexes run apart from those of
  // the strings list: with one name before it, strings[1] belongs to stringLines[0].
  std::vector<std::int64_t> stringLines, stringColumns;
  int values = 0;
  int errors = 0;
  void OnMemberName(const char16_t* text, const LJSONParsePosition*) override {
    strings.push_back(u"name:" + std::u16string(text));
  }
  void OnBeginObject(const LJSONParsePosition*) override {}
  void OnEndObject(const LJSONParsePosition*) override {}
  void OnBeginArray(const LJSONParsePosition*) override {}
  void OnEndArray(const LJSONParsePosition*) override {}
  void OnComma(const LJSONParsePosition*) override {}
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    strings.emplace_back(text);
    stringLines.push_back(pos->line);
    stringColumns.push_back(pos->column);
  }
  void OnInteger(const char16_t*, const LJSONParsePosition*) override { ++values; }
  void OnDouble(const char16_t*, const LJSONParsePosition*) override { ++values; }
  void OnTrue(const LJSONParsePosition*) override { ++values; }
  void OnFalse(const LJSONParsePosition*) override { ++values; }
  void OnNull(const LJSONParsePosition*) override { ++values; }
  void OnParserError(bool, const char16_t*, const LJSONParsePosition*) override { ++errors; }
  void OnLexerError(const char16_t*, const LJSONParsePosition*) override { ++errors; }
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}
};

class FileInputStream : public ::testing::Test {
protected:
  // Stops a test early when the temporary folder could not be created.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  std::u16string Write(const std::string& bytes) {
    return Utf8ToUtf16(folder_.Write("input.json", bytes));
  }
  // Runs one parse from opening the file to freeing everything. The sink is attached to both
  // parser and lexer, because each reports errors of its own. The input is closed last, since the
  // lexer reads from it. A failed assertion here leaves only this helper, not the calling test.
  static void Parse(const std::u16string& path, RecordingSink& sink) {
    pANTLR3_INPUT_STREAM input = antlr3StringStreamFromFile(path.c_str(), "dummy");
    ASSERT_NE(input, nullptr);
    LJSONParserStreams streams;
    json_grammarLexer* lexer = nullptr;
    json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
    ASSERT_NE(parser, nullptr);
    SetJSONParserSink(parser, &sink);
    SetJSONLexerSink(lexer, &sink);
    RunJSONDocument(parser);
    FreeJSONParser(parser);
    FreeJSONLexer(lexer);
    streams.Release();
    input->close(input);
  }
  // Every character the stream delivers, read with LA(1) and consume.
  static std::u32string Drain(pANTLR3_INPUT_STREAM input) {
    std::u32string out;
    pANTLR3_INT_STREAM is = input->istream;
    // LA(1) looks at the next character without moving and consume steps past it, so the end
    // marker is seen before it could be stored.
    for (ANTLR3_UCHAR c; (c = is->_LA(is, 1)) != ANTLR3_CHARSTREAM_EOF;) {
      out.push_back(c);
      is->consume(is);
    }
    return out;
  }
  static std::u32string CodePoints(const std::u16string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high
        // surrogate at the very end has no partner and is kept as it is.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      }
      out.push_back(c);
    }
    return out;
  }
  testsupport::TempFolder folder_{"tesloom-stream"};
};

}  // namespace

TEST_F(FileInputStream, EmptyAndMissingFilesEndAtOnce) {
  // An empty file and a missing one must behave alike: both give a stream, not null, that is at
  // its end from the start.
  for (const std::u16string& path : {Write(""), Utf8ToUtf16((folder_ / "missing.json").string())}) {
    pANTLR3_INPUT_STREAM input = antlr3StringStreamFromFile(path.c_str(), "dummy");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->istream->_LA(input->istream, 1), ANTLR3_CHARSTREAM_EOF);
    // Consuming at the end must not move the position, which stays 0.
    input->istream->consume(input->istream);
    EXPECT_EQ(input->istream->index(input->istream), 0u);
    // The stream carries the name handed in, not the path; its length counts UTF-16 units.
    EXPECT_EQ(
        std::u16string(reinterpret_cast<char16_t*>(input->fileName->chars), input->fileName->len),
        u"dummy");
    input->close(input);
  }
}

TEST_F(FileInputStream, MultiByteCharactersAroundBlockBoundariesArriveWhole) {
  // About 4.5 MB: two, three and four byte characters at every offset.
  std::string text;
  while (text.size() < 4500000) text += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\n";
  // Each repeated piece has 1 + 2 + 3 + 4 + 1 = 11 bytes, but five characters and six UTF-16
  // units, so a mix-up of the three counts shows in the checks below.
  pANTLR3_INPUT_STREAM input = antlr3StringStreamFromFile(Write(text).c_str(), "dummy");
  ASSERT_NE(input, nullptr);
  const std::u32string delivered = Drain(input);
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing megabytes of text.
  EXPECT_TRUE(delivered == CodePoints(Utf8ToUtf16(text)));
  // Positions count UTF-16 code units.
  EXPECT_EQ(input->istream->index(input->istream), Utf8ToUtf16(text).size());
  EXPECT_EQ(input->line, 1 + static_cast<ANTLR3_UINT32>(text.size() / 11));
  input->close(input);
}

TEST_F(FileInputStream, LookAheadMarkRewindAndSubstringAcrossBlocks) {
  std::string text;
  for (int i = 0; text.size() < 4400000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::u16string expected = Utf8ToUtf16(text);
  pANTLR3_INPUT_STREAM input = antlr3StringStreamFromFile(Write(text).c_str(), "dummy");
  ASSERT_NE(input, nullptr);
  pANTLR3_INT_STREAM is = input->istream;

  // Up to shortly before the first cut (near 2 MB), then look across it.
  const ANTLR3_MARKER start = 1999000;
  while (is->index(is) < start) is->consume(is);
  // LA counts from 1, so k stands for the character at start + k - 1. The seven probes run from
  // 1999000 to 2001994.
  for (int k = 1; k <= 3000; k += 499)
    EXPECT_EQ(is->_LA(is, k), static_cast<ANTLR3_UCHAR>(expected[start + k - 1])) << k;
  EXPECT_EQ(is->index(is), start) << "look-ahead does not move";

  // Rewinding has to restore line and column along with the index, so all three are compared
  // afterwards.
  const ANTLR3_UINT32 line = input->line;
  const ANTLR3_INT32 column = input->charPositionInLine;
  const ANTLR3_MARKER mark = is->mark(is);
  // Goes on to 2199000, well past the cut, so the rewind has to return to an earlier block.
  for (int k = 0; k < 200000; ++k) is->consume(is);
  is->rewind(is, mark);
  EXPECT_EQ(is->index(is), start);
  EXPECT_EQ(input->line, line);
  EXPECT_EQ(input->charPositionInLine, column);
  EXPECT_EQ(is->_LA(is, 1), static_cast<ANTLR3_UCHAR>(expected[start]));

  // A range over three blocks, once they have all been passed.
  while (is->index(is) < 4200000) is->consume(is);
  // Both ends are included, which gives 4199999 - 10 + 1 = 4199990 characters.
  pANTLR3_STRING range = input->substr(input, 10, 4199999);
  ASSERT_NE(range, nullptr);
  ASSERT_EQ(range->len, 4199990u);
  EXPECT_TRUE(std::u16string(reinterpret_cast<char16_t*>(range->chars), range->len) ==
              expected.substr(10, 4199990));
  // The string came from the stream's factory and is given back to it.
  input->strFactory->destroy(input->strFactory, range);

  is->seek(is, 5);  // back to the first block
  EXPECT_EQ(is->_LA(is, 1), static_cast<ANTLR3_UCHAR>(expected[5]));
  // After the jump back, reading must also go on normally from the new place.
  is->consume(is);
  EXPECT_EQ(is->_LA(is, 1), static_cast<ANTLR3_UCHAR>(expected[6]));
  // A start of -1, cast to the marker type, has to give null and not a string.
  EXPECT_EQ(input->substr(input, static_cast<ANTLR3_MARKER>(-1), 3), nullptr);
  input->close(input);
}

TEST_F(FileInputStream, ParsesAFileWhoseOneStringIsFiveMegabytes) {
  std::string big;
  // The two-byte character in each piece makes the bytes and the UTF-16 units of the token differ
  // in number.
  while (big.size() < 5 * 1024 * 1024)
    big += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0NTY3ODkrLw==\xC3\xA9";
  const std::string json = "{\n  \"data\": \"" + big + "\",\n  \"n\": [1, 2.5, true, null]\n}\n";
  RecordingSink sink;
  Parse(Write(json), sink);
  EXPECT_EQ(sink.errors, 0);
  // The two member names and the one string value; the numbers and literals are only counted.
  ASSERT_EQ(sink.strings.size(), 3u);
  EXPECT_EQ(sink.strings[0], u"name:\"data\"");
  EXPECT_TRUE(sink.strings[1] == u"\"" + Utf8ToUtf16(big) + u"\"") << "the whole token text";
  EXPECT_EQ(sink.stringLines[0], 2);
  // Columns count from 1 here: two blanks, six characters for "data" with its quotes, the colon
  // and a blank fill columns 1 to 10.
  EXPECT_EQ(sink.stringColumns[0], 11);
  EXPECT_EQ(sink.strings[2], u"name:\"n\"");
  EXPECT_EQ(sink.values, 4);
}

TEST_F(FileInputStream, SyntaxErrorsAreReportedFromFiles) {
  RecordingSink sink;
  // The doubled comma breaks the grammar and the control character is no valid token. Parser and
  // lexer errors share one counter, so the test asks only for more than none.
  Parse(Write("[1, 2,, \"x\" \x01]"), sink);
  EXPECT_GT(sink.errors, 0);
}

TEST_F(FileInputStream, FillBufferReadsNumbersAndDiscardsTokens) {
  const std::u16string text = u"[1, \"a\", 2]";
  // Discard a token type, or (with the type 0 and `offChannel`) whatever lies off the channel.
  auto fill = [&](ANTLR3_UINT32 discardType, bool offChannel, std::vector<ANTLR3_UINT32>& types,
                  std::vector<ANTLR3_UINT32>& channels) {
    pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(text.data(), text.size());
    LJSONParserStreams streams;
    json_grammarLexer* lexer = nullptr;
    json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
    ASSERT_NE(parser, nullptr);
    pANTLR3_TOKEN_SOURCE source = streams.stream->commonStream->tstream->tokenSource;
    // A second token buffer on the parser's own token source; the parser is never run, so the
    // lexer's tokens all go to this buffer.
    pANTLR3_COMMON_TOKEN_STREAM tokens = antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, source);
    // Both filters must be set before the buffer is filled, because tokens are dropped while it
    // fills.
    if (discardType != 0) tokens->discardTokenType(tokens, discardType);
    if (offChannel) tokens->discardOffChannelToks(tokens, ANTLR3_TRUE);
    fillBufferExt(tokens);
    for (ANTLR3_UINT32 i = 0; i < tokens->tokens->count; ++i) {
      auto* t = static_cast<pANTLR3_COMMON_TOKEN>(tokens->tokens->elements[i].element);
      // Indexes are given to the tokens that are kept, so they match the buffer places without
      // gaps even after discarding.
      EXPECT_EQ(t->getTokenIndex(t), i);
      types.push_back(t->getType(t));
      channels.push_back(t->getChannel(t));
    }
    EXPECT_EQ(tokens->tstream->istream->cachedSize, tokens->tokens->count);
    EXPECT_EQ(tokens->p, 0);
    // Freed ahead of the lexer from which it draws its tokens.
    tokens->free(tokens);
    FreeJSONParser(parser);
    FreeJSONLexer(lexer);
    streams.Release();
    input->close(input);
  };
  std::vector<ANTLR3_UINT32> all, allChannels;
  fill(0, false, all, allChannels);
  ASSERT_EQ(all.size(), 9u);  // [ 1 , white space "a" , white space 2 ]
  // Both integers have the same type, so the test can take the type number from the first run.
  EXPECT_EQ(all[1], all[7]);
  std::vector<ANTLR3_UINT32> kept, keptChannels;
  fill(all[1], false, kept, keptChannels);  // drop the integers
  // Nine tokens less the two integers; the two white space tokens in the unfiltered run bring the
  // last count to seven in the same way.
  ASSERT_EQ(kept.size(), 7u);
  for (ANTLR3_UINT32 t : kept) EXPECT_NE(t, all[1]);
  std::vector<ANTLR3_UINT32> visible, visibleChannels;
  fill(0, true, visible, visibleChannels);  // drop the white space
  ASSERT_EQ(visible.size(), 7u);
  for (ANTLR3_UINT32 c : visibleChannels)
    EXPECT_EQ(c, static_cast<ANTLR3_UINT32>(ANTLR3_TOKEN_DEFAULT_CHANNEL));
}
