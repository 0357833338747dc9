#include "json/JSONFormatCommands.h"

#include <new>
#include <string>

#include "foundation/TextFormat.h"
#include "json/FileInputStream.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONParser.h"
#include "json/JSONPointerImpl.h"

namespace {

// The input of one format command: the text when it is not empty, else the
// file. Null when neither can be read as a stream.
pANTLR3_INPUT_STREAM OpenInput(std::u16string_view text, std::u16string_view path,
                               bool& fromMemory) {
  fromMemory = !text.empty();
  if (fromMemory) return CreateJSONTextInputStream(text.data(), text.size());
  if (path.empty()) return nullptr;
  const std::u16string zeroTerminated(path);
  return antlr3StringStreamFromFile(zeroTerminated.c_str(), "dummy");
}

// Lexer, token stream and parser over `input` with the lenient number rule,
// the sink attached to the parser (and to the lexer when asked), one run of
// the document rule. False when the parser cannot be made or memory runs out.
template <class Sink>
bool RunSink(pANTLR3_INPUT_STREAM input, Sink& sink, bool lexerReports, bool strictNumbers) {
  bool ok = false;
  LJSONParserStreams streams;
  json_grammarLexer* lexer = nullptr;
  json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
  if (parser && lexer) {
    SetJSONLexerStrictNumbers(lexer, strictNumbers);
    SetJSONParserSink(parser, &sink);
    if (lexerReports) SetJSONLexerSink(lexer, &sink);
    try {
      RunJSONDocument(parser);
      ok = true;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  FreeJSONParser(parser);
  FreeJSONLexer(lexer);
  streams.Release();
  return ok;
}

std::u16string TrimTrailing(std::u16string text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\n' ||
                     text[end - 1] == u'\r'))
    --end;
  while (end > 0 && text[end - 1] == u',') --end;
  text.resize(end);
  return text;
}

std::u16string_view TrimLeading(std::u16string_view text) {
  size_t begin = 0;
  while (begin < text.size() && (text[begin] == u' ' || text[begin] == u'\t' ||
                                 text[begin] == u'\n' || text[begin] == u'\r'))
    ++begin;
  while (begin < text.size() && text[begin] == u',') ++begin;
  return text.substr(begin);
}

}  // namespace

bool PrettyPrintJSON(std::u16string_view text, std::u16string_view path, LMemChunkBuffer* output,
                     uint8_t unescapeStrings, int32_t indentWidth,
                     LJSON_ANTLR_PrettyPrintImplCallbacks* callbacks) {
  if (!output) return false;
  bool fromMemory = true;
  pANTLR3_INPUT_STREAM input = OpenInput(text, path, fromMemory);
  if (!input) return false;
  bool ok = false;
  {
    LJSON_ANTLR_PrettyPrintImpl sink(output, callbacks);
    // Decoded strings are for reading only; file runs write their output.
    sink.unescapeStrings = fromMemory ? unescapeStrings : 0;
    sink.input = input;
    sink.indentWidth = indentWidth;
    sink.fromMemory = fromMemory;
    if (RunSink(input, sink, true, false)) {
      if (fromMemory) sink.Finish(nullptr);
      ok = !sink.HasParserError() && !sink.HasLexerError();
    }
  }
  input->close(input);
  return ok;
}

bool RemoveJSONWhitespace(std::u16string_view text, std::u16string_view path,
                          LMemChunkBuffer* output, LJSONRemoveWhitespaceImplCallbacks* callbacks) {
  if (!output) return false;
  bool fromMemory = true;
  pANTLR3_INPUT_STREAM input = OpenInput(text, path, fromMemory);
  if (!input) return false;
  bool ok = false;
  {
    LJSON_ANTLR_RemoveWhitespaceImpl sink(output, callbacks);
    sink.input = input;
    sink.fromMemory = fromMemory;
    // Only the parser reports; the lexer keeps its strict number rule.
    ok = RunSink(input, sink, false, true) && !sink.hasError;
  }
  input->close(input);
  return ok;
}

bool FindJSONPointerAtPosition(std::u16string_view text, int32_t line, int32_t column,
                               std::u16string& pointer, int32_t& kind, std::u16string& message,
                               bool& brokenName, LJSONParsePosition& brokenNamePosition,
                               uint8_t pathStyle) {
  if (text.empty()) return false;
  pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(text.data(), text.size());
  if (!input) return false;
  bool found = false;
  {
    LMemChunkBuffer scratch;
    LJSON_ANTLR_JSONPointerImpl sink(&scratch);
    sink.pathStyle = pathStyle;
    sink.SetTargetPosition(line, column);
    if (RunSink(input, sink, false, false)) {
      found = sink.GetFoundPointer(pointer, kind);
      if (!found) {
        int32_t errorLine = -1;
        message = sink.GetFirstParserError(errorLine)
                      ? FormatText(u"JSON parsing error at line %d", errorLine)
                      : FormatText(u"Unable to locate JSON pointer at line %d, position %d", line,
                                   column);
      }
      brokenName = sink.GetBrokenNameError(brokenNamePosition);
    }
  }
  input->close(input);
  return found;
}

bool ParseJSONUntilWellFormedError(std::u16string_view text, LMemChunkBuffer* output,
                                   int32_t indentWidth) {
  if (!output) return false;
  std::u16string working;
  working.reserve(text.size() + 2);
  working += u'[';
  working += text;
  working += u']';
  size_t previousRest = 0;
  // Each round mends one gap; a text cannot need more rounds than characters.
  for (size_t round = 0; round <= working.size(); ++round) {
    pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(working.data(), working.size());
    if (!input) return false;
    std::u16string rest;
    bool ran = false;
    bool sawError = false;
    {
      LJSON_ANTLR_ParseUntilWellFormedError sink(output);
      sink.indentWidth = indentWidth;
      sink.input = input;
      sink.fromMemory = true;
      output->Clear();
      ran = RunSink(input, sink, true, false);
      rest = sink.GetRestText();
      sawError = sink.ParserErrorSeen() || sink.LexerErrorSeen();
    }
    input->close(input);
    if (!ran) return false;
    if (rest.empty()) {
      // An error that left no rest to work on (one at the very end) cannot
      // be mended by a comma.
      if (sawError) {
        output->Clear();
        return false;
      }
      output->AssignString(working);
      return true;
    }
    if (rest.size() == previousRest) return false;
    previousRest = rest.size();
    std::u16string good;
    if (!output->ToString(good, true)) good.clear();
    output->Clear();
    std::u16string next = TrimTrailing(std::move(good));
    next += u',';
    next += TrimLeading(rest);
    working = std::move(next);
  }
  return false;
}
