/*
 * Runs one parse over whichever input the constructor recorded: text in memory, a file path or a
 * source of pieces. Run picks the engine; RunFast builds a lexer suited to the input, while
 * RunGenerated needs an ANTLR stream and so returns false for a source of pieces. The settings are
 * read during Run, so they must be set before it. A true result means that the parse ran: syntax
 * errors reach only the sink.
 */
#include "json/JSONParseCall.h"

#include <new>

#include "foundation/MemoryShortage.h"
#include "json/FileInputStream.h"
#include "json/JSONEventParser.h"
#include "json/JSONFileText.h"
#include "json/JSONLexer.h"
#include "json/JSONParser.h"

LJSONParseCall::LJSONParseCall(std::u16string_view text) : fromMemory_(true), text_(text) {}

LJSONParseCall::LJSONParseCall(FileTag, std::u16string_view path)
    : fromMemory_(false), path_(path) {}

LJSONParseCall::LJSONParseCall(LJSONTextSource& source) : fromMemory_(false), source_(&source) {}

LJSONParseCall::~LJSONParseCall() {
  if (textStream_) textStream_->close(textStream_);
}

pANTLR3_INPUT_STREAM LJSONParseCall::TextStream() {
  if (fromMemory_ && !textStream_)
    textStream_ = CreateJSONTextInputStream(text_.data(), text_.size());
  return textStream_;
}

bool LJSONParseCall::Run(LJSON_ANTLR_Interface* sink) {
  try {
    return engine == LJSONParseEngine::Fast ? RunFast(sink) : RunGenerated(sink);
  } catch (const std::bad_alloc&) {
    NoteMemoryShortage();
    return false;
  }
}

bool LJSONParseCall::RunFast(LJSON_ANTLR_Interface* sink) {
  auto parse = [&](LJSONLexer& lexer) {
    lexer.SetStrictNumbers(strictNumbers);
    if (lexerErrors) lexer.SetSink(sink);
    LJSONEventParser(lexer, sink).Run();
  };
  if (fromMemory_) {
    LJSONLexer lexer(text_.data(), text_.size());
    parse(lexer);
    return true;
  }
  if (source_) {
    LJSONLexer lexer(source_);
    parse(lexer);
    return true;
  }
  if (path_.empty()) return false;
  // Declared before the lexer that points at it, so that it is destroyed after it.
  LJSONFileTextSource source(path_, fileBlockBytes);
  LJSONLexer lexer(&source);
  parse(lexer);
  return true;
}

bool LJSONParseCall::RunGenerated(LJSON_ANTLR_Interface* sink) {
  pANTLR3_INPUT_STREAM input = nullptr;
  if (fromMemory_) {
    input = TextStream();
  } else if (!path_.empty()) {
    input = antlr3StringStreamFromFile(path_.c_str(), "dummy");
  }
  if (!input) return false;
  bool ok = false;
  {
    LJSONParserStreams streams;
    json_grammarLexer* lexer = nullptr;
    json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
    if (parser && lexer) {
      SetJSONLexerStrictNumbers(lexer, strictNumbers);
      SetJSONParserSink(parser, sink);
      if (lexerErrors) SetJSONLexerSink(lexer, sink);
      RunGeneratedJSONDocument(parser);
      ok = true;
    }
    // Teardown runs from user to used: parser and lexer go before the token streams, and the input
    // they read is closed last.
    FreeJSONParser(parser);
    FreeJSONLexer(lexer);
    streams.Release();
  }
  // The in-memory stream belongs to the call and stays open for sinks that still cut text from it;
  // the destructor closes it.
  if (!fromMemory_) input->close(input);
  return ok;
}
