// Fuzz target: any bytes, read as UTF-8 or as raw UTF-16, parsed into a node
// tree (strict and lenient numbers), copied and freed; also run through the
// XML writer and the stop-at-first-error sink. Nothing may crash, hang or leak.
// A well-formed text must come out of the pretty printer and the minifier as
// a text that parses again to an equal tree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseUntilWellFormedError.h"
#include "json/JSONParser.h"
#include "json/JSONValueEquality.h"

namespace {

// The whole content as UTF-16. Not ToString: that stops at a zero code unit,
// and a JSON string may hold a raw U+0000.
std::u16string Take(LMemChunkBuffer& buffer) {
  uint64_t count = 0;
  auto bytes = buffer.ToBytes(true, count);
  std::u16string out;
  if (bytes && count >= 2) {
    out.resize(static_cast<size_t>(count / 2));
    std::memcpy(out.data(), bytes.get(), out.size() * 2);
  }
  return out;
}

// The formatted texts must parse again to a tree equal to the original one.
void CheckFormatRoundTrips(const std::u16string& text, const LJSONNode* doc, bool wellFormed,
                           bool strict) {
  LMemChunkBuffer pretty;
  const bool prettyOk = PrettyPrintJSON(text, u"", &pretty, 0, 2, nullptr);
  const std::u16string prettyText = Take(pretty);
  LMemChunkBuffer minified;
  const bool minifyOk = RemoveJSONWhitespace(text, u"", &minified, nullptr);
  const std::u16string minifiedText = Take(minified);
  if (!doc || !wellFormed || text.empty()) return;
  // The pretty printer reads numbers leniently, the minifier strictly.
  if (!strict || prettyOk) {
    bool again = false;
    auto reparsed = ParseJSONTextToTree(prettyText, false, again);
    if (!prettyOk || !again || !reparsed || !reparsed->IsEqualTo(doc)) __builtin_trap();
  }
  if (strict) {
    bool again = false;
    auto reparsed = ParseJSONTextToTree(minifiedText, true, again);
    if (!minifyOk || !again || !reparsed || !reparsed->IsEqualTo(doc)) __builtin_trap();
    if (MakeCanonicalJSONNodeText(reparsed.get()) != MakeCanonicalJSONNodeText(doc))
      __builtin_trap();
  }
}

}  // namespace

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
    if (!doc->IsEqualTo(copy.get())) __builtin_trap();
    copy.reset();
  }
  CheckFormatRoundTrips(text, doc.get(), wellFormed, strict);
  doc.reset();

  LMemChunkBuffer xml;
  LJSON_ANTLR_InterfaceImpl xmlSink(&xml);
  ParseJSONTextWithSink(text, &xmlSink, strict, true);

  LMemChunkBuffer prefix;
  LJSON_ANTLR_ParseUntilWellFormedError splitter(&prefix);
  LJSONParseCall call(text);
  splitter.input = call.TextStream();
  if (splitter.input) call.Run(&splitter);
  return 0;
}
