#pragma once
// One parse of a JSON text or file with one sink: the call owns the input,
// the engine and the wiring, so that no caller assembles lexers, streams and
// parsers itself or sees which engine runs.
//
//   LJSONParseCall call(text);          // or LJSONParseCall(LJSONParseCall::kFile, path)
//   call.strictNumbers = false;
//   sink.input = call.TextStream();     // for sinks that cut the input text
//   bool ran = call.Run(&sink);
//
// The fast engine (JSONEventParser.h) runs by default; the generated parser
// (json_grammar.g) gives the same events and stays as the reference it is
// checked against.

#include <antlr3.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "json/JSONParseEvents.h"

class LJSONTextSource;

enum class LJSONParseEngine {
  Fast,       // the hand-written lexer and parser
  Generated,  // the generated lexer and parser over the ring token stream
};

class LJSONParseCall {
public:
  struct FileTag {};
  static constexpr FileTag kFile{};

  // In-memory UTF-16 text, not copied: it must outlive the call.
  explicit LJSONParseCall(std::u16string_view text);
  // The file at `path`, read block by block.
  LJSONParseCall(FileTag, std::u16string_view path);
  // Text that arrives in pieces (not owned: it must outlive the call); only
  // the fast engine reads it.
  explicit LJSONParseCall(LJSONTextSource& source);
  ~LJSONParseCall();

  LJSONParseCall(const LJSONParseCall&) = delete;
  LJSONParseCall& operator=(const LJSONParseCall&) = delete;

  bool FromMemory() const { return fromMemory_; }
  // The runtime's stream over the in-memory text (made on first use; null for
  // files or when the text is too long for it), for sinks that copy parts of
  // the input (LJSON_ANTLR_ImplBase::input).
  pANTLR3_INPUT_STREAM TextStream();

  // Runs one parse with `sink` attached to the parser and, with lexerErrors,
  // to the lexer. False when the parse could not be set up or memory ran out.
  bool Run(LJSON_ANTLR_Interface* sink);

  // Strict numbers reject leading zeros.
  bool strictNumbers = true;
  bool lexerErrors = true;
  LJSONParseEngine engine = LJSONParseEngine::Fast;
  // Bytes read at a time from a file by the fast engine.
  std::size_t fileBlockBytes = 1 << 20;

private:
  bool RunFast(LJSON_ANTLR_Interface* sink);
  bool RunGenerated(LJSON_ANTLR_Interface* sink);

  bool fromMemory_;
  std::u16string_view text_;
  std::u16string path_;
  LJSONTextSource* source_ = nullptr;
  pANTLR3_INPUT_STREAM textStream_ = nullptr;
};
