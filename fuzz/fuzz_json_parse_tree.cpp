// Fuzz target: any bytes, read as UTF-8 or as raw UTF-16, parsed into a node
// tree (strict and lenient numbers), copied and freed; also run through the
// XML writer and the stop-at-first-error sink. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the rest is read and which options are used.
  const uint8_t mode = data[0];
  ++data;
  --size;
  std::u16string text;
  if (mode & 1) {
    text.resize(size / 2);
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  } else {
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  const bool strict = (mode & 2) != 0;

  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(text, strict, wellFormed);
  if (doc) {
    auto copy = doc->DeepCopy();
    doc.reset();
    copy.reset();
  }

  LMemChunkBuffer xml;
  LJSON_ANTLR_InterfaceImpl xmlSink(&xml);
  ParseJSONTextWithSink(text, &xmlSink, strict, true);

  LMemChunkBuffer prefix;
  LJSON_ANTLR_ParseUntilWellFormedError splitter(&prefix);
  pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(text.data(), text.size());
  if (input) {
    splitter.input = input;
    LJSONParserStreams streams;
    json_grammarLexer* lexer = nullptr;
    json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
    if (parser) {
      SetJSONParserSink(parser, &splitter);
      SetJSONLexerSink(lexer, &splitter);
      RunJSONDocument(parser);
    }
    FreeJSONParser(parser);
    FreeJSONLexer(lexer);
    streams.Release();
    input->close(input);
  }
  return 0;
}
