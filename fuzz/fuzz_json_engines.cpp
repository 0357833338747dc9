// Fuzz target: the fast engine against the generated parser on every input,
// with the options the first byte picks (numbers, lexer errors, where the sink
// asks to stop, whether it wants the rest, texts by length): the event logs
// must be identical.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "json/JSONParseCall.h"
#include "tests/support/JSONEventLog.h"

namespace {

std::u16string Log(LJSONParseEngine engine, const FuzzInput& input) {
  JSONEventLog log;
  log.text = input.text;
  log.stopAt = (input.options >> 4) % 4 == 3 ? 0 : (input.options >> 4) % 4 + 1;
  log.wantsRest = (input.options & 64) != 0;
  log.byLength = (input.options & 128) != 0;
  LJSONParseCall call(input.text);
  call.engine = engine;
  call.strictNumbers = (input.options & 2) != 0;
  call.lexerErrors = (input.options & 4) != 0;
  if (!call.Run(&log)) __builtin_trap();
  return log.log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  if (Log(LJSONParseEngine::Fast, input) != Log(LJSONParseEngine::Generated, input))
    __builtin_trap();
  return 0;
}
