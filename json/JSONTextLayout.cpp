/*
 * Walks a JSON text by position, without building a tree, and derives from it how inserted text
 * should be laid out. While SkipContainer passes over values it can note two samples, the first
 * colon and the first container whose first child follows a line feed. InferStyle turns them into
 * line end, indentation unit, colon text and the compact flag, which Open, Close and Separator
 * then use. So a scan with noteStyle set has to come before InferStyle, and Clear before the next
 * text.
 */
#include "json/JSONTextLayout.h"

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool EndsToken(char16_t c) {
  return IsBlank(c) || c == u',' || c == u':' || c == u'}' || c == u']' || c == u'{' || c == u'[' ||
         c == u'"';
}

}  // namespace

void LJSONTextLayout::Clear() {
  source_.clear();
  spans_.clear();
  // -1 marks a sample as not found. The Note methods keep the first sample they get, so one left
  // from an earlier text would block those of the next.
  styleSample_ = -1;
  styleSampleEnd_ = -1;
  styleDepth_ = 0;
  firstColon_ = -1;
  firstColonEnd_ = -1;
  sawContainerWithChildren_ = false;
  newline_ = u"\n";
  unit_ = u"\t";
  colon_ = u": ";
  compact_ = false;
}

void LJSONTextLayout::SkipBlanks(size_t& at) const {
  while (at < source_.size() && IsBlank(source_[at])) ++at;
}

bool LJSONTextLayout::SkipToken(size_t& at) const {
  if (at >= source_.size()) return false;
  if (source_[at] == u'"') {
    for (size_t i = at + 1; i < source_.size(); ++i) {
      if (source_[i] == u'\\') {
        ++i;
      } else if (source_[i] == u'"') {
        at = i + 1;
        return true;
      }
    }
    return false;
  }
  const size_t start = at;
  while (at < source_.size() && !EndsToken(source_[at])) ++at;
  // A bare token is not checked for being a valid number or literal, only for not being empty.
  // That is enough to refuse the missing value in [1,] because the bracket ends the token at once.
  return at > start;
}

bool LJSONTextLayout::Expect(size_t& at, char16_t c) const {
  if (at >= source_.size() || source_[at] != c) return false;
  ++at;
  return true;
}

bool LJSONTextLayout::SkipName(size_t& at, std::int32_t& colon) const {
  if (at >= source_.size() || source_[at] != u'"' || !SkipToken(at)) return false;
  // This is the position just after the name's closing quote, not that of the colon, so that
  // blanks before the colon belong to the sample. In "a" : 1 the range is 3 to 6.
  colon = static_cast<std::int32_t>(at);
  SkipBlanks(at);
  if (!Expect(at, u':')) return false;
  SkipBlanks(at);
  return true;
}

// Moves past one value of any kind, scalars included, and returns false at the first malformed
// place. The open containers are kept in a vector instead of by recursion, so deep nesting does
// not use up the call stack. For {"a":[1]} with depth 0 the object is noted at depth 0 and the
// array at depth 1, and the scan ends at 9.
bool LJSONTextLayout::SkipContainer(size_t& at, int depth, bool noteStyle) {
  // The closing character of each container around `at`.
  std::vector<char16_t> open;
  auto name = [&] {
    std::int32_t colon = 0;
    if (!SkipName(at, colon)) return false;
    if (noteStyle) NoteColon(colon, static_cast<std::int32_t>(at));
    return true;
  };
  for (;;) {
    // `at` is where a value starts.
    const char16_t c = at < source_.size() ? source_[at] : u'\0';
    if (c == u'{' || c == u'[') {
      const auto start = static_cast<std::int32_t>(at);
      const char16_t close = c == u'{' ? u'}' : u']';
      ++at;
      SkipBlanks(at);
      // An empty container is complete here and gives no style sample, as it has no first child.
      if (!Expect(at, close)) {
        if (noteStyle)
          NoteFirstChild(start, static_cast<std::int32_t>(at),
                         depth + static_cast<int>(open.size()));
        open.push_back(close);
        if (c == u'{' && !name()) return false;
        continue;
      }
    } else if (!SkipToken(at)) {
      return false;
    }
    // After a value: the next one, else the ends of the containers.
    for (;;) {
      if (open.empty()) return true;
      SkipBlanks(at);
      if (Expect(at, open.back())) {
        open.pop_back();
        continue;
      }
      if (!Expect(at, u',')) return false;
      SkipBlanks(at);
      if (open.back() == u'}' && !name()) return false;
      break;
    }
  }
}

void LJSONTextLayout::NoteFirstChild(std::int32_t containerStart, std::int32_t childStart,
                                     int depth) {
  sawContainerWithChildren_ = true;
  if (styleSample_ >= 0) return;
  const std::u16string_view lead =
      std::u16string_view(source_).substr(containerStart + 1, childStart - containerStart - 1);
  // A container with its first child on the same line is no sample, but the flag set above still
  // lets InferStyle recognise a one-line text.
  if (lead.find(u'\n') == std::u16string_view::npos) return;
  styleSample_ = containerStart + 1;
  styleSampleEnd_ = childStart;
  styleDepth_ = depth;
}

void LJSONTextLayout::NoteColon(std::int32_t colon, std::int32_t valueStart) {
  if (firstColon_ >= 0) return;
  firstColon_ = colon;
  firstColonEnd_ = valueStart;
}

void LJSONTextLayout::InferStyle(const std::u16string& fallbackUnit) {
  const size_t lineFeed = source_.find(u'\n');
  // The first line feed decides for the whole text, even if later line ends differ.
  if (lineFeed != std::u16string::npos && lineFeed > 0 && source_[lineFeed - 1] == u'\r')
    newline_ = u"\r\n";
  unit_ = fallbackUnit;
  if (styleSample_ >= 0) {
    // The indentation of the sample's first child is its depth plus one units.
    const std::u16string_view lead =
        std::u16string_view(source_).substr(styleSample_, styleSampleEnd_ - styleSample_);
    const std::u16string_view indent = lead.substr(lead.rfind(u'\n') + 1);
    const size_t levels = static_cast<size_t>(styleDepth_) + 1;
    // A first child indented by 8 blanks in a container at depth 1 gives 8 / 2 = 4 blanks per
    // level. With 3 blanks the division leaves a rest, and the fallback unit stays.
    if (!indent.empty() && indent.size() % levels == 0)
      unit_ = std::u16string(indent.substr(0, indent.size() / levels));
  } else if (sawContainerWithChildren_) {
    // Members and items follow each other on one line.
    compact_ = true;
  }
  colon_ = Between(firstColon_, firstColonEnd_, u':', 1, compact_ ? u":" : u": ");
}

// The line break and indentation before a child of a container at this depth, hence one unit more
// than Close writes: with a tab as unit, Open(0) is a line feed and a tab, Close(0) just a line
// feed.
std::u16string LJSONTextLayout::Open(int depth) const {
  if (compact_) return {};
  std::u16string text = newline_;
  for (int level = 0; level <= depth; ++level) text += unit_;
  return text;
}

std::u16string LJSONTextLayout::Close(int depth) const {
  if (compact_) return {};
  std::u16string text = newline_;
  for (int level = 0; level < depth; ++level) text += unit_;
  return text;
}

// Returns the source text of the range if it holds blanks and exactly count separators, otherwise
// the given default. A position of -1, for a sample not found, also leads to the default.
std::u16string LJSONTextLayout::Between(std::int32_t from, std::int32_t to, char16_t separator,
                                        int count, std::u16string otherwise) const {
  if (from < 0 || to < from || static_cast<size_t>(to) > source_.size()) return otherwise;
  int seen = 0;
  for (std::int32_t at = from; at < to; ++at) {
    const char16_t c = source_[at];
    if (separator != 0 && c == separator) {
      ++seen;
    } else if (!IsBlank(c)) {
      return otherwise;
    }
  }
  if (seen != count) return otherwise;
  return source_.substr(from, to - from);
}

std::u16string LJSONTextLayout::Separator(int depth) const {
  if (!compact_) return u"," + Open(depth);
  // A text on one line: a blank after the comma where there is one after the colon.
  return !colon_.empty() && colon_.back() == u' ' ? u", " : u",";
}
