// Fuzz target: pointer lookups. The input is a pointer, a line and a column
// and a JSON text; the pointer is looked up in the text and in its tree, and
// the pointer found at the position must lead back to a node of the tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "json/JSONFormatCommands.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/JSONPointerImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = ReadFuzzInput(data, size);
  // The pointer is the text before the first line feed.
  const size_t cut = input.text.find(u'\n');
  if (cut == std::u16string::npos) return 0;
  const std::u16string pointer = input.text.substr(0, cut);
  const std::u16string text = input.text.substr(cut + 1);
  const int32_t line = 1 + input.options % 4;
  const int32_t column = 1 + (input.options >> 2) % 16;

  int32_t foundLine = 0, foundColumn = 0, length = 0;
  std::u16string message;
  LocateJSONPointerInText(pointer.c_str(), text, foundLine, foundColumn, length, message);

  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(text, false, wellFormed);
  if (doc) FindJSONNodeByPointer(doc.get(), std::u16string_view(pointer));

  std::u16string found;
  int32_t kind = 0;
  bool brokenName = false;
  LJSONParsePosition brokenAt;
  const bool located = FindJSONPointerAtPosition(text, line, column, found, kind, message,
                                                 brokenName, brokenAt, kJSONPathStylePointer);
  if (located && wellFormed && doc && !found.empty() && kind != 0 &&
      found.find(u'\\') == std::u16string::npos && !FindJSONNodeByPointer(doc.get(), found))
    __builtin_trap();
  return 0;
}
