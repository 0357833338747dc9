/*
 * Reads and writes settings files as whole byte strings and picks values out of their JSON text
 * without building a tree. The single-value and array readers look up a quoted key, skip blanks
 * and hand a position to the string or number parser, which moves it only on success. That
 * position is the only state, passed along by reference. Text is UTF-8 while it is scanned and
 * becomes UTF-16 only for paths, messages and string array elements. The array readers are
 * lenient: malformed content ends the list, and what was read before it is kept.
 */
#include "foundation/SettingsText.h"

#include <fstream>
#include <iterator>

#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "platform/ReplacementFile.h"

std::string EscapeJSONString(std::string_view utf8) {
  // Only a few characters are expected to need escaping, so a little spare room usually avoids a
  // second allocation.
  std::string out;
  out.reserve(utf8.size() + 8);
  for (char c : utf8) AppendJSONEscapedUnit(out, c);
  return out;
}

bool ReadFileToString(std::u16string_view path, std::string& out) {
  if (path.empty()) return false;
  std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // Assigned only after the whole file was read, so a failed read leaves the caller's text
  // untouched.
  out = std::move(text);
  return true;
}

bool WriteStringToFile(std::u16string_view path, std::string_view bytes, std::u16string* message) {
  // Returns false itself, so that an error exit can set the message and return in one statement.
  auto fail = [&](const std::string& text) {
    if (message) *message = Utf8ToUtf16(text);
    return false;
  };
  if (path.empty()) return fail("No folder for the settings files is known.");
  const std::string target = Utf16ToUtf8(path);
  std::string reason;
  if (!platform::ReplaceFileContent(target, bytes, reason))
    return fail("Cannot replace " + target + ": " + reason);
  return true;
}

std::u16string GetSettingsFilePath(std::u16string_view fileName) {
  const std::u16string folder = GetAppDataFolder(u"Quorrimark");
  // The empty path is how a missing folder is passed on: ReadFileToString and WriteStringToFile
  // both refuse it, the latter with a message about the folder.
  if (folder.empty()) return {};
  return AppendPathComponent(folder, fileName);
}

void SkipJSONWhitespace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsJSONWhitespace(text[pos])) ++pos;
}

namespace {

// The position just behind the colon of `key`; false when there is none.
bool FindKeyColon(std::string_view text, std::string_view key, std::size_t& pos) {
  // The quotes belong to the pattern, so the key "Path" is not found inside "LastPath". The first
  // match in the text counts, at whatever depth. In {"a": 5} the pattern for a is found at 1, the
  // colon at 4, and `pos` becomes 5.
  std::string pattern;
  pattern.reserve(key.size() + 2);
  pattern += '"';
  pattern += key;
  pattern += '"';
  const std::size_t at = text.find(pattern);
  if (at == std::string_view::npos) return false;
  const std::size_t colon = text.find(':', at + pattern.size());
  if (colon == std::string_view::npos) return false;
  pos = colon + 1;
  return true;
}

}  // namespace

bool FindJSONKey(std::string_view text, std::string_view key, std::size_t& pos) {
  std::size_t p = 0;
  if (!FindKeyColon(text, key, p)) return false;
  SkipJSONWhitespace(text, p);
  // Succeeds only for a key whose value is an array, and leaves `pos` behind the '[' at the first
  // element.
  if (p >= text.size() || text[p] != '[') return false;
  pos = p + 1;
  return true;
}

// Works on a local position and a local value; `pos` and `out` change only when the closing quote
// is reached, so an unterminated string leaves both as they were.
bool ParseJSONStringAt(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  std::string value;
  std::size_t p = pos + 1;
  while (p < text.size()) {
    const char c = text[p];
    if (c == '"') {
      out = std::move(value);
      pos = p + 1;
      return true;
    }
    if (c != '\\') {
      value += c;
      ++p;
      continue;
    }
    if (p + 1 >= text.size()) return false;
    const char e = text[p + 1];
    // The check above ensures that both characters exist, so `p` is at most text.size() here and
    // the subtraction in the 'u' case cannot wrap.
    p += 2;
    switch (e) {
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'u':
        // The escaped character is dropped: the files never need one, since
        // they write every byte above 0x1F unescaped.
        if (text.size() - p >= 4) p += 4;
        break;
      default:
        value += e;  // \" \/ \\ and any other escaped character stand for themselves
    }
  }
  return false;
}

bool ParseJSONUnsignedAt(std::string_view text, std::size_t& pos, std::uint32_t& out) {
  std::size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  const std::size_t digitsStart = p;
  std::uint64_t value = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[p] - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the number is:
    // 4294967295 passes, 4294967296 fails.
    if (value > 0xFFFFFFFFull) return false;
    ++p;
  }
  if (p == digitsStart) return false;
  const std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  // A negative number is stored as its two's complement: "-1" gives 0xFFFFFFFF, which
  // ReadJSONIntArray casts back to -1.
  out = negative ? static_cast<std::uint32_t>(0u - magnitude) : magnitude;
  pos = p;
  return true;
}

bool ReadJSONStringValue(std::string_view text, std::string_view key, std::string& out) {
  std::size_t p = 0;
  if (!FindKeyColon(text, key, p)) return false;
  SkipJSONWhitespace(text, p);
  return ParseJSONStringAt(text, p, out);
}

bool ReadJSONUnsignedValue(std::string_view text, std::string_view key, std::uint32_t& out) {
  std::size_t p = 0;
  if (!FindKeyColon(text, key, p)) return false;
  SkipJSONWhitespace(text, p);
  return ParseJSONUnsignedAt(text, p, out);
}

bool ReadJSONBoolValue(std::string_view text, std::string_view key, bool& out) {
  std::size_t p = 0;
  if (!FindKeyColon(text, key, p)) return false;
  SkipJSONWhitespace(text, p);
  // FindKeyColon leaves the position at most at the end of the text, so substr cannot throw; a key
  // without a value gives an empty rest and false.
  const std::string_view rest = text.substr(p);
  if (rest.substr(0, 4) == "true") {
    out = true;
    return true;
  }
  if (rest.substr(0, 5) == "false") {
    out = false;
    return true;
  }
  return false;
}

bool ReadJSONStringArray(std::string_view text, std::string_view key,
                         std::vector<std::u16string>& out) {
  // Cleared before the key is looked up, so the list is empty, not stale, when false is returned.
  out.clear();
  std::size_t p = 0;
  if (!FindJSONKey(text, key, p)) return false;
  for (;;) {
    SkipJSONWhitespace(text, p);
    if (p >= text.size() || text[p] == ']') break;
    if (text[p] == '"') {
      std::string element;
      if (!ParseJSONStringAt(text, p, element)) break;
      out.push_back(Utf8ToUtf16(element));
      SkipJSONWhitespace(text, p);
      // The comma is skipped if present but not required, so a trailing comma does no harm.
      if (p < text.size() && text[p] == ',') ++p;
    } else if (text[p] == '{') {
      ++p;
    } else {
      break;
    }
  }
  return true;
}

bool ReadJSONIntArray(std::string_view text, std::string_view key, std::vector<std::int32_t>& out) {
  out.clear();
  std::size_t p = 0;
  if (!FindJSONKey(text, key, p)) return false;
  for (;;) {
    SkipJSONWhitespace(text, p);
    if (p >= text.size() || text[p] == ']') break;
    std::uint32_t number = 0;
    // A number that does not fit 32 bits ends the list here, as does any element that is not a
    // number.
    if (!ParseJSONUnsignedAt(text, p, number)) break;
    out.push_back(static_cast<std::int32_t>(number));
    SkipJSONWhitespace(text, p);
    if (p < text.size() && text[p] == ',') ++p;
  }
  return true;
}

bool ReadJSONObjectArray(std::string_view text, std::string_view key, LJSONEntryReader& reader) {
  std::size_t p = 0;
  if (!FindJSONKey(text, key, p)) return false;
  for (;;) {
    SkipJSONWhitespace(text, p);
    if (p >= text.size() || text[p] != '{') break;
    ++p;
    // Each BeginEntry is matched by an EndEntry, also when the entry breaks off in the middle, so
    // the reader has to cope with entries that lack members.
    reader.BeginEntry();
    for (;;) {
      SkipJSONWhitespace(text, p);
      if (p >= text.size()) break;
      if (text[p] == '}') {
        ++p;
        break;
      }
      std::string name;
      if (!ParseJSONStringAt(text, p, name)) break;
      SkipJSONWhitespace(text, p);
      if (p < text.size() && text[p] == ':') ++p;
      SkipJSONWhitespace(text, p);
      // `p` stands at the first character of the value. Scanning goes on from `p` after the call,
      // so the reader must move it behind the value, with SkipJSONMemberValue for names it does
      // not know.
      reader.Member(name, text, p);
      SkipJSONWhitespace(text, p);
      if (p < text.size() && text[p] == ',') ++p;
    }
    reader.EndEntry();
    SkipJSONWhitespace(text, p);
    if (p < text.size() && text[p] == ',') ++p;
  }
  return true;
}

void SkipJSONMemberValue(std::string_view text, std::size_t& pos) {
  // A string is parsed rather than searched for the next comma, because it may itself contain
  // commas, braces or escaped quotes.
  if (pos < text.size() && text[pos] == '"') {
    std::string ignored;
    ParseJSONStringAt(text, pos, ignored);
  } else {
    std::uint32_t ignored = 0;
    ParseJSONUnsignedAt(text, pos, ignored);
  }
}

std::string QuoteJSONString(std::u16string_view text) {
  // Converted to UTF-8 first, since the escaping works on single bytes; the outer quotes are added
  // afterwards so that they stay unescaped.
  return "\"" + EscapeJSONString(Utf16ToUtf8(text)) + "\"";
}
