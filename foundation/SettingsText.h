#pragma once
// Text functions of the settings files: conversions, string escaping, whole
// file reading and writing, and the key scan that reads values back.
//
// The settings files are written as fixed text, one key per line, and read by
// searching each key in the text on its own: a key that is missing or
// unreadable leaves the value in memory unchanged, so a damaged file still
// yields every readable value. The scan works on the UTF-8 bytes of the file.
//
// Key search: the first occurrence anywhere in the text of the key between
// double quotes (byte for byte, case-sensitive, also inside nested objects or
// string values), then the first ':' after it. "Whitespace" is space, tab,
// line feed, vertical tab, form feed and carriage return.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// JSON string escaping of UTF-8 bytes, byte by byte as AppendJSONEscapedUnit
// does (foundation/JSONEscape.h): bytes from 0x80 are kept unchanged.
std::string EscapeJSONString(std::string_view utf8);

// Reads the whole file byte for byte; true when the file could be read.
bool ReadFileToString(std::u16string_view path, std::string& out);
// Replaces the file with `bytes`: a new file beside it is written completely
// and renamed over it, so a failing write leaves the old file as it was.
// False when any step fails, with the reason in `message` when given.
bool WriteStringToFile(std::u16string_view path, std::string_view bytes,
                       std::u16string* message = nullptr);

// The per-user settings folder of the product ("Quorrimark") followed by
// `fileName`; empty when no settings folder is known.
std::u16string GetSettingsFilePath(std::u16string_view fileName);

inline bool IsJSONWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
void SkipJSONWhitespace(std::string_view text, std::size_t& pos);

// Finds the array value of `key`: true with `pos` just behind its '[' when the
// first non-whitespace character after the key's colon is '['.
bool FindJSONKey(std::string_view text, std::string_view key, std::size_t& pos);
// Decodes the quoted string whose opening quote is at `pos` and moves `pos`
// behind its closing quote. \" \/ \\ \b \f \n \r \t are decoded; a \u escape
// and its four characters are dropped (only "\u" when fewer remain); a
// backslash before any other character gives that character. False when the
// closing quote is not reached before the end of the text.
bool ParseJSONStringAt(std::string_view text, std::size_t& pos, std::string& out);
// Reads an optional '+' or '-' and decimal digits at `pos` as an unsigned
// 32-bit number; a minus sign wraps into the unsigned range ("-1" gives
// 4294967295). False without digits or above 4294967295.
bool ParseJSONUnsignedAt(std::string_view text, std::size_t& pos, std::uint32_t& out);

// The value of a key of each kind; false (and `out` unchanged) when the key or
// a value of that kind is not found.
bool ReadJSONStringValue(std::string_view text, std::string_view key, std::string& out);
bool ReadJSONUnsignedValue(std::string_view text, std::string_view key, std::uint32_t& out);
// "true" or "false" after the colon, also when other letters follow.
bool ReadJSONBoolValue(std::string_view text, std::string_view key, bool& out);
// The elements of a list key. The list is emptied first, also when the key is
// missing; reading stops at the first element that cannot be read.
bool ReadJSONStringArray(std::string_view text, std::string_view key,
                         std::vector<std::u16string>& out);
bool ReadJSONIntArray(std::string_view text, std::string_view key, std::vector<std::int32_t>& out);

// The four settings files of the per-user settings folder.
inline constexpr char16_t kOptionsFileName[] = u"QuorrimarkSettings.json";
inline constexpr char16_t kColorsFileName[] = u"QuorrimarkColors.json";
inline constexpr char16_t kFileExtensionsFileName[] = u"QuorrimarkFileExtensions.json";
inline constexpr char16_t kFontsFileName[] = u"QuorrimarkFonts.json";

// Reads the array of objects under `key` as the table files hold it. For each
// object `beginEntry` runs, then `member` for each member with its name and
// the position of its value (after the colon and whitespace); `member` reads
// the value and moves the position behind it. `endEntry` runs after the
// object. Reading stops at the end of the array or at the first character that
// does not start an object. False when the key has no array.
class LJSONEntryReader {
public:
  virtual ~LJSONEntryReader() = default;
  virtual void BeginEntry() = 0;
  virtual void Member(std::string_view name, std::string_view text, std::size_t& pos) = 0;
  virtual void EndEntry() = 0;
};
bool ReadJSONObjectArray(std::string_view text, std::string_view key, LJSONEntryReader& reader);
// Steps over a member value that is not wanted: a string when it starts with a
// double quote, else a number.
void SkipJSONMemberValue(std::string_view text, std::size_t& pos);

// `text` as UTF-8, escaped and between double quotes.
std::string QuoteJSONString(std::u16string_view text);
