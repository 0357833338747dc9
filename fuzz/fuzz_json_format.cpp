// Fuzz target: pretty-printing and minifying. Both must succeed exactly on
// well-formed texts (the printer reads numbers leniently, the minifier
// strictly), and what they write must parse again to an equal tree with the
// same canonical text.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONParser.h"
#include "json/JSONValueEquality.h"

namespace {

void CheckRoundTrip(const std::u16string& formatted, const LJSONNode* doc, bool strict) {
  bool again = false;
  auto reparsed = ParseJSONTextToTree(formatted, strict, again);
  if (!again || !reparsed || !reparsed->IsEqualTo(doc)) __builtin_trap();
  if (MakeCanonicalJSONNodeText(reparsed.get()) != MakeCanonicalJSONNodeText(doc)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  if (input.text.empty()) return 0;
  const int indent = (input.options >> 1) % 4 - 1;  // tabs, none, 1 or 2 blanks

  LMemChunkBuffer pretty;
  const bool prettyOk = PrettyPrintJSON(input.text, u"", &pretty, 0, indent, nullptr);
  const std::u16string prettyText = TakeText(pretty);
  LMemChunkBuffer minified;
  const bool minifyOk = RemoveJSONWhitespace(input.text, u"", &minified, nullptr);
  const std::u16string minifiedText = TakeText(minified);

  bool lenientOk = false;
  auto lenient = ParseJSONTextToTree(input.text, false, lenientOk);
  if (prettyOk != lenientOk) __builtin_trap();
  if (prettyOk) CheckRoundTrip(prettyText, lenient.get(), false);

  bool strictOk = false;
  auto strictDoc = ParseJSONTextToTree(input.text, true, strictOk);
  if (minifyOk != strictOk) __builtin_trap();
  if (minifyOk) CheckRoundTrip(minifiedText, strictDoc.get(), true);
  return 0;
}
