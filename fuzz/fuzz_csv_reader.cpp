// Fuzz target: the CSV reader over any bytes (any encoding, marks, quotes
// left open), read by record index as the preview does and sequentially into
// each JSON layout and the XML output. A JSON conversion that reports success
// must have written well-formed JSON. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/LCSV2Output.h"
#include "convert/LCSVReader.h"
#include "foundation/LMemChunkBuffer.h"
#include "fuzz/FuzzInput.h"
#include "json/JSONParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  LMemChunkBuffer bytes;
  bytes.Append(data + 1, size - 1);

  LCSVReader reader;
  reader.SetSeparator(options % 4);  // 3 is no separator and reads as ";"
  reader.SetFirstRowIsHeader((options & 4) != 0);
  if (!reader.Open(u"", &bytes, nullptr)) return 0;
  if ((options & 8) != 0)
    reader.ReadHeaderColumns();
  else
    reader.MakeDefaultColumnNames();

  reader.LoadLineRange(0, 40);
  std::vector<std::u16string> fields;
  for (std::uint32_t index = 0; index < 8; ++index) reader.ReadRecordFields(index, fields);
  reader.ClearLoadedLines();

  LCSV2JSONOutput json(reader);
  json.SetMethod((options >> 4) % 3);
  LMemChunkBuffer output;
  if (json.Convert(-1, output)) {
    bool wellFormed = false;
    ParseJSONTextToTree(TakeText(output), true, wellFormed);
    if (!wellFormed) __builtin_trap();
  }
  LCSV2XMLOutput xml(reader);
  xml.Convert((options & 64) != 0 ? 3 : -1, output);
  return 0;
}
