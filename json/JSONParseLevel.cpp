#include "json/JSONParseLevel.h"

#include <utility>

#include "foundation/TextFormat.h"

namespace {
constexpr uint32_t kLevelChunkSize = 512;

// "~1" -> "/", then "~0" -> "~" (in that order, so "~01" stays "~1").
std::u16string UnescapePointerSegment(std::u16string_view text) {
  std::u16string step;
  step.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'~' && i + 1 < text.size() && text[i + 1] == u'1') {
      step.push_back(u'/');
      ++i;
    } else {
      step.push_back(text[i]);
    }
  }
  std::u16string out;
  out.reserve(step.size());
  for (size_t i = 0; i < step.size(); ++i) {
    if (step[i] == u'~' && i + 1 < step.size() && step[i + 1] == u'0') {
      out.push_back(u'~');
      ++i;
    } else {
      out.push_back(step[i]);
    }
  }
  return out;
}

// The index of a segment that reads wholly as a decimal integer (sign allowed;
// -1 then means "no index" as it does for any other text); -1 otherwise, with
// `numeric` telling which.
int SegmentIndex(std::u16string_view segment, bool& numeric) {
  int64_t value = 0;
  numeric =
      !segment.empty() && TextToInt64(segment, value) && value >= INT32_MIN && value <= INT32_MAX;
  return numeric ? static_cast<int>(value) : -1;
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
  LMemChunkBuffer::ChunkList chunks;
  other.buffer.SwapChunkList(chunks);
  buffer.SwapChunkList(chunks);
}

LJSONParseLevel& LJSONParseLevel::operator=(const LJSONParseLevel& other) {
  if (this == &other) return *this;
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

std::u16string EscapeJSONPointerToken(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'~') {
      out += u"~0";
    } else if (c == u'/') {
      out += u"~1";
    } else {
      out.push_back(c);
    }
  }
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
    remaining.erase(0, slash);
  }
  index = -1;
  if (!segment.empty()) {
    bool numeric = false;
    const int value = SegmentIndex(segment, numeric);
    if (numeric) {
      index = value;
    } else {
      segment = UnescapePointerSegment(segment);
    }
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
    remaining.erase(0, slash + 1);
  }
  if (!segment.empty()) {
    bool numeric = false;
    const int value = SegmentIndex(segment, numeric);
    if (numeric) {
      index = value;
    } else {
      segment = UnescapePointerSegment(segment);
    }
  }
}
