/*
 * Copies and moves the levels of a parse stack, and converts between member names and path text.
 * The two Pop functions consume a pointer from the front, one segment per call, and keep their
 * whole state in the caller's strings. Both split at a slash first and decode afterwards, so an
 * escaped slash never cuts a segment. Both also use SegmentIndex to tell array indexes from names,
 * and decode only what is no index.
 */
#include "json/JSONParseLevel.h"

#include <utility>

namespace {
constexpr uint32_t kLevelChunkSize = 512;

// The array index a segment is, when it is one within the int range; -1 otherwise.
int SegmentIndex(std::u16string_view segment) {
  uint64_t value = 0;
  // The range is checked before the cast: 2147483648 passes the 64-bit rule but gives -1 here, so
  // the callers treat it as a name.
  if (!ParseJSONPointerArrayIndex(segment, value) || value > INT32_MAX) return -1;
  return static_cast<int>(value);
}

}  // namespace

LJSONParseLevel::LJSONParseLevel() {
  buffer.SetChunkSize(kLevelChunkSize);
}

LJSONParseLevel::LJSONParseLevel(const LJSONParseLevel& other)
    : name(other.name),
      hasName(other.hasName),
      isArray(other.isArray),
      holdsObject(other.holdsObject),
      holdsLongString(other.holdsLongString),
      itemIndex(other.itemIndex),
      memberNames(other.memberNames) {
  buffer.SetChunkSize(other.buffer.GetChunkSize());
  buffer.CloneChunksFrom(other.buffer);
}

LJSONParseLevel::LJSONParseLevel(LJSONParseLevel&& other) noexcept
    : name(std::move(other.name)),
      hasName(other.hasName),
      isArray(other.isArray),
      holdsObject(other.holdsObject),
      holdsLongString(other.holdsLongString),
      itemIndex(other.itemIndex),
      memberNames(std::move(other.memberNames)) {
  buffer.SetChunkSize(other.buffer.GetChunkSize());
  // Two swaps through an empty local list hand the chunks over without copying their text and
  // leave the other buffer with an empty list.
  LMemChunkBuffer::ChunkList chunks;
  other.buffer.SwapChunkList(chunks);
  buffer.SwapChunkList(chunks);
}

LJSONParseLevel& LJSONParseLevel::operator=(const LJSONParseLevel& other) {
  if (this == &other) return *this;
  // The copy is finished before this level is touched, so a failed allocation leaves it as it was;
  // the move that follows cannot throw.
  LJSONParseLevel copy(other);
  return *this = std::move(copy);
}

LJSONParseLevel& LJSONParseLevel::operator=(LJSONParseLevel&& other) noexcept {
  if (this == &other) return *this;
  name = std::move(other.name);
  hasName = other.hasName;
  isArray = other.isArray;
  holdsObject = other.holdsObject;
  holdsLongString = other.holdsLongString;
  itemIndex = other.itemIndex;
  memberNames = std::move(other.memberNames);
  buffer.SetChunkSize(other.buffer.GetChunkSize());
  LMemChunkBuffer::ChunkList chunks;
  other.buffer.SwapChunkList(chunks);
  buffer.SwapChunkList(chunks);
  return *this;
}

bool DecodeJSONPointerToken(std::u16string_view token, std::u16string& text) {
  // Built aside and handed over only at the end, so `text` keeps its old value when a bad escape
  // is found.
  std::u16string out;
  out.reserve(token.size());
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] != u'~') {
      out += token[i];
      continue;
    }
    if (i + 1 >= token.size()) return false;
    if (token[i + 1] == u'0') {
      out += u'~';
    } else if (token[i + 1] == u'1') {
      out += u'/';
    } else {
      return false;
    }
    // Skips the digit of the escape, so that it is not read again: "~01" becomes "~1", not "/".
    ++i;
  }
  text = std::move(out);
  return true;
}

bool ParseJSONPointerArrayIndex(std::u16string_view token, uint64_t& index) {
  if (token.empty()) return false;
  if (token.size() > 1 && token.front() == u'0') return false;
  uint64_t value = 0;
  for (char16_t c : token) {
    if (c < u'0' || c > u'9') return false;
    uint64_t digit = static_cast<uint64_t>(c - u'0');
    // Tests for overflow before multiplying. With value 1844674407370955161 a next digit 5 still
    // fits and gives UINT64_MAX, while 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  index = value;
  return true;
}

void AppendEscapedJSONPointerToken(std::u16string& out, std::u16string_view text) {
  // Runs without '~' or '/' are appended whole: paths of long names are
  // escaped once per value in streaming modes.
  out.reserve(out.size() + text.size());
  while (!text.empty()) {
    size_t special = 0;
    while (special < text.size() && text[special] != u'~' && text[special] != u'/') ++special;
    if (special == text.size()) {
      out += text;
      return;
    }
    out += text.substr(0, special);
    // Each source character is looked at once, so the "~" of a fresh "~1" is not escaped again:
    // "a/b~c" becomes "a~1b~0c".
    out += text[special] == u'~' ? u"~0" : u"~1";
    text.remove_prefix(special + 1);
  }
}

std::u16string EscapeJSONPointerToken(std::u16string_view text) {
  std::u16string out;
  AppendEscapedJSONPointerToken(out, text);
  return out;
}

std::u16string QuoteJSONPathMemberName(std::u16string_view text) {
  if (text.find_first_of(u".[@:, ") == std::u16string_view::npos) return std::u16string(text);
  std::u16string out = u"['";
  out.append(text);
  out += u"']";
  return out;
}

bool PopJSONPointerSegment(std::u16string& remaining, std::u16string& segment, int& index) {
  segment.clear();
  if (remaining.empty()) return false;
  if (remaining[0] == u'#') {
    remaining.erase(0, 1);
    segment = u"#";
    return true;
  }
  if (remaining[0] != u'/') {
    remaining.clear();
    return false;
  }
  remaining.erase(0, 1);
  const size_t slash = remaining.find(u'/');
  if (slash == std::u16string::npos) {
    segment = std::move(remaining);
    remaining.clear();
  } else {
    segment = remaining.substr(0, slash);
    // The slash stays in front because the next call requires one: "/a/0" gives "a" and leaves
    // "/0".
    remaining.erase(0, slash);
  }
  index = SegmentIndex(segment);
  // An index consists of digits alone, so it holds no escape to decode.
  if (index < 0) {
    std::u16string decoded;
    if (!DecodeJSONPointerToken(segment, decoded)) {
      segment.clear();
      remaining.clear();
      return false;
    }
    segment = std::move(decoded);
  }
  return true;
}

void PopJSONPointerSegmentUnescaped(std::u16string& remaining, std::u16string& segment, int& index,
                                    bool& exhausted) {
  segment.clear();
  index = -1;
  exhausted = false;
  if (remaining.empty()) {
    exhausted = true;
    return;
  }
  if (remaining[0] == u'#') {
    remaining.erase(0, 1);
    segment = u"#";
    return;
  }
  const size_t slash = remaining.find(u'/');
  if (slash == std::u16string::npos) {
    segment = std::move(remaining);
    remaining.clear();
    exhausted = true;
  } else {
    segment = remaining.substr(0, slash);
    // Here the slash goes too: "a/b" leaves "b". After "a/" nothing remains but `exhausted` is
    // still false, so the next call gives the empty last segment and sets it.
    remaining.erase(0, slash + 1);
  }
  index = SegmentIndex(segment);
  std::u16string decoded;
  if (index < 0 && DecodeJSONPointerToken(segment, decoded)) segment = std::move(decoded);
}
