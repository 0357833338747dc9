// Fuzz target: any text parsed into a node tree (strict and lenient numbers),
// copied, compared and freed; also run through the XML writer and the
// stop-at-first-error sink. Nothing may crash, hang or leak, and a copy must
// equal its original.
#include <cstddef>
#include <cstdint>

#include "foundation/LMemChunkBuffer.h"
#include "fuzz/FuzzInput.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  const bool strict = (input.options & 2) != 0;

  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(input.text, strict, wellFormed);
  if (doc) {
    auto copy = doc->DeepCopy();
    if (!doc->IsEqualTo(copy.get())) __builtin_trap();
  }
  doc.reset();

  LMemChunkBuffer xml;
  LJSON_ANTLR_InterfaceImpl xmlSink(&xml);
  ParseJSONTextWithSink(input.text, &xmlSink, strict, true);

  LMemChunkBuffer prefix;
  LJSON_ANTLR_ParseUntilWellFormedError splitter(&prefix);
  LJSONParseCall call(input.text);
  splitter.input = call.TextStream();
  if (splitter.input) call.Run(&splitter);
  return 0;
}
