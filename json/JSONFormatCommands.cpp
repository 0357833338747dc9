/*
 * Runs one JSON parse per command: a parse call is opened over the text or file, a sink is set up
 * with its options, and Run drives the sink, which fills the output buffer. Options on both
 * objects have to be set before Run. Success needs Run to return true and, in the commands that
 * write output, the sink to have recorded no error. ParseJSONUntilWellFormedError differs in
 * repeating the parse on a text it mends between rounds.
 */
#include "json/JSONFormatCommands.h"

#include <memory>
#include <string>

#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONPointerImpl.h"

namespace {

// One parse of `text`, or of the file at `path` when the text is empty.
std::unique_ptr<LJSONParseCall> OpenInput(std::u16string_view text, std::u16string_view path) {
  // Text wins when both are given. Null means neither was, which the callers turn into a false
  // result.
  if (!text.empty()) return std::make_unique<LJSONParseCall>(text);
  if (path.empty()) return nullptr;
  return std::make_unique<LJSONParseCall>(LJSONParseCall::kFile, path);
}

// White space goes first and commas second, with no further pass: `1 , ` becomes `1 ` with its
// inner blank kept. Together with TrimLeading this lets the caller put exactly one comma at the
// seam.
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
  std::unique_ptr<LJSONParseCall> call = OpenInput(text, path);
  if (!call) return false;
  const bool fromMemory = call->FromMemory();
  call->strictNumbers = false;
  LJSON_ANTLR_PrettyPrintImpl sink(output, callbacks);
  // Decoded strings are for reading only; file runs write their output.
  sink.unescapeStrings = fromMemory ? unescapeStrings : 0;
  sink.input = call->TextStream();
  sink.indentWidth = indentWidth;
  sink.fromMemory = fromMemory;
  if (fromMemory && !sink.input) return false;
  if (!call->Run(&sink)) return false;
  // Needed for text input alone, and only once Run has succeeded.
  if (fromMemory) sink.Finish(nullptr);
  // Run returning true does not mean the text was well formed; syntax and lexical errors are kept
  // in the sink and have to be asked for.
  return !sink.HasParserError() && !sink.HasLexerError();
}

// The one command here that leaves `strictNumbers` at the call's default.
bool RemoveJSONWhitespace(std::u16string_view text, std::u16string_view path,
                          LMemChunkBuffer* output, LJSONRemoveWhitespaceImplCallbacks* callbacks) {
  if (!output) return false;
  std::unique_ptr<LJSONParseCall> call = OpenInput(text, path);
  if (!call) return false;
  LJSON_ANTLR_RemoveWhitespaceImpl sink(output, callbacks);
  sink.fromMemory = call->FromMemory();
  // Lexical errors fail the minify too: the characters they drop would
  // otherwise vanish from a text reported as written.
  return call->Run(&sink) && !sink.hasError;
}

bool ConvertJSONToXML(std::u16string_view text, std::u16string_view path, LMemChunkBuffer* output) {
  if (!output) return false;
  // Declared outside the branch because `text` becomes a view of it and must stay valid until Run
  // is done.
  std::u16string loaded;
  if (text.empty()) {
    if (path.empty()) return false;
    std::u16string errorText;
    int resultCode = kLoadResultOk;
    TextEncoding encoding = kEncodingNotSet;
    bool hadMark = false, notLittleEndian = false;
    if (!LoadTextFile(path, loaded, errorText, resultCode, 0, encoding, hadMark, notLittleEndian,
                      kJSONToXMLFileLimitBytes))
      return false;
    text = loaded;
  }
  LJSONParseCall call(text);
  call.strictNumbers = false;
  LJSON_ANTLR_InterfaceImpl sink(output);
  return call.Run(&sink) && !sink.HasError();
}

bool FindJSONPointerAtPosition(std::u16string_view text, int32_t line, int32_t column,
                               std::u16string& pointer, int32_t& kind, std::u16string& message,
                               bool& brokenName, LJSONParsePosition& brokenNamePosition,
                               uint8_t pathStyle) {
  if (text.empty()) return false;
  bool found = false;
  {
    // The sink is built on an output buffer, but this command wants just the pointer, so whatever
    // lands in the buffer is dropped with the scope.
    LMemChunkBuffer scratch;
    LJSON_ANTLR_JSONPointerImpl sink(&scratch);
    sink.pathStyle = pathStyle;
    sink.SetTargetPosition(line, column);
    LJSONParseCall call(text);
    call.strictNumbers = false;
    call.lexerErrors = false;
    if (call.Run(&sink)) {
      found = sink.GetFoundPointer(pointer, kind);
      if (!found) {
        int32_t errorLine = -1;
        message = sink.GetFirstParserError(errorLine)
                      ? FormatText(u"JSON parsing error at line %d", errorLine)
                      : FormatText(u"Unable to locate JSON pointer at line %d, position %d", line,
                                   column);
      }
      // Asked for whether or not a pointer was found. If Run fails, `message`, `brokenName` and
      // the position keep the values the caller passed in.
      brokenName = sink.GetBrokenNameError(brokenNamePosition);
    }
  }
  return found;
}

// Wrapping the text in brackets makes a missing comma the error to mend. For `1 2` the first round
// parses `[1 2]`; if the sink keeps `[1` as good output and `2]` as the rest, the next round
// parses `[1,2]`.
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
    std::u16string rest;
    bool ran = false;
    bool sawError = false;
    {
      // The call reads from `working`, so it and the sink live in an inner scope that ends before
      // `working` is replaced.
      LJSONParseCall call(working);
      call.strictNumbers = false;
      LJSON_ANTLR_ParseUntilWellFormedError sink(output);
      sink.indentWidth = indentWidth;
      sink.input = call.TextStream();
      sink.fromMemory = true;
      // The buffer doubles as scratch space; without clearing it, the good part of the last round
      // would be joined in again.
      output->Clear();
      ran = sink.input && call.Run(&sink);
      rest = sink.GetRestText();
      sawError = sink.ParserErrorSeen() || sink.LexerErrorSeen();
    }
    if (!ran) return false;
    if (rest.empty()) {
      // An error that left no rest to work on (one at the very end) cannot
      // be mended by a comma.
      if (sawError) {
        output->Clear();
        return false;
      }
      // The result is the text that parsed, not the sink's formatted output, though parts mended
      // in earlier rounds already carry that formatting.
      output->AssignString(working);
      return true;
    }
    // A rest as long as in the round before means the added comma did not help. The first round
    // cannot match, since `previousRest` starts at 0 and the rest is not empty here.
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
