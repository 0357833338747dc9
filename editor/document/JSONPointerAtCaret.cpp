/*
 * Turns a caret position into the line and column that the pointer finder takes, stepping back to
 * the nearest member name first, and returns the finder's pointer or a message.
 */
#include "editor/document/JSONPointerAtCaret.h"

#include "editor/document/JSONCaretContext.h"
#include "foundation/TextFormat.h"
#include "json/JSONFormatCommands.h"

bool FindJSONPointerAtCaret(const LStyledTextReader& reader, std::u16string_view text,
                            std::int64_t caret, std::uint8_t mode, std::u16string& pointer,
                            std::u16string& message) {
  message.clear();
  if (caret < 0) {
    message = u"Unable to locate JSON pointer: the caret has no position";
    return false;
  }
  std::int64_t b = caret;
  while (b >= 0 && !IsJSONKeyStyle(reader.StyleAt(b))) --b;
  // Asked at the name's last character, the finder answers with the
  // member's pointer; without a name the caret's own value is asked for.
  const std::int64_t target = b >= 0 ? b : caret;
  // The reader counts lines from 0 and the finder from 1, hence the later line + 1.
  const std::int64_t line = reader.LineFromPosition(target);
  const std::int64_t lineStart = reader.PositionFromLine(line);
  std::int32_t column = 0;
  // UTF-8 continuation bytes are not counted, so the column is in characters: "é" before the
  // target adds one, not two.
  for (std::int64_t p = lineStart; p < target; ++p)
    if ((static_cast<unsigned char>(reader.CharAt(p)) & 0xC0) != 0x80) ++column;
  std::int32_t kind = 0;
  bool brokenName = false;
  LJSONParsePosition brokenPosition{};
  std::u16string found;
  if (!FindJSONPointerAtPosition(text, static_cast<std::int32_t>(line + 1), column, found, kind,
                                 message, brokenName, brokenPosition, mode)) {
    if (message.empty())
      message = FormatText(u"Unable to locate JSON pointer at line %d, position %d",
                           static_cast<long long>(line + 1), column);
    return false;
  }
  // Set only on success; a failed search leaves the caller's pointer as it was.
  pointer = found;
  return true;
}
